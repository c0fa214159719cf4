/*
 * One BoardItems record per board drives six parameterized tests, and each test builds a fresh
 * PchMachine from the record's board class and acts through ItemOps on its main object. Within
 * each record's vectors the cases run in order on that one machine, so earlier writes and reads
 * stay visible to later cases. Before each action the trace is cleared, so request counts and
 * orders cover only that action. A separate plain test follows QB5126 as its detected version
 * changes mid-run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "boards/WindowEdges.h"
#include "boards/intel_pch/PchFixture.h"
#include "sim/bios/BiosImages.h"

// The adjustable items of each board, end to end through the factory on the
// board's machine: lists at their ends, codes and levels written and read
// back, BIOS setup items recorded before the hardware, windows and defaults.
namespace pch_test {
namespace {

// An option's expected text for one item; an option past either end of the list, such as QB5135's
// item 0 option 83 (its maxIndex is 82) or option -1, is expected to give an empty string.
struct TextCase {
    int item;
    int n;
    const char* text;
};

// An option written to an SMBus register (code -1: nothing is written, and
// no BIOS setting either); bios is the BIOS setting recorded (-1 none).
struct SetCase {
    int item;
    int n;
    // Together with reg, selects the byte m.Reg exposes; the test fills that byte before each Set
    // and inspects it afterwards.
    std::uint8_t address;
    std::uint8_t reg;
    int code;
    int bios;
};

// A byte in a register and the value and index it reads as.
struct ReadCase {
    int item;
    std::uint8_t address;
    std::uint8_t reg;
    // Raw register content stored before the read; a byte that matches no option, such as QB5135
    // item 0 byte 0x3F, is expected to give value 0 and index 0.
    std::uint8_t byte;
    int value;
    int index;
};

// An option written as a Super I/O level (level -1: nothing written); bios
// -1: no CMOS write (also where the option does not fit the BIOS field).
struct LevelSetCase {
    int item;
    int n;
    // Level expected in the Super I/O after the write; the tables show it as the option plus a
    // per-board offset, e.g. QB5132 item 1 option 200 gives level 197 while item 3 option 0 gives
    // level 1.
    int level;
    int bios;
};

// Levels read one after another and the value each read gives.
struct LevelReadCase {
    int item;
    // Stored before the read; because reads happen in list order, a level with no option repeats
    // the previous read's value, as QB5135's item 1 level 509 after level 200 both expect 109708.
    int level;
    int value;
};

using boards_test::Window;

struct BoardItems {
    const char* boardClass;
    // Highest option index of items 0 to 10, indexed by item; items 5 and 6 are 0 on every board,
    // and RecommendedWindows also uses these as the edge bound for each window.
    int maxIndex[11];
    int defaults[11];  // items 7-10 through GetDefaultIndexByLabel
    std::vector<TextCase> texts;
    std::vector<SetCase> sets;
    std::vector<ReadCase> reads;
    std::vector<LevelSetCase> levelSets;
    std::vector<LevelReadCase> levelReads;
    std::vector<Window> windows;  // kinds 1-9
    // Only QB5128 sets this false: its items 7 to 10 are then not checked after a write, and they
    // must read as 0 without touching hardware.
    bool vrefReadBack = true;
};

// Lets GoogleTest print a parameter as its board class in failure output instead of dumping the
// record's raw bytes.
void PrintTo(const BoardItems& b, std::ostream* os) { *os << b.boardClass; }

// Level items read as their Super I/O level.
int LevelOf(int item) { return item == 1 ? 0 : item == 3 ? 1 : 2; }

// Each record holds one board's full expectations; the order inside every vector matters, because
// the cases run one after another on a single machine.
const std::vector<BoardItems>& Boards()
{
    static const std::vector<BoardItems> boards = {
        {"QB5135",
         {82, 507, 36, 507, 507, 0, 0, 80, 80, 80, 80},
         {0, 200, 17, 200, 200, 0, 0, 64, 64, 64, 64},
         {{0, 0, "+0.000 V"}, {0, 21, "+0.021 V"}, {0, 82, "+0.453 V"}, {0, 83, ""}, {0, -1, ""},
          {1, 0, "0.012 V"}, {1, 200, "1.097 V"}, {1, 507, "2.762 V"}, {1, 508, ""}, {2, 0, "133 MHz"},
          {2, 1, "167 MHz"}, {2, 16, "667 MHz"}, {2, 17, "700 MHz"}, {2, 36, "1333 MHz"}, {2, 37, ""}, {3, 0, "0.117 V"}, {3, 507, "2.483 V"},
          {4, 0, "0.167 V"}, {4, 507, "3.547 V"}, {5, 0, ""}, {6, 0, ""}, {7, 0, "0.050 V"}, {7, 64, "0.750 V"},
          {10, 80, "1.150 V"}, {8, 81, ""}},
         {{0, 21, 0x20, 0x01, 0x84, 0}, {0, 23, 0x20, 0x01, 0x86, 0}, {0, 20, 0x20, 0x01, 0x3C, 0},
          {0, 80, 0x20, 0x01, 0xBF, 0}, {0, 81, 0x20, 0x01, -1, 0}, {0, 82, 0x20, 0x01, -1, 0},
          {0, 83, 0x20, 0x01, -1, 0}, {7, 64, 0x66, 0x01, 0x00, 9}, {8, 0, 0x66, 0x02, 0x87, 10},
          {9, 80, 0x68, 0x01, 0x50, 11}, {10, 58, 0x68, 0x02, 0x06, 12}, {9, -1, 0x68, 0x01, -1, 11}},
         {{0, 0x20, 0x01, 0x84, 2100, 21}, {0, 0x20, 0x01, 0x86, 2800, 23}, {0, 0x20, 0x01, 0x3F, 0, 0},
          {0, 0x20, 0x01, 0xC0, 0, 0}, {7, 0x66, 0x01, 0x40, 75000, 64}, {7, 0x66, 0x01, 0x3D, 5000, 0},
          {8, 0x66, 0x02, 0x87, 5000, 0}, {9, 0x68, 0x01, 0x06, 72000, 58}, {10, 0x68, 0x02, 0x50, 115000, 80}},
         {{1, 200, 200, -1}, {1, 507, 507, -1}, {3, 200, 200, 7}, {4, 0, 0, 4}, {1, 508, -1, -1}},
         {{1, 200, 109708}, {1, 509, 109708}, {3, 507, 248266}, {3, 510, 248266}, {4, 0, 16666}, {4, 200, 150000}},
         {{1, -1, -1}, {2, 193, 245}, {3, -1, -1}, {4, 192, 253}, {5, 192, 244}, {6, 58, 70}, {7, 58, 70}, {8, 58, 70}, {9, 58, 70}}},
        {"QB5132",
         {61, 507, 79, 507, 507, 0, 0, 76, 76, 76, 76},
         {0, 200, 16, 200, 215, 0, 0, 60, 60, 60, 60},
         {{0, 22, "+0.022 V"}, {0, 61, "+0.302 V"}, {0, 62, ""}, {1, 200, "1.097 V"}, {2, 0, "1.020 V"},
          {2, 79, "2.450 V"}, {2, 80, ""}, {4, 215, "1.600 V"}, {7, 0, "0.500 V"}, {7, 76, "1.200 V"},
          {7, 77, ""}},
         {{0, 22, 0x20, 0x01, 0x84, 0}, {0, 21, 0x20, 0x01, 0x3F, 0}, {0, 60, 0x20, 0x01, 0xAA, 0},
          {0, 61, 0x20, 0x01, -1, 0}, {2, 16, 0x28, 0x01, 0x00, 8}, {2, 0, 0x28, 0x01, 0x50, 8},
          {2, 15, 0x28, 0x01, 0x41, 8}, {7, 0, 0x26, 0x01, 0x3C, 9}, {8, 61, 0x26, 0x02, 0x41, 10},
          {9, 60, 0x28, 0x02, 0x00, 11}, {10, 76, 0x28, 0x03, 0x50, 12}},
         {{0, 0x20, 0x01, 0x84, 2200, 22}, {0, 0x20, 0x01, 0x85, 2800, 23}, {0, 0x20, 0x01, 0xAB, 0, 0},
          {2, 0x28, 0x01, 0x41, 177000, 15}, {2, 0x28, 0x01, 0x00, 182000, 16}, {2, 0x28, 0x01, 0x40, 102000, 0},
          {7, 0x26, 0x01, 0x40, 80000, 60}, {10, 0x28, 0x03, 0x41, 82500, 61}},
         {{1, 200, 197, -1}, {3, 0, 1, 7}, {3, 255, 256, 7}, {3, 507, 508, -1}, {4, 215, 209, 4}, {1, 3, 0, -1}, {1, 2, -1, -1},
          {4, 5, -1, 4}},
         {{1, 197, 109708}, {1, 506, 109708}, {3, 201, 105000}, {3, 0, 105000}, {4, 209, 160000}, {4, 502, 160000}},
         {{1, -1, -1}, {2, 193, 245}, {3, 10, 22}, {4, 192, 253}, {5, 207, 259}, {6, 54, 66}, {7, 55, 65}, {8, 55, 65}, {9, 55, 65}}},
        {"QB5128",
         {82, 507, 36, 507, 507, 0, 0, 80, 80, 80, 80},
         {0, 200, 17, 200, 200, 0, 0, 64, 64, 64, 64},
         {{0, 21, "+0.021 V"}, {2, 1, "167 MHz"}, {2, 16, "667 MHz"}, {2, 36, "1333 MHz"}, {2, 37, ""}, {2, -1, ""},
          {7, 80, "1.150 V"}},
         {{0, 21, 0x20, 0x01, 0x84, 0}, {0, 81, 0x20, 0x01, -1, 0}, {7, 64, 0x66, 0x01, 0x00, 9},
          {8, 1, 0x66, 0x02, 0x86, 10}, {9, 4, 0x68, 0x01, 0x3C, 11}, {10, 65, 0x68, 0x02, 0x41, 12}},
         {{0, 0x20, 0x01, 0x86, 2800, 23}, {0, 0x20, 0x01, 0x00, 0, 0}},
         {{1, 200, 200, -1}, {3, 100, 100, 7}, {4, 250, 250, 4}},
         {{1, 200, 109708}, {1, 508, 109708}, {3, 200, 105000}, {4, 200, 150000}},
         {{1, -1, -1}, {2, 193, 245}, {3, -1, -1}, {4, 192, 253}, {5, 192, 244}, {6, 58, 70}, {7, 58, 70}, {8, 58, 70}, {9, 58, 70}},
         false},
        {"QB5127",
         {63, 507, 79, 507, 507, 0, 0, 80, 80, 80, 80},
         {0, -1, 16, 200, 200, 0, 0, 64, 64, 64, 64},
         {{0, 63, "+0.387 V"}, {0, 64, ""}, {1, 0, "0.122 V"}, {1, 200, "1.097 V"}, {1, 507, "2.594 V"},
          {2, 0, "1.000 V"}, {2, 79, "2.430 V"}, {2, 80, ""}},
         {{0, 10, 0x6A, 0x03, 0x0A, 0}, {0, 63, 0x6A, 0x03, 0x3F, 0}, {0, 64, 0x6A, 0x03, -1, 0},
          {2, 16, 0x68, 0x03, 0x00, 8}, {2, 15, 0x68, 0x03, 0x41, 8}, {7, 64, 0x6A, 0x01, 0x00, 9},
          {8, 0, 0x6A, 0x02, 0x87, 10}, {9, 80, 0x68, 0x01, 0x50, 11}, {10, 58, 0x68, 0x02, 0x06, 12}},
         {{0, 0x6A, 0x03, 0x0A, 6150, 10}, {0, 0x6A, 0x03, 0x45, 0, 0}, {0, 0x6A, 0x03, 0x40, 0, 0},
          {2, 0x68, 0x03, 0x41, 175000, 15}, {2, 0x68, 0x03, 0x40, 100000, 0}, {2, 0x68, 0x03, 0x00, 180000, 16},
          {7, 0x6A, 0x01, 0x40, 75000, 64}, {7, 0x6A, 0x01, 0x3D, 5000, 0}},
         {{1, 200, 201, -1}, {1, 507, 508, -1}, {1, 511, -1, -1}, {3, 200, 200, 7}, {4, 100, 100, 4}},
         {{1, 201, 109708}, {1, 0, 109708}, {1, 508, 259398}, {1, 509, 259398}, {3, 0, 11666}, {4, 200, 150000}},
         {{1, -1, -1}, {2, 192, 250}, {3, 11, 40}, {4, 192, 253}, {5, 192, 244}, {6, 58, 70}, {7, 58, 70}, {8, 58, 70}, {9, 58, 70}}},
        {"QB5126",
         {82, 507, 79, 507, 507, 0, 0, 80, 80, 80, 80},
         {0, 200, 16, 200, 200, 0, 0, 64, 64, 64, 64},
         {{0, 82, "+0.453 V"}, {2, 16, "1.800 V"}, {2, 80, ""}},
         {{0, 3, 0x60, 0x01, 0x09, 0}, {0, 82, 0x60, 0x01, -1, 0}, {2, 16, 0x60, 0x02, 0x00, 8},
          {7, 64, 0x66, 0x01, 0x00, 9}, {8, 2, 0x66, 0x02, 0x85, 10}, {9, 5, 0x68, 0x01, 0x3B, 11},
          {10, 80, 0x68, 0x02, 0x50, 12}},
         {{0, 0x60, 0x01, 0x84, 2100, 21}, {2, 0x60, 0x02, 0x00, 180000, 16}, {7, 0x66, 0x01, 0x40, 75000, 64},
          {7, 0x66, 0x01, 0x3F, 5000, 0}},
         {{1, 200, 200, -1}, {3, 201, 201, 7}, {4, 199, 199, 4}},
         {{1, 200, 109708}, {1, 510, 109708}, {3, 200, 105000}, {4, 200, 150000}},
         {{1, -1, -1}, {2, 193, 245}, {3, 11, 40}, {4, 192, 253}, {5, 192, 244}, {6, 58, 70}, {7, 58, 70}, {8, 58, 70}, {9, 58, 70}}},
        {"QB5125",
         {63, 507, 79, 507, 507, 0, 0, 80, 80, 80, 80},
         {0, -1, 16, 200, 200, 0, 0, 64, 64, 64, 64},
         {{0, 63, "+0.387 V"}, {1, 200, "1.097 V"}},
         {{0, 63, 0x6A, 0x03, 0x3F, 0}, {2, 16, 0x68, 0x03, 0x00, 8}, {8, 64, 0x6A, 0x02, 0x00, 10},
          {10, 58, 0x68, 0x02, 0x06, 12}},
         {{0, 0x6A, 0x03, 0x40, 0, 0}, {0, 0x6A, 0x03, 0x0A, 6150, 10}, {9, 0x68, 0x01, 0x40, 75000, 64}},
         {{1, 507, 508, -1}, {1, 200, 201, -1}},
         {{1, 508, 259398}, {1, 509, 259398}, {1, 201, 109708}},
         {{1, -1, -1}, {2, 192, 250}, {3, 11, 40}, {4, 192, 253}, {5, 192, 244}, {6, 58, 70}, {7, 58, 70}, {8, 58, 70}, {9, 58, 70}}},
        {"QB5118",
         {63, 507, 79, 507, 507, 0, 0, 80, 80, 80, 80},
         {0, 200, 16, 200, 200, 0, 0, 64, 64, 64, 64},
         {{0, 63, "+0.387 V"}, {0, 64, ""}, {2, -1, ""}, {1, 0, "0.122 V"}},
         {{0, 10, 0x20, 0x01, 0x0A, 0}, {2, 16, 0x20, 0x02, 0x00, 8}, {2, 15, 0x20, 0x02, 0x41, 8},
          {2, 0, 0x20, 0x02, 0x50, 8}, {7, 64, 0x26, 0x01, 0x00, 9}, {8, 1, 0x26, 0x02, 0x86, 10},
          {9, 4, 0x28, 0x01, 0x3C, 11}, {10, 0, 0x28, 0x02, 0x87, 12}},
         {{7, 0x26, 0x01, 0x40, 75000, 64}, {2, 0x20, 0x02, 0x40, 100000, 0}, {2, 0x20, 0x02, 0x00, 180000, 16},
          {0, 0x20, 0x01, 0x40, 0, 0}, {0, 0x20, 0x01, 0x3F, 38745, 63}},
         {{1, 200, 200, -1}, {3, 10, 10, 7}, {4, 200, 200, 4}},
         {{3, 200, 105000}, {3, 510, 105000}, {1, 1, 12677}, {4, 1, 17333}, {3, 1, 12133}},
         {{1, 0, 3}, {2, 192, 250}, {3, 11, 40}, {4, 192, 253}, {5, 192, 244}, {6, 58, 70}, {7, 58, 70}, {8, 58, 70}, {9, 58, 70}}},
        {"QB5117",
         {63, 507, 79, 507, 507, 0, 0, 80, 80, 80, 80},
         {0, 200, 16, 200, 200, 0, 0, 64, 64, 64, 64},
         {{0, 63, "+0.387 V"}, {2, -1, ""}},
         {{0, 10, 0x60, 0x01, 0x0A, 0}, {2, 16, 0x60, 0x02, 0x00, 8}, {2, 15, 0x60, 0x02, 0x41, 8},
          {7, 64, 0x66, 0x01, 0x00, 9}, {8, 3, 0x66, 0x02, 0x84, 10}, {9, 65, 0x68, 0x01, 0x41, 11},
          {10, 0, 0x68, 0x02, 0x87, 12}},
         {{2, 0x60, 0x02, 0x40, 100000, 0}, {7, 0x66, 0x01, 0x40, 75000, 64}, {0, 0x60, 0x01, 0x41, 0, 0}},
         {{1, 200, 200, -1}, {3, 200, 200, 7}},
         {{3, 200, 105000}, {3, 510, 105000}},
         {{1, 0, 3}, {2, 192, 250}, {3, 11, 40}, {4, 192, 253}, {5, 192, 244}, {6, 58, 70}, {7, 58, 70}, {8, 58, 70}, {9, 58, 70}}},
        {"QB5115",
         {63, 507, 79, 507, 507, 0, 0, 80, 80, 80, 80},
         {0, -1, 16, 200, 200, 0, 0, 64, 64, 64, 64},
         {{0, 63, "+0.387 V"}, {0, 64, ""}, {1, 200, "1.097 V"}},
         {{0, 10, 0x66, 0x03, 0x0A, 0}, {2, 16, 0x68, 0x03, 0x00, 8}, {7, 64, 0x66, 0x02, 0x00, 9},
          {8, 64, 0x66, 0x01, 0x00, 10}, {9, 0, 0x68, 0x02, 0x87, 11}, {10, 80, 0x68, 0x01, 0x50, 12}},
         {{0, 0x66, 0x03, 0x0A, 6150, 10}, {0, 0x66, 0x03, 0x45, 0, 0}, {7, 0x66, 0x02, 0x40, 75000, 64},
          {7, 0x66, 0x02, 0x3D, 5000, 0}, {2, 0x68, 0x03, 0x41, 175000, 15}},
         {{1, 200, 201, -1}, {3, 200, 200, 7}, {4, 200, 200, 4}},
         {{1, 201, 109708}, {1, 0, 109708}},
         {{1, -1, -1}, {2, 192, 250}, {3, 11, 40}, {4, 192, 253}, {5, 192, 244}, {6, 58, 70}, {7, 58, 70}, {8, 58, 70}, {9, 58, 70}}},
    };
    return boards;
}

// Parameterized over the records of Boards(); each test builds its own PchMachine, so no state
// passes between tests or between boards.
class PchItems : public ::testing::TestWithParam<BoardItems> {};

TEST_P(PchItems, ListEndsTextsAndDefaults)
{
    const BoardItems& b = GetParam();
    PchMachine m(b.boardClass);
    ItemOps ops{m.Main()};
    for (int item = 0; item <= 10; ++item) {
        EXPECT_EQ(ops.MaxIndex(item), b.maxIndex[item]) << "item " << item;
        EXPECT_EQ(ops.DefaultIndex(item), b.defaults[item]) << "item " << item;
    }
    // Labels 17 and 20 are expected to share one default; the test does not pin what that default
    // is.
    EXPECT_EQ(m.Main().GetDefaultIndexByLabel(17), m.Main().GetDefaultIndexByLabel(20));
    for (const TextCase& c : b.texts) EXPECT_EQ(ops.OptionText(c.item, c.n), c.text) << c.item << "/" << c.n;
    // Items 5 and 6 are not offered.
    for (int item : {5, 6}) {
        EXPECT_EQ(ops.CurrentText(item), "");
        EXPECT_EQ(ops.CurrentIndex(item), 0);
        EXPECT_EQ(ops.Read(item), 0);
        // Clearing the trace first makes Total count only the requests the Set issues, so 0 means
        // it reached neither hardware nor CMOS.
        m.Trace().Clear();
        ops.Set(item, 0);
        EXPECT_EQ(m.Trace().Total(), 0u);
    }
}

TEST_P(PchItems, OptionsReachTheirRegisterAfterTheirBiosSetting)
{
    const BoardItems& b = GetParam();
    PchMachine m(b.boardClass);
    ItemOps ops{m.Main()};
    // Cases run in order on one machine, so a BIOS setting or register keeps the value an earlier
    // case left unless this case overwrites it.
    for (const SetCase& c : b.sets) {
        const std::string what = std::string(b.boardClass) + " item " + std::to_string(c.item) + " option " +
                                 std::to_string(c.n);
        // 0x77 matches none of the tables' codes, so it shows whether the register was touched;
        // codes such as 0x00 expected after it show that a write replaces the whole byte.
        m.Reg(c.address, c.reg) = 0x77;
        // Captured only for cases with a BIOS setting, to show that an option without a code
        // leaves that setting as it was.
        const int before = c.bios >= 0 ? m.Setting(c.bios) : 0;
        m.Trace().Clear();
        ops.Set(c.item, c.n);
        if (c.code < 0) {
            EXPECT_EQ(m.Trace().Total(), 0u) << what << ": an option without a code writes nothing";
            EXPECT_EQ(m.Reg(c.address, c.reg), 0x77) << what;
            if (c.bios >= 0) {
                EXPECT_EQ(m.Setting(c.bios), before) << what;
            }
            continue;
        }
        EXPECT_EQ(m.Reg(c.address, c.reg), c.code) << what;
        if (c.bios >= 0) {
            EXPECT_EQ(m.Setting(c.bios), c.n) << what;
            // The BIOS setting must be recorded before the register changes, checked over the
            // requests traced since the clear.
            EXPECT_TRUE(AllBefore(m.Trace().Requests(), IsCmosWrite, IsSmbusWrite)) << what << ": BIOS first";
        }
        // What was written reads back as the option (no read-back: 0).
        if (c.item < 7 || b.vrefReadBack) {
            EXPECT_EQ(ops.CurrentIndex(c.item), c.n) << what;
        }
    }
}

TEST_P(PchItems, RegisterBytesReadAsTheirOptions)
{
    const BoardItems& b = GetParam();
    PchMachine m(b.boardClass);
    ItemOps ops{m.Main()};
    // Each byte replaces the previous one in that register, and both value and index come from
    // reading it, e.g. QB5135 item 0 byte 0x84 gives 2100 and option 21.
    for (const ReadCase& c : b.reads) {
        m.Reg(c.address, c.reg) = c.byte;
        EXPECT_EQ(ops.Read(c.item), c.value) << "item " << c.item << " byte " << int(c.byte);
        EXPECT_EQ(ops.CurrentIndex(c.item), c.index) << "item " << c.item << " byte " << int(c.byte);
    }
    // Covers QB5128's items 7 to 10, which report zeros and a "0.000 V" text whatever the
    // registers hold.
    if (!b.vrefReadBack) {
        for (int item = 7; item <= 10; ++item) {
            m.Trace().Clear();
            EXPECT_EQ(ops.Read(item), 0);
            EXPECT_EQ(ops.CurrentIndex(item), 0);
            EXPECT_EQ(ops.CurrentText(item), "0.000 V");
            EXPECT_EQ(m.Trace().Total(), 0u) << "no read-back touches no hardware";
        }
    }
}

TEST_P(PchItems, LevelsFollowTheOffsetAndKeepTheLastValue)
{
    const BoardItems& b = GetParam();
    PchMachine m(b.boardClass);
    ItemOps ops{m.Main()};
    for (const LevelSetCase& c : b.levelSets) {
        const std::string what = std::string(b.boardClass) + " item " + std::to_string(c.item) + " option " +
                                 std::to_string(c.n);
        // Parks the level at 300 so a case with level -1 can be seen to leave it untouched.
        m.SetLevel(LevelOf(c.item), 300);
        m.Trace().Clear();
        ops.Set(c.item, c.n);
        if (c.level < 0) {
            EXPECT_EQ(m.Trace().Total(), 0u) << what << ": no level outside 0-511";
            EXPECT_EQ(m.SuperIo().VoltageLevel(LevelOf(c.item)), 300) << what;
            continue;
        }
        EXPECT_EQ(m.SuperIo().VoltageLevel(LevelOf(c.item)), c.level) << what;
        // When bios is -1 no CMOS write is allowed at all, as for QB5132 item 3 option 507, whose
        // level 508 is written while option 255 of the same item does record setting 7.
        if (c.bios >= 0) {
            EXPECT_EQ(m.Setting(c.bios), c.n) << what;
            EXPECT_TRUE(AllBefore(m.Trace().Requests(), IsCmosWrite, IsSuperIoWrite)) << what << ": BIOS first";
        } else {
            EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u) << what;
        }
    }
    for (const LevelReadCase& c : b.levelReads) {
        // Reads depend on the previous read, so this loop must keep the table's order.
        m.SetLevel(LevelOf(c.item), c.level);
        EXPECT_EQ(ops.Read(c.item), c.value) << "item " << c.item << " level " << c.level;
    }
}

TEST_P(PchItems, RecommendedWindows)
{
    const BoardItems& b = GetParam();
    PchMachine m(b.boardClass);
    // Kinds 1-9 belong to items 0-4 and 7-10.
    const int itemOfKind[] = {-1, 0, 1, 2, 3, 4, 7, 8, 9, 10};
    // Nine entries are expected in every table, one per kind from 1 to 9.
    ASSERT_EQ(b.windows.size(), 9u);
    // Each window's edges are checked against the max index of the item it belongs to, with the
    // board class naming any failure.
    for (const Window& w : b.windows) boards_test::ExpectWindowEdges(m.Main(), w, b.maxIndex[itemOfKind[w.kind]], b.boardClass);
    // Kinds outside 1-9 report nothing.
    for (int kind : {0, 10}) EXPECT_FALSE(m.Main().IsNotRecommended(0, kind)) << "kind " << kind;
}

TEST_P(PchItems, WithoutTheBiosTableTheChipIsStillWritten)
{
    const BoardItems& b = GetParam();
    // Mapping an empty image at 0xF4000 leaves no setup map to find, which the ASSERT confirms
    // before the write is tried.
    PchMachine m(b.boardClass, "", [](sim::Machine& machine, sim::PchMachine&) { sim::MapBiosImage(machine, {}, 0xF4000); });
    ASSERT_FALSE(m.Main().IsBiosSetupMapFound());
    // The first SetCase of every table carries a code, so the register comparison below checks a
    // real write.
    const SetCase& c = b.sets.front();
    m.Trace().Clear();
    ItemOps{m.Main()}.Set(c.item, c.n);
    EXPECT_EQ(m.Reg(c.address, c.reg), c.code);
    // With no BIOS table nothing is recorded in CMOS, yet the register still receives its code.
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u);
}

// QB5126 picks its Vcore chip by the version it detects at each call: 0x20
// at version 11, 0x60 at every other; item 2 stays on 0x60.
TEST(PchItemsQB5126, Version11MovesItem0ToTheChipAt0x20)
{
    // Version "11.0" makes item 0 use the chip at 0x20.
    PchMachine m("QB5126", "11.0");
    m.Main().SetItem0(3);
    EXPECT_EQ(m.Reg(0x20, 0x01), 0x09);
    // The chip at 0x60 still holds 0x00, so the write went only to 0x20.
    EXPECT_EQ(m.Reg(0x60, 0x01), 0x00);
    m.Main().SetItem2(16);
    // Option 16 is code 0x00 here, the same code QB5126's table gives at the 0x60 chip.
    EXPECT_EQ(m.Reg(0x60, 0x02), 0x00);
    // Read back through 0x20, where 0x09 is the code of option 3.
    EXPECT_EQ(m.Main().GetItem0CurrentIndex(), 3);
    // The straps change under the running board: the next call follows them.
    m.parts.strapB->Set(0x00);
    EXPECT_EQ(m.Main().GetItem0CurrentIndex(), 0) << "now read from 0x60";
    m.Main().SetItem0(4);
    // Option 4 lands as 0x0C at 0x60 while 0x20 keeps its earlier 0x09, so the write followed the
    // new strap state.
    EXPECT_EQ(m.Reg(0x60, 0x01), 0x0C);
    EXPECT_EQ(m.Reg(0x20, 0x01), 0x09);
}

// Names each instantiation by board class, e.g. Boards/PchItems.ListEndsTextsAndDefaults/QB5135;
// GoogleTest accepts only letters, digits and underscores here, which every board name meets.
INSTANTIATE_TEST_SUITE_P(Boards, PchItems, ::testing::ValuesIn(Boards()),
                         [](const auto& info) { return std::string(info.param.boardClass); });

}  // namespace
}  // namespace pch_test
