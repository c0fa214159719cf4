#include "boards/shared/OptionList.h"

namespace boards {

namespace {

// First index of wanted in the sequence; 0 when none holds it.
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

}  // namespace

int OptionList::IndexOfValue(int value, bool* found) const { return FirstIndexOf(values, value, found); }

int OptionList::IndexOfCode(int code, bool* found) const { return FirstIndexOf(codes, code, found); }

}  // namespace boards
