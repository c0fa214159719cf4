/*
 * Checks the QB5123 board on the simulated Nvidia machine: its nine option lists and the board
 * version taken from the version text. It also covers reads and writes of the regulator registers,
 * including register 0x50/1 shared by two items, and recommended windows by kind and by CPU VID
 * and brand. Further tests cover base-clock ramping on the virtual clock, monitor and fan readings
 * through both SMBus controllers, phase mode and LEDs, info texts, power figures, and BIOS
 * profiles written to CMOS under a mask. NvMachine supplies the board, its Mainboard interface and
 * the simulated parts whose state the expectations read back.
 */
#include <gtest/gtest.h>

#include <climits>

#include "boards/nvidia/NvidiaFixture.h"
#include "boards/nvidia/WindowCheck.h"
#include "sim/chips/ClockChips.h"

using nv_test::Expected;
using nv_test::ExpectList;
using nv_test::Bounds;
using nv_test::ExpectWindow;
using nv_test::NvMachine;

namespace {

Expected LowRail()
{
    // Seven codes from 71 down to 65 fill indices 0 to 6 with 85000 to 115000. Code 0 at 120000 is
    // index 7, and codes 1 to 63 follow in 1000 steps, up to 183000 at index 70.
    return Expected()
        .Run(71, 65, 1, [](int k, int) { return 85000 + 5000 * k; })
        .Pair(0, 120000)
        .Run(1, 63, 1, [](int, int c) { return 121000 + 1000 * (c - 1); });
}

}  // namespace

