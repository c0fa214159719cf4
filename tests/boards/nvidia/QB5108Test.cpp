/*
 * Tests the QB5108 board, whose lists for items 0 and 1 are built once, at creation, from a CPU
 * group. That group is chosen by the VID passed through WithVid and, for some brand strings, by
 * the brand. kGroups gives, for each group, the first value of every run in the two lists, plus
 * item 0's window. The later tests pin group D with VID 0 and check the remaining lists, register
 * reads and writes, the fallback on unreadable devices, base-clock stepping, phase mode, texts,
 * monitor values and the profile mask.
 */
#include <gtest/gtest.h>

#include <climits>

#include "boards/nvidia/NvidiaFixture.h"
#include "boards/nvidia/QB5108.h"
#include "boards/nvidia/WindowCheck.h"
#include "sim/chips/ClockChips.h"

using nv_test::Expected;
using nv_test::ExpectList;
using nv_test::ExpectWindow;
using nv_test::NvMachine;

namespace {

struct Group {
    const char* name;
    int vid;
    const char* brand;
    char group;
    int a, b, c, d, e, f, g, h;
    nv_test::Bounds window;
};

// VIDs 13, 24, 33 and 0 give groups A to D. The two brands containing "Sample" give group E
// whatever the VID, while "ample CPU" keeps VID 24's group B.
const Group kGroups[] = {
    {"A", 13, nullptr, 'A', 105500, 133500, 137500, 141500, 57900, 124000, 128700, 135200, {119500, 172500}},
    {"B", 24, nullptr, 'B', 93000, 121000, 125000, 129000, 47900, 111700, 118700, 125200, {107000, 160000}},
    {"C", 33, nullptr, 'C', 91500, 119500, 123500, 127500, 42700, 107900, 111200, 118200, {111000, 112900}},
    {"D", 0, nullptr, 'D', 91500, 119500, 123500, 127500, 42700, 107900, 111200, 118200, {89300, 151300}},
    {"ES", 13, "AMD Engineering Sample", 'E', 91500, 119500, 123500, 127500, 42700, 107900, 111200, 118200,
     {82800, 144800}},
    {"Sample first", 24, "Sample CPU", 'E', 91500, 119500, 123500, 127500, 42700, 107900, 111200, 118200,
     {82800, 144800}},
    {"ample first", 24, "ample CPU", 'B', 93000, 121000, 125000, 129000, 47900, 111700, 118700, 125200,
     {107000, 160000}},
};

}  // namespace

TEST(QB5108, CpuGroupsChooseTheListsOfItemsZeroAndOne)
{
    for (const Group& g : kGroups) {
        SCOPED_TRACE(g.name);
        NvMachine m("QB5108", "", g.brand ? nv_test::WithBrand(g.brand) : NvMachine::Prepare{}, nv_test::WithVid(g.vid));
        auto& board = dynamic_cast<QB5108&>(m.Board());
        EXPECT_EQ(board.CpuGroup(), g.group);
        // k counts within each run. Item 0 has 14 options from 0xD0 down, then 16 from 0x50 down
        // adding 300 and 200 in turn, then 32 even codes from 0x00 to 0x3E, then 60 from 0x84 up.
        // That is 122 options in all, and the default option 30 is code 0x00.
        ExpectList(board.List(0), Expected()
                                      .Run(0xD0, 0xC3, 1, [&](int k, int) { return g.a + 2000 * k; })
                                      .Run(0x50, 0x41, 1, [&](int k, int) { return g.b + k / 2 * 500 + k % 2 * 300; })
                                      .Run(0x00, 0x3E, 2, [&](int k, int) { return g.c + 100 * k; })
                                      .Run(0x84, 0xBF, 1, [&](int k, int) { return g.d + 1000 * k; }));
        // Item 1 walks the same codes in reverse, so its default option 91 is again code 0x00, now
        // at the end of the even run.
        ExpectList(board.List(1), Expected()
                                      .Run(0xBF, 0x84, 1, [&](int k, int) { return g.e + 1100 * k; })
                                      .Run(0x3E, 0x00, 2, [&](int k, int) { return g.f + 100 * k; })
                                      .Run(0x41, 0x50, 1, [&](int k, int) { return g.g + 300 * k; })
                                      .Run(0xC3, 0xD0, 1, [&](int k, int) { return g.h + 2000 * k; }));
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 30);
        ExpectWindow(m.Main(), board.List(0), 1, g.window, 30);
        EXPECT_EQ(m.Main().GetItem1DefaultIndex(), 91);
    }
}

