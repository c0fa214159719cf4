#pragma once

#include <functional>

#include "boards/shared/OptionList.h"

// Option lists of the AMD boards and their builders.
namespace amd {

using OptionList = boards::OptionList;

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
