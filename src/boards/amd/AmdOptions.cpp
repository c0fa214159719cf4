/*
 * Fills OptionList objects with code/value pairs. AddOptionRange and AddCodeRun walk a code range
 * in either direction and Add one option per code: the first derives each value linearly from its
 * step count, the second asks a caller's function. ItemOfListNumber translates board-local list
 * numbers into item indices.
 */
#include "boards/amd/AmdOptions.h"

namespace amd {

bool AddOptionRange(OptionList& list, int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo,
                    int valueStep)
{
    // A non-positive step would never finish the loop, so nothing is added and the result only
    // checks the list's existing last value.
    if (codeStep <= 0) return !list.values.empty() && list.values.back() == valueTo;
    const bool codesDown = codeTo < codeFrom;
    const bool valuesDown = valueTo < valueFrom;
    auto append = [&](int code) {
        // Step count from the start, whichever way the codes run: codes 0xD0 to 0xC1 with step 1
        // give code 0xCE (0xCE - 0xD0) / 1 = -2, so 2 steps, and value valueFrom + 2 x valueStep.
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
