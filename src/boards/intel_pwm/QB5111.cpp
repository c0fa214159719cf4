#include "boards/intel_pwm/QB5111.h"

#include "boards/intel_pwm/QB5109.h"

namespace intel_pwm {

namespace {

// The QB5109 design with the reference board's profile mask, the display
// inputs of QB5110 and a one-button switch that asks the BIOS.
DigitalPwmSpec Spec5111()
{
    DigitalPwmSpec spec = Spec5109();
    spec.wispNeedsBiosItem = true;
    spec.profileMask = ReferenceMask();
    UseSecondDisplayInputs(spec);
    return spec;
}

}  // namespace

}  // namespace intel_pwm

QB5111::QB5111(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo, intel_pwm::Spec5111())
{
    Construct(board::BoardClassOf("QB5111"));
    m_nItem0Step = GetItem0CurrentIndex();
}