TEST(QB5123, OptionListsFollowTheirRuns)
{
    NvMachine m("QB5123");
    auto& b = m.Board();
    // List 0 has 14 codes from 208 down to 195, then 16 codes from 80 down to 65 whose steps
    // alternate 300 and 200. Then come 32 even codes from 0 to 62, with code 0 at index 30, and 60
    // codes from 132 to 191: 122 options, max index 121.
    ExpectList(b.List(0), Expected()
                              .Run(208, 195, 1, [](int k, int) { return 91500 + 2000 * k; })
                              .Run(80, 65, 1, [](int k, int) { return 119500 + k / 2 * 500 + k % 2 * 300; })
                              .Run(0, 62, 2, [](int k, int) { return 123500 + 100 * k; })
                              .Run(132, 191, 1, [](int k, int) { return 127500 + 1000 * k; }));
    // List 1 is codes 0 to 13: 122500 to 150000 in 2500 steps, then 155000 and 157500.
    ExpectList(b.List(1), Expected()
                              .Run(0, 11, 1, [](int k, int) { return 122500 + 2500 * k; })
                              .Pair(12, 155000)
                              .Pair(13, 157500));
    // List 2 is 15 codes from 79 down to 65, then 64 codes from 0 to 63, so code 0 is index 15 and
    // the max index is 78.
    ExpectList(b.List(2), Expected()
                              .Run(79, 65, 1, [](int, int c) { return 175200 + 5000 * (79 - c); })
                              .Run(0, 63, 1, [](int, int c) { return 250200 + 1000 * c; }));
    // List 3 is LowRail with the top code 71 dropped, so code 0 sits at index 6 and code 63 at
    // index 69.
    ExpectList(b.List(3), Expected()
                              .Run(70, 65, 1, [](int k, int) { return 90000 + 5000 * k; })
                              .Pair(0, 120000)
                              .Run(1, 63, 1, [](int, int c) { return 121000 + 1000 * (c - 1); }));
    // List 4 holds the 13 codes 0x00 to 0xC0 in steps of 0x10, rising from 190000 by 5000.
    ExpectList(b.List(4), Expected().Run(0x00, 0xC0, 0x10, [](int k, int) { return 190000 + 5000 * k; }));
    ExpectList(b.List(5), LowRail());
    ExpectList(b.List(6), Expected()
                              .Run(71, 65, 1, [](int k, int) { return 92000 + 5000 * k; })
                              .Pair(0, 127000)
                              .Run(1, 63, 1, [](int, int c) { return 128000 + 1000 * (c - 1); }));
    // List 7 is codes 31 down to 1 (64700 to 79700), code 0 at index 31 with 80200, then codes 65
    // to 73 (82700 to 102700): 41 options.
    ExpectList(b.List(7), Expected()
                              .Run(31, 1, 1, [](int k, int) { return 64700 + 500 * k; })
                              .Pair(0, 80200)
                              .Run(65, 73, 1, [](int k, int) { return 82700 + 2500 * k; }));
    ExpectList(b.List(8), LowRail());

    Mainboard& mb = m.Main();
    EXPECT_EQ(mb.GetItem0MaxIndex(), 121);
    EXPECT_EQ(mb.GetItem0OptionText(0), "0.915 V");
    // Index 15 is the second code of the 80-to-65 run: 119500 + 300 = 119800, shown as 1.198 V.
    // Index 29 is that run's last: 119500 + 7 * 500 + 300 = 123300.
    EXPECT_EQ(mb.GetItem0OptionText(15), "1.198 V");
    EXPECT_EQ(mb.GetItem0OptionText(29), "1.233 V");
    // Index 121 is 127500 + 59 * 1000 = 186500; indices 122 and -1 fall outside the list and give
    // empty text.
    EXPECT_EQ(mb.GetItem0OptionText(121), "1.865 V");
    EXPECT_EQ(mb.GetItem0OptionText(122), "");
    EXPECT_EQ(mb.GetItem0OptionText(-1), "");
    // Items 9 and 10 mirror item 7's list and read nothing.
    EXPECT_EQ(mb.GetItem9MaxIndex(), 40);
    EXPECT_EQ(mb.GetItem10MaxIndex(), 40);
    EXPECT_EQ(mb.GetItem9OptionText(31), mb.GetItem7OptionText(31));
    // Index 40 is code 73: 82700 + 8 * 2500 = 102700.
    EXPECT_EQ(mb.GetItem10OptionText(40), "1.027 V");
    EXPECT_EQ(mb.GetItem9CurrentText(), "0.000 V");
    EXPECT_EQ(mb.GetItem10CurrentIndex(), 0);
    // Defaults by code 0 (items 0-3, 5, 6) and by value (item 4).
    EXPECT_EQ(mb.GetItem0DefaultIndex(), 30);
    EXPECT_EQ(mb.GetItem1DefaultIndex(), 0);
    EXPECT_EQ(mb.GetItem2DefaultIndex(), 15);
    EXPECT_EQ(mb.GetItem3DefaultIndex(), 6);
    EXPECT_EQ(mb.GetItem4DefaultIndex(), 0);
    EXPECT_EQ(mb.GetItem5DefaultIndex(), 7);
    EXPECT_EQ(mb.GetItem6DefaultIndex(), 7);
    // Label 17 answers 31, the index of code 0 in list 7, and label 18 answers 7.
    EXPECT_EQ(mb.GetDefaultIndexByLabel(17), 31);
    EXPECT_EQ(mb.GetDefaultIndexByLabel(18), 7);
    // The memory-reference rows 19 and 20 take label 17's answer; others 0.
    EXPECT_EQ(mb.GetDefaultIndexByLabel(19), 31);
    EXPECT_EQ(mb.GetDefaultIndexByLabel(20), 31);
    EXPECT_EQ(mb.GetDefaultIndexByLabel(16), 0);
}

