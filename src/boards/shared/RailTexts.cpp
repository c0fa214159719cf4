/*
 * Turns the board's rail ADC readings on channels 32-34 into formatted current and power texts,
 * using a linear current formula per channel and a fixed voltage per rail.
 */
#include "boards/shared/RailTexts.h"

#include "board/BoardText.h"
#include "board/Mainboard.h"

namespace boards {
namespace {

constexpr int kRails[] = {32, 33, 34};

// The rail's current in amperes from the ADC reading.
double RailCurrent(int channel, double reading)
{
    switch (channel) {
    // Example: a reading of 27.107 gives 27.107 × 8 / 54.214 + 1 = 5.0 A.
    case 32: return reading * 8 / 54.214 + 1;
    case 33: return reading * 8 / 52.56959;
    case 34: return (reading * 8 - 80.832) / 88.9467 + 1;
    default: return 0.0;
    }
}

double RailVolts(int channel)
{
    switch (channel) {
    case 32: return 3.3;
    case 33: return 5.0;
    case 34: return 12.0;
    default: return 0.0;
    }
}

}  // namespace

std::string RailAdcText(Mainboard& board, int nChannel) { return board::Format("%2.2f", board.ReadRailAdc(nChannel) * 8); }

std::string RailPowerText(Mainboard& board, int nChannel)
{
    const double reading = board.ReadRailAdc(nChannel);
    double watts = 0.0;
    // Without the check on the reading, a reading of 0 would still show power, since the offsets
    // of channels 32 and 34 give a nonzero current. A channel with no rail voltage shows its raw
    // reading as watts.
    if (reading > 0) watts = RailVolts(nChannel) == 0.0 ? reading : RailCurrent(nChannel, reading) * RailVolts(nChannel);
    return board::Format("%2.2f W", watts);
}

std::string RailCurrentText(Mainboard& board)
{
    double sum = 0.0;
    // The sums apply the formulas without any check on the reading, so zero readings still add the
    // offsets of channels 32 and 34.
    for (int channel : kRails) sum += RailCurrent(channel, board.ReadRailAdc(channel));
    return board::Format("%2.2f A", sum);
}

std::string TotalRailPowerText(Mainboard& board)
{
    double sum = 0.0;
    for (int channel : kRails) sum += RailCurrent(channel, board.ReadRailAdc(channel)) * RailVolts(channel);
    return board::Format("%2.2f W", sum);
}

}  // namespace boards
