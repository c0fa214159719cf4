#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5130 (baseboard versions other than 3.x and 4.x): 880G with
// SB700 and an F71889ED; the DRAM voltage on the Super I/O's level 2.
class QB5130 final : public amd::AmdBoard {
public:
    explicit QB5130(HardwareIo* pHardwareIo);

    // System Fan1's label is empty on baseboard versions "1.".
    std::string GetInfoString(int nIndex) override;
};