TEST(QB5123, BoardVersionFromTheVersionTextSettlesItemFourTextsAndTemperature)
{
    {
        // Text 1.0 gives version 1, 2 gives version 2 and 3.0 gives version 3. Only version 2
        // replaces item 4's 13 codes with 508 plain values and empties texts 8 to 10. Versions 2
        // and 3 read 35 for the system temperature where version 1 reads 30.
        NvMachine m("QB5123", "1.0");
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardId(), 5123);
        EXPECT_EQ(b.GetBoardVersion(), 1);
        EXPECT_EQ(b.GetInfoString(8), "Base Clock");
        EXPECT_EQ(b.GetInfoString(9), "CPU VCore");
        EXPECT_EQ(b.GetInfoString(10), "NB voltage");
        EXPECT_EQ(b.GetItem4MaxIndex(), 12);
        // At version 1, 1.900 V is the value of item 4's first option, code 0x00.
        EXPECT_EQ(b.GetItem4CurrentText(), "1.900 V");
        EXPECT_EQ(b.GetSystemTemperature(), 30);  // register 0x76
        for (int n = 0; n <= 12; ++n) EXPECT_FALSE(b.IsNotRecommended(n, 5));
    }
    {
        NvMachine m("QB5123", "2");  // no point: still this class
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardVersion(), 2);
        EXPECT_EQ(b.GetInfoString(8), "");
        EXPECT_EQ(b.GetInfoString(9), "");
        EXPECT_EQ(b.GetInfoString(10), "");
        EXPECT_EQ(b.GetInfoString(13), "DRAM Voltage");
        EXPECT_EQ(b.GetItem4MaxIndex(), 507);
        EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
        EXPECT_EQ(b.GetItem4OptionText(200), "1.500 V");
        // The values fit (n + 25) * 2000 / 3, truncated: index 0 gives 16666, index 200 gives
        // 150000 and index 507 gives 354666.
        const auto& values = m.Board().List(4).values;
        EXPECT_EQ(values[0], 16666);
        EXPECT_EQ(values[199], 149333);
        EXPECT_EQ(values[201], 150666);
        EXPECT_EQ(values[507], 354666);
        // With no codes, the index and the stored level are the same number, as the writes below
        // show.
        EXPECT_TRUE(m.Board().List(4).codes.empty());
        EXPECT_EQ(b.GetSystemTemperature(), 35);  // register 0x74
        // Kind 5: 1.443 V to 1.796 V, bounds inside.
        ExpectWindow(b, m.Board().List(4), 5, {144300, 179600, true, true});

        // Setting index 230 stores 230 both as the chip's voltage level 2 and in the CMOS byte,
        // and the current index reads it back.
        b.SetItem4(230);
        EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 230);
        EXPECT_EQ(m.parts.cmos->Byte(sim::kNvidiaItem4Cmos), 230);  // BIOS setup item 4
        EXPECT_EQ(b.GetItem4CurrentIndex(), 230);
        b.SetItem4(508);  // beyond the list: nothing
        EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 230);
        EXPECT_EQ(m.parts.cmos->Byte(sim::kNvidiaItem4Cmos), 230);
    }
    {
        NvMachine m("QB5123", "3.0");
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardVersion(), 3);
        EXPECT_EQ(b.GetItem4MaxIndex(), 12);
        EXPECT_EQ(b.GetInfoString(8), "Base Clock");
        EXPECT_EQ(b.GetSystemTemperature(), 35);
    }
}

TEST(QB5123, ItemFourStartsAtItsDefaultUntilALevelWithinTheListIsRead)
{
    NvMachine m("QB5123", "2", [](sim::Machine&, sim::NvidiaMachine& parts) {
        parts.superIo->SetConfigRegister(0x0B, 0xF2, 0xFE);  // level 2 = 509 (lowest bit set below)
        parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x04);
    });
    // Level 509 lies beyond the 508 options, so the first read gives the default 150000 from index
    // 200. Level 201 gives 150666, and the out-of-list level 511 after it keeps that last reading.
    EXPECT_EQ(m.Main().ReadItem4Value(), 150000);
    EXPECT_EQ(m.Main().GetItem4CurrentText(), "1.500 V");
    m.parts.superIo->SetConfigRegister(0x0B, 0xF2, 100);  // level 201
    EXPECT_EQ(m.Main().ReadItem4Value(), 150666);
    m.parts.superIo->SetConfigRegister(0x0B, 0xF2, 0xFF);  // level 511 keeps the last reading
    EXPECT_EQ(m.Main().ReadItem4Value(), 150666);
}

