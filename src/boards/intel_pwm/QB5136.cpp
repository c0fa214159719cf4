#include "boards/intel_pwm/QB5136.h"

// The family's reference board: every operation as the family base runs it.
QB5136::QB5136(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo, intel_pwm::ReferenceSpec())
{
    Construct(board::BoardClassOf("QB5136"));
}
