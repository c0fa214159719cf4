/*
 * Checks the three QB5121 board classes on a simulated Nvidia machine. Each test builds an
 * NvMachine from a board name, with an optional version text, a Prepare callback run on the
 * machine and its parts, and machine options. It compares Board().List(n) with expected runs of
 * codes and values and drives the Mainboard interface from Main(). Register effects come back
 * through m.Reg(address, register) and write counts through m.Writes(address). For QB5121_1 the
 * board version is read from strap pins of GPIO port 5, and it picks the regulator address,
 * several texts, item 0's base voltage and the 12 V scale.
 */
#include <gtest/gtest.h>

#include <climits>

#include "boards/nvidia/NvidiaFixture.h"
#include "boards/nvidia/QB5121.h"
#include "boards/nvidia/WindowCheck.h"

using nv_test::Bounds;
using nv_test::Expected;
using nv_test::ExpectList;
using nv_test::ExpectWindow;
using nv_test::NvMachine;

namespace {

// Items 3 and 4: 10 mV a code below and above a base.
Expected TenMillivoltRuns(int lowFirst, int base)
{
    // Each Run lambda gets the position within the run and the code, and only the code is used
    // here. The first run counts down from 0x9F to 0x81, so it spans lowFirst to lowFirst + 30 *
    // 1000 at indices 0 to 30. The second counts up from code 0x00 at base in 1000 steps, which
    // puts code 0x00 at index 31.
    return Expected()
        .Run(0x9F, 0x81, 1, [lowFirst](int, int c) { return lowFirst + (0x9F - c) * 1000; })
        .Run(0x00, 0x7F, 1, [base](int, int c) { return base + 1000 * c; });
}

// Item 2 of the two variants.
Expected VariantNb()
{
    // Codes 0x9F down to 0x81 rise from 79000 to 119000 in steps of 40000 / 30, and codes 0x00 to
    // 0x7F rise from 120000 to 290000. Integer division truncates each value, e.g. code 0x9C gives
    // 79000 + 3 * 40000 / 30 = 83000.
    return Expected()
        .Run(0x9F, 0x81, 1, [](int, int c) { return 79000 + (0x9F - c) * 40000 / 30; })
        .Run(0x00, 0x7F, 1, [](int, int c) { return 120000 + c * 170000 / 127; });
}

// The number goes to WithVid as its first argument. The base-voltage table in
// ItemZeroIsBuiltAroundTheProcessorsVoltage shows that it moves item 0's base on QB5121_1.
sim::NvidiaMachineOptions WithSelector(int selector) { return nv_test::WithVid(selector); }

// Sets all eight levels of strap port 5 in the Prepare step, before version detection reads them;
// bits 3, 4, 5 and 7 decide the QB5121_1 version.
NvMachine::Prepare WithStraps(std::uint8_t levels)
{
    return [levels](sim::Machine&, sim::NvidiaMachine& parts) { parts.superIo->SetStrap(5, levels); };
}

// Installs the AthlonIIX2_250 identity with only its signature replaced, which shifts item 0's
// base voltage on QB5121_1.
NvMachine::Prepare WithSignature(std::uint32_t signature)
{
    return [signature](sim::Machine& machine, sim::NvidiaMachine&) {
        sim::CpuIdentity cpu = sim::cpus::AthlonIIX2_250();
        cpu.signature = signature;
        sim::SetCpuIdentity(machine, cpu);
    };
}

}  // namespace

