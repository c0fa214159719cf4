/*
 * Sets up board model 5102 and its "2." variant, and builds the one list the tables leave to code:
 * the long DRAM voltage level list of item 4. Spec5102 fills an NvidiaSpec with item, run, window,
 * text and monitor settings. Spec5102_2 copies it, splits the kind-1 and kind-5 window, and drops
 * text 37. Each board class hands its spec to NvidiaBoard and passes every list except item 4 to
 * the base class. QB5102_2 also replaces two texts according to its strap version.
 */
#include "boards/nvidia/QB5102.h"

#include "hw/superio/SuperIO.h"

namespace nvidia {

namespace {

// Entry 200 of either item-4 list has code 200, the same number as items[4].defaultArg. In QB5102
// its value is 178800 (1.788 V).
constexpr int kQb5102LevelCenter = 200;

NvidiaSpec Spec5102()
{
    NvidiaSpec spec;
    auto& items = spec.items;
    items[0].mirror = 4;
    items[1] = SmbusItem(0x60, 2, 1, 0x80);
    items[2] = SmbusItem(0x60, 3, 2, 0x00);
    items[3] = SmbusItem(0x64, 1, 3, 0x00);
    items[4].list = 4;
    items[4].hw = ItemHw::SioLevel2;
    items[4].write = ItemWrite::Level;
    items[4].defaultBy = DefaultBy::Code;
    items[4].defaultArg = 200;
    items[6].list = 6;
    items[6].hw = ItemHw::LinkSpeed;
    items[6].mhz = true;
    items[7] = SmbusItem(0x62, 3, 7, 0x00);
    items[7].substitutions = {{0x40, 0x00}};
    items[8] = SmbusItem(0x50, 1, 8, 0x00);
    items[8].substitutions = {{0x40, 0x00}};
    // Code 0x0A lies 10 steps into the second run of runs[8], so its value is 110000 + 10 × 1000 =
    // 120000.
    items[8].write = ItemWrite::Fixed;
    items[8].fixedCode = 0x0A;  // whatever option is chosen: 1.200 V
    items[9] = ListOnly(7);
    items[10] = ListOnly(7);

    // Values are in hundredths of a millivolt, so 120000 is 1.200 V. Each run has as many codes as
    // values: 0xD0 down to 0xC3 is 14 codes, and 88000 to 114000 in steps of 2000 is 14 values.
    spec.runs[1] = {StepRun(0xD0, 0xC3, 1, 88000, 114000, 2000), StepRun(0x80, 0xBF, 1, 120000, 183000, 1000)};
    spec.runs[2] = {StepRun(0x50, 0x41, 1, 170213, 245213, 5000), StepRun(0x00, 0x3F, 1, 250213, 313213, 1000)};
    spec.runs[3] = {StepRun(0x50, 0x41, 1, 40000, 115000, 5000), StepRun(0x00, 0x3F, 1, 120000, 183000, 1000)};
    const int link[12][2] = {{200, 0},   {400, 2},   {600, 4},   {800, 5},   {1000, 6},  {1200, 7},
                             {1400, 8},  {1600, 9},  {1800, 10}, {2000, 11}, {2200, 12}, {2400, 13}};
    // Each row of link is {MHz, code}, and Pair gets them code first. Code 0 is 200 MHz and code
    // 13 is 2400 MHz; codes 1 and 3 have no entry.
    for (const auto& pair : link) spec.runs[6].push_back(Pair(pair[1], pair[0]));
    // Item 7's values fall as the code rises: 0x41 is 1.150 V and 0x50 is 0.775 V.
    spec.runs[7] = {StepRun(0x41, 0x50, 1, 115000, 77500, 2500), StepRun(0x00, 0x2B, 1, 75000, 53500, 500)};
    spec.runs[8] = {StepRun(0x47, 0x41, 1, 75000, 105000, 5000), StepRun(0x00, 0x3F, 1, 110000, 173000, 1000)};

    spec.windows = {
        {{1, 5}, 4, 140000, 190000},
        {{2, 13}, 1, 106000, 173000},
        {{3, 14}, 2, 215200, 301200},
        {{4, 15}, 3, 85000, 170000},
        {{6, 16}, 7, 59500, 105000},
        {{7, 17}, 8, 95000, 150000, true, false},
    };
    spec.texts = {{0, "Nvidia"},       {2, "MCP61"},    {3, "Nvidia"},  {4, "MCP61"},
                  {5, "Fintek"},       {6, "F71889F"},  {8, "Base Clock"}, {13, "DRAM Voltage"},
                  {21, "CPU Fan"},     {22, "System Fan1"}, {34, "CPU"}, {35, "System"},
                  {37, "YES"}};
    spec.v5 = {0x23, 1000.0, 253.0, 47.0};
    spec.v12 = {0x24, 1000.0, 247.0, 20.0};
    spec.labelDefaults = {{17, 7}, {18, 8}};
    return spec;
}

NvidiaSpec Spec5102_2()
{
    NvidiaSpec spec = Spec5102();
    // Kind 5 has a window of its own: 1.725 V to 1.996 V, bounds inside.
    spec.windows.front().kinds = {1};
    spec.windows.push_back({{5}, 4, 172500, 199600, false, false});
    spec.texts.erase(37);
    return spec;
}

}  // namespace

}  // namespace nvidia

