/*
 * Exercises the QB5102 and QB5102_2 boards on simulated machines. It covers each item's option
 * list, its maximum and default, how raw register contents read back as options, which setters
 * write where, the recommended windows, and the info texts. Each test builds a fresh NvMachine.
 * The QB5102_2 tests set the Super I/O straps in the Prepare hook, because the board reads its
 * version while it is created and keeps it. SetLevel2 stores the level that items 0 and 4 read
 * back, split across two Super I/O configuration registers.
 */
#include <gtest/gtest.h>

#include "boards/nvidia/NvidiaFixture.h"
#include "boards/nvidia/WindowCheck.h"

using nv_test::Expected;
using nv_test::ExpectList;
using nv_test::ExpectWindow;
using nv_test::NvMachine;

namespace {

// The level without its lowest bit goes into 0xF2, and its lowest bit goes into bit 2 of 0xF3. So
// 509 becomes 0xFE and 0x04, and 200 becomes 0x64 and 0x00.
void SetLevel2(NvMachine& m, int level)
{
    m.parts.superIo->SetConfigRegister(0x0B, 0xF2, static_cast<std::uint8_t>(level >> 1));
    m.parts.superIo->SetConfigRegister(0x0B, 0xF3, static_cast<std::uint8_t>((level & 1) << 2));
}

}  // namespace

TEST(QB5102, OptionListsAndTheirLimits)
{
    NvMachine m("QB5102");
    auto& board = m.Board();
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 5102);
    // Item 1 runs down from code 0xD0 to 0xC3, giving 14 options from 88000 to 114000. It then
    // runs up from 0x80 to 0xBF, giving 64 options from 120000 to 183000. That makes 78 options,
    // so the maximum index is 77, and option 14 (code 0x80) is the default.
    ExpectList(board.List(1), Expected()
                                  .Run(0xD0, 0xC3, 1, [](int, int c) { return 88000 + 2000 * (0xD0 - c); })
                                  .Run(0x80, 0xBF, 1, [](int, int c) { return 120000 + 1000 * (c - 0x80); }));
    // Lists 2 and 3 share the codes 0x50 down to 0x41 and then 0x00 up to 0x3F. That is 80 options
    // each, with a maximum of 79, and option 16 is code 0x00.
    ExpectList(board.List(2), Expected()
                                  .Run(0x50, 0x41, 1, [](int, int c) { return 170213 + 5000 * (0x50 - c); })
                                  .Run(0x00, 0x3F, 1, [](int, int c) { return 250213 + 1000 * c; }));
    ExpectList(board.List(3), Expected()
                                  .Run(0x50, 0x41, 1, [](int, int c) { return 40000 + 5000 * (0x50 - c); })
                                  .Run(0x00, 0x3F, 1, [](int, int c) { return 120000 + 1000 * c; }));
    // The options step by 843 from 178800 at option 200, so option 0 is 10200 and option 507 is
    // 437601. The code is the option modulo 256, so option 456 carries code 200, the same as
    // option 200.
    Expected levels = Expected().Run(0, 507, 1, [](int, int i) { return 178800 + (i - 200) * 843; });
    for (int& code : levels.codes) code %= 256;  // codes repeat from option 256 on
    ExpectList(board.List(4), levels);
    // Codes 1 and 3 are skipped, so an option is not its code: option 8 is code 10, which is 1800.
    ExpectList(board.List(6), Expected()
                                  .Pair(0, 200).Pair(2, 400).Pair(4, 600).Pair(5, 800).Pair(6, 1000).Pair(7, 1200)
                                  .Pair(8, 1400).Pair(9, 1600).Pair(10, 1800).Pair(11, 2000).Pair(12, 2200)
                                  .Pair(13, 2400));
    // Item 7 falls in steps of 2500 from 115000 to 77500 over codes 0x41 to 0x50. It then falls in
    // steps of 500 from 75000 to 53500 over 0x00 to 0x2B. That gives 60 options, and option 59 is
    // the 0.535 V checked below.
    ExpectList(board.List(7), Expected()
                                  .Run(0x41, 0x50, 1, [](int, int c) { return 115000 - 2500 * (c - 0x41); })
                                  .Run(0x00, 0x2B, 1, [](int, int c) { return 75000 - 500 * c; }));
    // Item 8 has 7 options from 0x47 down (75000 to 105000) and 64 from 0x00 up (110000 to
    // 173000), 71 in all. Its option 7, code 0x00, is label 18's default.
    ExpectList(board.List(8), Expected()
                                  .Run(0x47, 0x41, 1, [](int, int c) { return 75000 + 5000 * (0x47 - c); })
                                  .Run(0x00, 0x3F, 1, [](int, int c) { return 110000 + 1000 * c; }));
    EXPECT_TRUE(board.List(0).values.empty());
    EXPECT_EQ(board.List(4).codes[456], 200);

    // Items 0 and 4 share list 4. Item 5 has only option 0, and its text is empty.
    const int maxIndex[11] = {507, 77, 79, 79, 507, 0, 11, 59, 70, 59, 59};
    const int actual[11] = {b.GetItem0MaxIndex(), b.GetItem1MaxIndex(), b.GetItem2MaxIndex(), b.GetItem3MaxIndex(),
                            b.GetItem4MaxIndex(), b.GetItem5MaxIndex(), b.GetItem6MaxIndex(), b.GetItem7MaxIndex(),
                            b.GetItem8MaxIndex(), b.GetItem9MaxIndex(), b.GetItem10MaxIndex()};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(actual[i], maxIndex[i]) << i;
    EXPECT_EQ(b.GetItem6OptionText(8), "1800 MHz");
    EXPECT_EQ(b.GetItem0OptionText(200), "1.788 V");
    EXPECT_EQ(b.GetItem7OptionText(0), "1.150 V");
    EXPECT_EQ(b.GetItem7OptionText(59), "0.535 V");
    EXPECT_EQ(b.GetItem9OptionText(16), "0.750 V");
    EXPECT_EQ(b.GetItem5OptionText(0), "");

    EXPECT_EQ(b.GetItem0DefaultIndex(), 200);
    EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
    EXPECT_EQ(b.GetItem1DefaultIndex(), 14);
    EXPECT_EQ(b.GetItem2DefaultIndex(), 16);
    EXPECT_EQ(b.GetItem3DefaultIndex(), 16);
    EXPECT_EQ(b.GetItem5DefaultIndex(), 0);
    EXPECT_EQ(b.GetItem6DefaultIndex(), 0);
    EXPECT_EQ(b.GetDefaultIndexByLabel(17), 16);
    EXPECT_EQ(b.GetDefaultIndexByLabel(18), 7);
    // Rows 19 and 20 share item 7's list: label 17's answer, within 0..59.
    EXPECT_EQ(b.GetDefaultIndexByLabel(19), 16);
    EXPECT_EQ(b.GetDefaultIndexByLabel(20), 16);
    EXPECT_EQ(b.GetDefaultIndexByLabel(21), 0);
}

