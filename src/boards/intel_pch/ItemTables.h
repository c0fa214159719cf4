#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The adjustable items of the Intel boards with one voltage chip (and of the
// Core 2 and X58 boards that share their mechanism): option lists built from
// runs, and the table that says how each item reaches its hardware.
namespace intel_pch {

// One run of values or codes: first, first + step, ... up to bound (included or not);
// the step may be negative.
struct ValueRun {
    int first;
    int step;
    int bound;
    bool inclusive = true;
};

// The lists of one item. Values in 10 uV (MHz for a clock item); codes, where
// the item has them, pair with the values index for index and may be fewer.
struct OptionTable {
    std::vector<int> values;
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> codes2;  // a second code list (the graphics clock's divider)

    int Count() const { return static_cast<int>(values.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    bool HasCode(int index) const { return index >= 0 && index < static_cast<int>(codes.size()); }
    int Value(int index) const { return values[static_cast<std::size_t>(index)]; }
    // First index holding value (code); 0 when none does. found tells whether one did.
    int IndexOfValue(int value, bool* found = nullptr) const;
    int IndexOfCode(std::uint8_t code, bool* found = nullptr) const;

    OptionTable& Values(std::initializer_list<ValueRun> runs);
    OptionTable& Codes(std::initializer_list<ValueRun> runs);
    OptionTable& Codes2(std::initializer_list<ValueRun> runs);
};

void AppendRun(std::vector<int>& list, const ValueRun& run);
void AppendRun(std::vector<std::uint8_t>& list, const ValueRun& run);

// Super I/O level lists: one option per level 0-507, level 200 standing for
// 90000 and each level for step more. scaledByDouble: times 167/137 taken as
// the double 1.218978102189781 and truncated; else times num, then / den.
OptionTable LevelScale(int step, int num, int den, bool scaledByDouble = false);

// How an option reaches the hardware.
enum class Scheme {
    None,     // no list: maximum 0, empty texts, nothing written, reads 0
    Code,     // code[n] to an SMBus register; the read looks the byte up in the codes
    Index,    // n itself to an SMBus register; the byte read is the index
    Level,    // Super I/O voltage level n - levelOffset
    GfxClock, // the graphics clock registers in physical memory (two code lists)
    Hook,     // the board's own SetItemHook/ReadItemHook
};

enum class TextFormat { Offset, Volts, MHz };  // "+%2.3f V", "%2.3f V", "%2.0f MHz"

enum class DefaultRule {
    Zero,     // option 0
    ByValue,  // first option holding defaultValue
    ByCode,   // first option whose code is defaultValue
    None,     // -1: the item has no default
};

struct ItemRow {
    Scheme scheme = Scheme::None;
    std::uint8_t address = 0;   // Code, Index: SMBus device
    std::uint8_t reg = 0;       // Code, Index: its register
    bool readBack = true;       // false: the read gives 0 (current index 0)
    bool vrefZeroAs0x40 = false;  // Code: a byte 0x40 counts as 0x00
    int indexLimit = 0x40;      // Index: a byte from this up reads as 0
    int level = 0;              // Level: Super I/O voltage level 0-2
    int levelOffset = 0;        // Level: option n is level n - levelOffset
    int biosItem = -1;          // BIOS setup item that records the option index; -1 none
    TextFormat format = TextFormat::Volts;
    DefaultRule defaultRule = DefaultRule::Zero;
    int defaultValue = 0;
    bool hasWindow = false;     // IsNotRecommended for this item's kind
    bool hasLow = true;
    int low = 0;                // inclusive bounds of the recommended window
    int high = 0;
    bool windowExcludesEnds = false;  // a value at a bound is outside the window too
};

// Builds one item's lists from its runs.
using ListBuilder = OptionTable (*)();

// Items 0-10; items 7 to 10 share list slot 5. The construction runs the
// builders through the BuildItemNOptions slots, in their order.
struct ItemTable {
    std::array<ItemRow, 11> items{};
    std::array<ListBuilder, 6> builders{};  // items 0-4, then the list of items 7-10
};

// The usual BIOS setup item of each item on these boards: 0 -> 0, 2 -> 8,
// 3 -> 7, 4 -> 4, 7-10 -> 9-12 (item 1 none).
int UsualBiosItem(int item);

// List slot of an item (-1 for items 5 and 6 and anything outside 0-10).
int ListSlot(int item);

}  // namespace intel_pch
