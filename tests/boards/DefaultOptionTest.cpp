#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectedMachines.h"
#include "sim/Profiles.h"

// A board's own default option of an item (what "default.oc" holds and the
// Default preset applies) is never reported as not recommended, whatever
// window the board gives the item, on every simulated machine.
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

}  // namespace