TEST(QB5102, DramLevelIsItemsZeroAndFour)
{
    // Registers set here are in place before the board is created, so the board's very first read
    // already sees level 509, two past the last option.
    NvMachine m("QB5102", "", [](sim::Machine&, sim::NvidiaMachine& parts) {
        parts.superIo->SetConfigRegister(0x0B, 0xF2, 0xFE);  // level 509 before any other reading
        parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x04);
    });
    Mainboard& b = m.Main();
    // Nothing read yet within the list: the default option's value.
    EXPECT_EQ(b.ReadItem4Value(), 178800);
    SetLevel2(m, 200);
    EXPECT_EQ(b.GetItem4CurrentText(), "1.788 V");
    EXPECT_EQ(b.GetItem0CurrentText(), "1.788 V");
    EXPECT_EQ(b.GetItem0CurrentIndex(), 200);
    // Level 509 lies outside 0 to 507, so both items fall back to the default option 200, which is
    // 178800.
    SetLevel2(m, 509);
    EXPECT_EQ(b.ReadItem4Value(), 178800);
    EXPECT_EQ(b.ReadItem0Value(), 178800);

    // Item 4 writes its option as the level. Option 456 is 178800 + 256 × 843 = 394608, shown as
    // 3.946 V, and setting it leaves the default at 200.
    b.SetItem4(456);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 456);
    EXPECT_EQ(b.GetItem4CurrentText(), "3.946 V");
    EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
    b.SetItem0(201);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 201);
    // 508 is past item 0's maximum of 507, so nothing is written and the level stays at 201.
    b.SetItem0(508);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 201);
    EXPECT_TRUE(m.Machine().GetViolations().Empty());
}

