#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace boards_test {

// One run of a 256-byte CMOS checksum mask: indices first to last hold value.
struct MaskRow {
    int first;
    int last;
    int value;
};

// The whole mask the rows describe. Every index must be named exactly once,
// so a gap or an overlap in a test's own table fails too.
inline std::array<std::uint8_t, 256> MaskFromRows(const std::vector<MaskRow>& rows)
{
    std::array<std::uint8_t, 256> mask{};
    std::array<int, 256> named{};
    for (const MaskRow& row : rows) {
        for (int i = row.first; i <= row.last; ++i) {
            mask[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(row.value);
            ++named[static_cast<std::size_t>(i)];
        }
    }
    for (int i = 0; i < 256; ++i) EXPECT_EQ(named[static_cast<std::size_t>(i)], 1) << "mask byte " << i << " named";
    return mask;
}

// mask with the rows' bytes put in place of its own.
inline std::array<std::uint8_t, 256> Overlay(std::array<std::uint8_t, 256> mask, const std::vector<MaskRow>& rows)
{
    for (const MaskRow& row : rows)
        for (int i = row.first; i <= row.last; ++i)
            mask[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(row.value);
    return mask;
}

}  // namespace boards_test
