/*
 * Handles adjustable items 0-10. It maps item numbers onto the six option lists in m_options,
 * formats option texts and current-value texts, and applies or reads a value according to each
 * item's ItemWiring in the spec. Items 0-4 each own a list, items 7-10 share the list built for
 * item 7, and items 5 and 6 have none. The BuildItemNOptions members fill the lists from the
 * spec's builders, and SetItem only acts on indices those lists hold.
 */
#include "board/BoardText.h"
#include "hw/HardwareLock.h"
#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

// The adjustable items: option lists, texts, current values, defaults,
// recommended windows and the writes that apply an option.
namespace intel_pwm {

namespace {

const OptionList kNoOptions;

bool IsUnused(int item) { return item == 5 || item == 6; }

}  // namespace

const OptionList& DigitalPwmBoard::ItemList(int item) const
{
    if (item >= 0 && item <= 4) return m_options[static_cast<std::size_t>(item)];
    if (item >= 7 && item <= 10) return m_options[5];
    return kNoOptions;
}

// An unused item reports 0, and an empty list gives -1.
int DigitalPwmBoard::ItemMaxIndex(int item) const { return IsUnused(item) ? 0 : ItemList(item).Count() - 1; }

std::string DigitalPwmBoard::ItemOptionText(int item, int nIndex)
{
    const OptionList& list = ItemList(item);
    if (!list.Has(nIndex)) return "";
    const int value = list.values[static_cast<std::size_t>(nIndex)];
    // Values are in units of 1/100000 V; item 0 adds the display offset and shows five decimals,
    // so 125000 plus 10000 reads "1.35000 V".
    if (item == 0) return board::Format("%2.5f V", (value + GetVcoreDisplayOffset()) / 100000.0);
    return board::Format("%2.3f V", value / 100000.0);
}

int DigitalPwmBoard::ReadValueOp(int item)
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
    case 9: return ReadItem9Value();
    case 10: return ReadItem10Value();
    default: return 0;
    }
}

std::string DigitalPwmBoard::ItemCurrentText(int item)
{
    if (IsUnused(item)) return "";
    // Item 0's text follows the spec's decimal count and display-offset flag rather than the item
    // wiring.
    if (item == 0) {
        int value = ReadItem0Value();
        if (m_spec.item0CurrentAddsDisplay) value += GetVcoreDisplayOffset();
        return board::Format(m_spec.item0CurrentDecimals == 4 ? "%2.4f V" : "%2.5f V", value / 100000.0);
    }
    int value = ReadValueOp(item);
    const ItemWiring& wiring = m_spec.items[static_cast<std::size_t>(item)];
    // The wiring's text offset is added only while its pin reads nonzero.
    if (wiring.textOffsetPin.Valid() && SioPin(wiring.textOffsetPin) != 0) value += wiring.textOffset;
    return board::Format("%2.3f V", value / 100000.0);
}

int DigitalPwmBoard::ItemCurrentIndex(int item)
{
    if (IsUnused(item)) return 0;
    return ItemList(item).IndexOfValue(ReadValueOp(item));
}

void DigitalPwmBoard::SetItem(int item, int nIndex)
{
    const OptionList& list = ItemList(item);
    // Only options of the list reach the hardware.
    if (!list.Has(nIndex)) return;
    const ItemWiring& wiring = m_spec.items[static_cast<std::size_t>(item)];
    const int value = list.values[static_cast<std::size_t>(nIndex)];
    switch (wiring.hardware) {
    case ItemHardware::None:
        return;
    case ItemHardware::PwmOffset: {
        // The offset is worked out from the VID the controller reports now.
        hw::HardwareTransaction transaction;
        const int code = m_voltageSteps.FindOffset(value - GetCpuVid() - GetVcoreCorrection());
        // The same code goes to each of the eight registers 0x09-0x10, all inside the transaction
        // that also covers the VID read.
        for (std::uint8_t reg = 0x09; reg <= 0x10; ++reg) PwmWrite(reg, static_cast<std::uint8_t>(code & 0xFF));
        if (wiring.biosItem >= 0) RecordBiosItem(wiring.biosItem, nIndex);
        return;
    }
    case ItemHardware::SioLevel:
        if (wiring.biosItem >= 0) RecordBiosItem(wiring.biosItem, nIndex);
        // The BIOS item is recorded before the level is set; the level is the option index plus
        // levelShift, so option 2 with a shift of 1 sets level 3.
        SetSioLevel(wiring.sioChannel, nIndex + wiring.levelShift);
        return;
    case ItemHardware::SmbusCode: {
        // An option without a code writes nothing and records nothing.
        if (!list.HasCode(nIndex)) return;
        const std::uint8_t code = list.codes[static_cast<std::size_t>(nIndex)];
        // recordsCode chooses whether the BIOS item keeps the raw byte or the option index.
        if (wiring.biosItem >= 0) RecordBiosItem(wiring.biosItem, wiring.recordsCode ? code : nIndex);
        m_pSMBus->WriteByte(wiring.address, wiring.reg, code);
        return;
    }
    }
}