TEST(QB5121, OptionListsInterpolateTheirRuns)
{
    NvMachine m("QB5121");
    auto& b = m.Board();
    // Item 0 has 17 codes from 0x50 down to 0x40, then 31 even codes from 0x02 to 0x3E, so its max
    // index is 47. Code 0x40, at 117080 + 16 * 245 = 121000, is at the default index 16.
    ExpectList(b.List(0), Expected()
                              .Run(0x50, 0x40, 1, [](int, int c) { return 117080 + (0x50 - c) * 245; })
                              .Run(0x02, 0x3E, 2, [](int, int c) { return 121100 + (c - 2) * 2900 / 60; }));
    ExpectList(b.List(1), Expected().Run(0x40, 0x5E, 1, [](int, int c) { return 118000 + (c - 64) * 32000 / 30; }));
    // List 2 holds 32 codes from 0x9F down to 0x80 and 126 codes from 0x01 to 0x7E, 158 options in
    // all, which gives item 2's max index of 157; code 0x00 is not in it.
    ExpectList(b.List(2), Expected()
                              .Run(0x9F, 0x80, 1, [](int, int c) { return 78000 + (159 - c) * 42000 / 31; })
                              .Run(0x01, 0x7E, 1, [](int, int c) { return 121000 + (c - 1) * 169000 / 125; }));
    ExpectList(b.List(3), TenMillivoltRuns(89000, 120000));
    ExpectList(b.List(4), TenMillivoltRuns(119000, 150000));
    // Index 2 of list 1 is code 0x42: 118000 + 2 * 32000 / 30 = 120133. Index 2 of list 2 is code
    // 0x9D: 78000 + 2 * 42000 / 31 = 80709.
    EXPECT_EQ(b.List(1).values[2], 120133);
    EXPECT_EQ(b.List(2).values[2], 80709);

    Mainboard& mb = m.Main();
    EXPECT_EQ(mb.GetBoardId(), 5121);
    EXPECT_EQ(mb.GetBoardVersion(), 1);
    // Items 5 and 6 report a max of 0; items 7, 9 and 10 report -1; item 8 reports 157, like list
    // 2.
    const int maxIndex[11] = {47, 30, 157, 158, 158, 0, 0, -1, 157, -1, -1};
    EXPECT_EQ(mb.GetItem0MaxIndex(), maxIndex[0]);
    EXPECT_EQ(mb.GetItem1MaxIndex(), maxIndex[1]);
    EXPECT_EQ(mb.GetItem2MaxIndex(), maxIndex[2]);
    EXPECT_EQ(mb.GetItem3MaxIndex(), maxIndex[3]);
    EXPECT_EQ(mb.GetItem4MaxIndex(), maxIndex[4]);
    EXPECT_EQ(mb.GetItem5MaxIndex(), maxIndex[5]);
    EXPECT_EQ(mb.GetItem6MaxIndex(), maxIndex[6]);
    EXPECT_EQ(mb.GetItem7MaxIndex(), maxIndex[7]);
    EXPECT_EQ(mb.GetItem8MaxIndex(), maxIndex[8]);
    EXPECT_EQ(mb.GetItem9MaxIndex(), maxIndex[9]);
    EXPECT_EQ(mb.GetItem10MaxIndex(), maxIndex[10]);
    // Item 8's first option is list 2's first value, 78000, yet its current index is 0 and its
    // current text is 0.000 V, the same as item 7's.
    EXPECT_EQ(mb.GetItem8OptionText(0), "0.780 V");
    EXPECT_EQ(mb.GetItem8CurrentIndex(), 0);
    EXPECT_EQ(mb.GetItem8CurrentText(), "0.000 V");
    EXPECT_EQ(mb.GetItem7CurrentText(), "0.000 V");
    EXPECT_EQ(mb.GetItem5CurrentText(), "");
    EXPECT_EQ(mb.GetItem6OptionText(0), "");
    EXPECT_EQ(mb.GetItem0DefaultIndex(), 16);
    EXPECT_EQ(mb.GetItem1DefaultIndex(), 0);
    // Item 2's default index 30 is code 0x81: 78000 + 30 * 42000 / 31 = 118645, shown truncated as
    // 1.186 V.
    EXPECT_EQ(mb.GetItem2DefaultIndex(), 30);
    EXPECT_EQ(mb.GetItem2OptionText(30), "1.186 V");
    // Item 3 defaults to code 0x00 at index 31. Item 4 defaults ten codes later, to code 0x0A:
    // 150000 + 10 * 1000 = 160000.
    EXPECT_EQ(mb.GetItem3DefaultIndex(), 31);
    EXPECT_EQ(mb.GetItem4DefaultIndex(), 41);
    EXPECT_EQ(mb.GetItem4OptionText(41), "1.600 V");
    // On this board labels 17 to 20 all answer default index 0.
    for (int label : {17, 18, 19, 20}) EXPECT_EQ(mb.GetDefaultIndexByLabel(label), 0);
}

