/*
 * Board methods for the X58 family, each talking to one chip: the digital PWM controller on SMBus
 * for the CPU core voltage and phases, a power monitor for current, voltage, power and MOSFET
 * temperature, an optional rail ADC, a fan controller for two extra fans, and Super I/O GPIO for
 * rail phase switches and LEDs. The per-board X58Table in m_x58 is fixed at construction and
 * selects each variant. Items go through the inherited item engine, with item 0, the core voltage,
 * handled by the hooks here. Reading item 4 sets m_nVrefShift, which TextShift then adds to items
 * 7-10, so the DRAM read must come before those texts show a shift.
 */
#include "boards/intel_core2_x58/X58Board.h"

#include "boards/intel_pch/PchLists.h"

#include "board/BoardText.h"
#include "board/SystemInfo.h"
#include "boards/shared/BoardHooks.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/BiosProfileStore.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

namespace intel_x58 {

namespace {

// SMBus addresses of the PWM controller, power monitor, rail ADC and LED controller; each register
// access below names one of them.
constexpr std::uint8_t kPwm = 0x8C;
constexpr std::uint8_t kPowerMonitor = 0xB4;
constexpr std::uint8_t kRailAdc = 0x5A;
constexpr std::uint8_t kLedController = 0x30;
// The X58 BIOS numbers its settings in its own layout: the core voltage's
// option index is setting 54 there (setting 0 belongs to the other Intel
// boards' layout, which these BIOSes do not have).
constexpr int kVcoreSetting = 54;

// Super I/O GPIO port 0 outputs of the rail phase switches, port 3 LEDs.
constexpr int kDdrPhaseBit = 4;
constexpr int kPchPhaseBit = 3;
constexpr int kVttPhaseBit = 5;
constexpr int kCpuLedBit = 0;
constexpr int kVttLedBit = 1;
constexpr int kPchLedBit = 2;
constexpr int kDdrLedBit = 4;

// Registers 0x13-0x16 hold 0x87, 0x65, 0x43, 0x21 while the controller
// switches phases itself.
constexpr int kAutoPhaseSum = 336;

// Only mode 0 reads as "Auto"; every other value, negative ones included, reads as "Disable".
std::string ModeText(int nMode) { return nMode == 0 ? "Auto" : "Disable"; }

}  // namespace

// Static because it runs in the base-class initializer, before m_x58 exists, so it reads the table
// argument instead.
intel_pch::PchBoardTable X58Board::Frame(const X58Table& table)
{
    intel_pch::PchBoardTable frame;
    frame.wisp = intel_pch::WispRule::Always;
    frame.button = intel_pch::ButtonRule::Port50F;
    frame.railTexts = true;
    frame.items = table.items;
    return frame;
}

// PchBoard is built first, so Frame sees the table before the member initializer moves it into
// m_x58.
X58Board::X58Board(HardwareIo* pHardwareIo, X58Table table)
    : PchBoard(pHardwareIo, Frame(table)), m_x58(std::move(table))
{
}

// --- identity, ratio, clocks, profiles ---

std::string X58Board::GetInfoString(int nIndex)
{
    // Linear search that returns the first entry with this index; an unknown index gives an empty
    // string.
    for (const auto& [index, text] : m_x58.texts)
        if (index == nIndex) return text;
    return "";
}

int X58Board::DetectBoardVersion()
{
    if (!m_x58.versionFromBaseboard) return 1;
    SystemInfo info;
    // Any occurrence of "5." in the baseboard version counts, so "5.00" gives 5 and a version
    // without it gives 1.
    return info.GetBaseboardVersion().find("5.") != std::string::npos ? 5 : 1;
}

// Ready only when the table offers the switch and the setup items begin with the wisp item.
bool X58Board::IsOCWispSwitchReady() { return m_x58.wispSwitch && m_pSetupItems->HasWispItemAtStart(); }

bool X58Board::IsOCWispButtonOff() { return m_x58.wispSwitch && PchBoard::IsOCWispButtonOff(); }

float X58Board::GetCpuRatio()
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // A failed MSR read gives ratio 0.
    if (!m_pHardwareIo->ReadMsr(0x199, &low, &high)) return 0.0f;
    return static_cast<float>(low);
}

