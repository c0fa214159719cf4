#pragma once

#include "boards/intel_pwm/DigitalPwmBoard.h"

// Board model 5113: items 1-4 on DACs of its own, the board version on a
// Super I/O strap, which also picks the MOSFET temperature curve.
class QB5113 : public intel_pwm::DigitalPwmBoard {
public:
    explicit QB5113(HardwareIo* pHardwareIo);
};
