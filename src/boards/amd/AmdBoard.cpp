/*
 * Runs the AMD board template from its AmdSpec: nearly every operation looks up the matching spec
 * entry and goes to the Super I/O, the SMBus, the clock generator, the north bridge or the BIOS
 * setup items. Items 0-8 each own an option list in m_options, and items 9 and 10 show item 7's
 * list. Reads go from ItemRegisterOf to ReadCode, then through the spec's read map to a list
 * lookup. SetItem turns an option index back into a code or level. FillProfileMask sets the flag
 * that WriteBiosProfile passes on, and one wait-cursor callback is shared by every board.
 */
#include "boards/amd/AmdBoard.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <utility>

#include "board/BoardText.h"
#include "board/SystemInfo.h"
#include "boards/shared/AmdCpu.h"
#include "boards/shared/RailTexts.h"
#include "boards/shared/SioCpuCurrent.h"
#include "boards/shared/WindowKinds.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/BiosProfileStore.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

namespace amd {

namespace {

// Bit 7 of the PSI register's low byte, which form B sets for Auto and clears for Disable.
constexpr std::uint8_t kPsiEnable = 0x80;
constexpr int kLowClockPhaseLimit = 809;  // MHz at or below which PSI runs one phase
// SMBus address (8-bit form) of the phase controller, whose register 0x19 holds the Controller
// form's mode.
constexpr std::uint8_t kPhaseController = 0x40;
constexpr std::uint8_t kPhaseControllerRegister = 0x19;

// Returned for items outside 0-10, so ItemList can hand back a reference that stays valid.
const OptionList kNoOptions;

// A function-local static, so one callback serves every board object; it stays empty until
// SetWaitCursor installs one, and callers test it before calling.
std::function<void(bool)>& WaitCursor()
{
    static std::function<void(bool)> show;
    return show;
}

// Items 9 and 10 have no list or register of their own and stand in for item 7.
bool IsCopyOfItem7(int item) { return item == 9 || item == 10; }

}  // namespace

// One efficiency figure per ampere from 0 to 109 A; BuildEfficiencyCurve copies it only for specs
// with efficiencyCurve set.
const double kEfficiencyCurve[110] = {
    23.1113, 37.7751, 48.0178, 55.2125, 60.5541, 65.0149, 68.3248, 71.1255, 73.4667, 75.4015,
    77.0094, 78.4380, 79.7386, 80.7409, 81.5770, 82.3798, 83.1340, 83.7891, 84.4262, 84.8739,
    85.4091, 85.8307, 86.2492, 86.6107, 86.9323, 87.2749, 87.5311, 87.8862, 88.1031, 88.2557,
    88.4782, 88.6704, 88.9203, 88.9577, 89.3999, 89.3382, 89.5043, 89.6032, 89.7316, 89.8236,
    89.9525, 90.0631, 90.1756, 90.4718, 90.3034, 90.3569, 90.4328, 90.4798, 90.5294, 90.6297,
    90.5889, 90.7289, 90.7087, 90.7439, 90.7713, 90.8283, 90.7672, 90.8783, 90.8048, 90.9249,
    90.9052, 90.9588, 90.9690, 91.3676, 90.9296, 90.5761, 90.9860, 90.8636, 90.8328, 90.9158,
    90.8351, 90.7856, 90.8497, 90.8700, 90.7423, 90.7663, 90.9158, 90.7872, 90.7104, 90.6763,
    90.6765, 90.6452, 90.6821, 90.5394, 90.6152, 90.5419, 90.5330, 90.4689, 90.3602, 90.4358,
    90.3817, 90.3603, 90.2980, 90.3003, 90.2371, 90.1504, 90.0429, 90.1018, 89.9280, 89.9960,
    89.9293, 90.0564, 89.8069, 89.8395, 89.7983, 89.9059, 89.6729, 89.4993, 89.6590, 89.6775,
};

void AmdBoard::SetWaitCursor(std::function<void(bool busy)> show) { WaitCursor() = std::move(show); }

AmdBoard::AmdBoard(HardwareIo* pHardwareIo, AmdSpec spec) : BoardBase(pHardwareIo), m_spec(std::move(spec)) {}

// --- power rails ---

std::string AmdBoard::GetRailAdcText(int nChannel) { return boards::RailAdcText(*this, nChannel); }
std::string AmdBoard::GetRailPowerText(int nChannel) { return boards::RailPowerText(*this, nChannel); }
std::string AmdBoard::GetRailCurrentText() { return boards::RailCurrentText(*this); }
std::string AmdBoard::GetTotalRailPowerText() { return boards::TotalRailPowerText(*this); }

// --- clocks ---

std::uint32_t AmdBoard::CofVidStatus() { return amd_cpu::ReadCofvidLow(*m_pHardwareIo); }
std::uint32_t AmdBoard::MsrLow(std::uint32_t index) { return amd_cpu::ReadMsrLow(*m_pHardwareIo, index); }
float AmdBoard::GetCpuRatio() { return amd_cpu::CpuRatio(CofVidStatus()); }
int AmdBoard::GetBaseClock() { return m_pClockGen->GetClock(); }
void AmdBoard::SetBaseClock(int nMHz) { m_pClockGen->SetClock(nMHz); }

// Example: nMHz 220 with offset 200 stores 20 in the BIOS item (or items); nMHz 190 stores
// nothing.
void AmdBoard::RecordBaseClock(int nMHz, int offset, bool alsoItem152)
{
    // A clock below the offset has no value the items can hold: not recorded.
    // Boards that also write item 152 have BIOSes that keep the base clock
    // there instead (a table of the layout of items 152-223, which has no
    // item 224): whichever the BIOS's table holds records it.
    if (nMHz >= offset) {
        if (alsoItem152)
            RecordBiosItem({224, 152}, nMHz - offset);
        else
            RecordBiosItem(224, nMHz - offset);
    }
    // The clock generator is set even when the BIOS items were skipped.
    m_pClockGen->SetClock(nMHz);
}

bool AmdBoard::IsEngineeringSampleCpu() { return amd_cpu::IsEngineeringSampleCpu(); }

// Example: ranges {10-20, 30-40}; VID 35 fails the first range and gives group 2, and VID 50 falls
// through both and gives 3.
int AmdBoard::CpuGroupOf(std::initializer_list<VidRange> ranges)
{
    // Engineering samples get group 0 before the VID is read.
    if (IsEngineeringSampleCpu()) return 0;
    const int vid = CpuVid();
    int group = 1;
    for (const VidRange& range : ranges) {
        if (vid >= range.first && vid <= range.last) return group;
        ++group;
    }
    return group;
}

// --- items ---

const OptionList& AmdBoard::ItemList(int item) const
{
    // Checked before the 0-8 range test, so 9 and 10 reach item 7's list.
    if (IsCopyOfItem7(item)) return m_options[7];
    if (item >= 0 && item <= 8) return m_options[static_cast<std::size_t>(item)];
    return kNoOptions;
}

// A spec item without a builder keeps its list empty.
void AmdBoard::BuildList(int item)
{
    const ItemSpec& spec = m_spec.items[static_cast<std::size_t>(item)];
    if (spec.build) spec.build(*this, m_options[static_cast<std::size_t>(item)]);
}

bool AmdBoard::AddOptionRange(int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo, int valueStep,
                              int list)
{
    // List numbers are mapped to item numbers first; a number that maps to no item adds nothing
    // and reports false.
    const int item = ItemOfListNumber(list);
    if (item < 0) return false;
    return amd::AddOptionRange(m_options[static_cast<std::size_t>(item)], codeFrom, codeTo, codeStep, valueFrom,
                               valueTo, valueStep);
}

void AmdBoard::AddOptionPair(std::uint8_t code, int value, int list)
{
    const int item = ItemOfListNumber(list);
    if (item >= 0) m_options[static_cast<std::size_t>(item)].Add(code, value);
}

int AmdBoard::ItemMaxIndex(int item) const
{
    // Items outside 0-10 answer 0, not -1.
    if (item < 0 || item > 10) return 0;
    // Copies of item 7 skip the wire test because items 9 and 10 have no ItemSpec; an empty list
    // gives Count() - 1 = -1.
    if (!IsCopyOfItem7(item) && m_spec.items[static_cast<std::size_t>(item)].wire == Wire::None)
        return m_spec.absentMaxIsEmpty ? ItemList(item).Count() - 1 : 0;
    return ItemList(item).Count() - 1;
}

std::string AmdBoard::ItemOptionText(int item, int nIndex) const
{
    const OptionList& list = ItemList(item);
    if (!list.Has(nIndex)) return "";
    // Items 9 and 10 always format as volts, even if item 7 is in MHz. Example: value 125000 gives
    // "1.250 V".
    const bool mhz = item >= 0 && item <= 8 && m_spec.items[static_cast<std::size_t>(item)].mhz;
    const int value = list.values[static_cast<std::size_t>(nIndex)];
    return mhz ? board::Format("%2.0f MHz", static_cast<double>(value)) : board::Format("%2.3f V", value / 100000.0);
}

std::uint8_t AmdBoard::SmbusRead(std::uint8_t address, std::uint8_t command)
{
    return m_pSMBus->ReadByte(address, command);
}

ItemRegister AmdBoard::ItemRegisterOf(int item)
{
    const ItemSpec& spec = m_spec.items[static_cast<std::size_t>(item)];
    // The base form copies the spec; classes that choose registers by board version override this,
    // and it is asked again on each read or write.
    return {spec.wire, spec.address, spec.command, spec.levelChannel, spec.levelOffset};
}

int AmdBoard::LastLevelValue(int item) const
{
    // Items outside 0-8 answer 0 rather than indexing past the nine kept values.
    return item >= 0 && item <= 8 ? m_lastLevelValue[static_cast<std::size_t>(item)].Get() : 0;
}

int AmdBoard::ReadCode(const ItemRegister& place)
{
    int raw = 0;
    // Returns the raw byte only; mapping it to a code and an option is left to ReadItemValue.
    switch (place.wire) {
    case Wire::Smbus: raw = SmbusRead(place.address, place.command); break;
    // HighNibble and LowNibble split one SMBus byte between two items. Example: 0xA7 reads 0xA as
    // the high item and 0x7 as the low one.
    case Wire::HighNibble: raw = SmbusRead(place.address, place.command) >> 4; break;
    case Wire::LowNibble: raw = SmbusRead(place.address, place.command) & 0x0F; break;
    case Wire::HtLinkPci: {
        std::uint32_t value = 0;
        // A failed north-bridge read counts as register value 0, so raw becomes 0.
        if (!amd_cpu::ReadNorthbridge(*m_pHardwareIo, 0, amd_cpu::kLinkRegister, value)) value = 0;
        raw = static_cast<int>((value >> 8) & 0xFF);
        break;
    }
    // These wires have no byte behind them: level items are read in ReadItemValue and Board items
    // by the class's own read operation.
    case Wire::SioLevel:
    case Wire::Board:
    case Wire::None: return 0;
    }
    return raw;
}

int AmdBoard::ReadItemValue(int item)
{
    if (item < 0 || item > 8) return 0;
    const ItemRegister place = ItemRegisterOf(item);
    const ItemSpec& spec = m_spec.items[static_cast<std::size_t>(item)];
    const OptionList& list = ItemList(item);
    // Absent and write-only items read 0 without touching hardware.
    if (place.wire == Wire::None || spec.writeOnly) return 0;
    if (place.wire == Wire::SioLevel) {
        // The option index is the Super I/O level minus the level of option 0.
        const int index = SioLevel(place.levelChannel) - place.levelOffset;
        const bool inList = list.Has(index);
        // The kept value gets both the in-list test and the found value; LastLevelValue reports
        // the last in-range value seen.
        return m_lastLevelValue[static_cast<std::size_t>(item)].Read(
            inList, inList ? list.values[static_cast<std::size_t>(index)] : 0);
    }
    const int raw = ReadCode(place);
    int code = raw;
    // Stays false unless mapOnlyWhenAbsent finds raw among the codes, so without that flag the
    // read map always applies.
    bool rawIsCode = false;
    if (spec.mapOnlyWhenAbsent) list.IndexOfCode(raw, &rawIsCode);
    // Every mapping is scanned with no break, so the last entry matching raw decides the code.
    if (!rawIsCode)
        for (const ReadMapping& mapping : spec.readMap)
            if (mapping.raw == raw) code = mapping.code;
    bool found = false;
    int index = list.IndexOfCode(code, &found);
    // The retry looks up raw - 1, not the mapped code. Example: raw 0x25 with no option finds the
    // option of code 0x24 if there is one.
    if (!found && spec.minusOneFallback) index = list.IndexOfCode(raw - 1);
    // A lookup that found no option yields 0 here instead of a code.
    if (spec.readsCode) return list.HasCode(index) ? list.codes[static_cast<std::size_t>(index)] : 0;
    return list.Value(index);
}

// Goes through the per-item read operations rather than ReadItemValue, so a class's own
// ReadItemNValue is what the index and text use.
int AmdBoard::ReadValueOp(int item)
{
    switch (item) {
    case 0: return ReadItem0Value();
    case 1: return ReadItem1Value();
    case 2: return ReadItem2Value();
    case 3: return ReadItem3Value();
    case 4: return ReadItem4Value();
    case 5: return ReadItem5Value();
    case 6: return ReadItem6Value();
    case 7: return ReadItem7Value();
    case 8: return ReadItem8Value();
    default: return 0;
    }
}

int AmdBoard::ItemCurrentIndex(int item)
{
    // Copies of item 7 read nothing from hardware; they report the option whose value is 0.
    if (IsCopyOfItem7(item)) return ItemList(item).IndexOfValue(0);
    if (item < 0 || item > 8) return 0;
    const ItemSpec& spec = m_spec.items[static_cast<std::size_t>(item)];
    if (spec.wire == Wire::None) return 0;
    const int read = ReadValueOp(item);
    // readsCode items return a code, so their index is found among the codes rather than the
    // values.
    return spec.readsCode ? ItemList(item).IndexOfCode(read) : ItemList(item).IndexOfValue(read);
}

std::string AmdBoard::ItemCurrentText(int item)
{
    // Copies of item 7 always show "0.000 V".
    if (IsCopyOfItem7(item)) return board::Format("%2.3f V", 0.0);
    if (item < 0 || item > 8) return "";
    const ItemSpec& spec = m_spec.items[static_cast<std::size_t>(item)];
    if (spec.wire == Wire::None) return "";
    // textByIndex shows the listed value at the matched option, so a read between options shows
    // the option's value instead of the raw value.
    const int value = spec.textByIndex ? ItemList(item).Value(ItemCurrentIndex(item)) : ReadValueOp(item);
    return spec.mhz ? board::Format("%2.0f MHz", static_cast<double>(value)) : board::Format("%2.3f V", value / 100000.0);
}

void AmdBoard::SetItem(int item, int nIndex)
{
    if (item < 0 || item > 8) return;
    const OptionList& list = ItemList(item);
    // Only options of the list reach the hardware.
    if (!list.Has(nIndex)) return;
    // Checked after the index test, so a read-only item drops any index without effect.
    if (m_spec.items[static_cast<std::size_t>(item)].readOnly) return;
    const ItemRegister place = ItemRegisterOf(item);
    const std::size_t n = static_cast<std::size_t>(nIndex);
    switch (place.wire) {
    case Wire::Smbus:
        // A list shorter in codes than in values writes nothing for such an index.
        if (list.HasCode(nIndex)) m_pSMBus->WriteByte(place.address, place.command, list.codes[n]);
        break;
    // The option index maps straight to a level: index 3 with levelOffset 10 sets level 13.
    case Wire::SioLevel: SetSioLevel(place.levelChannel, nIndex + place.levelOffset); break;
    case Wire::HighNibble:
    case Wire::LowNibble: {
        if (!list.HasCode(nIndex)) return;
        // Held across the read and the write, so the shared byte is changed as one step.
        hw::HardwareTransaction transaction;
        std::uint8_t current = 0;
        // The other half belongs to another item: without it, write nothing.
        if (!m_pSMBus->TryReadByte(place.address, place.command, current)) return;
        const std::uint8_t code = list.codes[n];
        // Example: current 0xA7 with code 0x3 writes 0x37 for the high nibble and 0xA3 for the low
        // nibble, keeping the other item's half.
        const std::uint8_t value = place.wire == Wire::HighNibble
                                       ? static_cast<std::uint8_t>((current & 0x0F) | (code << 4))
                                       : static_cast<std::uint8_t>((current & 0xF0) | (code & 0x0F));
        m_pSMBus->WriteByte(place.address, place.command, value);
        break;
    }
    // These wires are never written: HtLinkPci is read only and Board items are handled by the
    // class.
    case Wire::HtLinkPci:
    case Wire::Board:
    case Wire::None: break;
    }
}

int AmdBoard::TableDefaultIndex(int item, bool& found)
{
    // Set true first, so items out of range or without a default report found with option 0.
    found = true;
    if (item < 0 || item > 8) return 0;
    const ItemSpec& spec = m_spec.items[static_cast<std::size_t>(item)];
    const OptionList& list = ItemList(item);
    // defaultCode takes precedence when both are set.
    if (spec.defaultCode) return list.IndexOfCode(*spec.defaultCode, &found);
    if (spec.defaultValue) return list.IndexOfValue(*spec.defaultValue, &found);
    return 0;
}

// With this base form a computedWindow never marks any option; classes override it to supply
// bounds.
bool AmdBoard::ComputedWindow(int, std::optional<int>&, std::optional<int>&) { return false; }

bool AmdBoard::IsOutsideWindow(int nIndex, int nKind)
{
    const Window* window = boards::WindowOfKind(m_spec.windows, nKind);
    if (!window) return false;
    const OptionList& list = ItemList(window->item);
    if (!list.Has(nIndex)) return false;
    std::optional<int> low = window->low;
    std::optional<int> high = window->high;
    // The spec's fixed bounds are passed in as starting values, and a false result means no option
    // is outside.
    if (window->computedWindow && !ComputedWindow(window->item, low, high)) return false;
    const int v = list.values[static_cast<std::size_t>(nIndex)];
    // Bounds are inclusive. Example: low 100000 and high 150000 mark a value of 100000 (1.000 V)
    // and one of 150000, but not 120000.
    return (low && v <= *low) || (high && v >= *high);
}

int AmdBoard::WindowItemOfKind(int nKind)
{
    const Window* window = boards::WindowOfKind(m_spec.windows, nKind);
    // A kind that no spec window lists falls back to BoardBase's answer.
    return window ? window->item : BoardBase::WindowItemOfKind(nKind);
}

int AmdBoard::GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue)
{
    // Only the first map listing the BIOS item is used; a BIOS item with no map gives option 0.
    for (const BiosValueMap& map : m_spec.biosValues) {
        if (map.biosItem != nBiosItem) continue;
        int code = map.special >= 0 && nValue == map.special ? 0 : nValue;
        // Tested after special, so when special is 0 and zeroAs is set a stored 0 becomes zeroAs.
        if (map.zeroAs >= 0 && nValue == 0) code = map.zeroAs;
        bool found = false;
        const int index = ItemList(map.item).IndexOfCode(code, &found);
        // The retry uses the stored byte minus 1, not the translated code.
        if (!found && map.minusOneFallback) return ItemList(map.item).IndexOfCode(nValue - 1);
        return index;
    }
    return 0;
}

