/*
 * Checks the QB5134's adjustable items on a simulated machine: option tables, chip writes and
 * reads, the DDR VREF shift, the core voltage offset and the recommendation windows. AddRun
 * rebuilds the expected tables from runs of (value, code) pairs, and these are compared entry by
 * entry with X58Board::ItemList. Most cases build a fresh machine and preset a register to 0x77,
 * so that a missing write shows. Within one machine, readings depend on earlier reads: the VREF
 * items follow the last DRAM reading. Values are in units of 10 µV.
 */
#include <vector>

#include "boards/intel_core2_x58/X58Fixture.h"

// The adjustable items of QB5134 on its machine.
namespace x58_test {
namespace {

using pch_test::AllBefore;
using pch_test::CountOf;
using pch_test::IsCmosWrite;
using pch_test::IsSmbusWrite;

// One expected option: the value in 10 µV and the register code that selects it.
struct Option {
    int value;
    int code;
};

// A run of codes from first by step, values from value by valueStep.
void AddRun(std::vector<Option>& list, int count, int code, int codeStep, int value, int valueStep)
{
    for (int k = 0; k < count; ++k) list.push_back({value + k * valueStep, code + k * codeStep});
}

TEST(QB5134Items, ListsAsTheBoardBuildsThem)
{
    X58Machine m("QB5134");
    intel_x58::X58Board& b = m.Board();
    std::vector<Option> qpi, pll, ioh, dram, vref;
    // QPI has 16 falling codes from 0xD0 to 0xC1 below 1.200 V, code 0 at 1.200 V, and 40 rising
    // codes from 0x81 to 0xA8 above it. That makes 57 options, so its maximum index is 56.
    AddRun(qpi, 16, 0xD0, -1, 88000, 2000);
    AddRun(qpi, 1, 0x00, 0, 120000, 0);
    AddRun(qpi, 40, 0x81, 1, 121000, 1000);
    AddRun(pll, 16, 0x50, -1, 100000, 5000);
    AddRun(pll, 64, 0x00, 1, 180000, 1000);
    AddRun(ioh, 16, 0x50, -1, 30000, 5000);
    AddRun(ioh, 64, 0x00, 1, 110000, 1000);
    // DRAM has 30 codes from 0x9E down to 0x81 for 1.200 to 1.490 V, then codes 0 to 70 for 1.500
    // to 2.200 V, 101 options in all.
    AddRun(dram, 30, 0x9E, -1, 120000, 1000);
    AddRun(dram, 71, 0x00, 1, 150000, 1000);
    // VREF codes 0x3F down to 0 spread values from 51400 to 75000 using integer division. Index 3
    // (code 60) is 51400 + 70800 / 63 = 52523. Codes 0x41 to 0x50 continue from 76800 in steps of
    // 1880, and items 7 to 10 share this table.
    for (int c = 0x3F; c >= 0; --c) vref.push_back({51400 + (63 - c) * 23600 / 63, c});
    AddRun(vref, 16, 0x41, 1, 76800, 1880);
    const std::pair<int, const std::vector<Option>*> lists[] = {{1, &qpi}, {2, &pll}, {3, &ioh}, {4, &dram},
                                                                {7, &vref}, {8, &vref}, {9, &vref}, {10, &vref}};
    for (const auto& [item, list] : lists) {
        const intel_pch::OptionTable& table = b.ItemList(item);
        ASSERT_EQ(table.Count(), static_cast<int>(list->size())) << item;
        ASSERT_EQ(table.codes.size(), list->size()) << item;
        for (std::size_t k = 0; k < list->size(); ++k) {
            EXPECT_EQ(table.values[k], (*list)[k].value) << item << " option " << k;
            EXPECT_EQ(table.codes[k], (*list)[k].code) << item << " option " << k;
        }
    }
    EXPECT_EQ(vref[3].value, 52523);
    EXPECT_EQ(vref[62].value, 74625);
    // Item 0 has values but no codes: 193 options from 90000 in steps of 625, applied as an offset
    // to the VID rather than by code.
    const intel_pch::OptionTable& vcore = b.ItemList(0);
    ASSERT_EQ(vcore.Count(), 193);
    EXPECT_TRUE(vcore.codes.empty());
    for (int k = 0; k < 193; ++k) EXPECT_EQ(vcore.Value(k), 90000 + 625 * k) << k;

    pch_test::ItemOps items = m.Items();
    const int maxima[11] = {192, 56, 79, 79, 100, 0, 0, 79, 79, 79, 79};
    for (int item = 0; item <= 10; ++item) EXPECT_EQ(items.MaxIndex(item), maxima[item]) << item;
    const int defaults[] = {-1, 16, 16, 16, 30};
    for (int item = 1; item <= 4; ++item) EXPECT_EQ(items.DefaultIndex(item), defaults[item]) << item;
    EXPECT_EQ(m.Main().GetDefaultIndexByLabel(0), 63);
    EXPECT_EQ(m.Main().GetDefaultIndexByLabel(17), 63);
    // Item 5 has no options, so its default index is 0 and its option 0 has no text.
    EXPECT_EQ(m.Main().GetItem5DefaultIndex(), 0);
    EXPECT_EQ(items.OptionText(1, 16), "1.200 V");
    // Index 57 is one past QPI's last option and -1 is below the first; both give empty text.
    EXPECT_EQ(items.OptionText(1, 57), "");
    EXPECT_EQ(items.OptionText(1, -1), "");
    EXPECT_EQ(items.OptionText(5, 0), "");
}

TEST(QB5134Items, ChipItemsWriteTheirCodeAndRecordNothing)
{
    struct Case {
        int item;
        int index;
        std::uint8_t address;
        std::uint8_t reg;
        std::uint8_t code;
    };
    // The expected codes follow from the tables. Item 2 index 79 is its last rising code, 63
    // (0x3F); item 3 index 15 is 0x50 - 15 = 0x41; item 4 index 100 is code 70 (0x46). Items 7 to
    // 9 share chip 0x22 on registers 1 to 3.
    const Case cases[] = {{1, 0, 0x2A, 0x01, 0xD0}, {2, 79, 0x24, 0x02, 0x3F}, {3, 15, 0x2A, 0x02, 0x41},
                          {4, 100, 0x50, 0x01, 0x46}, {7, 0, 0x22, 0x01, 0x3F}, {8, 79, 0x22, 0x02, 0x50},
                          {9, 63, 0x22, 0x03, 0x00}};
    for (const Case& c : cases) {
        X58Machine m("QB5134");
        // The preset 0x77 makes the check fail if no write happens.
        m.Dac(c.address, c.reg) = 0x77;
        m.Items().Set(c.item, c.index);
        EXPECT_EQ(m.Dac(c.address, c.reg), c.code) << c.item;
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u) << c.item;
    }
    X58Machine m("QB5134");
    m.Items().Set(10, 5);
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsSmbusWrite), 0u) << "item 10 has no chip";
}

