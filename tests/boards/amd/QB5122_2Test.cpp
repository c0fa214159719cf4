/*
 * Checks the QB5122_2 board class on one simulated machine per test, built without a version text.
 * It covers default indices and option texts, read-back of codes on devices 0x60, 0x50 and 0x62,
 * and the sharing of device 0x50 register 1 by items 3, 4 and 8. It also covers warning windows,
 * BIOS value lookups, monitor scaling, fans, phase switches and info texts. The request trace
 * proves that the read-only items, and a shared register that cannot be read, cause no request.
 */
#include <gtest/gtest.h>

#include <map>

#include "AmdFixture.h"
#include "boards/amd/QB5122_2.h"

// QB5122_2: model 5122's variant 2, with nibble items on device 0x50.
using amd_test::AmdMachine;

TEST(QB5122_2, Defaults)
{
    AmdMachine m("QB5122_2");
    // The lists themselves: ItemRowsTest.
    Mainboard& b = m.Main();
    const std::pair<int, int> defaults[] = {{0, 30}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 0}, {6, 0}};
    for (const auto& [item, index] : defaults) {
        // The chain picks items 0 to 5 by number. Any other number falls to item 6's getter, and
        // in this list that is only 6.
        const int got = item == 0   ? b.GetItem0DefaultIndex()
                        : item == 1 ? b.GetItem1DefaultIndex()
                        : item == 2 ? b.GetItem2DefaultIndex()
                        : item == 3 ? b.GetItem3DefaultIndex()
                        : item == 4 ? b.GetItem4DefaultIndex()
                        : item == 5 ? b.GetItem5DefaultIndex()
                                    : b.GetItem6DefaultIndex();
        EXPECT_EQ(got, index) << item;
    }
    EXPECT_EQ(b.GetItem0OptionText(30), "1.340 V");
    EXPECT_EQ(b.GetDefaultIndexByLabel(17), 64);
    EXPECT_EQ(b.GetDefaultIndexByLabel(18), 0);
    // Item 6 ends at option 11, and option 12 yields an empty text.
    EXPECT_EQ(b.GetItem6OptionText(11), "2400 MHz");
    EXPECT_EQ(b.GetItem6OptionText(12), "");
    EXPECT_EQ(b.GetItem9MaxIndex(), 80);
    // Items 9 and 10 follow item 7: at index 64 item 10's option text equals item 7's.
    EXPECT_EQ(b.GetItem10OptionText(64), b.GetItem7OptionText(64));
    EXPECT_EQ(b.GetItem9CurrentIndex(), 0);
    EXPECT_EQ(b.GetItem10CurrentIndex(), 0);
}

TEST(QB5122_2, ReadBack)
{
    AmdMachine m("QB5122_2");
    Mainboard& b = m.Main();
    // Codes sharing a value: the first option holding it is current.
    m.Reg(0x60, 2) = 0x03;
    EXPECT_EQ(b.ReadItem0Value(), 134100);
    EXPECT_EQ(b.GetItem0CurrentIndex(), 31);
    m.Reg(0x60, 2) = 0x40;  // no code of item 0
    EXPECT_EQ(b.ReadItem0Value(), 98800);
    EXPECT_EQ(b.GetItem0CurrentIndex(), 0);
    m.Reg(0x60, 1) = 0xC5;
    EXPECT_EQ(b.GetItem1CurrentText(), "1.410 V");
    // Items 2 and 5 read the same register through their own lists.
    m.Reg(0x50, 2) = 10;
    EXPECT_EQ(b.ReadItem2Value(), 133300);
    EXPECT_EQ(b.ReadItem5Value(), 146900);
    EXPECT_EQ(b.GetItem5CurrentIndex(), 10);
    EXPECT_EQ(b.GetItem5CurrentText(), "1.469 V");
    // Item 5's option text ignores its index: 0, 3, 15 and the out-of-range 99 all show the
    // current reading.
    for (int n : {0, 3, 15, 99}) EXPECT_EQ(b.GetItem5OptionText(n), "1.469 V") << n;
    // Items 7 and 8 take 0x40 as code 0.
    m.Reg(0x62, 3) = 0x40;
    // Index 64 is also what GetDefaultIndexByLabel(17) returns in Defaults.
    EXPECT_EQ(b.GetItem7CurrentIndex(), 64);
    m.Reg(0x50, 1) = 0x40;
    EXPECT_EQ(b.ReadItem8Value(), 110300);
    // The HT link speed from D18F0 register 0x88 (code 0x0B at power-on).
    EXPECT_EQ(b.ReadItem6Value(), 2000);
    EXPECT_EQ(b.GetItem6CurrentText(), "2000 MHz");
    // 2000 MHz is option 9 of item 6's list.
    EXPECT_EQ(b.GetItem6CurrentIndex(), 9);
}

