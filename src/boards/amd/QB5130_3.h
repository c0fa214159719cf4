#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5130, version 3: RS780L with SB710 and an F71869AD.
class QB5130_3 final : public amd::AmdBoard {
public:
    explicit QB5130_3(HardwareIo* pHardwareIo);
};
