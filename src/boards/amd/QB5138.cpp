/*
 * Board 5138 adapts the CPU-group spec with its own labels, supply readings and CMOS profile mask.
 * ComputedWindow gives item 0 the bounds of the row CpuGroupRowOf picks for this board and
 * declines every other item.
 */
#include "boards/amd/QB5138.h"

#include "boards/amd/AmdTables.h"

namespace amd {

namespace {

AmdSpec Spec5138()
{
    AmdSpec spec = CpuGroupSpec();
    spec.texts[2] = "870";
    spec.texts[4] = "SB850";
    spec.texts[8] = "Base Clock";
    spec.texts[26] = "CPU";
    spec.v3v3 = {0x27, 990.0, 2, 1};
    spec.v5 = {0x23, 1040.0, 57, 10};
    spec.v12 = {0x22, 1000.0, 225, 20};
    // Each entry is a first byte, a last byte and a bit mask. Bytes 0x2E-0x36, for example, are
    // left out, and 0xFD is masked with 0x1F.
    spec.profileMask = {{0x10, 0x2D, 0xFF}, {0x37, 0x3D, 0xFF}, {0x40, 0x57, 0xFF}, {0x5A, 0x5D, 0xFF},
                        {0x61, 0x6E, 0xFF}, {0x70, 0x74, 0xFF}, {0x76, 0x76, 0xFF}, {0x78, 0x7B, 0xFF},
                        {0x80, 0x8F, 0xFF}, {0x91, 0xE2, 0xFF}, {0xE4, 0xE7, 0xFF}, {0xE9, 0xFC, 0xFF},
                        {0xFD, 0xFD, 0x1F}};
    return spec;
}

}  // namespace

}  // namespace amd

QB5138::QB5138(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, amd::Spec5138())
{
    Construct(board::BoardClassOf("QB5138"), [this] { BuildItem8Options(); });
}

bool QB5138::ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high)
{
    if (item != 0) return false;
    const amd::CpuGroupRow& group = CpuGroupRowOf(*this);
    low = group.low;
    high = group.high;
    return true;
}