TEST(QB5123, ItemReadsTurnRegisterBytesIntoOptions)
{
    NvMachine m("QB5123");
    Mainboard& b = m.Main();
    const struct {
        std::uint8_t raw;
        const char* text;
        int index;
    } item0[] = {{0x40, "1.235 V", 30}, {0x21, "1.251 V", 46}, {0x41, "1.233 V", 29}, {0xFF, "0.915 V", 0}};
    // 0x40 is not in list 0 and reads as code 0 (index 30). 0x21 = 33 reads as even code 32, at
    // 123500 + 16 * 100 = 125100 (index 46). 0x41 = 65 is the last code of the 80-to-65 run (index
    // 29), and 0xFF falls back to index 0.
    for (const auto& c : item0) {
        m.Reg(0x60, 2) = c.raw;
        EXPECT_EQ(b.GetItem0CurrentText(), c.text) << int(c.raw);
        EXPECT_EQ(b.GetItem0CurrentIndex(), c.index) << int(c.raw);
    }
    // Item 6 reads a code; its text is the value at that code's option.
    m.Reg(0x62, 2) = 5;
    EXPECT_EQ(b.ReadItem6Value(), 5);
    // Code 5 is index 7 + 5 = 12 in list 6, with value 128000 + 4 * 1000 = 132000.
    EXPECT_EQ(b.GetItem6CurrentIndex(), 12);
    EXPECT_EQ(b.GetItem6CurrentText(), "1.320 V");
    // Items 7 and 8 read 0x40 as code 0.
    m.Reg(0x62, 3) = 0x40;
    EXPECT_EQ(b.GetItem7CurrentIndex(), 31);
    m.Reg(0x64, 2) = 0x40;
    // In list 8, as in LowRail, code 0 is worth 120000.
    EXPECT_EQ(b.GetItem8CurrentText(), "1.200 V");
    // Item 5's text is the value at its current index.
    m.Reg(0x64, 3) = 63;
    // Code 63 is list 5's last option: 121000 + 62 * 1000 = 183000.
    EXPECT_EQ(b.GetItem5CurrentText(), "1.830 V");
    // Items 1 and 4 share register 0x50/1: low and high nibble.
    m.Reg(0x50, 1) = 0x2C;
    // 0x2C: the low nibble 12 is item 1's 155000, and the high nibble 2 is item 4's code 0x20,
    // 190000 + 2 * 5000 = 200000.
    EXPECT_EQ(b.GetItem1CurrentText(), "1.550 V");
    EXPECT_EQ(b.GetItem4CurrentText(), "2.000 V");
    // Items 2 and 3 as read.
    m.Reg(0x60, 3) = 65;
    // Code 65 is index 14 of list 2: 175200 + 14 * 5000 = 245200. Code 70 is list 3's first
    // option, 90000.
    EXPECT_EQ(b.GetItem2CurrentText(), "2.452 V");
    m.Reg(0x64, 1) = 70;
    EXPECT_EQ(b.GetItem3CurrentText(), "0.900 V");
}

TEST(QB5123, ItemWritesKeepTheOtherHalfOfASharedRegister)
{
    NvMachine m("QB5123");
    Mainboard& b = m.Main();
    m.Reg(0x50, 1) = 0xA7;
    // Starting from 0xA7, item 1 at index 13 replaces only the low nibble (0xAD), then item 4 at
    // index 2 replaces only the high nibble with code 0x20 (0x2D).
    b.SetItem1(13);
    EXPECT_EQ(m.Reg(0x50, 1), 0xAD);
    b.SetItem4(2);
    EXPECT_EQ(m.Reg(0x50, 1), 0x2D);
    // Each set writes its list's code at that index. List 0 has 0 at index 30 and 208 at 0; list 2
    // has 79 at 0; list 3 has 63 at 69; list 5 has 71 at 0; list 6 has 1 at 8; list 7 has 73 at
    // 40; list 8 has 63 at 70.
    b.SetItem0(30);
    EXPECT_EQ(m.Reg(0x60, 2), 0x00);
    b.SetItem0(0);
    EXPECT_EQ(m.Reg(0x60, 2), 208);
    b.SetItem2(0);
    EXPECT_EQ(m.Reg(0x60, 3), 79);
    b.SetItem3(69);
    EXPECT_EQ(m.Reg(0x64, 1), 63);
    b.SetItem5(0);
    EXPECT_EQ(m.Reg(0x64, 3), 71);
    b.SetItem6(8);
    EXPECT_EQ(m.Reg(0x62, 2), 1);
    b.SetItem7(40);
    EXPECT_EQ(m.Reg(0x62, 3), 73);
    b.SetItem8(70);
    EXPECT_EQ(m.Reg(0x64, 2), 63);

    // Out of the list, and items 9 and 10: no write at all.
    const std::size_t before = m.Writes(0x60) + m.Writes(0x62) + m.Writes(0x64) + m.Writes(0x50);
    // Indices 122, 13 and 41 are one past the last indices 121, 12 and 40, and -1 is before the
    // first.
    b.SetItem0(122);
    b.SetItem1(-1);
    b.SetItem4(13);
    b.SetItem7(41);
    b.SetItem9(3);
    b.SetItem10(3);
    EXPECT_EQ(m.Writes(0x60) + m.Writes(0x62) + m.Writes(0x64) + m.Writes(0x50), before);
}

