/*
 * Describes board 5101 to the RsRd board code. Spec5101 starts from the SB710 metered spec and
 * replaces the labels, the SMBus tables for items 0 and 1, the Super I/O level lists for items 3
 * and 4, the windows and the BIOS values. VIDs 10 and 24 get hand-laid item 0 tables from
 * AddFixedVcore.
 */
#include "boards/amd_rs_rd/QB5101.h"

#include "boards/amd/AmdTables.h"
#include "boards/amd_rs_rd/RsRdTables.h"

namespace amd {

namespace {

constexpr int kLevelOffset = 200;  // level of option 0 of items 3 and 4
constexpr int kLevelOptions = 308;  // levels 200-507

// Item 0 for core VID 10 and 24: codes 0x50-0x41 alternately 2 and 3 mV up,
// code 0x00, five odd codes, the odd codes 0x0D-0x3F, code 0x84, then seven
// runs of 10 mV a code, each run 51 mV above the one before.
void AddFixedVcore(OptionList& list, int first, int zero, int fine, int odd, int x84, int coarse)
{
    amd_rs_rd::AddAlternatingRun(list, 0x50, 0x41, first, 200, 300);
    list.Add(0x00, zero);
    const std::uint8_t fineCodes[] = {0x03, 0x05, 0x07, 0x08, 0x0B};
    // The five fine codes are 100 apart: for VID 10 they run from 145600 to 146000.
    for (int k = 0; k < 5; ++k) list.Add(fineCodes[k], fine + 100 * k);
    // There are 26 odd codes, and 0x3F lands 2500 above the first, which is 148600 for VID 10.
    AddCodeRun(list, 0x0D, 0x3F, 2, [odd](int code) { return odd + 100 * ((code - 0x0D) / 2); });
    list.Add(0x84, x84);
    const int runs[][2] = {{0x85, 0x89}, {0x8A, 0x8E}, {0x8F, 0x93}, {0x94, 0x98}, {0x99, 0x9D}, {0x9E, 0xA2}, {0xA3, 0xBF}};
    for (int r = 0; r < 7; ++r) {
        const int from = runs[r][0];
        const int base = coarse + 5100 * r;
        // Run r starts at coarse + 5100 r and climbs 1000 a code. The last run, 0xA3-0xBF, has 29
        // codes and ends at coarse + 58600, which is 209200 for VID 10.
        AddCodeRun(list, from, runs[r][1], 1, [from, base](int code) { return base + 1000 * (code - from); });
    }
}

void BuildQb5101Vcore(AmdBoard& board, OptionList& list)
{
    const int vid = board.CpuVid();
    const int v = VidBase(vid);
    if (board.IsEngineeringSampleCpu()) {
        // An engineering sample gets a single option, code 0x00 at 3000 below its VID base,
        // whatever its VID.
        list.Add(0x00, v - 3000);
    } else if (vid == 10) {
        AddFixedVcore(list, 141400, 145500, 145600, 146100, 149500, 150600);
    } else if (vid == 24) {
        AddFixedVcore(list, 123500, 127700, 128000, 128500, 132000, 133100);
    } else {
        amd_rs_rd::AddVcoreAround(list, v);
    }
}

// Item 1: code 0x40, then codes 0x41-0x50 (26 options from 0x40 at core VID 30).
void BuildQb5101NorthBridge(AmdBoard& board, OptionList& list)
{
    auto add = [&list](int at40, int from41, int step) {
        list.Add(0x40, at40);
        // Codes 0x41-0x50 are 16 options after 0x40, so 17 in all. For VIDs 12-14, 0x50 gives
        // 120500 + 300 x 15 = 125000.
        AddCodeRun(list, 0x41, 0x50, 1, [from41, step](int code) { return from41 + step * (code - 0x41); });
    };
    // The engineering-sample check comes before the VID switch.
    if (board.IsEngineeringSampleCpu()) return add(124000, 127700, 300);
    switch (board.CpuVid()) {
    case 10: return add(119300, 119500, 200);
    case 12:
    case 13:
    case 14: return add(118900, 120500, 300);
    case 24: return add(126900, 127100, 200);
    case 30:
        AddCodeRun(list, 0x40, 0x4F, 1, [](int code) { return 116700 + 200 * (code - 0x40); });
        // Code 0x59 gives 119800 + 1515 x 9 = 133435.
        AddCodeRun(list, 0x50, 0x59, 1, [](int code) { return 119800 + 1515 * (code - 0x50); });
        return;
    default: return add(110000, 110200, 300);
    }
}

ItemSpec LevelList(int channel, int valuePerLevel)
{
    ItemSpec spec;
    spec.wire = Wire::SioLevel;
    spec.levelChannel = channel;
    spec.levelOffset = kLevelOffset;
    spec.build = [valuePerLevel](AmdBoard&, OptionList& list) {
        // Values go straight into list.values without codes: item 3 runs from 120000 to 304200 and
        // item 4 from 180000 to 456300.
        for (int k = 0; k < kLevelOptions; ++k) list.values.push_back(valuePerLevel * (k + kLevelOffset));
    };
    return spec;
}

amd_rs_rd::RsRdSpec Spec5101()
{
    amd_rs_rd::RsRdSpec rs = amd_rs_rd::Sb710MeterSpec();
    AmdSpec& spec = rs.amd;
    spec.texts = {{0, "AMD"},          {1, "AMD7s"},        {2, "RS710G"},    {3, "AMD"},        {4, "SB710"},
                  {5, "Fintek"},       {6, "F71889F"},      {8, "Base Clock"}, {9, "CPU VCore"}, {10, "CPU NB"},
                  {12, "NB Voltage"},  {13, "DRAM Voltage"}, {21, "CPU Fan"},  {22, "System Fan1"}, {34, "CPU"},
                  {35, "System"}};

    spec.items[0] = SmbusItem(0x60, 0x02, BuildQb5101Vcore);
    spec.items[1] = SmbusItem(0x60, 0x01, BuildQb5101NorthBridge);
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    spec.items[3] = LevelList(0, 600);
    spec.items[3].defaultCode = 0x00;
    spec.items[4] = LevelList(2, 900);
    spec.items[4].defaultCode = 0x20;

    // Items 1, 3 and 4 get only upper bounds.
    spec.windows = {{{2, 13}, 1, {}, 118001},         {{4, 15}, 3, {}, 139800}, {{5}, 4, {}, 210000},
                    {{6, 16}, 7, 72000, 90000},        {{7, 17}, 8, 150000, 186001}};
    spec.biosValues = {{234, 3}, {235, 4, 0x40}, {236, 8, 0x40}, {238, 0, 0x40, true}};

    rs.boardVersion = -1;
    return rs;
}

}  // namespace

}  // namespace amd

QB5101::QB5101(HardwareIo* pHardwareIo) : RsRdBoard(pHardwareIo, amd::Spec5101())
{
    Construct(board::BoardClassOf("QB5101"), [this] { BuildItem8Options(); });
}
