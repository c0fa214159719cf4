/*
 * Covers the eleven adjustable items of the Core 2 boards: the option lists each board builds,
 * their maxima, defaults, texts and recommended windows, what a set writes and in which order, and
 * what a read recovers from the simulated registers. Item 0 is a code list on the voltage chip at
 * SMBus 0x20, and items 1, 2 and 4 are level lists driven through Super I/O levels 0, 1 and 2.
 * Item 3 is selected by Super I/O GPIO port 0 bits, and items 7 to 10 share one code list on the
 * chips at 0x66 and 0x68. Values are in 10 µV, as the texts show: 116300 is "+1.163 V".
 */
#include <string>
#include <utility>
#include <vector>

#include "boards/WindowEdges.h"
#include "boards/intel_core2_x58/Core2Fixture.h"

// The adjustable items of the Core 2 boards: lists, texts, defaults,
// windows, what a set writes and in which order, and what a read finds.
namespace core2_test {
namespace {

using pch_test::AllBefore;
using pch_test::CountOf;
using pch_test::IsCmosWrite;
using pch_test::IsSmbusWrite;
using pch_test::IsSuperIoWrite;

// An option's value in 10 µV and the code written to the chip for it.
struct Pair {
    int value;
    int code;
};

// Item 0 of the P43/P45 boards (value, code): codes 80 down to 65 in steps of 160, the pair at code 0,
// then codes 4 to 61 in steps of 3.
const std::vector<Pair> kP4xVcore = {
    {113700, 80}, {113860, 79}, {114020, 78}, {114180, 77}, {114340, 76}, {114500, 75}, {114660, 74}, {114820, 73},
    {114980, 72}, {115140, 71}, {115300, 70}, {115460, 69}, {115620, 68}, {115780, 67}, {115940, 66}, {116100, 65},
    {116300, 0}, {116400, 4}, {116496, 7}, {116593, 10}, {116689, 13}, {116786, 16}, {116883, 19}, {116979, 22},
    {117076, 25}, {117172, 28}, {117269, 31}, {117366, 34}, {117462, 37}, {117559, 40}, {117655, 43}, {117752, 46},
    {117849, 49}, {117945, 52}, {118042, 55}, {118138, 58}, {118235, 61}
};

// Item 0 of the G41 boards: codes 69 down to 65 in steps of 5000, then codes 0 to 15 in steps of 1000.
const std::vector<Pair> kG41Vcore = {
    {93700, 69}, {98700, 68}, {103700, 67}, {108700, 66}, {113700, 65}, {118700, 0}, {119700, 1}, {120700, 2},
    {121700, 3}, {122700, 4}, {123700, 5}, {124700, 6}, {125700, 7}, {126700, 8}, {127700, 9}, {128700, 10},
    {129700, 11}, {130700, 12}, {131700, 13}, {132700, 14}, {133700, 15}
};

// The memory reference list of items 7-10: 5000 to 35000 (codes 135-132), 45000 to 74500 (60-1),
// 75000 (0), 77500 to 115000 (65-80).
const std::vector<Pair> kVref = {
    {5000, 135}, {15000, 134}, {25000, 133}, {35000, 132}, {45000, 60}, {45500, 59}, {46000, 58}, {46500, 57},
    {47000, 56}, {47500, 55}, {48000, 54}, {48500, 53}, {49000, 52}, {49500, 51}, {50000, 50}, {50500, 49},
    {51000, 48}, {51500, 47}, {52000, 46}, {52500, 45}, {53000, 44}, {53500, 43}, {54000, 42}, {54500, 41},
    {55000, 40}, {55500, 39}, {56000, 38}, {56500, 37}, {57000, 36}, {57500, 35}, {58000, 34}, {58500, 33},
    {59000, 32}, {59500, 31}, {60000, 30}, {60500, 29}, {61000, 28}, {61500, 27}, {62000, 26}, {62500, 25},
    {63000, 24}, {63500, 23}, {64000, 22}, {64500, 21}, {65000, 20}, {65500, 19}, {66000, 18}, {66500, 17},
    {67000, 16}, {67500, 15}, {68000, 14}, {68500, 13}, {69000, 12}, {69500, 11}, {70000, 10}, {70500, 9},
    {71000, 8}, {71500, 7}, {72000, 6}, {72500, 5}, {73000, 4}, {73500, 3}, {74000, 2}, {74500, 1}, {75000, 0},
    {77500, 65}, {80000, 66}, {82500, 67}, {85000, 68}, {87500, 69}, {90000, 70}, {92500, 71}, {95000, 72},
    {97500, 73}, {100000, 74}, {102500, 75}, {105000, 76}, {107500, 77}, {110000, 78}, {112500, 79}, {115000, 80}
};

// Points of a level list: its length and (option, value) at both ends and around option 200.
struct LevelPoints {
    // The number of options in the list.
    int count;
    // Sampled (option index, value) pairs.
    std::vector<std::pair<int, int>> points;
};

// g41 selects the G41 item 0 list, and item1, item2 and item4 describe the three level lists.
struct ListCase {
    const char* cls;
    bool g41;
    LevelPoints item1, item2, item4;
};

TEST(Core2Items, EveryListAsTheBoardBuildsIt)
{
    // Level lists shared by QB5139, QB5103 and QB5119, each with 508 options, stepping by about
    // 543, 467 and 667; for example, option 200 of the first is 109708.
    const LevelPoints vtt{508, {{0, 1218}, {1, 1761}, {199, 109165}, {200, 109708}, {201, 110250}, {507, 276238}}};
    const LevelPoints nb{508, {{0, 11666}, {1, 12133}, {199, 104533}, {200, 105000}, {201, 105466}, {507, 248266}}};
    const LevelPoints dram{508, {{0, 16666}, {1, 17333}, {199, 149333}, {200, 150000}, {201, 150666}, {507, 354666}}};
    // QB5119_7 builds shorter level lists of its own, and its item 1 starts below zero at -4875.
    const ListCase cases[] = {
        {"QB5139", false, vtt, nb, dram},
        {"QB5119_7", true,
         {274, {{0, -4875}, {1, -4302}, {199, 109135}, {200, 109708}, {201, 110280}, {273, 151531}}},
         {265, {{0, 583}, {1, 1108}, {199, 105058}, {200, 105583}, {201, 106108}, {264, 139183}}},
         {259, {{0, 8750}, {1, 9516}, {199, 161316}, {200, 162083}, {201, 162850}, {258, 206550}}}},
        {"QB5103", false, vtt, nb, dram},
        {"QB5119", true, vtt, nb, dram},
    };
    // ASSERT inside the lambda returns from the lambda only, so a length mismatch skips that
    // list's element checks while the test goes on.
    const auto expectPairs = [](const intel_pch::OptionTable& list, const std::vector<Pair>& pairs, const std::string& what) {
        ASSERT_EQ(list.Count(), static_cast<int>(pairs.size())) << what;
        ASSERT_EQ(list.codes.size(), pairs.size()) << what;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            EXPECT_EQ(list.values[k], pairs[k].value) << what << " option " << k;
            EXPECT_EQ(list.codes[k], pairs[k].code) << what << " option " << k;
        }
    };
    for (const ListCase& c : cases) {
        Core2Machine m(c.cls);
        intel_core2::Core2Board& b = m.Board();
        expectPairs(b.ItemList(0), c.g41 ? kG41Vcore : kP4xVcore, std::string(c.cls) + " item 0");
        const std::pair<int, LevelPoints> levels[] = {{1, c.item1}, {2, c.item2}, {4, c.item4}};
        for (const auto& [item, list] : levels) {
            const intel_pch::OptionTable& table = b.ItemList(item);
            ASSERT_EQ(table.Count(), list.count) << c.cls << " item " << item;
            // Level lists hold values only; an option index maps to a Super I/O level rather than
            // to a code.
            EXPECT_TRUE(table.codes.empty());
            for (const auto& [option, value] : list.points)
                EXPECT_EQ(table.Value(option), value) << c.cls << " item " << item << " option " << option;
        }
        // Item 3 holds four values, 1.50 to 1.80 V, on every board.
        const std::vector<int> ich = {150000, 160000, 170000, 180000};
        EXPECT_EQ(b.ItemList(3).values, ich) << c.cls;
        for (int item = 7; item <= 10; ++item) expectPairs(b.ItemList(item), kVref, std::string(c.cls) + " item " + std::to_string(item));
        // Items 5 and 6 have no options.
        EXPECT_EQ(b.ItemList(5).Count(), 0) << c.cls;
        EXPECT_EQ(b.ItemList(6).Count(), 0) << c.cls;
    }
}

struct ShapeCase {
    const char* cls;
    int max[11];
    int defaults[5];  // items 0-4
    int byLabel;
};

// Maxima are list lengths minus one: QB5119_7 item 1's 274 options give 273, and items 7 to 10
// give 80.
TEST(Core2Items, MaximaAndDefaults)
{
    // Item 0's default is the chip's nominal, its code 0: option 16 (+1.163 V) of the P43/P45 list and
    // option 5 (+1.187 V) of the G41 list, not the lowest option.
    const ShapeCase cases[] = {
        {"QB5139", {36, 507, 507, 3, 507, 0, 0, 80, 80, 80, 80}, {16, 213, 203, 0, 196}, 64},
        // The nearest options to the usual 1.168 V, 1.064 V and 1.473 V.
        {"QB5119_7", {20, 273, 264, 3, 258, 0, 0, 80, 80, 80, 80}, {5, 212, 202, 0, 181}, 64},
        {"QB5103", {36, 507, 507, 3, 507, 0, 0, 80, 80, 80, 80}, {16, 213, 203, 0, 196}, 64},
        {"QB5119", {20, 507, 507, 3, 507, 0, 0, 80, 80, 80, 80}, {5, 213, 203, 0, 196}, 64},
    };
    for (const ShapeCase& c : cases) {
        Core2Machine m(c.cls);
        pch_test::ItemOps items = m.Items();
        for (int item = 0; item <= 10; ++item) EXPECT_EQ(items.MaxIndex(item), c.max[item]) << c.cls << " " << item;
        for (int item = 0; item <= 4; ++item)
            EXPECT_EQ(items.DefaultIndex(item), c.defaults[item]) << c.cls << " " << item;
        // Option 64 of the memory reference list is 75000, the entry with code 0.
        EXPECT_EQ(m.Main().GetDefaultIndexByLabel(3), c.byLabel) << c.cls;
        EXPECT_EQ(m.Main().GetItem5DefaultIndex(), 0) << c.cls;
    }
}

struct TextCase {
    const char* cls;
    int item;
    int index;
    const char* text;
};

// Item 0 texts carry a sign and the others do not. Index -1, an index past the end of a list, or
// an item without options gives an empty text.
TEST(Core2Items, OptionTexts)
{
    const TextCase cases[] = {
        {"QB5139", 0, 0, "+1.137 V"},   {"QB5139", 0, 16, "+1.163 V"},  {"QB5139", 0, 37, ""},
        {"QB5139", 0, -1, ""},          {"QB5139", 1, 200, "1.097 V"},  {"QB5139", 4, 200, "1.500 V"},
        {"QB5139", 7, 64, "0.750 V"},   {"QB5139", 3, 1, "1.600 V"},    {"QB5139", 5, 0, ""},
        {"QB5119_7", 1, 200, "1.097 V"}, {"QB5119_7", 4, 200, "1.621 V"}, {"QB5119_7", 0, 5, "+1.187 V"},
        {"QB5119_7", 1, 274, ""},       {"QB5103", 0, 36, "+1.182 V"},  {"QB5119", 0, 0, "+0.937 V"},
        {"QB5119", 0, 5, "+1.187 V"},   {"QB5119", 0, 20, "+1.337 V"},  {"QB5119", 0, 21, ""},
    };
    for (const TextCase& c : cases) {
        Core2Machine m(c.cls);
        EXPECT_EQ(m.Items().OptionText(c.item, c.index), c.text) << c.cls << " item " << c.item << " " << c.index;
    }
}

TEST(Core2Items, RecommendedWindows)
{
    using boards_test::Window;
    // Kinds 1, 3 and 4 report nothing; kinds 1-5 are items 0-4, kinds 6-9 items 7-10.
    const std::vector<Window> p4x = {{1, -1, -1}, {2, 193, 245}, {3, -1, -1}, {4, -1, -1}, {5, 192, 244},
                                     {6, 58, 70},  {7, 58, 70},   {8, 58, 70},  {9, 58, 70}};
    // max feeds ExpectWindowEdges for kinds 1 to 5.
    const struct {
        const char* cls;
        int max[5];  // items 0-4; items 7-10 have 81 options
        std::vector<Window> windows;
    } cases[] = {
        {"QB5139", {36, 507, 507, 3, 507}, p4x},
        {"QB5103", {36, 507, 507, 3, 507}, p4x},
        {"QB5119", {20, 507, 507, 3, 507}, p4x},
        // Item 1 from 115437 (option 210) to its end, item 2 from 106108 (201) to its end,
        // item 4 154416 (190) to 201950 (252).
        {"QB5119_7",
         {20, 273, 264, 3, 258},
         {{1, -1, -1}, {2, 210, 273}, {3, 201, 264}, {4, -1, -1}, {5, 190, 252}, {6, 58, 70}, {7, 58, 70},
          {8, 58, 70}, {9, 58, 70}}},
    };
    for (const auto& c : cases) {
        Core2Machine m(c.cls);
        for (const Window& w : c.windows)
            boards_test::ExpectWindowEdges(m.Main(), w, w.kind <= 5 ? c.max[w.kind - 1] : 80, c.cls);
        // Kinds 0 and 10 lie outside the mapped range and report no option as not recommended.
        for (int kind : {0, 10}) EXPECT_FALSE(m.Main().IsNotRecommended(0, kind)) << c.cls << " kind " << kind;
    }
}

struct WriteCase {
    const char* cls;
    int item;
    int index;
    int setting;            // BIOS setting recorded (-1 none)
    std::uint8_t address;   // SMBus register written (0: a Super I/O level)
    std::uint8_t reg;
    int written;            // the code, or the level
};

TEST(Core2Items, SetRecordsTheIndexBeforeTheHardware)
{
    // A level is the index shifted by a per-board offset. QB5139 uses index - 13 for item 1 (13
    // gives level 0), index - 3 for item 2 and index + 4 for item 4 (250 gives 254); QB5119 uses
    // index - 18 for item 1 (213 gives 195) and index + 3 for item 4. Items 1 and 2 record no BIOS
    // setting.
    const WriteCase cases[] = {
        {"QB5139", 0, 16, 0, 0x20, 0x01, 0x00},   {"QB5139", 0, 0, 0, 0x20, 0x01, 80},
        {"QB5139", 0, 17, 0, 0x20, 0x01, 4},      {"QB5139", 0, 36, 0, 0x20, 0x01, 61},
        {"QB5139", 7, 64, 9, 0x66, 0x01, 0x00},   {"QB5139", 8, 0, 10, 0x66, 0x02, 135},
        {"QB5139", 9, 80, 11, 0x68, 0x01, 80},    {"QB5139", 10, 4, 12, 0x68, 0x02, 60},
        {"QB5139", 1, 13, -1, 0, 0, 0},           {"QB5139", 2, 3, -1, 1, 0, 0},
        {"QB5139", 4, 0, 4, 2, 0, 4},             {"QB5139", 4, 250, 4, 2, 0, 254},
        {"QB5119_7", 0, 5, 0, 0x20, 0x02, 0},     {"QB5119_7", 0, 4, 0, 0x20, 0x02, 65},
        {"QB5119_7", 1, 18, -1, 0, 0, 0},         {"QB5119_7", 2, 8, -1, 1, 0, 0},
        {"QB5119_7", 4, 0, 4, 2, 0, 3},           {"QB5119_7", 10, 66, 12, 0x68, 0x02, 66},
        {"QB5103", 1, 213, -1, 0, 0, 200},        {"QB5103", 2, 203, -1, 1, 0, 200},
        {"QB5119", 1, 213, -1, 0, 0, 195},        {"QB5119", 4, 196, 4, 2, 0, 199},
        {"QB5119", 0, 20, 0, 0x20, 0x02, 15},
    };
    for (const WriteCase& c : cases) {
        Core2Machine m(c.cls);
        m.Items().Set(c.item, c.index);
        const std::string what = std::string(c.cls) + " item " + std::to_string(c.item) + " " + std::to_string(c.index);
        if (c.setting >= 0) {
            EXPECT_EQ(m.Setting(c.setting), c.index) << what;
            // The CMOS write must precede the hardware write: an SMBus write for a register
            // address, a Super I/O write for a level.
            EXPECT_TRUE(AllBefore(m.Trace().Requests(), IsCmosWrite, c.address >= 0x20 ? IsSmbusWrite : IsSuperIoWrite))
                << what;
        } else {
            EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u) << what << ": no BIOS setting";
        }
        // Addresses 0 to 2 name a Super I/O level rather than an SMBus chip.
        if (c.address >= 0x20)
            EXPECT_EQ(m.Reg(c.address, c.reg), c.written) << what;
        else
            EXPECT_EQ(m.Level(c.address), c.written) << what;
    }
}

