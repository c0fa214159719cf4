/*
 * Reads and drives one board family's hardware through a PchBoard: the Super I/O voltage,
 * temperature and fan monitor, the fan duty levels, the CPU phase LED and phase switch, the
 * power-saving modes, the rail texts and the VID latch. Which registers, lines and formulas apply
 * is chosen by fields of m_pch, the board's table, and by hooks such as Led, CpuPhaseLine,
 * Monitor12VRegister and ItemAddress that a board class can replace. Every Super I/O GPIO call
 * goes through one port switch that picks a numbered accessor. The PCH phase bits live in an I/O
 * port byte that is read, masked and written back.
 */
#include "board/BoardText.h"
#include "boards/intel_pch/PchBoard.h"
#include "boards/shared/BoardHooks.h"
#include "boards/shared/RailTexts.h"
#include "boards/shared/VidLatch.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

// The Super I/O monitor and fans, the CPU phase LEDs and switch, the
// power-saving modes, the rail texts and the VID latch of the family.
namespace intel_pch {

namespace {

// I/O port byte shared with other GPIO lines; only the bits in kPchPhaseMask hold the phase
// setting, and only PchPhaseBits and SetPchPhaseBits touch it.
constexpr std::uint16_t kPchGpioPort = 0x50C;
constexpr std::uint8_t kPchPhaseMask = 0x38;  // bits 3, 4 and 5

}  // namespace

// --- Super I/O GPIO by port number ---

#define TW_PCH_PORT_SWITCH(call)      \
    switch (line.port & 7) {          \
    case 0: return call(0);           \
    case 1: return call(1);           \
    case 2: return call(2);           \
    case 3: return call(3);           \
    case 4: return call(4);           \
    case 5: return call(5);           \
    case 6: return call(6);           \
    default: return call(7);          \
    }

// Only port & 7 picks the accessor, so port 8 reaches GetGpioOutput0. The result is folded to 1 or
// 0.
int PchBoard::SioOutput(GpioLine line)
{
#define TW_CALL(p) (m_pSuperIO->GetGpioOutput##p(line.bit) ? 1 : 0)
    TW_PCH_PORT_SWITCH(TW_CALL)
#undef TW_CALL
}

// Uses the same port dispatch as SioOutput, but through GetGpioPinStateN. The Port5Pins phase
// count reads it.
int PchBoard::SioPin(GpioLine line)
{
#define TW_CALL(p) (m_pSuperIO->GetGpioPinState##p(line.bit) ? 1 : 0)
    TW_PCH_PORT_SWITCH(TW_CALL)
#undef TW_CALL
}

void PchBoard::SioSetOutput(GpioLine line, bool on)
{
#define TW_CALL(p) m_pSuperIO->SetGpioOutput##p(line.bit, on)
    TW_PCH_PORT_SWITCH(TW_CALL)
#undef TW_CALL
}

// Both enables take only the bit number. SetCpuPhaseMode calls SioEnableDrive before
// SioEnableOutput when a line asks for them.
void PchBoard::SioEnableOutput(GpioLine line)
{
#define TW_CALL(p) m_pSuperIO->SetGpioOutputEnable##p(line.bit)
    TW_PCH_PORT_SWITCH(TW_CALL)
#undef TW_CALL
}

void PchBoard::SioEnableDrive(GpioLine line)
{
#define TW_CALL(p) m_pSuperIO->SetGpioDriveEnable##p(line.bit)
    TW_PCH_PORT_SWITCH(TW_CALL)
#undef TW_CALL
}
#undef TW_PCH_PORT_SWITCH

// --- monitor and fans ---

float PchBoard::GetMonitorVcore() { return static_cast<float>(m_pSuperIO->ReadVoltage(0x21) / 1000.0); }

// Register 0x27 in mV, doubled, is the base reading. A reading of 1650 gives 3.300 V;
// DoubledPlus01 makes that 3.400 V and DoubledTimes105429 about 3.479 V. Reg20Doubled doubles
// register 0x20 instead, and Doubled falls through to the base.
float PchBoard::GetMonitor3V3()
{
    switch (m_pch.rail3V3) {
    case Rail3V3::Doubled: break;
    case Rail3V3::DoubledPlus01: return static_cast<float>(m_pSuperIO->ReadVoltage(0x27) / 1000.0 * 2 + 0.1);
    case Rail3V3::DoubledTimes105429: {
        const float doubled = static_cast<float>(m_pSuperIO->ReadVoltage(0x27) / 1000.0 * 2);
        return static_cast<float>(doubled * 1.05429);
    }
    case Rail3V3::Reg20Doubled: return static_cast<float>(m_pSuperIO->ReadVoltage(0x20) / 1000.0 * 2);
    }
    return static_cast<float>(m_pSuperIO->ReadVoltage(0x27) / 1000.0 * 2);
}

// Scales by 247/47 for the divider, so a reading of 950 mV gives about 4.993 V.
float PchBoard::GetMonitor5V() { return static_cast<float>(m_pSuperIO->ReadVoltage(0x23) / 1000.0 * 247.0 / 47.0); }

// Monitor12VRegister lets a board choose the register. The factor 220/20 = 11 turns 1090 mV into
// 11.99 V.
float PchBoard::GetMonitor12V()
{
    return static_cast<float>(m_pSuperIO->ReadVoltage(Monitor12VRegister()) / 1000.0 * 220.0 / 20.0);
}

int PchBoard::GetCpuTemperature()
{
    // Boards with cpuTempMinus8 read register 0x74 less 8, so 50 reports 42. The others read 0x72
    // unchanged.
    if (m_pch.cpuTempMinus8) return m_pSuperIO->ReadRegister(0x74) - 8;
    return m_pSuperIO->ReadRegister(0x72);
}

int PchBoard::GetSystemTemperature() { return m_pSuperIO->ReadRegister(0x76); }
int PchBoard::GetCpuFanSpeed() { return m_pSuperIO->ReadFanSpeed(0xA0); }
int PchBoard::GetSystemFan1Speed() { return m_pSuperIO->ReadFanSpeed(0xB0); }
int PchBoard::GetSystemFan2Speed() { return m_pSuperIO->ReadFanSpeed(0xC0); }

void PchBoard::SetFanLevel(std::uint8_t dutyRegister, int nLevel)
{
    // Levels 0-2 select duty 127, 191 and 255; no other level is written.
    if (nLevel < 0 || nLevel > 2) return;
    // The level is inverted before the call: level 0 passes 2 and level 2 passes 0.
    m_pSuperIO->SetFanDutyLevel(dutyRegister, 2 - nLevel);
}

void PchBoard::SetCpuFanLevel(int nLevel) { SetFanLevel(0xA3, nLevel); }
void PchBoard::SetSystemFan1Level(int nLevel) { SetFanLevel(0xB3, nLevel); }
void PchBoard::SetSystemFan2Level(int nLevel) { SetFanLevel(0xC3, nLevel); }
// Reports only whether the duty is full, so the two lower levels both read as 0.
int PchBoard::GetCpuFanDuty() { return m_pSuperIO->IsFanFullDuty(0xA3) ? 1 : 0; }
int PchBoard::GetSystemFan1Duty() { return m_pSuperIO->IsFanFullDuty(0xB3) ? 1 : 0; }
int PchBoard::GetSystemFan2Duty() { return m_pSuperIO->IsFanFullDuty(0xC3) ? 1 : 0; }
std::string PchBoard::GetCpuFanSpeedText() { return board::Format("%d rpm", GetCpuFanSpeed()); }
std::string PchBoard::GetSystemFan1SpeedText() { return board::Format("%d rpm", GetSystemFan1Speed()); }
std::string PchBoard::GetSystemFan2SpeedText() { return board::Format("%d rpm", GetSystemFan2Speed()); }

// --- LEDs ---

void PchBoard::SetCpuPhaseLed(bool bOff)
{
    // Every bit in led.bits gets the same level, for example three bits on port 5 for one wiring.
    // Reading uses the single led.readBit.
    const LedWiring led = Led();
    for (int bit : led.bits) SioSetOutput({led.port, bit}, bOff);
}

int PchBoard::GetCpuPhaseLed()
{
    const LedWiring led = Led();
    // Some wirings need the output enabled before the latch is read back.
    if (led.enableBeforeRead) SioEnableOutput({led.port, led.readBit});
    return SioOutput({led.port, led.readBit});
}

// --- CPU phases ---

int PchBoard::PchPhaseBits() { return (m_pHardwareIo->ReadPortByte(kPchGpioPort) & kPchPhaseMask) >> 3; }

void PchBoard::SetPchPhaseBits(int bits)
{
    // The transaction spans both the read and the write of the port.
    hw::HardwareTransaction transaction;
    // The port holds other GPIO lines: without their levels nothing is written.
    std::uint8_t byte = 0;
    if (!m_pHardwareIo->TryReadPortByte(kPchGpioPort, byte)) return;
    // Only bits 3-5 change. For example, byte 0xC5 with bits 1 becomes (0xC5 & 0xC7) | 0x08 =
    // 0xCD.
    m_pHardwareIo->WritePortByte(kPchGpioPort,
                                 static_cast<std::uint8_t>((byte & ~kPchPhaseMask) | ((bits << 3) & kPchPhaseMask)));
}

// The highest set output wins: bit 2 gives 2, else bit 1 gives 3, else bit 0 gives 4, and none set
// also gives 3. Outputs 0,1,1 for bits 2,1,0 return 3.
int PchBoard::Port5Count()
{
    const int bit2 = SioOutput({5, 2});
    const int bit1 = SioOutput({5, 1});
    const int bit0 = SioOutput({5, 0});
    if (bit2) return 2;
    if (bit1) return 3;
    if (bit0) return 4;
    return 3;
}

int PchBoard::IsCpuPhaseAuto()
{
    // Only PchTwo boards have an automatic state, shown by all three phase bits set (0x07, which
    // SetCpuPhaseMode writes for mode 0).
    if (m_pch.phases != PhaseRule::PchTwo) return 0;
    return PchPhaseBits() == 0x07 ? 1 : 0;
}

int PchBoard::GetCpuPhaseCount()
{
    // Non-PchTwo boards and the Port5Outputs rule both fall back to Port5Count.
    if (m_pch.phases != PhaseRule::PchTwo) return Port5Count();
    switch (m_pch.phaseCount) {
    // Any phase bit set counts 1; all bits clear counts 4.
    case PhaseCountRule::AnyPchBit: return PchPhaseBits() != 0 ? 1 : 4;
    case PhaseCountRule::Auto1Else4: return IsCpuPhaseAuto() == 1 ? 1 : 4;
    case PhaseCountRule::Port5Pins: {
        const int pin2 = SioPin({5, 2});
        const int pin1 = SioPin({5, 1});
        const int pin0 = SioPin({5, 0});
        // Pins 2,1,0 all high give 4; pins 2 and 1 high with pin 0 low give 3; only pin 2 high
        // gives 2. Pins 0,1,1 give 1, as does any other pattern.
        if (pin2 && pin1 && pin0) return 4;
        if (pin2 && pin1) return 3;
        if (pin2 && !pin1 && !pin0) return 2;
        return 1;
    }
    case PhaseCountRule::Port5Outputs: break;
    }
    return Port5Count();
}

// Returns, read back from the hardware, the mode index that SetCpuPhaseMode takes.
int PchBoard::GetCpuPhaseMode()
{
    switch (m_pch.phases) {
    case PhaseRule::SioLine: {
        const PhaseLine phase = CpuPhaseLine();
        if (phase.enableBeforeRead) SioEnableOutput(phase.line);
        const int bit = SioOutput(phase.line);
        // An active-low line reads 0 as mode 1 and 1 as mode 0.
        return phase.activeLow ? (bit == 0 ? 1 : 0) : bit;
    }
    case PhaseRule::PchTwo:
        // Automatic reads 0; otherwise this returns the phase count, not a mode index.
        return IsCpuPhaseAuto() == 1 ? 0 : GetCpuPhaseCount();
    case PhaseRule::PchFour:
        // Bits 5, 4, 3 as SetCpuPhaseMode leaves them: 111 automatic, 001 two
        // phases, 011 three, 000 four; any other pattern reads as automatic.
        switch (PchPhaseBits()) {
        case 0x1: return 1;
        case 0x3: return 2;
        case 0x0: return 3;
        default: return 0;
        }
    }
    return 0;
}

// On every rule, a mode outside that rule's range is ignored and nothing is written.
void PchBoard::SetCpuPhaseMode(int nMode)
{
    switch (m_pch.phases) {
    case PhaseRule::SioLine: {
        const PhaseLine phase = CpuPhaseLine();
        // When the line asks for them, the drive and output enables are set before the level.
        if (phase.enablesOnWrite) {
            SioEnableDrive(phase.line);
            SioEnableOutput(phase.line);
        }
        // An active-low line is driven high for mode 0: mode 0 writes true and mode 1 writes
        // false.
        SioSetOutput(phase.line, phase.activeLow ? nMode == 0 : nMode != 0);
        return;
    }
    case PhaseRule::PchTwo:
        // Mode 0 sets all three bits (automatic) and mode 1 clears them; other modes write
        // nothing.
        if (nMode == 0) SetPchPhaseBits(0x7);
        else if (nMode == 1) SetPchPhaseBits(0x0);
        return;
    case PhaseRule::PchFour: {
        // Bits 5, 4, 3 per mode.
        static constexpr int kPatterns[4] = {0x7, 0x1, 0x3, 0x0};
        // Mode 2, for example, writes 0x3 to bits 5-3.
        if (nMode >= 0 && nMode <= 3) SetPchPhaseBits(kPatterns[nMode]);
        return;
    }
    }
}

std::string PchBoard::GetCpuPhaseModeText(int nMode)
{
    switch (m_pch.phases) {
    case PhaseRule::SioLine:
        return nMode == 0 ? "Auto" : "Disable";
    case PhaseRule::PchTwo: {
        // With phaseTextsFollowLed set and the LED reading 0, the texts are the same two as on a
        // SioLine board.
        if (m_pch.phaseTextsFollowLed && GetCpuPhaseLed() == 0) return nMode == 0 ? "Auto" : "Disable";
        if (nMode != 0) return board::Format("%d Phase", 4);
        const int count = GetCpuPhaseCount();
        // The automatic text shows the current count, capped at 4.
        return board::Format("Auto (%d Phase)", count > 4 ? 4 : count);
    }
    case PhaseRule::PchFour: {
        // Mode n means n+1 phases, so mode 2 reads "3 Phase". Automatic shows GetCpuPhaseCount
        // plus 1, capped at 4, so a count of 4 still reads 4.
        if (nMode != 0) return board::Format("%d Phase", nMode + 1);
        const int count = GetCpuPhaseCount() + 1;
        return board::Format("Auto (%d Phase)", count >= 4 ? 4 : count);
    }
    }
    return "";
}

std::string PchBoard::GetCpuPhaseCountText()
{
    // SioLine boards have no count text; every other rule shows "0".
    if (m_pch.phases == PhaseRule::SioLine) return "";
    return board::Format("%d", 0);
}

// --- power-saving modes ---

void PchBoard::ApplyPowerSavingMode()
{
    // The cursor is hidden again after ApplyMode returns, whichever branch it took.
    boards::ShowWaitCursor(true);
    ApplyMode(m_nPowerSavingMode);
    boards::ShowWaitCursor(false);
}

void PchBoard::ApplyMode(int mode)
{
    // Only modes 0-2 are accepted; any other mode returns before BeginModePhases.
    if (mode < 0 || mode > 2) return;
    BeginModePhases();
    // MsrE2Bit25 boards write 1 to phase 0 for mode 0 and 0 otherwise, pass true to SetMsrE2Bit25
    // only for mode 2, and leave item 1 alone.
    if (m_pch.powerSaving == PowerSavingRule::MsrE2Bit25) {
        WriteModePhase(0, mode == 0 ? 1 : 0);
        SetMsrE2Bit25(mode == 2);
        return;
    }
    // Other boards write fullPowerPhaseMode for mode 0 and 0 for modes 1 and 2.
    WriteModePhase(0, mode == 0 ? m_pch.fullPowerPhaseMode : 0);
    // Item 1 goes back to its start-up option only when the start-up read
    // found one; below option 0 there is none, so mode 2 keeps option 0.
    if (!Item1StepRead()) return;
    // With m_nItem1Step 5, mode 2 sets 4 and modes 0 and 1 set 5. With step 0, mode 2 gets -1,
    // which is clamped to 0.
    const int option = mode == 2 ? m_nItem1Step - 1 : m_nItem1Step;
    SetItem1(option < 0 ? 0 : option);
}

// --- rails and the VID latch ---

std::string PchBoard::GetRailAdcText(int nChannel)
{
    // Boards without railTexts return an empty string from all four rail texts.
    return m_pch.railTexts ? boards::RailAdcText(*this, nChannel) : std::string();
}

std::string PchBoard::GetRailCurrentText() { return m_pch.railTexts ? boards::RailCurrentText(*this) : std::string(); }

std::string PchBoard::GetRailPowerText(int nChannel)
{
    return m_pch.railTexts ? boards::RailPowerText(*this, nChannel) : std::string();
}

std::string PchBoard::GetTotalRailPowerText()
{
    return m_pch.railTexts ? boards::TotalRailPowerText(*this) : std::string();
}

void PchBoard::LatchVIDOpen() { LatchVID(true); }
void PchBoard::LatchVIDClose() { LatchVID(false); }

// Open and close both go to LatchVid, with the SMBus and the table's latchAddress.
void PchBoard::LatchVID(bool open) { boards::LatchVid(*m_pSMBus, m_pch.latchAddress, open); }

}  // namespace intel_pch