int DigitalPwmBoard::ReadItemValue(int item)
{
    if (IsUnused(item) || item < 0 || item > 10) return 0;
    const ItemWiring& wiring = m_spec.items[static_cast<std::size_t>(item)];
    const OptionList& list = ItemList(item);
    switch (wiring.hardware) {
    case ItemHardware::None:
        return 0;
    case ItemHardware::PwmOffset: {
        // Only register 0x09 is read back, although SetItem writes the same code to 0x09-0x10.
        const int offset = GetVcoreOffset();
        return offset + GetCpuVid();
    }
    case ItemHardware::SioLevel: {
        // This undoes SetItem's shift: level 3 with a shift of 1 is option 2.
        const int option = SioLevel(wiring.sioChannel) - wiring.levelShift;
        const bool inList = list.Has(option);
        // Whether the level mapped to an option, and that option's value or 0, go to the item's
        // KeptLevelValue, which produces the result.
        return LastValueOf(item).Read(inList, inList ? list.values[static_cast<std::size_t>(option)] : 0);
    }
    case ItemHardware::SmbusCode: {
        if (list.Count() == 0) return 0;
        std::uint8_t code = m_pSMBus->ReadByte(wiring.address, wiring.reg);
        // With centreAs0x40 set, a code of 0x40 is looked up as 0.
        if (wiring.centreAs0x40 && code == 0x40) code = 0;
        return list.values[static_cast<std::size_t>(list.IndexOfCode(code))];
    }
    }
    return 0;
}

boards::KeptLevelValue& DigitalPwmBoard::LastValueOf(int item)
{
    // Items 3 and 4 keep their own last value; every other SioLevel item shares item 1's.
    if (item == 3) return m_nLastItem3Value;
    if (item == 4) return m_nLastItem4Value;
    return m_nLastItem1Value;
}

int DigitalPwmBoard::SioLevel(int channel)
{
    switch (channel) {
    case 0: return m_pSuperIO->GetVoltageLevel0();
    case 1: return m_pSuperIO->GetVoltageLevel1();
    // Any channel other than 0 or 1 means level 2, the same mapping SetSioLevel uses.
    default: return m_pSuperIO->GetVoltageLevel2();
    }
}

void DigitalPwmBoard::SetSioLevel(int channel, int level)
{
    switch (channel) {
    case 0: m_pSuperIO->SetVoltageLevel0(level); break;
    case 1: m_pSuperIO->SetVoltageLevel1(level); break;
    default: m_pSuperIO->SetVoltageLevel2(level); break;
    }
}

void DigitalPwmBoard::BuildList(int slot)
{
    auto build = m_spec.lists[static_cast<std::size_t>(slot)];
    // A slot with no builder in the spec becomes an empty OptionList.
    m_options[static_cast<std::size_t>(slot)] = build ? build() : OptionList{};
}

void DigitalPwmBoard::BuildItem0Options() { BuildList(0); }
void DigitalPwmBoard::BuildItem1Options() { BuildList(1); }
void DigitalPwmBoard::BuildItem2Options() { BuildList(2); }
void DigitalPwmBoard::BuildItem3Options() { BuildList(3); }
void DigitalPwmBoard::BuildItem4Options() { BuildList(4); }
void DigitalPwmBoard::BuildItem5Options() {}
void DigitalPwmBoard::BuildItem6Options() {}
// Slot 5 is the list ItemList hands to items 7-10.
void DigitalPwmBoard::BuildItem7Options() { BuildList(5); }

int DigitalPwmBoard::TableDefaultIndex(int item, bool& found)
{
    // Item 0 reports found false and -1; items 5, 6 and out-of-range items report found true with
    // option 0.
    found = item != 0;
    if (item == 0) return -1;
    if (item >= 7 && item <= 10) item = 7;
    else if (item < 1 || item > 4) return 0;
    return ItemList(item).IndexOfValue(m_spec.items[static_cast<std::size_t>(item)].defaultValue, &found);
}

int DigitalPwmBoard::GetDefaultIndexByLabel(int nLabel)
{
    return nLabel >= 17 && nLabel <= 20 ? BoardBase::GetDefaultIndexByLabel(nLabel) : DefaultOption(7);
}

bool DigitalPwmBoard::IsOutsideWindow(int nIndex, int nKind)
{
    for (const Window& window : m_spec.windows) {
        // Only the first window of the requested kind is checked; later windows of that kind are
        // never reached.
        if (window.kind != nKind) continue;
        const OptionList& list = ItemList(window.item);
        if (!list.Has(nIndex)) return false;
        const int value = list.values[static_cast<std::size_t>(nIndex)];
        // low counts only when hasLow is set: with high 125000, the value 130000 is outside.
        return value > window.high || (window.hasLow && value < window.low);
    }
    return false;
}

int DigitalPwmBoard::GetIndexOfBiosValue(int, std::uint8_t) { return 0; }

}  // namespace intel_pwm
