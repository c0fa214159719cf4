#pragma once

#include <atomic>
#include <cstdint>

#include "platform/time/Clock.h"

namespace sim {

// A clock whose sleeps advance time at once: drivers' polls and ramps cost no
// real time, and tests read exactly how long the code meant to wait.
class VirtualClock final : public platform::Clock {
public:
    std::uint64_t NowMicros() override { return m_micros.load(); }
    void SleepMs(std::uint32_t ms) override
    {
        m_micros += static_cast<std::uint64_t>(ms) * 1000;
        m_sleepCalls += 1;
    }
    void Advance(std::uint64_t micros) { m_micros += micros; }
    std::uint64_t NowMs() const { return m_micros.load() / 1000; }
    std::uint64_t SleepCalls() const { return m_sleepCalls.load(); }

private:
    std::atomic<std::uint64_t> m_micros{0};
    std::atomic<std::uint64_t> m_sleepCalls{0};
};

}  // namespace sim
