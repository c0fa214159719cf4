#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/SmbusBus.h"

// The regulated rails of a board and the monitor inputs that measure them. A
// rail is what the chip that sets it puts out now (a voltage chip's or DAC's
// code through the board's feedback, a Super I/O level, the PWM controller's
// VID and offset); a monitor input converts it through the board's divider,
// less the small drop the load causes between the regulator and the sense
// point, in the ADC's steps.
namespace sim {

// Volts a rail's regulator puts out now.
using RailOutput = std::function<double()>;

// A run of a voltage chip's codes: code firstCode gives voltsAtFirst, each
// further code up to lastCode adds voltsPerCode (negative: lowers).
struct CodeRun {
    int firstCode;
    int lastCode;
    double voltsAtFirst;
    double voltsPerCode;
};
// A voltage chip channel as its board's feedback makes it: the runs of codes
// it regulates; a code in none of them leaves the rail at its power-on output.
struct ChannelLaw {
    std::vector<CodeRun> runs;
    double powerOnVolts;
};
// The volts a law gives for a code (powerOnVolts for a code outside every run).
double LawVolts(const ChannelLaw& law, int code);

// A chip register holding a code of law (a voltage chip's or DAC's channel).
RailOutput CodeRegisterRail(std::shared_ptr<RegisterFileDevice> chip, std::uint8_t reg, ChannelLaw law);
// A law that follows what can change while the machine runs: a board's table
// laid out around the processor's own voltage code is worked out anew from
// the processor at every reading.
using LawNow = std::function<ChannelLaw()>;
// The law of a board whose table does not follow the processor.
LawNow SteadyLaw(ChannelLaw law);
// A chip register holding a code of the law that law() gives at each reading.
RailOutput CodeRegisterRail(std::shared_ptr<RegisterFileDevice> chip, std::uint8_t reg, LawNow law);
// Part of a register: the code in bits shift .. shift + width - 1.
RailOutput CodeFieldRail(std::shared_ptr<RegisterFileDevice> chip, std::uint8_t reg, int shift, int width,
                         ChannelLaw law);

// How a monitor input sees a rail: pin volts = (rail - droop) x scale.
struct MonitorInput {
    RailOutput rail;
    double scale = 1.0;  // the board's divider in front of the pin (1: none)
    double droop = 0.0;  // volts the load drops between regulator and sense point
};
// The reading of an ADC with stepVolts steps and a full scale of maxCount.
std::uint8_t AdcCount(const MonitorInput& input, double stepVolts, int maxCount = 255);
// A measurement register of an SMBus monitor chip that converts input from
// now on, in stepVolts steps (what the register was set to no longer counts).
void MeasureRail(RegisterFileDevice& chip, std::uint8_t reg, MonitorInput input, double stepVolts);

// The drop of the CPU core rail between regulator and sense point under the
// light load of a desktop (the load line of these regulators: a few mV).
inline constexpr double kCoreDroopVolts = 0.003;

}  // namespace sim