TEST(QB5123, SharedRegisterIsNotWrittenBackAfterAFailedRead)
{
    NvMachine m("QB5123");
    // A device at 0x50 that never answers stands in the regulator's place. The read half of each
    // nibble update fails there, so neither setter writes anything.
    auto deaf = std::make_shared<nv_test::DeafDevice>();
    m.Machine().Smbus().Attach(0x50, deaf);
    m.Main().SetItem1(3);
    m.Main().SetItem4(3);
    EXPECT_TRUE(deaf->writes.empty());
    // A failed read reads code 0: the default option.
    EXPECT_EQ(m.Main().GetItem1CurrentText(), "1.225 V");
}

TEST(QB5123, RecommendedWindowsByKind)
{
    NvMachine m("QB5123");
    Mainboard& b = m.Main();
    auto& board = m.Board();
    // Kinds pair up on shared windows: 3 and 14 on list 2, 4 and 15 on list 3, 6 and 16 on list 7,
    // and 7 and 17 on list 8. Kinds 18 and 19 check lists 5 and 6.
    ExpectWindow(b, board.List(2), 3, {210200, 288200});
    ExpectWindow(b, board.List(2), 14, {210200, 288200});
    ExpectWindow(b, board.List(3), 4, {105000, 154000});
    ExpectWindow(b, board.List(3), 15, {105000, 154000});
    ExpectWindow(b, board.List(7), 6, {68700, 97700});
    ExpectWindow(b, board.List(7), 16, {68700, 97700});
    ExpectWindow(b, board.List(8), 7, {100000, 145000});
    ExpectWindow(b, board.List(8), 17, {100000, 145000});
    ExpectWindow(b, board.List(5), 18, {115000, 155000});
    ExpectWindow(b, board.List(6), 19, {112000, 162000});
    // These kinds, -1 included, mark none of the first 122 indices.
    for (int kind : {0, 8, 9, 10, 11, 12, 20, -1})
        for (int n = 0; n < 122; ++n) EXPECT_FALSE(b.IsNotRecommended(n, kind)) << kind;
    EXPECT_FALSE(b.IsNotRecommended(79, 3));  // beyond item 2's list
}

