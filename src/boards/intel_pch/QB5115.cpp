#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

namespace {

// QB5127's frame (QB5127.cpp) with the straps' version, its LED line, and its
// items on 0x66 and 0x68, the first reference of each chip in register 0x02.
PchBoardTable Qb5115Table()
{
    PchBoardTable table = H55Frame();
    table.texts = {"Intel", "", "P55", "Intel", "PCH LPC Bridge", "Fintek", "F71889F"};
    table.version = VersionRule::StrapsQB5115;
    table.mask = {{0x56, 0x57, 0x00}, {0x58, 0x59, 0xFF}, {0x5E, 0x5F, 0xFF}, {0x69, 0x6A, 0x00},
                 {0x7E, 0x7E, 0xFF}, {0x9E, 0x9F, 0x00}, {0xBC, 0xBD, 0xFF}, {0xBE, 0xBE, 0x03},
                 {0xE4, 0xE4, 0x01}};
    table.led = {5, {6}, 6, true};
    table.phaseCount = PhaseCountRule::Port5Pins;
    table.latchAddress = 0x66;
    table.items = IndexBoardItems(
        {0x66, 0x03, -1, false, 0x68, 0x03, {{0x66, 0x02}, {0x66, 0x01}, {0x68, 0x02}, {0x68, 0x01}}, 0});
    return table;
}

}  // namespace

}  // namespace intel_pch

QB5115::QB5115(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5115Table()) { ConstructBoard("QB5115"); }
