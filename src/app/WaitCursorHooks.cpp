/*
 * Sends the busy notifications from the hardware layer and from the digital PWM board into one
 * mutex-guarded stack of persistent wait cursors. Each "on" pushes a new cursor and each "off"
 * pops the newest, so nested pairs unwind in order. An "off" with nothing shown does nothing.
 */
#include "app/WaitCursorHooks.h"

#include <memory>
#include <mutex>
#include <vector>

#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "frame/WaitCursor.h"
#include "hw/WaitCursorHook.h"

namespace {

// The hooks come in on/off pairs, possibly nested: one wait cursor per open pair.
void ShowWaitCursor(bool busy)
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<CPersistentWaitCursor>> shown;
    // This is declared before the lock, so a popped cursor is destroyed after the mutex is
    // released, not while it is held.
    std::unique_ptr<CPersistentWaitCursor> done;
    std::lock_guard lock(mutex);
    if (busy) {
        shown.push_back(std::make_unique<CPersistentWaitCursor>());
    } else if (!shown.empty()) {
        done = std::move(shown.back());
        shown.pop_back();
    }
}

}  // namespace

void InstallWaitCursorHooks()
{
    hw::SetWaitCursorHook(&ShowWaitCursor);
    intel_pwm::DigitalPwmBoard::SetWaitCursor(&ShowWaitCursor);
}