TEST(QB5123, CpuWindowsFollowTheProcessorsVidAndEngineeringSamples)
{
    struct Case {
        const char* name;
        int vid;
        const char* brand;
        Bounds item0;
        Bounds item1;
    };
    // VIDs 12 and 14 share windows, as do 32 and 34, while VIDs 0 and 25 take the fallback
    // windows, where item 1 has no lower bound. The Engineering Sample brand lowers only item 0's
    // window.
    const Case cases[] = {
        {"VID 12", 12, nullptr, {119500, 172500}, {99500, 152500}},
        {"VID 14", 14, nullptr, {119500, 172500}, {99500, 152500}},
        {"VID 24", 24, nullptr, {107000, 160000}, {109500, 162500}},
        {"VID 32", 32, nullptr, {94500, 147500}, {92000, 145000}},
        {"VID 34", 34, nullptr, {94500, 147500}, {92000, 145000}},
        {"VID 0", 0, nullptr, {89300, 151300}, {INT_MIN, 148700}},
        {"VID 25", 25, nullptr, {89300, 151300}, {INT_MIN, 148700}},
        {"sample", 24, "AMD Engineering Sample", {82800, 144800}, {INT_MIN, 148700}},
        {"word at the start only", 24, "ample processor", {107000, 160000}, {109500, 162500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null brand passes an empty Prepare, which leaves the machine's default brand.
        NvMachine m("QB5123", "", c.brand ? nv_test::WithBrand(c.brand) : NvMachine::Prepare{}, nv_test::WithVid(c.vid));
        ExpectWindow(m.Main(), m.Board().List(0), 1, c.item0);
        ExpectWindow(m.Main(), m.Board().List(1), 2, c.item1);
        ExpectWindow(m.Main(), m.Board().List(1), 13, c.item1);
    }
}

TEST(QB5123, RatioAndBaseClockWithItsRampOnTheVirtualClock)
{
    {
        NvMachine m("QB5123", "", {}, nv_test::WithVid(24, 0x0E | 1 << 6));  // FID 14, DID 1
        // A ratio of 7.5 on a 200 MHz base gives the 1500 MHz CPU clock.
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 7.5f);
        EXPECT_EQ(m.Main().GetBaseClock(), 200);
        EXPECT_EQ(m.Main().GetCpuClock(), 1500);

        const std::uint64_t start = m.system.Clock().NowMicros();
        // From 200 the clock climbs in steps of 5, to 205 and then 210, and lands on 212. Each PLL
        // write comes 1.5 s after the one before on the virtual clock.
        m.Main().SetBaseClock(212);
        const auto& writes = m.parts.pll->Writes();
        ASSERT_EQ(writes.size(), 3u);  // 205, 210, then 212
        EXPECT_EQ(writes[0].timeMicros - start, 0u);
        EXPECT_EQ(writes[1].timeMicros - start, 1500000u);
        EXPECT_EQ(writes[2].timeMicros - start, 3000000u);
        EXPECT_EQ(m.Main().GetBaseClock(), 212);
        m.Main().SetBaseClock(301);  // outside 200-300: nothing
        m.Main().SetBaseClock(199);
        EXPECT_EQ(writes.size(), 3u);
    }
    {
        sim::NvidiaMachineOptions absent;
        absent.cofvidPresent = false;
        NvMachine m("QB5123", "", {}, absent);
        // With cofvidPresent false, the ratio reads 8.0.
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 8.0f);
        // Without a VID the windows of any other VID apply.
        ExpectWindow(m.Main(), m.Board().List(0), 1, {89300, 151300});
    }
}

TEST(QB5123, MonitorFansAndTheFanControllerOnTheSecondSmbusController)
{
    NvMachine m("QB5123");
    Mainboard& b = m.Main();
    // The core rail at its power-on 1.235 V (code 0) behind the load's 3 mV drop.
    EXPECT_FLOAT_EQ(b.GetMonitorVcore(), 1.232f);
    EXPECT_FLOAT_EQ(b.GetMonitor3V3(), static_cast<float>(1648.0 / 999.0 * 2.0));
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(960.0 / 1000.0 * 224.0 / 43.0));
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), static_cast<float>(984.0 / 1000.0 * 244.0 / 20.0));
    EXPECT_EQ(b.GetCpuTemperature(), 40);
    EXPECT_EQ(b.GetTemperature3(), 0);

    EXPECT_EQ(b.GetCpuFanSpeedText(), "1000 rpm");
    EXPECT_EQ(b.GetSystemFan1Speed(), 1500);
    EXPECT_EQ(b.GetSystemFan2Speed(), 0);
    // Fan 4 reports fan 1's speed.
    EXPECT_EQ(b.GetSystemFan4Speed(), b.GetSystemFan1Speed());
    // The fan controller answers only behind the second controller.
    ASSERT_EQ(m.Machine().Smbus().Find(0x5C), nullptr);
    EXPECT_EQ(b.GetSystemFan3Speed(), 1500);
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "1500 rpm");
    // At least one transfer started on the second controller, which shows the reading went that
    // way.
    EXPECT_EQ(m.parts.smbus->Second().TransfersStarted() > 0, true);

    // Fan levels become duty bytes: 0 is 127, 1 is 191 and 2 is 255, shown as 50 %, 75 % and 100
    // %. Fans 3 and 4 are written to fan controller registers 0x75 and 0x85; the CPU fan and
    // system fans 1 and 2 go to Super I/O monitor registers 0xA3, 0xB3 and 0xC3.
    b.SetSystemFan3Level(0);
    EXPECT_EQ(m.parts.fanController->Reg(0x75), 127);
    b.SetSystemFan4Level(1);
    EXPECT_EQ(m.parts.fanController->Reg(0x85), 191);
    EXPECT_EQ(b.GetSystemFan3Duty(), 127);
    EXPECT_EQ(b.GetSystemFan4Duty(), 191);
    b.SetCpuFanLevel(2);
    EXPECT_EQ(m.parts.superIo->Monitor(0xA3), 255);
    EXPECT_EQ(b.GetCpuFanDuty(), 1);
    b.SetSystemFan1Level(1);
    EXPECT_EQ(m.parts.superIo->Monitor(0xB3), 191);
    EXPECT_EQ(b.GetSystemFan1Duty(), 0);
    b.SetSystemFan2Level(0);
    EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 127);
    EXPECT_EQ(b.GetFanLevelText(0), "50 %");
    EXPECT_EQ(b.GetFanLevelText(1), "75 %");
    EXPECT_EQ(b.GetFanLevelText(2), "100 %");
    EXPECT_TRUE(m.Machine().GetViolations().Empty());
}

