/*
 * Exercises the QB5107 board against a simulated AMD machine. Each test builds a fresh AmdMachine
 * by board name, sometimes with a processor chosen through WithCpu. It then drives the board
 * through the Mainboard and amd::AmdBoard interfaces and checks what lands in the simulated SMBus
 * registers, Super I/O, fan controller, CMOS, PCI space and request trace. Option lists are
 * compared as runs of codes, so one short table covers every option of an item. No state is shared
 * between tests, but within a test later expectations often depend on the writes made before them.
 */
#include <gtest/gtest.h>

#include <string>

#include "AmdFixture.h"
#include "boards/BoardMasks.h"
#include "boards/amd/QB5107.h"
#include "sim/Trace.h"

using amd_test::AmdMachine;
using amd_test::ExpectList;
using amd_test::Run;
using amd_test::WithCpu;

namespace {

// One processor setup and the item 0 and item 1 lists and defaults it must produce.
struct CpuCase {
    const char* name;
    int vid;
    const char* brand;
    // Each Run reads as first code, last code, first value and step, with values in
    // hundred-thousandths of a volt (93000 prints as 0.930 V). For VID 24, item 0 is 0xD0 down to
    // 0xC1 (16 options from 93000 in 20 mV steps), then 0x80 alone at option 16 (125000), then
    // 0x81 to 0xBF (63 options from 126000), 80 options in all.
    std::initializer_list<Run> item0;
    std::initializer_list<Run> item1;
    // The default is the index of code 0x80 (16) after a 16-code run, or 0 where item 1's list
    // starts at 0xC0.
    int item0Default;
    int item1Default;
};

// Three VIDs with tables of their own, one VID (40) that falls to the shared table, and VID 24
// with the engineering-sample brand. The brand alone is enough to switch VID 24 to a different
// item 0 table and to the two-run item 1 list.
const CpuCase kCpuCases[] = {
    {"VID 24", 24, "", {{0xD0, 0xC1, 93000, 2000}, {0x80, 0x80, 125000, 0}, {0x81, 0xBF, 126000, 1000}},
     {{0xD0, 0xC1, 95500, 2000}, {0x80, 0x80, 127500, 0}, {0x81, 0xBF, 128500, 1000}}, 16, 16},
    {"VID 13", 13, "", {{0xD0, 0xC1, 105500, 2000}, {0x80, 0x80, 137500, 0}, {0x81, 0xBF, 138500, 1000}},
     {{0xD0, 0xC1, 85500, 2000}, {0x80, 0x80, 117500, 0}, {0x81, 0xBF, 118500, 1000}}, 16, 16},
    {"VID 33", 33, "", {{0xD0, 0xC1, 80500, 2000}, {0x80, 0x80, 112500, 0}, {0x81, 0xBF, 112600, 1000}},
     {{0xD0, 0xC1, 78000, 2000}, {0x80, 0x80, 110000, 0}, {0x81, 0xBF, 111000, 1000}}, 16, 16},
    {"other VID", 40, "", {{0xD0, 0xC1, 81300, 2000}, {0x80, 0x80, 113300, 0}, {0x81, 0xBF, 114300, 1000}},
     {{0xC0, 0xC0, 113500, 0}, {0xC1, 0xCF, 117000, 3500}}, 16, 0},
    {"engineering sample", 24, "AMD Engineering Sample",
     {{0xD0, 0xC1, 74800, 2000}, {0x80, 0x80, 106800, 0}, {0x81, 0xBF, 107800, 1000}},
     {{0xC0, 0xC0, 131000, 0}, {0xC1, 0xCF, 134500, 3500}}, 16, 0},
};

}  // namespace

TEST(QB5107, BuiltByTheFactoryOnItsMachine)
{
    AmdMachine m("QB5107");
    // The factory must hand back the QB5107 type for this name, not just some AmdBoard.
    EXPECT_NE(dynamic_cast<QB5107*>(&m.Board()), nullptr);
    EXPECT_EQ(m.Main().GetBoardId(), 5107);
    EXPECT_EQ(m.Main().GetBoardVersion(), 1);
    // On the default simulated straps, detection agrees with the stored version.
    EXPECT_EQ(m.Main().DetectBoardVersion(), 1);
    // The start-up item-1 index: code 0x80 at option 16 (VID 24).
    EXPECT_EQ(m.Board().Item1Step(), 16);
    // Building the board must make no access that the simulator records as a violation.
    EXPECT_TRUE(m.Machine().GetViolations().Empty());
}