TEST(QB5108, GroupEdgeCasesAndTheWindowOfTheMoment)
{
    {
        NvMachine m("QB5108", "", {}, nv_test::WithVid(0));  // group D
        const auto& item0 = m.Board().List(0).values;
        // These are group D's values at each run boundary. Option 13 is 91500 + 13 × 2000. Option
        // 29 is 119500 + 7 × 500 + 300. Option 61 is 123500 + 31 × 100. Option 121 is 127500 + 59
        // × 1000.
        const int expected[][2] = {{0, 91500},   {13, 117500}, {14, 119500}, {15, 119800}, {16, 120000},
                                   {29, 123300}, {30, 123500}, {61, 126600}, {62, 127500}, {121, 186500}};
        for (const auto& e : expected) EXPECT_EQ(item0[static_cast<std::size_t>(e[0])], e[1]) << e[0];
        Mainboard& b = m.Main();
        // Item 0's option 85 is 150500, inside 89300 to 151300, and option 86 is 151500. Item 1's
        // option 108 is 118200, under the 119700 cap, and option 109 is 120200.
        EXPECT_TRUE(b.IsNotRecommended(86, 1));
        EXPECT_FALSE(b.IsNotRecommended(85, 1));
        EXPECT_FALSE(b.IsNotRecommended(108, 2));
        EXPECT_TRUE(b.IsNotRecommended(109, 2));
        // The lists stay as built; the item-0 window follows the VID of the moment,
        // except for the board's default (option 30).
        m.Machine().SetMsr(0xC0010071, 33u << 9 | 0x10, false);
        // VID 33 belongs to group C. Its window of 111000 to 112900 holds only option 10 (111500)
        // of this list.
        for (int n = 0; n < 122; ++n) EXPECT_EQ(b.IsNotRecommended(n, 1), n != 10 && n != 30) << n;
        EXPECT_EQ(m.Board().List(0).values[0], 91500);
    }
    // Group B's item 1 falls back at the seam between runs. Option 59 is 47900 + 59 × 1100 =
    // 112800, while option 60 starts again at 111700.
    NvMachine b("QB5108", "", {}, nv_test::WithVid(24));
    EXPECT_EQ(b.Board().List(1).values[59], 112800);
    EXPECT_EQ(b.Board().List(1).values[60], 111700);
}

