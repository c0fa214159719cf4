/*
 * Checks three RS780L board classes against the simulated AMD machine, running most tests once per
 * row of kClasses. Behaviour the classes share is asserted for each of them, and their differences
 * come from the row's columns. Each test builds an AmdMachine, often with core VID 32 and
 * north-bridge VID 40, drives the board through Main(), and inspects SMBus registers, Super I/O
 * monitor and duty registers, the PSI value and the request trace. The last tests follow the PSI
 * bit through the phase count as the core clock crosses 810 MHz, and QB5137's base clock through
 * its clock generator.
 */
#include <gtest/gtest.h>

#include <map>

#include "AmdFixture.h"
#include "boards/amd/QB5130_3.h"
#include "boards/amd/QB5130_4.h"
#include "boards/amd/QB5137.h"

// QB5130_3, QB5130_4 and QB5137: the RS780L boards' shared items, monitor,
// fans and PSI switch, and what each class does apart.
using amd_test::AmdMachine;
using amd_test::WithCpu;

namespace {

// Per-class expectations: the board id, and the monitor register carrying the 5 V line (0x25 on
// the QB5130 classes, 0x23 on QB5137). Also the Super I/O name in info 6, the texts of info 8 and
// 22, whether a BIOS setup map is found, and whether the OC wisp switch exists and is ready.
struct ClassCase {
    const char* boardClass;
    int boardId;
    std::uint8_t fiveVoltRegister;
    const char* superIo;
    const char* baseClockLabel;
    const char* fan1Label;
    bool mapFound;
    bool wisp;
};

// QB5130_4 differs from QB5130_3 in its Super I/O name, an empty info 8 and a named info 22. Only
// QB5137 has the setup map and the wisp switch.
const ClassCase kClasses[] = {
    {"QB5130_3", 51303, 0x25, "F71869AD", "Base Clock", "", false, false},
    {"QB5130_4", 51304, 0x25, "F71868AD", "", "System Fan1", false, false},
    {"QB5137", 5137, 0x23, "F71868AD", "Base Clock", "", true, true},
};

}  // namespace

TEST(Rs780lBoards, DefaultsAndAbsentItems)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.boardClass);
        // Core VID 32 (1.150 V), north-bridge VID 40 (1.050 V).
        AmdMachine m(c.boardClass, WithCpu(32, "", 40));
        EXPECT_EQ(m.Main().GetBoardId(), c.boardId);
        // The lists themselves: ItemRowsTest.
        Mainboard& b = m.Main();
        // Code 0, the default of items 0 and 1, is in neither list: each defaults to the
        // option its chip holds, at power-on the VID's 1.150 V (code 0 read as 0x40) and
        // the north-bridge VID's 1.050 V (0x40 in no option).
        EXPECT_EQ(b.GetItem0DefaultIndex(), 16);
        // The shown VIDs fit 1.550 V − 12.5 mV × VID: VID 32 is 1.150 V and VID 40 is 1.050 V.
        EXPECT_EQ(b.GetItem0OptionText(16), "1.150 V");
        EXPECT_EQ(b.GetItem1DefaultIndex(), 0);
        EXPECT_EQ(b.GetItem1OptionText(0), "1.050 V");
        b.SetItem0(20);
        EXPECT_EQ(b.GetItem0DefaultIndex(), 20);
        EXPECT_EQ(b.GetItem2DefaultIndex(), 16);
        EXPECT_EQ(b.GetItem3DefaultIndex(), 16);
        // Item 4's default is option 15, 1.500 V, in a list of 10 mV steps; QB5138's item 4 is a
        // level list with default 200.
        EXPECT_EQ(b.GetItem4DefaultIndex(), 15);
        EXPECT_EQ(b.GetDefaultIndexByLabel(17), 64);
        EXPECT_EQ(b.GetDefaultIndexByLabel(18), 16);
        EXPECT_EQ(b.GetItem2OptionText(16), "2.502 V");
        // Below option 64 item 7 steps 5 mV, so option 63 is 0.745 V against 64's 0.750 V.
        EXPECT_EQ(b.GetItem7OptionText(63), "0.745 V");
        // Items 5 and 6 are absent; 9 and 10 show item 7's list.
        EXPECT_EQ(b.GetItem5MaxIndex(), 0);
        // QB5138 reports -1 as the last index of these absent items; these boards report 0.
        EXPECT_EQ(b.GetItem6MaxIndex(), 0);
        EXPECT_EQ(b.GetItem5OptionText(0), "");
        EXPECT_EQ(b.GetItem6CurrentText(), "");
        EXPECT_EQ(b.GetItem5CurrentIndex(), 0);
        EXPECT_EQ(b.GetItem5DefaultIndex(), 0);
        EXPECT_EQ(b.GetItem9MaxIndex(), 80);
        // Above option 64 the shared list steps 25 mV, so option 65 is 0.775 V.
        EXPECT_EQ(b.GetItem10OptionText(65), "0.775 V");
        EXPECT_EQ(b.GetItem9CurrentText(), "0.000 V");
        EXPECT_EQ(b.GetItem10CurrentIndex(), 0);
    }
}

