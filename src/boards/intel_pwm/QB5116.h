#pragma once

#include "boards/intel_pwm/DigitalPwmBoard.h"

namespace intel_pwm {
// The tables of QB5116 (QB5112 differs from them in a few rows).
DigitalPwmSpec Spec5116();
}  // namespace intel_pwm

// Board model 5116.
class QB5116 : public intel_pwm::DigitalPwmBoard {
public:
    explicit QB5116(HardwareIo* pHardwareIo);
};
