#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

namespace {

PchSpec Spec()
{
    PchSpec spec;
    spec.texts = {"INTEL", "", "H55", "Intel", "ID3B06", "Fintek", "F71889F"};
    spec.labels = true;
    spec.gfxLabel = true;
    spec.capBaseClock = true;
    spec.version = VersionRule::Zero;
    spec.mask = {{0x5D, 0x5D, 0x7F}, {0xBA, 0xBA, 0x07}, {0xBB, 0xBB, 0x00}};
    spec.rail3V3 = Rail3V3::DoubledPlus01;
    spec.led = {5, {1, 2, 3}, 2, false};
    spec.phaseLine = {{3, 0}, false, false, false};
    spec.latchAddress = 0x20;
    // The memory references are written but have no read-back.
    spec.items = ClarkdaleItems(false);
    return spec;
}

}  // namespace

}  // namespace intel_pch

QB5128::QB5128(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Spec()) { ConstructBoard("QB5128"); }