TEST(QB5108, OtherListsWindowsAndReads)
{
    NvMachine m("QB5108", "", {}, nv_test::WithVid(0));
    auto& board = m.Board();
    Mainboard& b = m.Main();
    ExpectList(board.List(2), Expected()
                                  .Pair(0, 112000).Pair(1, 113200).Pair(2, 115500).Pair(3, 117700).Pair(4, 119900)
                                  .Pair(5, 122100).Pair(6, 124400).Pair(7, 126500).Pair(8, 128800).Pair(9, 131000)
                                  .Pair(10, 133200).Pair(11, 135400).Pair(12, 137700).Pair(13, 140000));
    ExpectList(board.List(3), Expected().Run(0x80, 0x8D, 1, [](int k, int) { return 122000 + 2500 * k; }));
    // List 4 has 14 values but only 13 codes, so its last option, 225000, has no code to write.
    EXPECT_EQ(board.List(4).values, (std::vector<int>{149000, 151000, 156000, 160000, 164000, 168000, 172000, 176000,
                                                      185000, 193000, 201000, 210000, 218000, 225000}));
    EXPECT_EQ(std::vector<int>(board.List(4).codes.begin(), board.List(4).codes.end()),
              (std::vector<int>{0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0}));

    ExpectWindow(b, board.List(1), 2, {INT_MIN, 119700});
    ExpectWindow(b, board.List(1), 13, {INT_MIN, 119700});
    ExpectWindow(b, board.List(2), 3, {105000, 135000});
    ExpectWindow(b, board.List(2), 17, {105000, 135000});
    ExpectWindow(b, board.List(3), 4, {103000, 137000});
    ExpectWindow(b, board.List(3), 19, {103000, 137000});
    for (int n = 0; n < 14; ++n) EXPECT_FALSE(b.IsNotRecommended(n, 5));
    for (int kind : {0, 6, 14, 18})
        for (int n = 0; n < 122; ++n) EXPECT_FALSE(b.IsNotRecommended(n, kind));

    EXPECT_EQ(b.GetItem3MaxIndex(), 13);
    EXPECT_EQ(b.GetItem3OptionText(13), "1.545 V");
    EXPECT_EQ(b.GetItem3DefaultIndex(), 0);
    EXPECT_EQ(b.GetItem4MaxIndex(), 13);
    EXPECT_EQ(b.GetItem4DefaultIndex(), 0);
    EXPECT_EQ(b.GetItem7MaxIndex(), -1);
    EXPECT_EQ(b.GetItem9MaxIndex(), -1);
    EXPECT_EQ(b.GetItem10MaxIndex(), -1);
    EXPECT_EQ(b.GetItem8MaxIndex(), 13);
    EXPECT_EQ(b.GetItem8OptionText(0), "1.120 V");
    EXPECT_EQ(b.GetDefaultIndexByLabel(17), 0);

    const struct {
        std::uint8_t reg, raw;
        int item, index;
    } reads[] = {
        {1, 0x40, 0, 30}, {1, 0x03, 0, 31}, {1, 0x51, 0, 14}, {1, 0x83, 0, 0},
        {2, 0x03, 1, 90}, {2, 0x00, 1, 91}, {2, 0x3F, 1, 60}, {2, 0xBF, 1, 0},
    };
    // Some codes between the listed ones read as a nearby option. 0x03 reads as option 31 (code
    // 0x02), 0x51 as 0x50's option 14, and 0x3F as 0x3E's option 60. For item 0, 0x40 gives the
    // default 30, and 0x83 gives option 0.
    for (const auto& r : reads) {
        m.Reg(0x60, r.reg) = r.raw;
        EXPECT_EQ(r.item == 0 ? b.GetItem0CurrentIndex() : b.GetItem1CurrentIndex(), r.index) << int(r.raw);
    }
    // Option 90 is code 0x02, so in group D its value is 107900 + 30 × 100 = 110900.
    m.Reg(0x60, 2) = 0x03;
    EXPECT_EQ(b.ReadItem1Value(), 110900);
    // The low nibble of this register is item 2's code, and the high nibble is item 4's. So 0xE5
    // reads as item 2's option 5 (122100) and item 4's option 13.
    m.Reg(0x50, 1) = 0xE5;
    EXPECT_EQ(b.ReadItem2Value(), 122100);
    EXPECT_EQ(b.ReadItem4Value(), 225000);
    EXPECT_EQ(b.GetItem4CurrentIndex(), 13);
    // 0xF is past item 2's codes 0 to 13, so it reads as option 0.
    m.Reg(0x50, 1) = 0x0F;
    EXPECT_EQ(b.GetItem2CurrentIndex(), 0);
    m.Reg(0x50, 2) = 0x00;
    EXPECT_EQ(b.GetItem3CurrentText(), "1.220 V");

    // Each setter changes only its own nibble. 0xA3 becomes 0xA5 for item 2's option 5, and 0x23
    // for item 4's option 2.
    m.Reg(0x50, 1) = 0xA3;
    b.SetItem2(5);
    EXPECT_EQ(m.Reg(0x50, 1), 0xA5);
    m.Reg(0x50, 1) = 0xA3;
    b.SetItem4(2);
    EXPECT_EQ(m.Reg(0x50, 1), 0x23);
    // Option 13 of item 4 (2.250 V) has no code: nothing is written.
    const std::size_t writes = m.Writes(0x50);
    b.SetItem4(13);
    // Option 14 is past item 2's maximum of 13.
    b.SetItem2(14);
    EXPECT_EQ(m.Writes(0x50), writes);
    EXPECT_EQ(m.Reg(0x50, 1), 0x23);
    b.SetItem0(121);
    EXPECT_EQ(m.Reg(0x60, 1), 0xBF);
    b.SetItem1(91);
    EXPECT_EQ(m.Reg(0x60, 2), 0x00);
    b.SetItem3(13);
    EXPECT_EQ(m.Reg(0x50, 2), 0x8D);
}

