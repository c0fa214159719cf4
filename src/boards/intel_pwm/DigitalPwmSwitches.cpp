/*
 * Drives the board's on/off switches, CPU and rail phase settings, fan levels and power-saving
 * modes from the DigitalPwmSpec tables. Each LED, Quickpad and rail-phase accessor hands its
 * SwitchWire to SetSwitch or GetSwitch. These reach either one bit of the LED/phase controller
 * over SMBus or a Super I/O GPIO pin; a wire of kind None does nothing and reads 0. The CPU phase
 * functions compare PWM registers 0x13-0x16 with the stored control bytes, and ApplyMode combines
 * phase writes with a step of item 1.
 */
#include <numeric>

#include "board/BoardText.h"
#include "hw/HardwareLock.h"
#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

// LED switches, CPU and rail phases, fan levels, power-saving modes and the
// fan alarm limits.
namespace intel_pwm {

namespace {

bool IsLevel(int nLevel) { return nLevel >= 0 && nLevel <= 2; }

}  // namespace

// --- LEDs ---

void DigitalPwmBoard::UpdateBits(std::uint8_t address, std::uint8_t reg, std::uint8_t mask, bool set)
{
    // The transaction object lives from before the read until after the write, so it spans the
    // whole read-modify-write.
    hw::HardwareTransaction transaction;
    std::uint8_t value = 0;
    // The register holds other switches too: no write after a failed read.
    if (!m_pSMBus->TryReadByte(address, reg, value)) return;
    value = static_cast<std::uint8_t>(set ? value | mask : value & ~mask);
    m_pSMBus->WriteByte(address, reg, value);
}

void DigitalPwmBoard::SetSwitch(const SwitchWire& wire, bool on)
{
    switch (wire.kind) {
    case SwitchKind::None: return;
    case SwitchKind::LedController:
        // Only the setBit mask changes: LedBit(7), for example, sets or clears 0x80 in register
        // 0x01 and keeps the other bits as read.
        UpdateBits(kLedController, wire.setRegister, static_cast<std::uint8_t>(1u << wire.setBit), on);
        return;
    case SwitchKind::Gpio: SioSetOutput(wire.pin, on); return;
    }
}

int DigitalPwmBoard::GetSwitch(const SwitchWire& wire)
{
    switch (wire.kind) {
    case SwitchKind::None: return 0;
    // The state comes from stateRegister, not from the register written, and is masked to 0 or 1.
    case SwitchKind::LedController: return (m_pSMBus->ReadByte(kLedController, wire.stateRegister) >> wire.stateBit) & 1;
    case SwitchKind::Gpio:
        SioEnableOutput(wire.pin);
        return SioGetOutput(wire.pin);
    }
    return 0;
}

// bOff goes straight through as the switch state, so true sets the bit or pin in these LED
// setters.
void DigitalPwmBoard::SetCpuPhaseLed(bool bOff) { SetSwitch(m_spec.cpuLed, bOff); }
int DigitalPwmBoard::GetCpuPhaseLed() { return GetSwitch(m_spec.cpuLed); }
void DigitalPwmBoard::SetVttPhaseLed(bool bOff) { SetSwitch(m_spec.vttLed, bOff); }
int DigitalPwmBoard::GetVttPhaseLed() { return GetSwitch(m_spec.vttLed); }
void DigitalPwmBoard::SetDdrPhaseLed(bool bOff) { SetSwitch(m_spec.ddrLed, bOff); }
int DigitalPwmBoard::GetDdrPhaseLed() { return GetSwitch(m_spec.ddrLed); }
void DigitalPwmBoard::SetPchPhaseLed(bool bOff) { SetSwitch(m_spec.pchLed, bOff); }
int DigitalPwmBoard::GetPchPhaseLed() { return GetSwitch(m_spec.pchLed); }
void DigitalPwmBoard::SetSlotLed(bool bOff) { SetSwitch(m_spec.slotLed, bOff); }

int DigitalPwmBoard::GetSlotLed()
{
    // Reported the other way round: 1 = on.
    if (m_spec.slotLed.kind == SwitchKind::None) return 0;
    return GetSwitch(m_spec.slotLed) == 0 ? 1 : 0;
}

void DigitalPwmBoard::SetHdLed(bool bOff) { SetSwitch(m_spec.hdLed, bOff); }
int DigitalPwmBoard::GetHdLed() { return GetSwitch(m_spec.hdLed); }
void DigitalPwmBoard::SetQuickpadSwitch(bool bOn) { SetSwitch(m_spec.quickpad, bOn); }
int DigitalPwmBoard::GetQuickpadSwitch() { return GetSwitch(m_spec.quickpad); }

// --- CPU phases ---

int DigitalPwmBoard::IsCpuPhaseAuto()
{
    int sum = 0;
    for (std::uint8_t reg = 0x13; reg <= 0x16; ++reg) sum += PwmRead(reg);
    // Only the sums are compared: any register contents whose total equals the total of the stored
    // control bytes count as automatic.
    const int automatic = std::accumulate(m_vecPhaseControl.begin(), m_vecPhaseControl.end(), 0);
    return sum == automatic ? 1 : 0;
}

int DigitalPwmBoard::GetCpuPhaseCount()
{
    if (m_spec.phaseCount == PhaseCountRule::Register) return PwmRead(0x1C);
    const int load = PwmRead(0x19);
    // Stays 2 when the phase setting is automatic and the load reaches none of the first six
    // thresholds.
    int count = 2;
    if (IsCpuPhaseAuto()) {
        // The first threshold the load reaches decides: 8 phases down to 3.
        for (int i = 0; i < 6 && i < static_cast<int>(m_vecPhaseThresholds.size()); ++i) {
            if (load >= m_vecPhaseThresholds[static_cast<std::size_t>(i)]) {
                // Threshold i gives 8 - i phases; a load below threshold 0 but at least threshold
                // 1 gives 7.
                count = 8 - i;
                break;
            }
        }
    } else {
        count = PwmRead(0x1C);
        // A register value of 0 becomes 1, and 12 becomes 8.
        if (m_spec.phaseCount == PhaseCountRule::ThresholdsClamped) count = count > 8 ? 8 : (count < 1 ? 1 : count);
    }
    // Stored only under the threshold rules; the Register rule has already returned without
    // storing.
    m_nCpuPhaseCount = count;
    return count;
}

int DigitalPwmBoard::GetCpuPhaseMode()
{
    if (IsCpuPhaseAuto()) return 0;
    return m_spec.phaseModeFromCount ? GetCpuPhaseCount() : PwmRead(0x1C);
}

// Puts the mode in both nibbles: 4 becomes 0x44.
std::uint8_t DigitalPwmBoard::FixedPhaseByte(int nMode) { return static_cast<std::uint8_t>(nMode * 0x11); }

void DigitalPwmBoard::SetCpuPhaseMode(int nMode)
{
    if (nMode != 0) {
        const std::uint8_t value = FixedPhaseByte(nMode);
        for (std::uint8_t reg = 0x13; reg <= 0x16; ++reg) PwmWrite(reg, value);
    } else {
        // Automatic mode writes the stored thresholds back to registers 1 upwards and the stored
        // control bytes to 0x13 upwards, the values IsCpuPhaseAuto compares against.
        for (std::size_t i = 0; i < m_vecPhaseThresholds.size(); ++i)
            PwmWrite(static_cast<std::uint8_t>(1 + i), m_vecPhaseThresholds[i]);
        for (std::size_t i = 0; i < m_vecPhaseControl.size(); ++i)
            PwmWrite(static_cast<std::uint8_t>(0x13 + i), m_vecPhaseControl[i]);
    }
    m_nPhaseMode = nMode;
}

std::string DigitalPwmBoard::GetCpuPhaseModeText(int nMode)
{
    if (nMode != 0) return board::Format("%d Phase", nMode);
    return board::Format("Auto (%d Phase)", GetCpuPhaseCount());
}

std::string DigitalPwmBoard::GetCpuPhaseCountText()
{
    return board::Format("%d", m_spec.phaseCountText ? PwmRead(0x1C) & 0x0F : 0);
}

// --- DDR, PCH and VTT phases ---

std::string DigitalPwmBoard::RailPhaseText(const SwitchWire& wire, int nMode, int (DigitalPwmBoard::*state)())
{
    if (wire.kind == SwitchKind::None) return "";
    if (nMode != 0) return "2 Phase";
    // For controller switches the state is 0 or 1, so the text reads "Auto (1 Phase)" or "Auto (2
    // Phase)".
    return board::Format("Auto (%d Phase)", (this->*state)() + 1);
}

int DigitalPwmBoard::GetDdrPhaseMode() { return GetSwitch(m_spec.ddrPhase); }
int DigitalPwmBoard::GetPchPhaseMode() { return GetSwitch(m_spec.pchPhase); }
int DigitalPwmBoard::GetVttPhaseMode() { return GetSwitch(m_spec.vttPhase); }
int DigitalPwmBoard::GetDdrPhaseState() { return GetSwitch(m_spec.ddrPhase); }
int DigitalPwmBoard::GetPchPhaseState() { return GetSwitch(m_spec.pchPhase); }
int DigitalPwmBoard::GetVttPhaseState() { return GetSwitch(m_spec.vttPhase); }
void DigitalPwmBoard::SetDdrPhaseMode(int nMode) { SetSwitch(m_spec.ddrPhase, nMode != 0); }
void DigitalPwmBoard::SetPchPhaseMode(int nMode) { SetSwitch(m_spec.pchPhase, nMode != 0); }
void DigitalPwmBoard::SetVttPhaseMode(int nMode) { SetSwitch(m_spec.vttPhase, nMode != 0); }

std::string DigitalPwmBoard::GetDdrPhaseModeText(int nMode)
{
    return RailPhaseText(m_spec.ddrPhase, nMode, &DigitalPwmBoard::GetDdrPhaseState);
}

std::string DigitalPwmBoard::GetPchPhaseModeText(int nMode)
{
    return RailPhaseText(m_spec.pchPhase, nMode, &DigitalPwmBoard::GetPchPhaseState);
}

std::string DigitalPwmBoard::GetVttPhaseModeText(int nMode)
{
    // GetVttPhaseMode reads the same wire as GetVttPhaseState, so the result is the same.
    return RailPhaseText(m_spec.vttPhase, nMode, &DigitalPwmBoard::GetVttPhaseMode);
}

// --- fans ---

void DigitalPwmBoard::SetFanLevel(int fan, int nLevel)
{
    if (!IsLevel(nLevel)) return;
    static constexpr std::uint8_t kSuperIoDuty[3] = {0xA3, 0xB3, 0xC3};
    static constexpr std::uint8_t kControllerDuty[2] = {0x75, 0x85};
    if (fan < 3) {
        // Levels are inverted: level 0 writes duty level 2 and level 2 writes 0. Fans 0-2 use
        // Super I/O registers 0xA3, 0xB3 and 0xC3. Fans 3 and 4 use fan-controller registers 0x75
        // and 0x85 and are skipped when there is no fan controller.
        m_pSuperIO->SetFanDutyLevel(kSuperIoDuty[fan], 2 - nLevel);
    } else if (m_pFanController) {
        m_pFanController->SetDutyLevel(kControllerDuty[fan - 3], 2 - nLevel);
    }
}

void DigitalPwmBoard::SetCpuFanLevel(int nLevel) { SetFanLevel(0, nLevel); }
void DigitalPwmBoard::SetSystemFan1Level(int nLevel) { SetFanLevel(1, nLevel); }
void DigitalPwmBoard::SetSystemFan2Level(int nLevel) { SetFanLevel(2, nLevel); }
void DigitalPwmBoard::SetSystemFan3Level(int nLevel) { SetFanLevel(3, nLevel); }
void DigitalPwmBoard::SetSystemFan4Level(int nLevel) { SetFanLevel(4, nLevel); }
int DigitalPwmBoard::GetCpuFanDuty() { return m_pSuperIO->IsFanFullDuty(0xA3) ? 1 : 0; }
int DigitalPwmBoard::GetSystemFan1Duty() { return m_pSuperIO->IsFanFullDuty(0xB3) ? 1 : 0; }
int DigitalPwmBoard::GetSystemFan2Duty() { return m_pSuperIO->IsFanFullDuty(0xC3) ? 1 : 0; }
int DigitalPwmBoard::GetSystemFan3Duty() { return m_pFanController ? m_pFanController->ReadRegister(0x75) : 0; }
int DigitalPwmBoard::GetSystemFan4Duty() { return m_pFanController ? m_pFanController->ReadRegister(0x85) : 0; }

// --- power-saving modes ---

int DigitalPwmBoard::FullPowerPhases() { return m_spec.fullPowerPhases; }

void DigitalPwmBoard::ApplyPowerSavingMode()
{
    // The cursor is shown only when the spec asks for it, and it stays up for the whole mode
    // change.
    if (m_spec.modesShowWaitCursor) ShowWaitCursor(true);
    ApplyMode(m_nPowerSavingMode);
    if (m_spec.modesShowWaitCursor) ShowWaitCursor(false);
}

void DigitalPwmBoard::ApplyMode(int mode)
{
    // Modes outside 0-2 leave all hardware untouched.
    if (mode < 0 || mode > 2) return;
    BeginModePhases();
    // Mode 0 writes fullPowerPhases (8 by default) to row 0; modes 1 and 2 write 0.
    WriteModePhase(0, mode == 0 ? FullPowerPhases() : 0);
    if (m_spec.modesSwitchRailPhases) {
        const int rails = mode == 0 ? 1 : 0;
        // Rows 1-3 get 1 in mode 0 and 0 otherwise.
        for (std::size_t row = 1; row < 4; ++row) WriteModePhase(row, rails);
    }
    // Mode 2 takes item 1 one option below its start-up option, never below option 0.
    const int step = mode == 2 ? m_nItem1Step - 1 : m_nItem1Step;
    // Modes 0 and 1 put item 1 back on m_nItem1Step; in mode 2 a start-up step of 0 stays at 0
    // instead of -1.
    SetItem1(step < 0 ? 0 : step);
}

}  // namespace intel_pwm
