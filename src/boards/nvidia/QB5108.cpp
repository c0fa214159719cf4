/*
 * Sets up board model 5108, whose item-0 and item-1 voltage lists and item-0 warning window depend
 * on the processor. CpuGroup turns the current VID and the engineering-sample state into a group
 * letter. RunsFor and WindowFor turn that letter into run starts and window bounds. BuildList
 * builds items 0 and 1 from those starts and item 4 from a fixed table, leaving the other items to
 * the spec and NvidiaBoard. CpuWindow asks for the group again on every call.
 */
#include "boards/nvidia/QB5108.h"

#include "boards/shared/AmdCpu.h"

namespace nvidia {

namespace {

// The run starts of items 0 (a, b, c, d) and 1 (e, f, g, h) by CPU group.
struct GroupRuns {
    int a, b, c, d, e, f, g, h;
};

// Only 'A' and 'B' have starts of their own; 'C', 'D' and 'E' all fall to the last set.
GroupRuns RunsFor(char group)
{
    switch (group) {
    case 'A': return {105500, 133500, 137500, 141500, 57900, 124000, 128700, 135200};
    case 'B': return {93000, 121000, 125000, 129000, 47900, 111700, 118700, 125200};
    default: return {91500, 119500, 123500, 127500, 42700, 107900, 111200, 118200};
    }
}

// The item-0 window by CPU group: outside at or beyond either bound.
struct Bounds {
    int low, high;
};

// Unlike RunsFor, groups 'E' and 'C' get bounds of their own here. The 'C' window is narrow: only
// values above 111000 and below 112900 are inside.
Bounds WindowFor(char group)
{
    switch (group) {
    case 'E': return {82800, 144800};
    case 'A': return {119500, 172500};
    case 'B': return {107000, 160000};
    case 'C': return {111000, 112900};
    default: return {89300, 151300};
    }
}

NvidiaSpec Spec5108()
{
    NvidiaSpec spec;
    auto& items = spec.items;
    items[0] = SmbusItem(0x60, 1, 0, 0x00);
    items[0].substitutions = {{0x40, 0x00}};
    items[0].retryBelow = true;
    items[1] = SmbusItem(0x60, 2, 1, 0x00);
    items[1].oddBelow = true;
    items[2] = SmbusItem(0x50, 1, 2, 0x00);
    // The item-2 codes are 0 to 13 (runs[2] below), which fit in the low nibble that this mask
    // keeps.
    items[2].readMask = 0x0F;
    items[2].write = ItemWrite::LowNibble;
    items[3] = SmbusItem(0x50, 2, 3, 0x80);
    items[4] = SmbusItem(0x50, 1, 4);
    // Item 4's codes sit in the high nibble, because BuildList appends them as index << 4.
    items[4].readMask = 0xF0;
    items[4].write = ItemWrite::HighNibble;
    items[4].missingIndex = 13;  // the option without a code
    items[4].defaultBy = DefaultBy::Index;
    items[7] = ListOnly(7);
    items[8] = ListOnly(2);
    items[9] = ListOnly(7);
    items[10] = ListOnly(7);

    const int item2[14] = {112000, 113200, 115500, 117700, 119900, 122100, 124400,
                           126500, 128800, 131000, 133200, 135400, 137700, 140000};
    // Code equals table index, so code 5 is 122100, which is 1.221 V.
    for (int code = 0; code < 14; ++code) spec.runs[2].push_back(Pair(code, item2[code]));
    spec.runs[3] = {StepRun(0x80, 0x8D, 1, 122000, 154500, 2500)};

    spec.windows = {
        {{2, 13}, 1, INT_MIN, 119700},
        {{3, 17}, 2, 105000, 135000},
        {{4, 19}, 3, 103000, 137000},
        {{5}, 4, INT_MIN, 241000},
    };
    spec.texts = {{0, "Nvidia"},       {1, "AMD7s"},        {2, "MCP72P"},     {3, "Nvidia"},
                  {4, "MCP72P"},       {5, "Fintek"},       {6, "F71889F"},    {8, "Base Clock"},
                  {9, "CPU VCore"},    {10, "CPU NB"},      {11, "NB Voltage"}, {12, "HT link"},
                  {13, "DRAM Voltage"}, {21, "CPU Fan"},    {22, "System Fan1"}, {23, "System Fan2"},
                  {26, "CPU"},         {32, "1"},           {34, "CPU"},       {35, "System"},
                  {37, "YES"}};
    spec.v5 = {0x24, 1000.0, 247.0, 47.0};
    spec.v12 = {0x25, 1000.0, 253.0, 23.0};
    spec.phases = PhaseControl::ReadOnly;
    spec.profileMask = Mcp61ProfileMask();
    return spec;
}

}  // namespace

}  // namespace nvidia

