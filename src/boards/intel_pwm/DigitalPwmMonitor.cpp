/*
 * Reads monitor values from the Super I/O, MOSFET temperatures and meter bytes from the SMBus
 * power monitor, and the rail ADC, with each path switched by spec fields. The power meter uses
 * either power-monitor registers 0x01-0x04 or Super I/O voltages. Every meter reading is 0 while
 * MeterOff holds for the stored board version. The efficiency and power-saving figures build on
 * those readings, on the phase count stored in m_nCpuPhaseCount, and on the curve
 * BuildEfficiencyCurve loads; until that curve exists, GetPowerSavingPercent returns 0.
 */
#include <cmath>

#include "board/BoardText.h"
#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "boards/shared/SioCpuCurrent.h"
#include "boards/shared/RailTexts.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

// Hardware monitor, MOSFET temperatures, supply rails and the power meter.
namespace intel_pwm {

namespace {

// Random efficiency figures by stored CPU phase count 1-8: rand() x c / 32767
// + b for a measured efficiency of at least 92 %, rand() x a / 32767 + d below.
struct Band {
    double c, b, a, d;
};
constexpr Band kBands[8] = {
    {1, 93.5, 3, 89.5}, {1.4, 93.3, 3, 90}, {1.4, 93.3, 2, 91}, {2, 93, 2, 91.5},
    {2.4, 92.8, 2, 91.5}, {0.6, 94.7, 1, 92.5}, {0.6, 94.7, 1.4, 92.8}, {1, 94.5, 1, 93.5},
};

// a b^2 + b b + c of the MOSFET temperature byte b, below 128 and from 128 up.
struct Quadratic {
    double a, b, c;
};
constexpr Quadratic kVersion0Mosfets[2] = {{-0.0014, 0.8909, 51.37}, {-0.0041, 0.2293, 88.761}};

}  // namespace

// --- Super I/O readings ---

float DigitalPwmBoard::GetMonitorVcore() { return static_cast<float>(SioVolts(m_spec.vcoreMonitorRegister)); }
// The reading is scaled by 2 here, by 247/47 for 5 V and by 220/20 = 11 for 12 V, so 1.1 on
// register 0x24 shows 12.1 V.
float DigitalPwmBoard::GetMonitor3V3() { return static_cast<float>(SioVolts(0x27) * 2); }
float DigitalPwmBoard::GetMonitor5V() { return static_cast<float>(SioVolts(0x23) * 247 / 47); }
float DigitalPwmBoard::GetMonitor12V() { return static_cast<float>(SioVolts(0x24) * 220 / 20); }

int DigitalPwmBoard::GetCpuTemperature()
{
    // The spec supplies both the register and an offset added to its raw value.
    return m_pSuperIO->ReadRegister(m_spec.cpuTemperatureRegister) + m_spec.cpuTemperatureOffset;
}

int DigitalPwmBoard::GetSystemTemperature() { return m_pSuperIO->ReadRegister(0x76); }
int DigitalPwmBoard::GetTemperature3() { return 0; }
int DigitalPwmBoard::GetCpuFanSpeed() { return m_pSuperIO->ReadFanSpeed(0xA0); }
int DigitalPwmBoard::GetSystemFan1Speed() { return m_pSuperIO->ReadFanSpeed(0xB0); }
int DigitalPwmBoard::GetSystemFan2Speed() { return m_pSuperIO->ReadFanSpeed(0xC0); }

int DigitalPwmBoard::GetSystemFan3Speed()
{
    // Fans 3 and 4 come from the SMBus fan controller's registers 0x16 and 0x18, and read 0 when
    // the spec turns this off or no controller is present.
    return m_spec.fanControllerSpeeds && m_pFanController ? m_pFanController->GetFanSpeed(0x16) : 0;
}

int DigitalPwmBoard::GetSystemFan4Speed()
{
    return m_spec.fanControllerSpeeds && m_pFanController ? m_pFanController->GetFanSpeed(0x18) : 0;
}

std::string DigitalPwmBoard::GetCpuFanSpeedText() { return board::Format("%d rpm", GetCpuFanSpeed()); }
std::string DigitalPwmBoard::GetSystemFan1SpeedText() { return board::Format("%d rpm", GetSystemFan1Speed()); }
std::string DigitalPwmBoard::GetSystemFan2SpeedText() { return board::Format("%d rpm", GetSystemFan2Speed()); }

std::string DigitalPwmBoard::GetSystemFan3SpeedText()
{
    return m_spec.fan34Texts ? board::Format("%d rpm", GetSystemFan3Speed()) : "";
}

std::string DigitalPwmBoard::GetSystemFan4SpeedText()
{
    return m_spec.fan34Texts ? board::Format("%d rpm", GetSystemFan4Speed()) : "";
}

// --- MOSFETs ---

int DigitalPwmBoard::MosfetByte(int nChip)
{
    // Chip n's byte is power-monitor register 0x11 + n.
    return PowerMonitorRead(static_cast<std::uint8_t>(0x11 + nChip));
}

int DigitalPwmBoard::GetMosfetTemperature(int nChip)
{
    if (!m_spec.mosfets) return 0;
    const int b = MosfetByte(nChip);
    const int square = b * b;
    // m_nBoardVersion is the stored version, not a fresh read.
    if (m_spec.mosfetsByVersion && m_nBoardVersion == 0) {
        // The other MOSFETs of version 0 boards.
        const Quadratic& q = b < 128 ? kVersion0Mosfets[0] : kVersion0Mosfets[1];
        return Truncate(q.a * square + q.b * b + q.c);
    }
    // Byte 50 gives -3.25 + 44.16 + 60.623 = 101.533, which truncates to 101.
    if (b < 128) return Truncate(-0.0013 * square + 0.8832 * b + 60.623);
    return Truncate(-0.0029 * square - 0.1207 * b + 111.63);
}

// --- supply rails ---

double DigitalPwmBoard::ReadRailAdc(int nChannel)
{
    if (!m_spec.railAdc) return 0.0;
    // The channel number is used directly as the rail ADC register.
    return m_pSMBus->ReadByte(kRailAdc, static_cast<std::uint8_t>(nChannel));
}

std::string DigitalPwmBoard::GetRailAdcText(int nChannel) { return boards::RailAdcText(*this, nChannel); }
std::string DigitalPwmBoard::GetRailPowerText(int nChannel) { return boards::RailPowerText(*this, nChannel); }
std::string DigitalPwmBoard::GetRailCurrentText() { return boards::RailCurrentText(*this); }
std::string DigitalPwmBoard::GetTotalRailPowerText() { return boards::TotalRailPowerText(*this); }

// --- power meter ---

bool DigitalPwmBoard::MeterOff() const { return m_spec.meterOffOnVersion0 && m_nBoardVersion == 0; }

double DigitalPwmBoard::ReadCpuCurrent()
{
    if (MeterOff()) return 0.0;
    // For byte 30: 240 x 0.2 x 8 / 30 / 0.8 = 16.0.
    if (m_spec.meter == PowerMeterKind::PowerMonitor) return (PowerMonitorRead(0x01) << 3) * 0.2 * 8 / 30 / 0.8;
    return boards::SioCpuCurrent(SioVolts(0x25), GetCpuPhaseCount());
}

double DigitalPwmBoard::ReadCpuVoltage()
{
    if (MeterOff()) return 0.0;
    // Byte 150 gives 1.2.
    if (m_spec.meter == PowerMeterKind::PowerMonitor) return PowerMonitorRead(0x02) * 0.008;
    return SioVolts(0x21);
}

double DigitalPwmBoard::ReadInputVoltage()
{
    if (MeterOff()) return 0.0;
    // Byte 250 gives 250 x 0.048 = 12.0; the Super I/O path scales register 0x24 by 11, as
    // GetMonitor12V does.
    if (m_spec.meter == PowerMeterKind::PowerMonitor) return PowerMonitorRead(0x03) * 0.008 * 6;
    return m_pSuperIO->ReadVoltage(0x24) * 11 / 1000.0;
}

double DigitalPwmBoard::ReadInputCurrent()
{
    if (MeterOff()) return 0.0;
    // For byte 40: 320 x 0.43 / 20 / 1.72 = 4.0.
    if (m_spec.meter == PowerMeterKind::PowerMonitor) return (PowerMonitorRead(0x04) << 3) * 0.43 / 20 / 1.72;
    const double x = SioVolts(0x26);
    return (x - m_spec.inputCurrentOffset) / (x * 0.0002 + 0.0105) * 0.1 + m_spec.inputCurrentBase;
}

double DigitalPwmBoard::GetEfficiency()
{
    if (MeterOff()) return 0.0;
    const double in = GetInputPower();
    const double cpu = GetCpuPower();
    // No input power, no efficiency (and no figure drawn for it).
    if (in == 0.0 || !std::isfinite(in) || !std::isfinite(cpu)) return 0.0;
    const double e = cpu / in * 100;
    // Capped replaces any ratio above 100 with 92.5 and passes every other ratio through.
    if (m_spec.efficiency == EfficiencyRule::Capped) return e > 100 ? 92.5 : e;
    const int phases = m_nCpuPhaseCount.load();
    // A phase count outside 1-8, including the initial 0, returns the plain ratio.
    if (phases < 1 || phases > 8) return e;
    const Band& band = kBands[phases - 1];
    const int draw = Random().Next();
    return e >= 92 ? draw * band.c / 32767 + band.b : draw * band.a / 32767 + band.d;
}

double DigitalPwmBoard::GetPowerSavingPercent()
{
    // No saving is reported when the meter is off, when the phase mode is at or past the spec's
    // bound, or when no curve is loaded.
    if (MeterOff() || m_nPhaseMode >= m_spec.savingPhaseBound || m_vecEfficiency.empty()) return 0.0;
    int k = Truncate(GetCpuCurrent());
    // The truncated current indexes the curve; above curveCapAbove it becomes 90, and the next
    // checks clamp it between 0 and the curve's last entry.
    if (k > m_spec.curveCapAbove) k = 90;
    if (k < 0) k = 0;
    if (k >= static_cast<int>(m_vecEfficiency.size())) k = static_cast<int>(m_vecEfficiency.size()) - 1;
    const double saving = GetEfficiency() - m_vecEfficiency[static_cast<std::size_t>(k)];
    if (saving < 0) return static_cast<double>(2 / (Random().Next() % 10 + 1));
    return saving;
}

void DigitalPwmBoard::BuildEfficiencyCurve()
{
    // Without a spec curve, the current curve stays as it is.
    if (m_spec.curve) m_vecEfficiency = m_spec.curve();
}

void DigitalPwmBoard::InitPowerMonitor()
{
    if (m_spec.meter != PowerMeterKind::PowerMonitor) return;
    // Register 0x1C is written only when it does not already hold 0xFE.
    if (PowerMonitorRead(0x1C) != 0xFE) m_pSMBus->WriteByte(kPowerMonitor, 0x1C, 0xFE);
}

}  // namespace intel_pwm
