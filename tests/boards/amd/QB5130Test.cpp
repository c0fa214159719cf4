/*
 * Drives the QB5130 and QB5131 board classes through AmdMachine, which builds a simulated machine
 * per class and processor, and checks what each Mainboard call decodes from or writes to the
 * simulated SMBus devices, Super I/O, PSI register and CMOS. Most tests loop over kVidBoards, so
 * both classes must give the same answer; MonitorAndFans and TextsAndFlags carry the cases where
 * they differ. Raw bytes are planted with m.Reg or the Super I/O accessors before the reading
 * call. Calls that must reach no hardware are checked by comparing the machine's request trace
 * total before and after.
 */
#include <gtest/gtest.h>

#include <map>

#include "AmdFixture.h"
#include "boards/amd/QB5130.h"
#include "boards/amd/QB5131.h"

// QB5130 and QB5131: the 880G/890GX boards whose items 0 and 1 follow the
// processor's VIDs and whose DRAM voltage is the Super I/O's level 2.
using amd_test::AmdMachine;
using amd_test::WithCpu;

namespace {

// Every expectation inside a loop over this array must hold for both classes; a case that differs
// between them needs its own table, as in MonitorAndFans.
const char* const kVidBoards[] = {"QB5130", "QB5131"};

}  // namespace

TEST(QB5130, DefaultsAndAbsentItems)
{
    for (const char* boardClass : kVidBoards) {
        SCOPED_TRACE(boardClass);
        // Core VID 32 (1.150 V), north-bridge VID 24 (1.250 V).
        AmdMachine m(boardClass, WithCpu(32, "", 24));
        // The lists themselves: ItemRowsTest.
        Mainboard& b = m.Main();
        // Code 0 is in neither list of items 0 and 1: the option the chip holds, at power-on
        // the VID's 1.150 V (code 0 read as 0x40) and the north-bridge VID's 1.250 V.
        EXPECT_EQ(b.GetItem0DefaultIndex(), 16);
        // The VIDs used here give 1.250, 1.150, 1.050 and 1.550 V for 24, 32, 40 and 0: 12.5 mV
        // per VID step down from 1.550 V.
        EXPECT_EQ(b.GetItem0OptionText(16), "1.150 V");
        EXPECT_EQ(b.GetItem1DefaultIndex(), 0);
        EXPECT_EQ(b.GetItem1OptionText(0), "1.250 V");
        EXPECT_EQ(b.GetItem2DefaultIndex(), 16);
        EXPECT_EQ(b.GetItem3DefaultIndex(), 16);
        // Item 4's default is Super I/O level 200, which reads back as 1.500 V by the level
        // formula in SetItemsWriteCodesAndLevels.
        EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
        EXPECT_EQ(b.GetItem5DefaultIndex(), 0);
        EXPECT_EQ(b.GetDefaultIndexByLabel(17), 64);
        EXPECT_EQ(b.GetDefaultIndexByLabel(18), 16);
        // Levels run 0 to 507, so 508 is past the list and its text is empty.
        EXPECT_EQ(b.GetItem4MaxIndex(), 507);
        EXPECT_EQ(b.GetItem4OptionText(200), "1.500 V");
        EXPECT_EQ(b.GetItem4OptionText(508), "");
        // Items 5 and 6 are absent: item 5 has no index above 0 and item 6 gives no text.
        EXPECT_EQ(b.GetItem5MaxIndex(), 0);
        EXPECT_EQ(b.GetItem6OptionText(0), "");
        // Item 9 has 81 options, 0 to 80, whose texts match item 7's at the same index.
        EXPECT_EQ(b.GetItem9MaxIndex(), 80);
        EXPECT_EQ(b.GetItem9OptionText(65), b.GetItem7OptionText(65));
        EXPECT_EQ(b.GetItem10OptionText(63), "0.745 V");
        // Items 9 and 10 have option lists but no read-back: the current text is 0.000 V and item
        // 10's index is 0.
        EXPECT_EQ(b.GetItem9CurrentText(), "0.000 V");
        EXPECT_EQ(b.GetItem10CurrentText(), "0.000 V");
        EXPECT_EQ(b.GetItem10CurrentIndex(), 0);
    }
}

