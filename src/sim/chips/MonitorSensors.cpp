/*
 * Turns physical readings into register values and writes them while holding the machine's mutex.
 * Temperatures and pin volts go into the F71889's monitor registers. Fan speeds go into the Super
 * I/O's fan counts or into the SMBus controller's full-duty count pairs. Each write through
 * Monitor takes a wired voltage input off its rail, so the value set stays.
 */
#include "sim/chips/MonitorSensors.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace sim {

namespace {
constexpr std::uint16_t kStoppedCount = 0x0FFF;
constexpr double kVoltsPerStep = 0.008;
}  // namespace

MonitorSensors::MonitorSensors(Machine& machine, F71889& superIo, std::shared_ptr<RegisterFileDevice> fanController)
    : m_machine(machine), m_superIo(superIo), m_fanController(std::move(fanController))
{
}

std::uint16_t MonitorSensors::FanCount(int rpm)
{
    if (rpm <= 0) return kStoppedCount;
    // For example, 1000 rpm gives 1500. At 366 rpm or less the result exceeds 0x0FFE and is
    // clamped to it, so only rpm of 0 or less reads as stopped.
    const int count = 1500000 / rpm;
    return static_cast<std::uint16_t>(std::clamp(count, 1, kStoppedCount - 1));
}

void MonitorSensors::SetTemperature(std::uint8_t reg, int celsius)
{
    std::lock_guard lock(m_machine.Mutex());
    m_superIo.Monitor(reg) = static_cast<std::uint8_t>(std::clamp(celsius, 0, 255));
}

void MonitorSensors::SetFanRpm(int fan, int rpm)
{
    // The count is worked out before the lock is taken, because only the register writes need the
    // lock.
    const std::uint16_t count = FanCount(rpm);
    std::lock_guard lock(m_machine.Mutex());
    if (fan >= 0 && fan <= 2) {
        m_superIo.SetFanCount(fan, count);
    } else if ((fan == 3 || fan == 4) && m_fanController) {
        const auto reg = static_cast<std::uint8_t>(fan == 3 ? 0x16 : 0x18);
        m_fanController->Reg(reg) = static_cast<std::uint8_t>(count >> 8);
        m_fanController->Reg(static_cast<std::uint8_t>(reg + 1)) = static_cast<std::uint8_t>(count);
    }
}

void MonitorSensors::SetPinVolts(std::uint8_t reg, double volts)
{
    // Volts round to the nearest 8 mV step, so 1.2 V gives 150. Anything above 2.04 V clamps to
    // 255, and negative volts clamp to 0.
    const long steps = std::lround(volts / kVoltsPerStep);
    std::lock_guard lock(m_machine.Mutex());
    m_superIo.Monitor(reg) = static_cast<std::uint8_t>(std::clamp(steps, 0L, 255L));
}

}  // namespace sim
