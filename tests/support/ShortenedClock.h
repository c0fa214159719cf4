#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/time/Clock.h"

// The clock of the hardware code's waits in real time, shortened ten-fold
// (or by the factor given): a base-clock ramp's steps 1.5 s apart come 150 ms
// apart.
class ShortenedClock final : public platform::Clock {
public:
    explicit ShortenedClock(std::uint32_t factor = 10) : m_factor(factor) {}
    std::uint64_t NowMicros() override { return m_real.NowMicros(); }
    void SleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms / m_factor)); }

private:
    platform::SystemClock m_real;
    std::uint32_t m_factor;
};
