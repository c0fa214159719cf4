#include "boards/intel_pwm/QB5110.h"

#include "boards/intel_pwm/QB5109.h"

namespace intel_pwm {

namespace {

// The QB5109 design with its version strap, other bases of items 1, 3 and 4,
// the Vcore display input on GPIO port 7 and a ratio write that leaves
// Enhanced SpeedStep alone.
DigitalPwmSpec Spec5110()
{
    DigitalPwmSpec spec = Spec5109();
    spec.version = VersionSource::GpioPort1;
    spec.profileMask = ReferenceMask();
    spec.profileMask.insert(spec.profileMask.end(), {{0x1C, 0x1C, 0x03}, {0x9B, 0x9B, 0x7F}, {0xB6, 0xC0, 0x00}});
    spec.ratioEnablesEist = false;
    spec.vcoreDisplayPin = {7, 2};
    UseTwoRunLists<55000, 45000, 90000>(spec);
    UseSecondDisplayInputs(spec);
    spec.mosfetsByVersion = true;
    return spec;
}

}  // namespace

}  // namespace intel_pwm

QB5110::QB5110(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo, intel_pwm::Spec5110())
{
    Construct(board::BoardClassOf("QB5110"));
    m_nItem0Step = GetItem0CurrentIndex();
}
