/*
 * Implements what the RsRd family adds to the AMD template: the shared profile mask, a descending
 * option-run helper, the CPU phase count, the power text and the power readings. Each reading uses
 * the power monitor at SMBus 0xB4 when the spec's meter is PowerMonitor. Otherwise it uses the
 * Super I/O meter when the meter is SuperIo and the board version is non-zero, and otherwise it
 * returns 0.0. Efficiency and power saving are derived from those readings.
 */
#include "boards/amd_rs_rd/RsRdBoard.h"

#include <utility>

#include "board/BoardText.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

namespace amd_rs_rd {

namespace {

constexpr amd::GpioPin kPhaseCountPin = {5, 7};

}  // namespace

std::vector<amd::MaskRange> CommonProfileMask()
{
    return {{0x00, 0x0F, 0x00}, {0x10, 0x2D, 0xFF}, {0x2E, 0x36, 0x00}, {0x37, 0x3D, 0xFF}, {0x3E, 0x3F, 0x00},
            {0x40, 0x57, 0xFF}, {0x5A, 0x5A, 0xFF}, {0x5C, 0x5C, 0xFF}, {0x60, 0x60, 0x00}, {0x61, 0x6B, 0xFF},
            {0x6D, 0x6E, 0xFF}, {0x6F, 0x6F, 0x00}, {0x70, 0x74, 0xFF}, {0x75, 0x75, 0x00}, {0x76, 0x76, 0xFF},
            {0x78, 0x79, 0xFF}, {0x7B, 0x7B, 0xFF}, {0x7C, 0x7D, 0x00}, {0x7F, 0x7F, 0x00}, {0x80, 0x8F, 0xFF},
            {0x91, 0x98, 0xFF}, {0x9A, 0xD2, 0xFF}, {0xE0, 0xE2, 0xFF}, {0xE3, 0xE3, 0x00}, {0xFB, 0xFF, 0x00}};
}

// Codes run downward from codeFrom to codeTo inclusive, and none are added if codeFrom < codeTo.
// From 0x10 to 0x0D with 100, 3 and 2, the values are 100, 103, 105 and 108.
void AddAlternatingRun(amd::OptionList& list, int codeFrom, int codeTo, int firstValue, int oddStep, int evenStep)
{
    int value = firstValue;
    for (int code = codeFrom, k = 0; code >= codeTo; --code, ++k) {
        if (k > 0) value += k % 2 == 1 ? oddStep : evenStep;
        list.Add(static_cast<std::uint8_t>(code), value);
    }
}

// Bases are built before members, so spec.amd has already been moved into AmdBoard when m_rs takes
// spec. The template's settings live in the base, not in m_rs.amd.
RsRdBoard::RsRdBoard(HardwareIo* pHardwareIo, RsRdSpec spec)
    : AmdBoard(pHardwareIo, std::move(spec.amd)), m_rs(std::move(spec))
{
}

int RsRdBoard::GetCpuPhaseCount()
{
    // ZeroWhenSet reads the output bit of pin 5.7: set reports 0 phases, clear reports 1.
    if (m_rs.phaseCount == PhaseCountPin::ZeroWhenSet) return SioGetOutput(kPhaseCountPin) == 1 ? 0 : 1;
    return AmdBoard::GetCpuPhaseCount();
}

std::string RsRdBoard::GetCpuPowerText()
{
    if (!m_rs.powerTextShowsInput) return AmdBoard::GetCpuPowerText();
    return board::Format("%2.3f W", GetInputPower());
}

double RsRdBoard::ReadRailAdc(int nChannel)
{
    // Only the power-monitor boards read the rail ADC. The channel is cut to a byte, so 0x105
    // reads channel 0x05.
    if (!MonitorOn()) return 0.0;
    return SmbusRead(kRailAdc, static_cast<std::uint8_t>(nChannel & 0xFF));
}

// --- the power meters ---

double RsRdBoard::ReadCpuVoltage()
{
    // Byte 150 gives 150 * 8 / 1000 = 1.2.
    if (MonitorOn()) return PowerMonitorByte(0x02) * 8 / 1000.0;
    return MeterOn() ? SioMeterCpuVoltage() : 0.0;
}

double RsRdBoard::ReadInputVoltage()
{
    // Byte 250 gives 250 * 48 / 1000 = 12.0.
    if (MonitorOn()) return PowerMonitorByte(0x03) * 48 / 1000.0;
    return MeterOn() ? SioMeterInputVoltage() : 0.0;
}

double RsRdBoard::ReadInputCurrent()
{
    // Byte 100 gives 100 * 8 * 0.43 / 20 / 1.65, about 10.42.
    if (MonitorOn()) return PowerMonitorByte(0x04) * 8 * 0.43 / 20 / 1.65;
    return MeterOn() ? SioMeterInputCurrent() : 0.0;
}

double RsRdBoard::ReadCpuCurrent()
{
    // The monitor's count less its offset, in whole counts: below 6 the current is negative.
    if (MonitorOn()) return (PowerMonitorByte(0x01) * 8 - 48) * 0.2 * 4 / 12 / 0.81;
    return MeterOn() ? SioMeterCpuCurrent() : 0.0;
}

double RsRdBoard::GetEfficiency()
{
    // A live meter is needed: the Super I/O meter on a non-zero version, or the power monitor on a
    // non-zero version.
    if (!MeterOn() && !(MonitorOn() && m_nBoardVersion != 0)) return 0.0;
    const double input = GetInputPower();
    const double cpu = GetCpuPower();
    // No input power (failed reads): no efficiency to speak of.
    if (input == 0.0) return 0.0;
    const double efficiency = cpu / input * 100;
    // 80 W of CPU power over 100 W of input gives 80. Any result above 100 is replaced by
    // efficiencyCap, which is 92.5 unless the spec sets it.
    return efficiency > 100 ? m_rs.efficiencyCap : efficiency;
}

double RsRdBoard::GetPowerSavingPercent()
{
    // The saving is the efficiency gained over a reference curve; the boards
    // with the power monitor keep none, so they save nothing to show (not the
    // efficiency itself).
    if (MonitorOn()) return 0.0;
    if (!MeterOn() || m_vecEfficiency.empty()) return 0.0;
    // The current is truncated to whole amps. Values above 100 are looked up at 90, while 91 to
    // 100 index directly.
    int amps = static_cast<int>(GetCpuCurrent());
    if (amps > 100) amps = 90;
    const double saving = GetEfficiency() - m_vecEfficiency.at(static_cast<std::size_t>(amps));
    // Integer division: a remainder of 0 gives 2, a remainder of 1 gives 1, and any other
    // remainder gives 0.
    if (saving < 0) return static_cast<double>(2 / (Random().Next() % 10 + 1));
    return saving;
}

}  // namespace amd_rs_rd
