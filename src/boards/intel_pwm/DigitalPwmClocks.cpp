/*
 * Reads and sets the base clock and CPU ratio, and reads the PWM controller's VID and offset
 * registers; the VID latch is handed to a shared helper.
 */
#include "board/BoardText.h"
#include "hw/HardwareLock.h"
#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "boards/shared/IntelCpuRatio.h"
#include "boards/shared/VidLatch.h"
#include "hw/HardwareIo.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/smbus/SMBus.h"

// Clocks, CPU ratio and the PWM controller's VID, offset and latch registers.
namespace intel_pwm {

int DigitalPwmBoard::GetBaseClock() { return m_pClockGen->GetClock(); }

int DigitalPwmBoard::GetCpuClock()
{
    const int base = GetBaseClock();
    // The ratio is truncated to an int before the multiply, so 133 with a ratio of 20.0 gives
    // 2660.
    return base * static_cast<int>(GetCpuRatio());
}

void DigitalPwmBoard::SetBaseClock(int nMHz)
{
    // The BIOS item stores the offset from 100 MHz (133 gives 33), and it is recorded before the
    // clock generator is programmed.
    RecordBiosItem(5, nMHz - 100);
    m_pClockGen->SetClock(nMHz);
}

void DigitalPwmBoard::SetCpuRatio(int nRatio)
{
    // Only specs that remember the ratio cache it, and GetCpuRatio hands that cache to the shared
    // reader.
    if (m_spec.remembersRatio) m_nCpuRatio = nRatio;
    if (m_spec.ratioEnablesEist) SetEist(true);
    boards::WriteIntelCpuRatio(*m_pHardwareIo, nRatio);
}

void DigitalPwmBoard::SetClockGenFlag(bool bFlag) { m_pClockGen->SetFlag(bFlag); }

float DigitalPwmBoard::GetCpuRatio()
{
    boards::CpuRatioRules rules;
    rules.remembersRatio = m_spec.remembersRatio;
    rules.rememberedRatio = m_nCpuRatio;
    return boards::ReadIntelCpuRatio(*m_pHardwareIo, m_strCpuBrand, rules, [this] { return GetBiosItem(41); });
}

int DigitalPwmBoard::GetCpuVid()
{
    const int vid = m_voltageSteps.GetVidVoltage(PwmRead(0x1B));
    DebugTrace(board::Format("CPU VID => %ld\n", vid));
    return vid;
}

int DigitalPwmBoard::GetVcoreOffset() { return m_voltageSteps.GetOffset(PwmRead(0x09)); }
int DigitalPwmBoard::GetVcoreCorrection() { return 0; }

int DigitalPwmBoard::GetVcoreDisplayOffset()
{
    if (!m_spec.vcoreDisplayPin.Valid()) return 0;
    // A pin reading of 0 adds 10000, which the items' 100000-per-volt scale shows as 0.1 V.
    return SioPin(m_spec.vcoreDisplayPin) == 0 ? 10000 : 0;
}

void DigitalPwmBoard::LatchVIDOpen() { LatchVID(true); }
void DigitalPwmBoard::LatchVIDClose() { LatchVID(false); }

void DigitalPwmBoard::LatchVID(bool open) { boards::LatchVid(*m_pSMBus, kPwmController, open); }

}  // namespace intel_pwm
