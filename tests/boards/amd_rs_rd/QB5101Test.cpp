/*
 * Checks the QB5101 board class on the simulated RS and RD machine: its identity and texts, and
 * item 0 and 1 lists built from the processor's VID and brand. It covers reading and writing items
 * on SMBus registers, Super I/O voltage levels and a d18f0 register, and the recommended windows
 * and BIOS value lookups. It also covers the monitor and fans, phase and LED switches,
 * power-saving modes, and the power meter with its efficiency and saving estimate. Several setters
 * are expected to issue no writes on this board, which the tests check by clearing the trace and
 * counting writes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "RsRdFixture.h"
#include "boards/BoardTexts.h"
#include "board/SystemInfo.h"

using amd_test::ExpectList;
using rsrd_test::RsRdMachine;
using rsrd_test::WithRsRdCpu;

TEST(QB5101, BuiltByTheFactoryWithItsIdentity)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 5101);
    // Both the detection and the stored version give -1, which is also what the factory test
    // expects for QB5101.
    EXPECT_EQ(b.DetectBoardVersion(), -1);
    EXPECT_EQ(b.GetBoardVersion(), -1);
    const std::map<int, std::string> texts = {
        {0, "AMD"},        {1, "AMD7s"},        {2, "RS710G"},       {3, "AMD"},      {4, "SB710"},
        {5, "Fintek"},     {6, "F71889F"},      {8, "Base Clock"},   {9, "CPU VCore"}, {10, "CPU NB"},
        {12, "NB Voltage"}, {13, "DRAM Voltage"}, {21, "CPU Fan"},    {22, "System Fan1"}, {34, "CPU"},
        {35, "System"}};
    boards_test::ExpectBoardTexts(b, texts);
    EXPECT_FALSE(b.HasOCWispSwitch());
    EXPECT_FALSE(b.IsOCWispSwitchReady());
    EXPECT_TRUE(b.IsBiosSetupMapFound());
    EXPECT_TRUE(b.IsOCWispButtonOff());
}

// Option (index, code, value) points and the list's length.
struct Point {
    int index;
    int code;
    int value;
};

// ASSERT_EQ on the count returns from this helper only: a wrong length skips the point checks but
// lets the calling test go on. at() throws if a point's index lies past the list.
void ExpectPoints(amd::AmdBoard& board, int item, int count, std::initializer_list<Point> points)
{
    const amd::OptionList& list = board.ItemList(item);
    ASSERT_EQ(list.Count(), count) << "item " << item;
    for (const Point& p : points) {
        EXPECT_EQ(list.codes.at(static_cast<std::size_t>(p.index)), p.code) << "item " << item << " option " << p.index;
        EXPECT_EQ(list.values.at(static_cast<std::size_t>(p.index)), p.value) << "item " << item << " option " << p.index;
    }
}

TEST(QB5101, Item0ListsByProcessor)
{
    {
        // VID 24: 0x50-0x41 from 1.235 V by 2 and 3 mV in turn, code 0x00, five
        // fine codes, the odd codes 0x0D-0x3F, 0x84, seven 10 mV runs.
        RsRdMachine m("QB5101");
        // The 108 options add up as 16 codes 0x50–0x41, code 0x00, five codes 0x03–0x0B, 26 odd
        // codes 0x0D–0x3F, 0x84, and 59 codes 0x85–0xBF. Code 0x00 at option 16 is 1.277 V.
        ExpectPoints(m.Board(), 0, 108,
                     {{0, 0x50, 123500}, {1, 0x4F, 123700}, {2, 0x4E, 124000}, {15, 0x41, 127200}, {16, 0x00, 127700},
                      {17, 0x03, 128000}, {21, 0x0B, 128400}, {22, 0x0D, 128500}, {47, 0x3F, 131000},
                      {48, 0x84, 132000}, {49, 0x85, 133100}, {53, 0x89, 137100}, {54, 0x8A, 138200},
                      {59, 0x8F, 143300}, {64, 0x94, 148400}, {69, 0x99, 153500}, {74, 0x9E, 158600},
                      {79, 0xA3, 163700}, {107, 0xBF, 191700}});
        EXPECT_EQ(m.Main().GetItem0MaxIndex(), 107);
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 16);
    }
    {
        RsRdMachine m("QB5101", WithRsRdCpu(10));
        // VID 10 keeps the same codes and count with higher values; code 0x00 at option 16 is
        // 1.455 V.
        ExpectPoints(m.Board(), 0, 108,
                     {{0, 0x50, 141400}, {15, 0x41, 145100}, {16, 0x00, 145500}, {17, 0x03, 145600},
                      {22, 0x0D, 146100}, {47, 0x3F, 148600}, {48, 0x84, 149500}, {49, 0x85, 150600},
                      {54, 0x8A, 155700}, {79, 0xA3, 181200}, {107, 0xBF, 209200}});
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 16);
    }
    {
        // Any other VID: the list around V = 1.300 V (VID 20).
        RsRdMachine m("QB5101", WithRsRdCpu(20));
        // Here 14 codes 0xD0–0xC3 come before 0x50, so code 0x00 sits at option 30 with 1.300 V,
        // the VID voltage itself, and is the default.
        ExpectPoints(m.Board(), 0, 109,
                     {{0, 0xD0, 110900}, {1, 0xCF, 112100}, {13, 0xC3, 126500}, {14, 0x50, 127700},
                      {15, 0x4F, 127800}, {16, 0x4E, 128000}, {29, 0x41, 129900}, {30, 0x00, 130000},
                      {31, 0x06, 130200}, {32, 0x07, 130300}, {48, 0x3F, 131900}, {49, 0x84, 132500},
                      {108, 0xBF, 167900}});
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 30);
    }
    {
        // An engineering sample: one option, V - 30 mV.
        RsRdMachine m("QB5101", WithRsRdCpu(24, "AMD Engineering Sample"));
        EXPECT_EQ(m.Main().GetItem0MaxIndex(), 0);
        // VID 24 is 1.250 V, so the single option is 1.250 − 0.030 = 1.220 V.
        EXPECT_EQ(m.Main().GetItem0OptionText(0), "1.220 V");
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 0);
    }
}

TEST(QB5101, Item0SetAndReadBack)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    // At power-on the register holds code 0x00, option 16.
    EXPECT_EQ(b.GetItem0CurrentIndex(), 16);
    EXPECT_EQ(b.GetItem0CurrentText(), "1.277 V");
    // Option 18 is the second fine code, 0x05, between 0x03 at 128000 and 0x0B at 128400, so it
    // reads 128000 + 100 = 128100.
    b.SetItem0(18);
    EXPECT_EQ(m.Reg(0x60, 0x02), 0x05);
    EXPECT_EQ(b.ReadItem0Value(), 128100);
    EXPECT_EQ(b.GetItem0CurrentIndex(), 18);
    // A byte that is no code reads as option 0; no second lookup on this board.
    m.Reg(0x60, 0x02) = 0x04;
    EXPECT_EQ(b.ReadItem0Value(), 123500);
    EXPECT_EQ(b.GetItem0CurrentIndex(), 0);
    // Clearing the trace makes Writes() count only what follows. 108 is one past the last option
    // and -1 lies before the first, so neither writes and both texts are empty.
    m.Machine().GetTrace().Clear();
    b.SetItem0(108);
    b.SetItem0(-1);
    EXPECT_EQ(m.Writes(), 0u);
    EXPECT_EQ(b.GetItem0OptionText(108), "");
    EXPECT_EQ(b.GetItem0OptionText(-1), "");
}

TEST(QB5101, Item1ListsAndRead)
{
    // at40 is the value of the single code 0x40; from41 and step describe the run 0x41–0x50, 17
    // options in all. VIDs 12 and 14 share one list, and an engineering brand changes VID 24's.
    const struct {
        int vid;
        const char* brand;
        int at40;
        int from41;
        int step;
    } cases[] = {{24, "", 126900, 127100, 200},
                 {10, "", 119300, 119500, 200},
                 {12, "", 118900, 120500, 300},
                 {14, "", 118900, 120500, 300},
                 {0, "", 110000, 110200, 300},
                 {24, "Engineering Sample", 124000, 127700, 300}};
    for (const auto& c : cases) {
        RsRdMachine m("QB5101", WithRsRdCpu(c.vid, c.brand));
        ExpectList(m.Board(), 1, {amd_test::Run{0x40, 0x40, c.at40, 0}, amd_test::Run{0x41, 0x50, c.from41, c.step}});
        EXPECT_EQ(m.Main().GetItem1DefaultIndex(), 0);
    }
    RsRdMachine m("QB5101", WithRsRdCpu(30));
    // VID 30 has 16 codes 0x40–0x4F, then 10 codes 0x50–0x59 in 1515 steps, 26 options. Option 25
    // is 119800 + 9 × 1515 = 133435, shown as 1.334 V.
    ExpectList(m.Board(), 1, {amd_test::Run{0x40, 0x4F, 116700, 200}, amd_test::Run{0x50, 0x59, 119800, 1515}});
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetItem1MaxIndex(), 25);
    EXPECT_EQ(b.GetItem1OptionText(25), "1.334 V");
    b.SetItem1(25);
    EXPECT_EQ(m.Reg(0x60, 0x01), 0x59);
    EXPECT_EQ(b.GetItem1CurrentIndex(), 25);
    // 0x40 is option 0; 0x5A is no code, so 0x59 is looked up.
    m.Reg(0x60, 0x01) = 0x40;
    EXPECT_EQ(b.GetItem1CurrentIndex(), 0);
    m.Reg(0x60, 0x01) = 0x5A;
    EXPECT_EQ(b.GetItem1CurrentIndex(), 25);
    // 0x7F finds no code and reads as option 0.
    m.Reg(0x60, 0x01) = 0x7F;
    EXPECT_EQ(b.GetItem1CurrentIndex(), 0);
}

TEST(QB5101, Items2And8ShareOneRegister)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    // Item 2's 11 codes 0x00–0x0A and item 8's two runs all live in register 2 of device 0x50.
    ExpectList(m.Board(), 2, {amd_test::Run{0x00, 0x0A, 120400, 2600}});
    ExpectList(m.Board(), 8, {amd_test::Run{0x50, 0x41, 100000, 5000}, amd_test::Run{0x00, 0x3F, 180000, 1000}});
    EXPECT_EQ(b.GetItem2DefaultIndex(), 0);
    EXPECT_EQ(b.GetDefaultIndexByLabel(18), 16);
    EXPECT_EQ(b.GetItem8OptionText(16), "1.800 V");
    // Item 2's option 10, 120400 + 10 × 2600 = 146400, writes 0x0A. Item 8 reads that byte as its
    // option 16 + 10 = 26, which is 180000 + 10 × 1000, shown as 1.900 V.
    b.SetItem2(10);
    EXPECT_EQ(m.Reg(0x50, 0x02), 0x0A);
    EXPECT_EQ(b.GetItem2CurrentText(), "1.464 V");
    EXPECT_EQ(b.GetItem8CurrentIndex(), 26);
    EXPECT_EQ(b.GetItem8CurrentText(), "1.900 V");
    // 0x40 is in neither list, yet it reads as item 8's option 16 and item 2's option 0, the two
    // options with code 0x00.
    m.Reg(0x50, 0x02) = 0x40;
    EXPECT_EQ(b.GetItem8CurrentIndex(), 16);
    EXPECT_EQ(b.GetItem2CurrentIndex(), 0);
    // Item 8's option 0 is the first code of its first run, 0x50.
    b.SetItem8(0);
    EXPECT_EQ(m.Reg(0x50, 0x02), 0x50);
}

TEST(QB5101, Items6And7)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    // Codes 0, 2 and 4–11 stand for 200, 400 and 600–2000 MHz, ten options. The machine's 2000 MHz
    // is option 9, code 11.
    ExpectList(m.Board(), 6, {amd_test::Run{0, 0, 200, 0}, amd_test::Run{2, 2, 400, 0}, amd_test::Run{4, 11, 600, 200}});
    EXPECT_EQ(b.GetItem6CurrentText(), "2000 MHz");
    EXPECT_EQ(b.GetItem6CurrentIndex(), 9);
    m.parts.d18f0->SetDword(0x88, 0x00000C00);  // 2200 MHz: no option of this board
    // A reading that matches no option gives option 0's value, 200.
    EXPECT_EQ(b.ReadItem6Value(), 200);
    m.Machine().GetTrace().Clear();
    // Item 6 cannot be set on this board: the setter writes nothing, and the default stays option
    // 0.
    b.SetItem6(3);
    EXPECT_EQ(m.Writes(), 0u);
    EXPECT_EQ(b.GetItem6DefaultIndex(), 0);

    // Item 7 has 81 options: codes 0x87–0x84 from 0.050 V in 100 mV steps, codes 60 down to 0 from
    // 0.450 V in 5 mV steps, then 0x41–0x50 from 0.775 V in 25 mV steps. Option 64, code 0, is
    // 0.450 + 60 × 0.005 = 0.750 V.
    ExpectList(m.Board(), 7, {amd_test::Run{0x87, 0x84, 5000, 10000}, amd_test::Run{60, 0, 45000, 500}, amd_test::Run{0x41, 0x50, 77500, 2500}});
    EXPECT_EQ(b.GetDefaultIndexByLabel(17), 64);
    // Option 65 is the first of the last run, code 0x41.
    b.SetItem7(65);
    EXPECT_EQ(m.Reg(0x22, 0x03), 0x41);
    // 0x40 is none of item 7's codes yet reads with option 64's text.
    m.Reg(0x22, 0x03) = 0x40;
    EXPECT_EQ(b.GetItem7CurrentText(), "0.750 V");
    // Items 9 and 10 show item 7's list and read nothing.
    EXPECT_EQ(b.GetItem9MaxIndex(), 80);
    EXPECT_EQ(b.GetItem10OptionText(64), "0.750 V");
    EXPECT_EQ(b.ReadItem9Value(), 0);
    EXPECT_EQ(b.GetItem5MaxIndex(), 0);
    EXPECT_EQ(b.GetItem5CurrentText(), "");
}

TEST(QB5101, LevelItemsKeepTheirOwnLastValue)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    // Items 3 and 4 have 308 options, option n being level 200 + n. Item 3 shows 6 mV a level on
    // output 0, and item 4 shows 9 mV a level on output 2: for example 507 × 6 = 3.042 V and 507 ×
    // 9 = 4.563 V.
    EXPECT_EQ(b.GetItem3MaxIndex(), 307);
    EXPECT_EQ(b.GetItem4MaxIndex(), 307);
    EXPECT_EQ(b.GetItem3DefaultIndex(), 0);
    EXPECT_EQ(b.GetItem4DefaultIndex(), 0);
    // Level, item 3 (output 0) and item 4 (output 2): index and text.
    const struct {
        int level;
        int index;
        const char* item3;
        const char* item4;
    } levels[] = {{200, 0, "1.200 V", "1.800 V"}, {400, 200, "2.400 V", "3.600 V"}, {507, 307, "3.042 V", "4.563 V"}};
    for (const auto& l : levels) {
        m.SetLevel(0, l.level);
        m.SetLevel(2, l.level);
        EXPECT_EQ(b.GetItem3CurrentIndex(), l.index) << l.level;
        EXPECT_EQ(b.GetItem3CurrentText(), l.item3) << l.level;
        EXPECT_EQ(b.GetItem4CurrentIndex(), l.index) << l.level;
        EXPECT_EQ(b.GetItem4CurrentText(), l.item4) << l.level;
    }
    // Option 5 is level 205, and the expectations fit 205 = 102 × 2 + 1: register 0xF0 holds 102
    // and bit 0 of 0xF3 holds the 1.
    b.SetItem3(5);
    EXPECT_EQ(m.SuperIo().ConfigRegister(0x0B, 0xF0), 102);
    EXPECT_EQ(m.SuperIo().ConfigRegister(0x0B, 0xF3) & 1, 1);
    // Option 5 puts output 2 at 205 too. The reads give 205 × 6 mV = 1.230 V and 205 × 9 mV =
    // 1.845 V.
    b.SetItem4(5);
    EXPECT_EQ(m.SuperIo().VoltageLevel(2), 205);
    EXPECT_EQ(b.ReadItem3Value(), 123000);
    EXPECT_EQ(b.ReadItem4Value(), 184500);
    // Levels beyond the lists: each item keeps its own last value.
    for (int level : {150, 510}) {
        // 150 lies below level 200 and 510 above 507, outside both lists.
        m.SetLevel(0, level);
        m.SetLevel(2, level);
        EXPECT_EQ(b.ReadItem3Value(), 123000) << level;
        EXPECT_EQ(b.ReadItem4Value(), 184500) << level;
    }
    // Indices outside the lists set no level.
    m.Machine().GetTrace().Clear();
    for (int index : {-1, 308}) {
        b.SetItem3(index);
        b.SetItem4(index);
    }
    EXPECT_EQ(m.Writes(), 0u);
    EXPECT_EQ(b.GetItem3OptionText(308), "");
    EXPECT_EQ(b.GetItem4OptionText(-1), "");
}

TEST(QB5101, LevelItemsBeforeAnyInRangeRead)
{
    RsRdMachine m("QB5101", [](sim::Machine&, sim::AmdSb7xxMachine& parts) {
        parts.superIo->SetConfigRegister(0x0B, 0xF0, 0xFF);  // level 510 or 511
    });
    // No in-range level has been read yet, so there is no last value: item 3 reads 0 and option 0.
    EXPECT_EQ(m.Main().ReadItem3Value(), 0);
    EXPECT_EQ(m.Main().GetItem3CurrentIndex(), 0);
}

TEST(QB5101, RecommendedWindows)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    // Each row gives a window kind, an option index and whether that option is reported as not
    // recommended. Kinds 8, 9, 18, 19 and 0 are not reported at option 0.
    const struct {
        int kind;
        int index;
        bool notRecommended;
    } cases[] = {
        // Item 1's default is option 0 (its code 0x00 is no option): never reported; option 1 is.
        {1, 0, false},   {1, 107, false},  {2, 0, false},   {2, 1, true},    {13, 16, true},  {3, 0, false},   {14, 10, false},
        {4, 32, false},  {4, 33, true},    {15, 33, true},  {5, 33, false},  {5, 34, true},   {6, 58, true},
        {6, 59, false},  {16, 69, false},  {6, 70, true},   {7, 10, true},   {7, 11, false},  {17, 22, false},
        {7, 23, true},   {8, 0, false},    {9, 0, false},   {18, 0, false},  {19, 0, false},  {0, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(b.IsNotRecommended(c.index, c.kind), c.notRecommended) << c.kind << "/" << c.index;
    // Item 1 at an ordinary VID stays below 1.180 V: every option recommended.
    RsRdMachine low("QB5101", WithRsRdCpu(0));
    // At VID 0 item 1 runs from 1.100 V up to 110200 + 15 × 300 = 114700 at option 16, its last
    // option.
    for (int index = 0; index <= 16; ++index) EXPECT_FALSE(low.Main().IsNotRecommended(index, 2)) << index;
}

TEST(QB5101, BiosValuesAndNoProfileWrite)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    const struct {
        int item;
        int value;
        int index;
    } cases[] = {{238, 0x40, 16}, {238, 0x00, 16}, {238, 0x05, 18}, {238, 0x06, 18}, {238, 0x60, 0},
                 {236, 0x40, 16}, {236, 0x05, 21}, {234, 0x05, 0},  {235, 0x40, 0},  {231, 0x45, 0},
                 {232, 0x05, 0},  {233, 0x00, 0},  {237, 0x00, 0}};
    // Item 238 follows item 0's codes, 0x05 being option 18 as in the read-back test. Item 236
    // follows item 8's codes, 0x05 being 16 + 5 = 21. 0x40 gives 16 in both; the other items map
    // every tested byte to 0.
    for (const auto& c : cases)
        EXPECT_EQ(b.GetIndexOfBiosValue(c.item, static_cast<std::uint8_t>(c.value)), c.index) << c.item << "/" << c.value;

    EXPECT_FALSE(b.FillProfileMask());
    // Profiles are not supported: nothing reaches CMOS.
    std::vector<std::uint8_t> record(708, 0x55);
    m.Machine().GetTrace().Clear();
    // Every byte of the record is 0x55, so any write would show. The cleared trace counts only
    // this call.
    b.WriteBiosProfile(6, record.data());
    EXPECT_EQ(m.Writes(), 0u);
}

TEST(QB5101, MonitorAndFans)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    // Register bytes: 12 V 136, 5 V 111, 3.3 V 206; the core rail at its
    // power-on 1.277 V (code 0x00) behind the load's 3 mV drop: 159 steps.
    EXPECT_NEAR(b.GetMonitorVcore(), 1.272, 1e-6);
    // At 8 mV a count: 12 V is 136 × 8 = 1088 mV × 11 = 11.968 V, and 5 V is 111 × 8 = 888 mV ×
    // 247 / 44. 3.3 V is 206 × 8 = 1648 mV × 2 = 3.296 V, and the core is 159 × 8 mV = 1.272 V.
    EXPECT_NEAR(b.GetMonitor12V(), 11.968, 1e-5);
    EXPECT_NEAR(b.GetMonitor5V(), 0.888 * 247 / 44, 1e-5);
    EXPECT_EQ(board::Format("%1.3f", b.GetMonitor5V()), "4.985");
    EXPECT_NEAR(b.GetMonitor3V3(), 3.296, 1e-5);
    EXPECT_EQ(b.GetCpuTemperature(), 40);
    EXPECT_EQ(b.GetSystemTemperature(), 35);
    // Temperature 3 and the MOSFET reading are absent on this board and give 0.
    EXPECT_EQ(b.GetTemperature3(), 0);
    EXPECT_EQ(b.GetMosfetTemperature(5), 0);
    // The CPU fan's count of 1500 gives 1000 rpm. System fan 1 reads 0 rpm from a stopped count,
    // while fan 2 has no input and an empty text.
    EXPECT_EQ(b.GetCpuFanSpeed(), 1500000 / 1500);
    EXPECT_EQ(b.GetSystemFan1Speed(), 0);  // 0xC0 holds the stopped-fan count
    EXPECT_EQ(b.GetSystemFan1SpeedText(), "0 rpm");
    EXPECT_EQ(b.GetCpuFanSpeedText(), "1000 rpm");
    EXPECT_EQ(b.GetSystemFan2Speed(), 0);
    EXPECT_EQ(b.GetSystemFan2SpeedText(), "");
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "");

    // Levels 0, 1 and 2 drive 127, 191 and 255, and the duty reads back 1 only at 255.
    b.SetCpuFanLevel(0);
    EXPECT_EQ(m.SuperIo().Monitor(0xA3), 127);
    EXPECT_EQ(b.GetCpuFanDuty(), 0);
    b.SetCpuFanLevel(2);
    EXPECT_EQ(m.SuperIo().Monitor(0xA3), 255);
    EXPECT_EQ(b.GetCpuFanDuty(), 1);
    // System fan 1 is driven at 0xB3 but read back at 0xC3, where system fan 2 is driven.
    b.SetSystemFan1Level(2);
    EXPECT_EQ(m.SuperIo().Monitor(0xB3), 255);
    b.SetSystemFan2Level(1);
    EXPECT_EQ(m.SuperIo().Monitor(0xC3), 191);
    EXPECT_EQ(b.GetSystemFan1Duty(), 0);
    b.SetSystemFan2Level(2);
    EXPECT_EQ(b.GetSystemFan1Duty(), 1);
    EXPECT_EQ(b.GetSystemFan2Duty(), 0);
    EXPECT_EQ(b.GetFanLevelText(1), "75 %");
    for (int fan = 0; fan < 5; ++fan) EXPECT_EQ(b.GetFanAlarmLimit(fan), 1000);
}

TEST(QB5101, PhasesLedsAndPowerSavingModes)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
    EXPECT_EQ(b.GetCpuPhaseModeText(3), "Disable");
    // Mode 2 clears bit 0x80 and reads back as mode 1; mode 0 sets the bit again.
    b.SetCpuPhaseMode(2);
    EXPECT_EQ(m.Psi(), 0x2F010000u);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Psi(), 0x2F010080u);
    // A failed read of the PSI register is not written back.
    m.Machine().GetTrace().Clear();
    // FailNext makes the next PCI read fail. The setter then issues no PCI write, and bit 0x80
    // stays set.
    m.Machine().GetFaults().FailNext(sim::RequestKind::PciRead, 1);
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(m.Machine().GetTrace().Count(sim::RequestKind::PciWrite), 0u);
    EXPECT_EQ(m.Psi(), 0x2F010080u);

    // GPIO 5.7 set: 0 phases; clear: 1.
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    m.SuperIo().SetConfigRegister(0x06, 0xD1, 0x80);
    EXPECT_EQ(b.GetCpuPhaseCount(), 0);

    // Setting the LED sets bit 0x04 in both 0xB1 and 0xB0 under 0x06, and the getter reads 1.
    b.SetCpuPhaseLed(true);
    EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0xB1) & 0x04, 0x04);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0xB0) & 0x04, 0x04);
    b.SetDdrPhaseLed(true);
    EXPECT_EQ(b.GetDdrPhaseLed(), 1);
    b.SetDdrPhaseLed(false);
    EXPECT_EQ(b.GetDdrPhaseLed(), 0);
    EXPECT_EQ(b.GetSlotLed(), 0);

    // Saving mode 0 puts both CPU and DDR phase modes to 1, and mode 2 puts them back to 0. Mode 3
    // is stored but writes nothing.
    b.SetPowerSavingMode(0);
    b.ApplyPowerSavingMode();
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    EXPECT_EQ(b.GetDdrPhaseMode(), 1);
    EXPECT_EQ(b.GetDdrPhaseModeText(1), "Disable");
    b.SetPowerSavingMode(2);
    b.ApplyPowerSavingMode();
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetDdrPhaseMode(), 0);
    b.SetPowerSavingMode(3);
    m.Machine().GetTrace().Clear();
    b.ApplyPowerSavingMode();
    EXPECT_EQ(m.Writes(), 0u);
    EXPECT_EQ(b.GetPowerSavingMode(), 3);
}

TEST(QB5101, PowerMeterAndSavingEstimate)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    // CPU sense 280 mV on the one-phase line at the core's 1.272 V; input 1096 mV x 11 and sense 800 mV.
    m.SuperIo().Monitor(0x25) = 35;
    m.SuperIo().Monitor(0x26) = 100;
    // 35 × 8 = 280 mV of CPU sense. The current is the sense above 112 mV at 17 mV per ampere:
    // 0.168 / 0.017 ≈ 9.88 A.
    const double cpuAmps = (0.280 - 0.112) / 0.017;
    const double inputAmps = (0.8 - 0.053197) / (0.8 * 0.0002 + 0.0105) * 0.1 + 0.304;
    EXPECT_NEAR(b.GetCpuCurrent(), cpuAmps, 1e-9);
    EXPECT_NEAR(b.GetCpuVoltage(), 1.272, 1e-9);
    EXPECT_NEAR(b.GetInputVoltage(), 12.056, 1e-9);
    EXPECT_NEAR(b.GetInputCurrent(), inputAmps, 1e-9);
    const double efficiency = cpuAmps * 1.272 / (12.056 * inputAmps) * 100;
    EXPECT_NEAR(b.GetEfficiency(), efficiency, 1e-9);
    EXPECT_EQ(b.GetCpuPowerText(), board::Format("%2.3f W", cpuAmps * 1.272));
    // Below the curve (entry 9, 75.4015 %): the random figure 2 / (draw % 10 + 1).
    for (const auto& [draw, figure] : std::vector<std::pair<int, double>>{{10, 2.0}, {1, 1.0}, {7, 0.0}}) {
        m.Board().Random().Inject([draw = draw] { return draw; });
        EXPECT_EQ(b.GetPowerSavingPercent(), figure) << draw;
    }
    m.Board().Random().Inject({});

    // Input current sense 56 mV: the efficiency is above 100 % and reads 92.5.
    m.SuperIo().Monitor(0x26) = 7;
    EXPECT_EQ(b.GetEfficiency(), 92.5);
    EXPECT_EQ(b.GetEfficiencyText(), "92.5 %");
    EXPECT_NEAR(b.GetPowerSavingPercent(), 92.5 - 75.4015, 1e-9);
    // 100.7 A uses curve entry 100, 101.6 A entry 90.
    m.SuperIo().Monitor(0x25) = 228;
    // 228 counts are 1824 mV, (1.824 − 0.112) / 0.017 ≈ 100.7 A. 230 counts are 1840 mV, ≈ 101.6
    // A.
    EXPECT_NEAR(b.GetPowerSavingPercent(), 92.5 - 89.9293, 1e-9);
    m.SuperIo().Monitor(0x25) = 230;
    EXPECT_NEAR(b.GetPowerSavingPercent(), 92.5 - 90.3817, 1e-9);
    // A sense at or below 112 mV is no current.
    m.SuperIo().Monitor(0x25) = 14;
    // 14 × 8 = 112 mV is exactly the offset, so the current is 0.
    EXPECT_EQ(b.GetCpuCurrent(), 0.0);

    // No input power (a failed read gives 0): efficiency 0, not a division by zero.
    m.SuperIo().Monitor(0x25) = 35;
    m.SuperIo().Monitor(0x24) = 0;
    EXPECT_EQ(b.GetInputPower(), 0.0);
    EXPECT_EQ(b.GetEfficiency(), 0.0);
    EXPECT_EQ(b.GetEfficiencyText(), "0.0 %");

    // No rail ADC: the constant terms of the rail lines.
    EXPECT_EQ(b.GetRailAdcText(32), "0.00");
    EXPECT_EQ(b.GetRailCurrentText(), "1.09 A");
    EXPECT_EQ(b.GetRailPowerText(33), "0.00 W");
    EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W");
}

TEST(QB5101, RatioAndBaseClock)
{
    RsRdMachine m("QB5101");
    Mainboard& b = m.Main();
    // Ratio 15 at a 200 MHz base clock gives 200 × 15 = 3000 MHz.
    EXPECT_EQ(b.GetCpuRatio(), 15.0f);
    EXPECT_EQ(b.GetBaseClock(), 200);
    EXPECT_EQ(b.GetCpuClock(), 3000);
    // A new P-state value in MSR 0xC0010071 changes the reported ratio to 8.
    m.Machine().SetMsr(0xC0010071, sim::AmdPstate(0x10, 1, 24, 32), false);
    EXPECT_EQ(b.GetCpuRatio(), 8.0f);
    // The base clock goes to the clock generator only: CMOS is not touched.
    const std::uint8_t stored = m.parts.cmos->Bytes()[static_cast<std::size_t>(sim::AmdBiosFields().at(224))];
    // The CMOS byte of BIOS field 224 is kept before the call to compare afterwards.
    b.SetBaseClock(210);
    EXPECT_EQ(b.GetBaseClock(), 210);
    EXPECT_EQ(m.parts.cmos->Bytes()[static_cast<std::size_t>(sim::AmdBiosFields().at(224))], stored);
    m.Machine().GetTrace().Clear();
    // The ratio, EIST and clock-generator setters issue no writes on this board.
    b.SetCpuRatio(20);
    b.SetEist(true);
    b.SetClockGenFlag(true);
    EXPECT_EQ(m.Writes(), 0u);
}