TEST(QB5121, ReadsSubstituteAndFallBack)
{
    NvMachine m("QB5121");
    Mainboard& b = m.Main();
    // Each case writes one raw byte and reads back a value and an index. On item 0, odd 0x03 reads
    // as 0x02 (121100, index 17), 0x3F reads as 0x3E (124000, index 47), 0x00 reads as 121000 at
    // index 16, and 0x7F falls back to index 0. On items 2 to 4, 0x00 and 0x80 both read as the
    // option at index 31. Item 1 reads 0x00 and 0x20 as index 0.
    const struct {
        std::uint8_t address, reg, raw;
        int item;
        int value;
        int index;
    } cases[] = {
        {0x20, 2, 0x00, 0, 121000, 16}, {0x20, 2, 0x03, 0, 121100, 17}, {0x20, 2, 0x3F, 0, 124000, 47},
        {0x20, 2, 0x7F, 0, 117080, 0},  {0x20, 1, 0x00, 1, 118000, 0},  {0x20, 1, 0x20, 1, 118000, 0},
        {0x20, 1, 0x5E, 1, 150000, 30}, {0x50, 2, 0x00, 2, 120000, 31}, {0x50, 2, 0x80, 2, 120000, 31},
        {0x50, 3, 0x80, 3, 120000, 31}, {0x50, 1, 0x80, 4, 150000, 31}, {0x50, 1, 0x00, 4, 150000, 31},
        {0x50, 1, 0x81, 4, 149000, 30},
    };
    for (const auto& c : cases) {
        // Item 0 lives at 0x20 register 2 and item 1 at 0x20 register 1; items 2, 3 and 4 live at
        // 0x50 registers 2, 3 and 1.
        m.Reg(c.address, c.reg) = c.raw;
        int value = 0;
        int index = 0;
        switch (c.item) {
        case 0: value = b.ReadItem0Value(), index = b.GetItem0CurrentIndex(); break;
        case 1: value = b.ReadItem1Value(), index = b.GetItem1CurrentIndex(); break;
        case 2: value = b.ReadItem2Value(), index = b.GetItem2CurrentIndex(); break;
        case 3: value = b.ReadItem3Value(), index = b.GetItem3CurrentIndex(); break;
        default: value = b.ReadItem4Value(), index = b.GetItem4CurrentIndex(); break;
        }
        EXPECT_EQ(value, c.value) << c.item << " raw " << int(c.raw);
        EXPECT_EQ(index, c.index) << c.item << " raw " << int(c.raw);
    }
    // Raw 0x00 reads as 121000, printed with three decimals as 1.210 V.
    m.Reg(0x20, 2) = 0x00;
    EXPECT_EQ(b.GetItem0CurrentText(), "1.210 V");

    // Each set writes the code at the given index. Index 0 of item 0 is 0x50, and index 30 of list
    // 2 is 0x9F - 30 = 0x81. Index 158 is list 3's last code, 0x7F, and index 41 of list 4 is code
    // 41 - 31 = 0x0A.
    b.SetItem0(0);
    EXPECT_EQ(m.Reg(0x20, 2), 0x50);
    b.SetItem1(30);
    EXPECT_EQ(m.Reg(0x20, 1), 0x5E);
    b.SetItem2(30);
    EXPECT_EQ(m.Reg(0x50, 2), 0x81);
    b.SetItem3(158);
    EXPECT_EQ(m.Reg(0x50, 3), 0x7F);
    b.SetItem4(41);
    EXPECT_EQ(m.Reg(0x50, 1), 0x0A);
    // Index 159 is past item 4's max of 158, and SetItem8 and SetItem5 write to neither device
    // here, so the summed write count stays the same.
    const std::size_t writes = m.Writes(0x20) + m.Writes(0x50);
    b.SetItem4(159);
    b.SetItem8(3);
    b.SetItem5(0);
    EXPECT_EQ(m.Writes(0x20) + m.Writes(0x50), writes);
}

