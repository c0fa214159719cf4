#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Board model 5129: RD890 with SB850 and an F71889ED; the DDR phase switch
// (GPIO 0.2, output 1 = "Auto") and LEDs. Board version 1.
class QB5129 final : public amd_rs_rd::RsRdBoard {
public:
    explicit QB5129(HardwareIo* pHardwareIo);
    // BIOS setup item 224 holds the clock less 190 MHz (while the map was found).
    void SetBaseClock(int nMHz) override;
};