// An option whose level would fall below 0 (or an index off the list) has no
// hardware setting: nothing is written, neither the level nor the BIOS.
TEST(Core2Items, LevelGuardWritesNothingBelowLevel0)
{
    struct Case {
        const char* cls;
        int item;
        int index;
    };
    // With the offsets above, QB5139 item 1 index 12, QB5103 item 1 index 12, QB5139 item 2 index
    // 2, QB5119_7 item 1 index 17, QB5119_7 item 2 index 7 and QB5119 item 1 index 17 all land on
    // level -1. Indices 508, 259, 37, 81 and 4 are one past the ends of their lists.
    const Case cases[] = {{"QB5139", 1, 12}, {"QB5139", 1, 0},  {"QB5139", 1, -1},   {"QB5139", 2, 2},
                          {"QB5139", 4, 508}, {"QB5119_7", 1, 17}, {"QB5119_7", 2, 7}, {"QB5119_7", 4, 259},
                          {"QB5103", 1, 12}, {"QB5119", 1, 17},  {"QB5119", 2, 7},   {"QB5139", 0, 37},
                          {"QB5139", 7, 81}, {"QB5103", 3, 4},   {"QB5103", 3, -1}};
    for (const Case& c : cases) {
        Core2Machine m(c.cls);
        // Levels are sampled before the set, so any change shows up, not just a traced write.
        const int levels[3] = {m.Level(0), m.Level(1), m.Level(2)};
        m.Items().Set(c.item, c.index);
        const std::string what = std::string(c.cls) + " item " + std::to_string(c.item) + " " + std::to_string(c.index);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u) << what;
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsSmbusWrite), 0u) << what;
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsSuperIoWrite), 0u) << what;
        for (int l = 0; l < 3; ++l) EXPECT_EQ(m.Level(l), levels[l]) << what;
    }
}

