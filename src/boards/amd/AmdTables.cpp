/*
 * Builds the option lists and spec tables that several AMD boards share. The Add*Runs helpers fill
 * an OptionList through AddCodeRun with fixed linear formulas. SmbusItem, SioDramItem and
 * HtLinkSpeedItem make ItemSpec entries whose build callbacks run those helpers later against a
 * board. Rs780lSpec, VidBoardSpec and CpuGroupSpec assemble whole AmdSpec values. VidBoardSpec
 * starts from Rs780lSpec and then overwrites selected fields, so the base must be built first.
 */
#include "boards/amd/AmdTables.h"

#include <utility>

namespace amd {

void AddVidRuns(OptionList& list, int base)
{
    // The coarse run ends exactly at base: code 80 gives base - 6928 and code 64 gives base - 6928
    // + 433 x 16 = base.
    AddCodeRun(list, 80, 64, 1, [base](int code) { return base - 6928 + 433 * (80 - code); });
    // The multiplication happens before the integer division. Code 1 gives base + 100, code 3
    // gives base + 100 + 12200 / 62 = base + 296, and code 63 gives base + 6200.
    AddCodeRun(list, 1, 63, 2, [base](int code) { return base + 100 + 6100 * (code - 1) / 62; });
}

void AddNorthBridgeRuns(OptionList& list, int base)
{
    // Code 65 gives base and code 95 gives base + 30 x 250 = base + 7500.
    AddCodeRun(list, 65, 95, 1, [base](int code) { return base + 250 * (code - 65); });
}

void AddTwoRuns(OptionList& list, int first, int fine)
{
    // With the PLL's 170200, codes 80 down to 65 give 170200 up to 245200, then codes 0-63 give
    // 250200 up to 313200.
    AddCodeRun(list, 80, 65, 1, [first](int code) { return first + 5000 * (80 - code); });
    AddCodeRun(list, 0, 63, 1, [fine](int code) { return fine + 1000 * code; });
}

void AddPllRuns(OptionList& list) { AddTwoRuns(list, 170200, 250200); }
void AddDdrPhyRuns(OptionList& list) { AddTwoRuns(list, 40000, 120000); }
void AddChipsetRuns(OptionList& list) { AddTwoRuns(list, 100000, 180000); }

void AddDramRuns(OptionList& list)
{
    // Codes 143 down to 129 give 135000 up to 149000 (15 options), then codes 0-90 give 150000 up
    // to 240000 (91 options).
    AddCodeRun(list, 143, 129, 1, [](int code) { return 135000 + 1000 * (143 - code); });
    AddCodeRun(list, 0, 90, 1, [](int code) { return 150000 + 1000 * code; });
}

void AddReferenceRuns(OptionList& list)
{
    // Codes 135 down to 132 give 5000 up to 35000. Codes 60 down to 0 give 45000 rising to 75000.
    // Codes 65-80 give 77500 up to 115000.
    AddCodeRun(list, 135, 132, 1, [](int code) { return 5000 + 10000 * (135 - code); });
    AddCodeRun(list, 60, 0, 1, [](int code) { return 75000 - 500 * code; });
    AddCodeRun(list, 65, 80, 1, [](int code) { return 77500 + 2500 * (code - 65); });
}

// The default is code 0x00; specs that need another default overwrite defaultCode after this call,
// as CpuGroupSpec does with 0x80.
ItemSpec SmbusItem(std::uint8_t address, std::uint8_t command, std::function<void(AmdBoard&, OptionList&)> build)
{
    ItemSpec spec;
    spec.wire = Wire::Smbus;
    spec.address = address;
    spec.command = command;
    spec.defaultCode = 0x00;
    spec.build = std::move(build);
    return spec;
}

void UseThreeSuperIoFans(AmdSpec& spec)
{
    using enum FanPart;
    spec.fans[0] = {SuperIo, 0xA0, SuperIo, 0xA3, SuperIo, 0xA3};
    spec.fans[1] = {SuperIo, 0xB0, SuperIo, 0xB3, SuperIo, 0xB3};
    spec.fans[2] = {SuperIo, 0xC0, SuperIo, 0xC3, SuperIo, 0xC3};
}

void UsePhaseSwitches(AmdSpec& spec)
{
    // The three fans are set first, and then the LED, phase and power-saving fields are added on
    // top.
    UseThreeSuperIoFans(spec);
    spec.cpuLed = {5, 6};
    spec.ddrLed = {7, 1};
    spec.ledOutputEnable = true;
    spec.phase = PhaseForm::B;
    spec.phaseText = PhaseText::Form1;
    spec.phaseCountPin = {5, 7};
    spec.ddrPhasePin = {0, 2};
    spec.powerSavingPhases = true;
    spec.efficiencyCurve = true;
}

AmdSpec Rs780lSpec(const char* superIo)
{
    AmdSpec spec;
    spec.texts = {{0, "AMD"},    {1, "AMD7s"}, {2, "RS780L"},  {3, "AMD"},    {4, "SB710"},
                  {5, "Fintek"}, {6, superIo}, {8, "Base Clock"}, {13, "DRAM Voltage"}, {21, "CPU Fan"},
                  {34, "CPU"},   {35, "System"}};

    // Items 0 and 1 read the board's VIDs only when their build callback runs, so the option
    // values follow whichever processor the board reports at that point.
    spec.items[0] = SmbusItem(0x20, 2, [](AmdBoard& board, OptionList& list) { AddVidRuns(list, VidBase(board.CpuVid())); });
    spec.items[0].readMap = {{0x00, 0x40}};
    spec.items[1] = SmbusItem(0x20, 1, [](AmdBoard& board, OptionList& list) {
        AddNorthBridgeRuns(list, VidBase(board.NorthBridgeVid()));
    });
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    spec.items[2] = SmbusItem(0x60, 3, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[3] = SmbusItem(0x64, 1, [](AmdBoard&, OptionList& list) { AddDdrPhyRuns(list); });
    spec.items[4] = SmbusItem(0x50, 1, [](AmdBoard&, OptionList& list) { AddDramRuns(list); });
    spec.items[4].readMap = {{0x80, 0x00}};
    spec.items[7] = SmbusItem(0x62, 3, [](AmdBoard&, OptionList& list) { AddReferenceRuns(list); });
    spec.items[7].readMap = {{0x40, 0x00}};
    spec.items[8] = SmbusItem(0x64, 2, [](AmdBoard&, OptionList& list) { AddChipsetRuns(list); });
    spec.items[8].readMap = {{0x40, 0x00}};

    // The windows of items 0 and 1 compare but never warn: none here.
    spec.windows = {{{3, 14}, 2, 220200, 256200},
                    {{4, 15}, 3, 85000, 127000},
                    {{5}, 4, 149999, 170000},
                    {{6, 16}, 7, 72000, 90000},
                    {{7, 17}, 8, 150000, 186001}};

    spec.v5 = {0x25, 1000.0, 272, 47};
    spec.v12 = {0x26, 1000.0, 220, 20};
    spec.cpuTemperatureOffset = 5;
    using enum FanPart;
    // System fan 1 is counted on the second input and driven by the third duty register.
    spec.fans[0] = {SuperIo, 0xA0, SuperIo, 0xA3, SuperIo, 0xA3};
    // fans[2] keeps its default here, so only the CPU fan and one system fan are configured.
    spec.fans[1] = {SuperIo, 0xB0, SuperIo, 0xC3, SuperIo, 0xC3};
    spec.phase = PhaseForm::B;
    spec.phaseText = PhaseText::Form2;
    spec.mapFound = MapFound::No;
    spec.wispButtonOff = true;
    return spec;
}

ItemSpec SioDramItem()
{
    constexpr int kDramLevels = 508;
    ItemSpec item;
    item.wire = Wire::SioLevel;
    item.levelChannel = 2;
    item.defaultValue = 150000;
    item.build = [](AmdBoard&, OptionList& list) {
        // Values are pushed without codes, one per level. Level 0 gives 16666, level 200 gives
        // 450000 / 3 = 150000 (matching defaultValue), and level 507 gives 354666.
        for (int n = 0; n < kDramLevels; ++n) list.values.push_back((2000 * n + 50000) / 3);
    };
    return item;
}

void AddNorthBridge5122Runs(OptionList& list)
{
    // Codes 0-14 give 110300 up to 142500; code 15 then jumps to 146800 instead of continuing the
    // 2300 step.
    AddCodeRun(list, 0, 14, 1, [](int code) { return 110300 + 2300 * code; });
    list.Add(15, 146800);
}

ItemSpec HtLinkSpeedItem(int options)
{
    ItemSpec item;
    item.wire = Wire::HtLinkPci;
    item.mhz = true;
    item.build = [options](AmdBoard&, OptionList& list) {
        // Codes 1 and 3 are skipped. Option k always gets 200 x (k + 1), so code 4 gets 600 and
        // code 13 gets 2400. The k < 12 test keeps a larger options count inside the table.
        const std::uint8_t codes[12] = {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        for (int k = 0; k < options && k < 12; ++k) list.Add(codes[k], 200 * (k + 1));
    };
    return item;
}

void AddDram14Runs(OptionList& list, int codeStep)
{
    const int values[14] = {150000, 155000, 160000, 163000, 167000, 171000, 176000,
                            184000, 192000, 200000, 209000, 216000, 226000, 242000};
    // Codes are codeStep x k for k 0-13, so the last code is 13 x codeStep.
    for (int k = 0; k < 14; ++k) list.Add(static_cast<std::uint8_t>(codeStep * k), values[k]);
}

AmdSpec VidBoardSpec(const char* northBridge, const char* southBridge)
{
    // The base spec supplies items 0-3, 7 and 8 and the fan layout; the lines below replace texts
    // 1, 2 and 4, item 4, item 4's window, the two rails, the temperature offset and fans[1].
    AmdSpec spec = Rs780lSpec("F71889ED");
    spec.texts.erase(1);
    spec.texts[2] = northBridge;
    spec.texts[4] = southBridge;
    spec.items[4] = SioDramItem();
    spec.windows = {{{3, 14}, 2, 220200, 256200},
                    {{4, 15}, 3, 85000, 127000},
                    {{5}, 4, 144300, 190500},
                    {{6, 16}, 7, 72000, 90000},
                    {{7, 17}, 8, 150000, 186001}};
    spec.v5 = {0x23, 1000.0, 247, 47};
    spec.v12 = {0x22, 1000.0, 220, 20};
    spec.cpuTemperatureOffset = 0;
    using enum FanPart;
    spec.fans[1] = {SuperIo, 0xC0, SuperIo, 0xC3, SuperIo, 0xC3};
    return spec;
}

const CpuGroupRow& CpuGroupRowOf(AmdBoard& board)
{
    static constexpr CpuGroupRow kGroups[5] = {
        {74800, 104800, 82800, 144800},
        {87000, 117300, 95300, 157300},
        {82300, 112300, 90000, 152300},
        {74800, 104800, 82800, 144800},
        {81300, 111300, 89300, 151300},
    };
    // CpuGroupOf's result indexes a five-row table, so it must be 0-4. Rows 0 and 3 are identical.
    return kGroups[board.CpuGroupOf({{12, 14}, {18, 18}, {24, 24}})];
}

AmdSpec CpuGroupSpec()
{
    AmdSpec spec;
    spec.texts = {{0, "AMD"},          {3, "AMD"},          {5, "Fintek"}, {6, "F71889ED"}, {13, "DRAM Voltage"},
                  {21, "CPU Fan"},     {22, "System Fan1"}, {23, "System Fan2"}, {34, "CPU"}, {35, "System"}};
    spec.absentMaxIsEmpty = true;

    // The passed list is ignored; options go through the board's list 0. The coarse run covers 16
    // codes from first up to first + 30000 in 2000 steps, the pair at 0x80 is base + 2000, and the
    // fine run covers 63 codes from base + 3000 up to base + 65000.
    spec.items[0] = SmbusItem(0x20, 2, [](AmdBoard& board, OptionList&) {
        const CpuGroupRow& group = CpuGroupRowOf(board);
        board.AddOptionRange(0xD0, 0xC1, 1, group.first, group.first + 30000, 2000, 0);
        board.AddOptionPair(0x80, group.base + 2000, 0);
        board.AddOptionRange(0x81, 0xBF, 1, group.base + 3000, group.base + 65000, 1000, 0);
    });
    // 0x80 is the pair code, so the default sits between the coarse and fine runs.
    spec.items[0].defaultCode = 0x80;
    spec.items[1] = SmbusItem(0x20, 1, [](AmdBoard&, OptionList& list) {
        // Code 0xC0 gives 123500 and code 0xD0 gives 179800; the integer division truncates the
        // codes in between.
        AddCodeRun(list, 0xC0, 0xD0, 1, [](int code) { return 123500 + 56300 * (code - 0xC0) / 16; });
    });
    spec.items[1].defaultCode = 0xC0;
    spec.items[2] = SmbusItem(0x2A, 3, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[3] = SmbusItem(0x20, 3, [](AmdBoard&, OptionList& list) { AddDdrPhyRuns(list); });
    spec.items[4] = SioDramItem();
    spec.items[7] = SmbusItem(0x62, 3, [](AmdBoard&, OptionList& list) { AddReferenceRuns(list); });
    spec.items[7].readMap = {{0x40, 0x00}};
    spec.items[8] = SmbusItem(0x50, 1, [](AmdBoard&, OptionList& list) { AddChipsetRuns(list); });
    spec.items[8].readMap = {{0x40, 0x00}};

    spec.windows = {{{1}, 0, {}, {}, true},       {{2, 13}, 1, {}, 158600},   {{3, 14}, 2, 90100, 141100},
                    {{4, 15}, 3, 94600, 141600},  {{6, 16}, 7, 72000, 90000}, {{7, 17}, 8, {}, 208501},
                    {{18}, 5, 97800, 150800},     {{19}, 6, 98000, 150000}};
    spec.biosValues = {{238, 0}, {231, 1}, {232, 2}, {236, 2}, {234, 3}, {235, 4}};

    UseThreeSuperIoFans(spec);
    spec.fanSwapVersion = "2.";
    spec.cpuLed = {5, 6};
    spec.phase = PhaseForm::A;
    spec.psiByte = 0xAD;
    spec.phaseText = PhaseText::Form1;
    spec.mapFound = MapFound::Flag;
    return spec;
}

}  // namespace amd