TEST(QB5130, FailedVidReadBuildsAroundVid0)
{
    for (const char* boardClass : kVidBoards) {
        // With this MSR read failing, the lists below come out as if both VIDs were 0 (1.550 V).
        AmdMachine m(boardClass, [](sim::Machine& machine, sim::AmdSb7xxMachine&) {
            machine.GetFaults().FailRange(sim::RequestKind::MsrRead, 0xC0010071, 0xC0010071);
        });
        // Item 0 spans the VID value less 6928 to plus 6200, the offsets seen around 115000 in
        // ReadBackMapsItsCodes: 155000 - 6928 = 148072 and 155000 + 6200 = 161200.
        EXPECT_EQ(m.Board().ItemList(0).values.front(), 148072) << boardClass;
        EXPECT_EQ(m.Board().ItemList(0).values.back(), 161200) << boardClass;
        // Item 1 starts at the north-bridge value and ends 7500 above it, as 105000 to 112500 does
        // for VID 40.
        EXPECT_EQ(m.Board().ItemList(1).values.front(), 155000) << boardClass;
        EXPECT_EQ(m.Board().ItemList(1).values.back(), 162500) << boardClass;
        // The CPU ratio is also expected as 8.0 while that read fails.
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 8.0f) << boardClass;
    }
}

TEST(QB5130, ReadBackMapsItsCodes)
{
    // One read-back case: the device and register to plant, the raw byte, and the value (10 µV
    // units, so 115000 is 1.150 V) and option index the board must report.
    struct Case {
        int item;
        std::uint8_t address;
        std::uint8_t reg;
        std::uint8_t raw;
        int value;
        int index;
    };
    // Core VID 32 (B = 115000), north-bridge VID 40 (N = 105000).
    const Case cases[] = {
        {0, 0x20, 2, 0x00, 115000, 16}, {0, 0x20, 2, 0x40, 115000, 16}, {0, 0x20, 2, 0x02, 108072, 0},
        {0, 0x20, 2, 0x3F, 121200, 48}, {1, 0x20, 1, 0x60, 112500, 30}, {1, 0x20, 1, 0x40, 105000, 0},
        {1, 0x20, 1, 0x50, 108750, 15}, {1, 0x20, 1, 0x00, 105000, 0},  {2, 0x60, 3, 0x00, 250200, 16},
        {2, 0x60, 3, 0x40, 170200, 0},  {3, 0x64, 1, 0x41, 115000, 15}, {3, 0x64, 1, 0x3F, 183000, 79},
        {7, 0x62, 3, 0x40, 75000, 64},  {7, 0x62, 3, 0x01, 74500, 63},  {7, 0x62, 3, 0x41, 77500, 65},
        {7, 0x62, 3, 0x00, 75000, 64},  {8, 0x64, 2, 0x40, 180000, 16}, {8, 0x64, 2, 0x50, 100000, 0},
        {8, 0x64, 2, 0x3F, 243000, 79},
    };
    // Item 0 reads codes 0x00 and 0x40 alike as the VID's own 115000 at index 16. Item 1 reads
    // both as 105000 at index 0. Its code 0x50 is 16 codes above 0x40 and gives 105000 + 3750 =
    // 108750 at index 15.
    for (const char* boardClass : kVidBoards) {
        AmdMachine m(boardClass, WithCpu(32, "", 40));
        // Cases run in order on one machine, and each touches only its own register, so earlier
        // bytes stay planted for later items.
        for (const Case& c : cases) {
            m.Reg(c.address, c.reg) = c.raw;
            EXPECT_EQ(m.Board().ReadItemValue(c.item), c.value) << boardClass << " item " << c.item << " raw " << +c.raw;
            EXPECT_EQ(m.Board().ItemCurrentIndex(c.item), c.index) << boardClass << " item " << c.item;
        }
        // A device that does not answer reads as 0.
        m.Machine().Smbus().Detach(0x20);
        EXPECT_EQ(m.Main().ReadItem0Value(), 115000) << boardClass;
        EXPECT_EQ(m.Main().ReadItem1Value(), 105000) << boardClass;
        EXPECT_EQ(m.Main().GetItem0CurrentText(), "1.150 V") << boardClass;
    }
}

