// Each write row is served to exactly the board classes whose own code writes
// it, in the bits that code changes, as each class's tables set it up (its
// phase rule and form, LED wiring, pin tables, item tables, fan tables): every
// row asked of every board class, the classes outside its list answered 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/driver/BoardWrites.h"
#include "platform/driver/SmbusUses.h"
#include "support/MachineVariants.h"

using namespace platform::driver;

namespace board_write_rows {
namespace {

// Every board class (the machine variants without their versions).
std::vector<std::string> EveryClass()
{
    std::set<std::string> classes;
    for (const char* variant : kMachineVariants) {
        const std::string name = variant;
        classes.insert(name.substr(0, name.find('@')));
    }
    return {classes.begin(), classes.end()};
}

std::set<std::string> Split(const char* names)
{
    std::set<std::string> out;
    std::istringstream in(names);
    for (std::string name; in >> name;) out.insert(name);
    return out;
}

constexpr std::uint64_t Pci(std::uint32_t function, std::uint32_t reg) { return (0x18ull << 3 | function) << 16 | reg; }
constexpr std::uint64_t Sio(std::uint32_t device, std::uint32_t reg) { return device << 8 | reg; }

constexpr const char* kLevel0 =
    "QB5101 QB5103 QB5112 QB5114 QB5115 QB5116 QB5117 QB5118 QB5119 QB5119_7 QB5125 QB5126 QB5127 QB5128 QB5129 "
    "QB5129_3 QB5132 QB5133 QB5135 QB5136 QB5139";
constexpr const char* kLevel1 =
    "QB5103 QB5112 QB5114 QB5115 QB5116 QB5117 QB5118 QB5119 QB5119_7 QB5125 QB5126 QB5127 QB5128 QB5132 QB5135 "
    "QB5136 QB5139";
constexpr const char* kLevel2 =
    "QB5101 QB5102 QB5102_2 QB5103 QB5112 QB5115 QB5116 QB5117 QB5118 QB5119 QB5119_7 QB5122 QB5123 QB5123_2 QB5124 "
    "QB5124_1 QB5125 QB5126 QB5127 QB5128 QB5129 QB5129_3 QB5130 QB5131 QB5132 QB5133 QB5135 QB5136 QB5138 QB5138_1 "
    "QB5139";
// Port 7's pins (LEDs enabled before they are read), both registers.
constexpr const char* kPort7 =
    "QB5101 QB5105 QB5106 QB5118 QB5120 QB5120_1 QB5124 QB5124_1 QB5125 QB5127 QB5129 QB5132 QB5133 QB5102 QB5102_2 "
    "QB5108 QB5121 QB5121_1 QB5121_2";
constexpr const char* kNoB3 = "QB5130 QB5130_3 QB5130_4 QB5131 QB5137";

struct RowCase {
    const char* name;
    WriteRow row;
    std::uint64_t at;
    std::uint64_t bits;
    std::string classes;  // the classes whose code writes there; "all" every class, "all but ..." the rest
};

TEST(BoardWriteRows, EveryRowIsServedToTheClassesWhoseCodeWritesItAndRefusedToEveryOther)
{
    const std::string level3 = std::string(kLevel0) + " " + kLevel1 + " " + kLevel2;
    const RowCase cases[] = {
        // MSRs.
        {"MSR 0xE2 bit 25", WriteRow::Msr, 0xE2, 1ull << 25, "QB5115 QB5125 QB5127"},
        {"MSR 0x1A0 bit 16 (EIST)", WriteRow::Msr, 0x1A0, 1ull << 16,
         "QB5115 QB5117 QB5118 QB5125 QB5126 QB5127 QB5128 QB5132 QB5135 QB5103 QB5119 QB5119_7 QB5139 QB5109 QB5110 "
         "QB5111 QB5112 QB5113 QB5114 QB5116 QB5136"},
        {"MSR 0x199 (the ratio)", WriteRow::Msr, 0x199, 0xFFFF, ""},  // checked by its two halves below
        // The northbridge.
        {"D18F0 0x88 (HT link speed)", WriteRow::PciRegister, Pci(0, 0x88), 0xFF00, "QB5133"},
        {"D18F3 0xA0 (PSI byte)", WriteRow::PciRegister, Pci(3, 0xA0), 0xFF, ""},  // by phase form below
        // The Super I/O's levels.
        {"level 0", WriteRow::SuperIoRegister, Sio(0x0B, 0xF0), 0xFF, kLevel0},
        {"level 1", WriteRow::SuperIoRegister, Sio(0x0B, 0xF1), 0xFF, kLevel1},
        {"level 2", WriteRow::SuperIoRegister, Sio(0x0B, 0xF2), 0xFF, kLevel2},
        {"the levels' low bits", WriteRow::SuperIoRegister, Sio(0x0B, 0xF3), 0xFF, level3},
        // The Super I/O's GPIO port registers.
        {"port 0 output enable", WriteRow::SuperIoRegister, Sio(6, 0x80), 0xFF, "QB5104 QB5134"},
        {"port 0 output", WriteRow::SuperIoRegister, Sio(6, 0x81), 0xFF,
         "QB5101 QB5103 QB5104 QB5105 QB5106 QB5119 QB5119_7 QB5120 QB5120_1 QB5124 QB5124_1 QB5129 QB5133 QB5134 "
         "QB5139"},
        {"port 0 drive enable", WriteRow::SuperIoRegister, Sio(6, 0x83), 0xFF, "QB5104 QB5134"},
        {"port 1 output", WriteRow::SuperIoRegister, Sio(6, 0x91), 0xFF, ""},
        {"port 2 output", WriteRow::SuperIoRegister, Sio(6, 0xA1), 0xFF, ""},
        {"port 3 output enable", WriteRow::SuperIoRegister, Sio(6, 0xB0), 0xFF, "QB5101 QB5104 QB5105 QB5126 QB5134"},
        {"port 3 output", WriteRow::SuperIoRegister, Sio(6, 0xB1), 0xFF, "QB5101 QB5104 QB5105 QB5126 QB5128 QB5134"},
        {"port 3 drive enable", WriteRow::SuperIoRegister, Sio(6, 0xB3), 0xFF, "QB5126"},
        {"port 4 output enable", WriteRow::SuperIoRegister, Sio(6, 0xC0), 0xFF, ""},
        {"port 4 output", WriteRow::SuperIoRegister, Sio(6, 0xC1), 0xFF, "QB5103 QB5135 QB5139"},
        {"port 5 output enable", WriteRow::SuperIoRegister, Sio(6, 0xD0), 0xFF,
         "QB5112 QB5114 QB5115 QB5117 QB5120 QB5120_1 QB5124 QB5124_1 QB5129 QB5129_3 QB5133 QB5136 QB5102 QB5102_2 "
         "QB5108 QB5121 QB5121_1 QB5121_2"},
        {"port 5 output", WriteRow::SuperIoRegister, Sio(6, 0xD1), 0xFF,
         "QB5107 QB5112 QB5114 QB5115 QB5117 QB5120 QB5120_1 QB5122 QB5122_2 QB5124 QB5124_1 QB5126 QB5128 QB5129 "
         "QB5129_3 QB5132 QB5133 QB5136 QB5138 QB5138_1 QB5102 QB5102_2 QB5108 QB5121 QB5121_1 QB5121_2 QB5123 "
         "QB5123_2"},
        {"port 5 drive enable", WriteRow::SuperIoRegister, Sio(6, 0xD3), 0xFF, ""},
        {"port 6 output enable", WriteRow::SuperIoRegister, Sio(6, 0xE0), 0xFF, "QB5116"},
        {"port 6 output", WriteRow::SuperIoRegister, Sio(6, 0xE1), 0xFF, "QB5116"},
        {"port 7 output enable", WriteRow::SuperIoRegister, Sio(6, 0xF0), 0xFF, kPort7},
        {"port 7 output", WriteRow::SuperIoRegister, Sio(6, 0xF1), 0xFF, kPort7},
        // The monitor's fan duties.
        {"CPU fan duty", WriteRow::MonitorRegister, 0xA3, 0xFF, "all"},
        {"fan duty 0xB3", WriteRow::MonitorRegister, 0xB3, 0xFF, std::string("all but ") + kNoB3},
        {"fan duty 0xC3", WriteRow::MonitorRegister, 0xC3, 0xFF, "all"},
        // CMOS, the graphics clock, the NVIDIA PLL.
        {"CMOS bank 1", WriteRow::CmosData, 0x71, 0xFF, "all"},
        {"CMOS bank 2", WriteRow::CmosData, 0x73, 0xFF, "all"},
        {"graphics clock divider", WriteRow::GraphicsClock, 0xFED15111, 0xFF, "QB5128 QB5135"},
        {"graphics clock ratio", WriteRow::GraphicsClock, 0xFED15112, 0xFF, "QB5128 QB5135"},
        {"NVIDIA PLL", WriteRow::ClockPll, 0, 0xFFFFFFFF,
         "QB5102 QB5102_2 QB5108 QB5121 QB5121_1 QB5121_2 QB5123 QB5123_2"},
    };
    const std::vector<std::string> classes = EveryClass();
    ASSERT_EQ(classes.size(), 51u);
    for (const RowCase& c : cases) {
        if (c.classes.empty() && c.bits == 0xFFFF) continue;  // the ratio: below
        if (c.classes.empty() && c.row == WriteRow::PciRegister) continue;  // the PSI byte: below
        const bool allBut = c.classes.rfind("all but ", 0) == 0;
        const std::set<std::string> named = Split((allBut ? c.classes.substr(8) : c.classes).c_str());
        for (const std::string& board : classes) {
            const bool writes = c.classes == "all" || (allBut ? named.count(board) == 0 : named.count(board) != 0);
            EXPECT_EQ(BoardWriteBits(board, c.row, c.at), writes ? c.bits : 0u) << c.name << " on " << board;
        }
    }

    // The GPIO level byte: bits 3-5 where the phase rule switches them there
    // (PchTwo, PchFour; the other PCH boards switch a Super I/O line), bits
    // 2-3 where the chipset LED is wired (not QB5103, QB5139).
    const std::set<std::string> pchPhases = Split("QB5115 QB5117 QB5118 QB5125 QB5127");
    const std::set<std::string> chipsetLed = Split("QB5119 QB5119_7");
    // The ratio: a Core 2 board's code puts it in bits 15:8, the LGA1156
    // boards' in bits 7:0; the X58 boards' ratio write is empty.
    const std::set<std::string> core2 = Split("QB5103 QB5119 QB5119_7 QB5139");
    const std::set<std::string> lga1156 = Split(
        "QB5115 QB5117 QB5118 QB5125 QB5126 QB5127 QB5128 QB5132 QB5135 QB5109 QB5110 QB5111 QB5112 QB5113 QB5114 "
        "QB5116 QB5136");
    // The PSI byte by phase form: the whole byte where the code clears it
    // or ORs the PSI byte in (form A, NVIDIA's settable phases), bit 7 alone
    // in form B; nothing on the controller form, QB5106 or NVIDIA boards
    // whose phases are read only or absent.
    const std::set<std::string> wholeByte = Split("QB5107 QB5122 QB5122_2 QB5138 QB5138_1 QB5123 QB5123_2");
    const std::set<std::string> bit7 = Split(
        "QB5101 QB5105 QB5120 QB5120_1 QB5124 QB5124_1 QB5130 QB5130_3 QB5130_4 QB5131 QB5133 QB5137");
    for (const std::string& board : classes) {
        const std::uint64_t levels = pchPhases.count(board) ? 0x38 : chipsetLed.count(board) ? 0x0C : 0;
        EXPECT_EQ(BoardWriteBits(board, WriteRow::GpioLevels, 0), levels) << "the GPIO levels on " << board;
        const std::uint64_t ratio = core2.count(board) ? 0xFF00 : lga1156.count(board) ? 0x00FF : 0;
        EXPECT_EQ(BoardWriteBits(board, WriteRow::Msr, 0x199), ratio) << "the ratio on " << board;
        const std::uint64_t psi = wholeByte.count(board) ? 0xFF : bit7.count(board) ? 0x80 : 0;
        EXPECT_EQ(BoardWriteBits(board, WriteRow::PciRegister, Pci(3, 0xA0)), psi) << "the PSI byte on " << board;
    }
}

// A class that picks its chips by its version text is served, at a version it
// can tell, only that version's: QB5122's level 2 at "5." alone; QB5124's
// north-bridge and core chips at 0x20 at "4." and "5.", at 0x60 at every
// other version ("2." boards pick by straps too: both).
TEST(BoardWriteRows, AVersionTextPicksItsVersionsRows)
{
    const struct {
        const char* board;
        bool level2;
    } levels[] = {{"QB5122@5.00", true}, {"QB5122@3.00", false}, {"QB5122@1.00", false}, {"QB5122", true}};
    for (const auto& l : levels)
        EXPECT_EQ(BoardWriteBits(l.board, WriteRow::SuperIoRegister, Sio(0x0B, 0xF2)), l.level2 ? 0xFFu : 0u)
            << l.board;

    const struct {
        const char* version;
        bool slave60;
    } versions[] = {{"4.0", false}, {"5.0", false}, {"2.0", true}, {"3.0", true}, {"1.0", true}, {"", true}};
    for (const auto& v : versions) {
        const std::string board = ServedBoard("QB5124", v.version);
        EXPECT_EQ(SmbusSlaveUsed(board, 0x60, false), v.slave60) << board;
        EXPECT_EQ(SmbusSlaveUsed(board, 0x60, true), v.slave60) << board;
        EXPECT_TRUE(SmbusSlaveUsed(board, 0x20, false)) << board;
    }
    // The X58 boards' VID latch is empty: no chip at 0x20.
    for (const char* board : {"QB5104", "QB5134"}) {
        EXPECT_FALSE(SmbusSlaveUsed(board, 0x20, false)) << board;
        EXPECT_FALSE(SmbusSlaveUsed(board, 0x20, true)) << board;
    }
}

}  // namespace
}  // namespace board_write_rows
