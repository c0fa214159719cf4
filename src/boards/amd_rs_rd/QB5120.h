#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Board model 5120: RS880G with SB710 and an F71889ED. The core voltage shown
// is item 0's; the DRAM voltage is the high half of 0x50/1; board version 0.
class QB5120 final : public amd_rs_rd::RsRdBoard {
public:
    explicit QB5120(HardwareIo* pHardwareIo);

    // BIOS setup item 224 holds the clock less 200 MHz (while the map was
    // found); the clock generator is programmed until it reads back, then once more.
    void SetBaseClock(int nMHz) override;
    // Option 63 writes option 62's code.
    void SetItem0(int nIndex) override;
    float GetMonitorVcore() override;
    std::string GetItem6CurrentText() override;
};