TEST(QB5130, SetItemsWriteCodesAndLevels)
{
    for (const char* boardClass : kVidBoards) {
        SCOPED_TRACE(boardClass);
        AmdMachine m(boardClass, WithCpu(32, "", 40));
        Mainboard& b = m.Main();
        // Writes land on the registers the read-back cases decode: items 0 and 1 on device 0x20
        // registers 2 and 1, item 2 on 0x60, item 7 on 0x62, items 3 and 8 on 0x64 registers 1 and
        // 2.
        b.SetItem0(17);
        EXPECT_EQ(m.Reg(0x20, 2), 1);
        b.SetItem1(30);
        EXPECT_EQ(m.Reg(0x20, 1), 95);
        b.SetItem2(0);
        EXPECT_EQ(m.Reg(0x60, 3), 80);
        b.SetItem3(79);
        EXPECT_EQ(m.Reg(0x64, 1), 63);
        b.SetItem7(0);
        EXPECT_EQ(m.Reg(0x62, 3), 135);
        b.SetItem8(79);
        EXPECT_EQ(m.Reg(0x64, 2), 63);

        // Item 4: the option index is the Super I/O level.
        EXPECT_EQ(b.ReadItem4Value(), 150000);  // level 200 at power-on
        // Level 201 is split over logical device 0x0B: 0xF2 holds 201 >> 1 = 100 and bit 2 of 0xF3
        // holds the low bit, so 0xF2 = 0xFF with that bit set reads as level 511.
        b.SetItem4(201);
        EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 201);
        EXPECT_EQ(m.parts.superIo->ConfigRegister(0x0B, 0xF2), 100);
        EXPECT_NE(m.parts.superIo->ConfigRegister(0x0B, 0xF3) & 0x04, 0);
        // The read-back is 16666 + level × 2000 / 3: level 200 gives 150000, 201 gives 150666, 0
        // gives 16666 and 507 gives 354666.
        EXPECT_EQ(b.ReadItem4Value(), 150666);
        EXPECT_EQ(b.GetItem4CurrentIndex(), 201);
        b.SetItem4(0);
        EXPECT_EQ(b.ReadItem4Value(), 16666);
        b.SetItem4(507);
        EXPECT_EQ(b.ReadItem4Value(), 354666);
        // 354666 is 3.54666 V, printed to three decimals.
        EXPECT_EQ(b.GetItem4CurrentText(), "3.547 V");
        // Levels 508-511 keep the last value read within the list.
        m.parts.superIo->SetConfigRegister(0x0B, 0xF2, 0xFF);
        m.parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x04);
        EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 511);
        EXPECT_EQ(b.ReadItem4Value(), 354666);

        // Indices outside the lists and the absent items reach no hardware.
        const std::uint64_t requests = m.Machine().GetTrace().Total();
        b.SetItem0(49);
        b.SetItem2(-1);
        b.SetItem4(508);
        b.SetItem5(0);
        b.SetItem6(0);
        // Items 9 and 10 issue no request even though both list options.
        b.SetItem9(0);
        b.SetItem10(0);
        EXPECT_EQ(m.Machine().GetTrace().Total(), requests);
        // Reads of items 9 and 5 return 0 without hardware.
        EXPECT_EQ(b.ReadItem9Value(), 0);
        EXPECT_EQ(b.ReadItem5Value(), 0);
    }
}

