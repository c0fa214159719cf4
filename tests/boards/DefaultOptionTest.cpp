#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectedMachines.h"
#include "board/SystemInfo.h"
#include "sim/Profiles.h"
#include "support/MachineVariants.h"

// A board's own default option of an item (what "default.oc" holds and the
// Default preset applies) is never reported as not recommended, whatever
// window the board gives the item, and is the option the item powers on at,
// on every simulated machine.
namespace {

class DefaultOption : public boards_test::OnSelectedMachine {
protected:
    DefaultOption() : OnSelectedMachine(false) {}
};

struct KindOfItem {
    int kind;  // as the over-clocking pages pass it
    int item;
};

// The kinds the over-clocking pages pass: 1-5 for items 0-4, 6-9 for items
// 7-10, and on the AMD page 18 and 19 for items 5 and 6.
constexpr KindOfItem kKinds[] = {{1, 0},  {2, 1},  {3, 2},  {4, 3}, {5, 4}, {6, 7},
                                 {7, 8},  {8, 9},  {9, 10}, {18, 5}, {19, 6}};

TEST_P(DefaultOption, IsNeverNotRecommended)
{
    Mainboard& board = Board();
    // Kinds 18 and 19 come from the AMD page alone; other boards may give them other meanings.
    const bool amdPage = board.GetInfoString(0) == "AMD";
    for (const KindOfItem& k : kKinds) {
        if (k.kind >= 18 && !amdPage) continue;
        const int index = ItemDefaultIndex(board, k.item);
        EXPECT_FALSE(board.IsNotRecommended(index, k.kind))
            << "item " << k.item << " (kind " << k.kind << ") default option " << index;
    }
}

// Every machine profile, by its board class.
const std::vector<const char*>& Machines()
{
    static const std::vector<std::string> names = sim::ProfileNames();
    static const std::vector<const char*> classes = [] {
        std::vector<const char*> list;
        for (const std::string& name : names) list.push_back(name.c_str());
        return list;
    }();
    return classes;
}

INSTANTIATE_TEST_SUITE_P(AllMachines, DefaultOption, ::testing::ValuesIn(Machines()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A preset named Default gives back what the board started with: on a fresh
// machine every row a preset writes from "default.oc" defaults to the option
// holding the value the row powers on at, wherever the board reads that value
// back. Where a row's table names a default that is in none of its options,
// that is the option the row holds, never the list's first. A row without a
// default (-1) is one the presets leave as it is.
class PowerOnDefault : public boards_test::OnSelectedMachine {
protected:
    PowerOnDefault() : OnSelectedMachine(false) {}
};

// The rows whose table default, code 0, is in none of their options, and the
// core voltage they power on at (the simulated processor's VID 24).
struct PowerOnOption {
    const char* variant;
    int item;
    const char* text;
};
constexpr PowerOnOption kPowerOnOptions[] = {
    {"QB5131", 0, "1.250 V"},   {"QB5130", 0, "1.250 V"},   {"QB5130@1.0", 0, "1.250 V"},
    {"QB5130_3", 0, "1.250 V"}, {"QB5130_4", 0, "1.250 V"}, {"QB5130_4@3.1", 0, "1.250 V"},
    {"QB5137", 0, "1.250 V"},
};

TEST_P(PowerOnDefault, IsTheOptionTheRowPowersOnAt)
{
    Mainboard& board = Board();
    // Rows 5 and 6 are read from "default.oc" on QB5107, QB5108 and QB5122 at a "5." version only.
    const int id = board.GetBoardId();
    const bool readsRows5And6 =
        id == 5107 || id == 5108 || (id == 5122 && SystemInfo().GetBaseboardVersion().find("5.") != std::string::npos);
    for (int item = 0; item <= 10; ++item) {
        if ((item == 5 || item == 6) && !readsRows5And6) continue;
        const int index = ItemDefaultIndex(board, item);
        if (index == -1) continue;
        const std::string powerOn = ItemCurrentText(board, item);
        // A row whose reading names none of its options is not read back.
        if (ItemOptionText(board, item, ItemCurrentIndex(board, item)) != powerOn) continue;
        EXPECT_EQ(ItemOptionText(board, item, index), powerOn) << "item " << item << " default option " << index;
    }
    for (const PowerOnOption& row : kPowerOnOptions) {
        if (std::string(GetParam()) != row.variant) continue;
        EXPECT_EQ(ItemOptionText(board, row.item, ItemDefaultIndex(board, row.item)), row.text) << "item " << row.item;
    }
}

INSTANTIATE_TEST_SUITE_P(AllMachines, PowerOnDefault, ::testing::ValuesIn(kMachineVariants),
                         [](const ::testing::TestParamInfo<const char*>& info) { return VariantTestName(info.param); });

}  // namespace
