#pragma once

#include "boards/intel_pwm/DigitalPwmBoard.h"

// Board model 5111: offers its one-button switch only when the BIOS has the
// one-button setting (39).
class QB5111 : public intel_pwm::DigitalPwmBoard {
public:
    explicit QB5111(HardwareIo* pHardwareIo);
};