TEST(QB5123, PhaseSettingOnThePsiVidByteAndTheLed)
{
    NvMachine m("QB5123");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);  // 0xA4: Auto
    // Mode 1 clears the low byte of the power-control dword to 0x02800000, and mode 0 puts 0xA4
    // back.
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(m.PowerControl(), 0x02800000u);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    // While mode 1 is set the phase count reads 1, but the count's text stays empty.
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.PowerControl(), 0x028000A4u);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");
    EXPECT_EQ(b.GetCpuPhaseCountText(), "");

    // A failed read of the register writes nothing and reports mode 0.
    m.parts.powerControl->SetDword(0xA0, 0x02800000);
    // Clearing the trace first means the write check below sees only what this call does.
    m.Machine().GetTrace().Clear();
    // The next single PCI read fails.
    m.Machine().GetFaults().FailNext(sim::RequestKind::PciRead, 1);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.PowerControl(), 0x02800000u);
    EXPECT_TRUE(m.Machine().GetTrace().Of(sim::RequestKind::PciWrite).empty());
    m.Machine().GetFaults().FailNext(sim::RequestKind::PciRead, 1);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);

    // On this board the CPU LED is bit 6 of GPIO port 5, and the DDR LED stays at 0.
    b.SetCpuPhaseLed(true);
    EXPECT_EQ(m.GpioOutput(5) & 0x40, 0x40);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    b.SetCpuPhaseLed(false);
    EXPECT_EQ(b.GetCpuPhaseLed(), 0);
    EXPECT_EQ(b.GetDdrPhaseLed(), 0);
}