TEST(QB5121, WindowsTextsMonitorAndAbsentFeatures)
{
    // These are the same options QB5123's tests build for FID 14, DID 1, and here too the ratio
    // reads 7.5.
    NvMachine m("QB5121", "", {}, nv_test::WithVid(24, 0x0E | 1 << 6));
    Mainboard& b = m.Main();
    auto& board = m.Board();
    // Kinds 1 to 5 check lists 0 to 4. Kinds 13, 17 and 19 repeat the windows of kinds 2, 3 and 4.
    ExpectWindow(b, board.List(0), 1, {118800, 122600});
    ExpectWindow(b, board.List(1), 2, {INT_MIN, 119700});
    ExpectWindow(b, board.List(1), 13, {INT_MIN, 119700});
    ExpectWindow(b, board.List(2), 3, {105000, 135000});
    ExpectWindow(b, board.List(2), 17, {105000, 135000});
    ExpectWindow(b, board.List(3), 4, {103000, 137000});
    ExpectWindow(b, board.List(3), 19, {103000, 137000});
    ExpectWindow(b, board.List(4), 5, {INT_MIN, 241000});
    // On list 0, index 7 holds 117080 + 7 * 245 = 118795, under 118800, and index 8 holds 119040.
    // Index 32 is code 0x20 at 121100 + 30 * 2900 / 60 = 122550, while index 33, code 0x22, is
    // 122646, over 122600.
    EXPECT_TRUE(b.IsNotRecommended(7, 1));
    EXPECT_FALSE(b.IsNotRecommended(8, 1));
    EXPECT_FALSE(b.IsNotRecommended(32, 1));
    EXPECT_TRUE(b.IsNotRecommended(33, 1));
    // These kinds mark none of the first 48 indices.
    for (int kind : {0, 6, 14, 15, 18})
        for (int n = 0; n < 48; ++n) EXPECT_FALSE(b.IsNotRecommended(n, kind)) << kind;

    // Indices 1, 7, 14, 23 and others return empty strings, and so does -1.
    const std::pair<int, const char*> texts[] = {
        {0, "Nvidia"},      {1, ""},           {2, "MCP68PV"},    {3, "Nvidia"},     {4, "MCP68PV"},
        {5, "Fintek"},      {6, "F71889ED"},   {7, ""},           {8, "Base Clock"}, {9, "CPU VCore"},
        {10, "CPU NB"},     {11, "NB Voltage"}, {12, "HT link"},  {13, "DRAM Voltage"}, {14, ""},
        {21, "CPU Fan"},    {22, "System Fan1"}, {23, ""},         {32, "1"},         {33, ""},
        {34, "CPU"},        {35, "System"},    {36, ""},          {37, "YES"},       {38, ""},
        {-1, ""},
    };
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;

    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 7.5f);
    // The core rail at its power-on 1.210 V (code 0x40) behind the load's 3 mV drop.
    EXPECT_FLOAT_EQ(b.GetMonitorVcore(), 1.208f);
    // Each expected rail is built in double and cast to float, so EXPECT_FLOAT_EQ compares it with
    // the board's float result.
    EXPECT_FLOAT_EQ(b.GetMonitor3V3(), static_cast<float>(1648.0 / 1000.0 * 2.0));
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(912.0 / 1000.0 * 253.0 / 47.0));
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), static_cast<float>(984.0 / 1000.0 * 247.0 / 20.0));
    EXPECT_EQ(b.GetSystemTemperature(), 35);
    EXPECT_EQ(b.GetSystemFan3Speed(), 0);
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "");
    EXPECT_EQ(b.GetSystemFan4SpeedText(), "");
    // Level 0 is shown as 50 % and writes 127 to monitor register 0xA3.
    EXPECT_EQ(b.GetFanLevelText(0), "50 %");
    b.SetCpuFanLevel(0);
    EXPECT_EQ(m.parts.superIo->Monitor(0xA3), 127);
    b.SetSystemFan3Level(2);  // no such fan: nothing
    EXPECT_EQ(b.GetSystemFan3Duty(), 0);

    // LEDs: reading a switch makes its pin an output; the level is 1 = off.
    EXPECT_EQ(b.GetCpuPhaseLed(), 0);
    // Reading the CPU LED sets bit 7 of configuration register (6, 0xD0).
    EXPECT_EQ(m.parts.superIo->ConfigRegister(6, 0xD0) & 0x80, 0x80);
    b.SetCpuPhaseLed(true);
    // Setting it drives bit 7 of GPIO port 5's output high, and the getter then reports 1.
    EXPECT_EQ(m.GpioOutput(5) & 0x80, 0x80);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    b.SetDdrPhaseLed(true);
    EXPECT_EQ(b.GetDdrPhaseLed(), 1);
    // The DDR LED uses bit 1 of configuration register (6, 0xF0) instead.
    EXPECT_EQ(m.parts.superIo->ConfigRegister(6, 0xF0) & 0x02, 0x02);

    // What the board does not have.
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "");
    b.SetCpuPhaseMode(1);
    // Setting a phase mode leaves the power-control dword at 0x028000A4. On QB5123 this is the
    // value that reads as mode 0.
    EXPECT_EQ(m.PowerControl(), 0x028000A4u);
    EXPECT_EQ(b.GetCpuPowerText(), "");
    EXPECT_EQ(b.GetEfficiencyText(), "");
    EXPECT_EQ(b.GetPowerSavingText(), "");
    EXPECT_EQ(b.GetTotalRailPowerText(), "");
    EXPECT_FALSE(b.IsBiosSetupMapFound());
    EXPECT_FALSE(b.FillProfileMask());
    // With no setup map found, a profile byte maps to index 0.
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x40), 0);
    m.parts.cmos->ClearDataWrites();
    // FillProfileMask has just failed, so writing this zeroed 354-byte record must reach no CMOS
    // data register.
    std::uint8_t record[354] = {};
    b.WriteBiosProfile(0, record);
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty());
    // None of the calls in this test may record a violation on the simulated machine.
    EXPECT_TRUE(m.Machine().GetViolations().Empty());
}

