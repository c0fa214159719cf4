#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5137: RS780L with SB710, the ICS9LPRS477 clock generator and
// the one-button over-clocking page (its switch always reads off).
class QB5137 final : public amd::AmdBoard {
public:
    explicit QB5137(HardwareIo* pHardwareIo);
};
