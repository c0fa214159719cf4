#pragma once

#include <cstdint>
#include <functional>

#include "board/Mainboard.h"

class QWidget;

// The one-button over-clocking switch as the BIOS keeps it, read the same way
// by the switch page and the settings page, and the BIOS items a board records.
namespace timing_profile {

// How a failed write names the switch item.
inline constexpr const char* kWispSwitchName = "OC Wisp switch";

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

// Whether the board's BIOS setup map records BIOS setup item n (a CMOS field
// of some width); a board whose map lacks it reads it as 0 and cannot write it.
inline bool HasBiosItem(Mainboard& board, int item)
{
    std::uint8_t info[4] = {};  // value, shift, CMOS index, width
    board.GetBiosItemInfo(item, info);
    return info[3] != 0;
}

// What became of a click on the one-button switch.
enum class WispSwitchClick {
    Cancelled,   // the user kept the switch as it was: nothing written
    NotWritten,  // the switch item's write did not land (named to the user): no restart offered
    SwitchOnly,  // the switch item landed, another write did not (named): no restart offered
    Written,     // every write landed; the restart question has been asked
};

// The switch as the board is known to hold it after a click that asked for
// set: the new state where the switch item's write landed, else the state
// before the click.
inline bool WispSwitchHeld(WispSwitchClick click, bool set)
{
    return click == WispSwitchClick::Written || click == WispSwitchClick::SwitchOnly ? set : !set;
}

// The one-button switch clicked to on (set) or off, from whichever page shows
// it: the same questions, before anything is written ("keep the settings?"
// on the AMD boards that ask it), the same BIOS items written, the same
// notice, then the same restart question, each box beside the switch (control,
// as the page shows it). written runs once every write has landed, before the
// notice and the question, so that the page shows the switch's new state
// meanwhile. A write whose answer was lost with the driver is named as
// possibly not written.
WispSwitchClick ClickWispSwitch(bool set, const QWidget& control, const std::function<void()>& written = {});

}  // namespace timing_profile
