/*
 * Declares QB5136, the reference board, which runs ReferenceSpec unchanged.
 */
#pragma once

#include "boards/intel_pwm/DigitalPwmBoard.h"

// Board model 5136.
class QB5136 : public intel_pwm::DigitalPwmBoard {
public:
    explicit QB5136(HardwareIo* pHardwareIo);
};
