#include "boards/intel_pwm/QB5113.h"

namespace intel_pwm {

namespace {

// Items 1, 3 and 4: 69 options in two runs from a base voltage, coded 0x48
// down to 0x41, then 0x00 up to 0x3C. The current text adds 0.2 V while the
// item's Super I/O GPIO port 5 input reads 1.
ItemWiring TwoRunItem(std::uint8_t address, std::uint8_t reg, int biosItem, int defaultValue, int offsetPin)
{
    ItemWiring wiring = CodeItem(address, reg, biosItem, defaultValue);
    wiring.textOffsetPin = {5, offsetPin};
    wiring.textOffset = 20000;
    return wiring;
}

OptionList Qb5113TwoRunFrom(int base) { return TwoRunList(base, 7500, 8, base + 60000, 1500, 61, 0x48); }

DigitalPwmSpec Spec5113()
{
    DigitalPwmSpec spec = ReferenceSpec();
    spec.vendorText = "Intel";
    spec.labels = false;
    spec.version = VersionSource::GpioPort1;
    spec.wispNeedsBiosItem = false;
    spec.profileMask.insert(spec.profileMask.end(),
                            {{0x1C, 0x1C, 0x03}, {0x9B, 0x9B, 0x7F}, {0xB6, 0xC0, 0x00}});
    spec.ratioEnablesEist = false;

    spec.items[1] = TwoRunItem(0x6A, 1, -1, 115000, 1);
    spec.items[2] = CodeItem(0x60, 1, 8, 180000);
    spec.items[3] = TwoRunItem(0x60, 2, 7, 105000, 0);
    spec.items[4] = TwoRunItem(0x6A, 2, 4, 150000, 2);
    WireReferenceItems(spec, {{{0x66, 1}, {0x66, 2}, {0x68, 1}, {0x68, 2}}});
    spec.lists[0] = Vcore900;
    spec.lists[1] = [] { return Qb5113TwoRunFrom(55000); };
    spec.lists[3] = [] { return Qb5113TwoRunFrom(45000); };
    spec.lists[4] = [] { return Qb5113TwoRunFrom(90000); };

    spec.vcoreMonitorRegister = 0x21;
    spec.mosfetsByVersion = true;
    spec.cpuLed = LedBit(3);
    return spec;
}

}  // namespace

}  // namespace intel_pwm

QB5113::QB5113(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo, intel_pwm::Spec5113())
{
    Construct(board::BoardClassOf("QB5113"));
}