TEST(Core2Items, IchVoltageOnGpioPort0)
{
    struct Case {
        int index;
        int bit2, bit3;
    };
    // Port 0 bits 2 and 3 hold the inverted index bits 0 and 1: index 1 clears bit 2, index 2
    // clears bit 3, and index 3 clears both.
    const Case cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 1, 0}, {3, 0, 0}};
    for (const char* cls : kCore2Classes) {
        Core2Machine m(cls);
        // QB5139 reads no item back, so its reads stay 0.
        const bool readsBack = std::string(cls) != "QB5139";
        for (const Case& c : cases) {
            m.Items().Set(3, c.index);
            EXPECT_EQ(m.GpioOut(0, 2), c.bit2) << cls << " " << c.index;
            EXPECT_EQ(m.GpioOut(0, 3), c.bit3) << cls << " " << c.index;
            // A board that reads back reports 150000 + 10000 * index; index 2, for example, gives
            // 170000.
            EXPECT_EQ(m.Items().Read(3), readsBack ? 150000 + 10000 * c.index : 0) << cls;
            EXPECT_EQ(m.Items().CurrentIndex(3), readsBack ? c.index : 0) << cls;
        }
        m.Items().Set(3, 2);
        m.Trace().Clear();
        // Index 4 is past the list, so nothing is written to the Super I/O and the bits keep index
        // 2's pattern.
        m.Items().Set(3, 4);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsSuperIoWrite), 0u) << cls;
        EXPECT_EQ(m.GpioOut(0, 2), 1) << cls;
        EXPECT_EQ(m.GpioOut(0, 3), 0) << cls;
    }
}