TEST(QB5134Items, ChipItemsReadTheirCode)
{
    X58Machine m("QB5134");
    pch_test::ItemOps items = m.Items();
    m.Dac(0x2A, 0x01) = 0x40;
    EXPECT_EQ(items.Read(1), 120000) << "0x40 stands for code 0";
    m.Dac(0x2A, 0x01) = 0x7F;
    // A register value that is not a code of the item falls back to option 0.
    EXPECT_EQ(items.Read(1), 88000) << "no such code: option 0";
    m.Dac(0x24, 0x02) = 0x40;
    EXPECT_EQ(items.Read(2), 100000) << "item 2 takes 0x40 as read: no option";
    m.Dac(0x24, 0x02) = 0x00;
    // Code 0 is item 2's option 16, at 180000.
    EXPECT_EQ(items.CurrentText(2), "1.800 V");
    m.Dac(0x22, 0x02) = 0x40;
    // Item 8 also reads 0x40 as code 0, which is option 63.
    EXPECT_EQ(items.CurrentIndex(8), 63);
    // Item 10 has no chip, so both its reading and its index are 0.
    EXPECT_EQ(items.Read(10), 0);
    EXPECT_EQ(items.CurrentIndex(10), 0);
}

TEST(QB5134Items, VrefShiftFollowsTheDramReading)
{
    X58Machine m("QB5134");
    pch_test::ItemOps items = m.Items();
    EXPECT_EQ(items.OptionText(7, 63), "0.750 V") << "no shift before the first DRAM read";
    // Code 0x0F is DRAM index 45 at 165000, so the shift is (165000 - 150000) / 2 = 7500. Item 7's
    // option 63 rises from 75000 to 82500, and item 9's option 0 from 51400 to 58900.
    m.Dac(0x50, 0x01) = 0x0F;  // 1.650 V
    EXPECT_EQ(items.CurrentText(4), "1.650 V");
    EXPECT_EQ(m.Board().VrefShift(), 7500);
    EXPECT_EQ(items.OptionText(7, 63), "0.825 V");
    EXPECT_EQ(items.OptionText(9, 0), "0.589 V");
    EXPECT_EQ(items.CurrentText(10), "0.075 V") << "item 10 shows the shift alone";
    // Code 0x81 is index 29 at 149000, which gives a shift of -500 and 74500 for option 63.
    m.Dac(0x50, 0x01) = 0x81;  // 1.490 V
    EXPECT_EQ(items.CurrentIndex(4), 29);
    EXPECT_EQ(items.OptionText(7, 63), "0.745 V");
    // Only the read matters here: 120000 gives (120000 - 150000) / 2 = -15000.
    m.Dac(0x50, 0x01) = 0x9E;  // 1.200 V
    items.Read(4);
    EXPECT_EQ(m.Board().VrefShift(), -15000);
}

