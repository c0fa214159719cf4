/*
 * Board 5137 is the RS780L spec with F71868AD, with the 5 V reading moved to register 0x23, map
 * detection set to Yes and the wisp switch on.
 */
#include "boards/amd/QB5137.h"

#include "boards/amd/AmdTables.h"

namespace {

amd::AmdSpec Spec5137()
{
    amd::AmdSpec spec = amd::Rs780lSpec("F71868AD");
    spec.v5.reg = 0x23;
    spec.mapFound = amd::MapFound::Yes;
    spec.wispSwitch = true;
    return spec;
}

}  // namespace

QB5137::QB5137(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, Spec5137())
{
    Construct(board::BoardClassOf("QB5137"), [this] { BuildItem8Options(); });
}
