/*
 * Builds rail outputs as closures that read a chip register's code when called and map it through
 * a channel law. It also builds monitor readings that pass a rail's present volts through droop,
 * divider and ADC step. Because each closure reads its register at call time, a rail follows
 * whatever the program last wrote.
 */
#include "sim/chips/Rails.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sim {

double LawVolts(const ChannelLaw& law, int code)
{
    // The first run that contains the code wins, so overlapping runs resolve in vector order. For
    // example, run {0, 63, 0.8, 0.0125} gives 0.8 + 10*0.0125 = 0.925 V for code 10.
    for (const CodeRun& run : law.runs)
        if (code >= run.firstCode && code <= run.lastCode) return run.voltsAtFirst + (code - run.firstCode) * run.voltsPerCode;
    return law.powerOnVolts;
}

RailOutput CodeRegisterRail(std::shared_ptr<RegisterFileDevice> chip, std::uint8_t reg, ChannelLaw law)
{
    return CodeFieldRail(std::move(chip), reg, 0, 8, std::move(law));
}

LawNow SteadyLaw(ChannelLaw law)
{
    return [law = std::move(law)] { return law; };
}

RailOutput CodeRegisterRail(std::shared_ptr<RegisterFileDevice> chip, std::uint8_t reg, LawNow law)
{
    // law() is called on every reading, so a law rebuilt from the processor's state takes effect
    // at once.
    return [chip = std::move(chip), reg, law = std::move(law)] { return LawVolts(law(), chip->Reg(reg)); };
}

RailOutput CodeFieldRail(std::shared_ptr<RegisterFileDevice> chip, std::uint8_t reg, int shift, int width,
                         ChannelLaw law)
{
    return [chip = std::move(chip), reg, shift, width, law = std::move(law)] {
        // For example, shift 4 and width 3 on 0xB5 give (0xB5 >> 4) & 7 = 0xB & 7 = 3.
        const int code = (chip->Reg(reg) >> shift) & ((1 << width) - 1);
        return LawVolts(law, code);
    };
}

std::uint8_t AdcCount(const MonitorInput& input, double stepVolts, int maxCount)
{
    // Droop is taken off before the divider. For example, a 1.2 V rail with 0.003 droop and scale
    // 0.5 gives a 0.5985 V pin, which rounds to 75 at 8 mV steps.
    const double pin = (input.rail() - input.droop) * input.scale;
    const long count = std::lround(pin / stepVolts);
    return static_cast<std::uint8_t>(std::clamp(count, 0L, static_cast<long>(maxCount)));
}

void MeasureRail(RegisterFileDevice& chip, std::uint8_t reg, MonitorInput input, double stepVolts)
{
    // The handler supplies this register's reads from now on, always with the default full scale
    // of 255.
    chip.OnRead(reg, [input = std::move(input), stepVolts](std::uint8_t, std::uint8_t) {
        return AdcCount(input, stepVolts);
    });
}

}  // namespace sim
