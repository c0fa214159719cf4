#pragma once

#include <atomic>
#include <memory>

namespace frame {

// A hold counted in count while any copy of it lives: what a click keeps with
// everything that carries its work on, so that others can tell whether any
// such work is still under way.
std::shared_ptr<const void> HoldCounted(std::atomic<int>& count);

// The writes of a mode (an over-clocking preset, a power-saving mode) from the
// click that starts them until the mode is the board's or has failed. While
// any is under way an ending of the run waits for it (the window turning on
// meanwhile), so that a run never ends with the board between two modes.
//
// The click takes a hold and keeps it with everything that carries its
// writes on (the worker, the result posted to the page, the GUI thread's turn
// waiting in line); the writes are over when the last copy has gone, however
// they ended (done, failed, or dropped unrun).
using ModeWritesHold = std::shared_ptr<const void>;
ModeWritesHold HoldModeWrites();
// Whether a mode's writes are under way (any thread).
bool ModeWritesUnderWay();

}  // namespace frame