TEST(QB5123, TextsPowerFiguresAndBiosProfiles)
{
    NvMachine m("QB5123");
    Mainboard& b = m.Main();
    const std::pair<int, const char*> texts[] = {
        {0, "Nvidia"},      {1, "AMD7s"},        {2, "MCP61D"},      {3, "Nvidia"},      {4, "MCP61D"},
        {5, "Fintek"},      {6, "F71889F"},      {7, ""},            {11, ""},           {12, ""},
        {13, "DRAM Voltage"}, {17, ""},          {21, "CPU Fan"},    {22, "System Fan1"}, {23, "System Fan2"},
        {24, ""},           {34, "CPU"},         {35, "System"},     {36, ""},           {37, ""},
        {-1, ""},
    };
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;

    EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
    EXPECT_EQ(b.GetEfficiencyText(), "0.0 %");
    EXPECT_EQ(b.GetPowerSavingText(), "0.0 %");
    EXPECT_EQ(b.GetRailAdcText(32), "0.00");
    EXPECT_EQ(b.GetRailPowerText(32), "0.00 W");
    EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W");
    EXPECT_EQ(b.GetRailCurrentText(), "1.09 A");

    EXPECT_TRUE(b.IsBiosSetupMapFound());
    // The mask covers CMOS 0x00 to 0xFF: 0xFF for bytes taken whole, 0x00 for skipped bytes, and
    // 0x7F at 0xF3, whose top bit is left out.
    EXPECT_TRUE(b.FillProfileMask());
    const auto& mask = m.Board().ProfileMask();
    const struct {
        int first, last;
        std::uint8_t mask;
    } ranges[] = {{0x00, 0x0F, 0x00}, {0x10, 0x2D, 0xFF}, {0x2E, 0x36, 0x00}, {0x37, 0x3D, 0xFF},
                  {0x3E, 0x3F, 0x00}, {0x40, 0x57, 0xFF}, {0x58, 0x59, 0x00}, {0x5A, 0x5D, 0xFF},
                  {0x5E, 0x60, 0x00}, {0x61, 0x6E, 0xFF}, {0x6F, 0x6F, 0x00}, {0x70, 0x74, 0xFF},
                  {0x75, 0x75, 0x00}, {0x76, 0x76, 0xFF}, {0x77, 0x77, 0x00}, {0x78, 0x7B, 0xFF},
                  {0x7C, 0x7F, 0x00}, {0x80, 0xE2, 0xFF}, {0xE3, 0xE3, 0x00}, {0xE4, 0xE7, 0xFF},
                  {0xE8, 0xE8, 0x00}, {0xE9, 0xF2, 0xFF}, {0xF3, 0xF3, 0x7F}, {0xF4, 0xFF, 0x00}};
    for (const auto& r : ranges)
        for (int i = r.first; i <= r.last; ++i) EXPECT_EQ(mask[static_cast<std::size_t>(i)], r.mask) << i;
    EXPECT_EQ(b.GetBiosProfileText(0, 0), "Daily");

    // Profile bytes to option indices.
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 0xC0), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 13), 13);
    EXPECT_EQ(b.GetIndexOfBiosValue(232, 0), 15);
    EXPECT_EQ(b.GetIndexOfBiosValue(236, 65), 14);
    EXPECT_EQ(b.GetIndexOfBiosValue(234, 70), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(234, 1), 7);
    EXPECT_EQ(b.GetIndexOfBiosValue(235, 0x40), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(235, 0x30), 3);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0), 30);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x70), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(233, 0), 0);

    EXPECT_EQ(b.GetBiosItem(4), 200);
    EXPECT_FALSE(b.HasOCWispSwitch());
    EXPECT_EQ(m.Board().Item1Step(), 0);
}

TEST(QB5123, ProfileIsWrittenToCmosUnderTheBoardsMaskOnceItIsFilled)
{
    NvMachine m("QB5123");
    // The image starts as a copy of the current CMOS with two bytes changed. Until FillProfileMask
    // succeeds, writing it must leave CMOS untouched.
    sim::CmosImage image = m.parts.cmos->Bytes();
    image[0x45] = 70;
    image[0x58] = 0x5A;  // mask 0: written, not counted
    m.parts.cmos->ClearDataWrites();
    m.Main().WriteBiosProfile(6, image.data());  // 6: the image the caller gives
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty()) << "no write before the mask is filled";
    ASSERT_TRUE(m.Main().FillProfileMask());
    m.Main().WriteBiosProfile(6, image.data());
    sim::CmosImage cmos = m.parts.cmos->Bytes();
    EXPECT_EQ(cmos[0x45], 70);
    EXPECT_EQ(cmos[0x58], 0x5A);
    // Both checksums are recomputed after the write: the one at 0x2E over 0x10 to 0x2D, and the
    // one at 0x3E over 0x30 to 0xFF through the board's mask.
    EXPECT_EQ(sim::StoredChecksum(cmos, 0x2E), sim::CmosSum(cmos, 0x10, 0x2D));
    EXPECT_EQ(sim::StoredChecksum(cmos, 0x3E), sim::CmosSum(cmos, 0x30, 0xFF, m.Board().ProfileMask().data()));
    // The BIOS's stored profile 0.
    m.Main().WriteBiosProfile(0, nullptr);
    cmos = m.parts.cmos->Bytes();
    // Profile 0 puts 10 at 0x40 and 0 at 0x45, and the masked checksum is kept in step.
    EXPECT_EQ(cmos[0x40], 10);
    EXPECT_EQ(cmos[0x45], 0);
    EXPECT_EQ(sim::StoredChecksum(cmos, 0x3E), sim::CmosSum(cmos, 0x30, 0xFF, m.Board().ProfileMask().data()));
}
