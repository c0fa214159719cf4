#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace frame {

// The GUI thread's turns with the hardware. The GUI thread never waits for the
// hardware-busy flag: what it does with the board in its turn (a page's set-up
// and coming forward, a click that writes state a worker reads) runs at once
// when the flag is free or already the GUI thread's; otherwise it waits in line
// while the event loop turns on (the window paints, the wait cursor shows),
// and runs in the GUI thread's turn as soon as the holder lets go, requests in
// the order they were made. Meanwhile the flag is kept for the GUI thread: no
// worker takes another turn before it. A request made for a slot replaces the
// one still waiting for that slot and goes to the end of the line (the latest
// page switch wins).

// How often a waiting request looks for the flag.
inline constexpr std::uint32_t kGuiTurnRetryMs = 10;

// Runs action in the GUI thread's hardware turn, now or once the hardware is
// free; true when it ran now. Nothing runs for an owner that has gone. Off the
// GUI thread (or with no application) it waits for the flag instead.
bool RunInGuiTurn(QObject* owner, std::function<void()> action, const void* slot = nullptr);
// Whether a request waits (one for slot; any, for nullptr).
bool GuiTurnWaiting(const void* slot = nullptr);
// Drops the waiting requests of owner and of everything it owns (its window closes).
void DropGuiTurns(QObject* owner);

}  // namespace frame