// QB5139 reports 0 and option 0 for every item whatever its registers hold. The texts still format
// that 0, with a sign for item 0, and item 5 stays empty.
TEST(Core2Items, QB5139ReadsNoItemBack)
{
    Core2Machine m("QB5139");
    m.Reg(0x20, 0x01) = 0x50;
    m.Reg(0x66, 0x01) = 0x41;
    m.SetLevel(0, 200);
    pch_test::ItemOps items = m.Items();
    for (int item = 0; item <= 10; ++item) {
        EXPECT_EQ(items.Read(item), 0) << item;
        EXPECT_EQ(items.CurrentIndex(item), 0) << item;
    }
    EXPECT_EQ(items.CurrentText(0), "+0.000 V");
    EXPECT_EQ(items.CurrentText(1), "0.000 V");
    EXPECT_EQ(items.CurrentText(7), "0.000 V");
    EXPECT_EQ(items.CurrentText(5), "");
    // Its item 1 start-up option is therefore 0.
    EXPECT_EQ(m.Board().Item1Step(), 0);
}

TEST(Core2Items, ReadsOfTheQB5119_7)
{
    Core2Machine m("QB5119_7");
    pch_test::ItemOps items = m.Items();
    // On this board item 1 options sit 18 above the levels, so start-up level 194 is option 212.
    EXPECT_EQ(m.Board().Item1Step(), 212) << "start-up level 194";
    m.Reg(0x20, 0x02) = 0x03;
    // Code 3 is option 8 of the G41 list, 121700.
    EXPECT_EQ(items.Read(0), 121700);
    EXPECT_EQ(items.CurrentIndex(0), 8);
    m.Reg(0x20, 0x02) = 0x20;
    // 0x20 is not among the codes, so the read falls to option 0.
    EXPECT_EQ(items.Read(0), 93700) << "a code of no option reads as option 0";

    // Level 182 plus 18 gives option 200.
    m.SetLevel(0, 182);
    EXPECT_EQ(items.CurrentIndex(1), 200);
    EXPECT_EQ(items.CurrentText(1), "1.097 V");
    m.SetLevel(0, 300);
    // Level 300 would be option 318, past the 274 options, so the value read before stays.
    EXPECT_EQ(items.Read(1), 109708) << "a level off the list keeps the last value";
    // Item 4 options sit 3 below the levels: level 3 is option 0 (8750), while level 2 would be
    // option -1, so the last value stays.
    m.SetLevel(2, 3);
    EXPECT_EQ(items.Read(4), 8750);
    m.SetLevel(2, 2);
    EXPECT_EQ(items.Read(4), 8750);
    // Item 2 options sit 8 above the levels: level 0 is option 8, 583 + 8 * 525 = 4783, while
    // level 504 would be option 512, past the 265 options.
    m.SetLevel(1, 0);
    EXPECT_EQ(items.Read(2), 4783) << "level 0: option 8";
    m.SetLevel(1, 504);
    EXPECT_EQ(items.Read(2), 4783) << "level 504 is off the list";

    m.Reg(0x66, 0x01) = 0x40;
    EXPECT_EQ(items.Read(7), 75000);
    EXPECT_EQ(items.CurrentIndex(7), 64);
    // Items 9 and 10 each read the register their set writes.
    items.Set(9, 65);
    items.Set(10, 70);
    EXPECT_EQ(items.CurrentIndex(9), 65);
    EXPECT_EQ(items.CurrentIndex(10), 70);
}

