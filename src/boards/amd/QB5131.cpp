/*
 * Board 5131 starts from the shared VID spec for 890GX and SB850, then sets four labels, the 12 V
 * reading on register 0x24, Flag map detection and the wisp switch.
 */
#include "boards/amd/QB5131.h"

#include "boards/amd/AmdTables.h"

namespace {

amd::AmdSpec Spec5131()
{
    amd::AmdSpec spec = amd::VidBoardSpec("890GX", "SB850");
    spec.texts[9] = "CPU VCore";
    spec.texts[10] = "CPU NB";
    spec.texts[22] = "System Fan1";
    spec.texts[26] = "CPU";
    spec.v12 = {0x24, 1000.0, 220, 20};
    spec.mapFound = amd::MapFound::Flag;
    spec.wispSwitch = true;
    return spec;
}

}  // namespace

QB5131::QB5131(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, Spec5131())
{
    Construct(board::BoardClassOf("QB5131"), [this] { BuildItem8Options(); });
}
