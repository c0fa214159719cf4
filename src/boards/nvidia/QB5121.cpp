/*
 * Sets up board model 5121 and its "1." and "2." variants as specs derived from one base. Spec5121
 * holds the shared tables. Spec5121_1 and Spec5121_2 copy it and replace item 2's substitution,
 * the runs of items 0 to 2, some windows, texts and monitor channels. QB5121_1 adds code on top:
 * its strap version and the running processor give a base voltage B. Item 0's runs and the kind-1
 * window are built around B. The version also picks the address of items 0 and 1, several texts
 * and the 12 V scale.
 */
#include "boards/nvidia/QB5121.h"

#include <vector>

#include "boards/shared/AmdCpu.h"
#include "hw/superio/SuperIO.h"

namespace nvidia {

namespace {

// Items 3 and 4 of the whole family: 10 mV a code on both sides of a base.
std::vector<OptionRun> RaiseAndLowerRuns(int lowFirst, int base, int top)
{
    // For item 3 (89000, 120000, 247000), 0x9F to 0x81 spans 89000 to 119000, which is 31 codes
    // 1000 apart. Then 0x00 to 0x7F spans 120000 to 247000, which is 128 codes 1000 apart.
    return {Interpolated(0x9F, 0x81, 1, lowFirst, base - 1000), Interpolated(0x00, 0x7F, 1, base, top)};
}

// Item 2 of the variants: the same pattern from 0.790 V to 2.900 V.
std::vector<OptionRun> VariantNbRuns() { return RaiseAndLowerRuns(79000, 120000, 290000); }

}  // namespace

NvidiaSpec Spec5121()
{
    NvidiaSpec spec;
    auto& items = spec.items;
    items[0] = SmbusItem(0x20, 2, 0, 0x40);
    items[0].substitutions = {{0x00, 0x40}};
    items[0].retryBelow = true;
    items[1] = SmbusItem(0x20, 1, 1, 0x40);
    items[1].substitutions = {{0x00, 0x40}};
    items[2] = SmbusItem(0x50, 2, 2, 0x81);
    items[2].substitutions = {{0x00, 0x80}};
    items[3] = SmbusItem(0x50, 3, 3, 0x00);
    items[3].substitutions = {{0x80, 0x00}};
    items[4] = SmbusItem(0x50, 1, 4, 0x0A);
    items[4].substitutions = {{0x80, 0x00}};
    items[7] = ListOnly(7);  // an empty list
    items[8] = ListOnly(2);
    items[9] = ListOnly(7);
    items[10] = ListOnly(7);

    spec.runs[0] = {Interpolated(0x50, 0x40, 1, 117080, 121000), Interpolated(0x02, 0x3E, 2, 121100, 124000)};
    spec.runs[1] = {Interpolated(0x40, 0x5E, 1, 118000, 150000)};
    spec.runs[2] = {Interpolated(0x9F, 0x80, 1, 78000, 120000), Interpolated(0x01, 0x7E, 1, 121000, 290000)};
    spec.runs[3] = RaiseAndLowerRuns(89000, 120000, 247000);
    spec.runs[4] = RaiseAndLowerRuns(119000, 150000, 277000);

    spec.windows = {
        {{1}, 0, 118800, 122600},
        {{2, 13}, 1, INT_MIN, 119700},
        {{3, 17}, 2, 105000, 135000},
        {{4, 19}, 3, 103000, 137000},
        {{5}, 4, INT_MIN, 241000},
    };
    spec.texts = {{0, "Nvidia"},        {2, "MCP68PV"},    {3, "Nvidia"},      {4, "MCP68PV"},
                  {5, "Fintek"},        {6, "F71889ED"},   {8, "Base Clock"},  {9, "CPU VCore"},
                  {10, "CPU NB"},       {11, "NB Voltage"}, {12, "HT link"},   {13, "DRAM Voltage"},
                  {21, "CPU Fan"},      {22, "System Fan1"}, {32, "1"},        {34, "CPU"},
                  {35, "System"},       {37, "YES"}};
    spec.v5 = {0x23, 1000.0, 253.0, 47.0};
    spec.v12 = {0x24, 1000.0, 247.0, 20.0};
    return spec;
}

namespace {

NvidiaSpec Spec5121_1()
{
    NvidiaSpec spec = Spec5121();
    // Item 2 takes the substitution that items 3 and 4 use, {0x80, 0x00}, in place of the base's
    // {0x00, 0x80}.
    spec.items[2].substitutions = {{0x80, 0x00}};
    spec.runs[1] = {Interpolated(0x40, 0x50, 1, 112900, 117000), Interpolated(0xC3, 0xD0, 1, 119000, 145000)};
    spec.runs[2] = VariantNbRuns();
    // Windows are matched by item and replaced in place, so their order is kept and the item-0
    // window stays as in Spec5121.
    for (Window& window : spec.windows) {
        if (window.item == 1) window = {{2, 13}, 1, INT_MIN, 114500, true, false};
        if (window.item == 2) window = {{3, 17}, 2, 107000, 134000, false, false};
    }
    spec.texts[9] = "CPU Voltage";
    spec.texts.erase(32);
    spec.texts.erase(37);
    spec.v5 = {0x22, 1000.0, 250.0, 48.0};
    return spec;
}

NvidiaSpec Spec5121_2()
{
    NvidiaSpec spec = Spec5121();
    spec.items[2].substitutions = {{0x80, 0x00}};
    spec.runs[0] = {Interpolated(0x50, 0x40, 1, 129480, 133400), Interpolated(0x02, 0x3E, 2, 133500, 136400)};
    spec.runs[1] = {Interpolated(0x40, 0x5E, 1, 112900, 145000)};
    spec.runs[2] = VariantNbRuns();
    // Here the bounds themselves are inside.
    for (Window& window : spec.windows) {
        if (window.item == 0) window = {{1}, 0, 131500, 135000, false, false};
        if (window.item == 1) window = {{2, 13}, 1, INT_MIN, 114500, true, false};
        if (window.item == 2) window = {{3, 17}, 2, 107000, 134000, false, false};
    }
    spec.texts[6] = "F71869";
    for (int index : {9, 10, 22, 32, 37}) spec.texts.erase(index);
    // This variant has no 5 V reading, and its 12 V reading moves to channel 0x25.
    spec.v5.absent = true;
    spec.v12 = {0x25, 1000.0, 247.0, 20.0};
    return spec;
}

// B0 of QB5121_1's item 0 by processor signature, then by VID selector.
int BaseVoltageFor(std::uint32_t signature, int selector)
{
    // The signature checks come first, so a 0xF53 or 0xF63 processor gets its base whatever its
    // selector.
    if (signature == 0xF53) return 138500;
    if (signature == 0xF63) return 133500;
    switch (selector) {
    case 44: return 133500;
    case 18: return 131000;
    case 10:
    case 14: return 126000;
    case 12:
    case 140:
    case 156:
    case 544: return 118500;
    case 30: return 116000;
    case 32:
    case 432: return 113500;
    // Any selector not listed, on any other signature, gives 123500.
    default: return 123500;
    }
}

}  // namespace

}  // namespace nvidia