TEST(QB5134Items, CoreVoltageIsAnOffsetToTheVid)
{
    struct Case {
        std::uint8_t vid;
        int index;
        std::uint8_t code;
    };
    // The VID code maps to 160000 - (code - 2) × 625, so 0x2A is 135000. Index 96 (150000) is
    // +15000, which is 24 steps with 0x80 set for a rise: 0x98. Index 192 is +75000, giving 0xF8.
    // From VID 0x02, index 0 is -70000, or 112 steps: 0x70. Index 72 equals the VID, giving 0x00.
    const Case cases[] = {{0x2A, 96, 0x98}, {0x2A, 192, 0xF8}, {0x02, 0, 0x70}, {0x2A, 72, 0x00}};
    for (const Case& c : cases) {
        X58Machine m("QB5134");
        m.parts.pwm->SetVidCode(c.vid);
        m.Items().Set(0, c.index);
        for (std::uint8_t reg = 0x09; reg <= 0x10; ++reg) EXPECT_EQ(m.Pwm(reg), c.code) << c.index << " " << int(reg);
        EXPECT_EQ(m.Main().GetBiosItem(54), c.index) << "the index recorded as setting 54 of the X58 layout";
        EXPECT_TRUE(AllBefore(m.Trace().Requests(), IsSmbusWrite, IsCmosWrite)) << "after the controller";
    }
    // No VID, or an offset beyond the controller's: nothing written, nothing recorded.
    for (const Case& c : {Case{0xB3, 10, 0}, Case{0xB2, 192, 0}, Case{0x02, 192, 0}}) {
        X58Machine m("QB5134");
        m.parts.pwm->SetVidCode(c.vid);
        const bool reachable = c.vid == 0x02;  // 1.600 V to 2.100 V is +0.500 V
        m.Items().Set(0, c.index);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite) > 0, reachable) << int(c.vid);
        EXPECT_EQ(m.Pwm(0x09), reachable ? 0xD0 : 0x00) << int(c.vid);
    }

    X58Machine m("QB5134");
    pch_test::ItemOps items = m.Items();
    m.parts.pwm->SetVidCode(0x2A);
    m.Pwm(0x09) = 0x98;
    // 0x98 on top of a 135000 VID reads 150000, which is index (150000 - 90000) / 625 = 96.
    EXPECT_EQ(items.Read(0), 150000);
    EXPECT_EQ(items.CurrentIndex(0), 96);
    EXPECT_EQ(items.DefaultIndex(0), 96) << "the option the CPU runs at";
    EXPECT_EQ(items.CurrentText(0), "1.500 V");
    // Strap 2 at 0 adds a 10000 display offset to current and option texts alike, so option 0
    // shows 1.000 V for its 90000.
    m.SuperIo().SetStrap(2, 0x00);
    EXPECT_EQ(items.CurrentText(0), "1.600 V") << "the display offset";
    EXPECT_EQ(items.OptionText(0, 0), "1.000 V");
    // Without a VID, the current index is 0.
    m.parts.pwm->SetVidCode(0xB3);
    m.Pwm(0x09) = 0x00;
    EXPECT_EQ(items.CurrentIndex(0), 0);
}

TEST(QB5134Items, WindowsAndBiosValues)
{
    X58Machine m("QB5134");
    Mainboard& b = m.Main();
    struct Case {
        int index;
        int kind;
        bool notRecommended;
    };
    // Each pair straddles a limit, in item values. QPI index 36 is 140000 and PLL index 22 is
    // 186000. IOH index 10 is 80000 and index 22 is 116000. DRAM index 60 is 180000.
    const Case cases[] = {
        {88, 1, false}, {89, 1, true},  {0, 1, false},  {56, 2, true},  {16, 2, false}, {6, 2, true},
        {7, 2, false},  {35, 2, false}, {36, 2, true},  {10, 3, true},  {11, 3, false}, {21, 3, false},
        {22, 3, true},  {10, 4, true},  {11, 4, false}, {21, 4, false}, {22, 4, true},  {10, 5, true},
        {11, 5, false}, {59, 5, false}, {60, 5, true},  {63, 6, false}, {0, 6, true},   {71, 9, false},
        {72, 9, true},  {0, 11, false}, {0, 0, false},  {79, 10, false}};
    for (const Case& c : cases) EXPECT_EQ(b.IsNotRecommended(c.index, c.kind), c.notRecommended) << c.index << " " << c.kind;
    // Setting 59 maps a QPI code to its index: 0x40 is read as code 0 and gives 16, and 0xC1 gives
    // 15. Setting 62 maps a VREF code: 0x50 gives 79, and 0x40 as code 0 gives 63. Setting 0 gives
    // 0.
    EXPECT_EQ(b.GetIndexOfBiosValue(59, 0x40), 16);
    EXPECT_EQ(b.GetIndexOfBiosValue(59, 0xC1), 15);
    EXPECT_EQ(b.GetIndexOfBiosValue(62, 0x50), 79);
    EXPECT_EQ(b.GetIndexOfBiosValue(62, 0x40), 63);
    EXPECT_EQ(b.GetIndexOfBiosValue(0, 0x10), 0);
}

}  // namespace
}  // namespace x58_test
