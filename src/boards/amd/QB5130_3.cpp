/*
 * Board 5130 version 3 is the shared RS780L spec with F71869AD passed in and nothing else changed.
 */
#include "boards/amd/QB5130_3.h"

#include "boards/amd/AmdTables.h"

namespace {

amd::AmdSpec Spec5130_3()
{
    amd::AmdSpec spec = amd::Rs780lSpec("F71869AD");
    return spec;
}

}  // namespace

QB5130_3::QB5130_3(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, Spec5130_3())
{
    Construct(board::BoardClassOf("QB5130_3"), [this] { BuildItem8Options(); });
}
