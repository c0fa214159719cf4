#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/BoardText.h"
#include "board/Mainboard.h"

namespace boards_test {

// The Mainboard operations of one adjustable item. The tables are applied to a
// Mainboard& (the class the pointers name), never straight to a board class:
// GCC 12 at -O0 with -fsanitize=bounds,signed-integer-overflow miscompiles
// (derived.*table[i].member)() for a variable i (the bounds check's copy of i is
// set only on the non-virtual path, so a virtual call indexes with garbage).
struct ItemOps {
    int (Mainboard::*maxIndex)();
    std::string (Mainboard::*optionText)(int);
    std::string (Mainboard::*currentText)();
    int (Mainboard::*currentIndex)();
    void (Mainboard::*set)(int);
    int (Mainboard::*read)();
};

#define TW_ITEM_OPS(N)                                                                                        \
    ItemOps{&Mainboard::GetItem##N##MaxIndex, &Mainboard::GetItem##N##OptionText,                            \
            &Mainboard::GetItem##N##CurrentText, &Mainboard::GetItem##N##CurrentIndex, &Mainboard::SetItem##N, \
            &Mainboard::ReadItem##N##Value}
inline const ItemOps kItemOps[11] = {TW_ITEM_OPS(0), TW_ITEM_OPS(1), TW_ITEM_OPS(2), TW_ITEM_OPS(3),
                                     TW_ITEM_OPS(4), TW_ITEM_OPS(5), TW_ITEM_OPS(6), TW_ITEM_OPS(7),
                                     TW_ITEM_OPS(8), TW_ITEM_OPS(9), TW_ITEM_OPS(10)};
#undef TW_ITEM_OPS

// An item's option rows in list order, as a board's description gives them:
// the code each option writes and the value it stands for.
struct Rows {
    std::vector<int> codes;
    std::vector<int> values;

    // Codes from..to by step (falling when from > to); value(k, code) for the run's k-th code.
    template <typename F>
    Rows& Run(int from, int to, int step, F value)
    {
        int k = 0;
        for (int c = from; from > to ? c >= to : c <= to; c += from > to ? -step : step, ++k) Pair(c, value(k, c));
        return *this;
    }
    // The codes as listed; value(k, code) for the k-th.
    template <typename F>
    Rows& Codes(std::initializer_list<int> list, F value)
    {
        int k = 0;
        for (int c : list) Pair(c, value(k++, c));
        return *this;
    }
    Rows& Pair(int code, int value)
    {
        codes.push_back(code);
        values.push_back(value);
        return *this;
    }
    int Count() const { return static_cast<int>(values.size()); }
    // The value the first option holding code stands for (lookups find the first).
    int ValueOfCode(int code) const
    {
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == code) return values[i];
        return 0;
    }
};

// One option typed as it stands in the description: index, code, value.
struct Row {
    int index;
    int code;
    int value;
};

// The rows built from a description's rules agree with the count and the
// rows (first, last, any other) typed from the same description, so a slip in
// the test's own rule fails as well.
inline void ExpectRowsAgree(const Rows& rows, int count, const std::vector<Row>& literals, const std::string& what)
{
    EXPECT_EQ(rows.Count(), count) << what;
    for (const Row& r : literals) {
        const int i = r.index < 0 ? rows.Count() + r.index : r.index;
        ASSERT_TRUE(i >= 0 && i < rows.Count()) << what << " row " << r.index;
        EXPECT_EQ(rows.codes[static_cast<std::size_t>(i)], r.code) << what << " row " << i;
        EXPECT_EQ(rows.values[static_cast<std::size_t>(i)], r.value) << what << " row " << i;
    }
}

// "%2.3f V" of a value in 10 uV, the voltage items' option text on most boards.
inline std::string Volts3(int value) { return board::Format("%2.3f V", value / 100000.0); }

// What an item is checked against: its option texts, and the code the chip
// holds after each option is set (chipCode; empty: the item writes nothing
// this check can see). readBack: the item's read operation gives the value of
// the option the chip's code stands for. A read-only item is checked the other
// way round: placeCode puts each option's code into its register, and the read
// value and the current text must then be that option's.
struct ItemCheck {
    std::function<std::string(int value)> text = Volts3;
    std::function<int()> chipCode;
    bool readBack = true;
    std::function<void(int code)> placeCode;
    bool optionTexts = true;  // false: the option texts do not follow the index
    std::function<std::string(int value)> currentText;  // where the current text differs from text
};

// The item's whole list through the pages' operations: the option count, every
// option's text, and for every option set in turn the code the chip then holds
// and the value read back.
inline void ExpectItemRows(Mainboard& board, int item, const Rows& rows, const ItemCheck& check, const std::string& what)
{
    const ItemOps& ops = kItemOps[item];
    const std::string where = what + " item " + std::to_string(item) + " option ";
    ASSERT_EQ((board.*ops.maxIndex)(), rows.Count() - 1) << where;
    if (check.optionTexts) {
        for (int i = 0; i < rows.Count(); ++i)
            EXPECT_EQ((board.*ops.optionText)(i), check.text(rows.values[static_cast<std::size_t>(i)])) << where << i;
        EXPECT_EQ((board.*ops.optionText)(rows.Count()), "") << where << rows.Count();
    }
    for (int i = 0; i < rows.Count(); ++i) {
        const int code = rows.codes[static_cast<std::size_t>(i)];
        if (check.placeCode) {
            check.placeCode(code);
            EXPECT_EQ((board.*ops.read)(), rows.ValueOfCode(code)) << where << i;
            EXPECT_EQ((board.*ops.currentText)(), (check.currentText ? check.currentText : check.text)(rows.ValueOfCode(code)))
                << where << i;
            if (!check.optionTexts) {
                EXPECT_EQ((board.*ops.optionText)(0), check.text(rows.ValueOfCode(code))) << where << i;
            }
            continue;
        }
        if (!check.chipCode) return;
        if (code < 0) continue;  // an option without a code: its set writes nothing to compare
        (board.*ops.set)(i);
        EXPECT_EQ(check.chipCode(), code) << where << i;
        if (check.readBack) {
            EXPECT_EQ((board.*ops.read)(), rows.ValueOfCode(code)) << where << i;
        }
    }
}

// Runs one shard of a long table of cases (case n belongs to shard n % shards):
// each shard is one test process, so the whole stays cheap to start while
// CTest still spreads it over the cores.
template <class Case, class Check>
void RunShard(const std::vector<Case>& cases, int shard, int shards, Check check)
{
    for (std::size_t n = static_cast<std::size_t>(shard); n < cases.size(); n += static_cast<std::size_t>(shards)) {
        SCOPED_TRACE(cases[n].name);
        check(cases[n]);
    }
}

}  // namespace boards_test