TEST(QB5121_1, StrapsGiveTheVersionAddressTextsAndScale)
{
    struct Case {
        const char* name;
        NvMachine::Prepare straps;
        int version;
        std::uint8_t cpuController;
        const char* chipset;
        const char* baseClock;
        const char* network;
    };
    // Each case name gives the levels of pins 3, 4, 5 and 7. 0x98 sets pins 3, 4 and 7 (version
    // 1), 0x80 sets only pin 7 (version 2), and all set or none set give version 0.
    const Case cases[] = {
        {"1101", WithStraps(0x98), 1, 0x60, "MCP61P", "", "NVIDIA"},
        {"0001", WithStraps(0x80), 2, 0x20, "MCP68PV", "", ""},
        {"1111", WithStraps(0xB8), 0, 0x20, "MCP61P", "Base Clock", ""},
        {"0000", WithStraps(0x00), 0, 0x20, "MCP61P", "Base Clock", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NvMachine m("QB5121_1", "1.0", c.straps);
        Mainboard& b = m.Main();
        // Only version 1 moves the CPU regulator to 0x60 and shows NVIDIA for text 38. Only
        // version 2 shows MCP68PV. Only version 0 shows the Base Clock text.
        EXPECT_EQ(b.GetBoardId(), 51211);
        EXPECT_EQ(b.GetBoardVersion(), c.version);
        EXPECT_EQ(b.GetInfoString(2), c.chipset);
        EXPECT_EQ(b.GetInfoString(4), c.chipset);
        EXPECT_EQ(b.GetInfoString(8), c.baseClock);
        EXPECT_EQ(b.GetInfoString(38), c.network);
        EXPECT_EQ(b.GetInfoString(9), "CPU Voltage");
        EXPECT_EQ(b.GetInfoString(32), "");
        EXPECT_EQ(b.GetInfoString(37), "");
        // Index 30 of item 0 is code 0x40 and index 30 of item 1 is code 0xD0, at whichever
        // address the version chose.
        b.SetItem0(30);
        b.SetItem1(30);
        EXPECT_EQ(m.Reg(c.cpuController, 2), 0x40);
        EXPECT_EQ(m.Reg(c.cpuController, 1), 0xD0);
        // Version 1 scales the 12 V reading by 257 / 20, and the other versions by 247 / 20.
        const double scale = c.version == 1 ? 257.0 : 247.0;
        EXPECT_FLOAT_EQ(b.GetMonitor12V(), static_cast<float>(952.0 / 1000.0 * scale / 20.0));
    }
}

// Every level pattern of strap pins 3, 4, 5 and 7 of GPIO port 5, the port's other pins all low
// and all high: (1, 1, 0, 1) is version 1, (0, 0, 0, 1) version 2, any other version 0.
TEST(QB5121_1, StrapVersionOverEveryPattern)
{
    // By pattern p3 + 2 p4 + 4 p5 + 8 p7.
    const int versions[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0};
    // Bit 0 of pattern maps to pin 3, bit 1 to pin 4, bit 2 to pin 5 and bit 3 to pin 7. So
    // pattern 11 (pins 3, 4 and 7) is version 1 and pattern 8 (pin 7 alone) is version 2.
    for (int pattern = 0; pattern < 16; ++pattern) {
        const int p3 = pattern & 1, p4 = pattern >> 1 & 1, p5 = pattern >> 2 & 1, p7 = pattern >> 3 & 1;
        const int version = versions[pattern];
        // 0x47 sets pins 0, 1, 2 and 6, none of them straps, so it must not change the version.
        for (const int others : {0x00, 0x47}) {
            const auto levels = static_cast<std::uint8_t>(others | p3 << 3 | p4 << 4 | p5 << 5 | p7 << 7);
            NvMachine m("QB5121_1", "1.0", WithStraps(levels));
            EXPECT_EQ(m.Main().GetBoardVersion(), version) << "port 5 " << int{levels};
        }
    }
}

TEST(QB5121_1, LedOperationsNeverChangeTheVersion)
{
    NvMachine m("QB5121_1", "1.1");  // straps of version 1
    Mainboard& b = m.Main();
    ASSERT_EQ(b.GetBoardVersion(), 1);
    // The CPU phase LED is strap pin 7: driving it low would read as version 0.
    b.GetCpuPhaseLed();
    b.SetCpuPhaseLed(false);
    // After the LED calls, every version-1 result still holds: the NVIDIA text, no Base Clock
    // text, the regulator at 0x60 and the 257 / 20 scale.
    EXPECT_EQ(b.GetInfoString(38), "NVIDIA");
    EXPECT_EQ(b.GetInfoString(8), "");
    // Index 0 of item 0 is code 0xD0.
    b.SetItem0(0);
    EXPECT_EQ(m.Reg(0x60, 2), 0xD0);
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), static_cast<float>(952.0 / 1000.0 * 257.0 / 20.0));
    EXPECT_EQ(b.GetBoardVersion(), 1);
    EXPECT_EQ(b.DetectBoardVersion(), 1);
}

