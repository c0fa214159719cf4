/*
 * Looks up a list index by value or by code through the shared FirstIndexOf search.
 */
#include "boards/shared/OptionList.h"

namespace boards {

int OptionList::IndexOfValue(int value, bool* found) const { return FirstIndexOf(values, value, found); }

int OptionList::IndexOfCode(int code, bool* found) const { return FirstIndexOf(codes, code, found); }

}  // namespace boards
