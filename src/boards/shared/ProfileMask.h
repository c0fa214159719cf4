#pragma once

#include <array>
#include <cstdint>
#include <span>

// The 256-byte CMOS checksum mask through which a BIOS profile is written,
// described as runs of equal bytes.
namespace boards {

// Bytes first..last of the mask hold value.
struct MaskRun {
    int first;
    int last;
    std::uint8_t value;
};

// Writes the runs over mask in order (a later run wins; bytes past 255 are ignored).
void ApplyMaskRuns(std::array<std::uint8_t, 256>& mask, std::span<const MaskRun> runs);
// The mask of the runs over zeros.
std::array<std::uint8_t, 256> ExpandMask(std::span<const MaskRun> runs);

}  // namespace boards