TEST(QB5107, ItemListsFollowTheProcessor)
{
    // Each case needs its own machine, because the lists are built from the processor the machine
    // starts with. SCOPED_TRACE tags any failure with the case name.
    for (const CpuCase& c : kCpuCases) {
        SCOPED_TRACE(c.name);
        AmdMachine m("QB5107", WithCpu(c.vid, c.brand));
        ExpectList(m.Board(), 0, c.item0);
        ExpectList(m.Board(), 1, c.item1);
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), c.item0Default);
        EXPECT_EQ(m.Main().GetItem1DefaultIndex(), c.item1Default);
    }
}

TEST(QB5107, FixedItemLists)
{
    AmdMachine m("QB5107");
    // Item 2 has 15 codes, 0x4F down to 0x41 in 50 mV steps, then 0x00 to 0x3F. That makes 79
    // options, so the top index is 78, and code 0x00 sits at option 15, its default.
    ExpectList(m.Board(), 2, {{0x4F, 0x41, 175200, 5000}, {0x00, 0x3F, 250200, 1000}});
    ExpectList(m.Board(), 3, {{0x46, 0x41, 90000, 5000}, {0x00, 0x00, 120000, 0}, {0x01, 0x3F, 121000, 1000}});
    // Item 4 counts its first run upward, 0x70 to 0x8D, which is 30 codes. Then comes 0x00 at
    // option 30 (its default) and 80 more codes: 111 options, top index 110.
    ExpectList(m.Board(), 4, {{0x70, 0x8D, 120000, 1000}, {0x00, 0x00, 150000, 0}, {0x01, 0x50, 151000, 1000}});
    ExpectList(m.Board(), 5, {{0x47, 0x41, 85000, 5000}, {0x00, 0x00, 120000, 0}, {0x01, 0x3F, 121000, 1000}});
    ExpectList(m.Board(), 6, {{0x47, 0x41, 92000, 5000}, {0x00, 0x00, 127000, 0}, {0x01, 0x3F, 128000, 1000}});
    // Item 7 runs in 5 mV steps, then has a lone 0x00 at option 31 (80200), then 25 mV steps from
    // 0x41. Option 40 is 82700 + 8 × 2500 = 102700.
    ExpectList(m.Board(), 7, {{0x1F, 0x01, 64700, 500}, {0x00, 0x00, 80200, 0}, {0x41, 0x49, 82700, 2500}});
    ExpectList(m.Board(), 8, {{0x47, 0x41, 85000, 5000}, {0x00, 0x00, 120000, 0}, {0x01, 0x3F, 121000, 1000}});

    Mainboard& b = m.Main();
    // Item 0 at VID 24 has 16 + 1 + 63 = 80 options, so the top index is 79.
    EXPECT_EQ(b.GetItem0MaxIndex(), 79);
    EXPECT_EQ(b.GetItem2MaxIndex(), 78);
    EXPECT_EQ(b.GetItem4MaxIndex(), 110);
    EXPECT_EQ(b.GetItem9MaxIndex(), 40);
    EXPECT_EQ(b.GetItem10MaxIndex(), 40);
    EXPECT_EQ(b.GetItem0OptionText(0), "0.930 V");
    // Option 79 is the last of the 0x81 run: 126000 + 62 × 1000 = 188000.
    EXPECT_EQ(b.GetItem0OptionText(79), "1.880 V");
    // An index past either end formats as an empty string; no run is extended.
    EXPECT_EQ(b.GetItem0OptionText(80), "");
    EXPECT_EQ(b.GetItem0OptionText(-1), "");
    // Items 9 and 10 format the same texts as item 7's list: option 31 is 80200 and option 40 is
    // 102700.
    EXPECT_EQ(b.GetItem9OptionText(31), "0.802 V");
    EXPECT_EQ(b.GetItem10OptionText(40), "1.027 V");
    EXPECT_EQ(b.GetItem2DefaultIndex(), 15);
    EXPECT_EQ(b.GetItem3DefaultIndex(), 6);
    EXPECT_EQ(b.GetItem4DefaultIndex(), 30);
    EXPECT_EQ(b.GetItem5DefaultIndex(), 7);
    EXPECT_EQ(b.GetItem6DefaultIndex(), 7);
    // 31 is where item 7's list holds 0x00, and 7 is where item 8's does; labels 19 and 20 fall to
    // 0.
    EXPECT_EQ(b.GetDefaultIndexByLabel(17), 31);
    EXPECT_EQ(b.GetDefaultIndexByLabel(18), 7);
    EXPECT_EQ(b.GetDefaultIndexByLabel(19), 0);
    EXPECT_EQ(b.GetDefaultIndexByLabel(20), 0);
}

