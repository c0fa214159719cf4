#include "platform/driver/BoardWrites.h"

#include <utility>

#include "platform/driver/BoardFamilies.h"

namespace platform::driver {

namespace {

// The classes whose code picks its chips by the baseboard's version text, and
// how: the first mark the text holds names the version, none of them the
// last name. The boards take their version from here too (QB5122::VersionOf,
// QB5124::DetectBoardVersion), so a row's version follows the board's code.
struct VersionRule {
    const char* boardClass;
    std::pair<const char*, const char*> marks[4];
    const char* otherwise;
};
constexpr VersionRule kVersionRules[] = {
    {"QB5122", {{"5.", "5"}, {"3.", "3"}}, "other"},
    {"QB5124", {{"2.", "2"}, {"3.", "3"}, {"4.", "4"}, {"5.", "5"}}, "other"},
};

// Whether a row's name ("QB5122" or "QB5122/5") names the board ("QB5122",
// "QB5122@5.00"): its class, at any version or at the board's.
bool NameFits(std::string_view name, std::string_view board)
{
    const auto at = board.find('@');
    const std::string_view boardClass = board.substr(0, at);
    const auto slash = name.find('/');
    if (name.substr(0, slash) != boardClass) return false;
    if (slash == std::string_view::npos || at == std::string_view::npos) return true;
    return name.substr(slash + 1) == SmbusBoardVersion(boardClass, board.substr(at + 1));
}

// One write row at places first-last: the bits there that the classes' code
// changes, and that code.
struct WriteUse {
    WriteRow row;
    std::uint64_t first;
    std::uint64_t last;
    std::uint64_t bits;
    const char* boards;
    const char* code;
};

constexpr std::uint64_t PciKey(std::uint32_t device, std::uint32_t function, std::uint32_t reg)
{
    return static_cast<std::uint64_t>(device << 3 | function) << 16 | reg;
}
constexpr std::uint64_t Sio(std::uint8_t device, std::uint8_t reg) { return static_cast<std::uint64_t>(device) << 8 | reg; }

using R = WriteRow;
constexpr std::uint8_t kLevelDevice = 0x0B;

// The classes with a level item on each of the Super I/O's levels 0-2, and
// the NVIDIA classes wired with both LEDs (Leds::CpuAndDdr: CPU on port 5 bit
// 7, DDR on port 7 bit 1, each enabled before it is read).
#define TW_LEVEL0_BOARDS                                                                                        \
    "QB5101 QB5103 QB5112 QB5114 QB5115 QB5116 QB5117 QB5118 QB5119 QB5119_7 QB5125 QB5126 QB5127 QB5128 QB5129 " \
    "QB5129_3 QB5132 QB5133 QB5135 QB5136 QB5139"
#define TW_LEVEL1_BOARDS                                                                                        \
    "QB5103 QB5112 QB5114 QB5115 QB5116 QB5117 QB5118 QB5119 QB5119_7 QB5125 QB5126 QB5127 QB5128 QB5132 QB5135 " \
    "QB5136 QB5139"
#define TW_LEVEL2_BOARDS                                                                                        \
    "QB5101 QB5102 QB5102_2 QB5103 QB5112 QB5115 QB5116 QB5117 QB5118 QB5119 QB5119_7 QB5122/5 QB5123 QB5123_2 "  \
    "QB5124 QB5124_1 QB5125 QB5126 QB5127 QB5128 QB5129 QB5129_3 QB5130 QB5131 QB5132 QB5133 QB5135 QB5136 "      \
    "QB5138 QB5138_1 QB5139"
#define TW_NVIDIA_LED_PAIR "QB5102 QB5102_2 QB5108 QB5121 QB5121_1 QB5121_2"

// Every write the boards' code makes outside the SMBus, whether or not a page
// calls it today: each row names the classes whose own code writes there, as
// their tables set it (the phase rule and form, the LED wiring, the pin
// tables, the item tables, the fan tables), not their families.
constexpr WriteUse kWriteUses[] = {
    // The Intel GPIO level byte. PchBoard::SetPchPhaseBits, bits 3-5 of
    // port 0x50C: the classes whose phase rule is PchTwo or PchFour (the
    // others switch phases on a Super I/O line). Core2Board::UpdateChipsetBit,
    // bits 2 (LED) and 3 (phase switch) of port 0x48C: the classes wired with
    // the chipset LED (chipsetLed); QB5103 and QB5139 have none.
    {R::GpioLevels, 0, 0, 0x38, "QB5115 QB5117 QB5118 QB5125 QB5127", "PchBoard::SetPchPhaseBits"},
    {R::GpioLevels, 0, 0, 0x0C, "QB5119 QB5119_7", "Core2Board::UpdateChipsetBit"},

    // MSRs. 0xE2 bit 25: PchBoard::SetMsrE2Bit25 on the tables that ask for
    // it (msrE2Bit25, H55Frame's). 0x199: Core2Board::SetCpuRatio puts the
    // ratio in bits 15:8, WriteIntelCpuRatio (PchBoard, DigitalPwmBoard) in
    // bits 7:0. 0x1A0 bit 16: SetEist of PchBoard (the Core 2 boards keep
    // it) and DigitalPwmBoard. The X58 boards' ratio and EIST writes are empty.
    {R::Msr, 0xE2, 0xE2, 1ull << 25, "QB5115 QB5125 QB5127", "PchBoard::SetMsrE2Bit25 (H55Frame's tables)"},
    {R::Msr, 0x199, 0x199, 0xFF00, TW_CORE2_BOARDS, "Core2Board::SetCpuRatio"},
    {R::Msr, 0x199, 0x199, 0x00FF, TW_PCH_BOARDS " " TW_PWM_BOARDS,
     "PchBoard::SetCpuRatio, DigitalPwmBoard::SetCpuRatio (WriteIntelCpuRatio)"},
    {R::Msr, 0x1A0, 0x1A0, 1ull << 16, TW_PCH_BOARDS " " TW_CORE2_BOARDS " " TW_PWM_BOARDS,
     "PchBoard::SetEist, DigitalPwmBoard::SetEist"},

    // The AMD northbridge. The HT link speed: bits 15:8 of D18F0 0x88. The
    // PSI byte of D18F3 0xA0 by the class's phase form: form A
    // (AmdBoard::SetCpuPhaseMode clears the byte or ORs its PSI byte in) and
    // NVIDIA's settable phases (NvidiaBoard::SetCpuPhaseMode, the same) the
    // whole byte; form B bit 7 alone. The phase-controller form (QB5129,
    // QB5129_3; QB5133 at version 1), QB5106's own controller and the NVIDIA
    // boards whose phases are read only or absent write nothing there.
    {R::PciRegister, PciKey(0x18, 0, 0x88), PciKey(0x18, 0, 0x88), 0x0000FF00, "QB5133", "QB5133::SetItem6"},
    {R::PciRegister, PciKey(0x18, 3, 0xA0), PciKey(0x18, 3, 0xA0), 0x000000FF,
     "QB5107 QB5122 QB5122_2 QB5138 QB5138_1 QB5123 QB5123_2",
     "AmdBoard::SetCpuPhaseMode (PhaseForm::A), NvidiaBoard::SetCpuPhaseMode (PhaseControl::Settable)"},
    {R::PciRegister, PciKey(0x18, 3, 0xA0), PciKey(0x18, 3, 0xA0), 0x00000080,
     "QB5101 QB5105 QB5120 QB5120_1 QB5124 QB5124_1 QB5130 QB5130_3 QB5130_4 QB5131 QB5133 QB5137",
     "AmdBoard::SetCpuPhaseMode (PhaseForm::B)"},

    // The F71889's voltage levels (device 0x0B): SetVoltageLevelN writes
    // level n in 0xF0 + n and the levels' lowest bits in 0xF3, for the level
    // items of the classes' item tables (LevelItem, SioDramItem, the NVIDIA
    // level item); QB5122 at version 5 only.
    {R::SuperIoRegister, Sio(kLevelDevice, 0xF0), Sio(kLevelDevice, 0xF0), 0xFF, TW_LEVEL0_BOARDS,
     "level 0 items (SetVoltageLevel0)"},
    {R::SuperIoRegister, Sio(kLevelDevice, 0xF1), Sio(kLevelDevice, 0xF1), 0xFF, TW_LEVEL1_BOARDS,
     "level 1 items (SetVoltageLevel1)"},
    {R::SuperIoRegister, Sio(kLevelDevice, 0xF2), Sio(kLevelDevice, 0xF2), 0xFF, TW_LEVEL2_BOARDS,
     "level 2 items (SetVoltageLevel2)"},
    {R::SuperIoRegister, Sio(kLevelDevice, 0xF3), Sio(kLevelDevice, 0xF3), 0xFF,
     TW_LEVEL0_BOARDS " " TW_LEVEL1_BOARDS " " TW_LEVEL2_BOARDS, "SetVoltageLevel0-2 (the levels' lowest bits)"},

    // The F71889's GPIO ports (device 6, port p at 0x80 + 16p): output
    // enable +0, output +1, drive enable +3, for the pins of the classes'
    // LED wiring, phase lines, switches and pin items (SetGpioOutputEnable
    // also where a getter enables a pin before it reads it).
    {R::SuperIoRegister, Sio(kGpioDevice, 0x80), Sio(kGpioDevice, 0x80), 0xFF, "QB5104 QB5134",
     "X58Board::SetRailPhase (port 0)"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0x81), Sio(kGpioDevice, 0x81), 0xFF,
     "QB5101 QB5103 QB5104 QB5105 QB5106 QB5119 QB5119_7 QB5120 QB5120_1 QB5124 QB5124_1 QB5129 QB5133 QB5134 "
     "QB5139",
     "port 0: the Core 2 ICH-voltage item, X58Board::SetRailPhase, the RS/RD boards' pins"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0x83), Sio(kGpioDevice, 0x83), 0xFF, "QB5104 QB5134",
     "X58Board::SetRailPhase (port 0)"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xB0), Sio(kGpioDevice, 0xB0), 0xFF, "QB5101 QB5104 QB5105 QB5126 QB5134",
     "port 3: X58Board::GetLed, QB5126's phase line, the RS/RD boards' LEDs"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xB1), Sio(kGpioDevice, 0xB1), 0xFF,
     "QB5101 QB5104 QB5105 QB5126 QB5128 QB5134",
     "port 3: X58Board::SetLed, the phase lines of QB5126 and QB5128, the RS/RD boards' LEDs"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xB3), Sio(kGpioDevice, 0xB3), 0xFF, "QB5126",
     "QB5126's phase line at versions 2 and 3 (enablesOnWrite)"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xC1), Sio(kGpioDevice, 0xC1), 0xFF, "QB5103 QB5135 QB5139",
     "port 4: the Core 2 frame's LED and phase line, QB5135's LED"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xD0), Sio(kGpioDevice, 0xD0), 0xFF,
     "QB5112 QB5114 QB5115 QB5117 QB5120 QB5120_1 QB5124 QB5124_1 QB5129 QB5129_3 QB5133 QB5136 " TW_NVIDIA_LED_PAIR,
     "port 5 output enables: LEDs read after an enable, the NVIDIA LEDs (SetGpioOutputEnable5)"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xD1), Sio(kGpioDevice, 0xD1), 0xFF,
     "QB5107 QB5112 QB5114 QB5115 QB5117 QB5120 QB5120_1 QB5122 QB5122_2 QB5124 QB5124_1 QB5126 QB5128 QB5129 "
     "QB5129_3 QB5132 QB5133 QB5136 QB5138 QB5138_1 " TW_NVIDIA_BOARDS,
     "port 5 outputs: LEDs, phase and DDR switches, the NVIDIA LEDs (SetGpioOutput5)"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xE0), Sio(kGpioDevice, 0xE1), 0xFF, "QB5116", "QB5116's switches (port 6)"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xF0), Sio(kGpioDevice, 0xF1), 0xFF,
     "QB5101 QB5105 QB5106 QB5118 QB5120 QB5120_1 QB5124 QB5124_1 QB5125 QB5127 QB5129 QB5132 QB5133 "
     TW_NVIDIA_LED_PAIR,
     "port 7: the LEDs of the H55/P55 frames and QB5132, the RS/RD boards' pins, the NVIDIA LEDs "
     "(SetGpioOutput7, SetGpioOutputEnable7)"},

    // The F71889 hardware monitor's fan duties (SetFanDutyLevel), by the
    // classes' fan tables: the RS780L and VID boards drive system fan 1 on
    // 0xC3 and write no 0xB3.
    {R::MonitorRegister, 0xA3, 0xA3, 0xFF, TW_EVERY_BOARD, "the CPU fan level of every class"},
    {R::MonitorRegister, 0xB3, 0xB3, 0xFF,
     TW_PCH_CODE_BOARDS " " TW_PWM_BOARDS " " TW_RSRD_BOARDS " " TW_NVIDIA_BOARDS
     " QB5107 QB5120_1 QB5122 QB5122_2 QB5124_1 QB5138 QB5138_1",
     "the fan tables that drive a fan on 0xB3"},
    {R::MonitorRegister, 0xC3, 0xC3, 0xFF, TW_EVERY_BOARD, "the system fan levels of every class"},

    // CMOS, both banks: BIOS setup items (an item's byte lies where the BIOS's
    // table puts it, its checksum by its index) and stored profiles.
    {R::CmosData, 0x71, 0x71, 0xFF, TW_EVERY_BOARD, "SetBiosItem (BiosSetupItems::WriteItem), WriteBiosProfile"},
    {R::CmosData, 0x73, 0x73, 0xFF, TW_EVERY_BOARD, "SetBiosItem (BiosSetupItems::WriteItem), WriteBiosProfile"},

    // The graphics core clock's divider and ratio (H55/H57/Q57).
    {R::GraphicsClock, 0xFED15111, 0xFED15112, 0xFF, "QB5128 QB5135",
     "ItemEngineBoard::SetGfxClock (ClarkdaleItems item 2)"},
    // The NVIDIA MCP clock generator's PLL word.
    {R::ClockPll, 0, 0, 0xFFFFFFFF, TW_NVIDIA_BOARDS, "NVidiaClockGens (SetBaseClock)"},
};

