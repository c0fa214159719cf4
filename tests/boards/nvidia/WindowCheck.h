#pragma once

#include <gtest/gtest.h>

#include <climits>

#include "board/Mainboard.h"
#include "boards/nvidia/NvidiaBoard.h"

namespace nv_test {

// A window as a board's description gives it: v ≤ low or v ≥ high is not
// recommended (strict: v < low or v > high).
struct Bounds {
    int low;
    int high;
    bool lowStrict = false;
    bool highStrict = false;
};

// Every option of the list against the window of the kind; the board's own
// default option (boardDefault, when given) is never reported.
inline void ExpectWindow(Mainboard& board, const nvidia::OptionList& list, int kind, Bounds b, int boardDefault = -1)
{
    for (std::size_t n = 0; n < list.values.size(); ++n) {
        const int v = list.values[n];
        const bool below = b.lowStrict ? v < b.low : v <= b.low;
        const bool above = b.highStrict ? v > b.high : v >= b.high;
        EXPECT_EQ(board.IsNotRecommended(static_cast<int>(n), kind), (below || above) && static_cast<int>(n) != boardDefault)
            << "kind " << kind << " n " << n;
    }
}

}  // namespace nv_test