TEST(QB5107, SetItemsWriteTheirCodesToTheirRegisters)
{
    // One case gives the option to set, the SMBus address and register it must reach, the code
    // expected there and the text read back.
    struct Case {
        int item;
        int index;
        std::uint8_t address;
        std::uint8_t reg;
        std::uint8_t code;
        const char* text;
    };
    // Each code follows from the lists above. Item 0 option 17 is the first code of the 0x81 run
    // (126000). Item 2 option 16 is 0x01 at 250200 + 1000.
    const Case cases[] = {
        {0, 17, 0x60, 1, 0x81, "1.260 V"}, {1, 0, 0x60, 2, 0xD0, "0.955 V"}, {2, 16, 0x60, 3, 0x01, "2.512 V"},
        {3, 0, 0x64, 1, 0x46, "0.900 V"},  {4, 31, 0x50, 1, 0x01, "1.510 V"}, {5, 8, 0x64, 3, 0x01, "1.210 V"},
        {6, 0, 0x62, 2, 0x47, "0.920 V"},  {7, 40, 0x62, 3, 0x49, "1.027 V"}, {8, 70, 0x64, 2, 0x3F, "1.830 V"},
    };
    AmdMachine m("QB5107");
    amd::AmdBoard& b = m.Board();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // SetItem routes by item number. The register read that follows shows the code went out,
        // and the index and text must come back as set.
        b.SetItem(c.item, c.index);
        EXPECT_EQ(m.Reg(c.address, c.reg), c.code);
        EXPECT_EQ(b.ItemCurrentIndex(c.item), c.index);
        EXPECT_EQ(b.ItemCurrentText(c.item), c.text);
    }
    // Items 9 and 10 own nothing to write and read 0.
    const std::uint64_t writes = m.Machine().GetTrace().Total();
    m.Main().SetItem9(3);
    m.Main().SetItem10(3);
    EXPECT_EQ(m.Machine().GetTrace().Total(), writes);
    EXPECT_EQ(m.Main().GetItem9CurrentText(), "0.000 V");
    EXPECT_EQ(m.Main().GetItem10CurrentIndex(), 0);
    EXPECT_EQ(m.Main().ReadItem9Value(), 0);
}

TEST(QB5107, ReadBackMapsAndFallsBack)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    m.Reg(0x62, 3) = 0x40;  // counts as code 0
    // Code 0 is item 7's option 31, which is 80200.
    EXPECT_EQ(b.ReadItem7Value(), 80200);
    EXPECT_EQ(b.GetItem7CurrentIndex(), 31);
    m.Reg(0x64, 2) = 0x40;
    EXPECT_EQ(b.ReadItem8Value(), 120000);
    m.Reg(0x50, 1) = 0x00;
    // Code 0x00 is item 4's option 30 (150000). 0x80 is 16 steps into its upward run from 0x70:
    // 120000 + 16 × 1000 = 136000.
    EXPECT_EQ(b.ReadItem4Value(), 150000);
    EXPECT_EQ(b.GetItem4CurrentIndex(), 30);
    m.Reg(0x50, 1) = 0x80;
    EXPECT_EQ(b.ReadItem4Value(), 136000);
    EXPECT_EQ(b.GetItem4CurrentIndex(), 16);
    // A code in no option reads as option 0.
    m.Reg(0x60, 3) = 0x40;
    // Item 2 does not fold 0x40 into 0x00. If it did, the read would be option 15's 250200 rather
    // than option 0's 175200.
    EXPECT_EQ(b.ReadItem2Value(), 175200);
    EXPECT_EQ(b.GetItem2CurrentIndex(), 0);
    EXPECT_EQ(b.GetItem2CurrentText(), "1.752 V");
    // Item 6 reads its code: 0x03 is option 10 (1.300 V); an unknown code is option 0's 0x47.
    m.Reg(0x62, 2) = 0x03;
    // ReadItem6Value returns the code rather than a voltage, and a code that is not found falls
    // back to option 0's code.
    EXPECT_EQ(b.ReadItem6Value(), 0x03);
    EXPECT_EQ(b.GetItem6CurrentIndex(), 10);
    EXPECT_EQ(b.GetItem6CurrentText(), "1.300 V");
    m.Reg(0x62, 2) = 0x60;
    EXPECT_EQ(b.ReadItem6Value(), 0x47);
    EXPECT_EQ(b.GetItem6CurrentText(), "0.920 V");
    // Item 5 formats the option it finds.
    m.Reg(0x64, 3) = 0x45;
    // 0x45 is two 50 mV steps into item 5's run from 0x47: 85000 + 2 × 5000 = 95000.
    EXPECT_EQ(b.GetItem5CurrentText(), "0.950 V");
}

