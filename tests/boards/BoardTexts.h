#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board/Mainboard.h"

namespace boards_test {

// Every text entry from -1 to 39 is the one given in texts, and "" where texts has none.
inline void ExpectBoardTexts(Mainboard& board, const std::map<int, std::string>& texts, const std::string& context = {})
{
    for (int index = -1; index <= 39; ++index) {
        const auto text = texts.find(index);
        EXPECT_EQ(board.GetInfoString(index), text == texts.end() ? "" : text->second) << context << index;
    }
}

}  // namespace boards_test
