/*
 * Builds QB5128's table, with Clarkdale items whose memory references are not read back, and
 * passes it to PchBoard.
 */
#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

namespace {

PchBoardTable Qb5128Table()
{
    PchBoardTable table;
    table.texts = {"INTEL", "", "H55", "Intel", "ID3B06", "Fintek", "F71889F"};
    table.labels = true;
    table.gfxLabel = true;
    table.capBaseClock = true;
    table.version = VersionRule::Zero;
    table.mask = {{0x5D, 0x5D, 0x7F}, {0xBA, 0xBA, 0x07}, {0xBB, 0xBB, 0x00}};
    table.rail3V3 = Rail3V3::DoubledPlus01;
    table.led = {5, {1, 2, 3}, 2, false};
    // The phase line is bit 0 of port 3 with every flag false, so there are no enables and no
    // inversion.
    table.phaseLine = {{3, 0}, false, false, false};
    table.latchAddress = 0x20;
    // The memory references are written but have no read-back.
    table.items = ClarkdaleItems(false);
    return table;
}

}  // namespace

}  // namespace intel_pch

QB5128::QB5128(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5128Table()) { ConstructBoard("QB5128"); }
