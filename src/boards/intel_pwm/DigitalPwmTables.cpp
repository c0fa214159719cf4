/*
 * Fills the reference board's tables and provides the helpers that other board classes use to
 * build their own DigitalPwmSpec. ReferenceSpec starts from the struct defaults, which already
 * hold ReferenceWindows. It then sets the profile mask, item wiring, list builders, efficiency
 * curve and switch wires, each wiring or switch record coming from a small helper. The mask and
 * curves come back as fresh vectors on each call.
 */
#include "boards/intel_pwm/DigitalPwmTables.h"

namespace intel_pwm {

std::vector<Window> ReferenceWindows()
{
    // Rows are {kind, item, hasLow, low, high} in 10 uV. Kind 1 caps item 0 at 1.45 V with no
    // lower bound, and kinds 6-9 all bound the shared list of items 7-10 to 0.72-0.90 V.
    return {
        {1, 0, false, 0, 145000},       {2, 1, true, 105500, 134500}, {3, 2, true, 155000, 204000},
        {4, 3, true, 101000, 129800},   {5, 4, true, 144300, 179600}, {6, 7, true, 72000, 90000},
        {7, 7, true, 72000, 90000},     {8, 7, true, 72000, 90000},   {9, 7, true, 72000, 90000},
    };
}

std::vector<MaskRun> ReferenceMask()
{
    // Taken by their first two bytes, the runs follow one another without gap or overlap and cover
    // 0x00 to 0xFF in all.
    return {
        {0x00, 0x0F, 0x00}, {0x10, 0x2D, 0xFF}, {0x2E, 0x36, 0x00}, {0x37, 0x3D, 0xFF}, {0x3E, 0x3F, 0x00},
        {0x40, 0x51, 0xFF}, {0x52, 0x52, 0x00}, {0x53, 0x53, 0xFF}, {0x54, 0x57, 0x00}, {0x58, 0x5F, 0xFF},
        {0x60, 0x60, 0x00}, {0x61, 0x68, 0xFF}, {0x69, 0x6A, 0x00}, {0x6B, 0x6F, 0xFF}, {0x70, 0x70, 0x00},
        {0x71, 0x9D, 0xFF}, {0x9E, 0x9F, 0x00}, {0xA0, 0xBF, 0xFF}, {0xC0, 0xC0, 0x03}, {0xC1, 0xDF, 0x00},
        {0xE0, 0xE2, 0xFF}, {0xE3, 0xE3, 0x00}, {0xE4, 0xE4, 0x01}, {0xE5, 0xFF, 0x00},
    };
}

std::vector<double> ReferenceCurve()
{
    static const double points[33] = {
        64.07571, 77.3359,  82.82479, 85.69538, 87.79833, 89.82016, 89.88057, 90.72889, 91.24557,
        91.72456, 91.91641, 92.04846, 92.39447, 92.43236, 92.44795, 92.38384, 92.41486, 92.3101,
        92.28999, 92.26903, 92.14766, 92.13173, 92.00036, 91.95714, 91.85867, 91.70578, 91.60797,
        91.43661, 91.32955, 91.25929, 91.11524, 90.96551, 90.8292,
    };
    // Each point covers three amperes; the last covers four.
    std::vector<double> curve;
    // Index i reads points[i / 3], so entries 0-2 hold points[0] and entries 96-99 hold
    // points[32], 100 entries in all.
    for (int i = 0; i < 99; ++i) curve.push_back(points[i / 3]);
    curve.push_back(points[32]);
    return curve;
}

std::vector<double> SuperIoCurve()
{
    return {
        23.1113, 37.7751, 48.0178, 55.2125, 60.5541, 65.0149, 68.3248, 71.1255, 73.4667, 75.4015,
        77.0094, 78.4380, 79.7386, 80.7409, 81.5770, 82.3798, 83.1340, 83.7891, 84.4262, 84.8739,
        85.4091, 85.8307, 86.2492, 86.6107, 86.9323, 87.2749, 87.5311, 87.8862, 88.1031, 88.2557,
        88.4782, 88.6704, 88.9203, 88.9577, 89.3999, 89.3382, 89.5043, 89.6032, 89.7316, 89.8236,
        89.9525, 90.0631, 90.1756, 90.4718, 90.3034, 90.3569, 90.4328, 90.4798, 90.5294, 90.6297,
        90.5889, 90.7289, 90.7087, 90.7439, 90.7713, 90.8283, 90.7672, 90.8783, 90.8048, 90.9249,
        90.9052, 90.9588, 90.9690, 91.3676, 90.9296, 90.5761, 90.9860, 90.8636, 90.8328, 90.9158,
        90.8351, 90.7856, 90.8497, 90.8700, 90.7423, 90.7663, 90.9158, 90.7872, 90.7104, 90.6763,
        90.6765, 90.6452, 90.6821, 90.5394, 90.6152, 90.5419, 90.5330, 90.4689, 90.3602, 90.4358,
        90.3817, 90.3603, 90.2980, 90.3003, 90.2371, 90.1504, 90.0429, 90.1018, 89.9280, 89.9960,
        89.9293, 90.0564, 89.8069, 89.8395, 89.7983, 89.9059, 89.6729, 89.4993, 89.6590, 89.6775,
    };
}

}  // namespace intel_pwm

