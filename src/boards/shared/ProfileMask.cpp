/*
 * Turns run descriptions into a 256-byte mask, writing the runs in order.
 */
#include "boards/shared/ProfileMask.h"

namespace boards {

void ApplyMaskRuns(std::array<std::uint8_t, 256>& mask, std::span<const MaskRun> runs)
{
    // Example: runs {0,3,0xFF} then {2,2,0} leave bytes 0, 1 and 3 at 0xFF and byte 2 at 0.
    for (const MaskRun& run : runs)
        for (int index = run.first; index <= run.last && index < 256; ++index)
            mask[static_cast<std::size_t>(index)] = run.value;
}

std::array<std::uint8_t, 256> ExpandMask(std::span<const MaskRun> runs)
{
    std::array<std::uint8_t, 256> mask{};
    ApplyMaskRuns(mask, runs);
    return mask;
}

}  // namespace boards
