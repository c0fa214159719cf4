#pragma once

#include <string>
#include <vector>

#include "board/Mainboard.h"

// The rows of the over-clocking pages: one quantity the user can change each
// (the base clock, the CPU ratio, the adjustable items, the fan alarm
// thresholds), with its controls, the board text that names it, its
// recommended-range kind, its changed bit and its line in a settings file.
namespace overclock {

enum class RowType { Ratio, BaseClock, Item, Fan };
// Which column of the page a row sits in: the long clock-and-voltage rows,
// the memory reference voltages or the fan thresholds.
enum class RowGroup { Clock, Vref, Fan };

struct OcRow {
    RowType type;
    int number;  // item 0-10 or fan 0-4; -1 for the ratio and base-clock rows
    int slider, minus, plus, value, caption;  // control ids; no step buttons (0) on the ratio row
    int text;    // board text naming the row
    int kind;    // recommended-range kind of IsNotRecommended; 0: none
    int bit;     // bit of the changed-row set; -1: none
    int line;    // line of the settings file (1-based)
    const char* templateCaption;
    const char* fixedCaption;   // the caption the Intel page writes on "Intel" boards

    RowGroup Group() const;
    bool IsItem() const { return type == RowType::Item; }
};

// Every row, in the order the pages set their sliders up: base clock, items
// 0-4, ratio, items 5 and 6 (the AMD page only), items 7-10, fans 0-4.
const std::vector<OcRow>& AllRows();
// The row of a control (slider, step button, value label or caption), or nullptr.
const OcRow* RowOfControl(const std::vector<const OcRow*>& rows, int id);

// The board's operations of item n (0-10) by its number.
using ::ItemCurrentIndex;
using ::ItemCurrentText;
using ::ItemMaxIndex;
using ::ItemOptionText;
using ::SetItem;
// Whether options a and b of item n stand for one value. Two options of one
// value (a list that repeats a voltage) read back as the first of them: what
// counts is the value they stand for.
bool SameOption(Mainboard& board, int item, int a, int b);
// Sets item n and reads it back: false when the board does not hold the value
// of the option set afterwards (an item this board or version cannot change,
// a value its chip cannot reach, a chip write that did not take).
bool SetItemChecked(Mainboard& board, int item, int index);

}  // namespace overclock