QB5102::QB5102(HardwareIo* pHardwareIo) : NvidiaBoard(pHardwareIo, nvidia::Spec5102()) { ConstructBoard("QB5102"); }

void QB5102::BuildList(int item)
{
    if (item != 4) {
        NvidiaBoard::BuildList(item);
        return;
    }
    // Codes wrap at 256, so entries 256 to 507 reuse codes 0 to 251. Values move 843 per entry
    // around 178800 at entry 200: entry 0 is 178800 − 200 × 843 = 10200, and entry 507 is 178800 +
    // 307 × 843 = 437601.
    for (int i = 0; i < 508; ++i) Append(4, i % 256, 178800 + (i - nvidia::kQb5102LevelCenter) * 843);
}

QB5102_2::QB5102_2(HardwareIo* pHardwareIo) : NvidiaBoard(pHardwareIo, nvidia::Spec5102_2())
{
    ConstructBoard("QB5102_2");
}

// Pins 2-5: 0, 1, 1, 0 is version 1; any other pattern version 2.
int QB5102_2::DetectBoardVersion()
{
    return StrapVersion({2, 3, 4, 5}, [](const std::vector<bool>& p) { return !p[0] && p[1] && p[2] && !p[3] ? 1 : 2; });
}

void QB5102_2::BuildList(int item)
{
    if (item != 4) {
        NvidiaBoard::BuildList(item);
        return;
    }
    // The straps are read here, once; the texts use that reading.
    const bool version1 = DetectBoardVersion() == 1;
    const int base = version1 ? 178800 : 180000;
    const int step = version1 ? 843 : 850;
    // Only codes 0 to 237 are listed, so no code repeats. On version 1, entry 237 is 178800 + 37 ×
    // 843 = 209991; on other versions it is 180000 + 37 × 850 = 211450.
    for (int i = 0; i < 238; ++i) Append(4, i, base + (i - nvidia::kQb5102LevelCenter) * step);
}

std::string QB5102_2::GetInfoString(int nIndex)
{
    const bool version1 = DetectBoardVersion() == 1;
    // Only texts 6 and 8 depend on the version, and version 2 gets an empty base-clock label.
    // Every other index uses the spec's texts.
    if (nIndex == 6) return version1 ? "F71889F" : "F71889ED";
    if (nIndex == 8) return version1 ? "Base Clock" : "";
    return NvidiaBoard::GetInfoString(nIndex);
}
