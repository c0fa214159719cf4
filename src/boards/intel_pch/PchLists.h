#pragma once

#include "boards/intel_pch/ItemTables.h"

// The option lists of the one-voltage-chip boards and helpers that write
// their item tables.
namespace intel_pch {

// Item 0, CPU core voltage offset on a voltage chip: 83 values (0-2200 by
// 100, 2800-45280 by 720) over 81 codes (0x00-0x3C by 3, 0x84-0xBF), paired
// by index.
OptionTable Vcore83List();
// QB5132's: 62 values (0-2200 by 100, 2800-30160 by 720) over 61 codes
// (0x00-0x3F by 3, 0x84-0xAA).
OptionTable Vcore62List();
// Item 0 as the code itself: 64 offsets of 6.15 mV.
OptionTable Vcore64IndexList();
// Super I/O level lists: CPU VTT stepping 4.45 mV or 4 mV before its 167/137
// divider, PCH 1.05 V (x 21/18) and DRAM (x 5/3).
OptionTable Vtt445List();
OptionTable Vtt400List();
OptionTable Pch105List();
OptionTable DramList();
// PCH 1.8 V: 1.000-1.750 V by 50 mV (codes 0x50 down to 0x41), 1.800-2.430 V
// by 10 mV (codes 0x00 up to 0x3F).
OptionTable Pch18List();
// QB5132's CPU PLL: the same codes from 1.020 V and 1.820 V.
OptionTable PllQB5132List();
// The memory reference list shared by items 7-10 (81 options).
OptionTable Vref81List();
// QB5132's (77 options from 0.500 V).
OptionTable Vref77List();
// The graphics clock, 37 options in MHz with ratio codes and divider codes.
OptionTable GfxClockList();

// Item table rows. bios: the BIOS setup item (-1 none).
ItemRow CodeItem(std::uint8_t address, std::uint8_t reg, int bios, bool vrefRead = false);
ItemRow IndexItem(std::uint8_t address, std::uint8_t reg, int bios);
ItemRow LevelItem(int level, int offset, int bios);
ItemRow GfxClockItem();
// Adds the item's default value and recommended window (inclusive).
ItemRow WithDefault(ItemRow item, int value);
ItemRow WithWindow(ItemRow item, int low, int high);

// The four memory reference items 7-10 on (address, register) pairs, with
// the shared default and window.
void VrefItems(ItemTable& table, const std::uint8_t (&wiring)[4][2], bool readBack, int defaultValue, int low,
               int high);

// The item tables that several boards share.
// QB5135 and QB5128: Vcore offset at 0x20, the three levels, the graphics
// clock, the references on the DACs at 0x66/0x68 (read back or not).
ItemTable ClarkdaleItems(bool vrefReadBack);
// QB5127, QB5125, QB5115, QB5118, QB5117: Vcore offset as its own code on
// vcore/vcoreReg, item 1 at level n - item1Offset (and a default or none),
// PCH 1.8 V on pch18/pch18Reg, the references on the four (address,
// register) pairs; item0High: item 0 is not recommended above it (0 none).
struct IndexBoardWiring {
    std::uint8_t vcore;
    std::uint8_t vcoreReg;
    int item1Offset;
    bool item1Default;
    std::uint8_t pch18;
    std::uint8_t pch18Reg;
    std::uint8_t vref[4][2];
    int item0High;
};
ItemTable IndexBoardItems(const IndexBoardWiring& wiring);

struct PchBoardTable;
// QB5127's items (shared with QB5125), and its frame (shared with QB5125 and
// QB5115 but for texts, mask and phase count).
ItemTable H55Items();
PchBoardTable H55Frame();
// The frame of QB5118 and QB5117.
PchBoardTable P55Frame();

}  // namespace intel_pch