TEST(QB5121_1, ItemZeroIsBuiltAroundTheProcessorsVoltage)
{
    {
        NvMachine m("QB5121_1", "1.0", {}, WithSelector(0));  // version 0, B = 1.235 V
        auto& board = m.Board();
        const int b = 123500;
        // The version-0 list has four runs around base b. First come 14 codes from 0xD0 down to
        // 0xC3 in 2000 steps from b - 32000, then 17 codes from 0x50 down to 0x40 in 250 steps,
        // putting 0x40 at index 30 with value b. Then come 31 even codes from 0x02 and 60 codes
        // from 0x84 to 0xBF, 122 options in all.
        ExpectList(board.List(0), Expected()
                                      .Run(0xD0, 0xC3, 1, [b](int k, int) { return b - 32000 + 2000 * k; })
                                      .Run(0x50, 0x40, 1, [b](int k, int) { return b - 4000 + 250 * k; })
                                      .Run(0x02, 0x3E, 2, [b](int, int c) { return b + 100 + (c - 2) * 2900 / 60; })
                                      .Run(0x84, 0xBF, 1, [b](int k, int) { return b + 4000 + 1000 * k; }));
        // The first value is b - 32000 = 91500 and the last is b + 4000 + 59 * 1000 = 186500.
        EXPECT_EQ(board.List(0).values.front(), 91500);
        EXPECT_EQ(board.List(0).values.back(), 186500);
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 30);
        // The window runs from 121200 to 125000. Index 20 holds 121000 and index 21 holds 121250.
        // Index 45 is code 0x1E at 123600 + 28 * 2900 / 60 = 124953, and index 46 is 125050.
        for (int n = 0; n < 122; ++n) EXPECT_EQ(m.Main().IsNotRecommended(n, 1), n < 21 || n > 45) << n;
        ExpectWindow(m.Main(), board.List(0), 1, {b - 2300, b + 1500});
    }
    {
        NvMachine m("QB5121_1", "1.1", {}, WithSelector(0));  // version 1, B = 1.250 V
        auto& board = m.Board();
        // Version 1 has 62 options, from 93000 to 128000, and a window of 123750 to 125200, which
        // leaves indices 26 to 32.
        ASSERT_EQ(board.List(0).values.size(), 62u);
        EXPECT_EQ(board.List(0).values.front(), 93000);
        EXPECT_EQ(board.List(0).values.back(), 128000);
        for (int n = 0; n < 62; ++n) EXPECT_EQ(m.Main().IsNotRecommended(n, 1), n < 26 || n > 32) << n;
        ExpectWindow(m.Main(), board.List(0), 1, {125000 - 1250, 125000 + 200});
    }
    const struct {
        const char* name;
        std::uint32_t signature;
        int selector;
        int base;
    } bases[] = {
        {"F53", 0xF53, 18, 138500}, {"F63", 0x10F63, 0, 133500}, {"44", 0x100F42, 44, 133500},
        {"18", 0x100F42, 18, 131000}, {"10", 0x100F42, 10, 126000}, {"14", 0x100F42, 14, 126000},
        {"12", 0x100F42, 12, 118500}, {"140", 0x100F42, 140, 118500}, {"156", 0x100F42, 156, 118500},
        {"544", 0x100F42, 544, 118500}, {"30", 0x100F42, 30, 116000}, {"32", 0x100F42, 32, 113500},
        {"432", 0x100F42, 432, 113500}, {"other", 0x100F42, 24, 123500},
    };
    // In each case index 30 of item 0 holds the base voltage, and BaseVoltage returns the same
    // figure.
    for (const auto& c : bases) {
        SCOPED_TRACE(c.name);
        NvMachine m("QB5121_1", "1.0", WithSignature(c.signature), WithSelector(c.selector));
        EXPECT_EQ(m.Board().List(0).values[30], c.base);
        auto* board = dynamic_cast<QB5121_1*>(&m.Board());
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->BaseVoltage(), c.base);
    }
    // For signature 0xF53, version 1 puts the base at 140000, against 138500 on version 0.
    NvMachine v1("QB5121_1", "1.1", WithSignature(0xF53));
    EXPECT_EQ(v1.Board().List(0).values[30], 140000);
}

