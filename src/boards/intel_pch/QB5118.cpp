/*
 * Builds P55Frame, the base table that QB5118 and QB5117 start from, and QB5118's own table on top
 * of it. The constructor hands that table to PchBoard.
 */
#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

// The frame of QB5118 and QB5117: P55 texts, the one-button switch always
// offered, the CPU temperature less 8.
PchBoardTable P55Frame()
{
    PchBoardTable table;
    table.texts = {"Intel", "", "P55", "Intel", "PCH LPC Bridge", "Fintek", "F71889F"};
    table.wisp = WispRule::Always;
    table.wispReady = true;
    table.cpuTempMinus8 = true;
    return table;
}

namespace {

PchBoardTable Qb5118Table()
{
    PchBoardTable table = P55Frame();
    table.version = VersionRule::One;
    table.button = ButtonRule::Port50F;
    table.mask = {{0x56, 0x57, 0x00}, {0x58, 0x59, 0xFF}, {0x5E, 0x5F, 0xFF}, {0x69, 0x6A, 0x00},
                 {0x7E, 0x7E, 0xFF}, {0x9E, 0x9F, 0x00}, {0xAD, 0xAD, 0x5F}, {0xAE, 0xAE, 0x2E},
                 {0xAF, 0xAF, 0xF7}, {0xBC, 0xC1, 0xFF}, {0xC2, 0xC2, 0xFD}, {0xC3, 0xC3, 0x0F},
                 {0xE4, 0xE4, 0x01}};
    // The 3.3 V reading comes from register 0x20 doubled, rather than from 0x27.
    table.rail3V3 = Rail3V3::Reg20Doubled;
    table.led = {7, {1}, 1, true};
    table.phases = PhaseRule::PchTwo;
    // One phase is counted while the setting is automatic, four otherwise.
    table.phaseCount = PhaseCountRule::Auto1Else4;
    table.phaseTextsFollowLed = true;
    // On this board, ApplyMode writes 1 to phase 0 for mode 0.
    table.fullPowerPhaseMode = 1;
    table.latchAddress = 0x20;
    table.items = IndexBoardItems(
        {0x20, 0x01, 0, true, 0x20, 0x02, {{0x26, 0x01}, {0x26, 0x02}, {0x28, 0x01}, {0x28, 0x02}}, 2000});
    return table;
}

}  // namespace

}  // namespace intel_pch

QB5118::QB5118(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5118Table()) { ConstructBoard("QB5118"); }