// --- Super I/O helpers ---

int AmdBoard::SioGetOutput(GpioPin pin)
{
    // An invalid pin (port outside 0-7 or bit outside 0-7) reads 0 without any Super I/O access.
    if (!pin.Valid()) return 0;
    switch (pin.port) {
    case 0: return m_pSuperIO->GetGpioOutput0(pin.bit) ? 1 : 0;
    case 1: return m_pSuperIO->GetGpioOutput1(pin.bit) ? 1 : 0;
    case 2: return m_pSuperIO->GetGpioOutput2(pin.bit) ? 1 : 0;
    case 3: return m_pSuperIO->GetGpioOutput3(pin.bit) ? 1 : 0;
    case 4: return m_pSuperIO->GetGpioOutput4(pin.bit) ? 1 : 0;
    case 5: return m_pSuperIO->GetGpioOutput5(pin.bit) ? 1 : 0;
    case 6: return m_pSuperIO->GetGpioOutput6(pin.bit) ? 1 : 0;
    // Port 7 is the only valid port left, since Valid() has already bounded the port.
    default: return m_pSuperIO->GetGpioOutput7(pin.bit) ? 1 : 0;
    }
}

void AmdBoard::SioSetOutput(GpioPin pin, bool on)
{
    if (!pin.Valid()) return;
    switch (pin.port) {
    case 0: m_pSuperIO->SetGpioOutput0(pin.bit, on); break;
    case 1: m_pSuperIO->SetGpioOutput1(pin.bit, on); break;
    case 2: m_pSuperIO->SetGpioOutput2(pin.bit, on); break;
    case 3: m_pSuperIO->SetGpioOutput3(pin.bit, on); break;
    case 4: m_pSuperIO->SetGpioOutput4(pin.bit, on); break;
    case 5: m_pSuperIO->SetGpioOutput5(pin.bit, on); break;
    case 6: m_pSuperIO->SetGpioOutput6(pin.bit, on); break;
    default: m_pSuperIO->SetGpioOutput7(pin.bit, on); break;
    }
}