TEST(QB5121_1, ItemsOneAndTwo)
{
    NvMachine m("QB5121_1");
    auto& board = m.Board();
    // Item 1 has 17 codes from 0x40 to 0x50 in steps of 4100 / 16, so index 1 is 112900 + 256 =
    // 113156. Then come 14 codes from 0xC3 to 0xD0 in 2000 steps.
    ExpectList(board.List(1), Expected()
                                  .Run(0x40, 0x50, 1, [](int, int c) { return 112900 + (c - 0x40) * 4100 / 16; })
                                  .Run(0xC3, 0xD0, 1, [](int k, int) { return 119000 + 2000 * k; }));
    ExpectList(board.List(2), VariantNb());
    Mainboard& b = m.Main();
    EXPECT_EQ(board.List(1).values[1], 113156);
    EXPECT_EQ(board.List(2).values[3], 83000);
    // Kind 2 allows values up to 114500: index 6 is 112900 + 6 * 4100 / 16 = 114437, and index 7
    // is 114693.
    for (int n = 0; n < 31; ++n) EXPECT_EQ(b.IsNotRecommended(n, 2), n > 6) << n;
    ExpectWindow(b, board.List(1), 13, {INT_MIN, 114500, true, true});
    ExpectWindow(b, board.List(2), 3, {107000, 134000, true, true});
    ExpectWindow(b, board.List(2), 17, {107000, 134000, true, true});
    // Kind 3 allows 107000 to 134000 on list 2. Index 21 is code 0x8A at 79000 + 21 * 40000 / 30 =
    // 107000. Index 41 is code 0x0A at 120000 + 10 * 170000 / 127 = 133385, and index 42 is
    // 134724.
    for (int n = 0; n < 159; ++n) EXPECT_EQ(b.IsNotRecommended(n, 3), n < 21 || n > 41) << n;
    EXPECT_EQ(b.GetItem1DefaultIndex(), 0);
    EXPECT_EQ(b.GetItem2DefaultIndex(), 30);
    // Index 30 is code 0x81: 79000 + 30 * 40000 / 30 = 119000.
    EXPECT_EQ(b.GetItem2OptionText(30), "1.190 V");
    EXPECT_EQ(b.GetItem8MaxIndex(), 158);
    m.Reg(0x50, 2) = 0x00;
    EXPECT_EQ(b.ReadItem2Value(), 120000);
    m.Reg(0x50, 2) = 0x80;
    EXPECT_EQ(b.GetItem2CurrentIndex(), 31);
    // A raw 100 on channel 0x22 is expected as 800 before the 250 / 48 scale is applied.
    m.parts.superIo->Monitor(0x22) = 100;
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(800.0 / 1000.0 * 250.0 / 48.0));
}