TEST(QB5122_2, NibbleItemsShareTheirRegister)
{
    AmdMachine m("QB5122_2");
    Mainboard& b = m.Main();
    m.Reg(0x50, 1) = 0x2F;
    // SetItem4 replaces the high nibble, so 0x2F becomes 0x1F. SetItem3 then replaces the low one,
    // giving 0x12.
    b.SetItem4(1);
    EXPECT_EQ(m.Reg(0x50, 1), 0x1F);
    b.SetItem3(2);
    EXPECT_EQ(m.Reg(0x50, 1), 0x12);
    // Item 3 reads back the nibble SetItem3 wrote; item 4 the other one.
    EXPECT_EQ(b.ReadItem3Value(), 124600);
    EXPECT_EQ(b.GetItem3CurrentIndex(), 2);
    EXPECT_EQ(b.ReadItem4Value(), 155000);
    EXPECT_EQ(b.GetItem4CurrentIndex(), 1);
    b.SetItem4(13);
    // Index 13 puts 0xD in the high nibble and keeps the low 2.
    EXPECT_EQ(m.Reg(0x50, 1), 0xD2);
    EXPECT_EQ(b.GetItem4CurrentText(), "2.420 V");
    b.SetItem0(93);
    EXPECT_EQ(m.Reg(0x60, 2), 0x84);
    b.SetItem1(20);
    EXPECT_EQ(m.Reg(0x60, 1), 0xCB);
    b.SetItem2(15);
    EXPECT_EQ(m.Reg(0x50, 2), 15);
    b.SetItem7(0);
    EXPECT_EQ(m.Reg(0x62, 3), 0x87);
    b.SetItem8(14);
    // SetItem8 stores the whole register, so 14 overwrites both nibbles that items 3 and 4 use.
    EXPECT_EQ(m.Reg(0x50, 1), 14);

    // The read-only items and the copies of item 7 write nothing.
    const std::uint64_t requests = m.Machine().GetTrace().Total();
    b.SetItem5(3);
    b.SetItem6(2);
    b.SetItem9(0);
    b.SetItem10(0);
    // SetItem4(14) is held to the no-request rule, while index 13 was written above.
    b.SetItem4(14);
    EXPECT_EQ(m.Machine().GetTrace().Total(), requests);

    // A shared register that cannot be read is not written.
    m.Machine().Smbus().Detach(0x50);
    b.SetItem3(15);
    b.SetItem4(0);
    EXPECT_EQ(m.Reg(0x50, 1), 14);
}

