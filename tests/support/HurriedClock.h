#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/time/Clock.h"

// The clock of the test programs that run the program on a simulated machine
// in real time: the hardware code's waits (SMBus polls, clock-chip ramp
// pauses) pass at once, and time still moves on, read as the real time plus
// every wait asked for. On a simulated machine those waits wait for nothing
// (a missing SPD EEPROM is told at the first poll), yet each start of the
// memory page would sleep over two seconds on empty slots; with hundreds of
// program runs in a test program that was most of its time.
class HurriedClock final : public platform::Clock {
public:
    std::uint64_t NowMicros() override { return m_real.NowMicros() + m_waited.load(); }
    void SleepMs(std::uint32_t ms) override
    {
        m_waited += static_cast<std::uint64_t>(ms) * 1000;
        std::this_thread::yield();
    }

private:
    platform::SystemClock m_real;
    std::atomic<std::uint64_t> m_waited{0};
};
