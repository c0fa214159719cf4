/*
 * Derives the base clock in software from the time-stamp counter and the requested multiplier. The
 * interval start, the latest rate and the accepted clock are kept in members guarded by
 * m_clockMutex; GetBaseClock updates them, while TscMHz and LastBaseClock only read them under the
 * same lock.
 */
#include "boards/amd/QB5130_4.h"

#include <cmath>
#include <limits>

#include "boards/amd/AmdTables.h"
#include "hw/HardwareIo.h"
#include "platform/time/Clock.h"

namespace {

constexpr std::uint32_t kRequestedPstate = 0xC0010070;
constexpr std::uint32_t kTimeStampCounter = 0x10;

amd::AmdSpec Spec5130_4()
{
    amd::AmdSpec spec = amd::Rs780lSpec("F71868AD");
    spec.texts.erase(8);
    spec.texts[22] = "System Fan1";
    return spec;
}

// (measured + 0.5) x 10 cut to an integer, over 10: the measured clock
// rounded half up to 0.1 MHz; a product that no int holds (infinite, not a
// number, out of range) gives -1, which the filter rejects.
double RoundedTenths(double measured)
{
    const double product = (measured + 0.5) * 10.0;
    if (!std::isfinite(product) || product >= static_cast<double>(std::numeric_limits<int>::max()) ||
        product <= static_cast<double>(std::numeric_limits<int>::min()))
        return -1.0;
    return static_cast<double>(static_cast<int>(product)) / 10.0;
}

}  // namespace

QB5130_4::QB5130_4(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, Spec5130_4())
{
    Construct(board::BoardClassOf("QB5130_4"), [this] { BuildItem8Options(); });
}

float QB5130_4::RequestedRatio()
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // A failed read passes a zero low word to CpuRatio, whatever ReadMsr left behind.
    if (!m_pHardwareIo->ReadMsr(kRequestedPstate, &low, &high)) low = 0;
    return amd_cpu::CpuRatio(low);
}

bool QB5130_4::ReadTsc(std::uint64_t& tsc)
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!m_pHardwareIo->ReadMsr(kTimeStampCounter, &low, &high)) return false;
    tsc = static_cast<std::uint64_t>(high) << 32 | low;
    return true;
}

int QB5130_4::GetBaseClock()
{
    const float ratio = RequestedRatio();
    std::uint64_t tsc = 0;
    const bool haveTsc = ReadTsc(tsc);
    const double now = static_cast<double>(platform::NowMicros());

    std::lock_guard<std::mutex> lock(m_clockMutex);
    if (haveTsc) {
        if (!m_bIntervalStarted) {
            m_bIntervalStarted = true;
            m_dStartTsc = static_cast<double>(tsc);
            m_dStartMicros = now;
        } else if (now - m_dStartMicros >= static_cast<double>(kIntervalMicros)) {
            // Counter ticks per microsecond over the interval: MHz.
            m_dTscMHz = (static_cast<double>(tsc) - m_dStartTsc) / (now - m_dStartMicros);
            m_dStartTsc = static_cast<double>(tsc);
            m_dStartMicros = now;
        }
    }

    const double fallback = m_dLastBaseClock >= kFloorMHz ? m_dLastBaseClock : kDefaultMHz;
    // A negative rate, from a counter lower than the interval's start, returns the fallback and
    // leaves the filter alone.
    if (m_dTscMHz < 0) return static_cast<int>(fallback);

    // Example: 1,600,000,000 ticks over 500,000 us is 3200 MHz, which at ratio 16 measures 200
    // MHz. A zero ratio gives an infinite or NaN quotient, which RoundedTenths turns into -1.
    m_dMeasuredBaseClock = m_dTscMHz / ratio;
    const double t = RoundedTenths(m_dMeasuredBaseClock);
    // The first call always takes the else branch because the rate is still 0, so the last clock
    // is seeded with 200. Later measurements must then fall within 5 MHz of it, 195-205 at first;
    // a reading outside the window is dropped and the old clock kept.
    if (t >= kFloorMHz) {
        if (m_dLastBaseClock - kWindowMHz <= t && t <= m_dLastBaseClock + kWindowMHz) m_dLastBaseClock = t;
    } else {
        m_dLastBaseClock = fallback;
    }
    return static_cast<int>(m_dLastBaseClock);
}

double QB5130_4::TscMHz()
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    return m_dTscMHz;
}

double QB5130_4::LastBaseClock()
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    return m_dLastBaseClock;
}