QB5121::QB5121(HardwareIo* pHardwareIo) : NvidiaBoard(pHardwareIo, nvidia::Spec5121()) { ConstructBoard("QB5121"); }

QB5121_2::QB5121_2(HardwareIo* pHardwareIo) : NvidiaBoard(pHardwareIo, nvidia::Spec5121_2())
{
    ConstructBoard("QB5121_2");
}

QB5121_1::QB5121_1(HardwareIo* pHardwareIo) : NvidiaBoard(pHardwareIo, nvidia::Spec5121_1())
{
    ConstructBoard("QB5121_1");
}

// Pins 3, 4, 5, 7: 1101 version 1, 0001 version 2, anything else version 0.
int QB5121_1::DetectBoardVersion()
{
    return StrapVersion({3, 4, 5, 7}, [](const std::vector<bool>& p) {
        if (p[0] && p[1] && !p[2] && p[3]) return 1;
        if (!p[0] && !p[1] && !p[2] && p[3]) return 2;
        return 0;
    });
}

int QB5121_1::BaseVoltage()
{
    const int selector = amd_cpu::VidSelector(CofvidLow());
    const int base = nvidia::BaseVoltageFor(amd_cpu::CpuSignature12(), selector);
    // Version 1 raises B by 1500. For example, selector 44 gives 133500, or 135000 on version 1.
    return DetectBoardVersion() == 1 ? base + 1500 : base;
}

