/*
 * Sets up board model 5123 and its "2." variant on Mcp61FanBoard. There, the item-4 DRAM voltage
 * list, its default and the system-temperature channel follow a version number read from the
 * baseboard version text. Spec5123 gives the fixed tables; Spec5123_2 copies them and changes
 * texts, monitor channels and the item-3 and item-4 windows. When item 4's list is built,
 * BuildList first applies the version through UseVersion. It then builds either a level list sized
 * by the constructor's count and step, or a 13-code nibble list. CpuWindow bounds items 0 and 1 by
 * the processor's VID on every call.
 */
#include "boards/nvidia/QB5123.h"

#include <cctype>
#include <cstdlib>

#include "board/SystemInfo.h"
#include "boards/shared/AmdCpu.h"

namespace nvidia {

namespace {

constexpr int kQb5123LevelCenter = 200;

// The CPU windows of items 0 and 1 by processor: outside at or beyond a bound.
struct CpuBounds {
    int low0, high0, low1, high1;
};
// An engineering sample uses these bounds whatever its VID, and kOtherVid covers VIDs that
// BoundsFor does not list. With INT_MIN as item 1's low, only the high bound can mark a real value
// outside.
constexpr CpuBounds kEngineeringSample{82800, 144800, INT_MIN, 148700};
constexpr CpuBounds kOtherVid{89300, 151300, INT_MIN, 148700};

CpuBounds BoundsFor(int vid)
{
    // VIDs 12 to 14 and VID 24 give the same item-0 bounds as QB5108's groups 'A' and 'B'.
    switch (vid) {
    case 12:
    case 13:
    case 14: return {119500, 172500, 99500, 152500};
    case 24: return {107000, 160000, 109500, 162500};
    case 32:
    case 33:
    case 34: return {94500, 147500, 92000, 145000};
    default: return kOtherVid;
    }
}

// The list shared by items 5 and 8: 0.85 V to 1.83 V.
std::vector<OptionRun> LowRailRuns()
{
    // Code 0 is 1.200 V, between two step runs. Codes 71 down to 65 give 0.85 V to 1.15 V in 50 mV
    // steps, and codes 1 to 63 give 1.21 V to 1.83 V in 10 mV steps.
    return {StepRun(71, 65, 1, 85000, 115000, 5000), Pair(0, 120000), StepRun(1, 63, 1, 121000, 183000, 1000)};
}

}  // namespace

// strtol skips leading whitespace, reads base-10 digits and stops at the first other character. So
// "2.0" gives 2, and text with no leading number gives 0.
int LeadingInteger(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

NvidiaSpec Spec5123()
{
    NvidiaSpec spec;
    auto& items = spec.items;
    items[0] = SmbusItem(0x60, 2, 0);
    items[0].substitutions = {{0x40, 0x00}};
    items[0].retryBelow = true;
    items[1] = SmbusItem(0x50, 1, 1);
    items[1].readMask = 0x0F;
    items[1].write = ItemWrite::LowNibble;
    items[2] = SmbusItem(0x60, 3, 2);
    items[3] = SmbusItem(0x64, 1, 3);
    items[4] = SmbusItem(0x50, 1, 4);  // settled by the board version
    items[5] = SmbusItem(0x64, 3, 5);
    items[5].textAtIndex = true;
    items[6] = SmbusItem(0x62, 2, 6);
    items[6].readsCode = true;
    items[6].textAtIndex = true;
    items[7] = SmbusItem(0x62, 3, 7);
    items[7].substitutions = {{0x40, 0x00}};
    items[8] = SmbusItem(0x64, 2, 8);
    items[8].substitutions = {{0x40, 0x00}};
    items[9] = ListOnly(7);
    items[10] = ListOnly(7);

    // These are QB5108's item-0 runs for its shared last group (starts 91500, 119500, 123500,
    // 127500), written in decimal: 208 is 0xD0, 195 is 0xC3, and 80 is 0x50.
    spec.runs[0] = {StepRun(208, 195, 1, 91500, 117500, 2000), AlternatingRun(80, 65, 119500, 200, 300),
                    StepRun(0, 62, 2, 123500, 126600, 100), StepRun(132, 191, 1, 127500, 186500, 1000)};
    // Item 1's codes stay in the low nibble its mask keeps. Codes 0 to 11 run from 1.225 V to
    // 1.500 V, then 12 and 13 are 1.550 V and 1.575 V.
    spec.runs[1] = {StepRun(0, 11, 1, 122500, 150000, 2500), Pair(12, 155000), Pair(13, 157500)};
    spec.runs[2] = {StepRun(79, 65, 1, 175200, 245200, 5000), StepRun(0, 63, 1, 250200, 313200, 1000)};
    spec.runs[3] = {StepRun(70, 65, 1, 90000, 115000, 5000), Pair(0, 120000), StepRun(1, 63, 1, 121000, 183000, 1000)};
    spec.runs[5] = LowRailRuns();
    spec.runs[6] = {StepRun(71, 65, 1, 92000, 122000, 5000), Pair(0, 127000), StepRun(1, 63, 1, 128000, 190000, 1000)};
    // Item 7's codes 31 down to 1 give 0.647 V to 0.797 V, code 0 is 0.802 V, and codes 65 to 73
    // rise to 1.027 V.
    spec.runs[7] = {StepRun(31, 1, 1, 64700, 79700, 500), Pair(0, 80200), StepRun(65, 73, 1, 82700, 102700, 2500)};
    spec.runs[8] = LowRailRuns();

    spec.windows = {
        {{3, 14}, 2, 210200, 288200},
        {{4, 15}, 3, 105000, 154000},
        {{5}, 4, 144300, 179600, false, false},
        {{6, 16}, 7, 68700, 97700},
        {{7, 17}, 8, 100000, 145000},
        {{18}, 5, 115000, 155000},
        {{19}, 6, 112000, 162000},
    };
    spec.texts = {{0, "Nvidia"},        {1, "AMD7s"},       {2, "MCP61D"},      {3, "Nvidia"},
                  {4, "MCP61D"},        {5, "Fintek"},      {6, "F71889F"},     {8, "Base Clock"},
                  {9, "CPU VCore"},     {10, "NB voltage"}, {13, "DRAM Voltage"}, {21, "CPU Fan"},
                  {22, "System Fan1"},  {23, "System Fan2"}, {34, "CPU"},        {35, "System"}};
    spec.v3 = {0x27, 999.0, 2.0, 1.0};
    spec.v5 = {0x23, 1000.0, 224.0, 43.0};
    spec.v12 = {0x22, 1000.0, 244.0, 20.0};
    spec.fanController = true;
    spec.leds = Leds::CpuOnPort5Bit6;
    spec.phases = PhaseControl::Settable;
    spec.powerTexts = true;
    spec.biosMapReported = true;
    spec.profileMask = Mcp61ProfileMask();
    spec.biosValues = {{231, 1, 0xC0, 0}, {232, 2}, {234, 3}, {235, 4, 0x40, 0}, {236, 2}, {238, 0}};
    spec.labelDefaults = {{17, 7}, {18, 8}};
    return spec;
}

Mcp61FanBoard::Mcp61FanBoard(HardwareIo* pHardwareIo, NvidiaSpec spec, int levelCount, int levelStep)
    : NvidiaBoard(pHardwareIo, std::move(spec)), m_nLevelCount(levelCount), m_nLevelStep(levelStep)
{
}

int Mcp61FanBoard::DetectBoardVersion()
{
    SystemInfo info;
    // The baseboard text is read again on every call. "2.x" gives version 2, and text with no
    // leading number gives 0.
    return LeadingInteger(info.GetBaseboardVersion());
}

void Mcp61FanBoard::UseVersion(int version)
{
    ItemSpec& item4 = Item(4);
    // Version 2 moves item 4 to the Super I/O level with a 1.500 V default. Any other version
    // keeps the SMBus item but reads and writes only its high nibble, with a 1.900 V default.
    if (version == 2) {
        item4.hw = ItemHw::SioLevel2;
        item4.write = ItemWrite::Level;
        item4.biosItem = 4;
        item4.defaultBy = DefaultBy::Value;
        item4.defaultArg = 150000;
    } else {
        item4.readMask = 0xF0;
        item4.write = ItemWrite::HighNibble;
        item4.defaultBy = DefaultBy::Value;
        item4.defaultArg = 190000;
    }
    // Only version 1 uses channel 0x76; versions 0, 2 and any other use 0x74.
    Spec().systemTemperature = version == 1 ? 0x76 : 0x74;
}

// The version is known before the lists are built (the construction template
// reads it first for these classes); item 4's list and everything else that
// depends on it are settled here, once.
void Mcp61FanBoard::BuildList(int item)
{
    if (item != 4) {
        NvidiaBoard::BuildList(item);
        return;
    }
    // The version is applied before anything is appended, so item 4's hardware and write mode
    // match the list built below.
    UseVersion(m_nBoardVersion);
    if (m_nBoardVersion == 2) {
        // Entry 200 is 90000 × 5 / 3 = 150000, the version-2 default, whatever the step. With
        // QB5123's step of 400, entry 0 is 10000 × 5 / 3 = 16666 and entry 507 is 212800 × 5 / 3 =
        // 354666. Each value is multiplied by 5 before the integer division.
        for (int i = 0; i < m_nLevelCount; ++i) AppendValue(4, ((i - kQb5123LevelCenter) * m_nLevelStep + 90000) * 5 / 3);
    } else {
        // Codes 0x00 to 0xC0 in steps of 0x10 give 13 values 50 mV apart from 1.900 V, so code
        // 0x00 carries the default.
        AppendRuns(4, {StepRun(0x00, 0xC0, 0x10, 190000, 250000, 5000)});
    }
}

bool Mcp61FanBoard::CpuWindow(int nKind, int nIndex, bool& outside)
{
    const bool item0 = nKind == 1;
    // Kind 1 checks item 0, kinds 2 and 13 check item 1, and any other kind returns false.
    if (!item0 && nKind != 2 && nKind != 13) return false;
    int v = 0;
    if (!OptionValue(item0 ? 0 : 1, nIndex, v)) {
        outside = false;
        return true;
    }
    const int vid = amd_cpu::CurrentVid(CofvidLow());
    const CpuBounds bounds = amd_cpu::IsEngineeringSampleCpu() ? kEngineeringSample : BoundsFor(vid);
    const int low = item0 ? bounds.low0 : bounds.low1;
    const int high = item0 ? bounds.high0 : bounds.high1;
    // Both bounds count as outside. With VID 24, item 1 is outside at or below 109500 or at or
    // above 162500.
    outside = v <= low || v >= high;
    return true;
}

}  // namespace nvidia

// Uses 508 levels at a step of 400 for the version-2 item-4 list.
QB5123::QB5123(HardwareIo* pHardwareIo) : Mcp61FanBoard(pHardwareIo, nvidia::Spec5123(), 508, 400)
{
    ConstructBoard("QB5123");
}

void QB5123::UseVersion(int version)
{
    Mcp61FanBoard::UseVersion(version);
    auto& spec = Spec();
    if (version == 2) {
        // Version 2 drops texts 8, 9 and 10, as Spec5123_2 always does.
        for (int index : {8, 9, 10}) spec.texts.erase(index);
    } else {
        // Outside version 2 every DRAM voltage is recommended.
        std::erase_if(spec.windows, [](const nvidia::Window& window) { return window.item == 4; });
    }
}

namespace {

nvidia::NvidiaSpec Spec5123_2()
{
    nvidia::NvidiaSpec spec = nvidia::Spec5123();
    spec.texts[2] = "MCP61";
    spec.texts[4] = "MCP61";
    spec.texts[6] = "F71889ED";
    for (int index : {8, 9, 10}) spec.texts.erase(index);
    spec.v12 = {0x24, 1000.0, 244.0, 20.0};
    spec.v5 = {0x23, 1000.0, 224.0, 41.0};
    for (nvidia::Window& window : spec.windows) {
        // Items 3 and 4 share one window here: 1.500 V is inside, and 1.905 V and above are
        // outside.
        if (window.item == 3 || window.item == 4) {
            window.low = 150000;
            window.lowOutside = false;
            window.high = 190500;
            window.highOutside = true;
        }
    }
    return spec;
}

}  // namespace

// Uses 271 levels at a step of 430, so the last entry is (70 × 430 + 90000) × 5 / 3 = 200166.
QB5123_2::QB5123_2(HardwareIo* pHardwareIo) : Mcp61FanBoard(pHardwareIo, Spec5123_2(), 271, 430)
{
    ConstructBoard("QB5123_2");
}
