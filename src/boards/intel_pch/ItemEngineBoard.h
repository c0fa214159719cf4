#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "board/BoardBase.h"
#include "boards/intel_pch/ItemTables.h"
#include "boards/shared/KeptLevelValue.h"

// The adjustable-item engine of the Intel boards with one voltage chip: every
// item operation (maximum index, option and current texts, current and
// default index, set, read, recommended window) runs from the board's
// ItemTable; a board adds only its hooks (an item's chip chosen at run time,
// the graphics clock's gate, an item of its own hardware).
//
// A set operation applies only an option of the list: an index outside it, an
// option without a code, or a level outside 0-511 writes nothing, neither the
// chip nor the BIOS setup item. Otherwise the option index is recorded as the
// item's BIOS setup item (when the BIOS's item table was found) before the
// hardware is written.
namespace intel_pch {

// A copy of the ten bytes at the graphics clock registers.
using GfxClockRegisters = std::array<std::uint8_t, 10>;

class ItemEngineBoard : public BoardBase {
public:
    int ItemMaxIndex(int item) const;
    std::string ItemOptionText(int item, int nIndex);
    std::string ItemCurrentText(int item);
    int ItemCurrentIndex(int item);
    void SetItem(int item, int nIndex);
    int ReadItemValue(int item);
    // The option of the item's default rule (found false where no option
    // holds its code or value); -1 for an item without a default.
    int ItemDefaultIndex(int item, bool* found = nullptr) const;
    const OptionTable& ItemList(int item) const;
    const ItemRow& Item(int item) const { return m_table.items[static_cast<std::size_t>(item)]; }

    TW_BOARD_ITEM_OPS()

    void BuildItem0Options() override { BuildList(0); }
    void BuildItem1Options() override { BuildList(1); }
    void BuildItem2Options() override { BuildList(2); }
    void BuildItem3Options() override { BuildList(3); }
    void BuildItem4Options() override { BuildList(4); }
    void BuildItem5Options() override {}
    void BuildItem6Options() override {}
    void BuildItem7Options() override { BuildList(5); }

    // Items 7-10 share item 7's list and default.
    int TableDefaultIndex(int item, bool& found) override;
    // Items 5 and 6 have no list: option 0.
    int GetItem5DefaultIndex() override { return 0; }
    int GetItem6DefaultIndex() override { return 0; }
    // A label other than 17-20 gives item 7's default too.
    int GetDefaultIndexByLabel(int nLabel) override;
    bool IsOutsideWindow(int nIndex, int nKind) override;

    // The last values the level reads found inside their lists.
    int Item1Value() const { return m_nItem1Value.Get(); }
    int Item3Value() const { return m_nItem3Value.Get(); }
    int Item4Value() const { return m_nItem4Value.Get(); }
    // Whether the start-up read of item 1 (m_nItem1Step) found a level of its list.
    bool Item1StepRead() const { return m_bItem1StepRead; }
    int Item1Step() const { return m_nItem1Step; }
    // The last copy of the graphics clock registers (as the last read left it).
    GfxClockRegisters GfxClockRegs() const;

    // The graphics clock registers in physical memory (10 bytes read, 2 written).
    static constexpr std::uint32_t kGfxClockBase = 0xFED15110;

protected:
    ItemEngineBoard(HardwareIo* pHardwareIo, ItemTable table);

    // Runs the board-class construction, which notes whether the start-up
    // read of item 1 found a level of its list.
    void ConstructBoard(const char* className);
    // Item 1's start-up option and whether its read found a level of the list.
    std::vector<long> StartValues() override;
    void TakeStartValues(const std::vector<long>& values) override;

    // --- hooks ---
    // The SMBus device of an item's Code or Index scheme (the table's by default).
    virtual std::uint8_t ItemAddress(int item);
    // Whether the graphics clock may be written, given the registers just read.
    virtual bool GfxClockWritable(const GfxClockRegisters&) { return false; }
    // Scheme::Hook items.
    virtual void SetItemHook(int, int) {}
    virtual int ReadItemHook(int) { return 0; }
    // Added to an item's values in its option and current texts.
    virtual int TextShift(int) { return 0; }
    // Told every value a read of an item's hardware found.
    virtual void ItemValueRead(int, int) {}
    // The item whose recommended window a kind of IsNotRecommended asks
    // (1-5: items 0-4, 6-9: items 7-10); -1 none.
    int WindowItemOfKind(int nKind) override;

    // Reads the graphics clock registers into regs (all zero when the read
    // failed, then false). Every caller works on its own copy: the label is
    // read on the GUI thread while workers read the clock.
    bool ReadGfxClockRegs(GfxClockRegisters& regs);
    // Keeps regs as the last copy.
    void KeepGfxClockRegs(const GfxClockRegisters& regs);

    ItemTable m_table;
    std::array<OptionTable, 6> m_options;  // built by the BuildItemNOptions slots
    boards::KeptLevelValue m_nItem1Value;
    boards::KeptLevelValue m_nItem3Value;
    boards::KeptLevelValue m_nItem4Value;
    boards::KeptLevelValue m_nOtherLevelValue;  // a level item other than 1, 3 and 4
    mutable std::mutex m_gfxClockMutex;  // guards m_gfxClockRegs
    GfxClockRegisters m_gfxClockRegs{};

private:
    void BuildList(int slot);
    boards::KeptLevelValue& LastValueOf(int item);
    int ReadLevel(int level);
    void WriteLevel(int level, int value);
    void SetGfxClock(int nIndex);
    int ReadGfxClock();

    // The last item-1 read found a level of its list (item 1 is read by any thread).
    std::atomic<bool> m_bItem1Found{false};
    bool m_bItem1StepRead = false;
};

}  // namespace intel_pch
