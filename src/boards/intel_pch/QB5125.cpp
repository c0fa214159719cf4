#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

namespace {

// QB5127's items and frame (QB5127.cpp) with its own texts, mask and phase count.
PchBoardTable Qb5125Table()
{
    PchBoardTable table = H55Frame();
    table.texts = {"Intel", "", "H55", "Intel", "ID3B06", "Fintek", "F71889F"};
    table.mask = {{0x56, 0x57, 0x00}, {0x58, 0x59, 0xFF}, {0x5E, 0x5F, 0xFF}, {0x69, 0x6A, 0x00},
                 {0x7E, 0x7E, 0xFF}, {0x9E, 0x9F, 0x00}, {0xB9, 0xB9, 0x01}, {0xBA, 0xBB, 0x00},
                 {0xE4, 0xE4, 0x01}};
    table.phaseCount = PhaseCountRule::Port5Pins;
    return table;
}

}  // namespace

}  // namespace intel_pch

QB5125::QB5125(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5125Table()) { ConstructBoard("QB5125"); }