#undef TW_LEVEL0_BOARDS
#undef TW_LEVEL1_BOARDS
#undef TW_LEVEL2_BOARDS
#undef TW_NVIDIA_LED_PAIR

}  // namespace

std::string ServedBoard(std::string_view boardClass, std::string_view versionText)
{
    return std::string(boardClass) + "@" + std::string(versionText);
}

std::string SmbusBoardVersion(std::string_view boardClass, std::string_view versionText)
{
    for (const VersionRule& rule : kVersionRules) {
        if (boardClass != rule.boardClass) continue;
        for (const auto& [mark, version] : rule.marks)
            if (mark && versionText.find(mark) != std::string_view::npos) return version;
        return rule.otherwise;
    }
    return {};
}

bool BoardsName(std::string_view boards, std::string_view board)
{
    if (board == kUnknownBoard) return false;
    if (board == kAnyBoard) return true;
    while (!boards.empty()) {
        const auto space = boards.find(' ');
        if (NameFits(boards.substr(0, space), board)) return true;
        if (space == std::string_view::npos) break;
        boards.remove_prefix(space + 1);
    }
    return false;
}

std::uint64_t BoardWriteBits(std::string_view board, WriteRow row, std::uint64_t at)
{
    std::uint64_t bits = 0;
    for (const WriteUse& use : kWriteUses)
        if (use.row == row && at >= use.first && at <= use.last && BoardsName(use.boards, board)) bits |= use.bits;
    return bits;
}

bool AnyBoardWrites(WriteRow row, std::uint64_t at) { return BoardWriteBits(kAnyBoard, row, at) != 0; }

}  // namespace platform::driver
