#include "boards/shared/OptionList.h"

namespace boards {

int OptionList::IndexOfValue(int value, bool* found) const
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) {
            if (found) *found = true;
            return static_cast<int>(i);
        }
    }
    if (found) *found = false;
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

}  // namespace boards