TEST(QB5121_2, ListsWindowsTextsAndMonitor)
{
    NvMachine m("QB5121_2");
    auto& board = m.Board();
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 51212);
    ExpectList(board.List(0), Expected()
                                  .Run(0x50, 0x40, 1, [](int, int c) { return 129480 + (0x50 - c) * 245; })
                                  .Run(0x02, 0x3E, 2, [](int, int c) { return 133500 + (c - 2) * 2900 / 60; }));
    ExpectList(board.List(1), Expected().Run(0x40, 0x5E, 1, [](int, int c) { return 112900 + (c - 0x40) * 1070; }));
    ExpectList(board.List(2), VariantNb());
    ExpectList(board.List(3), TenMillivoltRuns(89000, 120000));
    ExpectList(board.List(4), TenMillivoltRuns(119000, 150000));
    // Item 0 keeps QB5121's shape on a higher base: index 16 is 129480 + 16 * 245 = 133400, shown
    // as 1.334 V.
    EXPECT_EQ(b.GetItem0DefaultIndex(), 16);
    EXPECT_EQ(b.GetItem0OptionText(16), "1.334 V");
    EXPECT_EQ(b.GetItem2DefaultIndex(), 30);
    EXPECT_EQ(board.List(2).values[31], 120000);
    EXPECT_EQ(board.List(2).values[158], 290000);

    // Kind 1 allows 131500 to 135000. Index 8 holds 131440 and index 9 holds 131685; index 32
    // holds 134950 and index 33 holds 135046.
    ExpectWindow(b, board.List(0), 1, {131500, 135000, true, true});
    EXPECT_TRUE(b.IsNotRecommended(8, 1));
    EXPECT_FALSE(b.IsNotRecommended(9, 1));
    EXPECT_FALSE(b.IsNotRecommended(32, 1));
    EXPECT_TRUE(b.IsNotRecommended(33, 1));
    // On list 1, which steps by 1070, index 1 is 113970 and index 2 is 115040; kinds 2 and 13 cut
    // between them.
    for (int kind : {2, 13}) {
        EXPECT_FALSE(b.IsNotRecommended(1, kind));
        EXPECT_TRUE(b.IsNotRecommended(2, kind));
    }
    // Kinds 3 and 17 use the VariantNb window of QB5121_1's list 2, with the same cuts after 20
    // and after 41.
    EXPECT_FALSE(b.IsNotRecommended(21, 3));
    EXPECT_TRUE(b.IsNotRecommended(20, 3));
    EXPECT_FALSE(b.IsNotRecommended(41, 17));
    EXPECT_TRUE(b.IsNotRecommended(42, 17));
    ExpectWindow(b, board.List(3), 4, {103000, 137000});
    ExpectWindow(b, board.List(4), 5, {INT_MIN, 241000});

    // Both 0x00 and 0x80 read as 120000 at index 31, while 0x81 is index 30.
    for (std::uint8_t raw : {0x00, 0x80}) {
        m.Reg(0x50, 2) = raw;
        EXPECT_EQ(b.ReadItem2Value(), 120000);
        EXPECT_EQ(b.GetItem2CurrentIndex(), 31);
    }
    m.Reg(0x50, 2) = 0x81;
    EXPECT_EQ(b.GetItem2CurrentIndex(), 30);
    EXPECT_EQ(b.GetItem8MaxIndex(), 158);
    EXPECT_EQ(b.GetItem8OptionText(0), "0.790 V");

    // This board reads 0 for the 5 V rail, and zeroing channel 0x24 leaves the 12 V figure
    // unchanged.
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), 0.0f);
    m.parts.superIo->Monitor(0x24) = 0;
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), static_cast<float>(984.0 / 1000.0 * 247.0 / 20.0));  // channel 0x25

    // Texts 9, 10, 22, 32 and 37 are empty on this board, and text 6 reads F71869.
    const std::pair<int, const char*> texts[] = {
        {0, "Nvidia"}, {2, "MCP68PV"}, {3, "Nvidia"}, {4, "MCP68PV"}, {5, "Fintek"}, {6, "F71869"},
        {8, "Base Clock"}, {9, ""}, {10, ""}, {11, "NB Voltage"}, {12, "HT link"}, {13, "DRAM Voltage"},
        {21, "CPU Fan"}, {22, ""}, {32, ""}, {34, "CPU"}, {35, "System"}, {37, ""}, {-1, ""},
    };
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
}
