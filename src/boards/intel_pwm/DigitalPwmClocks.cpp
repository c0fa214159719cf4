#include "board/BoardText.h"
#include "hw/HardwareLock.h"
#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "hw/HardwareIo.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/smbus/SMBus.h"

// Clocks, CPU ratio and the PWM controller's VID, offset and latch registers.
namespace intel_pwm {

namespace {

struct TurboRow {
    const char* model;
    float ratioRead;
    float ratioReported;
};

// With BIOS setup item 41 = 1 the first model the brand names corrects its ratio.
constexpr TurboRow kTurboRows[] = {
    {"750", 21, 24}, {"860", 22, 26}, {"870", 23, 27}, {"670", 26, 28},
    {"661", 25, 27}, {"660", 25, 27}, {"650", 24, 26},
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

int DigitalPwmBoard::GetBaseClock() { return m_pClockGen->GetClock(); }

int DigitalPwmBoard::GetCpuClock()
{
    const int base = GetBaseClock();
    return base * static_cast<int>(GetCpuRatio());
}

void DigitalPwmBoard::SetBaseClock(int nMHz)
{
    RecordBiosItem(5, nMHz - 100);
    m_pClockGen->SetClock(nMHz);
}

void DigitalPwmBoard::SetCpuRatio(int nRatio)
{
    if (m_spec.remembersRatio) m_nCpuRatio = nRatio;
    if (m_spec.ratioEnablesEist) SetEist(true);
    m_pHardwareIo->WriteMsr(0x199, static_cast<std::uint32_t>(nRatio), 0);
}

void DigitalPwmBoard::SetClockGenFlag(bool bFlag) { m_pClockGen->SetFlag(bFlag); }

float DigitalPwmBoard::GetCpuRatio()
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    m_pHardwareIo->ReadMsr(0x199, &low, &high);
    const float control = static_cast<float>(low);
    low = 0;
    high = 0;
    m_pHardwareIo->ReadMsr(0x198, &low, &high);
    const float status = static_cast<float>(low);

    float ratio = control > status ? control : status;
    if (m_spec.remembersRatio && static_cast<float>(m_nCpuRatio) >= ratio) ratio = static_cast<float>(m_nCpuRatio);
    const bool unlocked = Contains(m_strCpuBrand, "655") || Contains(m_strCpuBrand, "875");
    if (unlocked) ratio = control;

    const int turbo = GetBiosItem(41);
    for (const TurboRow& row : kTurboRows) {
        if (!Contains(m_strCpuBrand, row.model)) continue;
        if (ratio == row.ratioRead && turbo == 1) ratio = row.ratioReported;
        break;
    }

    if (unlocked) {
        low = 0;
        high = 0;
        m_pHardwareIo->ReadMsr(0x1A0, &low, &high);
        if ((low & 0x10000u) == 0) {
            low = 0;
            high = 0;
            m_pHardwareIo->ReadMsr(0x1AD, &low, &high);
            ratio = static_cast<float>(low & 0xFF);
        }
    }
    return ratio;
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
    return SioPin(m_spec.vcoreDisplayPin) == 0 ? 10000 : 0;
}

void DigitalPwmBoard::LatchVIDOpen() { LatchVID(true); }
void DigitalPwmBoard::LatchVIDClose() { LatchVID(false); }

void DigitalPwmBoard::LatchVID(bool open)
{
    const char* line = open ? "LatchVID(open) => %X\n" : "LatchVID(close) => %X\n";
    hw::HardwareTransaction transaction;
    std::uint8_t reg = 0;
    // The control register holds more than the latch: no write after a failed read.
    if (!m_pSMBus->TryReadByte(kPwmController, 0x17, reg)) return;
    DebugTrace(board::Format(line, reg));
    reg = static_cast<std::uint8_t>(open ? reg | 0x40 : reg & 0xBF);
    DebugTrace(board::Format(line, reg));
    PwmWrite(0x17, reg);
}

}  // namespace intel_pwm