TEST(QB5102, SmbusItemsLinkSpeedAndFixedItemEight)
{
    NvMachine m("QB5102");
    Mainboard& b = m.Main();
    const struct {
        std::uint8_t address, reg, raw;
        int item, value, index;
    } reads[] = {
        {0x60, 2, 0x80, 1, 120000, 14}, {0x60, 2, 0xC3, 1, 114000, 13}, {0x60, 2, 0xC1, 1, 88000, 0},
        {0x60, 3, 0x00, 2, 250213, 16}, {0x60, 3, 0x40, 2, 170213, 0},  {0x64, 1, 0x41, 3, 115000, 15},
        {0x62, 3, 0x40, 7, 75000, 16},  {0x62, 3, 0x00, 7, 75000, 16},  {0x62, 3, 0x41, 7, 115000, 0},
        {0x62, 3, 0x2C, 7, 115000, 0},  {0x50, 1, 0x40, 8, 110000, 7},  {0x50, 1, 0x48, 8, 75000, 0},
    };
    // Codes outside an item's runs do not all read alike. 0xC1 on item 1 gives option 0 (88000),
    // not the default 120000. 0x40 gives option 0 on item 2, but option 16 on item 7 and option 7
    // on item 8.
    for (const auto& r : reads) {
        m.Reg(r.address, r.reg) = r.raw;
        int value = 0;
        int index = 0;
        switch (r.item) {
        case 1: value = b.ReadItem1Value(), index = b.GetItem1CurrentIndex(); break;
        case 2: value = b.ReadItem2Value(), index = b.GetItem2CurrentIndex(); break;
        case 3: value = b.ReadItem3Value(), index = b.GetItem3CurrentIndex(); break;
        case 7: value = b.ReadItem7Value(), index = b.GetItem7CurrentIndex(); break;
        default: value = b.ReadItem8Value(), index = b.GetItem8CurrentIndex(); break;
        }
        EXPECT_EQ(value, r.value) << r.item << " raw " << int(r.raw);
        EXPECT_EQ(index, r.index) << r.item << " raw " << int(r.raw);
    }

    // Option 3 of item 8 leaves 0x0A in the register, which reads back as option 17, that is
    // 110000 + 10 × 1000.
    b.SetItem8(3);
    EXPECT_EQ(m.Reg(0x50, 1), 0x0A);
    EXPECT_EQ(b.ReadItem8Value(), 120000);
    EXPECT_EQ(b.GetItem8CurrentIndex(), 17);
    b.SetItem1(77);
    EXPECT_EQ(m.Reg(0x60, 2), 0xBF);
    b.SetItem2(0);
    EXPECT_EQ(m.Reg(0x60, 3), 0x50);
    b.SetItem3(79);
    EXPECT_EQ(m.Reg(0x64, 1), 0x3F);
    b.SetItem7(59);
    EXPECT_EQ(m.Reg(0x62, 3), 0x2B);
    // Counted after the valid writes above. Option 71 is past item 8's maximum of 70, and none of
    // the setters that follow may reach any of the four SMBus devices.
    const std::size_t writes = m.Writes(0x50) + m.Writes(0x60) + m.Writes(0x62) + m.Writes(0x64);
    b.SetItem8(71);
    b.SetItem6(3);
    b.SetItem9(3);
    b.SetItem10(3);
    b.SetItem5(0);
    EXPECT_EQ(m.Writes(0x50) + m.Writes(0x60) + m.Writes(0x62) + m.Writes(0x64), writes);

    // 0xA00 reads as option 8, 1800 MHz, the value of code 0x0A. 0x300 matches no code and reads
    // as option 0 (200). Neither read may issue a PCI write.
    m.parts.link->SetDword(0x88, 0xA00);
    EXPECT_EQ(b.ReadItem6Value(), 1800);
    EXPECT_EQ(b.GetItem6CurrentIndex(), 8);
    EXPECT_EQ(b.GetItem6CurrentText(), "1800 MHz");
    m.parts.link->SetDword(0x88, 0x300);
    EXPECT_EQ(b.ReadItem6Value(), 200);
    EXPECT_EQ(b.GetItem6CurrentIndex(), 0);
    EXPECT_TRUE(m.Machine().GetTrace().Of(sim::RequestKind::PciWrite).empty());

    EXPECT_EQ(b.GetItem9CurrentText(), "0.000 V");
    EXPECT_EQ(b.GetItem9CurrentIndex(), 0);
}

