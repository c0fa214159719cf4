#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5122, variant 2 (baseboard versions "2."): 770 with SB710 and an
// F71889F; the south-bridge and DRAM voltages share one register of device
// 0x50, the HT link voltage and speed are shown read-only.
class QB5122_2 final : public amd::AmdBoard {
public:
    explicit QB5122_2(HardwareIo* pHardwareIo);

    // The HT link voltage shows its current option whatever the index.
    std::string GetItem5OptionText(int nIndex) override;
};