void X58Board::SetBaseClock(int nMHz) { m_pClockGen->SetClock(nMHz); }

bool X58Board::FillProfileMask()
{
    // The mask is expanded and marked filled on every call; the return value only says whether
    // profiles are offered.
    m_profileMask = boards::ExpandMask(m_x58.profileMask);
    m_bMaskFilled = true;
    return m_x58.offersProfiles;
}

int X58Board::WriteBiosProfile(int nProfile, const std::uint8_t* pRecord)
{
    // Passes whether FillProfileMask has run, so a write before it goes through with m_bMaskFilled
    // false.
    return WriteStoredProfile(nProfile, pRecord, m_bMaskFilled);
}

// --- monitor and fans ---

float X58Board::GetMonitor3V3() { return static_cast<float>(m_pSuperIO->ReadVoltage(0x27) / 1000.0 * 2 * 1.03); }

int X58Board::FanControllerSpeed(std::uint8_t reg)
{
    // A first reading outside the fan's range, or one of the controller's two
    // stuck patterns, means no fan; a plausible one is read again.
    const int first = m_pFanController->GetFanSpeed(reg);
    // Example: a first reading of 900 or 5905 returns 0 at once; 2400 is dropped and the second
    // reading is returned unchecked.
    if (first <= 1000 || first >= 12000 || first == 5905 || first == 11111) return 0;
    return m_pFanController->GetFanSpeed(reg);
}

int X58Board::GetSystemFan3Speed() { return FanControllerSpeed(0x16); }
int X58Board::GetSystemFan4Speed() { return FanControllerSpeed(0x18); }
std::string X58Board::GetSystemFan3SpeedText() { return board::Format("%d rpm", GetSystemFan3Speed()); }
std::string X58Board::GetSystemFan4SpeedText() { return board::Format("%d rpm", GetSystemFan4Speed()); }

void X58Board::SetSystemFan3Level(int nLevel)
{
    // The level is inverted on its way to the controller: level 0 writes duty 2 and level 2 writes
    // duty 0; anything outside 0-2 writes nothing.
    if (nLevel >= 0 && nLevel <= 2) m_pFanController->SetDutyLevel(0x75, 2 - nLevel);
}

void X58Board::SetSystemFan4Level(int nLevel)
{
    if (nLevel >= 0 && nLevel <= 2) m_pFanController->SetDutyLevel(0x85, 2 - nLevel);
}

// --- the PWM controller ---

std::uint8_t X58Board::PwmRead(std::uint8_t reg) { return m_pSMBus->ReadByte(kPwm, reg); }

int X58Board::GetCpuVid()
{
    // Register 0x1B holds the VID code that m_voltageSteps converts to a voltage.
    const int vid = m_voltageSteps.GetVidVoltage(PwmRead(0x1B));
    boards::DebugTrace(board::Format("CPU VID => %ld\n", static_cast<long>(vid)));
    return vid;
}

int X58Board::GetVcoreOffset() { return m_voltageSteps.GetOffset(PwmRead(0x09)); }

// Pin 2.0 set means no display shift; clear adds 10000, which is 0.100 V in the lists' 1/100000 V
// units.
int X58Board::GetVcoreDisplayOffset() { return SioPin({2, 0}) ? 0 : 10000; }

int X58Board::IsCpuPhaseAuto()
{
    // Only the total is compared, so any bytes summing to 336 read as auto as well.
    if (m_x58.autoPhases == AutoPhaseRule::Register17) return PwmRead(0x17) == 0x80 ? 1 : 0;
    int sum = 0;
    for (std::uint8_t reg = 0x13; reg <= 0x16; ++reg) sum += PwmRead(reg);
    return sum == kAutoPhaseSum ? 1 : 0;
}

