#pragma once

#include <string>

class Mainboard;

// The texts of the rail ADC: channels 32, 33 and 34 measure the 3.3 V, 5 V and
// 12 V rails' currents, 8 counts a unit. Every board with the ADC shows them
// with these formulas; the readings come from the board's ReadRailAdc.
namespace boards {

// "%2.2f" of 8 x the channel's reading.
std::string RailAdcText(Mainboard& board, int nChannel);
// "%2.2f W": the rail's current times its voltage; a channel that is no rail
// shows its reading as it stands; a reading of 0 or less shows 0.
std::string RailPowerText(Mainboard& board, int nChannel);
// "%2.2f A" of the three rails' currents, read in channel order.
std::string RailCurrentText(Mainboard& board);
// "%2.2f W" of the three rails' power, read in channel order.
std::string TotalRailPowerText(Mainboard& board);

}  // namespace boards