TEST(QB5107, IndicesOutsideTheListWriteNothing)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    // Only writes to the device at 0x60 are counted, where items 0 and 2 keep their registers.
    const std::size_t before = m.Device(0x60).Writes().size();
    // 80 is one past item 0's last option, and -1 is before its first.
    b.SetItem0(80);
    b.SetItem0(-1);
    b.SetItem2(1000);
    EXPECT_EQ(m.Device(0x60).Writes().size(), before);
    // Indexes out of range are never flagged, whatever the kind.
    EXPECT_FALSE(b.IsNotRecommended(80, 1));
    EXPECT_FALSE(b.IsNotRecommended(-1, 3));
}

TEST(QB5107, RecommendedWindows)
{
    // The kind picks which item's window is judged. The cases pin each bound at the last flagged
    // option and at the first accepted one.
    struct Case {
        int index;
        int kind;
        bool notRecommended;
    };
    // Item 2: option 7 is 2.102 V (at L), 8 is 2.152 V; 52 is 2.872 V, 53 2.882 V (at H).
    // Item 3: 3 is 1.050 V (L), 4 1.100 V; 39 1.530 V, 40 1.540 V (H).
    // Item 4: 7 is 1.270 V (L), 8 1.280; 74 1.940, 75 1.950 (H).
    // Item 7: 8 is 0.687 V (L), 9 0.692; 37 0.952, 38 0.977 (H).
    // Item 8: 3 is 1.000 V (L), 4 1.050; 31 1.440, 32 1.450 (H).
    // Item 5: 6 is 1.150 V (L); 42 is 1.550 V (H). Item 6: 4 is 1.120 V (L); 42 1.620 V (H).
    const Case cases[] = {
        {7, 3, true},   {8, 3, false},  {52, 14, false}, {53, 14, true},  {3, 4, true},   {4, 15, false},
        {39, 4, false}, {40, 15, true}, {7, 5, true},    {8, 5, false},   {74, 5, false}, {75, 5, true},
        {8, 6, true},   {9, 16, false}, {37, 6, false},  {38, 16, true},  {3, 7, true},   {4, 17, false},
        {31, 7, false}, {32, 17, true}, {6, 18, true},   {7, 18, false},  {41, 18, false}, {42, 18, true},
        {4, 19, true},  {5, 19, false}, {41, 19, false}, {42, 19, true},  {0, 8, false},  {0, 9, false},
        {0, 12, false}, {0, 20, false}, {0, 0, false},   {0, -1, false},
    };
    AmdMachine m("QB5107");
    for (const Case& c : cases)
        EXPECT_EQ(m.Main().IsNotRecommended(c.index, c.kind), c.notRecommended) << c.index << " kind " << c.kind;
    // Kind 8 flags nothing across 41 options.
    for (int n = 0; n <= 40; ++n) EXPECT_FALSE(m.Main().IsNotRecommended(n, 8));
}

