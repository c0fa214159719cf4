#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Option lists of the AMD boards: values (10 uV, or MHz) paired index for
// index with the code byte the voltage device or register holds for them.
namespace amd {

struct OptionList {
    std::vector<int> values;
    std::vector<std::uint8_t> codes;

    int Count() const { return static_cast<int>(values.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    bool HasCode(int index) const { return index >= 0 && index < static_cast<int>(codes.size()); }
    int Value(int index) const { return Has(index) ? values[static_cast<std::size_t>(index)] : 0; }
    // First index whose value equals value; 0 when none does.
    int IndexOfValue(int value) const;
    // First index whose code equals code; 0 when none does. found tells whether one did.
    int IndexOfCode(int code, bool* found = nullptr) const;
    void Add(std::uint8_t code, int value)
    {
        codes.push_back(code);
        values.push_back(value);
    }
};

// A run of codes codeFrom, codeFrom -+ codeStep ... up to codeTo (downwards
// when codeTo < codeFrom) with values valueFrom +- valueStep x |(code -
// codeFrom) / codeStep| (downwards when valueTo < valueFrom). True when the
// list's last value then equals valueTo.
bool AddOptionRange(OptionList& list, int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo,
                    int valueStep);

// Codes first, first +- step ... to last (inclusive), each with valueOf(code).
void AddCodeRun(OptionList& list, int first, int last, int step, const std::function<int(int code)>& valueOf);

// The board-local list numbering of AddOptionRange/AddOptionPair: 0-4 are
// items 0-4, 5 item 7, 6 item 8, 7 item 6, 8 item 5; -1 for any other number.
int ItemOfListNumber(int list);

}  // namespace amd
