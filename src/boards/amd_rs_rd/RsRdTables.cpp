/*
 * Builds the voltage option lists and board specs shared by the RS/RD boards. List builders append
 * (code, value) pairs to an OptionList. Item factories wrap them in SMBus ItemSpecs with a read
 * map. The three spec functions fill the AmdSpec inside an RsRdSpec. Values are in units of 10 µV,
 * so 100000 is 1.000 V. Builders that take AmdBoard& read the processor's VID when the list is
 * built, so those lists follow the installed chip.
 */
#include "boards/amd_rs_rd/RsRdTables.h"

#include "boards/amd/AmdTables.h"

namespace amd_rs_rd {

using namespace amd;

// The runs come out in rising voltage: 14 codes, 16 alternating codes, v itself, 18 fine codes,
// then 60 codes. That makes 14 + 16 + 1 + 18 + 60 = 109 options.
void AddVcoreAround(OptionList& list, int v)
{
    // Code 0xD0 gives v - 191 mV and each lower code adds 12 mV. Worked: 0xC8 gives v - 19100 +
    // 9600 = v - 95 mV, and 0xC3 gives v - 35 mV.
    AddCodeRun(list, 0xD0, 0xC3, 1, [v](int code) { return v - 19100 + 1200 * (0xD0 - code); });
    AddAlternatingRun(list, 0x50, 0x41, v - 2300, 100, 200);
    list.Add(0x00, v);
    const std::uint8_t fineCodes[] = {0x06, 0x07, 0x0D, 0x10, 0x13, 0x17, 0x1A, 0x1D, 0x21,
                                      0x22, 0x27, 0x2B, 0x2E, 0x31, 0x35, 0x38, 0x3B, 0x3F};
    // The bound 18 must match the length of fineCodes. k = 0 gives v + 2 mV and k = 17 gives v +
    // 19 mV, each option 1 mV above the last.
    for (int k = 0; k < 18; ++k) list.Add(fineCodes[k], v + 200 + 100 * k);
    // 0x84 gives v + 25 mV; 0xBF, 59 codes on, gives v + 379 mV.
    AddCodeRun(list, 0x84, 0xBF, 1, [v](int code) { return v + 2500 + 600 * (code - 0x84); });
}

ItemSpec ElevenStepItem2()
{
    return SmbusItem(0x50, 0x02, [](AmdBoard&, OptionList& list) {
        // Eleven codes, from 0x00 at 1.204 V to 0x0A at 1.464 V.
        AddCodeRun(list, 0x00, 0x0A, 1, [](int code) { return 120400 + 2600 * code; });
    });
}

ItemSpec ReferenceItem()
{
    ItemSpec spec = SmbusItem(0x22, 0x03, [](AmdBoard&, OptionList& list) { AddReferenceRuns(list); });
    // Each readMap pair maps a raw byte to the code it stands for: here a read of 0x40 is taken as
    // code 0x00.
    spec.readMap = {{0x40, 0x00}};
    return spec;
}

ItemSpec NorthBridgeItem8(std::uint8_t address)
{
    // The address parameter lets Sb710MeterSpec use 0x50 and Rs8xxSpec use 0x24, with the same
    // list and register.
    ItemSpec spec = SmbusItem(address, 0x02, [](AmdBoard&, OptionList& list) { AddChipsetRuns(list); });
    spec.readMap = {{0x40, 0x00}};
    return spec;
}

RsRdSpec Sb710MeterSpec()
{
    RsRdSpec rs;
    AmdSpec& spec = rs.amd;
    // Only items 2, 6, 7 and 8 are set here; the other entries of items keep the defaults they
    // were constructed with.
    spec.items[2] = ElevenStepItem2();
    spec.items[6] = HtLinkSpeedItem(10);
    spec.items[7] = ReferenceItem();
    spec.items[8] = NorthBridgeItem8(0x50);

    spec.v5 = {0x23, 1000.0, 247, 44};
    spec.v12 = {0x22, 1000.0, 220, 20};
    using enum FanPart;
    spec.fans[0] = {SuperIo, 0xA0, SuperIo, 0xA3, SuperIo, 0xA3};
    spec.fans[1] = {SuperIo, 0xC0, SuperIo, 0xB3, SuperIo, 0xC3};
    spec.fans[2] = {None, 0, SuperIo, 0xC3, None, 0};
    spec.cpuLed = {3, 2};
    spec.ddrLed = {7, 1};
    spec.ledOutputEnable = true;
    spec.phase = PhaseForm::B;
    spec.phaseText = PhaseText::Form1;
    spec.ddrPhasePin = {0, 2};
    spec.powerSavingPhases = true;
    spec.efficiencyCurve = true;
    spec.mapFound = MapFound::Flag;
    // Mask A.
    spec.profileMask = CommonProfileMask();
    // Mask A differs from mask B in Rs8xxSpec only at the tail. A ends the 0xFF run at 0xF2, masks
    // 0xF3 with 0x1F and zeroes 0xF4-0xFA. B runs to 0xF3, masks 0xF4 with 0x3F and zeroes
    // 0xF5-0xFA.
    spec.profileMask.insert(spec.profileMask.end(),
                            {{0x58, 0x59, 0xFF}, {0x5B, 0x5B, 0xFF}, {0x5D, 0x5F, 0xFF}, {0x6C, 0x6C, 0xFF},
                             {0x77, 0x77, 0x00}, {0x7A, 0x7A, 0x00}, {0x7E, 0x7E, 0xFF}, {0x90, 0x90, 0xFF},
                             {0x99, 0x99, 0x00}, {0xD3, 0xDF, 0xFF}, {0xE4, 0xF2, 0xFF}, {0xF3, 0xF3, 0x1F},
                             {0xF4, 0xFA, 0x00}});
    spec.profilesSupported = false;
    spec.wispButtonOff = true;

    rs.phaseCount = PhaseCountPin::ZeroWhenSet;
    rs.meter = Meter::SuperIo;
    return rs;
}

RsRdSpec Rs8xxSpec()
{
    RsRdSpec rs;
    AmdSpec& spec = rs.amd;
    // These two lists come from helpers that ignore the board, so they do not depend on the CPU.
    spec.items[2] = SmbusItem(0x20, 0x03, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[3] = SmbusItem(0x24, 0x01, [](AmdBoard&, OptionList& list) { AddDdrPhyRuns(list); });
    spec.items[6] = HtLinkSpeedItem(10);
    spec.items[7] = ReferenceItem();
    spec.items[8] = NorthBridgeItem8(0x24);
    spec.windows = {{{3, 14}, 2, 220200, 256200}, {{4, 15}, 3, 85000, 127000}, {{5}, 4, 149999, 176000},
                    {{6, 16}, 7, 72000, 90000},   {{7, 17}, 8, 150000, 186001}};
    spec.biosValues = {{238, 0, 0x40, true}};
    spec.v5 = {0x23, 1000.0, 247, 44};
    spec.v12 = {0x22, 1000.0, 220, 20};
    spec.ddrLed = {7, 1};
    spec.ledOutputEnable = true;
    spec.ddrPhasePin = {0, 2};
    spec.powerSavingPhases = true;
    spec.efficiencyCurve = true;
    // Mask B.
    spec.profileMask = CommonProfileMask();
    spec.profileMask.insert(spec.profileMask.end(),
                            {{0x58, 0x59, 0xFF}, {0x5B, 0x5B, 0xFF}, {0x5D, 0x5F, 0xFF}, {0x6C, 0x6C, 0xFF},
                             {0x77, 0x77, 0x00}, {0x7A, 0x7A, 0x00}, {0x7E, 0x7E, 0xFF}, {0x90, 0x90, 0xFF},
                             {0x99, 0x99, 0x00}, {0xD3, 0xDF, 0xFF}, {0xE4, 0xF3, 0xFF}, {0xF4, 0xF4, 0x3F},
                             {0xF5, 0xFA, 0x00}});
    spec.profilesSupported = false;
    spec.wispSwitch = true;
    spec.wispButtonOff = true;
    rs.boardVersion = 0;
    rs.meter = Meter::SuperIo;
    return rs;
}

ItemSpec VcoreAroundW(std::uint8_t address, std::uint8_t command)
{
    ItemSpec spec = SmbusItem(address, command, [](AmdBoard& board, OptionList& list) {
        const int v = VidBase(board.CpuVid());
        // Only a VID of exactly 1.350 V is moved to 1.380 V; every other VID is used as read.
        // Worked: v = 135000 gives w = 138000, so code 0x50 is 1.335 V and code 0x3E is 1.411 V.
        const int w = v == 135000 ? 138000 : v;
        // 16 codes, from w - 45 mV at 0x50 to w - 3 mV at 0x41.
        AddCodeRun(list, 0x50, 0x41, 1, [w](int code) { return w - 4500 + 280 * (0x50 - code); });
        // Step 2 takes only the even codes 0x00 to 0x3E: 32 options, from w to w + 31 mV.
        AddCodeRun(list, 0x00, 0x3E, 2, [w](int code) { return w + 50 * code; });
    });
    spec.readMap = {{0x40, 0x00}};
    spec.minusOneFallback = true;
    return spec;
}

void AddNorthBridgeLevels(OptionList& list)
{
    // Only values are pushed, no codes, so the option index is the level. k = 0 gives 0.037 V, k =
    // 200 gives 1.097 V and k = 507 gives 2.7241 V.
    for (int k = 0; k < 508; ++k) list.values.push_back(109700 + 530 * (k - 200));
}

RsRdSpec Rd890Spec(std::vector<MaskRange> mask)
{
    RsRdSpec rs;
    AmdSpec& spec = rs.amd;
    // Item 0: codes 0x50-0x40 from V - 69.28 mV by 4.33 mV, then 0x02-0x3F above V; a byte of 0 is code 0x40.
    spec.items[0] = SmbusItem(0x20, 0x01, [](AmdBoard& board, OptionList& list) {
        const int v = VidBase(board.CpuVid());
        // 433 × 16 is 6928, so code 0x40 lands exactly on v, the option defaultCode picks.
        AddCodeRun(list, 0x50, 0x40, 1, [v](int code) { return v - 6928 + 433 * (0x50 - code); });
        // 62 codes, from v + 1 mV at 0x02 to v + 61 mV at 0x3F. Integer division truncates, so
        // code 0x03 gives v + 198 rather than v + 198.36.
        AddCodeRun(list, 0x02, 0x3F, 1, [v](int code) { return v + 100 + (code - 0x02) * 6000 / 61; });
    });
    spec.items[0].readMap = {{0x00, 0x40}};
    // The option that holds V is the default.
    spec.items[0].defaultCode = 0x40;
    // Item 1 around the north-bridge VID voltage B.
    spec.items[1] = SmbusItem(0x20, 0x02, [](AmdBoard& board, OptionList& list) {
        const int b = VidBase(board.NorthBridgeVid());
        // Read from 0x50 down, this run rises from b - 64.95 mV to b at 0x41.
        AddCodeRun(list, 0x50, 0x41, 1, [b](int code) { return b - 433 * (code - 0x41); });
        // The even codes 0x00-0x3E give b + 1 mV up to b + 31 mV.
        AddCodeRun(list, 0x00, 0x3E, 2, [b](int code) { return b + 100 + 3000 * code / 62; });
        // This run is absolute, from 1.240 V at 0x84 to 1.830 V at 0xBF, whatever the north-bridge
        // VID.
        AddCodeRun(list, 0x84, 0xBF, 1, [](int code) { return 124000 + 1000 * (code - 0x84); });
    });
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    spec.items[2] = SmbusItem(0x20, 0x03, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[3] = SmbusItem(0x24, 0x01, [](AmdBoard&, OptionList& list) { AddDdrPhyRuns(list); });
    spec.items[4] = SioDramItem();
    spec.items[6] = HtLinkSpeedItem();
    spec.items[7] = ReferenceItem();
    // Item 8 is filled field by field rather than from a helper. It is a Super I/O level on
    // channel 0, and its default 109700 is level 200 of AddNorthBridgeLevels.
    spec.items[8].wire = Wire::SioLevel;
    spec.items[8].levelChannel = 0;
    spec.items[8].defaultValue = 109700;
    spec.items[8].build = [](AmdBoard&, OptionList& list) { AddNorthBridgeLevels(list); };

    spec.windows = {{{2, 13}, 1, 116000, 121500},  {{3, 14}, 2, 220200, 256200}, {{4, 15}, 3, 85000, 127000},
                    {{5}, 4, 144300, 190500},      {{6, 16}, 7, 72000, 90000},   {{7, 17}, 8, 96500, 130900}};
    spec.biosValues = {{231, 1, 0x40, true}, {232, 2}, {233, 7, 0x40}, {234, 3}, {236, 8, 0x40},
                       {.biosItem = 238, .item = 0, .zeroAs = 0x40}};

    spec.v3v3 = {0x20, 1000.0, 2, 1};
    spec.v5 = {0x23, 1000.0, 247, 47};
    spec.v12 = {0x24, 1000.0, 220, 20};
    UseThreeSuperIoFans(spec);
    spec.cpuLed = {5, 7};
    spec.ledOutputEnable = true;
    spec.phaseCountPin = {5, 7};
    spec.phase = PhaseForm::Controller;
    spec.phaseControllerAuto = 0x40;
    spec.powerSavingPhases = true;
    spec.mapFound = MapFound::Flag;
    spec.profileMask = CommonProfileMask();
    // The caller's ranges go after the common ones, so each board passes only its own tail.
    spec.profileMask.insert(spec.profileMask.end(), mask.begin(), mask.end());
    spec.wispSwitch = true;
    spec.wispButtonOff = true;

    rs.boardVersion = 1;
    rs.meter = Meter::PowerMonitor;
    rs.efficiencyCap = 90;
    rs.powerTextShowsInput = true;
    return rs;
}

}  // namespace amd_rs_rd