TEST(QB5130, RecommendedWindows)
{
    // Kinds 3/14, 4/15, 6/16 and 7/17 check the low and high edges of items 2, 3, 7 and 8; kind 5
    // checks item 4 on both sides.
    struct Case {
        int index;
        int kind;
        bool notRecommended;
    };
    // Item 2: 10 = 2.202 V (L), 11 = 2.252 V; 21 = 2.552 V, 22 = 2.562 V (H).
    // Item 3: 9 = 0.850 V (L), 10 = 0.900 V; 22 = 1.260 V, 23 = 1.270 V (H).
    // Item 4: 191 = 1.440 V, 192 = 1.44666 V; 260 = 1.900 V, 261 = 1.90666 V.
    // Item 7: 58 = 0.720 V (L), 59 = 0.725 V; 69 = 0.875 V, 70 = 0.900 V (H).
    // Item 8: 10 = 1.500 V (L), 11 = 1.550 V; 22 = 1.860 V, 23 = 1.870 V.
    const Case cases[] = {
        {10, 3, true},    {11, 3, false},   {21, 14, false}, {22, 14, true},  {9, 4, true},    {10, 4, false},
        {22, 15, false},  {23, 15, true},   {191, 5, true},  {192, 5, false}, {260, 5, false}, {261, 5, true},
        {0, 5, true},     {507, 5, true},   {58, 6, true},   {59, 6, false},  {69, 16, false}, {70, 16, true},
        {10, 7, true},    {11, 7, false},   {22, 17, false}, {23, 17, true},  {0, 1, false},   {48, 1, false},
        {0, 13, false},   {30, 13, false},  {0, 2, false},   {200, 2, false}, {0, 8, false},   {0, 12, false},
        {0, 18, false},   {0, 19, false},
    };
    // Item 4 is flagged below index 192 and above 260, so 0 and 507 are flagged too; kinds 1, 2,
    // 8, 12, 13, 18 and 19 flag none of the indices tried.
    for (const char* boardClass : kVidBoards) {
        AmdMachine m(boardClass);
        for (const Case& c : cases)
            EXPECT_EQ(m.Main().IsNotRecommended(c.index, c.kind), c.notRecommended)
                << boardClass << " " << c.index << " kind " << c.kind;
    }
}

TEST(QB5130, MonitorAndFans)
{
    struct ClassCase {
        const char* boardClass;
        // The Super I/O monitor register that carries the 12 V input for each class.
        std::uint8_t twelveVoltChannel;
    };
    for (const ClassCase& c : {ClassCase{"QB5130", 0x22}, ClassCase{"QB5131", 0x24}}) {
        SCOPED_TRACE(c.boardClass);
        AmdMachine m(c.boardClass);
        Mainboard& b = m.Main();
        // 8 mV a step: 125 = 1000 mV.
        for (std::uint8_t reg : {0x22, 0x23, 0x24, 0x25, 0x26}) m.parts.superIo->Monitor(reg) = 10;
        m.parts.superIo->Monitor(0x23) = 125;
        m.parts.superIo->Monitor(c.twelveVoltChannel) = 125;
        m.parts.superIo->Monitor(0x21) = 150;
        m.parts.superIo->Monitor(0x27) = 206;
        m.parts.superIo->Monitor(0x72) = 40;
        EXPECT_EQ(board::Format("%2.3f", b.GetMonitor5V()), "5.255");  // 1 V x 247 / 47
        // 125 × 8 mV = 1 V, scaled by 11 for the 12 V input.
        EXPECT_FLOAT_EQ(b.GetMonitor12V(), 11.0f);
        // 206 × 8 mV = 1.648 V, doubled for 3.3 V.
        EXPECT_FLOAT_EQ(b.GetMonitor3V3(), 3.296f);
        // 150 × 8 mV = 1.2 V, taken unscaled.
        EXPECT_FLOAT_EQ(b.GetMonitorVcore(), 1.2f);
        EXPECT_EQ(b.GetCpuTemperature(), 40);  // no offset
        EXPECT_EQ(b.GetSystemTemperature(), 35);
        // Temperature 3 and the MOSFET reading are absent and read 0.
        EXPECT_EQ(b.GetTemperature3(), 0);
        EXPECT_EQ(b.GetMosfetTemperature(0), 0);

        // CPU fan on the second count pair (1000 rpm), System Fan1 on the third.
        m.parts.superIo->SetFanCount(2, 1000);
        EXPECT_EQ(b.GetCpuFanSpeedText(), "1000 rpm");
        EXPECT_EQ(b.GetSystemFan1SpeedText(), "1500 rpm");
        EXPECT_EQ(b.GetSystemFan2Speed(), 0);
        // Absent fans give an empty text rather than 0 rpm.
        EXPECT_EQ(b.GetSystemFan2SpeedText(), "");
        EXPECT_EQ(b.GetSystemFan4SpeedText(), "");
        // Level 0 writes 127 to the fan's register (0xC3 for System Fan1, 0xA3 for the CPU fan)
        // and reports duty 0; level 2 reports duty 1.
        b.SetSystemFan1Level(0);
        EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 127);
        EXPECT_EQ(b.GetSystemFan1Duty(), 0);
        b.SetSystemFan1Level(2);
        EXPECT_EQ(b.GetSystemFan1Duty(), 1);
        b.SetCpuFanLevel(0);
        EXPECT_EQ(m.parts.superIo->Monitor(0xA3), 127);
        EXPECT_EQ(b.GetCpuFanDuty(), 0);
        // Fans 2 to 4 and the phase LED do nothing on these classes: the request total stays put
        // and the getters report 0.
        const std::uint64_t requests = m.Machine().GetTrace().Total();
        b.SetSystemFan2Level(0);
        b.SetSystemFan3Level(0);
        b.SetSystemFan4Level(0);
        b.SetCpuPhaseLed(true);
        EXPECT_EQ(b.GetSystemFan3Duty(), 0);
        EXPECT_EQ(b.GetCpuPhaseLed(), 0);
        EXPECT_EQ(m.Machine().GetTrace().Total(), requests);
    }
}