TEST(QB5102, WindowsTextsAndTheRest)
{
    // With this status the board reports a ratio of 7.5, so the CPU clock checked below is 200 ×
    // 7.5 = 1500.
    NvMachine m("QB5102", "", {}, nv_test::WithVid(24, 0x0E | 1 << 6));
    auto& board = m.Board();
    Mainboard& b = m.Main();
    ExpectWindow(b, board.List(4), 1, {140000, 190000});
    ExpectWindow(b, board.List(4), 5, {140000, 190000});
    ExpectWindow(b, board.List(1), 2, {106000, 173000});
    ExpectWindow(b, board.List(1), 13, {106000, 173000});
    ExpectWindow(b, board.List(2), 3, {215200, 301200});
    ExpectWindow(b, board.List(2), 14, {215200, 301200});
    ExpectWindow(b, board.List(3), 4, {85000, 170000});
    ExpectWindow(b, board.List(3), 15, {85000, 170000});
    ExpectWindow(b, board.List(7), 6, {59500, 105000});
    ExpectWindow(b, board.List(7), 16, {59500, 105000});
    ExpectWindow(b, board.List(8), 7, {95000, 150000, false, true});
    ExpectWindow(b, board.List(8), 17, {95000, 150000, false, true});
    // These are the window edges for list 4 and list 8. Option 153 is 139179, below 140000, and
    // option 154 is 140022. Option 213 is 189759, and option 214 is 190602, above 190000. Item 8's
    // option 47 is 150000, exactly on the bound, and option 48 is 151000.
    EXPECT_TRUE(b.IsNotRecommended(153, 5));
    EXPECT_FALSE(b.IsNotRecommended(154, 5));
    EXPECT_FALSE(b.IsNotRecommended(213, 1));
    EXPECT_TRUE(b.IsNotRecommended(214, 1));
    EXPECT_FALSE(b.IsNotRecommended(47, 7));
    EXPECT_TRUE(b.IsNotRecommended(48, 7));
    for (int kind : {0, 8, 9, 10, 11, 12, 18, 19})
        for (int n = 0; n < 508; ++n) EXPECT_FALSE(b.IsNotRecommended(n, kind)) << kind;

    const std::pair<int, const char*> texts[] = {
        {0, "Nvidia"}, {1, ""}, {2, "MCP61"}, {3, "Nvidia"}, {4, "MCP61"}, {5, "Fintek"}, {6, "F71889F"},
        {7, ""}, {8, "Base Clock"}, {9, ""}, {12, ""}, {13, "DRAM Voltage"}, {14, ""}, {21, "CPU Fan"},
        {22, "System Fan1"}, {23, ""}, {32, ""}, {34, "CPU"}, {35, "System"}, {36, ""}, {37, "YES"},
        {38, ""}, {-1, ""},
    };
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;

    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 7.5f);
    EXPECT_EQ(b.GetCpuClock(), 1500);
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(912.0 / 1000.0 * 253.0 / 47.0));
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), static_cast<float>(984.0 / 1000.0 * 247.0 / 20.0));
    EXPECT_EQ(b.GetFanLevelText(1), "75 %");
    b.SetSystemFan2Level(2);
    EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 255);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_FALSE(b.IsBiosSetupMapFound());
    EXPECT_FALSE(b.FillProfileMask());
    EXPECT_EQ(b.GetBoardVersion(), 1);
}