TEST(Rs780lBoards, FailedVidReadBuildsAroundVid0)
{
    // With the read of MSR 0xC0010071 failing, both lists are built for VID 0, which is 1.550 V.
    AmdMachine m("QB5137", [](sim::Machine& machine, sim::AmdSb7xxMachine&) {
        machine.GetFaults().FailRange(sim::RequestKind::MsrRead, 0xC0010071, 0xC0010071);
    });
    // 155000 sits at item 0's default 16 and at item 1's option 0, the options of that VID
    // voltage.
    EXPECT_EQ(m.Board().ItemList(0).values[16], 155000);
    EXPECT_EQ(m.Board().ItemList(1).values[0], 155000);
}

TEST(Rs780lBoards, ReadBackMapsItsCodes)
{
    // Each row writes raw into register reg of SMBus device address, then expects the item's read
    // value and option index. Rows run in order on one machine.
    struct Case {
        int item;
        std::uint8_t address;
        std::uint8_t reg;
        std::uint8_t raw;
        int value;
        int index;
    };
    // VID 32 (base 115000), north-bridge VID 40 (base 105000).
    const Case cases[] = {
        {0, 0x20, 2, 0x00, 115000, 16}, {0, 0x20, 2, 0x40, 115000, 16}, {0, 0x20, 2, 0x02, 108072, 0},
        {1, 0x20, 1, 0x60, 112500, 30}, {1, 0x20, 1, 0x40, 105000, 0},  {1, 0x20, 1, 0x4A, 107250, 9},
        {2, 0x60, 3, 0x00, 250200, 16}, {3, 0x64, 1, 0x41, 115000, 15}, {4, 0x50, 1, 0x80, 150000, 15},
        {4, 0x50, 1, 0x81, 149000, 14}, {7, 0x62, 3, 0x40, 75000, 64},  {7, 0x62, 3, 0x3D, 5000, 0},
        {8, 0x64, 2, 0x40, 180000, 16}, {8, 0x64, 2, 0x50, 100000, 0},
    };
    // Item 0 reads 0x00 and 0x40 alike as option 16, the VID voltage. Item 4's 0x81 is one 10 mV
    // step below 0x80's 1.500 V. Item 8's 0x40 is its 1.800 V default at 16, and 0x50 is option 0,
    // 1.000 V.
    for (const ClassCase& k : kClasses) {
        AmdMachine m(k.boardClass, WithCpu(32, "", 40));
        for (const Case& c : cases) {
            m.Reg(c.address, c.reg) = c.raw;
            EXPECT_EQ(m.Board().ReadItemValue(c.item), c.value) << k.boardClass << " item " << c.item;
            EXPECT_EQ(m.Board().ItemCurrentIndex(c.item), c.index) << k.boardClass << " item " << c.item;
        }
        // A device that does not answer reads as 0.
        m.Machine().Smbus().Detach(0x50);
        // Reads from the detached device give 0, which item 4 maps to 150000, the value of 0x80.
        // It does not give the 149000 of the 0x81 last written.
        EXPECT_EQ(m.Main().ReadItem4Value(), 150000) << k.boardClass;
    }
}

TEST(Rs780lBoards, AbsentItemsAndIndicesOutsideTheListWriteNothing)
{
    AmdMachine m("QB5130_3", WithCpu(32, "", 40));
    Mainboard& b = m.Main();
    // The trace total counts every request of any kind, so an unchanged total means the setters
    // issued no reads either.
    const std::uint64_t requests = m.Machine().GetTrace().Total();
    b.SetItem5(0);
    b.SetItem6(0);
    b.SetItem9(0);
    b.SetItem8(80);
    EXPECT_EQ(m.Machine().GetTrace().Total(), requests);
}

