/*
 * Board 5138 variant 1 adapts the CPU-group spec for SB710. DetectBoardVersion looks for "V2." in
 * the BIOS version and GetInfoString queries it on each call, while the supply readings and
 * ComputedWindow use the stored m_nBoardVersion.
 */
#include "boards/amd/QB5138_1.h"

#include "board/SystemInfo.h"
#include "boards/amd/AmdTables.h"
#include "hw/superio/SuperIO.h"

namespace amd {

namespace {

AmdSpec Spec5138_1()
{
    AmdSpec spec = CpuGroupSpec();
    spec.texts[1] = "AMD7s";
    spec.texts[4] = "SB710";
    // Item 4 gets a window entry without fixed bounds; ComputedWindow answers for item 4.
    spec.windows.push_back({{5}, 4, {}, {}, true});
    return spec;
}

}  // namespace

}  // namespace amd

QB5138_1::QB5138_1(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, amd::Spec5138_1())
{
    Construct(board::BoardClassOf("QB5138_1"), [this] { BuildItem8Options(); });
}

int QB5138_1::DetectBoardVersion()
{
    SystemInfo info;
    return info.GetBiosVersion().find("V2.") != std::string::npos ? 1 : 0;
}

std::string QB5138_1::GetInfoString(int nIndex)
{
    if (nIndex == 2) return DetectBoardVersion() == 1 ? "RX781" : "RX780";
    // On version 0, text 8 is empty.
    if (nIndex == 8) return DetectBoardVersion() == 1 ? "Base Clock" : "";
    return AmdBoard::GetInfoString(nIndex);
}

// Each reading changes only its second field between versions.
float QB5138_1::GetMonitor3V3() { return Volts({0x27, m_nBoardVersion == 1 ? 980.0 : 990.0, 2, 1}); }
float QB5138_1::GetMonitor5V() { return Volts({0x23, m_nBoardVersion == 1 ? 1050.0 : 1060.0, 57, 10}); }
float QB5138_1::GetMonitor12V() { return Volts({0x22, m_nBoardVersion == 1 ? 1000.0 : 1015.0, 225, 20}); }

int QB5138_1::GetCpuTemperature()
{
    const int t = m_pSuperIO->ReadRegister(0x72);
    return t > 20 ? t : 20 + Random().Next() % 3;
}

bool QB5138_1::ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high)
{
    if (item == 0) {
        const amd::CpuGroupRow& group = CpuGroupRowOf(*this);
        low = group.low;
        high = group.high;
        return true;
    }
    if (item == 4) {
        // Item 4 spans 144000-187300 on version 1 and 131300-187300 on version 0.
        low = m_nBoardVersion == 1 ? 144000 : 131300;
        high = 187300;
        return true;
    }
    return false;
}