int AmdBoard::SioPinState(GpioPin pin)
{
    if (!pin.Valid()) return 0;
    switch (pin.port) {
    case 0: return m_pSuperIO->GetGpioPinState0(pin.bit) ? 1 : 0;
    case 1: return m_pSuperIO->GetGpioPinState1(pin.bit) ? 1 : 0;
    case 2: return m_pSuperIO->GetGpioPinState2(pin.bit) ? 1 : 0;
    case 3: return m_pSuperIO->GetGpioPinState3(pin.bit) ? 1 : 0;
    case 4: return m_pSuperIO->GetGpioPinState4(pin.bit) ? 1 : 0;
    case 5: return m_pSuperIO->GetGpioPinState5(pin.bit) ? 1 : 0;
    case 6: return m_pSuperIO->GetGpioPinState6(pin.bit) ? 1 : 0;
    default: return m_pSuperIO->GetGpioPinState7(pin.bit) ? 1 : 0;
    }
}

int AmdBoard::SioLevel(int channel)
{
    switch (channel) {
    case 0: return m_pSuperIO->GetVoltageLevel0();
    case 1: return m_pSuperIO->GetVoltageLevel1();
    // Any channel other than 0 or 1 reads level 2.
    default: return m_pSuperIO->GetVoltageLevel2();
    }
}

