/*
 * Implements the identity texts, board version, BIOS-service, flag and chip-access members of
 * DigitalPwmBoard, which behaves according to the DigitalPwmSpec it is built with. Text and
 * version queries branch on spec fields, and BIOS item reads and writes go through m_pSetupItems.
 * The profile mask filled here sets the flag that is later passed when stored profiles are
 * written. The chip helpers are the common path to the SMBus PWM controller and power monitor and
 * to the Super I/O GPIO ports, and the other members of the class are built on them.
 */
#include "boards/intel_pwm/DigitalPwmBoard.h"

#include "board/BoardClasses.h"
#include "boards/shared/BoardHooks.h"
#include "board/BoardText.h"
#include "board/SystemInfo.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/BiosProfileStore.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/SmbusClockGens.h"
#include "hw/smbus/IntelSMBus.h"
#include "hw/spd/DDRSPD.h"
#include "hw/superio/SuperIO.h"
#include "hw/fan/SmbusFanController.h"

namespace intel_pwm {

namespace {

// Texts 8-35 of the reference board; indices not listed are empty.
const char* LabelText(int nIndex)
{
    switch (nIndex) {
    case 8: return "Base Clock";
    case 9: return "CPU Vcore (V)";
    case 10: return "CPU VTT (V)";
    case 11: return "CPU PLL Voltage (V)";
    case 12: return "PCH 1.05 (V)";
    case 13: return "DRAM Voltage (V)";
    case 14: return "DDR VREF";
    case 17: return "DDR_VREF_CA_A(V)";
    case 18: return "DDR_VREF_CA_B(V)";
    case 19: return "DDR_VREF_DA_A(V)";
    case 20: return "DDR_VREF_DA_B(V)";
    case 21: return "CPU Fan";
    case 22: return "System Fan1";
    case 23: return "System Fan2";
    case 26: return "CPU";
    case 31: return "1";
    case 32: return "1";
    case 34: return "CPU";
    case 35: return "System";
    default: return "";
    }
}

}  // namespace

// The spec is moved into m_spec, so every spec-driven member reads the board class's row from here
// on; the constructor body itself touches no hardware.
DigitalPwmBoard::DigitalPwmBoard(HardwareIo* pHardwareIo, DigitalPwmSpec spec)
    : BoardBase(pHardwareIo), m_spec(std::move(spec))
{
}

// These static members forward to the shared boards hooks, so they are usable without a board
// instance.
void DigitalPwmBoard::SetDebugSink(std::function<void(const std::string&)> sink) { boards::SetDebugSink(std::move(sink)); }
void DigitalPwmBoard::SetWaitCursor(std::function<void(bool busy)> show) { boards::SetWaitCursor(std::move(show)); }
void DigitalPwmBoard::ShowWaitCursor(bool busy) { boards::ShowWaitCursor(busy); }
void DigitalPwmBoard::DebugTrace(const std::string& line) { boards::DebugTrace(line); }

// --- identity and texts ---

std::string DigitalPwmBoard::GetInfoString(int nIndex)
{
    // Indices 0 and 2 come from the spec and 3-6 are fixed chip names; any other index gives a
    // LabelText entry only when the spec enables labels, so index 21 yields "CPU Fan" with labels
    // and an empty string without.
    switch (nIndex) {
    case 0: return m_spec.vendorText;
    case 2: return m_spec.chipsetText;
    case 3: return "Intel";
    case 4: return "PCH LPC Bridge";
    case 5: return "Fintek";
    case 6: return "F71889F";
    default: return m_spec.labels ? LabelText(nIndex) : "";
    }
}

int DigitalPwmBoard::DetectBoardVersion()
{
    // The spec picks the version source; Constant1 leaves the switch and falls through to the
    // fixed 1 below.
    switch (m_spec.version) {
    // Reads the status of bit 0 on Super I/O GPIO port 1, giving 0 or 1.
    case VersionSource::GpioPort1: return SioPin({1, 0});
    // The bit is masked, not shifted, so a set bit gives 0x40 rather than 1.
    case VersionSource::Port538Bit6: return m_pHardwareIo->ReadPortByte(0x538) & 0x40;
    case VersionSource::Constant1: break;
    }
    return 1;
}

// Nothing is cached: each call reads the strap or port again.
int DigitalPwmBoard::CurrentVersion() { return DetectBoardVersion(); }

// --- BIOS services ---

std::uint8_t DigitalPwmBoard::GetBiosItem(int nItem) { return m_pSetupItems->ReadItem(nItem); }

int DigitalPwmBoard::SetBiosItem(int nItem, int nValue, bool bFixChecksum)
{
    return m_pSetupItems->WriteItem(nItem, nValue, bFixChecksum) ? 1 : 0;
}

int DigitalPwmBoard::GetBiosItemInfo(int nItem, std::uint8_t* pInfo)
{
    // The info bytes go into pInfo; the return value is 0 whatever the lookup found.
    m_pSetupItems->GetItemInfo(nItem, pInfo);
    return 0;
}

bool DigitalPwmBoard::IsBiosSetupMapFound() { return m_pSetupItems->IsLoaded(); }

bool DigitalPwmBoard::FillProfileMask()
{
    // An empty spec mask reports false and leaves m_bProfileMaskFilled as it was; WriteBiosProfile
    // passes that flag to WriteStoredProfile.
    if (m_spec.profileMask.empty()) return false;
    m_profileMask = ExpandMask(m_spec.profileMask);
    m_bProfileMaskFilled = true;
    return true;
}

bool DigitalPwmBoard::HasOCWispSwitch() { return true; }

bool DigitalPwmBoard::IsOCWispSwitchReady()
{
    // Only specs that need a BIOS setup item for the switch consult it; every other spec reports
    // ready.
    return m_spec.wispNeedsBiosItem ? m_pSetupItems->HasWispItem() != 0 : true;
}

// A set bit 0 at I/O port 0x50F reads as the button being off.
bool DigitalPwmBoard::IsOCWispButtonOff() { return (m_pHardwareIo->ReadPortByte(0x50F) & 1) != 0; }

void DigitalPwmBoard::SetEist(bool bEnable)
{
    // The transaction spans both the MSR read and the write below.
    hw::HardwareTransaction transaction;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // A failed read would write zeros over the whole register: leave it alone.
    if (!m_pHardwareIo->ReadMsr(0x1A0, &low, &high)) return;
    // Only bit 16 of the low half changes; the high half and all other bits are written back as
    // they were read.
    low = bEnable ? (low | 0x10000u) : (low & ~0x10000u);
    m_pHardwareIo->WriteMsr(0x1A0, low, high);
}

void DigitalPwmBoard::SetMsrE2Bit25(bool) {}
void DigitalPwmBoard::Reserved190(int) {}

// --- chip helpers ---

std::uint8_t DigitalPwmBoard::PwmRead(std::uint8_t reg) { return m_pSMBus->ReadByte(kPwmController, reg); }
void DigitalPwmBoard::PwmWrite(std::uint8_t reg, std::uint8_t value) { m_pSMBus->WriteByte(kPwmController, reg, value); }
std::uint8_t DigitalPwmBoard::PowerMonitorRead(std::uint8_t reg) { return m_pSMBus->ReadByte(kPowerMonitor, reg); }

namespace {

// The Super I/O's GPIO operations by port number.
#define TW_PWM_PORTS(op) {&Fintek::op##0, &Fintek::op##1, &Fintek::op##2, &Fintek::op##3, \
                          &Fintek::op##4, &Fintek::op##5, &Fintek::op##6, &Fintek::op##7}
// Each table maps a GPIO port number 0-7 to the matching Fintek member function, so one helper
// serves every port.
bool (Fintek::*const kPinState[8])(int) = TW_PWM_PORTS(GetGpioPinState);
bool (Fintek::*const kGetOutput[8])(int) = TW_PWM_PORTS(GetGpioOutput);
void (Fintek::*const kSetOutput[8])(int, bool) = TW_PWM_PORTS(SetGpioOutput);
void (Fintek::*const kEnableOutput[8])(int) = TW_PWM_PORTS(SetGpioOutputEnable);
#undef TW_PWM_PORTS

// The port is masked to 0-7 to stay inside those tables, so port 9 selects port 1.
std::size_t PortOf(GpioPin pin) { return static_cast<std::size_t>(pin.port & 7); }

}  // namespace

// The member pointer is called on m_pSuperIO with the pin's bit, and the bool result becomes 0 or
// 1.
int DigitalPwmBoard::SioPin(GpioPin pin) { return (m_pSuperIO->*kPinState[PortOf(pin)])(pin.bit) ? 1 : 0; }
int DigitalPwmBoard::SioGetOutput(GpioPin pin) { return (m_pSuperIO->*kGetOutput[PortOf(pin)])(pin.bit) ? 1 : 0; }
void DigitalPwmBoard::SioSetOutput(GpioPin pin, bool on) { (m_pSuperIO->*kSetOutput[PortOf(pin)])(pin.bit, on); }
void DigitalPwmBoard::SioEnableOutput(GpioPin pin) { (m_pSuperIO->*kEnableOutput[PortOf(pin)])(pin.bit); }

// The raw reading is divided by 1000, so 1250 gives 1.25.
double DigitalPwmBoard::SioVolts(std::uint8_t reg) { return m_pSuperIO->ReadVoltage(reg) / 1000.0; }

// The cast truncates toward zero: 61.9 gives 61 and -2.7 gives -2.
int DigitalPwmBoard::Truncate(double value) { return static_cast<int>(value); }

}  // namespace intel_pwm