TEST(QB5130, PhaseSwitchAndPowerFigures)
{
    for (const char* boardClass : kVidBoards) {
        SCOPED_TRACE(boardClass);
        AmdMachine m(boardClass);
        Mainboard& b = m.Main();
        m.SetPsi(0x2F010000);
        // Auto mode (0) sets bit 7 of the PSI register's low byte, so 0x2F010000 becomes
        // 0x2F010080; mode 1 clears it again.
        b.SetCpuPhaseMode(0);
        EXPECT_EQ(m.Psi(), 0x2F010080u);
        EXPECT_EQ(b.GetCpuPhaseMode(), 0);
        m.SetPstate(0, 1, 24, 32);  // ratio 4
        b.SetBaseClock(200);        // 800 MHz
        // In auto mode the phase count follows the CPU clock: ratio 4 at 200 MHz is 800 MHz and
        // gives 1 phase, ratio 4.5 at 180 MHz is 810 MHz and gives 4.
        EXPECT_EQ(b.GetCpuPhaseCount(), 1);
        EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto (1 Phase)");
        m.SetPstate(2, 1, 24, 32);  // ratio 4.5
        b.SetBaseClock(180);        // 810 MHz
        EXPECT_EQ(b.GetCpuPhaseCount(), 4);
        EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto (4 Phase)");
        b.SetBaseClock(179);
        b.SetCpuPhaseMode(1);
        EXPECT_EQ(m.Psi(), 0x2F010000u);
        EXPECT_EQ(b.GetCpuPhaseMode(), 1);
        EXPECT_EQ(b.GetCpuPhaseModeText(1), "4 Phase");
        // There is no phase-count text and no DDR phase switch on these classes.
        EXPECT_EQ(b.GetCpuPhaseCountText(), "");
        EXPECT_EQ(b.GetDdrPhaseModeText(0), "");
        EXPECT_EQ(b.GetDdrPhaseMode(), 0);
        EXPECT_FALSE(b.IsCpuPhaseAuto());

        // A PSI register that cannot be read is not written back.
        m.Machine().GetFaults().FailNext(sim::RequestKind::PciRead, 1);
        b.SetCpuPhaseMode(0);
        EXPECT_EQ(m.Psi(), 0x2F010000u);

        // These power and rail texts are pinned as the default machine produces them.
        EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
        EXPECT_EQ(b.GetEfficiencyText(), "0.0 %");
        EXPECT_EQ(b.GetRailAdcText(32), "0.00");
        EXPECT_EQ(b.GetRailPowerText(33), "0.00 W");
        EXPECT_EQ(b.GetRailCurrentText(), "1.09 A");
        EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W");
    }
}

