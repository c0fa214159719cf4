/*
 * Tests the QB5120 board. Item 0 lists are chosen by processor VID and brand, and item 0 is read
 * and set on register 0x02 of device 0x60 alongside the Vcore monitor. Other tests cover the item
 * 1 runs per processor and the DRAM item in the high nibble of register 0x01 on device 0x50. The
 * base clock is checked as it lands in a BIOS item and in CMOS, and phases, LEDs and fans are
 * checked last. Processor variants come from WithRsRdCpu(vid, brand), and each case builds a new
 * machine.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "RsRdFixture.h"
#include "boards/BoardTexts.h"
#include "sim/cmos/CmosRtc.h"

using amd_test::ExpectList;
using rsrd_test::RsRdMachine;
using rsrd_test::WithRsRdCpu;

TEST(QB5120, IdentityAndFlags)
{
    RsRdMachine m("QB5120");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 5120);
    EXPECT_EQ(b.GetBoardVersion(), 0);
    const std::map<int, std::string> texts = {
        {0, "AMD"},        {2, "RS880G"},     {3, "AMD"},          {4, "SB710"},   {5, "Fintek"},
        {6, "F71889ED"},   {8, "Base Clock"}, {9, "CPU VCore"},    {10, "CPU NB"}, {13, "DRAM Voltage"},
        {14, "DDR VREF / NB"}, {21, "CPU Fan"}, {23, "System Fan"}, {26, "CPU"},   {31, "1"},
        {32, "1"},         {34, "CPU"},       {35, "System"}};
    boards_test::ExpectBoardTexts(b, texts);
    EXPECT_TRUE(b.HasOCWispSwitch());
    EXPECT_TRUE(b.IsOCWispSwitchReady());
    EXPECT_TRUE(b.IsBiosSetupMapFound());
    EXPECT_TRUE(b.IsOCWispButtonOff());
    EXPECT_EQ(b.GetPowerSavingText(), "0.0 %");
    EXPECT_FALSE(b.FillProfileMask());
}

// For each VID and brand, the table gives the value at option 0 (a) and at option 30 (c). VIDs 12
// and 14 share one list. The brand "Engineering Sample" moves VID 20 from 85000 to 92000 at option
// 0.
TEST(QB5120, Item0GroupByProcessor)
{
    // A (option 0) and C (option 30, code 0x00) of each processor's list.
    const struct {
        int vid;
        const char* brand;
        int a, c;
    } cases[] = {{20, "", 85000, 114400},
                 {24, "", 95000, 127000},
                 {12, "", 107000, 139000},
                 {14, "", 107000, 139000},
                 {20, "Engineering Sample", 92000, 124000}};
    for (const auto& c : cases) {
        RsRdMachine m("QB5120", WithRsRdCpu(c.vid, c.brand));
        // The group's lists themselves: ItemRowsTest; here the group each processor picks.
        const amd::OptionList& list = m.Board().ItemList(0);
        EXPECT_EQ(list.values.front(), c.a) << c.vid;
        EXPECT_EQ(list.values[30], c.c) << c.vid;
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 30);
    }
}

// Byte 0x4E reads as 111000 at index 13. After SetItem0(63), register 0x02 holds 0x84, yet the
// current index reads back as 62. Once the trace is cleared, index 122 causes no SMBus write at
// all.
TEST(QB5120, Item0ReadSetAndVcore)
{
    RsRdMachine m("QB5120", WithRsRdCpu(20));
    Mainboard& b = m.Main();
    // 111000 stands twice: code 0xC3 first.
    m.Reg(0x60, 0x02) = 0x4E;
    EXPECT_EQ(b.ReadItem0Value(), 111000);
    EXPECT_EQ(b.GetItem0CurrentIndex(), 13);
    b.SetItem0(63);
    EXPECT_EQ(m.Reg(0x60, 0x02), 0x84);
    EXPECT_EQ(b.GetItem0CurrentIndex(), 62);
    EXPECT_FLOAT_EQ(b.GetMonitorVcore(), 1.195f);
    m.Machine().GetTrace().Clear();
    b.SetItem0(122);
    EXPECT_EQ(m.Writes(), 0u);
}

// For every processor, item 1 is code 0x40 alone, followed by codes 0x41 to 0x50 rising by 300.
// For VID 24, code 0x50 is 127700 + 15 × 300 = 132200. Default index 0 is code 0x40.
TEST(QB5120, Item1Lists)
{
    const struct {
        int vid;
        const char* brand;
        int at40;
        int from41;
    } cases[] = {{24, "", 124000, 127700},
                 {20, "Engineering Sample", 124000, 127700},
                 {13, "", 118900, 120500},
                 {20, "", 110000, 110200}};
    for (const auto& c : cases) {
        RsRdMachine m("QB5120", WithRsRdCpu(c.vid, c.brand));
        ExpectList(m.Board(), 1, {amd_test::Run{0x40, 0x40, c.at40, 0}, amd_test::Run{0x41, 0x50, c.from41, 300}});
        EXPECT_EQ(m.Main().GetItem1DefaultIndex(), 0);
    }
}

// DRAM runs count up to index 10 at code 0x0A: 1 + 2 + 1 + 2 + 1 + 3 entries come before it. Byte
// 0xA5 therefore gives 209000, or 2.090 V. SetItem4(13) writes code 0x0D into the high nibble and
// keeps the low 0x5. The unknown nibble 0x0E falls back to option 0, which is 1.500 V.
TEST(QB5120, DramInTheHighHalfAndHtLinkText)
{
    RsRdMachine m("QB5120");
    Mainboard& b = m.Main();
    ExpectList(m.Board(), 4, {amd_test::Run{0x00, 0x00, 150000, 0}, amd_test::Run{0x01, 0x02, 155000, 5000},
                              amd_test::Run{0x03, 0x03, 163000, 0}, amd_test::Run{0x04, 0x05, 167000, 4000},
                              amd_test::Run{0x06, 0x06, 176000, 0}, amd_test::Run{0x07, 0x09, 184000, 8000},
                              amd_test::Run{0x0A, 0x0A, 209000, 0}, amd_test::Run{0x0B, 0x0B, 216000, 0},
                              amd_test::Run{0x0C, 0x0C, 226000, 0}, amd_test::Run{0x0D, 0x0D, 242000, 0}});
    EXPECT_EQ(b.GetItem4DefaultIndex(), 0);
    m.Reg(0x50, 0x01) = 0xA5;
    EXPECT_EQ(b.GetItem4CurrentIndex(), 10);
    EXPECT_EQ(b.GetItem4CurrentText(), "2.090 V");
    b.SetItem4(13);
    EXPECT_EQ(m.Reg(0x50, 0x01), 0xD5);
    m.Reg(0x50, 0x01) = 0xE5;
    EXPECT_EQ(b.GetItem4CurrentText(), "1.500 V");
    auto deaf = std::make_shared<rsrd_test::DeafDevice>();
    m.Machine().Smbus().Attach(0x50, deaf);
    b.SetItem4(1);
    EXPECT_TRUE(deaf->writes.empty());

    // Item 6 has 2000 as its current text, and the index it reads, 9, is the option whose text is
    // also checked.
    EXPECT_EQ(b.GetItem6CurrentText(), "2000 Mhz");
    EXPECT_EQ(b.GetItem6OptionText(9), "2000 MHz");
    EXPECT_EQ(b.GetItem6CurrentIndex(), 9);
}

// With a base clock of 230, BIOS item 224 holds 30. The stored CMOS checksum at 0x3E must equal
// the sum of bytes 0x40 to 0xFF, so the write also refreshed the checksum.
TEST(QB5120, BaseClockRecordedLess200)
{
    RsRdMachine m("QB5120");
    Mainboard& b = m.Main();
    b.SetBaseClock(230);
    EXPECT_EQ(b.GetBaseClock(), 230);
    EXPECT_EQ(b.GetBiosItem(224), 30);
    const sim::CmosImage cmos = m.parts.cmos->Bytes();
    EXPECT_EQ(sim::StoredChecksum(cmos, 0x3E), sim::CmosSum(cmos, 0x40, 0xFF));
}

// Setting bit 0x80 of Super I/O register 0xD1 (first argument 0x06) raises the phase count from 1
// to 4, and the LED adds bit 0x40, giving 0xC0. Phase mode 1 leaves bit 7 of Psi clear. The fans
// read 1000 and 1500 rpm, with the second system fan stopped.
TEST(QB5120, PhasesLedsAndFans)
{
    RsRdMachine m("QB5120");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    m.SuperIo().SetConfigRegister(0x06, 0xD1, 0x80);
    EXPECT_EQ(b.GetCpuPhaseCount(), 4);
    b.SetCpuPhaseLed(true);
    EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0xD1), 0xC0);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(m.Psi() & 0x80, 0u);
    EXPECT_EQ(b.GetCpuFanSpeed(), 1000);
    EXPECT_EQ(b.GetSystemFan1Speed(), 1500);
    EXPECT_EQ(b.GetSystemFan2SpeedText(), "0 rpm");
    b.SetSystemFan2Level(2);
    EXPECT_EQ(b.GetSystemFan2Duty(), 1);
    const struct {
        int kind;
        int index;
        bool notRecommended;
    } cases[] = {{2, 0, false}, {3, 10, true}, {4, 23, true}, {5, 6, true}, {5, 5, false}};
    for (const auto& c : cases) EXPECT_EQ(b.IsNotRecommended(c.index, c.kind), c.notRecommended) << c.kind;
}
