#pragma once

#include "board/Mainboard.h"

// The one-button over-clocking switch as the BIOS keeps it, read the same way
// by the switch page and the settings page.
namespace timing_profile {

// The BIOS setup item that holds the switch: 206 on "AMD7s" boards, 278 on
// the other AMD boards, 39 on the rest.
inline int WispSwitchItem(Mainboard& board)
{
    if (board.GetInfoString(0) != "AMD") return 39;
    return board.GetInfoString(1) == "AMD7s" ? 206 : 278;
}

// Whether the switch shows as set: the board's own button off and the switch
// item non-zero (AMD) or zero (item 39).
inline bool WispSwitchSet(Mainboard& board)
{
    if (!board.IsOCWispButtonOff()) return false;
    const int item = WispSwitchItem(board);
    const bool nonZero = (board.GetBiosItem(item) & 0xFF) != 0;
    return item == 39 ? !nonZero : nonZero;
}

}  // namespace timing_profile
