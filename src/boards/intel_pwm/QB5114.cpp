#include "boards/intel_pwm/QB5114.h"

namespace intel_pwm {

namespace {

// P55; DACs at 0x68/0x6A in place of 0x20/0x2A (item 4 is a DAC item here),
// LEDs and the VTT phase switch on Super I/O GPIO port 5, no LED/phase controller.
DigitalPwmSpec Spec5114()
{
    DigitalPwmSpec spec = ReferenceSpec();
    spec.vendorText = "Intel";
    spec.labels = false;
    spec.profileMask.insert(spec.profileMask.end(), {{0xB8, 0xB8, 0x7F}, {0xB9, 0xC0, 0x00}});
    spec.ratioEnablesEist = false;
    spec.vcoreDisplayPin = {};

    spec.items[1].levelShift = 1;
    spec.items[2] = CodeItem(0x68, 3, 8, 180000);
    spec.items[4] = CodeItem(0x6A, 3, 4, 150000);
    WireReferenceItems(spec, {{{0x6A, 1}, {0x6A, 2}, {0x68, 1}, {0x68, 2}}});
    spec.lists[0] = Vcore900;
    spec.lists[4] = [] { return TwoRunList(90000, 7500, 8, 150000, 1500, 61, 0x48); };
    spec.item0CurrentAddsDisplay = false;

    spec.vcoreMonitorRegister = 0x21;
    spec.cpuTemperatureRegister = 0x74;
    spec.cpuTemperatureOffset = -10;
    spec.fanControllerSpeeds = false;

    spec.vttLed = spec.cpuLed;
    spec.ddrLed = spec.pchLed = spec.slotLed = spec.hdLed = spec.quickpad = {};
    spec.ddrPhase = spec.pchPhase = {};
    spec.vttPhase = GpioSwitch(5, 3);
    spec.phaseCount = PhaseCountRule::ThresholdsClamped;
    spec.phaseModeFromCount = false;
    return spec;
}

}  // namespace

}  // namespace intel_pwm

QB5114::QB5114(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo, intel_pwm::Spec5114())
{
    Construct(board::BoardClassOf("QB5114"));
}
