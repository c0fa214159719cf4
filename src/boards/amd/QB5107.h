#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5107: RD790 with SB750, voltage devices at 0x50, 0x60, 0x62
// and 0x64, a fan controller at 0x5C beside the Super I/O, PSI form A.
class QB5107 final : public amd::AmdBoard {
public:
    explicit QB5107(HardwareIo* pHardwareIo);

    // The processor groups that choose the lists and windows of items 0 and 1:
    // 0 engineering sample, 1 VID 12-14, 2 VID 24, 3 VID 32-34, 4 any other VID.
    int CpuGroup();

protected:
    bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high) override;
};
