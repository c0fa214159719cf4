#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

namespace {

// QB5118's frame (QB5118.cpp) with four phase settings, its chips at 0x60,
// 0x66 and 0x68, and no rail texts.
PchBoardTable Qb5117Table()
{
    PchBoardTable table = P55Frame();
    table.version = VersionRule::Zero;
    table.button = ButtonRule::AlwaysOff;
    table.mask = {{0x56, 0x57, 0x00}, {0x58, 0x59, 0xFF}, {0x5E, 0x5F, 0xFF}, {0x69, 0x6A, 0x00},
                 {0x7E, 0x7E, 0xFF}, {0x9E, 0x9F, 0x00}, {0xAD, 0xAD, 0x7F}, {0xAE, 0xAE, 0x2E},
                 {0xAF, 0xAF, 0xF7}, {0xBC, 0xC1, 0xFF}, {0xC2, 0xC2, 0xFD}, {0xC3, 0xC3, 0x0F},
                 {0xE4, 0xE4, 0x01}};
    table.led = {5, {6}, 6, true};
    table.phases = PhaseRule::PchFour;
    table.latchAddress = 0x60;
    table.railTexts = false;
    table.items = IndexBoardItems(
        {0x60, 0x01, 0, true, 0x60, 0x02, {{0x66, 0x01}, {0x66, 0x02}, {0x68, 0x01}, {0x68, 0x02}}, 2000});
    return table;
}

}  // namespace

}  // namespace intel_pch

QB5117::QB5117(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5117Table()) { ConstructBoard("QB5117"); }