void QB5121_1::BuildList(int item)
{
    if (item != 0) {
        NvidiaBoard::BuildList(item);
        return;
    }
    // Item 0 is the first list built: the straps are read here, once, before
    // any LED operation can drive port 5 pin 7.
    const int version = DetectBoardVersion();
    // Version 1 moves items 0 and 1 to address 0x60, while versions 0 and 2 keep the spec's 0x20.
    // Item 1's address is set here too, as part of building item 0.
    const std::uint8_t address = version == 1 ? 0x60 : 0x20;
    Item(0).address = address;
    Item(1).address = address;
    const int b = BaseVoltage();
    // With B = 123500, 0xD0 to 0xC3 covers 91500 to 117500, and 0x50 to 0x40 covers 119500 to
    // 123500. After that, 0x02 to 0x3E in steps of 2 covers 123600 to 126500.
    AppendRuns(0, {nvidia::Interpolated(0xD0, 0xC3, 1, b - 32000, b - 6000),
                   nvidia::Interpolated(0x50, 0x40, 1, b - 4000, b),
                   nvidia::Interpolated(0x02, 0x3E, 2, b + 100, b + 3000)});
    // Version 1 stops at B + 3000. The other versions add codes 0x84 to 0xBF, up to B + 63000.
    if (version != 1) AppendRuns(0, {nvidia::Interpolated(0x84, 0xBF, 1, b + 4000, b + 63000)});
}

bool QB5121_1::CpuWindow(int nKind, int nIndex, bool& outside)
{
    if (nKind != 1) return false;
    int v = 0;
    outside = false;
    if (!OptionValue(0, nIndex, v)) return true;
    const int b = BaseVoltage();
    // Version 1 has the narrower window. With B = 123500 on version 0, values at or below 121200
    // or at or above 125000 are outside.
    if (DetectBoardVersion() == 1)
        outside = v <= b - 1250 || v >= b + 200;
    else
        outside = v <= b - 2300 || v >= b + 1500;
    return true;
}

std::string QB5121_1::GetInfoString(int nIndex)
{
    const int version = DetectBoardVersion();
    switch (nIndex) {
    case 2:
    // Indexes 2 and 4 both name the chipset, and versions 0 and 1 report MCP61P.
    case 4: return version == 2 ? "MCP68PV" : "MCP61P";
    case 8: return version == 0 ? "Base Clock" : "";
    // The spec has no text 38, so here only version 1 gives it a value.
    case 38: return version == 1 ? "NVIDIA" : "";
    default: return NvidiaBoard::GetInfoString(nIndex);
    }
}

float QB5121_1::GetMonitor12V()
{
    double volts = m_pSuperIO->ReadVoltage(0x24);
    // Uses the same scale as spec.v12 (reading / 1000 × 247 / 20), except that version 1 uses 257.
    // A reading of 2000 gives 24.7, or 25.7 on version 1.
    volts = volts / 1000.0 * (DetectBoardVersion() == 1 ? 257.0 : 247.0) / 20.0;
    return static_cast<float>(volts);
}
