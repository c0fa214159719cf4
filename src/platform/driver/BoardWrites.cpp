#include "platform/driver/BoardWrites.h"

#include <utility>

#include "platform/driver/BoardFamilies.h"

namespace platform::driver {

namespace {

// The classes whose code picks its chips by the baseboard's version text, and
// how: the first mark the text holds names the version, none of them the
// last name (QB5122::VersionOf).
struct VersionRule {
    const char* boardClass;
    std::pair<const char*, const char*> marks[2];
    const char* otherwise;
};
constexpr VersionRule kVersionRules[] = {
    {"QB5122", {{"5.", "5"}, {"3.", "3"}}, "other"},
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

// Every write the boards' code makes outside the SMBus, whether or not a page
// calls it today. PchBoard's code is the PCH boards', and the Core 2 and X58
// boards' where they do not replace it; AmdBoard's is the RS/RD boards' too.
constexpr WriteUse kWriteUses[] = {
    // The Intel GPIO level byte: PchBoard::SetPchPhaseBits (bits 3-5, from
    // SetCpuPhaseMode, which the Core 2 and X58 boards replace);
    // Core2Board::UpdateChipsetBit (the LED, bit 2, and the phase switch, bit 3).
    {R::GpioLevels, 0, 0, 0x38, TW_PCH_BOARDS, "PchBoard::SetPchPhaseBits"},
    {R::GpioLevels, 0, 0, 0x0C, TW_CORE2_BOARDS, "Core2Board::UpdateChipsetBit"},

    // MSRs. 0xE2 bit 25: PchBoard::SetMsrE2Bit25, on the tables that ask for
    // it. 0x199: Core2Board::SetCpuRatio puts the ratio in bits 15:8,
    // WriteIntelCpuRatio (PchBoard, DigitalPwmBoard) in bits 7:0. 0x1A0 bit
    // 16: SetEist of PchBoard and DigitalPwmBoard.
    {R::Msr, 0xE2, 0xE2, 1ull << 25, "QB5115 QB5125 QB5127",
     "PchBoard::SetMsrE2Bit25 and its power-saving modes (H55Frame's tables)"},
    {R::Msr, 0x199, 0x199, 0xFF00, TW_CORE2_BOARDS, "Core2Board::SetCpuRatio"},
    {R::Msr, 0x199, 0x199, 0x00FF, TW_PCH_BOARDS " " TW_X58_BOARDS " " TW_PWM_BOARDS,
     "PchBoard::SetCpuRatio, DigitalPwmBoard::SetCpuRatio (WriteIntelCpuRatio)"},
    {R::Msr, 0x1A0, 0x1A0, 1ull << 16, TW_PCH_CODE_BOARDS " " TW_PWM_BOARDS,
     "PchBoard::SetEist, DigitalPwmBoard::SetEist"},

    // The AMD northbridge: the HT link speed (bits 15:8 of D18F0 0x88) and
    // the PSI byte (bits 7:0 of D18F3 0xA0).
    {R::PciRegister, PciKey(0x18, 0, 0x88), PciKey(0x18, 0, 0x88), 0x0000FF00, "QB5133", "QB5133::SetItem6"},
    {R::PciRegister, PciKey(0x18, 3, 0xA0), PciKey(0x18, 3, 0xA0), 0x000000FF, TW_AMD_CODE_BOARDS " " TW_NVIDIA_BOARDS,
     "AmdBoard::SetCpuPhaseMode, NvidiaBoard::SetCpuPhaseMode"},

    // The F71889's configuration: the voltage levels (device 0x0B: level n
    // in 0xF0 + n, the levels' lowest bits in 0xF3) and the GPIO ports
    // (device 6, port p at 0x80 + 16p: output enable +0, output +1, drive
    // enable +3).
    {R::SuperIoRegister, Sio(kLevelDevice, 0xF0), Sio(kLevelDevice, 0xF3), 0xFF,
     TW_PCH_CODE_BOARDS " " TW_PWM_BOARDS " " TW_AMD_CODE_BOARDS,
     "SetVoltageLevel0-2 of ItemEngineBoard, DigitalPwmBoard and AmdBoard items"},
    {R::SuperIoRegister, Sio(kLevelDevice, 0xF2), Sio(kLevelDevice, 0xF3), 0xFF, TW_NVIDIA_BOARDS,
     "NvidiaBoard items (SetVoltageLevel2)"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0x80), Sio(kGpioDevice, 0xFF), 0xFF,
     TW_PCH_CODE_BOARDS " " TW_PWM_BOARDS " " TW_AMD_CODE_BOARDS,
     "SioSetOutput and the pin tables of PchBoard, X58Board, DigitalPwmBoard and AmdBoard"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xD0), Sio(kGpioDevice, 0xD1), 0xFF, TW_NVIDIA_BOARDS,
     "NvidiaBoard LEDs (SetGpioOutput5, SetGpioOutputEnable5)"},
    {R::SuperIoRegister, Sio(kGpioDevice, 0xF0), Sio(kGpioDevice, 0xF1), 0xFF, TW_NVIDIA_BOARDS,
     "NvidiaBoard LEDs (SetGpioOutput7, SetGpioOutputEnable7)"},

    // The F71889 hardware monitor's fan duties (SetFanDutyLevel).
    {R::MonitorRegister, 0xA3, 0xA3, 0xFF, TW_EVERY_BOARD, "the fan levels of every family (SetFanDutyLevel)"},
    {R::MonitorRegister, 0xB3, 0xB3, 0xFF, TW_EVERY_BOARD, "the fan levels of every family (SetFanDutyLevel)"},
    {R::MonitorRegister, 0xC3, 0xC3, 0xFF, TW_EVERY_BOARD, "the fan levels of every family (SetFanDutyLevel)"},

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
            if (versionText.find(mark) != std::string_view::npos) return version;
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
