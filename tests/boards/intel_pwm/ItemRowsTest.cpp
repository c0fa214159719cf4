#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ItemRows.h"
#include "PwmFixture.h"

// Every option list of the digital-PWM boards, whole, through the operations
// the pages use: every option text, and for every option the code that reaches
// the item's DAC register or the Super I/O level (and the value read back). A
// list that several boards share is one case over all of them, each board with
// its own register.
using boards_test::ExpectItemRows;
using boards_test::ExpectRowsAgree;
using boards_test::ItemCheck;
using boards_test::Row;
using boards_test::Rows;
using boards_test::RunShard;
using pwm_test::PwmMachine;

namespace {

enum class Hold {
    Dac,    // a register byte of an SMBus voltage DAC
    Level,  // a Super I/O voltage level: the option index plus levelShift
    None,   // texts only (item 0: the PWM controller's offset code is derived)
};

struct OnBoard {
    const char* boardClass;
    Hold hold;
    std::uint8_t address = 0;  // DAC address, or the Super I/O level channel
    std::uint8_t reg = 0;
    int item = -1;              // the board's item for the list (-1: the case's)
    const char* versionText = "";
    int levelShift = 0;  // option n is level n + levelShift
};
OnBoard Dac(const char* boardClass, std::uint8_t address, std::uint8_t reg, int item = -1, const char* versionText = "")
{
    return {boardClass, Hold::Dac, address, reg, item, versionText};
}
OnBoard Level(const char* boardClass, int channel, int shift = 0)
{
    return {boardClass, Hold::Level, static_cast<std::uint8_t>(channel), 0, -1, "", shift};
}
OnBoard TextsOnly(const char* boardClass, const char* versionText = "")
{
    return {boardClass, Hold::None, 0, 0, -1, versionText};
}

struct ListCase {
    std::string name;
    int item;
    Rows rows;
    int count;
    std::vector<Row> literals;  // typed as the description gives them
    std::vector<OnBoard> boards;
};

// Items 1, 3 and 4 of QB5109-QB5111 and QB5113/QB5114: codes 0x48-0x41 from b by 75 mV, codes 0x00-0x3C
// from b + 0.6 V by 15 mV (69 options).
Rows SixtyNine(int b)
{
    return Rows()
        .Run(0x48, 0x41, 1, [b](int k, int) { return b + 7500 * k; })
        .Run(0x00, 0x3C, 1, [b](int k, int) { return b + 60000 + 1500 * k; });
}

// A Super I/O level list: value(n) = (400 n + 10000) x num / den, rounded down; the rows' codes are n.
Rows LevelRows(int num, int den)
{
    return Rows().Run(0, 507, 1, [num, den](int, int n) { return (400 * n + 10000) * num / den; });
}

// The memory reference list of items 7-10.
Rows ReferenceRows()
{
    return Rows()
        .Run(135, 132, 1, [](int k, int) { return 5000 + 10000 * k; })
        .Run(60, 1, 1, [](int k, int) { return 45000 + 500 * k; })
        .Pair(0, 75000)
        .Run(65, 80, 1, [](int k, int) { return 77500 + 2500 * k; });
}

// Item 2 (CPU PLL) of QB5136, QB5113 and QB5114: 20000 and 60000 on 196 and 195, 1.000-1.750 V on
// codes 80-65, 1.800-2.400 V on codes 0-60.
Rows PllRows()
{
    return Rows()
        .Pair(196, 20000)
        .Pair(195, 60000)
        .Run(80, 65, 1, [](int k, int) { return 100000 + 5000 * k; })
        .Run(0, 60, 1, [](int k, int) { return 180000 + 1000 * k; });
}

std::vector<ListCase> Cases()
{
    // QB5109-QB5111's item 2: the last option, 2.400 V, has no code, so its set writes nothing this
    // check looks at.
    Rows pll78 = PllRows();
    pll78.codes.back() = -1;
    std::vector<ListCase> cases = {
        {"Item0From0900", 0, Rows().Run(0, 192, 1, [](int k, int) { return 90000 + 625 * k; }), 193,
         {{0, 0, 90000}, {1, 1, 90625}, {-1, 192, 210000}},
         {TextsOnly("QB5109"), TextsOnly("QB5110"), TextsOnly("QB5110", "0.1"), TextsOnly("QB5111"), TextsOnly("QB5112"),
          TextsOnly("QB5113"), TextsOnly("QB5114"), TextsOnly("QB5116")}},
        {"Item0From0894", 0, Rows().Run(0, 192, 1, [](int k, int) { return 89375 + 625 * k; }), 193,
         {{0, 0, 89375}, {-1, 192, 209375}}, {TextsOnly("QB5136")}},
        {"VttB526", 1, SixtyNine(52600), 69, {{0, 0x48, 52600}, {7, 0x41, 105100}, {8, 0x00, 112600}, {-1, 0x3C, 202600}},
         {Dac("QB5109", 0x6A, 1), Dac("QB5111", 0x6A, 1)}},
        {"VttB550", 1, SixtyNine(55000), 69, {{0, 0x48, 55000}, {7, 0x41, 107500}, {8, 0x00, 115000}, {-1, 0x3C, 205000}},
         {Dac("QB5110", 0x6A, 1), Dac("QB5110", 0x6A, 1, -1, "0.1"), Dac("QB5113", 0x6A, 1)}},
        {"PchB464", 3, SixtyNine(46400), 69, {{0, 0x48, 46400}, {8, 0x00, 106400}, {-1, 0x3C, 196400}},
         {Dac("QB5109", 0x60, 2), Dac("QB5111", 0x60, 2)}},
        {"PchB450", 3, SixtyNine(45000), 69, {{0, 0x48, 45000}, {7, 0x41, 97500}, {8, 0x00, 105000}, {-1, 0x3C, 195000}},
         {Dac("QB5110", 0x60, 2), Dac("QB5110", 0x60, 2, -1, "0.1"), Dac("QB5113", 0x60, 2)}},
        {"DramB930", 4, SixtyNine(93000), 69, {{0, 0x48, 93000}, {8, 0x00, 153000}, {-1, 0x3C, 243000}},
         {Dac("QB5109", 0x6A, 2), Dac("QB5111", 0x6A, 2)}},
        {"DramB900", 4, SixtyNine(90000), 69, {{0, 0x48, 90000}, {7, 0x41, 142500}, {8, 0x00, 150000}, {-1, 0x3C, 240000}},
         {Dac("QB5110", 0x6A, 2), Dac("QB5110", 0x6A, 2, -1, "0.1"), Dac("QB5113", 0x6A, 2), Dac("QB5114", 0x6A, 3)}},
        {"Pll79Codes", 2, PllRows(), 79,
         {{0, 196, 20000}, {1, 195, 60000}, {2, 80, 100000}, {17, 65, 175000}, {18, 0, 180000}, {-1, 60, 240000}},
         {Dac("QB5136", 0x20, 1), Dac("QB5114", 0x68, 3), Dac("QB5113", 0x60, 1)}},
        {"Pll78Codes", 2, pll78, 79, {{0, 196, 20000}, {18, 0, 180000}, {77, 59, 239000}, {78, -1, 240000}},
         {Dac("QB5109", 0x60, 1), Dac("QB5110", 0x60, 1), Dac("QB5110", 0x60, 1, -1, "0.1"), Dac("QB5111", 0x60, 1)}},
        {"Pll80", 2,
         Rows()
             .Run(0x50, 0x41, 1, [](int k, int) { return 100000 + 5000 * k; })
             .Run(0x00, 0x3F, 1, [](int k, int) { return 180000 + 1000 * k; }),
         80, {{0, 0x50, 100000}, {15, 0x41, 175000}, {16, 0x00, 180000}, {-1, 0x3F, 243000}},
         {Dac("QB5116", 0x68, 3), Dac("QB5112", 0x68, 3)}},
        {"VttLevels", 1, LevelRows(167, 137), 508, {{0, 0, 12189}, {200, 200, 109708}, {-1, 507, 259398}},
         {Level("QB5136", 0), Level("QB5116", 0, 1), Level("QB5114", 0, 1), Level("QB5112", 0, 1)}},
        {"PchLevels", 3, LevelRows(21, 18), 508, {{0, 0, 11666}, {200, 200, 105000}, {-1, 507, 248266}},
         {Level("QB5136", 1), Level("QB5116", 1), Level("QB5114", 1), Level("QB5112", 1)}},
        {"DramLevels", 4, LevelRows(5, 3), 508, {{0, 0, 16666}, {200, 200, 150000}, {-1, 507, 354666}},
         {Level("QB5136", 2), Level("QB5116", 2), Level("QB5112", 2)}},
    };
    // Items 7-10 share one list; each board puts the four on its own DAC registers.
    ListCase reference{"ReferenceItems7To10", 7, ReferenceRows(), 81,
                       {{0, 135, 5000}, {3, 132, 35000}, {4, 60, 45000}, {63, 1, 74500}, {64, 0, 75000}, {65, 65, 77500},
                        {-1, 80, 115000}},
                       {}};
    struct Registers {
        const char* boardClass;
        const char* versionText;
        std::uint8_t at[4][2];  // items 7-10: address, register
    };
    const Registers registers[] = {
        {"QB5136", "", {{0x2A, 1}, {0x2A, 2}, {0x20, 2}, {0x20, 3}}},
        {"QB5116", "", {{0x6A, 1}, {0x6A, 2}, {0x68, 1}, {0x68, 2}}},
        {"QB5114", "", {{0x6A, 1}, {0x6A, 2}, {0x68, 1}, {0x68, 2}}},
        {"QB5113", "", {{0x66, 1}, {0x66, 2}, {0x68, 1}, {0x68, 2}}},
        {"QB5112", "", {{0x66, 1}, {0x66, 2}, {0x68, 1}, {0x68, 2}}},
        {"QB5109", "", {{0x66, 1}, {0x66, 2}, {0x68, 1}, {0x68, 2}}},
        {"QB5110", "", {{0x66, 1}, {0x66, 2}, {0x68, 1}, {0x68, 2}}},
        {"QB5110", "0.1", {{0x66, 1}, {0x66, 2}, {0x68, 1}, {0x68, 2}}},
        {"QB5111", "", {{0x66, 1}, {0x66, 2}, {0x68, 1}, {0x68, 2}}},
    };
    for (const Registers& r : registers)
        for (int k = 0; k < 4; ++k) reference.boards.push_back(Dac(r.boardClass, r.at[k][0], r.at[k][1], 7 + k, r.versionText));
    cases.push_back(reference);
    return cases;
}

void ExpectListCase(const ListCase& c)
{
    ExpectRowsAgree(c.rows, c.count, c.literals, c.name);
    for (const OnBoard& on : c.boards) {
        const int item = on.item < 0 ? c.item : on.item;
        const std::string what = std::string(on.boardClass) + "@" + on.versionText + " item " + std::to_string(item);
        SCOPED_TRACE(what);
        PwmMachine m(on.boardClass, on.versionText);
        ItemCheck check;
        switch (on.hold) {
        case Hold::Dac: check.chipCode = [&m, on] { return int{m.Reg(on.address, on.reg)}; }; break;
        case Hold::Level:
            check.chipCode = [&m, on] { return m.parts.superIo->VoltageLevel(on.address) - on.levelShift; };
            break;
        case Hold::None: {
            // Item 0's texts carry the board's display offset, as its current text does.
            const int offset = m.Board().GetVcoreDisplayOffset();
            check.text = [offset](int value) { return board::Format("%2.5f V", (value + offset) / 100000.0); };
            break;
        }
        }
        ExpectItemRows(m.Board(), item, c.rows, check, what);
    }
}

constexpr int kShards = 3;
class PwmItemRows : public testing::TestWithParam<int> {};

}  // namespace

TEST_P(PwmItemRows, WholeListOnEveryBoard)
{
    RunShard(Cases(), GetParam(), kShards, ExpectListCase);
}

INSTANTIATE_TEST_SUITE_P(Shards, PwmItemRows, testing::Range(0, kShards));
