#include "boards/amd/QB5138_1.h"

#include "board/SystemInfo.h"
#include "boards/amd/AmdTables.h"
#include "hw/superio/SuperIO.h"

namespace {

using namespace amd;

// Item 0 per processor group: the first value X of the coarse run, the base
// Y, and the window (L, H).
struct Group {
    int first;
    int base;
    int low;
    int high;
};
constexpr Group kGroups[5] = {
    {74800, 104800, 82800, 144800},
    {87000, 117300, 95300, 157300},
    {82300, 112300, 90000, 152300},
    {74800, 104800, 82800, 144800},
    {81300, 111300, 89300, 151300},
};

constexpr int kDramLevels = 508;

AmdSpec Spec5138_1()
{
    AmdSpec spec;
    spec.texts = {{0, "AMD"},    {1, "AMD7s"},      {3, "AMD"},          {4, "SB710"},
                  {5, "Fintek"}, {6, "F71889ED"},   {13, "DRAM Voltage"}, {21, "CPU Fan"},
                  {22, "System Fan1"}, {23, "System Fan2"}, {34, "CPU"}, {35, "System"}};
    spec.absentMaxIsEmpty = true;

    spec.items[0] = SmbusItem(0x20, 2, [](AmdBoard& board, OptionList&) {
        const Group& group = kGroups[static_cast<QB5138_1&>(board).CpuGroup()];
        board.AddOptionRange(0xD0, 0xC1, 1, group.first, group.first + 30000, 2000, 0);
        board.AddOptionPair(0x80, group.base + 2000, 0);
        board.AddOptionRange(0x81, 0xBF, 1, group.base + 3000, group.base + 65000, 1000, 0);
    });
    spec.items[0].defaultCode = 0x80;
    spec.items[1] = SmbusItem(0x20, 1, [](AmdBoard&, OptionList& list) {
        AddCodeRun(list, 0xC0, 0xD0, 1, [](int code) { return 123500 + 56300 * (code - 0xC0) / 16; });
    });
    spec.items[1].defaultCode = 0xC0;
    spec.items[2] = SmbusItem(0x2A, 3, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[3] = SmbusItem(0x20, 3, [](AmdBoard&, OptionList& list) { AddDdrPhyRuns(list); });
    spec.items[4].wire = Wire::SioLevel;
    spec.items[4].levelChannel = 2;
    spec.items[4].defaultValue = 150000;
    spec.items[4].build = [](AmdBoard&, OptionList& list) {
        for (int n = 0; n < kDramLevels; ++n) list.values.push_back(((n - 200) * 400 + 90000) * 5 / 3);
    };
    spec.items[7] = SmbusItem(0x62, 3, [](AmdBoard&, OptionList& list) { AddReferenceRuns(list); });
    spec.items[7].readMap = {{0x40, 0x00}};
    spec.items[8] = SmbusItem(0x50, 1, [](AmdBoard&, OptionList& list) { AddChipsetRuns(list); });
    spec.items[8].readMap = {{0x40, 0x00}};

    spec.windows = {{{1}, 0, {}, {}, true},       {{2, 13}, 1, {}, 158600},       {{3, 14}, 2, 90100, 141100},
                    {{4, 15}, 3, 94600, 141600},  {{5}, 4, {}, {}, true},         {{6, 16}, 7, 72000, 90000},
                    {{7, 17}, 8, {}, 208501},     {{18}, 5, 97800, 150800},       {{19}, 6, 98000, 150000}};
    spec.biosValues = {{238, 0}, {231, 1}, {232, 2}, {236, 2}, {234, 3}, {235, 4}};

    UseThreeSuperIoFans(spec);
    spec.cpuLed = {5, 6};
    spec.phase = PhaseForm::A;
    spec.psiByte = 0xAD;
    spec.phaseText = PhaseText::Form1;
    spec.mapFound = MapFound::Flag;
    return spec;
}

}  // namespace

QB5138_1::QB5138_1(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, Spec5138_1())
{
    Construct(board::BoardClassOf("QB5138_1"), [this] { BuildItem8Options(); });
}

int QB5138_1::CpuGroup() { return CpuGroupOf({{12, 14}, {18, 18}, {24, 24}}); }

int QB5138_1::DetectBoardVersion()
{
    SystemInfo info;
    return info.GetBiosVersion().find("V2.") != std::string::npos ? 1 : 0;
}

std::string QB5138_1::GetInfoString(int nIndex)
{
    if (nIndex == 2) return DetectBoardVersion() == 1 ? "RX781" : "RX780";
    if (nIndex == 8) return DetectBoardVersion() == 1 ? "Base Clock" : "";
    return AmdBoard::GetInfoString(nIndex);
}

float QB5138_1::GetMonitor3V3() { return Volts({0x27, m_nBoardVersion == 1 ? 980.0 : 990.0, 2, 1}); }
float QB5138_1::GetMonitor5V() { return Volts({0x23, m_nBoardVersion == 1 ? 1050.0 : 1060.0, 57, 10}); }
float QB5138_1::GetMonitor12V() { return Volts({0x22, m_nBoardVersion == 1 ? 1000.0 : 1015.0, 225, 20}); }

int QB5138_1::GetCpuTemperature()
{
    const int t = m_pSuperIO->ReadRegister(0x72);
    return t > 20 ? t : 20 + Random().Next() % 3;
}

bool QB5138_1::FansSwapped()
{
    SystemInfo info;
    return info.GetBaseboardVersion().find("2.") != std::string::npos;
}

int QB5138_1::GetSystemFan1Speed() { return m_pSuperIO->ReadFanSpeed(FansSwapped() ? 0xC0 : 0xB0); }
int QB5138_1::GetSystemFan2Speed() { return m_pSuperIO->ReadFanSpeed(FansSwapped() ? 0xB0 : 0xC0); }

bool QB5138_1::ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high)
{
    if (item == 0) {
        const Group& group = kGroups[CpuGroup()];
        low = group.low;
        high = group.high;
        return true;
    }
    if (item == 4) {
        low = m_nBoardVersion == 1 ? 144000 : 131300;
        high = 187300;
        return true;
    }
    return false;
}