TEST(QB5122_2, WindowsAndBiosValues)
{
    struct Case {
        int index;
        int kind;
        bool notRecommended;
    };
    const Case cases[] = {
        {13, 1, true},   {14, 1, false},  {152, 1, true},  {103, 1, false}, {104, 1, true},  // 1.274 / 1.296; 1.49349 / 1.50444
        // Item 1: option 0 (1.261 V) lies below the window but is the board's default (its code 0x00 is
        // no option), so it is never reported; 1.512 / 1.546 at the top.
        {0, 2, false},   {1, 13, false},  {17, 2, false},  {18, 13, true},
        {8, 3, false},   {9, 14, true},   // item 2: 1.287 is not above 1.287; 1.310
        {8, 5, false},   {9, 5, true},    // item 4: 1.928 / 2.016
        {58, 6, true},   {59, 6, false},  {69, 16, false}, {70, 16, true},
        {15, 7, false},  {15, 17, false},
        {0, 4, false},   {15, 15, false}, {0, 18, false},  {0, 19, false}, {0, 8, false},
    };
    // All window cases share one machine.
    AmdMachine m("QB5122_2");
    for (const Case& c : cases)
        EXPECT_EQ(m.Main().IsNotRecommended(c.index, c.kind), c.notRecommended) << c.index << " kind " << c.kind;

    const std::tuple<int, std::uint8_t, int> bios[] = {
        {235, 13, 13}, {235, 1, 1},  {235, 14, 0}, {236, 0x40, 0}, {236, 15, 15},
        {236, 3, 3},   {238, 0x02, 0}, {231, 0xC3, 0}, {233, 0, 0}, {237, 0, 0},
    };
    for (const auto& [item, value, index] : bios)
        EXPECT_EQ(m.Main().GetIndexOfBiosValue(item, value), index) << item << " " << +value;
}

TEST(QB5122_2, MonitorFansSwitchesAndTexts)
{
    AmdMachine m("QB5122_2");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 51222);
    EXPECT_EQ(b.GetBoardVersion(), 1);
    m.parts.superIo->Monitor(0x22) = 125;  // 1000 mV
    m.parts.superIo->Monitor(0x23) = 125;
    // With the same 125 counts that QB5122 uses, this board reads 11.25 V on 12 V, 5.7 V on 5 V
    // and 3.296 V on 3.3 V.
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), 11.25f);
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), 5.7f);
    EXPECT_FLOAT_EQ(b.GetMonitor3V3(), 3.296f);
    EXPECT_EQ(b.GetCpuTemperature(), 40);

    // System fan 1 counted on 0xC0 (stopped), fan 2 on 0xB0; levels on 0xB3 and 0xC3.
    EXPECT_EQ(b.GetSystemFan1Speed(), 0);
    EXPECT_EQ(b.GetSystemFan2SpeedText(), "1500 rpm");
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "");
    b.SetSystemFan1Level(0);
    EXPECT_EQ(m.parts.superIo->Monitor(0xB3), 127);
    b.SetSystemFan2Level(2);
    // Fan 2's level 2 writes 255 to 0xC3, and fan 1's level 0 writes 127 to 0xB3.
    EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 255);
    EXPECT_EQ(b.GetSystemFan2Duty(), 1);

    b.SetCpuPhaseLed(true);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    m.SetPsi(0x2F010000);
    // Mode 0 writes low byte 0xA4 and mode 1 clears it back, giving phase counts 0 and 1.
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Psi(), 0x2F0100A4u);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetCpuPhaseCount(), 0);
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(m.Psi(), 0x2F010000u);
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");

    const std::map<int, std::string> texts = {
        {0, "AMD"},          {1, "AMD7s"},       {2, "770"},          {3, "AMD"},           {4, "SB710"},
        {5, "Fintek"},       {6, "F71889F"},     {7, ""},             {8, "Base Clock"},    {9, "CPU VCore"},
        {10, "CPU NB"},      {11, "NB Voltage"}, {12, "SB Voltatge"}, {13, "DRAM Voltage"}, {14, ""},
        {15, "HT Link Voltage"}, {16, ""},       {17, ""},            {20, ""},             {21, "CPU Fan"},
        {22, "System Fan1"}, {23, "System Fan2"}, {24, ""},           {26, ""},             {33, ""},
        {34, "CPU"},         {35, "System"},     {36, ""},            {37, ""},             {38, ""}};
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
    EXPECT_TRUE(b.HasOCWispSwitch());
    EXPECT_TRUE(b.IsOCWispSwitchReady());
    EXPECT_TRUE(b.IsOCWispButtonOff());
    // FillProfileMask reports false here, while QB5122 asserts true for it.
    EXPECT_FALSE(b.FillProfileMask());
    EXPECT_TRUE(b.IsBiosSetupMapFound());
    EXPECT_EQ(b.GetRailCurrentText(), "1.09 A");
}