void AmdBoard::SetSioLevel(int channel, int level)
{
    // Levels outside 0-511 are dropped before any write.
    if (level < 0 || level > 511) return;
    switch (channel) {
    case 0: m_pSuperIO->SetVoltageLevel0(level); break;
    case 1: m_pSuperIO->SetVoltageLevel1(level); break;
    default: m_pSuperIO->SetVoltageLevel2(level); break;
    }
}

// --- monitoring ---

float AmdBoard::Volts(const MonitorChannel& channel)
{
    const double millivolts = m_pSuperIO->ReadVoltage(channel.reg);
    // Example with v3v3's {0x27, 1000, 2, 1}: 1650 mV gives 1.65 x 2 / 1 = 3.3 V.
    return static_cast<float>(millivolts / channel.divisor * channel.num / channel.den);
}

float AmdBoard::GetMonitorVcore() { return Volts(m_spec.vcore); }
float AmdBoard::GetMonitor3V3() { return Volts(m_spec.v3v3); }
float AmdBoard::GetMonitor5V() { return Volts(m_spec.v5); }
float AmdBoard::GetMonitor12V() { return Volts(m_spec.v12); }
double AmdBoard::SioMeterCpuVoltage() { return m_pSuperIO->ReadVoltage(0x21) / 1000.0; }