QB5108::QB5108(HardwareIo* pHardwareIo) : NvidiaBoard(pHardwareIo, nvidia::Spec5108()) { ConstructBoard("QB5108"); }

char QB5108::CpuGroup()
{
    // The VID is read before the engineering-sample check, yet an engineering sample is 'E'
    // whatever its VID.
    const int vid = amd_cpu::CurrentVid(CofvidLow());
    if (amd_cpu::IsEngineeringSampleCpu()) return 'E';
    if (vid >= 12 && vid <= 14) return 'A';
    if (vid == 24) return 'B';
    if (vid >= 32 && vid <= 34) return 'C';
    return 'D';
}

void QB5108::BuildList(int item)
{
    using nvidia::AlternatingRun;
    using nvidia::StepRun;
    if (item == 4) {
        const int values[14] = {149000, 151000, 156000, 160000, 164000, 168000, 172000,
                                176000, 185000, 193000, 201000, 210000, 218000, 225000};
        // The first 13 values get codes 0x00 to 0xC0 in steps of 0x10, so entry 12 is code 0xC0 at
        // 2.180 V.
        for (int i = 0; i < 13; ++i) Append(4, i << 4, values[i]);
        AppendValue(4, values[13]);  // 2.250 V has no code
        return;
    }
    if (item != 0 && item != 1) {
        NvidiaBoard::BuildList(item);
        return;
    }
    // For group 'A', item 0's first run gives codes 0xD0 to 0xC3 the values 105500 to 131500 (14
    // codes, 2000 apart). Its last run gives 0x84 to 0xBF the values 141500 to 200500 (60 codes,
    // 1000 apart). Item 1 uses the same code ranges with the runs in reverse order.
    const auto r = nvidia::RunsFor(CpuGroup());
    if (item == 0)
        AppendRuns(0, {StepRun(0xD0, 0xC3, 1, r.a, r.a + 26000, 2000), AlternatingRun(0x50, 0x41, r.b, 200, 300),
                       StepRun(0x00, 0x3E, 2, r.c, r.c + 3100, 100), StepRun(0x84, 0xBF, 1, r.d, r.d + 59000, 1000)});
    else
        AppendRuns(1, {StepRun(0xBF, 0x84, 1, r.e, r.e + 64900, 1100), StepRun(0x3E, 0x00, 2, r.f, r.f + 3100, 100),
                       StepRun(0x41, 0x50, 1, r.g, r.g + 4500, 300), StepRun(0xC3, 0xD0, 1, r.h, r.h + 26000, 2000)});
}

bool QB5108::CpuWindow(int nKind, int nIndex, bool& outside)
{
    if (nKind != 1) return false;
    int v = 0;
    outside = false;
    // An option with no value is reported as inside, and the kind still counts as handled.
    if (!OptionValue(0, nIndex, v)) return true;
    const auto bounds = nvidia::WindowFor(CpuGroup());
    // Both bounds count as outside: in group 'A', 119500 is outside and 119600 is inside.
    outside = v <= bounds.low || v >= bounds.high;
    return true;
}
