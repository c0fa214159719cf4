/*
 * Defines the QB5107 board. Spec5107 builds the AmdSpec that the constructor passes to AmdBoard,
 * and CpuGroup picks one of five processor groups from the VID ranges 12-14, 24 and 32-34. Items 0
 * and 1 build their options per group from kItem0 and kItem1 through the board's AddOptionRange
 * and AddOptionPair. ComputedWindow answers the windows of those two items from the per-group
 * window tables. All four tables must stay indexed by the same group number.
 */
#include "boards/amd/QB5107.h"

#include "boards/amd/AmdTables.h"

namespace amd {

namespace {

// Item 0 of each processor group: coarse run from codes 0xD0 down to 0xC1,
// the pair at code 0x80, fine run from 0x81 up to 0xBF (the end value the
// run is asked for, which the VID 32-34 run does not reach).
struct Item0Set {
    int coarseFrom;
    int pair;
    int fineFrom;
    // In row 0, 63 codes at 1000 each give 107800 + 62000 = 169800, which equals fineTo.
    int fineTo;
};
// In every row, pair = coarseFrom + 32000: the coarse run ends at coarseFrom + 30000 and the pair
// sits 2000 above it.
constexpr Item0Set kItem0[5] = {
    {74800, 106800, 107800, 169800},
    {105500, 137500, 138500, 200500},
    {93000, 125000, 126000, 188000},
    {80500, 112500, 112600, 188000},
    {81300, 113300, 114300, 176300},
};

// Item 1: groups 1-3 have the item-0 shape, groups 0 and 4 a pair at 0xC0
// and fifteen codes 0xC1-0xCF in 35 mV steps.
constexpr Item0Set kItem1[5] = {
    {0, 131000, 134500, 187300},
    {85500, 117500, 118500, 180500},
    {95500, 127500, 128500, 195000},
    {78000, 110000, 111000, 173000},
    {0, 113500, 117000, 166300},
};

// A window bound of kNone means the item has no lower limit; ComputedWindow turns it into an empty
// optional.
constexpr int kNone = -1;
constexpr int kItem0Window[5][2] = {{82800, 144800}, {119500, 172500}, {107000, 160000}, {94500, 147500}, {89300, 151300}};
constexpr int kItem1Window[5][2] = {{kNone, 148700}, {99500, 152500}, {109500, 162500}, {92000, 145000}, {kNone, 148700}};

// list is the board-local list number; for items 0 and 1 it equals the item index.
void BuildThreeRuns(AmdBoard& board, const Item0Set& set, int list)
{
    board.AddOptionRange(0xD0, 0xC1, 1, set.coarseFrom, set.coarseFrom + 30000, 2000, list);
    board.AddOptionPair(0x80, set.pair, list);
    board.AddOptionRange(0x81, 0xBF, 1, set.fineFrom, set.fineTo, 1000, list);
}

// Codes 0x47 (or 0x46) down to 0x41 in 50 mV steps, code 0 at nominal, then
// 0x01-0x3F in 10 mV steps.
void BuildNominalRuns(AmdBoard& board, int topCode, int first, int nominal, int list)
{
    // Item 3 (top 0x46, first 90000, nominal 120000) gets six codes from 90000 up to 115000, which
    // is nominal - 5000. With top 0x47 the run has seven codes, so first must be nominal - 35000.
    board.AddOptionRange(topCode, 0x41, 1, first, nominal - 5000, 5000, list);
    board.AddOptionPair(0x00, nominal, list);
    board.AddOptionRange(0x01, 0x3F, 1, nominal + 1000, nominal + 63000, 1000, list);
}

AmdSpec Spec5107()
{
    AmdSpec spec;
    spec.texts = {{0, "AMD"},          {1, "AMD7s"},       {2, "RD790"},           {3, "AMD"},
                  {4, "SB750"},        {5, "Fintek"},      {6, "F71889F"},         {8, "Base Clock"},
                  {9, "CPU VCore"},    {10, "CPU NB"},     {11, "CPU PLL"},        {12, "CPU DDR-PHY"},
                  {13, "DRAM Voltage"}, {15, "SB Voltage"}, {16, "HT Link Volgate"}, {21, "CPU Fan"},
                  {22, "System Fan1"}, {23, "System Fan2"}, {24, "System Fan3"},    {25, "System Fan4"},
                  {26, "CPU"},         {34, "CPU"},        {35, "System"}};

    spec.items[0] = SmbusItem(0x60, 1, [](AmdBoard& board, OptionList&) {
        // The static_cast holds because Spec5107 is only passed from QB5107's constructor. The
        // group is read each time the list is built.
        BuildThreeRuns(board, kItem0[static_cast<QB5107&>(board).CpuGroup()], 0);
    });
    spec.items[0].defaultCode = 0x80;
    spec.items[1] = SmbusItem(0x60, 2, [](AmdBoard& board, OptionList&) {
        const int group = static_cast<QB5107&>(board).CpuGroup();
        const Item0Set& set = kItem1[group];
        // Groups 0 and 4 have no coarse run, so their coarseFrom of 0 is never read.
        if (group == 0 || group == 4) {
            board.AddOptionPair(0xC0, set.pair, 1);
            board.AddOptionRange(0xC1, 0xCF, 1, set.fineFrom, set.fineTo, 3500, 1);
        } else {
            BuildThreeRuns(board, set, 1);
        }
    });
    spec.items[1].defaultCode = 0x80;
    spec.items[2] = SmbusItem(0x60, 3, [](AmdBoard&, OptionList& list) {
        // Code 0x4F gives 175200 and code 0x41 gives (-14) x 70000 / -14 + 175200 = 245200. Codes
        // 0x00-0x3F then give 250200 up to 313200.
        AddCodeRun(list, 0x4F, 0x41, 1, [](int code) { return (code - 0x4F) * 70000 / -14 + 175200; });
        AddCodeRun(list, 0x00, 0x3F, 1, [](int code) { return code * 63000 / 63 + 250200; });
    });
    spec.items[3] = SmbusItem(0x64, 1, [](AmdBoard& board, OptionList&) { BuildNominalRuns(board, 0x46, 90000, 120000, 3); });
    spec.items[4] = SmbusItem(0x50, 1, [](AmdBoard& board, OptionList&) {
        board.AddOptionRange(0x70, 0x8D, 1, 120000, 149000, 1000, 4);
        board.AddOptionPair(0x00, 150000, 4);
        board.AddOptionRange(0x01, 0x50, 1, 151000, 239000, 1000, 4);
    });
    // The default is given as the value 150000 (code 0x00's pair) rather than as a code.
    spec.items[4].defaultCode.reset();
    spec.items[4].defaultValue = 150000;
    // Under ItemOfListNumber, list 8 is item 5; likewise list 7 is item 6, list 5 item 7 and list
    // 6 item 8 below.
    spec.items[5] = SmbusItem(0x64, 3, [](AmdBoard& board, OptionList&) { BuildNominalRuns(board, 0x47, 85000, 120000, 8); });
    spec.items[5].textByIndex = true;
    spec.items[6] = SmbusItem(0x62, 2, [](AmdBoard& board, OptionList&) { BuildNominalRuns(board, 0x47, 92000, 127000, 7); });
    spec.items[6].textByIndex = true;
    spec.items[6].readsCode = true;
    spec.items[7] = SmbusItem(0x62, 3, [](AmdBoard& board, OptionList&) {
        // 31 codes from 0x1F down to 0x01 give 64700 up to 79700 in 500 steps. The nine codes
        // 0x41-0x49 give 82700 up to 102700 in 2500 steps.
        board.AddOptionRange(0x1F, 0x01, 1, 64700, 79700, 500, 5);
        board.AddOptionPair(0x00, 80200, 5);
        board.AddOptionRange(0x41, 0x49, 1, 82700, 102700, 2500, 5);
    });
    spec.items[7].readMap = {{0x40, 0x00}};
    spec.items[8] = SmbusItem(0x64, 2, [](AmdBoard& board, OptionList&) { BuildNominalRuns(board, 0x47, 85000, 120000, 6); });
    spec.items[8].readMap = {{0x40, 0x00}};

    spec.windows = {{{1}, 0, {}, {}, true},           {{2, 13}, 1, {}, {}, true},
                    {{3, 14}, 2, 210200, 288200},     {{4, 15}, 3, 105000, 154000},
                    {{5}, 4, 127000, 195000},         {{6, 16}, 7, 68700, 97700},
                    {{7, 17}, 8, 100000, 145000},     {{18}, 5, 115000, 155000},
                    {{19}, 6, 112000, 162000}};
    spec.biosValues = {{238, 0}, {231, 1, 0xC0}, {232, 2}, {234, 3}, {235, 4, 0x40}, {236, 2}};

    spec.v5 = {0x23, 1000.0, 239, 52};
    spec.v12 = {0x22, 1000.0, 230, 23};
    using enum FanPart;
    // Five fans mix counter and duty registers on the Super I/O and on the separate fan
    // controller.
    spec.fans = {{{SuperIo, 0xA0, SuperIo, 0xA3, SuperIo, 0xA3},
                  {FanController, 0x16, SuperIo, 0xB3, SuperIo, 0xB3},
                  {SuperIo, 0xC0, SuperIo, 0xC3, SuperIo, 0xC3},
                  {FanController, 0x18, FanController, 0x75, FanController, 0x75},
                  {SuperIo, 0xB0, FanController, 0x85, FanController, 0x85}}};
    spec.cpuLed = {5, 6};
    spec.phase = PhaseForm::A;
    spec.psiByte = 0xA4;
    spec.phaseText = PhaseText::Form1;
    spec.phaseModePin = {0, 0};
    spec.mapFound = MapFound::Flag;
    spec.profileMask = {{0x10, 0x2D, 0xFF}, {0x37, 0x3D, 0xFF}, {0x40, 0x57, 0xFF}, {0x5A, 0x5D, 0xFF},
                        {0x61, 0x6E, 0xFF}, {0x70, 0x74, 0xFF}, {0x76, 0x76, 0xFF}, {0x78, 0x7B, 0xFF},
                        {0x80, 0xE2, 0xFF}, {0xE4, 0xE7, 0xFF}, {0xE9, 0xF2, 0xFF}, {0xF3, 0xF3, 0x7F}};
    return spec;
}

}  // namespace

}  // namespace amd

QB5107::QB5107(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, amd::Spec5107())
{
    Construct(board::BoardClassOf("QB5107"), [this] { BuildItem8Options(); });
}

// The three VID ranges are passed in this order; the result indexes every five-row table in this
// file.
int QB5107::CpuGroup() { return CpuGroupOf({{12, 14}, {24, 24}, {32, 34}}); }

bool QB5107::ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high)
{
    // Other items leave low and high untouched and report false.
    if (item != 0 && item != 1) return false;
    const int(&bounds)[2] = (item == 0 ? amd::kItem0Window : amd::kItem1Window)[CpuGroup()];
    // For item 1 in group 0 or 4, the window has no lower bound and a high of 148700; high is set
    // in every case.
    low = bounds[0] == amd::kNone ? std::optional<int>() : bounds[0];
    high = bounds[1];
    return true;
}
