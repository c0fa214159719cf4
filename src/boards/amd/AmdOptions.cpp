#include "boards/amd/AmdOptions.h"

namespace amd {

int OptionList::IndexOfValue(int value) const
{
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return static_cast<int>(i);
    return 0;
}

int OptionList::IndexOfCode(int code, bool* found) const
{
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) {
            if (found) *found = true;
            return static_cast<int>(i);
        }
    }
    if (found) *found = false;
    return 0;
}

bool AddOptionRange(OptionList& list, int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo,
                    int valueStep)
{
    if (codeStep <= 0) return !list.values.empty() && list.values.back() == valueTo;
    const bool codesDown = codeTo < codeFrom;
    const bool valuesDown = valueTo < valueFrom;
    auto append = [&](int code) {
        int steps = (code - codeFrom) / codeStep;
        if (steps < 0) steps = -steps;
        list.Add(static_cast<std::uint8_t>(code), valuesDown ? valueFrom - valueStep * steps : valueFrom + valueStep * steps);
    };
    if (codesDown)
        for (int code = codeFrom; code >= codeTo; code -= codeStep) append(code);
    else
        for (int code = codeFrom; code <= codeTo; code += codeStep) append(code);
    return !list.values.empty() && list.values.back() == valueTo;
}

void AddCodeRun(OptionList& list, int first, int last, int step, const std::function<int(int code)>& valueOf)
{
    if (step <= 0) return;
    if (last < first)
        for (int code = first; code >= last; code -= step) list.Add(static_cast<std::uint8_t>(code), valueOf(code));
    else
        for (int code = first; code <= last; code += step) list.Add(static_cast<std::uint8_t>(code), valueOf(code));
}

int ItemOfListNumber(int list)
{
    switch (list) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: return list;
    case 5: return 7;
    case 6: return 8;
    case 7: return 6;
    case 8: return 5;
    default: return -1;
    }
}

}  // namespace amd
