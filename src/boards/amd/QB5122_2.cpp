/*
 * Builds the fixed item table of board model 5122 variant 2 and hands it to the shared AMD board
 * code. One override makes item 5 show its current option. None of the lists read the processor:
 * every value is a constant or a code run worked out from the code alone.
 */
#include "boards/amd/QB5122_2.h"

#include "boards/amd/AmdTables.h"

namespace amd {

namespace {

AmdSpec Spec5122_2()
{
    AmdSpec spec;
    spec.texts = {{0, "AMD"},        {1, "AMD7s"},        {2, "770"},         {3, "AMD"},
                  {4, "SB710"},      {5, "Fintek"},       {6, "F71889F"},     {8, "Base Clock"},
                  {9, "CPU VCore"},  {10, "CPU NB"},      {11, "NB Voltage"}, {12, "SB Voltatge"},
                  {13, "DRAM Voltage"}, {15, "HT Link Voltage"}, {21, "CPU Fan"}, {22, "System Fan1"},
                  {23, "System Fan2"}, {34, "CPU"},       {35, "System"}};

    spec.items[0] = SmbusItem(0x60, 2, [](AmdBoard&, OptionList& list) {
        AddCodeRun(list, 0xD0, 0xC3, 1, [](int code) { return 98800 + 2200 * (0xD0 - code); });
        AddCodeRun(list, 0x50, 0x41, 1, [](int code) { return 129600 + 275 * (0x50 - code); });
        list.Add(0x00, 134000);
        // Integer division inside the parentheses: code 2 gives 134000 + 100 x 1 = 134100, and
        // 0x3F gives 134000 + 100 x 34 = 137400.
        AddCodeRun(list, 0x02, 0x3F, 1, [](int code) { return 134000 + 100 * (11 * code / 20); });
        // Multiplied before dividing: 0x84 holds 138400, and 0xBF, 59 codes on, holds 203000.
        AddCodeRun(list, 0x84, 0xBF, 1, [](int code) { return 138400 + (code - 0x84) * 64600 / 59; });
    });
    spec.items[1] = SmbusItem(0x60, 1, [](AmdBoard&, OptionList& list) {
        // Twelve codes spread over 4500: 0x45 holds 126100 and 0x50 holds 130600.
        AddCodeRun(list, 0x45, 0x50, 1, [](int code) { return 126100 + (code - 0x45) * 4500 / 11; });
        AddCodeRun(list, 0xC3, 0xCB, 1, [](int code) { return 134200 + 3400 * (code - 0xC3); });
    });
    // Shared by items 2 and 8, which fill their lists from the same north-bridge runs.
    auto northBridge = [](AmdBoard&, OptionList& list) { AddNorthBridge5122Runs(list); };
    spec.items[2] = SmbusItem(0x50, 2, northBridge);
    spec.items[3] = SmbusItem(0x50, 1, [](AmdBoard&, OptionList& list) {
        AddCodeRun(list, 0, 14, 1, [](int code) { return 119600 + 2500 * code; });
        list.Add(15, 159300);
    });
    // Item 3 takes the low nibble of the register it shares with item 4, which takes the high
    // nibble.
    spec.items[3].wire = Wire::LowNibble;
    spec.items[4] = SmbusItem(0x50, 1, [](AmdBoard&, OptionList& list) {
        list.Add(0, 150000);
        AddCodeRun(list, 1, 6, 1, [](int code) { return 155000 + 4000 * (code - 1); });
        AddCodeRun(list, 7, 12, 1, [](int code) { return 184000 + 8800 * (code - 7); });
        list.Add(13, 242000);
    });
    spec.items[4].wire = Wire::HighNibble;
    spec.items[4].defaultCode = 1;
    spec.items[5] = SmbusItem(0x50, 2, [](AmdBoard&, OptionList& list) {
        AddCodeRun(list, 0, 9, 1, [](int code) { return 121400 + 2500 * code; });
        list.Add(10, 146900);
        AddCodeRun(list, 11, 14, 1, [](int code) { return 148900 + 2500 * (code - 11); });
        list.Add(15, 161700);
    });
    spec.items[5].readOnly = true;
    spec.items[5].textByIndex = true;
    spec.items[5].defaultCode.reset();
    spec.items[6] = HtLinkSpeedItem();
    spec.items[7] = SmbusItem(0x62, 3, [](AmdBoard&, OptionList& list) { AddReferenceRuns(list); });
    spec.items[7].readMap = {{0x40, 0x00}};
    spec.items[8] = SmbusItem(0x50, 1, northBridge);
    spec.items[8].readMap = {{0x40, 0x00}};

    spec.windows = {{{1}, 0, 127400, 149400},     {{2, 13}, 1, 126100, 154600}, {{3, 14}, 2, {}, 128701},
                    {{5}, 4, {}, 200000},         {{6, 16}, 7, 72000, 90000},   {{7, 17}, 8, {}, 208501}};
    spec.biosValues = {{235, 4}, {236, 8, 0x40}};

    spec.v5 = {0x23, 1000.0, 57, 10};
    spec.v12 = {0x22, 1000.0, 225, 20};
    using enum FanPart;
    spec.fans[0] = {SuperIo, 0xA0, SuperIo, 0xA3, SuperIo, 0xA3};
    spec.fans[1] = {SuperIo, 0xC0, SuperIo, 0xB3, SuperIo, 0xB3};
    spec.fans[2] = {SuperIo, 0xB0, SuperIo, 0xC3, SuperIo, 0xC3};
    spec.cpuLed = {5, 6};
    spec.phase = PhaseForm::A;
    spec.phaseText = PhaseText::Form1;
    spec.mapFound = MapFound::Flag;
    spec.wispSwitch = true;
    spec.wispButtonOff = true;
    return spec;
}

}  // namespace

}  // namespace amd

QB5122_2::QB5122_2(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, amd::Spec5122_2())
{
    Construct(board::BoardClassOf("QB5122_2"), [this] { BuildItem8Options(); });
}

// The index is ignored, and the text is always that of the option at item 5's current index.
std::string QB5122_2::GetItem5OptionText(int) { return ItemOptionText(5, GetItem5CurrentIndex()); }
