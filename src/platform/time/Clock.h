#pragma once

#include <cstdint>

namespace platform {

// The time source behind every sleep the hardware code makes. The program uses
// the system clock; the simulated machine installs a virtual one so that SMBus
// polls and PLL ramps cost no real time in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMicros() = 0;
    virtual void SleepMs(std::uint32_t ms) = 0;
};

class SystemClock final : public Clock {
public:
    std::uint64_t NowMicros() override;
    void SleepMs(std::uint32_t ms) override;
};

// The clock in force for the process (the system clock unless one is installed).
Clock& CurrentClock();
// Installs a clock; nullptr restores the system clock. Returns the previous one.
Clock* InstallClock(Clock* clock);

inline void SleepMs(std::uint32_t ms) { CurrentClock().SleepMs(ms); }
inline std::uint64_t NowMicros() { return CurrentClock().NowMicros(); }

// Installs a clock for the lifetime of the object.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : m_previous(InstallClock(&clock)) {}
    ~ScopedClock() { InstallClock(m_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

}  // namespace platform
