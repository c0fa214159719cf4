/*
 * Keeps one application-supplied callback under a mutex, calling it with true when a
 * ScopedWaitCursor is built and false when it is destroyed.
 */
#include "hw/WaitCursorHook.h"

#include <mutex>

namespace hw {
namespace {

std::mutex g_hookMutex;
std::function<void(bool)> g_hook;

void Show(bool busy)
{
    std::function<void(bool)> hook;
    {
        std::lock_guard lock(g_hookMutex);
        // The hook is called after the lock is released, so a hook that calls SetWaitCursorHook
        // cannot deadlock.
        hook = g_hook;
    }
    if (hook) hook(busy);
}

}  // namespace

void SetWaitCursorHook(std::function<void(bool busy)> show)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(show);
}

ScopedWaitCursor::ScopedWaitCursor() { Show(true); }

ScopedWaitCursor::~ScopedWaitCursor() { Show(false); }

}  // namespace hw
