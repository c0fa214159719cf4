#pragma once

#include <iterator>
#include <string>

namespace sim {

// The row of a board's class in a machine-profile table, or nullptr.
template <typename Rows>
auto FindBoardRow(const Rows& rows, const std::string& boardClass) -> decltype(&*std::begin(rows))
{
    for (const auto& row : rows)
        if (boardClass == row.boardClass) return &row;
    return nullptr;
}

}  // namespace sim
