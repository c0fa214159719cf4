#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

// The frame of QB5118 and QB5117: P55 texts, the one-button switch always
// offered, the CPU temperature less 8.
PchSpec P55Frame()
{
    PchSpec spec;
    spec.texts = {"Intel", "", "P55", "Intel", "PCH LPC Bridge", "Fintek", "F71889F"};
    spec.wisp = WispRule::Always;
    spec.wispReady = true;
    spec.cpuTempMinus8 = true;
    return spec;
}

namespace {

PchSpec Spec()
{
    PchSpec spec = P55Frame();
    spec.version = VersionRule::One;
    spec.button = ButtonRule::Port50F;
    spec.mask = {{0x56, 0x57, 0x00}, {0x58, 0x59, 0xFF}, {0x5E, 0x5F, 0xFF}, {0x69, 0x6A, 0x00},
                 {0x7E, 0x7E, 0xFF}, {0x9E, 0x9F, 0x00}, {0xAD, 0xAD, 0x5F}, {0xAE, 0xAE, 0x2E},
                 {0xAF, 0xAF, 0xF7}, {0xBC, 0xC1, 0xFF}, {0xC2, 0xC2, 0xFD}, {0xC3, 0xC3, 0x0F},
                 {0xE4, 0xE4, 0x01}};
    spec.rail3V3 = Rail3V3::Reg20Doubled;
    spec.led = {7, {1}, 1, true};
    spec.phases = PhaseRule::PchTwo;
    spec.phaseCount = PhaseCountRule::Auto1Else4;
    spec.phaseTextsFollowLed = true;
    spec.fullPowerPhaseMode = 1;
    spec.latchAddress = 0x20;
    spec.items = IndexBoardItems(
        {0x20, 0x01, 0, true, 0x20, 0x02, {{0x26, 0x01}, {0x26, 0x02}, {0x28, 0x01}, {0x28, 0x02}}, 2000});
    return spec;
}

}  // namespace

}  // namespace intel_pch

QB5118::QB5118(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Spec()) { ConstructBoard("QB5118"); }
