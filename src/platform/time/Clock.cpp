/*
 * Implements the system clock on the steady clock and a thread sleep, and holds the installed
 * clock in an atomic pointer that is read as the system clock while it is null.
 */
#include "platform/time/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

std::uint64_t SystemClock::NowMicros()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepMs(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

Clock& CurrentClock()
{
    Clock* clock = g_clock.load(std::memory_order_acquire);
    return clock ? *clock : g_systemClock;
}

Clock* InstallClock(Clock* clock)
{
    // The old pointer goes back to the caller, which is how ScopedClock restores it.
    return g_clock.exchange(clock, std::memory_order_acq_rel);
}

}  // namespace platform
