/*
 * Keeps both hooks as process-wide callbacks guarded by one mutex, so they may be installed and
 * called from any thread.
 */
#include "boards/shared/BoardHooks.h"

#include <mutex>

namespace boards {

namespace {

std::mutex g_hookMutex;
std::function<void(const std::string&)> g_debugSink;
std::function<void(bool)> g_waitCursor;

}  // namespace

void SetDebugSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_debugSink = std::move(sink);
}

void DebugTrace(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // The sink runs while the lock is held, so a sink that traces or installs a hook would block
    // on the same mutex.
    if (g_debugSink) g_debugSink(line);
}

void SetWaitCursor(std::function<void(bool busy)> show)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_waitCursor = std::move(show);
}

void ShowWaitCursor(bool busy)
{
    std::function<void(bool)> show;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        show = g_waitCursor;
    }
    // The cursor hook is copied and then called outside the lock, so it may reinstall hooks.
    if (show) show(busy);
}

}  // namespace boards
