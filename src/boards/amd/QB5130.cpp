/*
 * Builds board 5130 from the shared VID spec for 880G and SB700; the only override is text 22,
 * decided from the baseboard version read on each call.
 */
#include "boards/amd/QB5130.h"

#include "board/SystemInfo.h"
#include "boards/amd/AmdTables.h"

QB5130::QB5130(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, amd::VidBoardSpec("880G", "SB700"))
{
    Construct(board::BoardClassOf("QB5130"), [this] { BuildItem8Options(); });
}

std::string QB5130::GetInfoString(int nIndex)
{
    std::string version;
    {
        SystemInfo info;
        version = info.GetBaseboardVersion();
    }
    if (nIndex == 22) return version.find("1.") != std::string::npos ? "" : "System Fan1";
    return AmdBoard::GetInfoString(nIndex);
}
