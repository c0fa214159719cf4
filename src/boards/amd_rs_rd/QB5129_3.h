#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Board model 5129, version 3: RD890 with SB850 and an F71889AD; no DDR
// phase switch or LEDs; a CPU temperature of 70 or more reads halved.
class QB5129_3 final : public amd_rs_rd::RsRdBoard {
public:
    explicit QB5129_3(HardwareIo* pHardwareIo);
    void SetBaseClock(int nMHz) override;
    int GetCpuTemperature() override;
};