TEST(QB5108, FailedReadsGiveTheDefaults)
{
    NvMachine m("QB5108", "", {}, nv_test::WithVid(0));
    // With both devices unreadable, items 0 and 1 report their defaults 30 and 91, and the others
    // report option 0. The setters for register 0x50 write nothing to it.
    m.Machine().Smbus().Attach(0x60, std::make_shared<nv_test::DeafDevice>());
    auto deaf50 = std::make_shared<nv_test::DeafDevice>();
    m.Machine().Smbus().Attach(0x50, deaf50);
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetItem0CurrentIndex(), 30);
    EXPECT_EQ(b.GetItem1CurrentIndex(), 91);
    EXPECT_EQ(b.GetItem2CurrentText(), "1.120 V");
    EXPECT_EQ(b.GetItem3CurrentText(), "1.220 V");
    EXPECT_EQ(b.GetItem4CurrentText(), "1.490 V");
    b.SetItem2(3);
    b.SetItem4(3);
    EXPECT_TRUE(deaf50->writes.empty());
}

TEST(QB5108, ClockPhaseTextsMonitorAndProfiles)
{
    NvMachine m("QB5108", "", {}, nv_test::WithVid(0, 0x0E | 1 << 6));
    Mainboard& b = m.Main();
    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 7.5f);
    EXPECT_EQ(b.GetBaseClock(), 200);
    EXPECT_EQ(b.GetCpuClock(), 1500);
    const std::uint64_t start = m.system.Clock().NowMicros();
    // Going from 200 to 230 takes six PLL writes, 1.5 s apart, the first one at the time of the
    // call.
    b.SetBaseClock(230);
    const auto& writes = m.parts.pll->Writes();
    ASSERT_EQ(writes.size(), 6u);
    for (std::size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i].timeMicros - start, i * 1500000u);
    EXPECT_EQ(b.GetBaseClock(), 230);
    // The MCP72P's table ends at 400 MHz: nothing outside it is written.
    b.SetBaseClock(401);
    b.SetBaseClock(150);
    EXPECT_EQ(writes.size(), 6u);

    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    // This value reads as phase mode 1 with a phase count of 0. Setting mode 0 leaves the dword
    // unchanged, and a failed PCI read reports mode 0.
    m.parts.powerControl->SetDword(0xA0, 0x02800000);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    EXPECT_EQ(b.GetCpuPhaseCount(), 0);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.PowerControl(), 0x02800000u);
    m.Machine().GetFaults().FailNext(sim::RequestKind::PciRead, 1);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");

    const std::pair<int, const char*> texts[] = {
        {0, "Nvidia"}, {1, "AMD7s"}, {2, "MCP72P"}, {3, "Nvidia"}, {4, "MCP72P"}, {5, "Fintek"},
        {6, "F71889F"}, {7, ""}, {8, "Base Clock"}, {9, "CPU VCore"}, {10, "CPU NB"}, {11, "NB Voltage"},
        {12, "HT link"}, {13, "DRAM Voltage"}, {14, ""}, {21, "CPU Fan"}, {22, "System Fan1"},
        {23, "System Fan2"}, {24, ""}, {26, "CPU"}, {32, "1"}, {33, ""}, {34, "CPU"}, {35, "System"},
        {37, "YES"}, {38, ""}, {-1, ""},
    };
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;

    EXPECT_FLOAT_EQ(b.GetMonitor3V3(), static_cast<float>(1648.0 / 1000.0 * 2.0));
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(952.0 / 1000.0 * 247.0 / 47.0));
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), static_cast<float>(1088.0 / 1000.0 * 253.0 / 23.0));
    EXPECT_EQ(b.GetSystemTemperature(), 35);
    b.SetSystemFan2Level(2);
    EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 255);

    EXPECT_FALSE(b.IsBiosSetupMapFound());
    EXPECT_TRUE(b.FillProfileMask());
    const auto& mask = m.Board().ProfileMask();
    EXPECT_EQ(mask[0xF3], 0x7F);
    EXPECT_EQ(mask[0x2E], 0x00);
    EXPECT_EQ(mask[0x2F], 0x00);
    EXPECT_EQ(mask[0x10], 0xFF);
    EXPECT_EQ(mask[0xE8], 0x00);
    EXPECT_EQ(b.GetBiosProfileText(0, 0), "Daily");
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0), 0);
    EXPECT_TRUE(m.Machine().GetViolations().Empty());
}