TEST(QB5102_2, StrapVersionNamesTheChipAndScalesTheDramList)
{
    struct Case {
        const char* name;
        std::uint8_t straps;
        int version;
        const char* chip;
        const char* baseClock;
        int base, step;
        const char* texts[3];  // options 0, 200, 237
        int kind5[2];          // first and last recommended option
        int kind1[2];
    };
    // Straps 0x18 set pins 5 to 2 to 0110 and give version 1, whose list matches QB5102's. Straps
    // 0x00 and 0x3C give version 2, which steps by 850 from 180000 over 238 options. So its option
    // 0 is 10000 (0.100 V), and option 237 is 211450.
    const Case cases[] = {
        {"0110", 0x18, 1, "F71889F", "Base Clock", 178800, 843, {"0.102 V", "1.788 V", "2.100 V"}, {193, 224}, {154, 213}},
        {"0000", 0x00, 2, "F71889ED", "", 180000, 850, {"0.100 V", "1.800 V", "2.115 V"}, {192, 223}, {153, 211}},
        {"1111", 0x3C, 2, "F71889ED", "", 180000, 850, {"0.100 V", "1.800 V", "2.115 V"}, {192, 223}, {153, 211}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NvMachine m("QB5102_2", "2.1", [&](sim::Machine&, sim::NvidiaMachine& parts) { parts.superIo->SetStrap(5, c.straps); });
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardId(), 51022);
        EXPECT_EQ(b.GetBoardVersion(), c.version);
        EXPECT_EQ(b.GetInfoString(6), c.chip);
        EXPECT_EQ(b.GetInfoString(8), c.baseClock);
        EXPECT_EQ(b.GetInfoString(37), "");
        EXPECT_EQ(b.GetInfoString(13), "DRAM Voltage");
        ExpectList(m.Board().List(4), Expected().Run(0, 237, 1, [&](int, int i) { return c.base + (i - 200) * c.step; }));
        EXPECT_EQ(b.GetItem4OptionText(0), c.texts[0]);
        EXPECT_EQ(b.GetItem4OptionText(200), c.texts[1]);
        EXPECT_EQ(b.GetItem4OptionText(237), c.texts[2]);
        EXPECT_EQ(b.GetItem0MaxIndex(), 237);
        EXPECT_EQ(b.GetItem4MaxIndex(), 237);
        EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
        // Kind 1 keeps the window 140000 to 190000 in both versions. In version 2, option 153 is
        // 140050 and option 211 is 189350.
        for (int n = 0; n <= 237; ++n) {
            EXPECT_EQ(b.IsNotRecommended(n, 5), n < c.kind5[0] || n > c.kind5[1]) << n;
            EXPECT_EQ(b.IsNotRecommended(n, 1), n < c.kind1[0] || n > c.kind1[1]) << n;
        }
        SetLevel2(m, 200);
        EXPECT_EQ(b.GetItem4CurrentIndex(), 200);
        // Level 238 is one past the last option, so it reads as the default value.
        SetLevel2(m, 238);
        EXPECT_EQ(b.ReadItem0Value(), c.base);
        // Everything else as on QB5102.
        EXPECT_EQ(b.GetItem1DefaultIndex(), 14);
        EXPECT_EQ(b.GetDefaultIndexByLabel(18), 7);
    }
}

// Every level pattern of strap pins 2-5 of GPIO port 5, the port's other pins all low and all high:
// only pins 5 to 2 at 0110 give version 1.
TEST(QB5102_2, StrapVersionOverEveryPattern)
{
    for (int pattern = 0; pattern < 16; ++pattern) {
        for (const int others : {0x00, 0xC3}) {
            // Setting the other bits to 0xC3 drives pins 0, 1, 6 and 7 high, outside the strap
            // pins, and they must not change the version.
            const auto levels = static_cast<std::uint8_t>(others | pattern << 2);
            NvMachine m("QB5102_2", "2.1", [levels](sim::Machine&, sim::NvidiaMachine& parts) {
                parts.superIo->SetStrap(5, levels);
            });
            EXPECT_EQ(m.Main().GetBoardVersion(), pattern == 0b0110 ? 1 : 2) << "port 5 " << int{levels};
        }
    }
}

TEST(QB5102_2, TextsUseTheVersionReadAtConstruction)
{
    NvMachine m("QB5102_2", "2.1");  // straps of version 1
    Mainboard& b = m.Main();
    ASSERT_EQ(b.GetBoardVersion(), 1);
    // After construction the straps are switched to a version 2 pattern. Texts and
    // DetectBoardVersion must still answer from the version read when the board was created,
    // without issuing any request.
    m.parts.superIo->SetStrap(5, 0x00);
    m.Machine().GetTrace().Clear();
    EXPECT_EQ(b.GetInfoString(6), "F71889F");
    EXPECT_EQ(b.GetInfoString(8), "Base Clock");
    EXPECT_EQ(b.DetectBoardVersion(), 1);
    // No Super I/O access on the caller's (GUI) thread for a text.
    EXPECT_TRUE(m.Machine().GetTrace().Requests().empty());
}
