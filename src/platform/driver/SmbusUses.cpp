#include "platform/driver/SmbusUses.h"

#include "platform/driver/BoardFamilies.h"

namespace platform::driver {

namespace {

// The starts the boards' drivers write: PortHostSMBus's control bytes (start
// bit 0x40 with the byte data 0x08 or word data 0x0C protocol), NVidiaSMBus's
// protocol bytes (byte data 0x06, read with bit 0). The NVIDIA driver makes
// no word transfer.
constexpr std::uint8_t kIntelStartByteData = 0x48;
constexpr std::uint8_t kIntelStartWordData = 0x4C;
constexpr std::uint8_t kNvidiaByteData = 0x06;

struct SmbusUse {
    const char* boards;  // board classes, separated by spaces
    std::uint8_t slave;
    bool read;
    bool write;
    SmbusKind kind;
    const char* code;  // the board code that makes the transfers
};

constexpr SmbusKind kByte = SmbusKind::ByteData;
constexpr bool R = true;   // read
constexpr bool W = true;   // written
constexpr bool n = false;  // not

// Every board class, and those whose clock chip sits on the SMBus (all but
// the NVIDIA boards, whose clocks are the chipset's PLL).
constexpr const char* kEveryBoard = TW_EVERY_BOARD;
constexpr const char* kSmbusClockBoards = TW_PCH_CODE_BOARDS " " TW_PWM_BOARDS " " TW_AMD_CODE_BOARDS;

// One row per slave and direction: the board classes whose code makes the
// transfers there, and that code; "QB5122/5" names one version of a class
// that picks its chips by its version text (kVersionRules). A board that
// picks a chip by its straps, or by a version the helper cannot read, is
// served the chips of every version (QB5121_1: 0x20 or 0x60 by straps;
// QB5124 at "2.": 0x20 or 0x60 by straps; QB5126: 0x20 at its strapped
// version 11). The boards' operations count whether or not a page calls
// them (PchBoard::LatchVID on the latch chip, InitPowerMonitor).
constexpr SmbusUse kSmbusUses[] = {
    // SPD EEPROMs, read only: Mainboard::CreateSpdReader, DDR2SPD, DDR3SPD, DDR3XMP.
    {kEveryBoard, 0xA0, R, n, kByte, "Mainboard::CreateSpdReader, the SPD readers"},
    {kEveryBoard, 0xA2, R, n, kByte, "Mainboard::CreateSpdReader, the SPD readers"},
    {kEveryBoard, 0xA4, R, n, kByte, "Mainboard::CreateSpdReader, the SPD readers"},
    {kEveryBoard, 0xA6, R, n, kByte, "Mainboard::CreateSpdReader, the SPD readers"},
    {kEveryBoard, 0xA8, R, n, kByte, "Mainboard::CreateSpdReader, the SPD readers"},
    {kEveryBoard, 0xAA, R, n, kByte, "Mainboard::CreateSpdReader, the SPD readers"},
    // The clock generator, word transfers only (SmbusClockGen's clock bytes:
    // the count byte in data 0, the register byte in data 1).
    {kSmbusClockBoards, 0xD2, R, W, SmbusKind::WordData, "SmbusClockGen (BoardBase::Construct's clock chip)"},

    // Voltage chips and DACs of the item tables (read back, and written by Set).
    {"QB5103 QB5118 QB5119 QB5119_7 QB5126 QB5128 QB5132 QB5135 QB5136 QB5139 QB5106 QB5120 QB5122 QB5124 QB5124_1 QB5129 "
     "QB5129_3 QB5130 QB5130_3 QB5130_4 QB5131 QB5133 QB5137 QB5138 QB5138_1 QB5121 QB5121_1 QB5121_2",
     0x20, R, W, kByte,
     "Core2Items, PchBoard::LatchVID (the Core 2 boards' latch chip; the X58 boards' latch is empty), PCH item "
     "tables (QB5126 at version 11), DigitalPwm ReferenceSpec items, AmdSpec items "
     "(Rs780lSpec, CpuGroupSpec, RsRdTables, QB5122, QB5124/QB5124_1 ItemRegisterOf, QB5133), Spec5121 items 0-1"},
    {"QB5120_1", 0x20, n, W, kByte, "QB5120_1 item 8 (write-only)"},
    {"QB5104 QB5134 QB5101 QB5105 QB5106 QB5120 QB5124 QB5124_1 QB5129 QB5129_3 QB5133", 0x22, R, W, kByte,
     "X58Items reference items 7-10, RsRdTables reference item, QB5124_1 item 7, QB5133 item 2"},
    {"QB5120_1", 0x22, n, W, kByte, "QB5120_1 item 7 (write-only)"},
    {"QB5104 QB5134 QB5106 QB5120 QB5124 QB5124_1 QB5129 QB5129_3 QB5133", 0x24, R, W, kByte,
     "X58Items item 2, Rs8xxSpec/RsRdTables items 3 and 8, QB5124_1 items 3 and 8, QB5133 item 3"},
    {"QB5118 QB5132", 0x26, R, W, kByte, "QB5118, QB5132 item tables"},
    {"QB5118 QB5132", 0x28, R, W, kByte, "QB5118, QB5132 item tables"},
    {"QB5134 QB5136 QB5122/5 QB5133 QB5138 QB5138_1", 0x2A, R, W, kByte,
     "X58Items QPI item (QB5134), ReferenceSpec reference items (QB5136), QB5122 version 5, QB5133 item 8, "
     "CpuGroupSpec item 2"},
    // LED and phase controllers.
    {"QB5104 QB5106", 0x30, R, W, kByte,
     "X58Board::SetCpuPhaseLed/GetCpuPhaseLed (cpuLedOnController), QB5106 phase controller"},
    {"QB5109 QB5110 QB5111 QB5113 QB5136", 0x32, R, W, kByte, "DigitalPwmBoard switches on the LED controller"},
    {"QB5129 QB5129_3 QB5133", 0x40, R, W, kByte, "AmdBoard::PhaseControllerMode/SetPhaseControllerMode"},
    {"QB5104 QB5134 QB5101 QB5105 QB5106 QB5107 QB5120 QB5120_1 QB5122 QB5122_2 QB5130_3 QB5130_4 QB5137 QB5138 "
     "QB5138_1 QB5102 QB5102_2 QB5108 QB5121 QB5121_1 QB5121_2 QB5123 QB5123_2",
     0x50, R, W, kByte, "X58Items item 4, AmdSpec DRAM/chipset items (nibbles too), NvidiaSpec items"},
    // The rail ADC, read only.
    {"QB5109 QB5110 QB5111 QB5113 QB5114 QB5136 QB5134 QB5129 QB5129_3", 0x5A, R, n, kByte,
     "DigitalPwmBoard::GetRailAdc (railAdc), X58Board rail ADC, RsRdBoard power meter"},
    // The fan controller (BoardBase's SmbusFanController): speeds, duties, levels.
    {"QB5104 QB5109 QB5110 QB5111 QB5113 QB5114 QB5134 QB5136 QB5107 QB5123 QB5123_2", 0x5C, R, W, kByte,
     "SmbusFanController of the classes with a fan controller"},
    {"QB5109 QB5110 QB5111 QB5113 QB5117 QB5126 QB5101 QB5105 QB5106 QB5107 QB5120 QB5120_1 QB5122/other QB5122_2 "
     "QB5124/2 QB5124/3 QB5124/other QB5124_1 QB5130 QB5130_3 QB5130_4 QB5131 QB5137 QB5102 QB5102_2 QB5108 QB5121_1 QB5123 QB5123_2",
     0x60, R, W, kByte,
     "DigitalPwm items (QB5109, QB5113 and their kin), QB5117/QB5126 items, AmdSpec items 0-2 (QB5124 at versions "
     "\"4.\" and \"5.\" on 0x20: QB5124::ItemRegisterOf), NvidiaSpec items (QB5121_1 by straps)"},
    {"QB5107 QB5122 QB5122_2 QB5130 QB5130_3 QB5130_4 QB5131 QB5137 QB5138 QB5138_1 QB5102 QB5102_2 QB5123 "
     "QB5123_2",
     0x62, R, W, kByte, "AmdSpec reference items, NvidiaSpec items"},
    {"QB5107 QB5122/other QB5130 QB5130_3 QB5130_4 QB5131 QB5137 QB5102 QB5102_2 QB5123 QB5123_2", 0x64, R, W,
     kByte, "Rs780lSpec DDR-PHY and chipset items, QB5107, QB5122's other versions, NvidiaSpec items"},
    {"QB5103 QB5109 QB5110 QB5111 QB5112 QB5113 QB5115 QB5117 QB5119 QB5119_7 QB5126 QB5135", 0x66, R, W, kByte,
     "Core2Items reference DACs, DigitalPwm reference items, PCH item tables"},
    {"QB5139 QB5128", 0x66, n, W, kByte,
     "Core2Items reference DACs without read-back, ClarkdaleItems memory references without read-back (QB5128 "
     "items 7-10)"},
    {"QB5103 QB5104 QB5109 QB5110 QB5111 QB5112 QB5113 QB5114 QB5115 QB5116 QB5117 QB5119 QB5119_7 QB5125 QB5126 "
     "QB5127 QB5135",
     0x68, R, W, kByte, "Core2Items reference DACs, X58Items (QB5104), DigitalPwm items, PCH item tables"},
    {"QB5139 QB5128", 0x68, n, W, kByte,
     "Core2Items reference DACs without read-back, ClarkdaleItems memory references without read-back (QB5128 "
     "items 7-10)"},
    {"QB5109 QB5110 QB5111 QB5113 QB5114 QB5116 QB5125 QB5127", 0x6A, R, W, kByte,
     "DigitalPwm items, QB5125/QB5127 item tables"},
    // The digital PWM controller and the power monitor (read only).
    {"QB5104 QB5134 QB5109 QB5110 QB5111 QB5112 QB5113 QB5114 QB5116 QB5136", 0x8C, R, W, kByte,
     "DigitalPwmBoard::PwmRead/PwmWrite, X58Board::PwmRead and its phase writes"},
    {"QB5104 QB5109 QB5110 QB5111 QB5113 QB5114 QB5136", 0xB4, R, W, kByte,
     "DigitalPwmBoard::PowerMonitorRead and InitPowerMonitor (meter on the power monitor), X58Board::PowerMonitorRead "
     "and InitPowerMonitor (initPowerMonitor)"},
    {"QB5134 QB5129 QB5129_3", 0xB4, R, n, kByte, "X58Board::PowerMonitorRead, RsRdBoard::PowerMonitorByte"},
};

bool AnySmbusUse(std::string_view board, std::uint8_t slave, bool read, std::optional<SmbusKind> kind)
{
    for (const SmbusUse& use : kSmbusUses)
        if (BoardsName(use.boards, board) && use.slave == slave &&
            (read ? use.read : use.write) && (!kind || use.kind == *kind))
            return true;
    return false;
}

}  // namespace

const char* ToString(SmbusKind kind) { return kind == SmbusKind::WordData ? "word data" : "byte data"; }

std::optional<SmbusKind> SmbusStartKind(SmbusFamily family, std::uint8_t start)
{
    if (family == SmbusFamily::Nvidia) {
        if ((start & 0xFE) == kNvidiaByteData) return SmbusKind::ByteData;
        return std::nullopt;
    }
    if (start == kIntelStartByteData) return SmbusKind::ByteData;
    if (start == kIntelStartWordData) return SmbusKind::WordData;
    return std::nullopt;
}

bool SmbusTransferUsed(std::string_view board, std::uint8_t slave, bool read, SmbusKind kind)
{
    return AnySmbusUse(board, slave, read, kind);
}

bool SmbusSlaveUsed(std::string_view board, std::uint8_t slave, bool read)
{
    return AnySmbusUse(board, slave, read, std::nullopt);
}

}  // namespace platform::driver