TEST(Core2Items, ReadsOfTheQB5103AndQB5119)
{
    {
        Core2Machine m("QB5103");
        pch_test::ItemOps items = m.Items();
        EXPECT_EQ(m.Board().Item1Step(), 213);
        // Code 0 is option 16, the nominal 116300.
        m.Reg(0x20, 0x01) = 0x00;
        EXPECT_EQ(items.Read(0), 116300);
        EXPECT_EQ(items.CurrentIndex(0), 16);
        // Code 7 is option 18, 116496, shown rounded to three places.
        m.Reg(0x20, 0x01) = 0x07;
        EXPECT_EQ(items.CurrentText(0), "+1.165 V");
        // 0x55 is not in the memory reference list, so item 10 reads option 0, 5000.
        m.Reg(0x68, 0x02) = 0x55;
        EXPECT_EQ(items.CurrentText(10), "0.050 V") << "a code of no option reads as option 0";
        // Item 2 options sit 3 above the levels: level 504 is option 507, the last, while 505
        // would be 508, past the end, so 507 stays.
        m.SetLevel(1, 504);
        EXPECT_EQ(items.CurrentIndex(2), 507);
        m.SetLevel(1, 505);
        EXPECT_EQ(items.CurrentIndex(2), 507) << "level 505 is off the list";
        // Item 4 options sit 4 below the levels: level 4 is option 0 (16666), level 200 is option
        // 196 (147333), and level 3 would be option -1.
        m.SetLevel(2, 4);
        EXPECT_EQ(items.Read(4), 16666);
        m.SetLevel(2, 200);
        EXPECT_EQ(items.Read(4), 147333);
        m.SetLevel(2, 3);
        EXPECT_EQ(items.Read(4), 147333) << "levels 0-3 are off item 4's list";
    }
    {
        Core2Machine m("QB5119");
        pch_test::ItemOps items = m.Items();
        EXPECT_EQ(m.Board().Item1Step(), 213) << "start-up level 195";
        // Code 0x10 is not among the G41 codes, so item 0 reads option 0, while code 0 is option
        // 5.
        m.Reg(0x20, 0x02) = 0x10;
        EXPECT_EQ(items.Read(0), 93700);
        m.Reg(0x20, 0x02) = 0x00;
        EXPECT_EQ(items.CurrentIndex(0), 5);
        // Level 195 plus 18 gives option 213.
        m.SetLevel(0, 195);
        EXPECT_EQ(items.CurrentIndex(1), 213);
        EXPECT_EQ(items.Read(1), 116759);
        // Item 4 options here sit 3 below level 2's start-up value of 199, and level 2 would be
        // option -1.
        EXPECT_EQ(items.Read(4), 147333) << "level 199: option 196, the DDR3 modules' default 1.473 V";
        m.SetLevel(2, 2);
        EXPECT_EQ(items.Read(4), 147333) << "level 2 is off the list: unchanged";
    }
}

}  // namespace
}  // namespace core2_test