namespace intel_pwm {

namespace {

ItemWiring Wiring(ItemHardware hardware, int biosItem, int defaultValue)
{
    ItemWiring wiring;
    wiring.hardware = hardware;
    wiring.biosItem = biosItem;
    wiring.defaultValue = defaultValue;
    return wiring;
}

}  // namespace

ItemWiring LevelItem(int channel, int levelShift, int biosItem, int defaultValue)
{
    ItemWiring wiring = Wiring(ItemHardware::SioLevel, biosItem, defaultValue);
    wiring.sioChannel = channel;
    wiring.levelShift = levelShift;
    return wiring;
}

ItemWiring CodeItem(std::uint8_t address, std::uint8_t reg, int biosItem, int defaultValue)
{
    ItemWiring wiring = Wiring(ItemHardware::SmbusCode, biosItem, defaultValue);
    wiring.address = address;
    wiring.reg = reg;
    return wiring;
}

// LED switches set and read the same bit, in output register 0x01 and state register 0x00.
SwitchWire LedBit(int bit) { return {SwitchKind::LedController, 0x01, bit, 0x00, bit, {}}; }
// A rail phase switch may read a different bit than it sets: DDR sets bit 5 of 0x11 and reads bit
// 4 of 0x10.
SwitchWire RailPhaseBit(int setBit, int stateBit) { return {SwitchKind::LedController, 0x11, setBit, 0x10, stateBit, {}}; }
SwitchWire GpioSwitch(int port, int bit) { return {SwitchKind::Gpio, 0, 0, 0, 0, {port, bit}}; }

void WireReferenceItems(DigitalPwmSpec& spec, const std::array<std::array<std::uint8_t, 2>, 4>& registers)
{
    for (std::size_t i = 0; i < 4; ++i) {
        // Item 7 + i gets BIOS item 9 + i and default 75000, the option VrefList pairs with code
        // 0. centreAs0x40 lets a read-back 0x40 stand for that code as well.
        ItemWiring wiring = CodeItem(registers[i][0], registers[i][1], static_cast<int>(9 + i), 75000);
        wiring.centreAs0x40 = true;
        spec.items[7 + i] = wiring;
    }
}

OptionList Vcore900() { return VcoreList(90000); }
// 80 options: 1.0 to 1.75 V coded 0x50 down to 0x41, then 1.8 to 2.43 V coded 0 to 63.
OptionList Pll1000To2430() { return TwoRunList(100000, 5000, 16, 180000, 1000, 64, 0x50); }

DigitalPwmSpec ReferenceSpec()
{
    DigitalPwmSpec spec;
    spec.vendorText = "INTEL";
    spec.labels = true;
    spec.wispNeedsBiosItem = true;
    spec.profileMask = ReferenceMask();
    spec.ratioEnablesEist = true;
    spec.vcoreDisplayPin = {5, 3};

    spec.items[0].hardware = ItemHardware::PwmOffset;
    spec.items[0].biosItem = 0;
    // Item 1 records no BIOS item. Its default 109708 is level 200 of the 167/137 list, just as
    // 105000 and 150000 are level 200 of the 21/18 and 5/3 lists of items 3 and 4.
    spec.items[1] = LevelItem(0, 0, -1, 109708);
    spec.items[2] = CodeItem(0x20, 1, 8, 180000);
    spec.items[2].recordsCode = true;
    spec.items[3] = LevelItem(1, 0, 7, 105000);
    spec.items[4] = LevelItem(2, 0, 4, 150000);
    WireReferenceItems(spec, {{{0x2A, 1}, {0x2A, 2}, {0x20, 2}, {0x20, 3}}});
    // Slots 0-4 build the lists of items 0-4 and slot 5 builds the list shared by items 7-10. The
    // captureless lambdas convert to the function pointers the array holds.
    spec.lists = {
        [] { return VcoreList(89375); },
        [] { return SioLevelList(167, 137, true); },
        PllList,
        [] { return SioLevelList(21, 18, false); },
        [] { return SioLevelList(5, 3, false); },
        VrefList,
    };

    spec.curve = ReferenceCurve;
    // Only the CPU LED is a Super I/O pin (port 5, bit 6); the other switches are bits of the
    // LED/phase controller.
    spec.cpuLed = GpioSwitch(5, 6);
    spec.vttLed = LedBit(7);
    spec.ddrLed = LedBit(6);
    spec.pchLed = LedBit(5);
    spec.slotLed = LedBit(1);
    spec.hdLed = LedBit(4);
    spec.quickpad = LedBit(2);
    spec.ddrPhase = RailPhaseBit(5, 4);
    spec.pchPhase = RailPhaseBit(1, 0);
    spec.vttPhase = RailPhaseBit(3, 2);
    return spec;
}

}  // namespace intel_pwm