TEST(QB5130, TextsAndFlags)
{
    struct ClassCase {
        const char* boardClass;
        // Baseboard version string given to the machine; among these cases only text 22 depends on
        // it.
        const char* version;
        std::map<int, std::string> texts;
        // Whether the OC Wisp switch exists; its ready flag must follow it.
        bool wisp;
        int boardId;
    };
    // Texts that do not vary by class or version; indices -1 and 100 give empty strings.
    const std::map<int, std::string> common = {
        {0, "AMD"},  {1, ""},       {3, "AMD"},          {5, "Fintek"},  {6, "F71889ED"}, {7, ""},
        {8, "Base Clock"}, {11, ""}, {12, ""}, {13, "DRAM Voltage"}, {14, ""}, {17, ""}, {20, ""},
        {21, "CPU Fan"}, {23, ""},  {25, ""},            {27, ""},       {33, ""},        {34, "CPU"},
        {35, "System"}, {36, ""},   {37, ""},            {100, ""},      {-1, ""}};
    // Among QB5130's versions only "2.0" names System Fan1 at index 22; "1.1" and "11.0" leave it
    // empty.
    const ClassCase cases[] = {
        {"QB5130", "2.0", {{2, "880G"}, {4, "SB700"}, {9, ""}, {10, ""}, {22, "System Fan1"}, {26, ""}}, false, 5130},
        {"QB5130", "1.1", {{2, "880G"}, {22, ""}}, false, 5130},
        {"QB5130", "11.0", {{22, ""}}, false, 5130},
        {"QB5131", "", {{2, "890GX"}, {4, "SB850"}, {9, "CPU VCore"}, {10, "CPU NB"}, {22, "System Fan1"}, {26, "CPU"}},
         true, 5131},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(std::string(c.boardClass) + "@" + c.version);
        AmdMachine m(c.boardClass, {}, c.version);
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardId(), c.boardId);
        // Board version is 1 whatever the version string.
        EXPECT_EQ(b.GetBoardVersion(), 1);
        for (const auto& [index, text] : common) EXPECT_EQ(b.GetInfoString(index), text) << index;
        for (const auto& [index, text] : c.texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
        EXPECT_EQ(b.HasOCWispSwitch(), c.wisp);
        EXPECT_EQ(b.IsOCWispSwitchReady(), c.wisp);
        EXPECT_TRUE(b.IsOCWispButtonOff());
        // FillProfileMask fails on both classes, and BIOS items 224, 231 and 238 map value 0x40 to
        // index 0.
        EXPECT_FALSE(b.FillProfileMask());
        for (int item : {224, 231, 238}) EXPECT_EQ(b.GetIndexOfBiosValue(item, 0x40), 0);
    }
}

TEST(QB5130, BiosMapAndProfiles)
{
    // QB5130 never reports the BIOS setup map; QB5131 reports the table it found.
    for (const char* boardClass : kVidBoards) {
        SCOPED_TRACE(boardClass);
        AmdMachine m(boardClass);
        const bool qb5131 = std::string(boardClass) == "QB5131";
        EXPECT_EQ(m.Main().IsBiosSetupMapFound(), qb5131);
        // SetBiosItem stores the value for GetBiosItem even on QB5130, which reports no setup map.
        m.Main().SetBiosItem(231, 0x45, true);
        EXPECT_EQ(m.Main().GetBiosItem(231), 0x45);
        // Without a filled mask no profile reaches the CMOS.
        std::array<std::uint8_t, 708> view{};
        m.parts.cmos->ClearDataWrites();
        m.Main().WriteBiosProfile(0, view.data());
        EXPECT_TRUE(m.parts.cmos->DataWrites().empty());
    }
}

TEST(QB5130, BaseClockOnlyProgramsTheClockGenerator)
{
    AmdMachine m("QB5130");
    Mainboard& b = m.Main();
    // The default machine runs a 200 MHz base at 3000 MHz, a ratio of 15, so a 210 MHz base gives
    // 210 × 15 = 3150.
    EXPECT_EQ(b.GetBaseClock(), 200);
    EXPECT_EQ(b.GetCpuClock(), 3000);
    m.parts.cmos->ClearDataWrites();
    b.SetBaseClock(210);
    EXPECT_EQ(b.GetBaseClock(), 210);
    EXPECT_EQ(b.GetCpuClock(), 3150);
    // The base clock change writes no CMOS data byte.
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty());
    // SetCpuRatio leaves the reported clock at 3150 MHz on this board.
    b.SetCpuRatio(10);
    EXPECT_EQ(b.GetCpuClock(), 3150);
}