int X58Board::GetCpuPhaseMode()
{
    if (IsCpuPhaseAuto()) return 0;
    // In manual mode the Register17 boards report the low nibble of 0x1C; the control-sum boards
    // always report mode 1.
    return m_x58.autoPhases == AutoPhaseRule::Register17 ? PwmRead(0x1C) & 0x0F : 1;
}

std::string X58Board::GetCpuPhaseCountText()
{
    if (m_x58.autoPhases == AutoPhaseRule::ControlSum) return "";
    return board::Format("%d", PwmRead(0x1C) & 0x0F);
}

void X58Board::SetCpuPhaseMode(int nMode)
{
    hw::HardwareTransaction transaction;
    const bool register17 = m_x58.autoPhases == AutoPhaseRule::Register17;
    // This start sequence runs only for Register17 boards entering auto mode, ahead of the
    // threshold writes.
    if (register17 && nMode == 0) {
        m_pSMBus->WriteByte(kPwm, 0x00, 3);
        m_pSMBus->WriteByte(kPwm, 0x08, 0x0B);
    }
    for (std::size_t k = 0; k < 8; ++k) {
        // Manual mode zeroes all eight threshold registers 0x01-0x08; in auto mode a missing
        // stored threshold also writes 0.
        const std::uint8_t value = nMode == 0 && k < m_vecPhaseThresholds.size() ? m_vecPhaseThresholds[k] : 0;
        m_pSMBus->WriteByte(kPwm, static_cast<std::uint8_t>(0x01 + k), value);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint8_t value = nMode == 0 && k < m_vecPhaseControl.size() ? m_vecPhaseControl[k] : 0;
        m_pSMBus->WriteByte(kPwm, static_cast<std::uint8_t>(0x13 + k), value);
    }
    // Written last, after the thresholds and control bytes, so the mode flips only once they are
    // in place.
    if (register17) m_pSMBus->WriteByte(kPwm, 0x17, nMode == 0 ? 0x80 : 0x20);
}

int X58Board::GetCpuPhaseCount()
{
    int count = 2;
    const bool register17 = m_x58.autoPhases == AutoPhaseRule::Register17;
    // The Register17 boards read 0x19 before the auto check; the others read it only when auto.
    const int firstLoad = register17 ? PwmRead(0x19) : 0;
    if (IsCpuPhaseAuto()) {
        // The first of the seven upper thresholds the load reaches: 8 phases down to 2.
        const int load = register17 ? firstLoad : PwmRead(0x19);
        bool reached = false;
        for (std::size_t k = 0; k < 7 && k < m_vecPhaseThresholds.size(); ++k) {
            if (load >= m_vecPhaseThresholds[k]) {
                // Example: when the load first reaches threshold k = 2, the count is 8 - 2 = 6.
                count = 8 - static_cast<int>(k);
                reached = true;
                break;
            }
        }
        // Below them the board names a figure of 5 to 7 from its own generator.
        if (!reached && m_x58.randomLowLoadCount) count = 5 + Random().Next() % 3;
    } else {
        count = PwmRead(0x1C);
        // The manual count is clamped to 1-8, so a register reading 0 reports 1 and 12 reports 8.
        count = count < 1 ? 1 : (count > 8 ? 8 : count);
    }
    // Kept for PhaseCount(), which returns the last count found without reading the controller.
    m_nPhaseCount = count;
    return count;
}

std::string X58Board::GetDdrPhaseModeText(int nMode) { return ModeText(nMode); }
std::string X58Board::GetPchPhaseModeText(int nMode) { return ModeText(nMode); }
std::string X58Board::GetVttPhaseModeText(int nMode) { return ModeText(nMode); }

int X58Board::RailPhase(int bit)
{
    const int out = SioOutput({0, bit});
    // On only when both the output bit and its output-enable bit are set.
    return out && m_pSuperIO->GetGpioOutputEnable0(bit) ? 1 : 0;
}

void X58Board::SetRailPhase(int bit, int nMode)
{
    // Drive and output are enabled before the level is set, so the new level reaches the pin.
    SioEnableDrive({0, bit});
    SioEnableOutput({0, bit});
    SioSetOutput({0, bit}, nMode != 0);
}

