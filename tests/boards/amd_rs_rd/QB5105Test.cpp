/*
 * Tests the QB5105 board on a simulated RS/RD machine. Each test builds its own RsRdMachine and
 * reaches the board through Main() for getters and setters and through Board() for the raw option
 * lists. Setters are checked by the byte they leave in a simulated SMBus register, read with
 * Reg(device, register). Readers are checked by first poking a byte into that register, then
 * asking for the index, value or text. No state carries over between tests, because every machine
 * is a local object.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "RsRdFixture.h"
#include "boards/BoardTexts.h"

using amd_test::ExpectList;
using rsrd_test::RsRdMachine;
using rsrd_test::WithRsRdCpu;

// On version 0 the identity texts are keyed by info index, and all four OC-switch flags are set.
// Every power-meter reading and text is zero, yet the efficiency curve still holds 110 points.
TEST(QB5105, IdentityFlagsAndDeadMeter)
{
    RsRdMachine m("QB5105");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 5105);
    EXPECT_EQ(b.GetBoardVersion(), 0);
    const std::map<int, std::string> texts = {
        {0, "AMD"},         {2, "RS880G"},        {3, "AMD"},         {4, "SB710"},        {5, "Fintek"},
        {6, "F71882FG"},    {8, "Base Clock"},    {9, "CPU VCore"},   {11, "SB voltage"},  {12, "NB voltage"},
        {13, "DRAM Voltage"}, {21, "CPU Fan"},    {22, "System Fan1"}, {26, "CPU"},        {31, "1"},
        {32, "1"},          {34, "CPU"},          {35, "System"}};
    boards_test::ExpectBoardTexts(b, texts);
    EXPECT_TRUE(b.HasOCWispSwitch());
    EXPECT_TRUE(b.IsOCWispSwitchReady());
    EXPECT_TRUE(b.IsBiosSetupMapFound());
    EXPECT_TRUE(b.IsOCWispButtonOff());
    // Version 0: the meter's inputs are live, but every reading is 0.
    EXPECT_EQ(b.GetCpuCurrent(), 0.0);
    EXPECT_EQ(b.GetCpuVoltage(), 0.0);
    EXPECT_EQ(b.GetInputVoltage(), 0.0);
    EXPECT_EQ(b.GetInputCurrent(), 0.0);
    EXPECT_EQ(b.GetEfficiency(), 0.0);
    EXPECT_EQ(b.GetPowerSavingPercent(), 0.0);
    EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
    EXPECT_EQ(b.GetEfficiencyText(), "0.0 %");
    EXPECT_EQ(b.GetPowerSavingText(), "0.0 %");
    // The curve length is checked on Board(), not on Mainboard, because the curve is part of the
    // board's data rather than a live reading.
    EXPECT_EQ(m.Board().EfficiencyCurve().size(), 110u);
    EXPECT_FALSE(b.FillProfileMask());
    // Same monitor as QB5101: the 5 V divider 247/44, fan 2 not counted.
    EXPECT_EQ(board::Format("%1.3f", b.GetMonitor5V()), "4.985");
    EXPECT_EQ(b.GetSystemFan2SpeedText(), "");
    // Phase count 0 while GPIO 5.7 is set.
    m.SuperIo().SetConfigRegister(0x06, 0xD1, 0x80);
    EXPECT_EQ(b.GetCpuPhaseCount(), 0);
}

// The item 0 list depends on the processor. VID 10 has a list of its own with default index 30.
// The default machine uses a list whose index 30 is 1.250 V. The brand text "Sample" narrows VID
// 10 to a single option.
TEST(QB5105, Item0Lists)
{
    {
        // VID 10: the list around 1.454 V.
        RsRdMachine m("QB5105", WithRsRdCpu(10));
        // The list itself: ItemRowsTest.
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 30);
    }
    {
        // VID 24 has no list of its own here: around V = 1.250 V.
        RsRdMachine m("QB5105");
        EXPECT_EQ(m.Board().ItemList(0).values[0], 105900);
        EXPECT_EQ(m.Board().ItemList(0).values[30], 125000);
        EXPECT_EQ(m.Board().ItemList(0).values[108], 162900);
        // Index 108 is the last entry, 162900. Setting it writes code 0xBF to register 0x02 of
        // device 0x60, and the current text formats that value back as 1.629 V.
        m.Main().SetItem0(108);
        EXPECT_EQ(m.Reg(0x60, 0x02), 0xBF);
        EXPECT_EQ(m.Main().GetItem0CurrentText(), "1.629 V");
    }
    {
        // A max index of 0 means the list has exactly one option, so option 0 is the only text
        // there is.
        RsRdMachine m("QB5105", WithRsRdCpu(10, "Sample"));
        EXPECT_EQ(m.Main().GetItem0MaxIndex(), 0);
        EXPECT_EQ(m.Main().GetItem0OptionText(0), "1.395 V");
    }
}

// Item 1 is one run of codes 0x41 through 0x5F, starting at 115000 and rising by 250 per code.
// Index 30 is therefore 115000 + 30 × 250 = 122500, which shows as 1.225 V and is written as the
// last code, 0x5F.
TEST(QB5105, Item1FromTheNorthBridgeVid)
{
    // North-bridge VID 32: B = 1.150 V.
    RsRdMachine m("QB5105");
    Mainboard& b = m.Main();
    ExpectList(m.Board(), 1, {{0x41, 0x5F, 115000, 250}});
    EXPECT_EQ(b.GetItem1DefaultIndex(), 0);
    EXPECT_EQ(b.GetItem1CurrentIndex(), 0);
    b.SetItem1(30);
    EXPECT_EQ(m.Reg(0x60, 0x01), 0x5F);
    EXPECT_EQ(b.GetItem1CurrentText(), "1.225 V");
    m.Reg(0x60, 0x01) = 0x60;  // no code: 0x5F is looked up
    EXPECT_EQ(b.GetItem1CurrentIndex(), 30);
}

// Items 3 and 4 share register 0x01 of device 0x50. Item 3 sits in the low nibble: 0xA7 gives code
// 7, and 110900 + 7 × 2300 = 127000. Item 4 sits in the high nibble: 0xC7 gives code 0x0C, which
// is 240000. Each setter keeps the other nibble, so SetItem3(3) turns 0xA7 into 0xA3.
TEST(QB5105, Items3And4ShareOneRegister)
{
    RsRdMachine m("QB5105");
    Mainboard& b = m.Main();
    ExpectList(m.Board(), 3, {{0x00, 0x0B, 110900, 2300}});
    ExpectList(m.Board(), 4, {{0x00, 0x0B, 180000, 5000}, {0x0C, 0x0C, 240000, 0}});
    // Item 3 has 12 entries (codes 0x00–0x0B) and item 4 has 13, so asking for the option one past
    // the end returns empty text.
    EXPECT_EQ(b.GetItem3MaxIndex(), 11);
    EXPECT_EQ(b.GetItem4MaxIndex(), 12);
    EXPECT_EQ(b.GetItem3DefaultIndex(), 0);
    EXPECT_EQ(b.GetItem4DefaultIndex(), 0);
    EXPECT_EQ(b.GetItem3OptionText(12), "");
    EXPECT_EQ(b.GetItem4OptionText(13), "");

    m.Reg(0x50, 0x01) = 0xA7;
    EXPECT_EQ(b.ReadItem3Value(), 127000);
    EXPECT_EQ(b.GetItem3CurrentIndex(), 7);
    EXPECT_EQ(b.GetItem3CurrentText(), "1.270 V");
    b.SetItem3(3);
    EXPECT_EQ(m.Reg(0x50, 0x01), 0xA3);
    // The low nibble 0x0D lies past the 0x00–0x0B run, so the index falls back to 0.
    m.Reg(0x50, 0x01) = 0xAD;
    EXPECT_EQ(b.GetItem3CurrentIndex(), 0);
    m.Reg(0x50, 0x01) = 0xAC;  // code 12: no option of its own
    EXPECT_EQ(b.GetItem3CurrentText(), "1.109 V");

    m.Reg(0x50, 0x01) = 0xC7;
    EXPECT_EQ(b.ReadItem4Value(), 240000);
    EXPECT_EQ(b.GetItem4CurrentIndex(), 12);
    // The low nibble of 0xC7 survives the write, so clearing the high nibble to code 0 leaves
    // 0x07.
    b.SetItem4(0);
    EXPECT_EQ(m.Reg(0x50, 0x01), 0x07);
    // The high nibble 0x0E matches no code, so the text shows option 0, which is 180000, or 1.800
    // V.
    m.Reg(0x50, 0x01) = 0xE0;
    EXPECT_EQ(b.GetItem4CurrentText(), "1.800 V");

    // The other half cannot be read: nothing is written.
    auto deaf = std::make_shared<rsrd_test::DeafDevice>();
    // From here on, traffic to address 0x50 goes to the deaf device, which records every write it
    // receives.
    m.Machine().Smbus().Attach(0x50, deaf);
    b.SetItem3(2);
    b.SetItem4(2);
    EXPECT_TRUE(deaf->writes.empty());
}

// The first part checks the not-recommended flag for each (kind, index) pair, and a failure
// reports kind/index. The second part maps BIOS setup bytes to item indices: item 238 maps onto
// item 0, and items 231 to 236 all return 0 for code 0x41.
TEST(QB5105, WindowsAndBiosValues)
{
    RsRdMachine m("QB5105");
    Mainboard& b = m.Main();
    const struct {
        int kind;
        int index;
        bool notRecommended;
    } cases[] = {{1, 0, false},  {2, 30, false}, {3, 10, false}, {4, 11, false}, {5, 5, false}, {5, 6, true},
                 {6, 58, true},  {6, 59, false}, {7, 10, true},  {17, 23, true}, {7, 22, false}};
    // Pairs such as kind 5 at indices 5 and 6, or kind 6 at 58 and 59, sit on either side of a
    // window edge.
    for (const auto& c : cases) EXPECT_EQ(b.IsNotRecommended(c.index, c.kind), c.notRecommended) << c.kind << "/" << c.index;
    // Item 0 around 1.250 V: code 0x3F at index 48; code 0x3E is none, so 0x3D is looked up, then none: 0.
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x40), 30);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x3F), 48);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x08), 32);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x3E), 0);
    for (int item : {231, 232, 233, 234, 235, 236}) EXPECT_EQ(b.GetIndexOfBiosValue(item, 0x41), 0) << item;
}