TEST(QB5107, ProcessorWindowsOfItems0And1)
{
    // Each window as the option at or below its low bound and the option at or
    // above its high bound; the options next to them, inward, are recommended.
    struct Case {
        // The processor the machine starts with; the brand string alone moves VID 24 onto the
        // engineering-sample tables.
        int vid;
        const char* brand;
        int item0Low, item0High;
        int item1Low, item1High;  // item1Low -1: no low bound
    };
    const Case cases[] = {
        // Item 0: run 1 in 0.020 V steps to index 15, the pair at 16, run 2 in 0.010 V steps.
        // Engineering sample: 82800 at index 4, 144800 at 54; item 1 16 options, 148700 between 5 and 6.
        {24, "AMD Engineering Sample", 4, 54, -1, 6},
        // VIDs 12 to 14: item 0 119500 at 7, 172500 at 51; item 1 99500 at 7, 152500 at 51.
        {12, "", 7, 51, 7, 51},
        {13, "", 7, 51, 7, 51},
        {14, "", 7, 51, 7, 51},
        // VID 24: item 0 107000 at 7, 160000 at 51; item 1 109500 at 7, 162500 at 51.
        {24, "", 7, 51, 7, 51},
        // VIDs 32 to 34: item 0 94500 at 7, run 2 from 112600 passes 147500 at 52; item 1 92000 at 7, 145000 at 51.
        {32, "", 7, 52, 7, 51},
        {34, "", 7, 52, 7, 51},
        // Other VIDs: item 0 89300 at 4, 151300 at 54; item 1 16 options, 148700 between 10 and 11.
        {11, "", 4, 54, -1, 11},
        {15, "", 4, 54, -1, 11},
        {23, "", 4, 54, -1, 11},
        {25, "", 4, 54, -1, 11},
        {35, "", 4, 54, -1, 11},
    };
    // Each case needs a fresh machine, because the windows depend on the processor the machine
    // reports.
    for (const Case& c : cases) {
        AmdMachine m("QB5107", WithCpu(c.vid, c.brand));
        Mainboard& b = m.Main();
        const std::string what = "vid " + std::to_string(c.vid) + " " + c.brand;
        // Each bound is checked at the flagged option and one step inward, where the option must
        // pass.
        EXPECT_TRUE(b.IsNotRecommended(c.item0Low, 1)) << what;
        EXPECT_FALSE(b.IsNotRecommended(c.item0Low + 1, 1)) << what;
        EXPECT_FALSE(b.IsNotRecommended(c.item0High - 1, 1)) << what;
        EXPECT_TRUE(b.IsNotRecommended(c.item0High, 1)) << what;
        // Kinds 2 and 13 both judge item 1's window and must agree.
        for (int kind : {2, 13}) {
            if (c.item1Low < 0) {
                // With no low bound, even option 0 passes.
                EXPECT_FALSE(b.IsNotRecommended(0, kind)) << what;
            } else {
                EXPECT_TRUE(b.IsNotRecommended(c.item1Low, kind)) << what;
                EXPECT_FALSE(b.IsNotRecommended(c.item1Low + 1, kind)) << what;
            }
            EXPECT_FALSE(b.IsNotRecommended(c.item1High - 1, kind)) << what;
            EXPECT_TRUE(b.IsNotRecommended(c.item1High, kind)) << what;
        }
    }
}

TEST(QB5107, ProcessorWindowIsReadAtEachCall)
{
    AmdMachine m("QB5107");  // VID 24 at construction
    EXPECT_FALSE(m.Main().IsNotRecommended(8, 1));  // 1.090 V
    // The option list stays as it was built for VID 24, so option 8 still means 1.090 V. Only the
    // window moves, and 1.090 V now lies below the 1.195 V bound.
    m.SetPstate(14, 0, 13, 32);                     // VID 13: low bound 1.195 V
    EXPECT_TRUE(m.Main().IsNotRecommended(8, 1));
}