// Example: 1100 mV on channel 0x24 gives 1.1 x 11 = 12.1 V.
double AmdBoard::SioMeterInputVoltage() { return m_pSuperIO->ReadVoltage(0x24) / 1000.0 * 11; }

double AmdBoard::SioMeterInputCurrent()
{
    const double v = m_pSuperIO->ReadVoltage(0x26) / 1000.0;
    return (v - 0.053197) / (v * 0.0002 + 0.0105) * 0.1 + 0.304;
}

double AmdBoard::SioMeterCpuCurrent()
{
    const double v = m_pSuperIO->ReadVoltage(0x25) / 1000.0;
    // The conversion depends on the live phase count, so it reads the phase state on every call.
    return boards::SioCpuCurrent(v, GetCpuPhaseCount());
}

int AmdBoard::GetCpuTemperature()
{
    const int t = m_pSuperIO->ReadRegister(0x72) + m_spec.cpuTemperatureOffset;
    // Example: reading 20 with offset 5 and floor 30 shows 30; with no floor it shows 25.
    return m_spec.cpuTemperatureFloor && t < *m_spec.cpuTemperatureFloor ? *m_spec.cpuTemperatureFloor : t;
}
int AmdBoard::GetSystemTemperature() { return m_pSuperIO->ReadRegister(0x76); }