TEST(Rs780lBoards, RecommendedWindows)
{
    struct Case {
        int index;
        int kind;
        bool notRecommended;
    };
    // Item 2: 10 = 2.202 V (L), 11 = 2.252 V; 21 = 2.552 V, 22 = 2.562 V (H).
    // Item 3: 9 = 0.850 V (L), 10 = 0.900 V; 22 = 1.260 V, 23 = 1.270 V (H).
    // Item 4: 14 = 1.490 V, 15 = 1.500 V; 34 = 1.690 V, 35 = 1.700 V (H).
    // Item 7: 58 = 0.720 V (L), 59 0.725; 69 = 0.875 V, 70 = 0.900 V (H).
    // Item 8: 9 = 1.450 V, 10 = 1.500 V (L), 11 1.550; 16+6 = 1.860 V, 16+7 = 1.870 V.
    const Case cases[] = {
        {10, 3, true},  {11, 3, false}, {21, 14, false}, {22, 14, true},  {9, 4, true},   {10, 4, false},
        {22, 15, false}, {23, 15, true}, {14, 5, true},  {15, 5, false},  {34, 5, false}, {35, 5, true},
        {58, 6, true},  {59, 6, false}, {69, 16, false}, {70, 16, true},  {10, 7, true},  {11, 7, false},
        {22, 17, false}, {23, 17, true}, {0, 1, false},  {48, 1, false},  {0, 13, false}, {30, 13, false},
        {0, 2, false},  {0, 18, false}, {0, 19, false},  {0, 8, false},   {200, 3, false},
    };
    // Index 200 for kind 3 lies past item 2's list and is not reported. Kinds 1, 2, 13, 18, 19 and
    // 8 are not reported at any index tried.
    for (const ClassCase& k : kClasses) {
        AmdMachine m(k.boardClass);
        for (const Case& c : cases)
            EXPECT_EQ(m.Main().IsNotRecommended(c.index, c.kind), c.notRecommended)
                << k.boardClass << " " << c.index << " kind " << c.kind;
    }
}

TEST(Rs780lBoards, MonitorFansAndTexts)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.boardClass);
        AmdMachine m(c.boardClass);
        Mainboard& b = m.Main();
        // Both registers hold 125 counts, 1000 mV at 8 mV a count. The 5 V line reads that as
        // 5.787 V and register 0x26 reads as 11.0 V on the 12 V line. The 3.3 V line keeps the
        // machine's own reading.
        m.parts.superIo->Monitor(c.fiveVoltRegister) = 125;  // 1000 mV
        m.parts.superIo->Monitor(0x26) = 125;
        EXPECT_EQ(board::Format("%2.3f", b.GetMonitor5V()), "5.787");
        EXPECT_FLOAT_EQ(b.GetMonitor12V(), 11.0f);
        EXPECT_FLOAT_EQ(b.GetMonitor3V3(), 3.296f);
        // The core rail at the processor's VID voltage, 1.250 V, behind the load's drop.
        EXPECT_FLOAT_EQ(b.GetMonitorVcore(), 1.248f);
        EXPECT_EQ(b.GetCpuTemperature(), 45);
        EXPECT_EQ(b.GetSystemTemperature(), 35);

        EXPECT_EQ(b.GetCpuFanSpeedText(), "1000 rpm");
        EXPECT_EQ(b.GetSystemFan1SpeedText(), "1500 rpm");  // counted on the second input
        EXPECT_EQ(b.GetSystemFan2SpeedText(), "");
        EXPECT_EQ(b.GetSystemFan3Speed(), 0);
        EXPECT_EQ(b.GetSystemFan4SpeedText(), "");
        b.SetSystemFan1Level(0);
        EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 127);  // driven by the third duty register
        EXPECT_EQ(b.GetSystemFan1Duty(), 0);
        b.SetSystemFan1Level(2);
        EXPECT_EQ(b.GetSystemFan1Duty(), 1);
        // System fans 2 and 4 have no drive register on these boards: setting them issues no
        // request at all.
        const std::uint64_t requests = m.Machine().GetTrace().Total();
        b.SetSystemFan2Level(0);
        b.SetSystemFan4Level(0);
        EXPECT_EQ(m.Machine().GetTrace().Total(), requests);

        const std::map<int, std::string> texts = {
            {0, "AMD"}, {1, "AMD7s"}, {2, "RS780L"}, {3, "AMD"}, {4, "SB710"}, {5, "Fintek"}, {6, c.superIo},
            {7, ""}, {8, c.baseClockLabel}, {9, ""}, {12, ""}, {13, "DRAM Voltage"}, {14, ""}, {17, ""},
            {21, "CPU Fan"}, {22, c.fan1Label}, {23, ""}, {33, ""}, {34, "CPU"}, {35, "System"}, {36, ""}, {37, ""}};
        // Info 6, 8 and 22 come from the class row; every other index is the same on all three
        // classes.
        for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
        EXPECT_EQ(b.IsBiosSetupMapFound(), c.mapFound);
        EXPECT_EQ(b.HasOCWispSwitch(), c.wisp);
        EXPECT_EQ(b.IsOCWispSwitchReady(), c.wisp);
        EXPECT_TRUE(b.IsOCWispButtonOff());
        // No class fills a profile mask. BIOS item 238 maps 0x80 to option 0 here, where QB5138
        // gives 16.
        EXPECT_FALSE(b.FillProfileMask());
        EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x80), 0);
        EXPECT_EQ(b.GetCpuPhaseLed(), 0);
        EXPECT_EQ(b.GetRailCurrentText(), "1.09 A");
        EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W");
    }
}

