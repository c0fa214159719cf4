/*
 * Builds the option lists of the digital-PWM items as arithmetic ramps, some paired with code
 * bytes. Ramp makes the values, TwoRunList pairs a coarse run whose codes count down with a fine
 * run whose codes count up, and Join appends one list to another.
 */
#include "boards/intel_pwm/DigitalPwmOptions.h"

namespace intel_pwm {

OptionList Ramp(int first, int step, int count)
{
    OptionList list;
    for (int k = 0; k < count; ++k) list.values.push_back(first + step * k);
    return list;
}

OptionList VcoreList(int first) { return Ramp(first, 625, 193); }

OptionList SioLevelList(int num, int den, bool exactQuotient)
{
    OptionList list;
    for (int level = 0; level < 508; ++level) {
        // base equals 400 level + 10000, so level 200 gives 90000, which the dividers turn into
        // 109708 (167/137), 105000 (21/18) or 150000 (5/3).
        const int base = (level - 200) * 400 + 90000;
        list.values.push_back(exactQuotient ? static_cast<int>(static_cast<double>(base) * num / den)
                                            : base * num / den);
    }
    return list;
}

OptionList TwoRunList(int coarseFirst, int coarseStep, int coarseCount, int fineFirst, int fineStep, int fineCount,
                      std::uint8_t firstCode)
{
    OptionList list = Ramp(coarseFirst, coarseStep, coarseCount);
    for (int k = 0; k < coarseCount; ++k) list.codes.push_back(static_cast<std::uint8_t>(firstCode - k));
    OptionList fine = Ramp(fineFirst, fineStep, fineCount);
    for (int k = 0; k < fineCount; ++k) fine.codes.push_back(static_cast<std::uint8_t>(k));
    return Join(std::move(list), fine);
}

OptionList Join(OptionList head, const OptionList& tail)
{
    head.values.insert(head.values.end(), tail.values.begin(), tail.values.end());
    head.codes.insert(head.codes.end(), tail.codes.begin(), tail.codes.end());
    return head;
}

OptionList PllList()
{
    OptionList low = Ramp(20000, 40000, 2);
    low.codes = {196, 195};
    // Yields 2 + 16 + 61 = 79 options: 0.2 and 0.6 V coded 196 and 195, 1.0 to 1.75 V coded 80
    // down to 65, then 1.8 to 2.4 V coded 0 to 60.
    return Join(std::move(low), TwoRunList(100000, 5000, 16, 180000, 1000, 61, 80));
}

OptionList VrefList()
{
    OptionList list = Ramp(5000, 10000, 4);
    list.codes = {135, 134, 133, 132};
    // The coarse run is 0.45 to 0.745 V coded 60 down to 1; a fine count of 0 adds nothing.
    list = Join(std::move(list), TwoRunList(45000, 500, 60, 75000, 2500, 0, 60));
    // The centre point (code 0) and the upper run, codes 65 up to 80.
    list.values.push_back(75000);
    list.codes.push_back(0);
    for (int k = 0; k < 16; ++k) {
        list.values.push_back(77500 + 2500 * k);
        list.codes.push_back(static_cast<std::uint8_t>(65 + k));
    }
    return list;
}

}  // namespace intel_pwm
