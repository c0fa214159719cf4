/*
 * Checks the QB5122 board class across the versions it picks from the baseboard version text. Each
 * test builds a simulated AMD machine through AmdMachine with a version string, sets device
 * registers through m.Reg(device, register), and compares what the board reports or stores. The
 * areas covered are default option indices, read-back of regulator and clock codes, warning
 * windows, BIOS value lookups, info texts, monitor scaling, fan and phase controls, profile masks,
 * and the driver helper's choice of version. The machine's request trace proves that a call made
 * no request at all. Two helpers at the top map an item number to its default getter and let
 * consecutive cases of one version share a machine.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>
#include <tuple>

#include "AmdFixture.h"
#include "boards/amd/QB5122.h"
#include "platform/driver/SmbusUses.h"
#include "sim/profiles/Amd8xxProfiles.h"

// QB5122: one class for the model's versions, told apart by the baseboard
// version text ("5.0", "3.0", "1.0" and any other, "4.0" on its machine).
using amd_test::AmdMachine;
using amd_test::WithCpu;

namespace {

// Items 0 to 6 go to their own getters and 17 goes to the label lookup. Every other number, 18
// included, asks GetDefaultIndexByLabel(18).
int DefaultIndex(Mainboard& b, int item)
{
    switch (item) {
    case 0: return b.GetItem0DefaultIndex();
    case 1: return b.GetItem1DefaultIndex();
    case 2: return b.GetItem2DefaultIndex();
    case 3: return b.GetItem3DefaultIndex();
    case 4: return b.GetItem4DefaultIndex();
    case 5: return b.GetItem5DefaultIndex();
    case 6: return b.GetItem6DefaultIndex();
    case 17: return b.GetDefaultIndexByLabel(17);
    default: return b.GetDefaultIndexByLabel(18);
    }
}

void ExpectDefaults(Mainboard& b, std::initializer_list<std::pair<int, int>> defaults)
{
    // The item number is streamed into the failure message, so a mismatch names the entry that
    // failed.
    for (const auto& [item, index] : defaults) EXPECT_EQ(DefaultIndex(b, item), index) << "item " << item;
}

// Runs check on each case, on a machine of the case's version; one
// simulated machine at a time, so the cases come grouped by version.
template <typename Case, std::size_t N, typename Check>
void ForCasesByVersion(const Case (&cases)[N], Check check)
{
    std::unique_ptr<AmdMachine> machine;
    std::string version;
    for (const Case& c : cases) {
        // A machine is built only when none exists or the case's version differs from the previous
        // one. Consecutive cases of one version share it, so state left by one check is visible to
        // the next. For example, "5.0", "5.0", "3.0" builds two machines.
        if (!machine || version != c.version) {
            // Resetting first destroys the old machine before make_unique builds the new one.
            // Assigning make_unique straight to the pointer would construct the new machine while
            // the old one still exists.
            machine.reset();
            version = c.version;
            machine = std::make_unique<AmdMachine>("QB5122", AmdMachine::Prepare{}, version);
        }
        check(machine->Main(), c);
    }
}

}  // namespace

// The lists themselves, every version: ItemRowsTest.
TEST(QB5122, DefaultsPerVersion)
{
    // version is the text handed to AmdMachine, and boardVersion is what GetBoardVersion must
    // return. defaults pairs item numbers, as DefaultIndex takes them, with expected indices.
    struct Case {
        const char* version;
        int boardVersion;
        std::initializer_list<std::pair<int, int>> defaults;
    };
    const Case cases[] = {
        {"5.0", 5, {{0, 16}, {1, 0}, {2, 8}, {3, 6}, {4, 200}, {5, 8}, {6, 6}, {17, 64}, {18, 0}}},
        {"3.0", 1, {{0, 29}, {1, 61}, {2, 0}, {3, 0}, {4, 5}, {5, 0}, {6, 0}, {17, 64}, {18, 0}}},
        {"", 1, {{0, 0}, {1, 16}, {2, 16}, {3, 16}, {4, 0}, {5, 0}, {6, 0}, {17, 64}, {18, 0}}},
        {"1.0", 1, {{0, 0}, {1, 16}, {2, 16}, {3, 16}, {4, 0}, {5, 0}, {6, 0}, {17, 64}, {18, 0}}},
    };
    // Each case builds and destroys its own machine within one iteration. The "" and "1.0" rows
    // expect the same lists. Every row but "5.0" expects board version 1, and "3.0" differs from
    // them only in its lists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        AmdMachine m("QB5122", {}, c.version);
        ExpectDefaults(m.Main(), c.defaults);
        EXPECT_EQ(m.Main().GetBoardVersion(), c.boardVersion);
    }
}

TEST(QB5122, ReadBackPerVersion)
{
    {
        AmdMachine m("QB5122", {}, "4.0");
        Mainboard& b = m.Main();
        // Item 0 holds code 0x40 itself: a register just written reads back as written.
        b.SetItem0(16);
        EXPECT_EQ(m.Reg(0x20, 2), 0x40);
        EXPECT_EQ(b.GetItem0CurrentIndex(), 16);
        // Voltage values are in units of 10 microvolts: item 7's 75000 below is shown as "0.750
        // V", so 125000 here is 1.250 V.
        EXPECT_EQ(b.ReadItem0Value(), 125000);
        // Item 1 on device 0x60: 0x40 counts as 0, an odd code finds its even neighbour.
        m.Reg(0x60, 2) = 0x05;
        EXPECT_EQ(b.ReadItem1Value(), 120200);
        m.Reg(0x60, 2) = 0x40;
        // After 0x40 is written, item 1 reports index 16, the same index SetItem0(16) produced for
        // item 0.
        EXPECT_EQ(b.GetItem1CurrentIndex(), 16);
        // Items 7 and 8 read back their converters: 0x40 counts as code 0
        // (0.750 V, 1.103 V), a code just written reads as written.
        m.Reg(0x62, 3) = 0x40;
        EXPECT_EQ(b.ReadItem7Value(), 75000);
        EXPECT_EQ(b.GetItem7CurrentText(), "0.750 V");
        b.SetItem7(0);
        // Option 0 is stored as code 0x87, not 0x00. Its read-back is 5000 rather than the 75000
        // that 0x40 gave, yet the current index is still 0.
        EXPECT_EQ(m.Reg(0x62, 3), 0x87);
        EXPECT_EQ(b.ReadItem7Value(), 5000);
        EXPECT_EQ(b.GetItem7CurrentIndex(), 0);
        m.Reg(0x50, 1) = 0x40;
        EXPECT_EQ(b.ReadItem8Value(), 110300);
        b.SetItem8(15);
        // SetItem8 stores the index itself, 15, in device 0x50 register 1.
        EXPECT_EQ(m.Reg(0x50, 1), 15);
        EXPECT_EQ(b.ReadItem8Value(), 146800);
        EXPECT_EQ(b.GetItem8CurrentIndex(), 15);
        // Item 6 is the HT link speed (code 0x0B), item 5 the memory clock (M 24, D 1).
        EXPECT_EQ(b.ReadItem6Value(), 2000);
        EXPECT_EQ(b.GetItem6CurrentText(), "2000 MHz");
        // Option 0 of item 6 is "200 MHz", while the power-on code 0x0B reads as 2000 MHz.
        EXPECT_EQ(b.GetItem6OptionText(0), "200 MHz");
        EXPECT_EQ(b.ReadItem5Value(), 400);
        EXPECT_EQ(b.GetItem5CurrentIndex(), 8);
        EXPECT_EQ(b.GetItem5CurrentText(), "400 MHz");
        EXPECT_EQ(b.GetItem5OptionText(36), "1333 MHz");
        // Index 36 is item 5's last option here. Index 37 lies past it and yields an empty text
        // instead of failing.
        EXPECT_EQ(b.GetItem5OptionText(37), "");
        // The read-only items write nothing.
        const std::uint64_t requests = m.Machine().GetTrace().Total();
        b.SetItem5(3);
        b.SetItem6(3);
        b.SetItem0(79);
        EXPECT_EQ(m.Machine().GetTrace().Total(), requests);
        // A clock the list does not know, and a failed read, show 0 MHz.
        auto* registers = dynamic_cast<sim::RamRegion*>(m.Machine().FindMemory(sim::kQB5122FrequencyRegisters));
        // dynamic_cast yields null when the frequency registers are not a RamRegion. ASSERT stops
        // the test there rather than dereferencing null.
        ASSERT_NE(registers, nullptr);
        // Byte 2 carries the multiplier, and 0x7F is a value the clock list does not hold, so the
        // read is 0 MHz.
        registers->Bytes()[2] = 0x7F;
        EXPECT_EQ(b.ReadItem5Value(), 0);
        registers->Bytes()[1] = 0x00;
        // Byte 1 carries D, so clearing it gives D 0. 0xA6 masked with 0x7F is 0x26, which is 38.
        registers->Bytes()[2] = 0xA6;  // bit 7 is no part of the multiplier: 38 at D 0
        EXPECT_EQ(b.ReadItem5Value(), 1267);
        // Failing reads over that single address makes the whole read fail. The expected text " 0
        // MHz" has a leading space that "400 MHz" lacks, and it must match exactly.
        m.Machine().GetFaults().FailRange(sim::RequestKind::MemoryRead, sim::kQB5122FrequencyRegisters,
                                          sim::kQB5122FrequencyRegisters);
        EXPECT_EQ(b.ReadItem5Value(), 0);
        EXPECT_EQ(b.GetItem5CurrentText(), " 0 MHz");
    }
    {
        AmdMachine m("QB5122", {}, "3.0");
        Mainboard& b = m.Main();
        // Codes sharing a voltage: the first option holding it is current.
        m.Reg(0x20, 2) = 0x03;
        EXPECT_EQ(b.ReadItem0Value(), 122700);
        EXPECT_EQ(b.GetItem0CurrentIndex(), 30);
        // SetItem0(31) stores 0x03 as well, yet 0x03 reads back as option 30. Option 31 can be
        // written but is never reported as current.
        b.SetItem0(31);
        EXPECT_EQ(m.Reg(0x20, 2), 0x03);
        // 0x40 is no code of this list: it counts as 0.
        m.Reg(0x20, 2) = 0x40;
        // Index 29 is also version 3's item-0 default in DefaultsPerVersion.
        EXPECT_EQ(b.GetItem0CurrentIndex(), 29);
        // Item 6 yields its code; setting it changes what item 2 reads.
        b.SetItem6(5);
        // On this version item 6 reads back its raw code, 5, while its texts carry the voltage.
        // Option text 5 equals the current text.
        EXPECT_EQ(b.ReadItem6Value(), 5);
        EXPECT_EQ(b.GetItem6CurrentIndex(), 5);
        EXPECT_EQ(b.GetItem6CurrentText(), "1.311 V");
        EXPECT_EQ(b.GetItem6OptionText(5), "1.311 V");
        EXPECT_EQ(b.ReadItem2Value(), 120033);
        m.Reg(0x50, 2) = 0x20;  // no code of item 6: its first code
        EXPECT_EQ(b.ReadItem6Value(), 0);
        // Item 3 is the low nibble of device 0x50 register 1.
        m.Reg(0x50, 1) = 0xA0;
        b.SetItem3(9);
        // SetItem3 keeps the high nibble 0xA and replaces the low one, so 0xA0 with index 9
        // becomes 0xA9.
        EXPECT_EQ(m.Reg(0x50, 1), 0xA9);
        EXPECT_EQ(b.ReadItem3Value(), 129300);
        b.SetItem4(4);
        // SetItem4(4) stores 0x00 in device 0x20 register 3, which reads back as 147300. Item 5
        // still reads the 400 MHz memory clock.
        EXPECT_EQ(m.Reg(0x20, 3), 0x00);
        EXPECT_EQ(b.ReadItem4Value(), 147300);
        EXPECT_EQ(b.ReadItem5Value(), 400);
    }
    {
        AmdMachine m("QB5122", {}, "5.0");
        Mainboard& b = m.Main();
        // On version 5, items 5 and 6 sit on device 0x2A, in registers 2 and 1, item 2 on its
        // register 3, and item 3 on device 0x20 register 3.
        b.SetItem5(8);
        EXPECT_EQ(m.Reg(0x2A, 2), 0x00);
        EXPECT_EQ(b.ReadItem5Value(), 122800);
        EXPECT_EQ(b.GetItem5CurrentText(), "1.228 V");
        EXPECT_EQ(b.GetItem5OptionText(0), "0.828 V");
        b.SetItem6(0);
        EXPECT_EQ(m.Reg(0x2A, 1), 0x46);
        // Like version 3's item 6, version 5's item 6 reads back the raw code 0x46, while its text
        // shows "0.930 V".
        EXPECT_EQ(b.ReadItem6Value(), 0x46);
        EXPECT_EQ(b.GetItem6CurrentIndex(), 0);
        EXPECT_EQ(b.GetItem6CurrentText(), "0.930 V");
        b.SetItem4(300);
        // Item 4 goes to the Super I/O's voltage level 2 rather than to an SMBus register. Level
        // 300 reads back as 216666.
        EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 300);
        EXPECT_EQ(b.ReadItem4Value(), 216666);
        // Rewriting config registers 0xF2 and 0xF3 of unit 0x0B leaves the read at 216666, so item
        // 4's read-back does not come from those two registers.
        m.parts.superIo->SetConfigRegister(0x0B, 0xF2, 0xFF);
        m.parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x04);
        EXPECT_EQ(b.ReadItem4Value(), 216666);
        b.SetItem2(8);
        EXPECT_EQ(m.Reg(0x2A, 3), 0x00);
        b.SetItem3(0);
        EXPECT_EQ(m.Reg(0x20, 3), 0x46);
        // No physical-memory read on version 5.
        const std::uint64_t before = m.Machine().GetTrace().Count(sim::RequestKind::MemoryRead);
        b.GetItem5CurrentText();
        EXPECT_EQ(m.Machine().GetTrace().Count(sim::RequestKind::MemoryRead), before);
    }
}

TEST(QB5122, WindowsPerVersion)
{
    // index is the option index, kind the second argument of IsNotRecommended, and notRecommended
    // the expected answer.
    struct Case {
        const char* version;
        int index;
        int kind;
        bool notRecommended;
    };
    // Most adjacent rows straddle one edge of a window. For example, on 5.0 kind 1 flags options 4
    // and 54 but not 5 and 53, so options 5 through 53 lie inside. The rows stay grouped by
    // version, so ForCasesByVersion builds exactly four machines.
    const Case cases[] = {
        // Version 5 at VID 24: item 0 (82800, 144800), item 1 from 1.662 V.
        {"5.0", 4, 1, true},     {"5.0", 5, 1, false},    {"5.0", 53, 1, false},  {"5.0", 54, 1, true},
        {"5.0", 10, 2, false},   {"5.0", 11, 13, true},   {"5.0", 4, 3, true},    {"5.0", 5, 14, false},
        {"5.0", 38, 3, false},   {"5.0", 39, 14, true},   {"5.0", 3, 4, true},    {"5.0", 4, 15, false},
        {"5.0", 27, 4, false},   {"5.0", 28, 15, true},   {"5.0", 174, 5, true},  {"5.0", 175, 5, false},
        {"5.0", 259, 5, false},  {"5.0", 260, 5, true},   {"5.0", 3, 18, true},   {"5.0", 4, 18, false},
        {"5.0", 35, 18, false},  {"5.0", 36, 18, true},   {"5.0", 1, 19, true},   {"5.0", 2, 19, false},
        {"5.0", 32, 19, false},  {"5.0", 33, 19, true},   {"5.0", 58, 6, true},   {"5.0", 59, 16, false},
        {"5.0", 15, 7, false},   {"5.0", 0, 8, false},    {"5.0", 0, 12, false},
        // Version 3 (B3 = 1.076 V).
        {"3.0", 28, 1, true},    {"3.0", 29, 1, false},   {"3.0", 91, 1, false},  {"3.0", 92, 1, true},
        {"3.0", 100, 1, true},   {"3.0", 101, 1, false},  {"3.0", 115, 1, false}, {"3.0", 116, 1, true},
        {"3.0", 55, 2, true},    {"3.0", 56, 13, false},  {"3.0", 68, 2, false},  {"3.0", 69, 13, true},
        {"3.0", 5, 3, false},    {"3.0", 6, 14, true},    {"3.0", 8, 4, false},   {"3.0", 9, 15, true},
        {"3.0", 9, 5, false},    {"3.0", 10, 5, true},    {"3.0", 0, 18, false},  {"3.0", 36, 18, false},
        {"3.0", 5, 19, false},   {"3.0", 6, 19, true},    {"3.0", 70, 16, true},
        // Other versions.
        {"4.0", 0, 1, false},    {"4.0", 78, 1, false},   {"4.0", 10, 2, true},   {"4.0", 11, 13, false},
        {"4.0", 18, 2, false},   {"4.0", 19, 13, true},   {"4.0", 10, 3, true},   {"4.0", 11, 14, false},
        {"4.0", 21, 3, false},   {"4.0", 22, 14, true},   {"4.0", 9, 4, true},    {"4.0", 10, 15, false},
        {"4.0", 22, 4, false},   {"4.0", 23, 15, true},   {"4.0", 3, 5, false},   {"4.0", 4, 5, true},
        {"4.0", 0, 5, false},    {"4.0", 4, 18, false},   {"4.0", 0, 19, false},  {"4.0", 5, 19, false},
        {"1.0", 19, 2, true},    {"1.0", 0, 1, false},
    };
    // The lambda receives the board of the machine shared by all cases of the current version.
    ForCasesByVersion(cases, [](Mainboard& b, const Case& c) {
        EXPECT_EQ(b.IsNotRecommended(c.index, c.kind), c.notRecommended)
            << c.version << " " << c.index << " kind " << c.kind;
    });
}

TEST(QB5122, Version5WindowsFollowTheProcessor)
{
    // The engineering sample and VID 24 build the same item-0 list and window; item 1's differ.
    std::vector<int> sampleList;
    std::vector<bool> sampleWindow;
    {
        // The processor keeps VID 24 but carries the engineering-sample name, and version 5 builds
        // its item lists from the processor.
        AmdMachine sample("QB5122", WithCpu(24, "AMD Engineering Sample"), "5.0");
        // The list is copied into sampleList before the sample machine is destroyed at the end of
        // the block. The comparison with vid24 therefore uses a saved copy.
        sampleList = sample.Board().ItemList(0).values;
        for (int n : {4, 5, 53, 54}) sampleWindow.push_back(sample.Main().IsNotRecommended(n, 1));
        // Item 1 option 5 is 1.485 V, option 6 1.520 V.
        EXPECT_FALSE(sample.Main().IsNotRecommended(5, 2));
        EXPECT_TRUE(sample.Main().IsNotRecommended(6, 2));
    }
    // vid24 is built only after the sample's block has ended, so the two machines never coexist.
    AmdMachine vid24("QB5122", WithCpu(24), "5.0");
    EXPECT_EQ(vid24.Board().ItemList(0).values, sampleList);
    // Options 4 and 54 are flagged and 5 and 53 are not, the same edges as the VID-24 rows in
    // WindowsPerVersion.
    EXPECT_EQ(sampleWindow, (std::vector<bool>{true, false, false, true}));
    std::vector<bool> window;
    for (int n : {4, 5, 53, 54}) window.push_back(vid24.Main().IsNotRecommended(n, 1));
    EXPECT_EQ(window, sampleWindow);
    // Item 1 option 10 is 1.660 V, 11 1.695 V.
    EXPECT_FALSE(vid24.Main().IsNotRecommended(10, 2));
    EXPECT_TRUE(vid24.Main().IsNotRecommended(11, 2));
    // VID 13: item 0 window (95300, 157300), item 1 from 1.562 V; found afresh at each call.
    vid24.SetPstate(14, 0, 13, 32);
    // After the P-state change, the same board object gives new edges without being rebuilt. 94800
    // falls below 95300 and is flagged, while 96800 is inside. For item 1, 155500 is under 1.562 V
    // and passes, while 159000 is over it and is flagged.
    EXPECT_TRUE(vid24.Main().IsNotRecommended(10, 1));   // 94800
    EXPECT_FALSE(vid24.Main().IsNotRecommended(11, 1));  // 96800
    EXPECT_FALSE(vid24.Main().IsNotRecommended(7, 2));   // 155500
    EXPECT_TRUE(vid24.Main().IsNotRecommended(8, 2));    // 159000
}

TEST(QB5122, BiosValuesPerVersion)
{
    struct Case {
        const char* version;
        int biosItem;
        std::uint8_t value;
        int index;
    };
    // 231 on 5.0 maps 0xC0 to 0 and 0xC3 to 3, and 238 maps 0x80 and 0x81 to the consecutive
    // options 16 and 17. A value a list does not hold also yields 0, so an expected 0 does not by
    // itself show a match.
    const Case cases[] = {
        {"5.0", 231, 0xC0, 0},  {"5.0", 231, 0xC3, 3},  {"5.0", 232, 0x00, 8},  {"5.0", 232, 0x48, 0},
        {"5.0", 234, 0x01, 7},  {"5.0", 235, 0x40, 0},  {"5.0", 235, 0x05, 0},  {"5.0", 236, 0x3F, 71},
        {"5.0", 238, 0x80, 16}, {"5.0", 238, 0x81, 17}, {"5.0", 233, 0x00, 0},  {"5.0", 237, 0x00, 0},
        {"3.0", 235, 0x01, 5},  {"3.0", 235, 0x40, 4},  {"3.0", 236, 0x40, 0},  {"3.0", 236, 15, 15},
        {"3.0", 238, 0x00, 0},  {"3.0", 231, 0x00, 0},  {"3.0", 232, 0x03, 0},  {"4.0", 235, 34, 33},
        {"4.0", 236, 0x05, 5},  {"4.0", 233, 0x00, 0},
    };
    ForCasesByVersion(cases, [](Mainboard& b, const Case& c) {
        // The unary plus promotes the uint8_t so the message prints a number rather than a
        // character.
        EXPECT_EQ(b.GetIndexOfBiosValue(c.biosItem, c.value), c.index)
            << c.version << " " << c.biosItem << " " << +c.value;
    });
}

TEST(QB5122, TextsPerVersion)
{
    struct Case {
        const char* version;
        std::map<int, std::string> texts;
    };
    // Texts every version must report. Each case's map adds its version's own entries.
    const std::map<int, std::string> common = {
        {0, "AMD"},  {1, ""},          {3, "AMD"},          {5, "Fintek"}, {7, ""},  {8, "Base Clock"},
        {9, "CPU VCore"}, {13, "DRAM Voltage"}, {17, ""}, {19, ""}, {20, ""}, {21, "CPU Fan"},
        {22, "System Fan1"}, {23, "System Fan2"}, {24, ""}, {31, ""}, {33, ""}, {34, "CPU"}, {35, "System"},
        {36, ""},    {38, ""}};
    const Case cases[] = {
        {"5.0",
         {{2, "870"}, {4, "SB710"}, {6, "F71889ED"}, {10, "CPU NB"}, {11, "NB Voltage"}, {12, "CPU DDR-PHY"},
          {14, ""}, {15, "SB Voltage"}, {16, "HT Link Volgate"}, {18, ""}, {26, "CPU"}, {32, ""}, {37, ""}}},
        {"1.0",
         {{2, "770"}, {4, "SB710"}, {6, "F71889F"}, {10, "CPU NB"}, {11, "NB Voltage"}, {12, "SB Voltatge"},
          {14, ""}, {15, "HT Link Voltage"}, {16, ""}, {18, ""}, {26, ""}, {32, ""}, {37, "yes"}}},
        {"3.0",
         {{2, "870"}, {4, "SB850"}, {6, "F71889ED"}, {10, "CPU NB"}, {11, "NB Voltage"}, {12, "SB Voltage"},
          {14, ""}, {15, ""}, {16, "HT Link Volgate"}, {18, ""}, {26, "CPU"}, {37, ""}}},
        // "1." comes before "3." in the text table only.
        {"3.1.0", {{2, "770"}, {12, "SB Voltatge"}, {37, "yes"}}},
        {"4.0",
         {{2, "870"}, {4, "SB850"}, {6, "F71889ED"}, {10, ""}, {11, ""}, {12, ""}, {14, "DDR VREF / NB"},
          {15, ""}, {16, "HT Link Speed"}, {18, "NB Voltage"}, {26, "CPU"}, {37, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        AmdMachine m("QB5122", {}, c.version);
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardId(), 5122);
        for (const auto& [index, text] : common) EXPECT_EQ(b.GetInfoString(index), text) << index;
        for (const auto& [index, text] : c.texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
        // Info string 32 is non-empty only on 3.0 and 4.0. "3.1.0" counts as neither for the
        // texts, so its string 32 must be empty.
        const bool ledMenu = std::string(c.version) == "3.0" || std::string(c.version) == "4.0";
        EXPECT_EQ(!b.GetInfoString(32).empty(), ledMenu);
    }
    // A text with "1." and "3.": the items are version 3's.
    AmdMachine both("QB5122", {}, "3.1.0");
    EXPECT_EQ(both.Board().ItemList(0).Count(), 152);
}

TEST(QB5122, MonitorFansAndSwitches)
{
    // fiveVolts is compared as text after "%2.3f" formatting, so only the first three decimals
    // matter. The 12 V and core readings are compared with float tolerance.
    struct Case {
        const char* version;
        const char* fiveVolts;
        float twelveVolts;
        float vcore;
        int fan1;
        int fan2;
    };
    // The core at the regulator's power-on output for the VID-24 processor
    // (version 5: code 0x80, 1.068 V; version 3: code 0x00, 1.226 V; the
    // others its VID voltage, 1.250 V), read 3 mV lower in 8 mV steps.
    const Case cases[] = {
        {"5.0", "5.255", 11.0f, 1.064f, 1500, 0},
        {"3.0", "5.700", 11.05f, 1.224f, 1500, 0},
        {"4.0", "5.700", 11.05f, 1.248f, 1500, 0},
        // "1." boards count system fan 1 on 0xC0 and fan 2 on 0xB0.
        {"1.0", "5.700", 11.05f, 1.248f, 0, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        AmdMachine m("QB5122", {}, c.version);
        Mainboard& b = m.Main();
        // Both inputs get the same 125 counts, 8 mV each. The versions differ only in scaling:
        // 5.255 V on version 5 against 5.700 V on the others.
        m.parts.superIo->Monitor(0x22) = 125;  // 1000 mV
        m.parts.superIo->Monitor(0x23) = 125;
        EXPECT_EQ(board::Format("%2.3f", b.GetMonitor5V()), c.fiveVolts);
        EXPECT_FLOAT_EQ(b.GetMonitor12V(), c.twelveVolts);
        // Worked for 3.0: 1.226 − 0.003 = 1.223 V, which is 152.9 steps, rounded to 153, and 153 ×
        // 8 mV is 1.224 V.
        EXPECT_FLOAT_EQ(b.GetMonitorVcore(), c.vcore);
        // No temperature input is set, and every version reports 40.
        EXPECT_EQ(b.GetCpuTemperature(), 40);
        EXPECT_EQ(b.GetSystemFan1Speed(), c.fan1);
        EXPECT_EQ(b.GetSystemFan2Speed(), c.fan2);
        EXPECT_EQ(b.GetSystemFan3Speed(), 0);
        EXPECT_EQ(b.GetSystemFan3SpeedText(), "");
        b.SetSystemFan1Level(0);
        // Level 0 writes 127 to monitor register 0xB3, and fan 2's level 2 then reads back as duty
        // 1.
        EXPECT_EQ(m.parts.superIo->Monitor(0xB3), 127);
        b.SetSystemFan2Level(2);
        EXPECT_EQ(b.GetSystemFan2Duty(), 1);

        b.SetCpuPhaseLed(true);
        EXPECT_EQ(b.GetCpuPhaseLed(), 1);
        // Both low bytes, 0xA4 and 0x20, read as mode 0.
        for (std::uint32_t low : {0xA4u, 0x20u}) {
            m.SetPsi(0x2F010000u | low);
            EXPECT_EQ(b.GetCpuPhaseMode(), 0) << low;
        }
        // A clear low byte reads as mode 1 with a phase count of 1.
        m.SetPsi(0x2F010000);
        EXPECT_EQ(b.GetCpuPhaseMode(), 1);
        EXPECT_EQ(b.GetCpuPhaseCount(), 1);
        b.SetCpuPhaseMode(0);
        // Setting mode 0 writes 0xA4 into the low byte and keeps 0x2F0100 above it. The phase
        // count follows to 0.
        EXPECT_EQ(m.Psi(), 0x2F0100A4u);
        EXPECT_EQ(b.GetCpuPhaseCount(), 0);
        EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
        EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
    }
}

TEST(QB5122, ProfileMasksAndOneButtonFlags)
{
    // mask5 is copied out before the version-5 machine is destroyed, while mask3 below is a
    // reference valid only while three lives.
    std::array<std::uint8_t, 256> mask5{};
    {
        AmdMachine five("QB5122", {}, "5.0");
        ASSERT_TRUE(five.Main().FillProfileMask());
        mask5 = five.Board().ProfileMask();
        EXPECT_TRUE(five.Main().HasOCWispSwitch());
        EXPECT_TRUE(five.Main().IsOCWispSwitchReady());
        // Version 5 follows the button's pin (GPIO port 0 pin 2).
        EXPECT_TRUE(five.Main().IsOCWispButtonOff());
        five.parts.superIo->SetStrap(0, 0x01);
        EXPECT_FALSE(five.Main().IsOCWispButtonOff());
    }
    AmdMachine three("QB5122", {}, "3.0");
    ASSERT_TRUE(three.Main().FillProfileMask());
    const auto& mask3 = three.Board().ProfileMask();
    const std::tuple<int, std::uint8_t, std::uint8_t> differing[] = {
        {0x90, 0x00, 0xFF}, {0xF3, 0xFF, 0x7F}, {0xF4, 0xFF, 0x00}, {0xF9, 0xFF, 0x00}, {0xFA, 0x1F, 0x00}};
    for (const auto& [index, v5, other] : differing) {
        EXPECT_EQ(mask5[static_cast<std::size_t>(index)], v5) << index;
        EXPECT_EQ(mask3[static_cast<std::size_t>(index)], other) << index;
    }
    for (int i = 0; i < 256; ++i) {
        // The masks agree everywhere except 0x90 and 0xF3 through 0xFA. Five of those nine bytes
        // have their values checked above.
        const bool differs = i == 0x90 || (i >= 0xF3 && i <= 0xFA);
        EXPECT_EQ(mask5[static_cast<std::size_t>(i)] != mask3[static_cast<std::size_t>(i)], differs) << i;
    }
    // Version-3 bytes on both sides of run edges, such as 0x0F at 0x00 and 0x10 at 0xFF.
    const std::pair<int, std::uint8_t> bytes[] = {
        {0x0F, 0x00}, {0x10, 0xFF}, {0x2D, 0xFF}, {0x2E, 0x00}, {0x36, 0x00}, {0x37, 0xFF}, {0x3D, 0xFF},
        {0x3E, 0x00}, {0x40, 0xFF}, {0x57, 0xFF}, {0x58, 0x00}, {0x5A, 0xFF}, {0x5D, 0xFF}, {0x5E, 0x00},
        {0x60, 0x00}, {0x61, 0xFF}, {0x6E, 0xFF}, {0x6F, 0x00}, {0x70, 0xFF}, {0x74, 0xFF}, {0x75, 0x00},
        {0x76, 0xFF}, {0x77, 0x00}, {0x78, 0xFF}, {0x7B, 0xFF}, {0x7C, 0x00}, {0x80, 0xFF}, {0x8F, 0xFF},
        {0x91, 0xFF}, {0xE2, 0xFF}, {0xE3, 0x00}, {0xE4, 0xFF}, {0xE7, 0xFF}, {0xE8, 0x00}, {0xE9, 0xFF},
        {0xF2, 0xFF}, {0xFB, 0x00}, {0xFF, 0x00}};
    for (const auto& [index, value] : bytes) EXPECT_EQ(mask3[static_cast<std::size_t>(index)], value) << index;

    // Through the filled mask the profile reaches CMOS.
    std::array<std::uint8_t, 354 * 2> view{};
    // The buffer holds 354 entries of two bytes each. It is read from profile 1 and written back
    // unchanged, after which CMOS byte 0x62 must hold 0x82.
    three.Main().GetBiosProfile(1, view.data());
    three.Main().WriteBiosProfile(1, view.data());
    EXPECT_EQ(three.parts.cmos->Byte(0x62), 0x82);

    // The other versions always read off.
    EXPECT_TRUE(three.Main().HasOCWispSwitch());
    // Strap 0x01 turned version 5's button on, but here both 0x01 and 0x05 still read as off.
    three.parts.superIo->SetStrap(0, 0x01);
    EXPECT_TRUE(three.Main().IsOCWispButtonOff());
    three.parts.superIo->SetStrap(0, 0x05);
    EXPECT_TRUE(three.Main().IsOCWispButtonOff());
}

// The driver helper serves a QB5122 the chips of the version its code picks
// from the same baseboard text.
TEST(QB5122, TheHelperTellsTheVersionAsTheBoardDoes)
{
    using Version = QB5122::Version;
    // text is the baseboard text, version what VersionOf must return, and served what the driver
    // helper must return.
    const struct {
        const char* text;
        Version version;
        const char* served;
    } cases[] = {
        {"5.0", Version::Five, "5"},   {"V5.1", Version::Five, "5"},   {"3.5.", Version::Five, "5"},
        {"3.0", Version::Three, "3"},  {"1.0", Version::Other, "other"}, {"4.0", Version::Other, "other"},
        {"", Version::Other, "other"}, {"5", Version::Other, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QB5122::VersionOf(c.text), c.version);
        EXPECT_EQ(platform::driver::SmbusBoardVersion("QB5122", c.text), c.served);
    }
    // Another model gets an empty string even with the text "5.0".
    EXPECT_EQ(platform::driver::SmbusBoardVersion("QB5136", "5.0"), "");
}
