/*
 * Fits board model 5124 to the shared RsRd template. A spec of texts, item registers, option
 * lists, windows, BIOS values and pin settings is built once and handed to the RsRdBoard
 * constructor. The class then overrides what varies by board version. DetectBoardVersion combines
 * the baseboard version text with seven Super I/O pin states and is called afresh by most
 * overrides, so the chipset texts, the item 0/1 controller address, the 5 V reading, the LED pin
 * and the profile mask follow the hardware at each call. ComputedWindow alone goes by the stored
 * m_nBoardVersion.
 */
#include "boards/amd_rs_rd/QB5124.h"

#include <string>
#include <vector>

#include "board/SystemInfo.h"
#include "boards/amd/AmdTables.h"
#include "boards/amd_rs_rd/RsRdTables.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/superio/SuperIO.h"
#include "platform/driver/BoardWrites.h"

namespace amd {

namespace {

constexpr int kQb5124BaseClockOffset = 190;  // MHz that BIOS items 224 and 152 count from
constexpr int kVersion19 = 19;

// True when part occurs anywhere in text, not only at its start, so "1." also matches "11.0".
bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Item 1: version 19 around the north-bridge VID (127 options), else 25 options from 1.108 V.
void BuildQb5124NorthBridge(AmdBoard& board, OptionList& list)
{
    // Every version other than 19, version 0 included, gets this fixed run. The product is taken
    // before the integer division: code 0x40 gives 110800 and code 0x58 gives 110800 + 22400 * 24
    // / 24 = 133200.
    if (board.GetBoardVersion() != kVersion19) {
        AddCodeRun(list, 0x40, 0x58, 1, [](int code) { return 110800 + 22400 * (code - 0x40) / 24; });
        return;
    }
    // The middle two runs hang on b, the north-bridge VID's base, so they move with the chip: code
    // 0x24 gives b - 3600, code 0x41 gives b + 280 and code 0x50 gives b + 4200. The outer runs
    // are fixed: 0xBF down to 0x84 spans 44400 to 110500, and 0x80 to 0x8D spans 121700 to 150800.
    const int b = VidBase(board.NorthBridgeVid());
    AddCodeRun(list, 0xBF, 0x84, 1, [](int code) { return 44400 + 66100 * (0xBF - code) / 59; });
    AddCodeRun(list, 0x24, 0x00, 1, [b](int code) { return b - 100 * code; });
    AddCodeRun(list, 0x41, 0x50, 1, [b](int code) { return b + 280 + 3920 * (code - 0x41) / 15; });
    AddCodeRun(list, 0x80, 0x8D, 1, [](int code) { return 121700 + 29100 * (code - 0x80) / 13; });
}

amd_rs_rd::RsRdSpec Spec5124()
{
    amd_rs_rd::RsRdSpec rs;
    AmdSpec& spec = rs.amd;
    spec.texts = {{0, "AMD"},           {3, "AMD"},           {5, "Fintek"},      {6, "F71889ED"},
                  {8, "Base Clock"},    {9, "CPU VCore"},     {10, "CPU NB"},     {13, "DRAM Voltage"},
                  {14, "DDR VREF / NB"}, {16, "HT Link Speed"}, {21, "CPU Fan"},  {22, "System Fan1"},
                  {26, "CPU"},          {31, "1"},            {32, "1"},          {34, "CPU"},
                  {35, "System"}};
    spec.items[0] = amd_rs_rd::VcoreAroundW(0x60, 0x02);
    spec.items[1] = SmbusItem(0x60, 0x01, BuildQb5124NorthBridge);
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    spec.items[2] = SmbusItem(0x20, 0x03, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[3] = SmbusItem(0x24, 0x01, [](AmdBoard&, OptionList& list) { AddDdrPhyRuns(list); });
    spec.items[4] = SioDramItem();
    spec.items[6] = HtLinkSpeedItem();
    spec.items[7] = amd_rs_rd::ReferenceItem();
    spec.items[8] = amd_rs_rd::NorthBridgeItem8(0x24);

    spec.windows = {{{2, 13}, 1, {}, {}, true},    {{3, 14}, 2, 220200, 256200}, {{4, 15}, 3, 85000, 127000},
                    {{5}, 4, 144300, 190500},      {{6, 16}, 7, 72000, 90000},   {{7, 17}, 8, 150000, 186001}};
    spec.biosValues = {{231, 1, 0xC0}, {238, 0, 0x40, true}};

    spec.v12 = {0x22, 1000.0, 220, 20};
    spec.cpuTemperatureFloor = 20;
    UseThreeSuperIoFans(spec);
    spec.ddrLed = {7, 1};
    spec.ledOutputEnable = true;
    spec.phase = PhaseForm::B;
    spec.phaseText = PhaseText::Form1;
    spec.phaseCountPin = {5, 7};
    spec.ddrPhasePin = {0, 2};
    spec.powerSavingPhases = true;
    spec.efficiencyCurve = true;
    spec.mapFound = MapFound::Flag;
    spec.wispSwitch = true;
    spec.wispButtonOff = true;
    return rs;
}

// The C masks by board version; empty for a version without one.
std::vector<MaskRange> Qb5124MaskOf(int version)
{
    // Every version with a mask starts from the family's common ranges plus this board's fixed
    // ones. Versions 5 to 10 and 19 then add their own bytes, and any other version, 0 to 4
    // included, gets an empty list.
    std::vector<MaskRange> mask = amd_rs_rd::CommonProfileMask();
    mask.insert(mask.end(), {{0x58, 0x59, 0x00}, {0x5E, 0x5F, 0x00}, {0x6C, 0x6C, 0x00}, {0x77, 0x77, 0x00},
                             {0x7A, 0x7A, 0x00}, {0x7E, 0x7E, 0x00}, {0x90, 0x90, 0xFF}, {0x99, 0x99, 0x00},
                             {0xD3, 0xDF, 0xFF}, {0xE4, 0xE7, 0xFF}, {0xE8, 0xE8, 0x00}, {0xE9, 0xEF, 0xFF}});
    // c7 narrows bytes 0x5B and 0x5D for versions 7 to 9 only. Version 8 masks them with 0x03 and
    // 0x7F, while versions 5, 6 and 10 keep 0xFF.
    const bool c7 = version >= 7 && version <= 9;
    switch (version) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        mask.insert(mask.end(), {{0x5B, 0x5B, static_cast<std::uint8_t>(c7 ? 0x03 : 0xFF)},
                                 {0x5D, 0x5D, static_cast<std::uint8_t>(c7 ? 0x7F : 0xFF)},
                                 {0xF0, 0xF8, 0xFF}});
        if (version == 5) mask.insert(mask.end(), {{0xF9, 0xF9, 0xFF}, {0xFA, 0xFA, 0x07}});
        if (version == 6) mask.insert(mask.end(), {{0xF9, 0xF9, 0x03}, {0xFA, 0xFA, 0x00}});
        // Inside this case the test covers 7 to 10, so version 10 gets the same 0xF9/0xFA bytes
        // (0x1F, 0x00) as versions 7 to 9.
        if (version >= 7) mask.insert(mask.end(), {{0xF9, 0xF9, 0x1F}, {0xFA, 0xFA, 0x00}});
        return mask;
    case kVersion19:
        mask.insert(mask.end(), {{0x5B, 0x5B, 0xFF}, {0x5D, 0x5D, 0xFF}, {0xF0, 0xF0, 0x01}, {0xF1, 0xFA, 0x00}});
        return mask;
    default: return {};
    }
}

}  // namespace

}  // namespace amd

