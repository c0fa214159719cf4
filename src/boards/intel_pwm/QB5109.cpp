#include "boards/intel_pwm/QB5109.h"

namespace intel_pwm {

namespace {

// An item on a register of a voltage chip whose current text adds offset
// while the Super I/O input pin reads 1.
ItemWiring ChipItem(std::uint8_t address, std::uint8_t reg, int biosItem, GpioPin pin, int offset)
{
    ItemWiring wiring = CodeItem(address, reg, biosItem, 0);
    wiring.textOffsetPin = pin;
    wiring.textOffset = offset;
    return wiring;
}

// The CPU PLL list: 79 options, the last of which (2.400 V) has no code and
// so is never written.
OptionList PllWithoutTopCode()
{
    OptionList list = PllList();
    list.codes.pop_back();
    return list;
}

}  // namespace

DigitalPwmSpec Spec5109()
{
    DigitalPwmSpec spec = ReferenceSpec();
    spec.vendorText = "Intel";
    spec.labels = false;
    spec.wispNeedsBiosItem = false;
    spec.profileMask.insert(spec.profileMask.end(), {{0xAF, 0xAF, 0x00}, {0xC0, 0xC0, 0xFF}, {0xC1, 0xC1, 0x03}});

    spec.items[1] = ChipItem(kVttDramChip, 1, -1, {5, 1}, 10000);
    spec.items[2] = CodeItem(kPllPchChip, 1, 8, 180000);
    spec.items[3] = ChipItem(kPllPchChip, 2, 7, {5, 0}, 20000);
    spec.items[4] = ChipItem(kVttDramChip, 2, 4, {5, 2}, 20000);
    WireReferenceItems(spec, {{{kVrefCa, 1}, {kVrefCa, 2}, {kVrefDq, 1}, {kVrefDq, 2}}});
    spec.lists[0] = Vcore900;
    spec.lists[2] = PllWithoutTopCode;
    UseTwoRunLists<52600, 46400, 93000>(spec);
    // The DRAM window answers the over-clocking page's kind 106 only.
    for (Window& window : spec.windows)
        if (window.item == 4) window.kind = 106;

    spec.vcoreMonitorRegister = 0x21;
    spec.cpuLed = LedBit(3);
    return spec;
}

void UseSecondDisplayInputs(DigitalPwmSpec& spec)
{
    const GpioPin pins[3] = {{5, 7}, {5, 6}, {7, 1}};
    const int items[3] = {1, 3, 4};
    for (int k = 0; k < 3; ++k) {
        ItemWiring& wiring = spec.items[static_cast<std::size_t>(items[k])];
        wiring.textOffsetPin = pins[k];
        wiring.textOffset = 20000;
    }
}

}  // namespace intel_pwm

QB5109::QB5109(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo, intel_pwm::Spec5109())
{
    Construct(board::BoardClassOf("QB5109"));
    m_nItem0Step = GetItem0CurrentIndex();
}