int AmdBoard::FanSpeed(int fan)
{
    if ((fan == 1 || fan == 2) && !m_spec.fanSwapVersion.empty()) {
        SystemInfo info;
        // Swaps only the speed input: fan 1 becomes 2 and fan 2 becomes 1 through 3 - fan, while
        // levels and duties stay on their own fans.
        if (info.GetBaseboardVersion().find(m_spec.fanSwapVersion) != std::string::npos) fan = 3 - fan;
    }
    const FanSpec& spec = m_spec.fans[static_cast<std::size_t>(fan)];
    switch (spec.speed) {
    case FanPart::SuperIo: return m_pSuperIO->ReadFanSpeed(spec.speedReg);
    case FanPart::FanController: return m_pFanController ? m_pFanController->GetFanSpeed(spec.speedReg) : 0;
    case FanPart::None: break;
    }
    return 0;
}

std::string AmdBoard::FanSpeedText(int fan, int rpm) const
{
    if (m_spec.fans[static_cast<std::size_t>(fan)].speed == FanPart::None) return "";
    return board::Format("%d rpm", rpm);
}

void AmdBoard::SetFanLevel(int fan, int nLevel)
{
    // Levels 0-2 only: the duty table has three entries.
    if (nLevel < 0 || nLevel > 2) return;
    const FanSpec& spec = m_spec.fans[static_cast<std::size_t>(fan)];
    switch (spec.level) {
    // The hardware level runs opposite to nLevel: level 0 writes duty level 2, and level 2 writes
    // 0.
    case FanPart::SuperIo: m_pSuperIO->SetFanDutyLevel(spec.levelReg, 2 - nLevel); break;
    case FanPart::FanController:
        if (m_pFanController) m_pFanController->SetDutyLevel(spec.levelReg, 2 - nLevel);
        break;
    case FanPart::None: break;
    }
}

int AmdBoard::FanDuty(int fan)
{
    const FanSpec& spec = m_spec.fans[static_cast<std::size_t>(fan)];
    switch (spec.duty) {
    // The Super I/O path reports only full duty (1) or not (0), while the controller path returns
    // its raw register byte.
    case FanPart::SuperIo: return m_pSuperIO->IsFanFullDuty(spec.dutyReg) ? 1 : 0;
    case FanPart::FanController: return m_pFanController ? m_pFanController->ReadRegister(spec.dutyReg) : 0;
    case FanPart::None: break;
    }
    return 0;
}

// --- LEDs ---