QB5124::QB5124(HardwareIo* pHardwareIo) : RsRdBoard(pHardwareIo, amd::Spec5124())
{
    Construct(board::BoardClassOf("QB5124"), [this] { BuildItem8Options(); });
}

int QB5124::DetectBoardVersion()
{
    std::string text;
    {
        // The inner block ends the SystemInfo's lifetime as soon as the text is copied out, before
        // any pin is read.
        SystemInfo info;
        text = info.GetBaseboardVersion();
    }
    // All seven straps are read on every call, even when the version text later makes them
    // irrelevant.
    const int a = SioPinState({6, 0});
    const int b = SioPinState({6, 1});
    const int c = SioPinState({5, 2});
    const int d = SioPinState({5, 3});
    const int e = SioPinState({5, 4});
    const int f = SioPinState({5, 5});
    const int g = SioPinState({5, 7});
    // The version text's rule is the one the driver's helper serves this
    // class's chips by.
    const std::string version = platform::driver::SmbusBoardVersion("QB5124", text);
    // The checks run in order and the first match wins, so a board matching both an earlier
    // pattern and the version-6 test reports the earlier version. Example: c, d, e, f all 0 with
    // a, b, g all 0 gives 6, while c = 1 with d = e = f = 0 gives 5 whatever a, b and g are.
    if (version == "2") {
        if (c == 1 && d == 0 && e == 1 && f == 0) return 1;
        if (c == 0 && d == 1 && e == 0 && f == 0) return 2;
        if (c == 0 && d == 1 && e == 1 && f == 0) return 3;
        if (c == 1 && d == 1 && e == 0 && f == 0) return 4;
        if (c == 1 && d == 0 && e == 0 && f == 0) return 5;
        if (f == 0 && a == 0 && b == 0 && g == 0) return 6;
        return 0;
    }
    if (version == "3") {
        // Only b, f and g count here. b = 0, f = 1, g = 1 matches none and gives 0, as does any b
        // = 1.
        if (b == 0 && f == 0 && g == 0) return 7;
        if (b == 0 && f == 1 && g == 0) return 8;
        if (b == 0 && f == 0 && g == 1) return 9;
        return 0;
    }
    // Versions "4" and "5" need no straps; any other text gives 0.
    if (version == "4") return 10;
    if (version == "5") return amd::kVersion19;
    return 0;
}

