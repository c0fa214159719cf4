#pragma once

#include "boards/intel_pwm/DigitalPwmBoard.h"

// Board model 5110, built in two versions told apart by Super I/O GPIO port 1
// pin 0; version 0 carries MOSFETs of another temperature curve.
class QB5110 : public intel_pwm::DigitalPwmBoard {
public:
    explicit QB5110(HardwareIo* pHardwareIo);
};