int X58Board::GetDdrPhaseMode() { return RailPhase(kDdrPhaseBit); }
int X58Board::GetPchPhaseMode() { return RailPhase(kPchPhaseBit); }
int X58Board::GetVttPhaseMode() { return RailPhase(kVttPhaseBit); }
void X58Board::SetDdrPhaseMode(int nMode) { SetRailPhase(kDdrPhaseBit, nMode); }
void X58Board::SetPchPhaseMode(int nMode) { SetRailPhase(kPchPhaseBit, nMode); }
void X58Board::SetVttPhaseMode(int nMode) { SetRailPhase(kVttPhaseBit, nMode); }
int X58Board::GetDdrPhaseState() { return SioPin({0, 0}); }
int X58Board::GetVttPhaseState() { return SioPin({0, 1}); }
int X58Board::GetPchPhaseState() { return SioPin({1, 7}); }

void X58Board::ApplyPowerSavingMode()
{
    boards::ShowWaitCursor(true);
    const int mode = m_nPowerSavingMode;
    // BeginModePhases runs even for a mode outside 0-2, which then writes no rows.
    BeginModePhases();
    if (mode >= 0 && mode <= 2) {
        // Mode 0 fixes every rail's phases; modes 1 and 2 let them switch.
        const int setting = mode == 0 ? 1 : 0;
        // Each of the four rows gets the same setting: 1 for mode 0, 0 for modes 1 and 2.
        for (std::size_t row = 0; row < 4; ++row) WriteModePhase(row, setting);
    }
    boards::ShowWaitCursor(false);
}

// --- LEDs ---

void X58Board::SetLed(int bit, bool bOff) { SioSetOutput({3, bit}, bOff); }

int X58Board::GetLed(int bit)
{
    // Output is enabled before each read, so reading an LED also switches its pin to output.
    SioEnableOutput({3, bit});
    return SioOutput({3, bit});
}

void X58Board::SetCpuPhaseLed(bool bOff)
{
    // Boards with the LED controller write 1 for off to its register 0x11; the others use Super
    // I/O port 3 bit 0.
    if (m_x58.cpuLedOnController)
        m_pSMBus->WriteByte(kLedController, 0x11, bOff ? 1 : 0);
    else
        SetLed(kCpuLedBit, bOff);
}

int X58Board::GetCpuPhaseLed()
{
    if (m_x58.cpuLedOnController) return m_pSMBus->ReadByte(kLedController, 0x11);
    return GetLed(kCpuLedBit);
}
void X58Board::SetVttPhaseLed(bool bOff) { SetLed(kVttLedBit, bOff); }
int X58Board::GetVttPhaseLed() { return GetLed(kVttLedBit); }
void X58Board::SetPchPhaseLed(bool bOff) { SetLed(kPchLedBit, bOff); }
int X58Board::GetPchPhaseLed() { return GetLed(kPchLedBit); }
void X58Board::SetDdrPhaseLed(bool bOff) { SetLed(kDdrLedBit, bOff); }
int X58Board::GetDdrPhaseLed() { return GetLed(kDdrLedBit); }

// --- power monitor and rails ---

double X58Board::PowerMonitorRead(std::uint8_t reg) { return m_pSMBus->ReadByte(kPowerMonitor, reg); }

double X58Board::ReadCpuCurrent()
{
    const PowerMonitorScale& k = m_x58.power;
    // With the default scale and a reading of 100: (800 - 32) x 0.2 x 16 / 27 / 1.14 ≈ 79.85.
    return (PowerMonitorRead(0x01) * 8 - k.cpuOffset) * 0.2 * k.cpuScale[0] / k.cpuScale[1] / k.cpuScale[2];
}

// Example: a reading of 150 gives 1.2.
double X58Board::ReadCpuVoltage() { return PowerMonitorRead(0x02) * 0.008; }
double X58Board::ReadInputVoltage() { return PowerMonitorRead(0x03) * 0.008 * m_x58.power.inputVoltageScale; }

