#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5131: 890GX with SB850 and an F71889ED; the DRAM voltage on the
// Super I/O's level 2 and the one-button over-clocking page (its switch
// always reads off).
class QB5131 final : public amd::AmdBoard {
public:
    explicit QB5131(HardwareIo* pHardwareIo);
};