TEST(QB5107, BiosProfileCodesToOptions)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    // The field number selects one item's list, and the byte is looked up as a code in it. Here
    // 0x80 is option 16, as in item 0.
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x80), 16);
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 0xC0), 0);  // counts as 0x00, which item 1 lacks: 0
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 0x81), 17);
    EXPECT_EQ(b.GetIndexOfBiosValue(232, 0x00), 15);
    EXPECT_EQ(b.GetIndexOfBiosValue(236, 0x41), 14);
    // 0x46 is the first code of a six-code run, and 0x01 sits one past its 0x00, as in item 3.
    EXPECT_EQ(b.GetIndexOfBiosValue(234, 0x46), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(234, 0x01), 7);
    // 0x40 folds to 0x00, option 30 of a list that starts at 0x70 as item 4's does, while 0x70
    // itself is option 0.
    EXPECT_EQ(b.GetIndexOfBiosValue(235, 0x40), 30);
    EXPECT_EQ(b.GetIndexOfBiosValue(235, 0x70), 0);
    // Fields 233 and 237 map every one of the 256 byte values to option 0.
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(b.GetIndexOfBiosValue(233, static_cast<std::uint8_t>(v)), 0);
        EXPECT_EQ(b.GetIndexOfBiosValue(237, static_cast<std::uint8_t>(v)), 0);
    }
}

TEST(QB5107, MonitorAndFans)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    // The core rail at its power-on 1.250 V (code 0x80), read behind the
    // load's 3 mV drop in 8 mV steps.
    EXPECT_FLOAT_EQ(b.GetMonitorVcore(), 1.248f);
    EXPECT_FLOAT_EQ(b.GetMonitor3V3(), 3.296f);
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(1.088 * 239 / 52));
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), 12.0f);
    EXPECT_EQ(b.GetCpuTemperature(), 40);
    EXPECT_EQ(b.GetSystemTemperature(), 35);
    // This board reports no third temperature, so it reads 0.
    EXPECT_EQ(b.GetTemperature3(), 0);

    // CPU fan and system fan 4 on the Super I/O (counts 1500 at 0xA0, 1000 at
    // 0xB0), system fan 2 stopped (0x0FFF at 0xC0); fans 1 and 3 on the fan
    // controller (1500 at 0x16, 1000 at 0x18).
    EXPECT_EQ(b.GetCpuFanSpeedText(), "1000 rpm");
    EXPECT_EQ(b.GetSystemFan1SpeedText(), "1000 rpm");
    // A count of 0x0FFF reads as a stopped fan, 0 rpm.
    EXPECT_EQ(b.GetSystemFan2SpeedText(), "0 rpm");
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "1500 rpm");
    EXPECT_EQ(b.GetSystemFan4SpeedText(), "1500 rpm");
    m.parts.superIo->SetFanCount(1, 750);
    // Speed is 1,500,000 divided by the count: 1500 gives 1000 rpm, 1000 gives 1500 rpm, and the
    // new 750 gives 2000 rpm.
    EXPECT_EQ(b.GetSystemFan4Speed(), 2000);
    EXPECT_EQ(b.GetSystemFan1Speed(), 1000);  // not the Super I/O's second input

    // Levels 0, 1 and 2 write 127, 191 and 255 to the fan's duty register, whether the Super I/O
    // or the fan controller holds it.
    b.SetCpuFanLevel(0);
    b.SetSystemFan1Level(1);
    b.SetSystemFan2Level(2);
    b.SetSystemFan3Level(0);
    b.SetSystemFan4Level(1);
    EXPECT_EQ(m.parts.superIo->Monitor(0xA3), 127);
    EXPECT_EQ(m.parts.superIo->Monitor(0xB3), 191);
    EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 255);
    EXPECT_EQ(m.parts.fanController->Reg(0x75), 127);
    EXPECT_EQ(m.parts.fanController->Reg(0x85), 191);
    EXPECT_EQ(b.GetCpuFanDuty(), 0);
    EXPECT_EQ(b.GetSystemFan2Duty(), 1);
    EXPECT_EQ(b.GetSystemFan3Duty(), 127);
    EXPECT_EQ(b.GetSystemFan4Duty(), 191);
    // Levels outside 0-2 write nothing.
    b.SetSystemFan3Level(3);
    b.SetSystemFan3Level(-1);
    EXPECT_EQ(m.parts.fanController->Reg(0x75), 127);
    // Level texts run from 50 % at level 0 to 100 % at level 2.
    EXPECT_EQ(b.GetFanLevelText(0), "50 %");
    EXPECT_EQ(b.GetFanLevelText(2), "100 %");
}

