#pragma once

#include <cstdint>

#include "boards/shared/OptionList.h"

// Option lists of the digital-PWM boards, generated from their rules. Values
// are in 10 uV; codes, where an item has them, pair with the values index for
// index.
namespace intel_pwm {

using OptionList = boards::OptionList;

// count values first, first + step, ...
OptionList Ramp(int first, int step, int count);

// The Vcore list: 193 values from first in 6.25 mV steps.
OptionList VcoreList(int first);

// Super I/O level items: level i (0-507) stands for 400 i + 10000, scaled by
// the rail's divider num/den. With exactQuotient the quotient is taken in
// double precision and truncated, else in integers.
OptionList SioLevelList(int num, int den, bool exactQuotient);

// Two runs of values whose codes run in opposite directions: the coarse run
// (coarseCount values from coarseFirst by coarseStep) has codes firstCode
// down by one, the fine run (fineCount values from fineFirst by fineStep)
// codes 0 up by one.
OptionList TwoRunList(int coarseFirst, int coarseStep, int coarseCount, int fineFirst, int fineStep, int fineCount,
                      std::uint8_t firstCode);

// Appends the options of tail to head.
OptionList Join(OptionList head, const OptionList& tail);

// The CPU PLL list of the reference board (79 options: 0.2 V and 0.6 V, then
// the two runs from 1.0 V and 1.8 V).
OptionList PllList();

// The memory reference-voltage list shared by items 7 to 10 (81 options).
OptionList VrefList();

}  // namespace intel_pwm
