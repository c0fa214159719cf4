/*
 * Builds QB5116's spec from the reference spec, and constructs the board from it. Spec5116 sits
 * outside an anonymous namespace because QB5112's spec starts from it and then changes a few rows.
 * Every LED except the CPU one is dropped, the quickpad is dropped, and the DDR, PCH and VTT phase
 * switches are dropped, which leaves only the CPU phases switchable.
 */
#include "boards/intel_pwm/QB5116.h"

namespace intel_pwm {

// H57; DACs at 0x68/0x6A, a Super I/O power meter, one LED (GPIO port 6),
// CPU phases only (six at full power), no fan controller and no BIOS profiles.
DigitalPwmSpec Spec5116()
{
    DigitalPwmSpec spec = ReferenceSpec();
    spec.vendorText = "Intel";
    spec.chipsetText = "H57";
    spec.labels = false;
    spec.wispNeedsBiosItem = false;
    spec.profileMask.clear();
    spec.remembersRatio = false;
    spec.ratioEnablesEist = false;
    spec.vcoreDisplayPin = {};

    spec.items[1] = LevelItem(0, 1, -1, 112633);
    spec.items[2] = CodeItem(0x68, 3, 8, 180000);
    WireReferenceItems(spec, {{{0x6A, 1}, {0x6A, 2}, {0x68, 1}, {0x68, 2}}});
    spec.lists[0] = Vcore900;
    spec.lists[2] = Pll1000To2430;
    spec.item0CurrentDecimals = 4;
    spec.item0CurrentAddsDisplay = false;

    spec.vcoreMonitorRegister = 0x21;
    spec.fanControllerSpeeds = false;
    spec.fan34Texts = false;
    spec.mosfets = false;
    spec.railAdc = false;
    // The input-current offset and base below belong to this Super I/O meter; QB5112 replaces both
    // values.
    spec.meter = PowerMeterKind::SuperIo;
    spec.inputCurrentOffset = 0.05;
    spec.inputCurrentBase = 0.454;
    spec.efficiency = EfficiencyRule::Capped;
    spec.savingPhaseBound = 6;
    spec.curveCapAbove = 100;
    spec.curve = SuperIoCurve;

    spec.cpuLed = GpioSwitch(6, 4);
    // Chained assignment empties each of these in one statement. Only cpuLed, set just above,
    // stays wired.
    spec.vttLed = spec.ddrLed = spec.pchLed = spec.slotLed = spec.hdLed = spec.quickpad = {};
    spec.ddrPhase = spec.pchPhase = spec.vttPhase = {};
    spec.phaseCount = PhaseCountRule::Register;
    spec.phaseModeFromCount = false;
    spec.phaseCountText = false;
    // Six phases at full power. QB5112 keeps this number except on its version 0, where it returns
    // four.
    spec.fullPowerPhases = 6;
    spec.modesSwitchRailPhases = false;
    return spec;
}

}  // namespace intel_pwm

QB5116::QB5116(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo, intel_pwm::Spec5116())
{
    Construct(board::BoardClassOf("QB5116"));
}