int AmdBoard::LedOutput(GpioPin pin)
{
    if (!pin.Valid()) return 0;
    // The output is enabled on every read, so a getter call can change the pin's direction.
    if (m_spec.ledOutputEnable) {
        switch (pin.port) {
        case 0: m_pSuperIO->SetGpioOutputEnable0(pin.bit); break;
        case 1: m_pSuperIO->SetGpioOutputEnable1(pin.bit); break;
        case 2: m_pSuperIO->SetGpioOutputEnable2(pin.bit); break;
        case 3: m_pSuperIO->SetGpioOutputEnable3(pin.bit); break;
        case 4: m_pSuperIO->SetGpioOutputEnable4(pin.bit); break;
        case 5: m_pSuperIO->SetGpioOutputEnable5(pin.bit); break;
        case 6: m_pSuperIO->SetGpioOutputEnable6(pin.bit); break;
        default: m_pSuperIO->SetGpioOutputEnable7(pin.bit); break;
        }
    }
    return SioGetOutput(pin);
}

void AmdBoard::SetCpuPhaseLed(bool bOff) { SioSetOutput(m_spec.cpuLed, bOff); }
int AmdBoard::GetCpuPhaseLed() { return LedOutput(m_spec.cpuLed); }
void AmdBoard::SetDdrPhaseLed(bool bOff) { SioSetOutput(m_spec.ddrLed, bOff); }
int AmdBoard::GetDdrPhaseLed() { return LedOutput(m_spec.ddrLed); }

// --- phases ---

bool AmdBoard::ReadPsiRegister(std::uint32_t& value)
{
    value = 0;
    return amd_cpu::ReadNorthbridge(*m_pHardwareIo, 3, amd_cpu::kPowerControlRegister, value);
}

void AmdBoard::WritePsiRegister(std::uint32_t value)
{
    amd_cpu::WriteNorthbridge(*m_pHardwareIo, 3, amd_cpu::kPowerControlRegister, value);
}

// Reads 1 (Disable) only while register 0x19 holds 0; any other byte counts as Auto.
int AmdBoard::PhaseControllerMode() { return SmbusRead(kPhaseController, kPhaseControllerRegister) == 0 ? 1 : 0; }

void AmdBoard::SetPhaseControllerMode(int nMode, std::uint8_t autoByte)
{
    m_pSMBus->WriteByte(kPhaseController, kPhaseControllerRegister, nMode != 0 ? 0x00 : autoByte);
}

void AmdBoard::SetCpuPhaseMode(int nMode)
{
    if (m_spec.phase == PhaseForm::None) return;
    // The Controller form writes its SMBus register and never touches the PSI register.
    if (m_spec.phase == PhaseForm::Controller) return SetPhaseControllerMode(nMode, m_spec.phaseControllerAuto);
    hw::HardwareTransaction transaction;
    std::uint32_t value = 0;
    // A register that could not be read is not written back.
    if (!ReadPsiRegister(value)) return;
    if (m_spec.phase == PhaseForm::A)
        value = nMode != 0 ? (value & 0xFFFFFF00u) : (value | m_spec.psiByte);
    else
        value = nMode != 0 ? (value & ~static_cast<std::uint32_t>(kPsiEnable)) : (value | kPsiEnable);
    WritePsiRegister(value);
}

int AmdBoard::GetCpuPhaseMode()
{
    // A valid mode pin takes precedence over the phase form.
    if (m_spec.phaseModePin.Valid()) return SioGetOutput(m_spec.phaseModePin);
    std::uint32_t value = 0;
    switch (m_spec.phase) {
    // The read result is ignored: a failed read leaves 0, which reports Disable (1).
    case PhaseForm::A: ReadPsiRegister(value); return (value & 0xFF) == 0 ? 1 : 0;
    case PhaseForm::B: ReadPsiRegister(value); return (value & kPsiEnable) == 0 ? 1 : 0;
    case PhaseForm::Controller: return PhaseControllerMode();
    case PhaseForm::None: break;
    }
    return 0;
}

int AmdBoard::GetCpuPhaseCount()
{
    // A valid count pin takes precedence, giving 4 or 1 phases.
    if (m_spec.phaseCountPin.Valid()) return SioGetOutput(m_spec.phaseCountPin) == 1 ? 4 : 1;
    std::uint32_t value = 0;
    switch (m_spec.phase) {
    // A failed read leaves value 0, so form A reports 1 and form B reports 4.
    case PhaseForm::A: ReadPsiRegister(value); return (value & 0xFF) == 0 ? 1 : 0;
    case PhaseForm::B:
        ReadPsiRegister(value);
        // Example: bit 7 set at 800 MHz gives 1 phase; at 2000 MHz, or with bit 7 clear, 4.
        return (value & kPsiEnable) != 0 && GetCpuClock() <= kLowClockPhaseLimit ? 1 : 4;
    case PhaseForm::Controller:
    case PhaseForm::None: break;
    }
    return 0;
}