TEST(Rs780lBoards, NoProfileIsWrittenWithoutAMask)
{
    AmdMachine m("QB5130_3");
    // A zeroed 708-byte profile image. Clearing the recorded data writes first keeps writes made
    // while building the machine out of the check.
    std::array<std::uint8_t, 708> view{};
    m.parts.cmos->ClearDataWrites();
    m.Main().WriteBiosProfile(6, view.data());
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty());
    // The mask must still be all zero after the call.
    for (std::uint8_t byte : m.Board().ProfileMask()) EXPECT_EQ(byte, 0);
}

TEST(Rs780lBoards, PhaseSwitchFormB)
{
    for (const char* boardClass : {"QB5130_3", "QB5137"}) {
        SCOPED_TRACE(boardClass);
        AmdMachine m(boardClass);
        Mainboard& b = m.Main();
        // Form B touches only bit 0x80 of the low PSI byte: mode 0 makes 0x24 | 0x80 = 0xA4 and
        // mode 1 clears it again. QB5138's form A writes the whole byte instead.
        m.SetPsi(0x2F010024);
        b.SetCpuPhaseMode(0);
        EXPECT_EQ(m.Psi(), 0x2F0100A4u);
        EXPECT_EQ(b.GetCpuPhaseMode(), 0);
        // PSI on: one phase at 809 MHz or less.
        m.SetPstate(0, 1, 24, 32);  // ratio 4
        b.SetBaseClock(202);        // 808 MHz
        EXPECT_EQ(b.GetCpuPhaseCount(), 1);
        EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto (1 Phase)");
        b.SetBaseClock(203);  // 812 MHz
        EXPECT_EQ(b.GetCpuPhaseCount(), 4);
        EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto (4 Phase)");
        b.SetCpuPhaseMode(1);
        EXPECT_EQ(m.Psi(), 0x2F010024u);
        EXPECT_EQ(b.GetCpuPhaseMode(), 1);
        // Back at 200 × 4 = 800 MHz, which in mode 0 would mean one phase, mode 1 still reads 4
        // Phase and its count text is empty.
        m.SetPstate(0, 1, 24, 32);
        b.SetBaseClock(200);
        EXPECT_EQ(b.GetCpuPhaseModeText(1), "4 Phase");
        EXPECT_EQ(b.GetCpuPhaseCountText(), "");
    }
}

TEST(Rs780lBoards, PhaseCountTurnsAt810MHz)
{
    AmdMachine m("QB5130_3");
    Mainboard& b = m.Main();
    m.SetPsi(0x2F010080);
    // 180 × 4.5 = 810 MHz already counts four phases and 179 × 4.5 = 805.5 MHz counts one, so the
    // turn lies between them.
    m.SetPstate(2, 1, 24, 32);  // ratio 4.5
    b.SetBaseClock(180);        // 810 MHz
    EXPECT_EQ(b.GetCpuPhaseCount(), 4);
    b.SetBaseClock(179);  // 805 MHz
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    m.SetPsi(0x2F010000);  // PSI off: all four
    EXPECT_EQ(b.GetCpuPhaseCount(), 4);
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "4 Phase");
}

TEST(Rs780lBoards, QB5137ClockThroughItsClockGenerator)
{
    AmdMachine m("QB5137");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBaseClock(), 200);
    b.SetBaseClock(210);
    EXPECT_EQ(b.GetBaseClock(), 210);
    // The clock generator takes the new base clock, and the CPU clock follows as 210 × 15 = 3150
    // MHz.
    EXPECT_EQ(b.GetCpuClock(), 3150);
}