double X58Board::ReadInputCurrent()
{
    // With the defaults and a reading of 100: (800 + 24) x 0.43 / 20 / 1.78 ≈ 9.95.
    return (PowerMonitorRead(0x04) * 8 + m_x58.power.inputOffset) * 0.43 / 20 / m_x58.power.inputDivisor;
}

double X58Board::GetEfficiency()
{
    const double input = GetInputPower();
    const double cpu = GetCpuPower();
    // Without input power the quotient is no number: 0/0 reads 0, a CPU
    // power over nothing reads as any figure above 100 does.
    if (input == 0.0) return cpu > 0 ? 90.0 : 0.0;
    // Example: 80 W of CPU power over 100 W input gives 80; 120 W over 100 W is above 100 and
    // gives 90.
    const double efficiency = cpu / input * 100;
    if (efficiency > 100) return 90.0;
    return efficiency < 0 ? 0.0 : efficiency;
}

std::string X58Board::GetCpuPowerText() { return board::Format("%2.3f W", GetInputPower()); }

double X58Board::ReadRailAdc(int nChannel)
{
    if (!m_x58.railAdc) return 0.0;
    // The raw byte of the channel, unscaled; boards without the ADC read 0.
    return m_pSMBus->ReadByte(kRailAdc, static_cast<std::uint8_t>(nChannel));
}

int X58Board::GetMosfetTemperature(int nChip)
{
    if (!m_x58.mosfets) return 0;
    // Chip n reads register 0x11 + n.
    const double r = PowerMonitorRead(static_cast<std::uint8_t>(0x11 + nChip));
    // Two quadratics meet at reading 128; example: 100 gives ≈ 135.9, kept as 135 by truncation
    // toward zero.
    const double t = r < 128 ? -0.0013 * r * r + 0.8832 * r + 60.623 : -0.0029 * r * r - 0.1207 * r + 111.63;
    return static_cast<int>(t);
}

void X58Board::InitPowerMonitor()
{
    if (!m_x58.initPowerMonitor) return;
    // Written only when the register differs, so repeated calls do not rewrite it.
    if (m_pSMBus->ReadByte(kPowerMonitor, 0x1C) != 0xFE) m_pSMBus->WriteByte(kPowerMonitor, 0x1C, 0xFE);
}

// --- items ---

void X58Board::SetItemHook(int item, int nIndex)
{
    if (item != 0) return;  // item 10 has a list but no hardware
    // The option is an absolute core voltage, set as the offset to the VID the
    // CPU asks for now. Without a VID, or for an offset the controller cannot
    // hold, nothing is written and nothing recorded.
    hw::HardwareTransaction transaction;
    // Matching any of the three model numbers in the CPU brand string aborts the write.
    if (m_x58.extremeCpuGuard) {
        for (const char* model : {"965", "975", "980"})
            if (m_strCpuBrand.find(model) != std::string::npos) return;
    }
    const int vid = GetCpuVid();
    if (vid == 0) return;
    // Example: option 64 is 90000 + 64 x 625 = 130000 (1.300 V); with a VID of 120000 and
    // correction 0 the offset looked up is 10000.
    const int code = m_voltageSteps.FindOffset(ItemList(0).Value(nIndex) - vid - GetVcoreCorrection());
    if (code < 0 || code > 255) return;
    // The same code goes to all eight registers 0x09-0x10, and only after it the option is
    // recorded in the BIOS setting.
    for (std::uint8_t reg = 0x09; reg <= 0x10; ++reg) m_pSMBus->WriteByte(kPwm, reg, static_cast<std::uint8_t>(code));
    RecordBiosItem(kVcoreSetting, nIndex);
}

int X58Board::ReadItemHook(int item)
{
    if (item != 0) return 0;
    const int offset = GetVcoreOffset();
    // The inverse of SetItemHook: offset plus VID gives the absolute core voltage.
    return offset + GetCpuVid();
}

