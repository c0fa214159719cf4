#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

// The items of QB5135 and QB5128: Vcore offset on the chip at 0x20, VTT, PCH
// 1.05 V and DRAM as Super I/O levels, the graphics clock, and the memory
// references on the DACs at 0x66 and 0x68 (read back on QB5135 only).
ItemTable ClarkdaleItems(bool vrefReadBack)
{
    ItemTable table;
    table.builders = {&Vcore83List, &Vtt445List, &GfxClockList, &Pch105List, &DramList, &Vref81List};
    table.items[0] = CodeItem(0x20, 0x01, 0);
    table.items[0].format = TextFormat::Offset;
    table.items[1] = WithWindow(WithDefault(LevelItem(0, 0, -1), 109708), 105500, 134500);
    table.items[2] = WithDefault(GfxClockItem(), 700);
    table.items[3] = WithWindow(WithDefault(LevelItem(1, 0, 7), 105000), 101000, 129800);
    table.items[4] = WithWindow(WithDefault(LevelItem(2, 0, 4), 150000), 144300, 179600);
    static constexpr std::uint8_t kVref[4][2] = {{0x66, 0x01}, {0x66, 0x02}, {0x68, 0x01}, {0x68, 0x02}};
    VrefItems(table, kVref, vrefReadBack, 75000, 72000, 90000);
    return table;
}

namespace {

PchBoardTable Qb5135Table()
{
    PchBoardTable table;
    table.texts = {"INTEL", "", "P55", "Intel", "ID3B06", "Fintek", "F71889ED"};
    table.labels = true;
    table.gfxLabel = true;
    table.capBaseClock = true;
    table.mask = {{0x3A, 0x3A, 0x00}, {0xB0, 0xB0, 0xF3}, {0xB4, 0xB4, 0xBF}, {0xB6, 0xB6, 0x7F}, {0xBA, 0xBA, 0x07},
                 {0xBB, 0xBB, 0x00}, {0xE6, 0xE7, 0xFF}, {0xE9, 0xEE, 0xFF}};
    table.rail3V3 = Rail3V3::DoubledPlus01;
    table.led = {4, {1}, 1, false};
    table.phaseLine = {{4, 5}, false, false, false};
    table.latchAddress = 0x20;
    table.items = ClarkdaleItems(true);
    return table;
}

}  // namespace

}  // namespace intel_pch

QB5135::QB5135(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5135Table()) { ConstructBoard("QB5135"); }
