#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/Mainboard.h"

namespace boards_test {

// A recommended window in option indices: options first to last are
// recommended. first -1: the kind reports no option at all.
struct Window {
    int kind;
    int first;
    int last;
};

// The window's two edges and the option just outside each (where the list,
// 0 to maxIndex, has one).
inline void ExpectWindowEdges(Mainboard& board, const Window& w, int maxIndex, const std::string& what)
{
    const std::string where = what + " kind " + std::to_string(w.kind) + " option ";
    if (w.first < 0) {
        for (int n : {0, maxIndex}) EXPECT_FALSE(board.IsNotRecommended(n, w.kind)) << where << n;
        return;
    }
    EXPECT_FALSE(board.IsNotRecommended(w.first, w.kind)) << where << w.first;
    EXPECT_FALSE(board.IsNotRecommended(w.last, w.kind)) << where << w.last;
    if (w.first > 0) {
        EXPECT_TRUE(board.IsNotRecommended(w.first - 1, w.kind)) << where << w.first - 1;
    }
    if (w.last < maxIndex) {
        EXPECT_TRUE(board.IsNotRecommended(w.last + 1, w.kind)) << where << w.last + 1;
    }
}

}  // namespace boards_test