int X58Board::TextShift(int item)
{
    if (item == 0) return GetVcoreDisplayOffset();
    // Items 7-10 show the reference shift last set by reading item 4; all other items show none.
    return item >= 7 && item <= 10 ? m_nVrefShift.load() : 0;
}

void X58Board::ItemValueRead(int item, int value)
{
    if (item != 4) return;
    // The memory references follow the DRAM voltage by half its distance from
    // the default.
    const int base = ItemList(4).Value(ItemDefaultIndex(4));
    // Example: default 150000, read 160000 gives a shift of 5000; truncation toward zero makes
    // -625 give -312.
    m_nVrefShift = static_cast<int>((value - base) / 2.0);
}

int X58Board::TableDefaultIndex(int item, bool& found)
{
    // Item 0 reports no default, index -1 with found false; the rest use the inherited rule.
    if (item != 0) return PchBoard::TableDefaultIndex(item, found);
    found = false;
    return -1;
}

int X58Board::WindowItemOfKind(int nKind)
{
    // The table's extra kinds are checked first, so they take precedence over the inherited
    // mapping for the same kind.
    for (const auto& [kind, item] : m_x58.extraWindowKinds)
        if (kind == nKind) return item;
    return PchBoard::WindowItemOfKind(nKind);
}

int X58Board::GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue)
{
    if (!m_x58.biosValueLookup) return 0;
    // A BIOS value of 0x40 is looked up as code 0x00, the same rule the reference items use on
    // read.
    const std::uint8_t code = nValue == 0x40 ? 0x00 : nValue;
    if (nBiosItem == 59) return ItemList(1).IndexOfCode(code);
    if (nBiosItem == 62) return ItemList(7).IndexOfCode(code);
    return 0;
}

using namespace intel_pch;

OptionTable X58VcoreList()
{
    OptionTable t;
    // One range from 90000 to 210000 in steps of 625.
    t.Values({{90000, 625, 210000}});
    return t;
}

namespace {

// A chip code item whose default is its code 0x00 and whose window excludes its ends.
ItemRow ChipItem(std::uint8_t address, std::uint8_t reg, bool zeroAs0x40, int low, int high)
{
    // Bounds are exclusive and the default is the option whose code is 0x00.
    ItemRow item = WithWindow(CodeItem(address, reg, -1, zeroAs0x40), low, high);
    item.windowExcludesEnds = true;
    item.defaultRule = DefaultRule::ByCode;
    item.defaultValue = 0x00;
    return item;
}

}  // namespace

ItemTable X58Items(const std::pair<std::uint8_t, std::uint8_t>& qpi, const std::pair<std::uint8_t, std::uint8_t>& item3,
                   const X58Windows& windows)
{
    ItemTable items;
    ItemRow vcore;
    vcore.scheme = Scheme::Hook;
    vcore.hasWindow = true;
    vcore.hasLow = false;
    // No lower bound, so only values at or above 145000 count as outside the window.
    vcore.high = 145000;
    items.items[0] = vcore;
    items.items[1] = ChipItem(qpi.first, qpi.second, true, 100000, 140000);
    items.items[2] = ChipItem(0x24, 0x02, false, windows.pll[0], windows.pll[1]);
    items.items[3] = ChipItem(item3.first, item3.second, false, windows.item3[0], windows.item3[1]);
    items.items[4] = ChipItem(0x50, 0x01, false, 130000, 180000);
    for (int k = 0; k < 4; ++k) {
        // Items 7-10 take registers 0x01-0x04 of chip 0x22 with inclusive bounds.
        ItemRow vref = ChipItem(0x22, static_cast<std::uint8_t>(0x01 + k), true, windows.vref[0], windows.vref[1]);
        vref.windowExcludesEnds = false;
        items.items[static_cast<std::size_t>(7 + k)] = vref;
    }
    // Item 10 shares the list but has no chip register of its own.
    items.items[10].scheme = Scheme::Hook;
    // Item 10 keeps its list and window, but with no read-back it reads 0, and its hook writes
    // nothing.
    items.items[10].readBack = false;
    return items;
}

}  // namespace intel_x58
