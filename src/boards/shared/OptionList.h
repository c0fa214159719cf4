#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An item's option list: values (10 uV, or MHz for a link speed) paired index
// for index with the code byte its chip register holds for them. The code list
// may be shorter than the value list, or empty (items set by option index).
namespace boards {

struct OptionList {
    std::vector<int> values;
    std::vector<std::uint8_t> codes;

    int Count() const { return static_cast<int>(values.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    bool HasCode(int index) const { return index >= 0 && index < static_cast<int>(codes.size()); }
    int Value(int index) const { return Has(index) ? values[static_cast<std::size_t>(index)] : 0; }
    // First index whose value equals value; 0 when none does. found tells whether one did.
    int IndexOfValue(int value, bool* found = nullptr) const;
    // First index whose code equals code (a number outside 0-255 matches none);
    // 0 when none does. found tells whether one did.
    int IndexOfCode(int code, bool* found = nullptr) const;
    void Add(std::uint8_t code, int value)
    {
        codes.push_back(code);
        values.push_back(value);
    }
};

// First index of wanted in the sequence; 0 when none holds it. found (when
// given) tells whether one did.
template <class T>
int FirstIndexOf(const std::vector<T>& sequence, int wanted, bool* found)
{
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (sequence[i] == wanted) {
            if (found) *found = true;
            return static_cast<int>(i);
        }
    }
    if (found) *found = false;
    return 0;
}

}  // namespace boards
