/*
 * Table-driven engine for a board's adjustable items: each ItemRow picks a scheme that decides how
 * SetItem writes an option and how ReadItemValue reads it back, through an SMBus code or index, a
 * Super I/O voltage level, graphics-clock bytes in physical memory, or a subclass hook. Each
 * item's option list sits in an m_options slot filled by its builder, and texts add the subclass's
 * TextShift to the option value. Defaults and the recommended windows come from the same rows. The
 * engine shares the kept level values, item 1's found flag and a mutex-guarded copy of the
 * graphics-clock bytes across calls.
 */
#include "boards/intel_pch/ItemEngineBoard.h"

#include "board/BoardClasses.h"
#include "board/BoardText.h"
#include "hw/HardwareIo.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

namespace intel_pch {

namespace {

// Shared empty list handed out for items without one, so ItemList can always return a reference.
const OptionTable kNoOptions;

}  // namespace

ItemEngineBoard::ItemEngineBoard(HardwareIo* pHardwareIo, ItemTable table)
    : BoardBase(pHardwareIo), m_table(std::move(table))
{
}

void ItemEngineBoard::ConstructBoard(const char* className)
{
    Construct(board::BoardClassOf(className));
}

// Two start values: item 1's step and whether its option was found in the list.
std::vector<long> ItemEngineBoard::StartValues() { return {m_nItem1Step, m_bItem1Found ? 1 : 0}; }

void ItemEngineBoard::TakeStartValues(const std::vector<long>& values)
{
    // Any other count of values is ignored entirely.
    if (values.size() != 2) return;
    BoardBase::TakeStartValues(values);
    // A kept option the board refused leaves the read of this run.
    m_bItem1StepRead = m_nItem1Step == values[0] ? values[1] != 0 : m_bItem1Found.load();
}

const OptionTable& ItemEngineBoard::ItemList(int item) const
{
    const int slot = ListSlot(item);
    // A negative slot or scheme None gives the empty list, even when a slot exists.
    if (slot < 0 || Item(item).scheme == Scheme::None) return kNoOptions;
    return m_options[static_cast<std::size_t>(slot)];
}

void ItemEngineBoard::BuildList(int slot)
{
    const ListBuilder build = m_table.builders[static_cast<std::size_t>(slot)];
    // A slot without a builder gets an empty list.
    m_options[static_cast<std::size_t>(slot)] = build ? build() : OptionTable{};
}

int ItemEngineBoard::ItemMaxIndex(int item) const
{
    const int count = ItemList(item).Count();
    // An empty list and a one-option list both give maximum index 0.
    return count > 0 ? count - 1 : 0;
}

std::string ItemEngineBoard::ItemOptionText(int item, int nIndex)
{
    const OptionTable& list = ItemList(item);
    if (!list.Has(nIndex)) return "";
    // Lists hold 1/100000 V units: 135000 with no shift prints "1.350 V", Offset prints "+1.350
    // V", and MHz prints the number itself.
    const int value = list.Value(nIndex) + TextShift(item);
    switch (Item(item).format) {
    case TextFormat::Offset: return board::Format("+%2.3f V", value / 100000.0);
    case TextFormat::MHz: return board::Format("%2.0f MHz", static_cast<double>(value));
    case TextFormat::Volts: break;
    }
    return board::Format("%2.3f V", value / 100000.0);
}

std::string ItemEngineBoard::ItemCurrentText(int item)
{
    if (ItemList(item).Count() == 0) return "";
    // Reads the hardware on every call, then applies the same formats as the option text.
    const int value = ReadItemValue(item) + TextShift(item);
    switch (Item(item).format) {
    case TextFormat::Offset: return board::Format("+%2.3f V", value / 100000.0);
    case TextFormat::MHz: return board::Format("%2.0f MHz", static_cast<double>(value));
    case TextFormat::Volts: break;
    }
    return board::Format("%2.3f V", value / 100000.0);
}

int ItemEngineBoard::ItemCurrentIndex(int item)
{
    const OptionTable& list = ItemList(item);
    if (list.Count() == 0) return 0;
    // The current option is found by the value read back.
    return list.IndexOfValue(ReadItemValue(item));
}

std::uint8_t ItemEngineBoard::ItemAddress(int item) { return Item(item).address; }

void ItemEngineBoard::SetItem(int item, int nIndex)
{
    const OptionTable& list = ItemList(item);
    // Only an option of the list reaches the hardware or the BIOS.
    if (!list.Has(nIndex)) return;
    const ItemRow& table = Item(item);
    switch (table.scheme) {
    case Scheme::None:
        return;
    case Scheme::Code: {
        if (!list.HasCode(nIndex)) return;  // an option without a code writes nothing
        const std::uint8_t code = list.codes[static_cast<std::size_t>(nIndex)];
        // The BIOS setting is recorded before the chip write, in each scheme here.
        RecordBiosItem(table.biosItem, nIndex);
        m_pSMBus->WriteByte(ItemAddress(item), table.reg, code);
        return;
    }
    case Scheme::Index:
        RecordBiosItem(table.biosItem, nIndex);
        // Only the index's low byte is written.
        m_pSMBus->WriteByte(ItemAddress(item), table.reg, static_cast<std::uint8_t>(nIndex & 0xFF));
        return;
    case Scheme::Level: {
        // Example: index 10 with levelOffset 4 writes level 6.
        const int level = nIndex - table.levelOffset;
        if (level < 0 || level > 511) return;  // the 9-bit level has no such value
        RecordBiosItem(table.biosItem, nIndex);
        WriteLevel(table.level, level);
        return;
    }
    case Scheme::GfxClock:
        SetGfxClock(nIndex);
        return;
    case Scheme::Hook:
        SetItemHook(item, nIndex);
        return;
    }
}

int ItemEngineBoard::ReadItemValue(int item)
{
    const OptionTable& list = ItemList(item);
    if (list.Count() == 0) return 0;
    const ItemRow& table = Item(item);
    if (!table.readBack) return 0;
    switch (table.scheme) {
    case Scheme::None:
        return 0;
    case Scheme::Code: {
        std::uint8_t code = m_pSMBus->ReadByte(ItemAddress(item), table.reg);
        // Rows with this flag read 0x40 as code 0x00.
        if (table.vrefZeroAs0x40 && code == 0x40) code = 0x00;
        const int value = list.Value(list.IndexOfCode(code));
        ItemValueRead(item, value);
        return value;
    }
    case Scheme::Index: {
        int code = m_pSMBus->ReadByte(ItemAddress(item), table.reg);
        // A code at or past indexLimit, or beyond the list, falls back to option 0.
        if (code >= table.indexLimit || !list.Has(code)) code = 0;
        return list.Value(code);
    }
    case Scheme::Level: {
        const int option = ReadLevel(table.level) + table.levelOffset;
        const bool inList = list.Has(option);
        // Only item 1 records whether its level matched an option, for StartValues.
        if (item == 1) m_bItem1Found = inList;
        // A level outside the list passes 0 with inList false.
        return LastValueOf(item).Read(inList, inList ? list.Value(option) : 0);
    }
    case Scheme::GfxClock:
        return ReadGfxClock();
    case Scheme::Hook:
        return ReadItemHook(item);
    }
    return 0;
}

boards::KeptLevelValue& ItemEngineBoard::LastValueOf(int item)
{
    switch (item) {
    // Items 1, 3 and 4 keep their own last value; every other level item shares one.
    case 1: return m_nItem1Value;
    case 3: return m_nItem3Value;
    case 4: return m_nItem4Value;
    default: return m_nOtherLevelValue;
    }
}

int ItemEngineBoard::ReadLevel(int level)
{
    switch (level) {
    case 0: return m_pSuperIO->GetVoltageLevel0();
    case 1: return m_pSuperIO->GetVoltageLevel1();
    // Level numbers other than 0 and 1 all go to level 2.
    default: return m_pSuperIO->GetVoltageLevel2();
    }
}

void ItemEngineBoard::WriteLevel(int level, int value)
{
    switch (level) {
    case 0: m_pSuperIO->SetVoltageLevel0(value); break;
    case 1: m_pSuperIO->SetVoltageLevel1(value); break;
    default: m_pSuperIO->SetVoltageLevel2(value); break;
    }
}

bool ItemEngineBoard::ReadGfxClockRegs(GfxClockRegisters& regs)
{
    regs = {};
    // Success needs all 10 bytes read.
    const bool ok = m_pHardwareIo->ReadPhysicalMemory(kGfxClockBase, regs.data(), 10, 1) == 10;
    // A failed read leaves nothing to go by: the copy reads as all zero.
    if (!ok) regs = {};
    return ok;
}

void ItemEngineBoard::KeepGfxClockRegs(const GfxClockRegisters& regs)
{
    std::lock_guard lock(m_gfxClockMutex);
    m_gfxClockRegs = regs;
}

GfxClockRegisters ItemEngineBoard::GfxClockRegs() const
{
    std::lock_guard lock(m_gfxClockMutex);
    return m_gfxClockRegs;
}

void ItemEngineBoard::SetGfxClock(int nIndex)
{
    const OptionTable& list = ItemList(2);
    // The option needs both a ratio code and a divider code.
    if (!list.HasCode(nIndex) || nIndex >= static_cast<int>(list.codes2.size())) return;
    // Fixed physical memory is written only over a successful read and while
    // the board's gate says the graphics core is there.
    GfxClockRegisters regs;
    const bool read = ReadGfxClockRegs(regs);
    KeepGfxClockRegs(regs);
    if (!read || !GfxClockWritable(regs)) return;
    const std::uint8_t divider = list.codes2[static_cast<std::size_t>(nIndex)];
    const std::uint8_t ratio = list.codes[static_cast<std::size_t>(nIndex)];
    // Byte 1 keeps its low nibble and takes the divider in the high one; byte 2 keeps bit 7 and
    // takes the ratio. Example: 0x35 with divider 2 becomes 0x25.
    const std::uint8_t pair[2] = {
        static_cast<std::uint8_t>((regs[1] & 0x0F) | (divider << 4)),
        static_cast<std::uint8_t>((regs[2] & 0x80) | ratio),
    };
    // Only bytes 1 and 2 are written back.
    m_pHardwareIo->WritePhysicalMemory(kGfxClockBase + 1, pair, 2, 1);
}

int ItemEngineBoard::ReadGfxClock()
{
    GfxClockRegisters regs;
    ReadGfxClockRegs(regs);
    // Only the two codes are kept: the divider of byte 1, the ratio of byte 2.
    regs[1] = static_cast<std::uint8_t>(regs[1] >> 4);
    regs[2] = static_cast<std::uint8_t>(regs[2] & 0x7F);
    KeepGfxClockRegs(regs);
    const OptionTable& list = ItemList(2);
    for (int k = 0; k < list.Count(); ++k) {
        // The search stops at the first option without both codes; no match reads 0.
        if (!list.HasCode(k) || k >= static_cast<int>(list.codes2.size())) break;
        if (list.codes2[static_cast<std::size_t>(k)] == regs[1] && list.codes[static_cast<std::size_t>(k)] == regs[2])
            return list.Value(k);
    }
    return 0;
}

int ItemEngineBoard::ItemDefaultIndex(int item, bool* found) const
{
    // found starts true; the ByCode and ByValue lookups receive the pointer and may change it.
    if (found) *found = true;
    const ItemRow& table = Item(item);
    switch (table.defaultRule) {
    case DefaultRule::Zero: return 0;
    case DefaultRule::None: return -1;
    case DefaultRule::ByCode: return ItemList(item).IndexOfCode(static_cast<std::uint8_t>(table.defaultValue), found);
    case DefaultRule::ByValue: break;
    }
    return ItemList(item).IndexOfValue(table.defaultValue, found);
}

int ItemEngineBoard::TableDefaultIndex(int item, bool& found)
{
    // Items 7-10 all take item 7's default.
    return ItemDefaultIndex(item >= 7 && item <= 10 ? 7 : item, &found);
}

int ItemEngineBoard::GetDefaultIndexByLabel(int nLabel)
{
    // Labels 17-20 use the base rule; every other label gets item 7's default option.
    return nLabel >= 17 && nLabel <= 20 ? BoardBase::GetDefaultIndexByLabel(nLabel) : DefaultOption(7);
}

// The recommended-window kinds of the over-clocking pages: 1-5 items 0-4,
// 6-9 items 7-10.
int ItemEngineBoard::WindowItemOfKind(int nKind)
{
    // Example: kind 3 is item 2, kind 6 is item 7.
    if (nKind >= 1 && nKind <= 5) return nKind - 1;
    if (nKind >= 6 && nKind <= 9) return nKind + 1;
    return -1;
}

bool ItemEngineBoard::IsOutsideWindow(int nIndex, int nKind)
{
    const int item = WindowItemOfKind(nKind);
    if (item < 0) return false;
    const ItemRow& table = Item(item);
    const OptionTable& list = ItemList(item);
    if (!table.hasWindow || !list.Has(nIndex)) return false;
    const int value = list.Value(nIndex);
    // With excluded ends a value equal to a bound is outside: for high 140000, 140000 is outside
    // here but inside below. Without hasLow there is no lower bound.
    if (table.windowExcludesEnds) return value >= table.high || (table.hasLow && value <= table.low);
    return value > table.high || (table.hasLow && value < table.low);
}

}  // namespace intel_pch