TEST(QB5107, PhaseSwitchFormA)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    // The PSI value starts with a zero low byte. Mode 0 sets 0xA4 in that byte and reports phase
    // count 0; mode 1 leaves the byte at 0 and reports 1.
    m.SetPsi(0x2F010000);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Psi(), 0x2F0100A4u);
    EXPECT_EQ(b.GetCpuPhaseCount(), 0);
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(m.Psi(), 0x2F010000u);
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    // The PSI byte is ORed in.
    m.SetPsi(0x2F010024);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Psi(), 0x2F0100A4u);
    m.SetPsi(0x2F01005B);
    b.SetCpuPhaseMode(0);
    // 0x5B | 0xA4 = 0xFF, so the bits already set are kept, not replaced.
    EXPECT_EQ(m.Psi(), 0x2F0100FFu);
    // The mode is read from the Super I/O's GPIO port 0 output bit 0.
    m.parts.superIo->SetConfigRegister(6, 0x81, 0x00);
    // The mode getter reads config register 0x81 of logical device 6, not the PSI value written
    // above.
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    m.parts.superIo->SetConfigRegister(6, 0x81, 0x01);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");
    // This board gives no phase count text.
    EXPECT_EQ(b.GetCpuPhaseCountText(), "");
}

TEST(QB5107, FailedPsiReadIsNotWrittenBack)
{
    AmdMachine m("QB5107");
    m.SetPsi(0x2F010000);
    // The read half of the read-modify-write fails. The whole update is then dropped instead of
    // writing a value built from a failed read.
    m.Machine().GetFaults().FailNext(sim::RequestKind::PciRead, 1);
    m.Main().SetCpuPhaseMode(0);
    EXPECT_EQ(m.Psi(), 0x2F010000u);
    EXPECT_EQ(m.Machine().GetTrace().Count(sim::RequestKind::PciWrite), 0u);
}

TEST(QB5107, CpuPhaseLed)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    b.SetCpuPhaseLed(true);
    // The LED is bit 0x40 of config register 0xD1 in logical device 6; only that bit is tested.
    EXPECT_EQ(m.parts.superIo->ConfigRegister(6, 0xD1) & 0x40, 0x40);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    b.SetCpuPhaseLed(false);
    EXPECT_EQ(m.parts.superIo->ConfigRegister(6, 0xD1) & 0x40, 0);
    EXPECT_EQ(b.GetCpuPhaseLed(), 0);
    EXPECT_EQ(b.GetDdrPhaseLed(), 0);
    // Toggling the LED makes no access the simulator records as a violation.
    EXPECT_TRUE(m.Machine().GetViolations().Empty());
}

TEST(QB5107, ClockAndRatio)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    // The default simulated machine has a 200 MHz base clock and a P-state that gives ratio 16.
    EXPECT_EQ(b.GetBaseClock(), 200);
    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 16.0f);  // the Phenom II X4 955's 16 x 200 MHz
    EXPECT_EQ(b.GetCpuClock(), 3200);
    b.SetBaseClock(210);
    EXPECT_EQ(b.GetBaseClock(), 210);
    // A changed P-state shows up on the very next ratio read.
    m.SetPstate(16, 1, 24, 32);
    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 8.0f);
    m.SetPstate(15, 0, 24, 32);  // 15.5
    // Both the stored P-state and MSR 0xC0010071 carry FID 15, DID 0 before the 15.5 read.
    m.Machine().SetMsr(0xC0010071, sim::AmdPstate(15, 0, 24, 32), false);
    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 15.5f);
    // A failed MSR read counts as 0: FID 0, DID 0 is ratio 8.
    m.Machine().GetFaults().FailNext(sim::RequestKind::MsrRead, 1);
    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 8.0f);
}

