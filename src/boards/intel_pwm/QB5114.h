/*
 * Declares QB5114, a DigitalPwmBoard with no overrides of its own.
 */
#pragma once

#include "boards/intel_pwm/DigitalPwmBoard.h"

// Board model 5114.
class QB5114 : public intel_pwm::DigitalPwmBoard {
public:
    explicit QB5114(HardwareIo* pHardwareIo);
};
