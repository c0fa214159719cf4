#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Board model 5105: RS880G with SB710 and an F71882FG. The north-bridge and
// DRAM voltages share register 1 of the controller at 0x50 (low and high
// half); board version 0, so the power meter reads nothing.
class QB5105 final : public amd_rs_rd::RsRdBoard {
public:
    explicit QB5105(HardwareIo* pHardwareIo);
};
