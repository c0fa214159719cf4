/*
 * Builds QB5132's table with its own lists for the core offset, the CPU PLL and the memory
 * references, and with its own defaults and windows. It also turns unlockedUsesRequested off.
 */
#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

namespace {

PchBoardTable Qb5132Table()
{
    PchBoardTable table;
    table.texts = {"Intel", "", "Q57", "", "", "Fintek", "F71889ED"};
    table.labelsQB5132 = true;
    table.capBaseClock = true;
    table.unlockedUsesRequested = false;
    table.version = VersionRule::StrapsQB5132;
    table.mask = {{0xBC, 0xC6, 0xFF}, {0xC7, 0xC7, 0x03}};
    table.led = {7, {1}, 1, true};
    table.phaseLine = {{5, 7}, true, false, false};
    table.latchAddress = 0x20;

    ItemTable& items = table.items;
    items.builders = {&Vcore62List, &Vtt445List, &PllQB5132List, &Pch105List, &DramList, &Vref77List};
    items.items[0] = CodeItem(0x20, 0x01, 0);
    items.items[0].format = TextFormat::Offset;
    // The levels sit 3 below item 1's option, 1 above item 3's and 6 below item 4's.
    items.items[1] = WithWindow(WithDefault(LevelItem(0, 3, -1), 109708), 105500, 134500);
    // Item 2 is the CPU PLL at chip 0x28, register 0x01, defaulting to 182000 (1.820 V) within
    // 1.520-1.880 V.
    items.items[2] = WithWindow(WithDefault(CodeItem(0x28, 0x01, 8), 182000), 152000, 188000);
    items.items[3] = WithWindow(WithDefault(LevelItem(1, -1, 7), 105000), 101000, 129800);
    items.items[4] = WithWindow(WithDefault(LevelItem(2, 6, 4), 160000), 154300, 189600);
    // The chip at 0x28 uses registers 0x02 and 0x03 for its references, not 0x01 and 0x02 as on
    // 0x26.
    static constexpr std::uint8_t kVref[4][2] = {{0x26, 0x01}, {0x26, 0x02}, {0x28, 0x02}, {0x28, 0x03}};
    VrefItems(items, kVref, true, 80000, 77500, 92500);
    items.items[7].low = 77000;  // CA_A's window is wider
    items.items[7].high = 95000;
    return table;
}

}  // namespace

}  // namespace intel_pch

QB5132::QB5132(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5132Table()) { ConstructBoard("QB5132"); }