std::string QB5124::GetInfoString(int nIndex)
{
    switch (nIndex) {
    // Each case detects the version again, so the text tracks the straps at this moment. Version 0
    // falls to "RS880G" and "SB850".
    case 1: return DetectBoardVersion() == 10 ? "AMD7s" : "";
    case 2: {
        const int version = DetectBoardVersion();
        return version == 8 ? "RS785G" : version == 10 ? "RS880P" : "RS880G";
    }
    case 4: {
        const int version = DetectBoardVersion();
        if (version == 5 || version == 6 || version == 10) return "SB710";
        return version == 9 ? "SB810" : "SB850";
    }
    case 37: {
        SystemInfo info;
        // Any "1." in the baseboard version text, wherever it sits, marks the lite board.
        return amd::Has(info.GetBaseboardVersion(), "1.") ? "lite ver" : "";
    }
    default: return RsRdBoard::GetInfoString(nIndex);
    }
}

amd::ItemRegister QB5124::ItemRegisterOf(int item)
{
    amd::ItemRegister place = RsRdBoard::ItemRegisterOf(item);
    if (item != 0 && item != 1) return place;
    // The controller is chosen afresh at each call.
    const int version = DetectBoardVersion();
    // Only the address changes; the command stays as the base returned it. Versions 6, 10 and 19
    // use 0x20, and every other version, 0 included, uses 0x60.
    place.address = version == 6 || version == 10 || version == amd::kVersion19 ? 0x20 : 0x60;
    return place;
}

void QB5124::SetBaseClock(int nMHz)
{
    // Passes the 190 MHz offset, so 250 MHz is stored as 60. The third argument is true here,
    // where QB5129 and QB5133 use the two-argument form.
    RecordBaseClock(nMHz, amd::kQb5124BaseClockOffset, true);
}

float QB5124::GetMonitor5V()
{
    const int version = DetectBoardVersion();
    const bool low = version == 5 || version == 6 || version == 10 || version == amd::kVersion19;
    // The last field of the 5 V divider is 42 on versions 5, 6, 10 and 19, and 47 on all others,
    // version 0 included.
    return Volts({0x23, 1000.0, 247, low ? 42 : 47});
}

// Pin 5.0 on version 5 only, 5.6 on every other version. Both LED methods resolve the pin at each
// call.
amd::GpioPin QB5124::CpuLedPin() { return {5, DetectBoardVersion() == 5 ? 0 : 6}; }

void QB5124::SetCpuPhaseLed(bool bOff) { SioSetOutput(CpuLedPin(), bOff); }
int QB5124::GetCpuPhaseLed() { return LedOutput(CpuLedPin()); }

bool QB5124::FillProfileMask()
{
    std::vector<amd::MaskRange> mask = amd::Qb5124MaskOf(DetectBoardVersion());
    // A version without a mask keeps the previous one.
    if (mask.empty()) return false;
    m_spec.profileMask = std::move(mask);
    return RsRdBoard::FillProfileMask();
}

bool QB5124::ComputedWindow(int item, std::optional<int>&, std::optional<int>& high)
{
    // Unlike the other overrides, this reads the stored m_nBoardVersion rather than detecting
    // afresh. Only item 1 on a version other than 19 gets a window, and only its upper bound
    // 113401 is set. The low bound is left as the caller passed it.
    if (item != 1 || m_nBoardVersion == amd::kVersion19) return false;
    high = 113401;
    return true;
}
