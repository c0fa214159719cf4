#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Board model 5101: RS710G with SB710 and an F71889F. The north-bridge and
// DRAM voltages are Super I/O levels 0 and 2 from level 200; the CPU supply is
// metered on the Super I/O; board version -1.
class QB5101 final : public amd_rs_rd::RsRdBoard {
public:
    explicit QB5101(HardwareIo* pHardwareIo);
};
