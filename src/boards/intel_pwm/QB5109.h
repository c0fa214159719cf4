#pragma once

#include <cstdint>

#include "boards/intel_pwm/DigitalPwmBoard.h"

namespace intel_pwm {

// SMBus addresses of the voltage chips and the memory reference-voltage
// converters of QB5109, QB5110 and QB5111.
inline constexpr std::uint8_t kPllPchChip = 0x60;   // register 1 CPU PLL, register 2 PCH 1.05 V
inline constexpr std::uint8_t kVttDramChip = 0x6A;  // register 1 CPU VTT, register 2 DRAM
inline constexpr std::uint8_t kVrefCa = 0x66;       // registers 1, 2: CA_A, CA_B
inline constexpr std::uint8_t kVrefDq = 0x68;       // registers 1, 2: DQ_A, DQ_B

// Items 1, 3 and 4 of these boards: 69 options from the base b, eight in
// 75 mV steps coded 0x48 down to 0x41, then from b + 0.6 V in 15 mV steps
// coded 0x00 up to 0x3C.
template <int Base>
OptionList TwoRunFrom()
{
    return TwoRunList(Base, 7500, 8, Base + 60000, 1500, 61, 0x48);
}

// The items 1, 3 and 4 lists from the bases b1, b3, b4; each item's default
// is its code-0x00 option.
template <int B1, int B3, int B4>
void UseTwoRunLists(DigitalPwmSpec& spec)
{
    spec.lists[1] = TwoRunFrom<B1>;
    spec.lists[3] = TwoRunFrom<B3>;
    spec.lists[4] = TwoRunFrom<B4>;
    spec.items[1].defaultValue = B1 + 60000;
    spec.items[3].defaultValue = B3 + 60000;
    spec.items[4].defaultValue = B4 + 60000;
}

// The tables of QB5109; QB5110 and QB5111 differ from them in a few rows.
DigitalPwmSpec Spec5109();

// The Super I/O inputs behind the displayed values of items 1, 3 and 4 on
// QB5110 and QB5111: each adds 0.2 V while it reads 1.
void UseSecondDisplayInputs(DigitalPwmSpec& spec);

}  // namespace intel_pwm

// Board model 5109.
class QB5109 : public intel_pwm::DigitalPwmBoard {
public:
    explicit QB5109(HardwareIo* pHardwareIo);
};