std::string AmdBoard::GetCpuPhaseModeText(int nMode)
{
    if (m_spec.phaseText == PhaseText::Form1) return nMode != 0 ? "Disable" : "Auto";
    const int count = GetCpuPhaseCount();
    // Form 2 reads the count afresh, so "Auto (1 Phase)" can change between calls.
    return nMode != 0 ? board::Format("%d Phase", count) : board::Format("Auto (%d Phase)", count);
}

std::string AmdBoard::GetDdrPhaseModeText(int nMode)
{
    if (!m_spec.ddrPhasePin.Valid()) return "";
    return nMode != 0 ? "Disable" : "Auto";
}

int AmdBoard::GetDdrPhaseMode()
{
    const int output = SioGetOutput(m_spec.ddrPhasePin);
    // An invalid pin reads 0, and inversion is skipped for it so it keeps reading 0 (Auto).
    return m_spec.ddrPhaseInverted && m_spec.ddrPhasePin.Valid() ? 1 - output : output;
}

// The requested state is XORed with the inversion: with ddrPhaseInverted, Disable (1) drives the
// output low.
void AmdBoard::SetDdrPhaseMode(int nMode) { SioSetOutput(m_spec.ddrPhasePin, (nMode != 0) != m_spec.ddrPhaseInverted); }

void AmdBoard::ApplyPowerSavingMode()
{
    if (!m_spec.powerSavingPhases) return;
    // Skipped when no callback was installed; a mode other than 0-2 still shows and clears the
    // cursor around BeginModePhases.
    if (WaitCursor()) WaitCursor()(true);
    BeginModePhases();
    switch (m_nPowerSavingMode) {
    case 0:
        WriteModePhase(0, 1);
        WriteModePhase(1, 1);
        break;
    case 1:
    case 2:
        WriteModePhase(0, 0);
        WriteModePhase(1, 0);
        break;
    default: break;
    }
    if (WaitCursor()) WaitCursor()(false);
}

void AmdBoard::BuildEfficiencyCurve()
{
    // Without efficiencyCurve the vector keeps whatever it held before.
    if (m_spec.efficiencyCurve) m_vecEfficiency.assign(std::begin(kEfficiencyCurve), std::end(kEfficiencyCurve));
}

// --- BIOS ---

std::uint8_t AmdBoard::GetBiosItem(int nItem) { return static_cast<std::uint8_t>(m_pSetupItems->ReadItem(nItem)); }

int AmdBoard::SetBiosItem(int nItem, int nValue, bool bFixChecksum)
{
    return m_pSetupItems->WriteItem(nItem, nValue, bFixChecksum) ? 1 : 0;
}

int AmdBoard::GetBiosItemInfo(int nItem, std::uint8_t* pInfo)
{
    m_pSetupItems->GetItemInfo(nItem, pInfo);
    // Answers 0 whatever GetItemInfo did.
    return 0;
}

std::string AmdBoard::GetBiosProfileText(int nProfile, int nField) { return StoredProfileText(nProfile, nField); }

int AmdBoard::GetBiosProfile(int nProfile, std::uint8_t* pRecord) { return ReadStoredProfile(nProfile, pRecord); }

int AmdBoard::WriteBiosProfile(int nProfile, const std::uint8_t* pRecord)
{
    // Passes the flag that FillProfileMask set; it stays at its initial value if FillProfileMask
    // was never called or found the mask empty.
    return WriteStoredProfile(nProfile, pRecord, m_bProfileMaskFilled);
}

bool AmdBoard::IsBiosSetupMapFound()
{
    switch (m_spec.mapFound) {
    // Flag reports whether the setup map was loaded; Yes and No fix the answer whatever was
    // loaded.
    case MapFound::Flag: return m_pSetupItems->IsLoaded();
    case MapFound::Yes: return true;
    case MapFound::No: break;
    }
    return false;
}

bool AmdBoard::FillProfileMask()
{
    // An empty mask means no profiles: nothing is expanded and the filled flag is left untouched.
    if (m_spec.profileMask.empty()) return false;
    m_profileMask = boards::ExpandMask(m_spec.profileMask);
    // With profilesSupported false the mask is still built, but the flag stays false.
    m_bProfileMaskFilled = m_spec.profilesSupported;
    return m_spec.profilesSupported;
}

// --- identification ---

std::string AmdBoard::TextAt(int nIndex) const
{
    const auto text = m_spec.texts.find(nIndex);
    // An index with no entry gives an empty string rather than adding one to the map.
    return text == m_spec.texts.end() ? std::string() : text->second;
}

std::string AmdBoard::GetInfoString(int nIndex) { return TextAt(nIndex); }

}  // namespace amd