TEST(QB5107, TextsAndFlags)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    // Maps each index to its info text; indexes with no text, including -1, give an empty string.
    const std::pair<int, const char*> texts[] = {
        {0, "AMD"},          {1, "AMD7s"},        {2, "RD790"},          {3, "AMD"},          {4, "SB750"},
        {5, "Fintek"},       {6, "F71889F"},      {7, ""},               {8, "Base Clock"},   {9, "CPU VCore"},
        {10, "CPU NB"},      {11, "CPU PLL"},     {12, "CPU DDR-PHY"},   {13, "DRAM Voltage"}, {14, ""},
        {15, "SB Voltage"},  {16, "HT Link Volgate"}, {17, ""},          {20, ""},            {21, "CPU Fan"},
        {22, "System Fan1"}, {23, "System Fan2"}, {24, "System Fan3"},   {25, "System Fan4"}, {26, "CPU"},
        {27, ""},            {33, ""},            {34, "CPU"},           {35, "System"},      {36, ""},
        {37, ""},            {-1, ""},
    };
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
    // This board has no OC Wisp switch, but its BIOS setup map is found.
    EXPECT_FALSE(b.HasOCWispSwitch());
    EXPECT_FALSE(b.IsOCWispSwitchReady());
    EXPECT_FALSE(b.IsOCWispButtonOff());
    EXPECT_TRUE(b.IsBiosSetupMapFound());
    EXPECT_EQ(b.GetRailAdcText(32), "0.00");
    EXPECT_EQ(b.GetRailPowerText(34), "0.00 W");
    EXPECT_EQ(b.GetRailCurrentText(), "1.09 A");
    EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W");
    // With no CPU power reading, CPU power, efficiency and saving all show zero.
    EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
    EXPECT_EQ(b.GetEfficiencyText(), "0.0 %");
    EXPECT_EQ(b.GetPowerSavingText(), "0.0 %");
}

TEST(QB5107, ProfileMaskAndProfileWrite)
{
    AmdMachine m("QB5107");
    amd::AmdBoard& b = m.Board();
    // Two bytes per entry for 354 entries. GetBiosProfile fills it with profile 0, and it is then
    // handed back to WriteBiosProfile.
    std::array<std::uint8_t, 354 * 2> view{};
    b.GetBiosProfile(0, view.data());
    EXPECT_EQ(b.GetBiosProfileText(0, 0), "Daily");
    // Before the mask is filled nothing reaches CMOS.
    m.parts.cmos->ClearDataWrites();
    b.WriteBiosProfile(0, view.data());
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty());

    // ASSERT stops the test here if the mask cannot be filled, since the profile write below
    // depends on it.
    ASSERT_TRUE(b.FillProfileMask());
    EXPECT_EQ(b.ProfileMask(),
              boards_test::QB5107Mask());

    b.WriteBiosProfile(1, view.data());
    EXPECT_EQ(m.parts.cmos->Byte(0x62), 0x82);  // the "Bench" profile's CPU NB code
}

TEST(QB5107, BiosItemsForward)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBiosItem(224), 10);
    // SetBiosItem returns 1 once the field is written; field 238 lives at CMOS byte 0x61.
    EXPECT_EQ(b.SetBiosItem(238, 0x85, true), 1);
    EXPECT_EQ(m.parts.cmos->Byte(0x61), 0x85);
    EXPECT_EQ(b.GetBiosItem(238), 0x85);
    std::uint8_t info[4] = {};
    // The info block carries the value in byte 0 and the CMOS offset in byte 2.
    b.GetBiosItemInfo(238, info);
    EXPECT_EQ(info[0], 0x85);
    EXPECT_EQ(info[2], 0x61);
    EXPECT_EQ(b.SetBiosItem(230, 1, true), 0);  // not in this BIOS's table
}

TEST(QB5107, ModesAndAlarmLimits)
{
    AmdMachine m("QB5107");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetPowerSavingMode(), 0);
    b.SetPowerSavingMode(2);
    EXPECT_EQ(b.GetPowerSavingMode(), 2);
    const std::uint64_t requests = m.Machine().GetTrace().Total();
    // On this board, applying the stored power-saving mode issues no request at all.
    b.ApplyPowerSavingMode();
    EXPECT_EQ(m.Machine().GetTrace().Total(), requests);
    EXPECT_EQ(b.GetOCMode(), 1);  // the Default preset before a stored mode is read
    b.SetOCMode(3);
    EXPECT_EQ(b.GetOCMode(), 3);
    // All five fan alarm limits start at 1000.
    for (int fan = 0; fan < 5; ++fan) EXPECT_EQ(b.GetFanAlarmLimit(fan), 1000);
    b.SetFanAlarmLimit(4, 700);
    EXPECT_EQ(b.GetFanAlarmLimit(4), 700);
    // Fans 5 and -1 are outside the five slots: the write is dropped, and reads give 0.
    b.SetFanAlarmLimit(5, 700);
    EXPECT_EQ(b.GetFanAlarmLimit(5), 0);
    EXPECT_EQ(b.GetFanAlarmLimit(-1), 0);
}
