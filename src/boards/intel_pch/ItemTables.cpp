/*
 * Expands ValueRun descriptions into the value and code lists of an OptionTable, finds an option
 * by its value or code, builds the Super I/O level scales, and maps an item to its usual BIOS
 * setup item and its list slot. Values, Codes and Codes2 each append their runs, in order, after
 * what the list already holds, and return the table so that a builder can chain them.
 */
#include "boards/intel_pch/ItemTables.h"

#include "boards/shared/OptionList.h"

namespace intel_pch {

namespace {

template <typename T>
void Append(std::vector<T>& list, const ValueRun& run)
{
    // A zero step adds first alone, whatever bound says, since stepping by zero would never reach
    // the bound.
    if (run.step == 0) {
        list.push_back(static_cast<T>(run.first));
        return;
    }
    for (int v = run.first;; v += run.step) {
        // The bound is tested in the step's direction, so {20, -5, 10} gives 20, 15, 10, and a run
        // whose first is already past the bound adds nothing.
        const bool beyond = run.step > 0 ? v > run.bound : v < run.bound;
        // An excluded bound stops on equality: {10, 5, 20, false} gives 10, 15.
        if (beyond || (!run.inclusive && v == run.bound)) break;
        list.push_back(static_cast<T>(v));
    }
}

}  // namespace

void AppendRun(std::vector<int>& list, const ValueRun& run) { Append(list, run); }
void AppendRun(std::vector<std::uint8_t>& list, const ValueRun& run) { Append(list, run); }

int OptionTable::IndexOfValue(int value, bool* found) const { return boards::FirstIndexOf(values, value, found); }

int OptionTable::IndexOfCode(std::uint8_t code, bool* found) const { return boards::FirstIndexOf(codes, code, found); }

OptionTable& OptionTable::Values(std::initializer_list<ValueRun> runs)
{
    for (const ValueRun& run : runs) AppendRun(values, run);
    return *this;
}

OptionTable& OptionTable::Codes(std::initializer_list<ValueRun> runs)
{
    for (const ValueRun& run : runs) AppendRun(codes, run);
    return *this;
}

OptionTable& OptionTable::Codes2(std::initializer_list<ValueRun> runs)
{
    for (const ValueRun& run : runs) AppendRun(codes2, run);
    return *this;
}

OptionTable LevelScale(int step, int num, int den, bool scaledByDouble)
{
    OptionTable table;
    for (int level = 0; level < 508; ++level) {
        // Level 200 is 90000 for any step; with step 50, level 0 gives 80000 and level 507 gives
        // 105350.
        const int base = 90000 + step * (level - 200);
        // The product base * num is taken before the integer division, which truncates toward
        // zero.
        table.values.push_back(scaledByDouble ? static_cast<int>(static_cast<double>(base) * 1.218978102189781)
                                              : base * num / den);
    }
    return table;
}

int UsualBiosItem(int item)
{
    switch (item) {
    case 0: return 0;
    case 2: return 8;
    case 3: return 7;
    case 4: return 4;
    case 7: return 9;
    case 8: return 10;
    case 9: return 11;
    case 10: return 12;
    default: return -1;
    }
}

int ListSlot(int item)
{
    if (item >= 0 && item <= 4) return item;
    // Items 7-10 all map to slot 5, so they share one list.
    if (item >= 7 && item <= 10) return 5;
    return -1;
}

}  // namespace intel_pch
