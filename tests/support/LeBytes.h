#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// A request's input as the program lays it out: each word's four bytes,
// lowest first.
inline std::vector<std::uint8_t> Le(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    return bytes;
}
