#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

// QB5127 and QB5125 share their items: Vcore and two references on 0x6A,
// PCH 1.8 V and the other two on 0x68; item 1 sits one level above its
// option and has no default.
ItemTable H55Items()
{
    return IndexBoardItems({0x6A, 0x03, -1, false, 0x68, 0x03, {{0x6A, 0x01}, {0x6A, 0x02}, {0x68, 0x01}, {0x68, 0x02}}, 0});
}

// Their frame but for texts and mask.
PchBoardTable H55Frame()
{
    PchBoardTable table;
    table.msrE2Bit25 = true;
    table.version = VersionRule::One;
    table.wisp = WispRule::VersionNonZero;
    table.wispReady = true;
    table.button = ButtonRule::Port50F;
    table.cpuTempMinus8 = true;
    table.led = {7, {1}, 1, true};
    table.phases = PhaseRule::PchTwo;
    table.powerSaving = PowerSavingRule::MsrE2Bit25;
    table.latchAddress = 0x6A;
    table.items = H55Items();
    return table;
}

namespace {

PchBoardTable Qb5127Table()
{
    PchBoardTable table = H55Frame();
    table.texts = {"Intel", "", "H55", "Intel", "H55", "Fintek", "F71889F"};
    table.mask = {{0x56, 0x57, 0x00}, {0x58, 0x59, 0xFF}, {0x5E, 0x5F, 0xFF}, {0x69, 0x6A, 0x00},
                 {0x9E, 0x9F, 0x00}, {0xBC, 0xBD, 0xFF}, {0xBE, 0xBE, 0x0F}, {0xE4, 0xE4, 0x01}};
    table.phaseCount = PhaseCountRule::AnyPchBit;
    return table;
}

}  // namespace

}  // namespace intel_pch

QB5127::QB5127(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5127Table()) { ConstructBoard("QB5127"); }
