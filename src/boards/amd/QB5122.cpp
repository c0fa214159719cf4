/*
 * Builds board model 5122's item table for the hardware version named by the baseboard version
 * text. VersionOf maps the text to Five, Three or Other. Spec5122 fills items 0-6 with the
 * matching per-version function, then adds items 7 and 8, their windows and the settings all
 * versions share. The constructor decides the version twice, once for the base class's spec and
 * once for m_version, while DetectBoardVersion and GetInfoString search the raw text again. Item
 * 5's list and the parallel multiplier and divider vectors both come from Frequencies(), and
 * ReadItem5Value matches them by their shared index.
 */
#include "boards/amd/QB5122.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "board/SystemInfo.h"
#include "boards/amd/AmdTables.h"
#include "hw/HardwareIo.h"
#include "hw/superio/SuperIO.h"
#include "platform/driver/BoardWrites.h"

namespace amd {

namespace {

using Version = QB5122::Version;

// The chipset's memory-clock registers, read as ten bytes from physical memory by ReadItem5Value.
constexpr std::uint32_t kFrequencyRegisters = 0xFED15110;

// The processor groups of version 5: 0 engineering sample, 1 VID 12-14,
// 2 VID 24, 3 any other VID.
int Group5(AmdBoard& board) { return board.CpuGroupOf({{12, 14}, {24, 24}}); }

// Item 0 of version 5 per group: the coarse run's first value, code 0x80's
// value and the fine run's first value; then the item-0 window and item 1's
// base and upper bound.
struct Group5Row {
    int first;
    int nominal;
    int fine;
    int low;
    int high;
    int item1Base;
    int item1High;
};
constexpr Group5Row kGroups5[4] = {
    {74800, 106800, 107800, 82800, 144800, 131000, 148700},
    {87000, 119300, 120300, 95300, 157300, 121000, 156200},
    {74800, 106800, 107800, 82800, 144800, 131000, 166200},
    {81300, 113300, 114300, 89300, 151300, 113500, 148700},
};

// Item 0 of version 3 from 0x00 up: the voltage each code holds.
constexpr std::pair<int, std::uint8_t> kFixed3[] = {
    {122600, 0},  {122700, 2},  {122700, 3},  {122800, 4},  {122800, 5},  {122900, 6},  {122900, 7},
    {123000, 8},  {123000, 9},  {123100, 10}, {123100, 11}, {123200, 12}, {123200, 13}, {123300, 14},
    {123300, 15}, {123400, 16}, {123400, 17}, {123500, 18}, {123600, 19}, {123600, 20}, {123700, 21},
    {123700, 22}, {123800, 23}, {123800, 24}, {123900, 25}, {124000, 26}, {124000, 27}, {124100, 28},
    {124100, 29}, {124200, 30}, {124300, 31}, {124300, 32}, {124400, 33}, {124400, 34}, {124500, 35},
    {124500, 36}, {124600, 37}, {124600, 38}, {124700, 39}, {124700, 40}, {124800, 41}, {124800, 42},
    {124900, 43}, {124900, 44}, {125000, 45}, {125100, 46}, {125100, 47}, {125200, 48}, {125200, 49},
    {125300, 50}, {125400, 51}, {125400, 52}, {125500, 53}, {125500, 54}, {125600, 55}, {125600, 56},
    {125700, 57}, {125700, 58}, {125800, 59}, {125900, 60}, {125900, 61}, {126000, 62}, {126000, 63},
};

constexpr int kSbVoltages3[16] = {109500, 111500, 113800, 116000, 118300, 120500, 122600, 125000,
                                  127000, 129300, 131400, 133700, 136000, 138300, 140400, 142500};

// The memory clock's multiplier M and divider exponent D, in list order.
struct Frequency {
    std::uint8_t multiplier;
    std::uint8_t divider;
};
std::vector<Frequency> Frequencies()
{
    std::vector<Frequency> entries = {{32, 3}};
    // After {32, 3} the list grows in divider order: five multipliers 20-36 by 4 at D = 2, nine
    // multipliers 20-36 by 2 at D = 1, and twenty-two multipliers 19-40 at D = 0. That makes 37
    // entries in all.
    for (int m = 20; m <= 36; m += 4) entries.push_back({static_cast<std::uint8_t>(m), 2});
    for (int m = 20; m <= 36; m += 2) entries.push_back({static_cast<std::uint8_t>(m), 1});
    for (int m = 19; m <= 40; ++m) entries.push_back({static_cast<std::uint8_t>(m), 0});
    return entries;
}
// The clock is 100 x M / (3 x 2^D) MHz, rounded: {32, 3} gives 3200 / 24 = 133, {20, 2} gives 2000
// / 12 = 167 and {40, 0} gives 1333.
int FrequencyMHz(const Frequency& f) { return static_cast<int>(std::lround(100.0 * f.multiplier / (3.0 * (1 << f.divider)))); }

ItemSpec FrequencyItem()
{
    ItemSpec item;
    item.wire = Wire::Board;
    item.mhz = true;
    item.build = [](AmdBoard&, OptionList& list) {
        // Only values are pushed, in Frequencies() order, so list index i matches entry i of the
        // constructor's multiplier and divider vectors.
        for (const Frequency& f : Frequencies()) list.values.push_back(FrequencyMHz(f));
    };
    return item;
}

void Version5Items(AmdSpec& spec)
{
    spec.items[0] = SmbusItem(0x20, 2, [](AmdBoard& board, OptionList& list) {
        // The group is looked up each time the list is built. For group 1, codes 0xD0 down to 0xC1
        // hold 87000 to 117000 in 2000 steps. Code 0x80 holds 119300, and codes 0x81-0xBF rise by
        // 1000 from 120300 to 182300.
        const Group5Row& g = kGroups5[Group5(board)];
        AddCodeRun(list, 0xD0, 0xC1, 1, [&g](int code) { return g.first + 2000 * (0xD0 - code); });
        list.Add(0x80, g.nominal);
        AddCodeRun(list, 0x81, 0xBF, 1, [&g](int code) { return g.fine + 1000 * (code - 0x81); });
    });
    spec.items[0].defaultCode = 0x80;
    spec.items[1] = SmbusItem(0x20, 1, [](AmdBoard& board, OptionList& list) {
        const int base = kGroups5[Group5(board)].item1Base;
        // Sixteen codes 3500 apart: for group 0, code 0xC0 holds 131000 and code 0xCF holds
        // 183500.
        AddCodeRun(list, 0xC0, 0xCF, 1, [base](int code) { return base + 3500 * (code - 0xC0); });
    });
    spec.items[1].defaultCode = 0xC0;
    // Three lists of a coarse run down to 0x41, code 0 and a fine run 0x01-0x3F.
    auto threeRuns = [](int top, int coarse, int nominal) {
        return [top, coarse, nominal](AmdBoard&, OptionList& list) {
            AddCodeRun(list, top, 0x41, 1, [top, coarse](int code) { return coarse + 5000 * (top - code); });
            list.Add(0x00, nominal);
            AddCodeRun(list, 0x01, 0x3F, 1, [nominal](int code) { return nominal + 1000 * code; });
        };
    };
    spec.items[2] = SmbusItem(0x2A, 3, threeRuns(0x48, 70100, 110100));
    spec.items[3] = SmbusItem(0x20, 3, threeRuns(0x46, 79600, 119600));
    spec.items[4] = SioDramItem();
    spec.items[5] = SmbusItem(0x2A, 2, threeRuns(0x48, 82800, 122800));
    spec.items[5].textByIndex = true;
    spec.items[6] = SmbusItem(0x2A, 1, threeRuns(0x46, 93000, 123000));
    spec.items[6].readsCode = true;
    spec.items[6].textByIndex = true;

    spec.windows = {{{1}, 0, {}, {}, true},        {{2, 13}, 1, {}, {}, true},  {{3, 14}, 2, 90100, 141100},
                    {{4, 15}, 3, 94600, 141600},   {{5}, 4, 133000, 190000},    {{18}, 5, 97800, 150800},
                    {{19}, 6, 98000, 150000}};
    spec.biosValues = {{231, 1, 0xC0}, {232, 2}, {234, 3}, {235, 4, 0x40}, {236, 2}, {238, 0}};
    spec.v5 = {0x23, 1000.0, 247, 47};
    spec.v12 = {0x22, 1000.0, 220, 20};
}

void Version3Items(AmdSpec& spec)
{
    spec.items[0] = SmbusItem(0x20, 2, [](AmdBoard& board, OptionList& list) {
        // Bits 9-15 of P-state 0's low word are the VID; with VID 10, b3 = 137600 - 12500 =
        // 125100.
        const int vid = static_cast<int>((board.MsrLow(amd_cpu::kPstate0Msr) & 0xFE00) >> 9);
        const int b3 = 137600 - 1250 * vid;
        // Codes 0xD0 down to 0xC3 run from b3 - 35200 to b3 - 6600 in 2200 steps.
        AddCodeRun(list, 0xD0, 0xC3, 1, [b3](int code) { return b3 - 35200 + 2200 * (0xD0 - code); });
        // The product is divided after multiplying, so the 15 steps are uneven: 0x4E is b3 - 4400
        // + 292, and 0x41 ends at b3 - 300.
        AddCodeRun(list, 0x4F, 0x41, 1, [b3](int code) { return b3 - 4400 + 4100 * (0x4F - code) / 14; });
        // kFixed3 holds value-code pairs, so the binding swaps them for Add. Codes 0 and 2-63 get
        // fixed values whatever the VID, and code 1 gets none.
        for (const auto& [value, code] : kFixed3) list.Add(code, value);
        AddCodeRun(list, 0x84, 0xBF, 1, [b3](int code) { return b3 + 4400 + 1100 * (code - 0x84); });
    });
    spec.items[0].readMap = {{0x40, 0x00}};
    spec.items[0].mapOnlyWhenAbsent = true;
    spec.items[1] = SmbusItem(0x20, 1, [](AmdBoard&, OptionList& list) {
        const int coarse[7] = {99100, 100900, 102600, 104300, 106000, 107700, 109400};
        // Codes 0x8A down to 0x84 take the seven coarse values in turn.
        for (int k = 0; k < 7; ++k) list.Add(static_cast<std::uint8_t>(0x8A - k), coarse[k]);
        // Descending codes: 0x36 holds 110800, and each lower code adds 100, reaching 116200 at
        // 0x00.
        AddCodeRun(list, 0x36, 0x00, 1, [](int code) { return 110800 + 100 * (0x36 - code); });
        AddCodeRun(list, 0x41, 0x52, 1, [](int code) { return 116200 + 400 * (code - 0x41); });
        AddCodeRun(list, 0xC3, 0xD0, 1, [](int code) { return 126400 + 3400 * (code - 0xC3); });
    });
    spec.items[2] = SmbusItem(0x50, 2, [](AmdBoard&, OptionList& list) {
        // Multiplication comes first: code 1 gives 109400 + 31900 / 15 = 111526, and code 15 gives
        // 141300.
        AddCodeRun(list, 0, 15, 1, [](int code) { return 109400 + 31900 * code / 15; });
    });
    spec.items[3] = SmbusItem(0x50, 1, [](AmdBoard&, OptionList& list) {
        // A table lookup: code n takes kSbVoltages3[n], carried on the register's low nibble.
        for (int code = 0; code < 16; ++code) list.Add(static_cast<std::uint8_t>(code), kSbVoltages3[code]);
    });
    spec.items[3].wire = Wire::LowNibble;
    spec.items[4] = SmbusItem(0x20, 3, [](AmdBoard&, OptionList& list) {
        // Codes 0x44 down to 0x41 span 84300 to 131500 in thirds of 47200. Code 0 holds 147300,
        // and codes 1-0x23 rise to 257500.
        AddCodeRun(list, 0x44, 0x41, 1, [](int code) { return 84300 + 47200 * (0x44 - code) / 3; });
        list.Add(0x00, 147300);
        AddCodeRun(list, 0x01, 0x23, 1, [](int code) { return 150400 + 107100 * (code - 1) / 34; });
    });
    spec.items[4].defaultCode = 1;
    spec.items[5] = FrequencyItem();
    spec.items[6] = SmbusItem(0x50, 2, [](AmdBoard&, OptionList& list) {
        AddCodeRun(list, 0, 15, 1, [](int code) { return 118600 + 37400 * code / 15; });
    });
    spec.items[6].readsCode = true;
    spec.items[6].textByIndex = true;

    spec.windows = {{{1}, 0, 121100, 138000},  {{2, 13}, 1, 115600, 119000}, {{3, 14}, 2, {}, 122000},
                    {{4, 15}, 3, {}, 129300},  {{5}, 4, {}, 166000},          {{19}, 6, {}, 133500}};
}

void OtherItems(AmdSpec& spec)
{
    spec.items[0] = SmbusItem(0x20, 2, [](AmdBoard& board, OptionList& list) {
        const int b1 = VidBase(board.CpuVid());
        // b1 is the VID base. Codes 0x50 down to 0x40 climb 450 a step from b1 - 7200 to b1, and
        // codes 0x02-0x3F go on from b1 + 100 to b1 + 6100.
        AddCodeRun(list, 0x50, 0x40, 1, [b1](int code) { return b1 - 7200 + 450 * (0x50 - code); });
        AddCodeRun(list, 0x02, 0x3F, 1, [b1](int code) { return b1 + 100 + 6000 * (code - 2) / 61; });
    });
    spec.items[0].readMap = {{0x40, 0x00}};
    spec.items[0].mapOnlyWhenAbsent = true;
    spec.items[1] = SmbusItem(0x60, 2, [](AmdBoard&, OptionList& list) {
        AddCodeRun(list, 0x50, 0x41, 1, [](int code) { return 116000 + 3700 * (0x50 - code) / 15; });
        // Step 2 keeps only even codes, and code / 2 makes each one add 100, from 120000 at 0x00
        // to 123100 at 0x3E.
        AddCodeRun(list, 0x00, 0x3E, 2, [](int code) { return 120000 + 100 * (code / 2); });
        AddCodeRun(list, 0x84, 0xBF, 1, [](int code) { return 124000 + 1000 * (code - 0x84); });
    });
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    spec.items[2] = SmbusItem(0x60, 3, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[3] = SmbusItem(0x64, 1, [](AmdBoard&, OptionList& list) { AddDdrPhyRuns(list); });
    spec.items[4] = SmbusItem(0x20, 3, [](AmdBoard&, OptionList& list) {
        // Code 1 holds 150200 and code 34 holds 250500, with truncated steps between.
        AddCodeRun(list, 1, 34, 1, [](int code) { return 150200 + 100300 * (code - 1) / 33; });
    });
    spec.items[4].defaultCode = 1;
    spec.items[5] = FrequencyItem();
    spec.items[6] = HtLinkSpeedItem();

    spec.windows = {{{2, 13}, 1, 118500, 120300}, {{3, 14}, 2, 220200, 256200}, {{4, 15}, 3, 85000, 127000},
                    {{5}, 4, 144300, 162000}};
}

AmdSpec Spec5122(Version version)
{
    AmdSpec spec;
    switch (version) {
    case Version::Five: Version5Items(spec); break;
    case Version::Three: Version3Items(spec); break;
    case Version::Other: OtherItems(spec); break;
    }
    // Version 5 sets its BIOS values and supply readings in Version5Items, so only the other
    // versions get these, after the switch.
    if (version != Version::Five) {
        spec.biosValues = {{235, 4, 0x40}, {236, 8, 0x40}};
        spec.v5 = {0x23, 1000.0, 57, 10};
        spec.v12 = {0x22, 1000.0, 221, 20};
    }
    spec.items[7] = SmbusItem(0x62, 3, [](AmdBoard&, OptionList& list) { AddReferenceRuns(list); });
    // Both read back what was last written, a converter at code 0 reading
    // 0x40, so the page shows the voltage the board runs at, not 0.000 V.
    spec.items[7].readMap = {{0x40, 0x00}};
    spec.items[8] = SmbusItem(0x50, 1, [](AmdBoard&, OptionList& list) { AddNorthBridge5122Runs(list); });
    spec.items[8].readMap = {{0x40, 0x00}};
    // Appended rather than assigned, so the windows set by the per-version function above stay in
    // place.
    spec.windows.push_back({{6, 16}, 7, 72000, 90000});
    spec.windows.push_back({{7, 17}, 8, {}, 208501});

    UseThreeSuperIoFans(spec);
    // System fans 1 and 2 are counted the other way round on the "1." boards.
    spec.fanSwapVersion = "1.";
    spec.cpuLed = {5, 6};
    spec.phase = PhaseForm::A;
    spec.phaseText = PhaseText::Form1;
    spec.mapFound = MapFound::Flag;
    spec.wispSwitch = true;
    return spec;
}

// The profile masks: version 5's, then where the other versions differ.
const std::vector<MaskRange> kMask5 = {
    {0x10, 0x2D, 0xFF}, {0x37, 0x3D, 0xFF}, {0x40, 0x57, 0xFF}, {0x5A, 0x5D, 0xFF}, {0x61, 0x6E, 0xFF},
    {0x70, 0x74, 0xFF}, {0x76, 0x76, 0xFF}, {0x78, 0x7B, 0xFF}, {0x80, 0x8F, 0xFF}, {0x91, 0xE2, 0xFF},
    {0xE4, 0xE7, 0xFF}, {0xE9, 0xF9, 0xFF}, {0xFA, 0xFA, 0x1F}};
const std::vector<MaskRange> kMaskOther = {
    {0x10, 0x2D, 0xFF}, {0x37, 0x3D, 0xFF}, {0x40, 0x57, 0xFF}, {0x5A, 0x5D, 0xFF}, {0x61, 0x6E, 0xFF},
    {0x70, 0x74, 0xFF}, {0x76, 0x76, 0xFF}, {0x78, 0x7B, 0xFF}, {0x80, 0xE2, 0xFF}, {0xE4, 0xE7, 0xFF},
    {0xE9, 0xF2, 0xFF}, {0xF3, 0xF3, 0x7F}};

}  // namespace

}  // namespace amd

QB5122::Version QB5122::VersionOf(const std::string& text)
{
    // The rule the driver's helper serves this class's chips by.
    const std::string version = platform::driver::SmbusBoardVersion("QB5122", text);
    // Only the exact results "5" and "3" pick their versions; every other result is Other.
    if (version == "5") return Version::Five;
    if (version == "3") return Version::Three;
    return Version::Other;
}

std::string QB5122::BaseboardVersion()
{
    SystemInfo info;
    return info.GetBaseboardVersion();
}

// The base class is built before m_version, so the spec cannot use the member, and the version is
// worked out a second time for it.
QB5122::QB5122(HardwareIo* pHardwareIo)
    : AmdBoard(pHardwareIo, amd::Spec5122(VersionOf(BaseboardVersion()))), m_version(VersionOf(BaseboardVersion()))
{
    // Version 5 reads item 5 through the base class, so only the other versions need the vectors
    // that ReadItem5Value matches against.
    if (m_version != Version::Five) {
        for (const amd::Frequency& f : amd::Frequencies()) {
            m_vecItem5Mult.push_back(f.multiplier);
            m_vecItem5Div.push_back(f.divider);
        }
    }
    Construct(board::BoardClassOf("QB5122"), [this] { BuildItem8Options(); });
}

// Any text containing "5." is version 5, and every other text, "3." included, reports 1;
// FillProfileMask picks its mask by this result.
int QB5122::DetectBoardVersion() { return BaseboardVersion().find("5.") != std::string::npos ? 5 : 1; }

std::string QB5122::GetInfoString(int nIndex)
{
    enum { V5, V1, V3, Other } column = Other;
    const std::string text = BaseboardVersion();
    // The tests run in order, so a text containing both "5." and "1." goes to the V5 column, and a
    // text with none of the three goes to Other.
    if (text.find("5.") != std::string::npos)
        column = V5;
    else if (text.find("1.") != std::string::npos)
        column = V1;
    else if (text.find("3.") != std::string::npos)
        column = V3;
    switch (nIndex) {
    case 0:
    case 3: return "AMD";
    case 2: return column == V1 ? "770" : "870";
    case 4: return column == V5 || column == V1 ? "SB710" : "SB850";
    case 5: return "Fintek";
    case 6: return column == V1 ? "F71889F" : "F71889ED";
    case 8: return "Base Clock";
    case 9: return "CPU VCore";
    case 10: return column == Other ? "" : "CPU NB";
    case 11: return column == Other ? "" : "NB Voltage";
    case 12:
        switch (column) {
        case V5: return "CPU DDR-PHY";
        case V1: return "SB Voltatge";
        case V3: return "SB Voltage";
        case Other: return "";
        }
        // Not reached while the inner switch covers every column; it keeps every path returning a
        // value.
        return "";
    case 13: return "DRAM Voltage";
    case 14: return column == Other ? "DDR VREF / NB" : "";
    case 15: return column == V5 ? "SB Voltage" : column == V1 ? "HT Link Voltage" : "";
    case 16: return column == V5 || column == V3 ? "HT Link Volgate" : column == Other ? "HT Link Speed" : "";
    case 18: return column == Other ? "NB Voltage" : "";
    case 21: return "CPU Fan";
    case 22: return "System Fan1";
    case 23: return "System Fan2";
    case 26: return column == V1 ? "" : "CPU";
    case 32: return column == V3 || column == Other ? "LED" : "";
    case 34: return "CPU";
    case 35: return "System";
    case 37: return column == V1 ? "yes" : "";
    default: return "";
    }
}

int QB5122::ReadItem5Value()
{
    if (m_version == Version::Five) return AmdBoard::ReadItem5Value();
    // Each read works on its own copy: a page's worker and the GUI thread both
    // read the item. A failed read leaves the copy zeroed, which no entry matches.
    std::array<std::uint8_t, 10> regs{};
    if (m_pHardwareIo->ReadPhysicalMemory(amd::kFrequencyRegisters, regs.data(), 10, 1) == 0) regs.fill(0);
    // Byte 1's high nibble is the divider exponent D and byte 2's low seven bits are the
    // multiplier M. Bytes 0x20 and 0x18 give D = 2 and M = 24, which matches the entry shown as
    // 200 MHz.
    const int divider = (regs[1] & 0xF0) >> 4;
    const int multiplier = regs[2] & 0x7F;
    const amd::OptionList& list = ItemList(5);
    // The loop stops at the shorter of the vectors and the list, and the method returns 0 when no
    // pair matches.
    for (std::size_t i = 0; i < m_vecItem5Mult.size() && i < list.values.size(); ++i)
        if (m_vecItem5Div[i] == divider && m_vecItem5Mult[i] == multiplier) return list.values[i];
    return 0;
}

bool QB5122::FillProfileMask()
{
    // The mask is chosen on each fill from the baseboard text, before the base class applies it.
    m_spec.profileMask = DetectBoardVersion() == 5 ? amd::kMask5 : amd::kMaskOther;
    return AmdBoard::FillProfileMask();
}

bool QB5122::IsOCWispButtonOff()
{
    if (m_nBoardVersion != 5) return true;
    return m_pSuperIO->GetGpioPinState0(2);
}

bool QB5122::ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high)
{
    // Both windows come from the processor's group row: group 1 gives item 0 a window of
    // 95300-157300 and item 1 an upper bound of 156200.
    const amd::Group5Row& g = amd::kGroups5[amd::Group5(*this)];
    if (item == 0) {
        low = g.low;
        high = g.high;
        return true;
    }
    if (item == 1) {
        // Item 1 sets only the upper bound; low keeps whatever the caller passed in.
        high = g.item1High;
        return true;
    }
    return false;
}
