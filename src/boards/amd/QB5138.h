#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5138 (baseboard versions other than "1."): 870 with SB850;
// item 0 follows the processor's group, the DRAM voltage is the Super I/O's
// level 2, and BIOS profiles are written through the board's CMOS mask.
class QB5138 final : public amd::AmdBoard {
public:
    explicit QB5138(HardwareIo* pHardwareIo);

protected:
    bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high) override;
};
