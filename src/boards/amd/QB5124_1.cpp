/*
 * Describes board 5124 variant 1 to the shared AMD board code: Spec5124_1 fills the labels, SMBus
 * option tables, windows and BIOS values handed to the AmdBoard constructor. DetectBoardVersion
 * reads the baseboard product afresh on every call, so the item 0 and 1 builders, the chipset
 * label, the 5 V and 12 V readings and ComputedWindow each query it themselves.
 */
#include "boards/amd/QB5124_1.h"

#include "board/SystemInfo.h"
#include "boards/amd/AmdTables.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/superio/SuperIO.h"

namespace amd {

namespace {

constexpr int kQb5124_1BaseClockOffset = 190;  // MHz that BIOS items 224 and 152 count from

AmdSpec Spec5124_1()
{
    AmdSpec spec;
    spec.texts = {{0, "AMD"},         {1, "AMD7s"},        {3, "AMD"},     {4, "SB710"},      {5, "Fintek"},
                  {6, "F71889F"},     {8, "Base Clock"},   {9, "CPU VCore"}, {10, "CPU NB"},  {13, "DRAM Voltage"},
                  {21, "CPU Fan"},    {22, "System Fan1"}, {26, "CPU"},    {34, "CPU"},       {35, "System"}};

    // Item 0 sits on register 2 of SMBus device 0x60, and its table is picked by board version
    // when the list is built. On version 1, code 80 gives 123600 and code 65 gives 127725.
    spec.items[0] = SmbusItem(0x60, 2, [](AmdBoard& board, OptionList& list) {
        if (board.DetectBoardVersion() == 1) {
            AddCodeRun(list, 80, 65, 1, [](int code) { return 123600 + 275 * (80 - code); });
            // Integer division makes neighbouring codes share values: codes 0 and 1 both give
            // 128000, and code 63 gives 131400.
            AddCodeRun(list, 0, 63, 1, [](int code) { return 128000 + 100 * (55 * code / 100); });
            AddCodeRun(list, 132, 191, 1, [](int code) { return 132400 + 1100 * (code - 132); });
        } else {
            AddCodeRun(list, 80, 65, 1, [](int code) { return 126000 + 280 * (80 - code); });
            // Step 2 keeps the even codes only, and code 62 gives 133600.
            AddCodeRun(list, 0, 62, 2, [](int code) { return 130500 + 50 * code; });
        }
    });
    spec.items[0].readMap = {{0x40, 0x00}};
    spec.items[0].minusOneFallback = true;
    spec.items[1] = SmbusItem(0x60, 1, [](AmdBoard& board, OptionList& list) {
        if (board.DetectBoardVersion() == 1) {
            AddCodeRun(list, 64, 80, 1, [](int code) { return 113300 + 250 * (code - 64); });
            // The product is divided after multiplying, so code 196 gives 119400 + 2012 and code
            // 203 reaches 135500.
            AddCodeRun(list, 195, 203, 1, [](int code) { return 119400 + 16100 * (code - 195) / 8; });
        } else {
            AddCodeRun(list, 64, 88, 1, [](int code) { return 110800 + 22400 * (code - 64) / 24; });
        }
    });
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    spec.items[2] = SmbusItem(0x20, 3, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[3] = SmbusItem(0x24, 1, [](AmdBoard&, OptionList& list) { AddDdrPhyRuns(list); });
    spec.items[4] = SioDramItem();
    // The HT link speed: shown, never written.
    spec.items[6] = HtLinkSpeedItem();
    spec.items[7] = SmbusItem(0x22, 3, [](AmdBoard&, OptionList& list) { AddReferenceRuns(list); });
    spec.items[7].readMap = {{0x40, 0x00}};
    spec.items[8] = SmbusItem(0x24, 2, [](AmdBoard&, OptionList& list) { AddChipsetRuns(list); });
    spec.items[8].readMap = {{0x40, 0x00}};

    // The second field of each entry is the item. Items 0, 1 and 4 carry no fixed bounds here, and
    // those are the items ComputedWindow answers.
    spec.windows = {{{1}, 0, {}, {}, true},         {{2, 13}, 1, {}, {}, true},    {{3, 14}, 2, 220200, 256200},
                    {{4, 15}, 3, 85000, 127000},    {{5}, 4, {}, {}, true},        {{6, 16}, 7, 72000, 90000},
                    {{7, 17}, 8, 150000, 186001}};
    spec.biosValues = {{238, 0, 0x40, true}, {231, 1, 0xC0}};

    UsePhaseSwitches(spec);
    spec.cpuTemperatureFloor = 20;
    spec.mapFound = MapFound::Flag;
    spec.wispButtonOff = true;
    return spec;
}

}  // namespace

}  // namespace amd

QB5124_1::QB5124_1(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, amd::Spec5124_1())
{
    Construct(board::BoardClassOf("QB5124_1"), [this] { BuildItem8Options(); });
}

int QB5124_1::DetectBoardVersion()
{
    SystemInfo info;
    // Any product string containing "Kelda-3C" anywhere is version 1; every other string, empty
    // included, is version 0.
    return info.GetBaseboardProduct().find("Kelda-3C") != std::string::npos ? 1 : 0;
}

void QB5124_1::SetBaseClock(int nMHz)
{
    // With the 190 MHz offset, a 200 MHz clock is stored as 10.
    RecordBaseClock(nMHz, amd::kQb5124_1BaseClockOffset, true);
}

std::string QB5124_1::GetInfoString(int nIndex)
{
    // Text 2 is absent from the spec's texts, so the chipset name comes only from here.
    if (nIndex == 2) return DetectBoardVersion() == 1 ? "RS760" : "RS740";
    return AmdBoard::GetInfoString(nIndex);
}

float QB5124_1::GetMonitor5V() { return Volts({0x23, 1000.0, 247, DetectBoardVersion() == 1 ? 43 : 47}); }
float QB5124_1::GetMonitor12V() { return Volts({0x22, 1000.0, DetectBoardVersion() == 1 ? 218 : 220, 20}); }

bool QB5124_1::ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high)
{
    const bool version1 = DetectBoardVersion() == 1;
    switch (item) {
    case 0:
        // Version 0 compares with a window but never warns.
        if (!version1) return false;
        low = 126300;
        high = 143400;
        return true;
    // Item 1 gets only an upper bound; low is left as the caller passed it.
    case 1: high = version1 ? 115100 : 113401; return true;
    case 4:
        low = version1 ? 143500 : 144300;
        high = 190500;
        return true;
    default: return false;
    }
}
