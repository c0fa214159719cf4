#pragma once

#include <cstdint>
#include <mutex>

#include "boards/amd/AmdBoard.h"

// Board model 5130, version 4: RS780L with SB710 and an F71868AD. It measures
// its base clock from the processor's time-stamp counter instead of reading
// the clock generator (which still sets it).
class QB5130_4 final : public amd::AmdBoard {
public:
    // The measurement interval and the filter of the measured clock.
    static constexpr std::uint64_t kIntervalMicros = 500000;
    static constexpr double kFloorMHz = 190.0;
    static constexpr double kDefaultMHz = 200.0;
    static constexpr double kWindowMHz = 5.0;

    explicit QB5130_4(HardwareIo* pHardwareIo);

    // The last accepted clock, or 200 MHz until one is. Each call reads the
    // time-stamp counter (MSR 0x10) against the monotonic clock; once 500 ms
    // have passed since the interval began, the counter's rate over it
    // becomes the new measurement and a new interval begins. The rate over
    // the requested multiplier (MSR 0xC0010070), rounded to 0.1 MHz, is
    // accepted within 5 MHz of the last accepted clock. Any thread may call.
    int GetBaseClock() override;

    // For tests: the counter rate of the latest measurement (MHz) and the
    // last accepted clock.
    double TscMHz();
    double LastBaseClock();

private:
    float RequestedRatio();
    bool ReadTsc(std::uint64_t& tsc);

    std::mutex m_clockMutex;
    bool m_bIntervalStarted = false;
    double m_dStartTsc = 0.0;
    double m_dStartMicros = 0.0;
    double m_dTscMHz = 0.0;
    double m_dLastBaseClock = 0.0;
    double m_dMeasuredBaseClock = 0.0;
};
