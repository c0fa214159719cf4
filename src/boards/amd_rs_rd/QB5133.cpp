/*
 * Fits board model 5133 to the RsRd template. Spec5133 builds the texts, option lists, windows and
 * BIOS values once, and the overrides then steer items 0, 1, 3 and 8, the 12 V reading, the phase
 * control, the LEDs and the profile mask by DetectBoardVersion. The version comes from the
 * baseboard version text alone and is read again at every call, including inside the item 1 and
 * item 8 list builders. The lists, registers, defaults and windows must therefore all agree on it.
 * Version 1 keeps the spec's registers; every other version has them changed in ItemRegisterOf.
 */
#include "boards/amd_rs_rd/QB5133.h"

#include <string>
#include <vector>

#include "board/SystemInfo.h"
#include "boards/amd/AmdTables.h"
#include "boards/amd_rs_rd/RsRdTables.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"

namespace amd {

namespace {

constexpr amd::GpioPin kSlotLed = {7, 2};
constexpr std::uint8_t kPhaseControllerAuto = 0x44;  // version 1's "Auto" byte

// Lets the option builders branch on the version found when the list is built.
int VersionOf(AmdBoard& board) { return board.DetectBoardVersion(); }

amd_rs_rd::RsRdSpec Spec5133()
{
    amd_rs_rd::RsRdSpec rs;
    AmdSpec& spec = rs.amd;
    spec.texts = {{0, "AMD"},           {3, "AMD"},          {5, "Fintek"},      {6, "F71889ED"},
                  {8, "Base Clock"},    {9, "CPU VCore"},    {10, "CPU NB"},     {12, "CPU DDR-PHY"},
                  {13, "DRAM Voltage"}, {14, "DDR VREF / NB"}, {18, "NB Voltage"}, {21, "CPU Fan"},
                  {22, "System Fan1"},  {23, "System Fan2"}, {26, "CPU"},        {32, "1"},
                  {34, "CPU"},          {35, "System"}};
    // Item 0 around W (the VID voltage, 1.350 V taken as 1.378 V); code 0x80 holds 1.378 V.
    spec.items[0] = SmbusItem(0x20, 0x01, [](AmdBoard& board, OptionList& list) {
        // A VID base of 135000 is lifted to 137800 before it anchors the runs. With w = 137800,
        // code 0xD0 gives 107800, 0xC1 gives 135800, 0x81 gives 138800 and 0xBF gives 199800.
        const int v = VidBase(board.CpuVid());
        const int w = v == 135000 ? 137800 : v;
        AddCodeRun(list, 0xD0, 0xC1, 1, [w](int code) { return w - 30000 + (0xD0 - code) * 28000 / 15; });
        list.Add(0x80, 137800);
        AddCodeRun(list, 0x81, 0xBF, 1, [w](int code) { return w + 1000 + (code - 0x81) * 61000 / 62; });
    });
    spec.items[0].readMap = {{0x00, 0x40}};
    spec.items[0].defaultCode = 0x80;
    spec.items[1] = SmbusItem(0x20, 0x02, [](AmdBoard& board, OptionList& list) {
        // On version 1, codes 0xD0 down to 0xC1 give 82300 to 114300, and 0x80 to 0xBF add 1000 a
        // code, from 114300 to 177300. Other versions get 16 codes, 0xC0 to 0xCF, spanning 113500
        // to 169800; TableDefaultIndex picks 0x80 or 0xC0 to match.
        if (VersionOf(board) == 1) {
            AddCodeRun(list, 0xD0, 0xC1, 1, [](int code) { return 82300 + 32000 * (0xD0 - code) / 15; });
            AddCodeRun(list, 0x80, 0xBF, 1, [](int code) { return 114300 + 1000 * (code - 0x80); });
        } else {
            AddCodeRun(list, 0xC0, 0xCF, 1, [](int code) { return 113500 + 56300 * (code - 0xC0) / 15; });
        }
    });
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    spec.items[2] = SmbusItem(0x22, 0x03, [](AmdBoard&, OptionList& list) { AddTwoRuns(list, 172000, 252000); });
    spec.items[3] = SmbusItem(0x24, 0x01, [](AmdBoard&, OptionList& list) {
        // Codes 0x4A down to 0x41 climb 5000 a code, from 70000 to 115000. Codes 0x00 to 0x3F then
        // run from 120000 to 183000 in steps of 1000.
        AddCodeRun(list, 0x4A, 0x41, 1, [](int code) { return 70000 + 5000 * (0x4A - code); });
        AddCodeRun(list, 0x00, 0x3F, 1, [](int code) { return 120000 + 1000 * code; });
    });
    spec.items[4] = SioDramItem();
    spec.items[6] = HtLinkSpeedItem();
    spec.items[7] = amd_rs_rd::ReferenceItem();
    // Item 8: version 1 the Super I/O's output 0, else 0x2A/3 (74 options).
    spec.items[8] = SmbusItem(0x2A, 0x03, [](AmdBoard& board, OptionList& list) {
        if (VersionOf(board) == 1) {
            amd_rs_rd::AddNorthBridgeLevels(list);
            return;
        }
        // Codes 0x4A down to 0x41 give 70100 to 105100, and 0x00 to 0x3F give 110100 to 173100.
        // Code 0x00's 110100 is the value TableDefaultIndex looks for.
        AddCodeRun(list, 0x4A, 0x41, 1, [](int code) { return 70100 + (0x4A - code) * 35000 / 9; });
        AddCodeRun(list, 0x00, 0x3F, 1, [](int code) { return 110100 + 1000 * code; });
    });
    spec.items[8].readMap = {{0x40, 0x00}};

    spec.windows = {{{2, 13}, 1, {}, {}, true},    {{3, 14}, 2, 220200, 256200}, {{4, 15}, 3, {}, {}, true},
                    {{5}, 4, 143500, 190500},      {{6, 16}, 7, 72000, 90000},   {{7, 17}, 8, {}, {}, true}};
    spec.biosValues = {{231, 1, 0x40, true}, {232, 2}, {234, 3}, {.biosItem = 238, .item = 0, .zeroAs = 0x40}};

    spec.v5 = {0x23, 1000.0, 247, 47};
    UseThreeSuperIoFans(spec);
    spec.ddrLed = {7, 1};
    spec.ledOutputEnable = true;
    spec.phase = PhaseForm::B;
    spec.phaseText = PhaseText::Form1;
    spec.phaseCountPin = {5, 7};
    spec.ddrPhasePin = {0, 2};
    spec.powerSavingPhases = true;
    spec.mapFound = MapFound::Flag;
    spec.wispSwitch = true;
    // GetCpuPowerText then formats GetInputPower instead of the template's text.
    rs.powerTextShowsInput = true;
    return rs;
}

std::vector<MaskRange> Qb5133MaskOf(int version)
{
    // Version 0 gets no mask, so FillProfileMask returns false.
    if (version != 1 && version != 2) return {};
    std::vector<MaskRange> mask = amd_rs_rd::CommonProfileMask();
    mask.insert(mask.end(), {{0x58, 0x59, 0x00}, {0x5B, 0x5B, 0xFF}, {0x5D, 0x5D, 0xFF}, {0x5E, 0x5F, 0x00},
                             {0x6C, 0x6C, 0xFF}, {0x77, 0x77, 0x00}, {0x7A, 0x7A, 0xFF}, {0x7E, 0x7E, 0x00},
                             {0x99, 0x99, 0xFF}, {0xD3, 0xDF, 0xFF}, {0xE4, 0xE7, 0xFF}, {0xE8, 0xE8, 0x00},
                             {0xE9, 0xF2, 0xFF}, {0xFA, 0xFA, 0x00}});
    // The two versions differ only at 0x90 and 0xF3 to 0xF9. Version 1 uses 0xFF at 0x90, 0x03 at
    // 0xF3 and 0x00 at 0xF4 to 0xF9; version 2 uses 0x00 at 0x90 and 0xFF at 0xF3 to 0xF9.
    if (version == 1)
        mask.insert(mask.end(), {{0x90, 0x90, 0xFF}, {0xF3, 0xF3, 0x03}, {0xF4, 0xF9, 0x00}});
    else
        mask.insert(mask.end(), {{0x90, 0x90, 0x00}, {0xF3, 0xF9, 0xFF}});
    return mask;
}

}  // namespace

}  // namespace amd

QB5133::QB5133(HardwareIo* pHardwareIo) : RsRdBoard(pHardwareIo, amd::Spec5133())
{
    Construct(board::BoardClassOf("QB5133"), [this] { BuildItem8Options(); });
}

int QB5133::DetectBoardVersion()
{
    SystemInfo info;
    const std::string text = info.GetBaseboardVersion();
    // "1." is tested first, so a text holding both, such as "1.2.", reads as version 1.
    if (text.find("1.") != std::string::npos) return 1;
    if (text.find("2.") != std::string::npos) return 2;
    return 0;
}

std::string QB5133::GetInfoString(int nIndex)
{
    switch (nIndex) {
    // Version 0 gets an empty string for cases 1, 2, 4 and 11.
    case 1: return DetectBoardVersion() == 2 ? "AMD7s" : "";
    case 2: {
        const int version = DetectBoardVersion();
        return version == 1 ? "RX870" : version == 2 ? "RX780" : "";
    }
    case 4: {
        const int version = DetectBoardVersion();
        return version == 1 ? "SB850" : version == 2 ? "SB710" : "";
    }
    case 11: return DetectBoardVersion() == 1 ? "CPU PLL" : "";
    default: return RsRdBoard::GetInfoString(nIndex);
    }
}

bool QB5133::IsOCWispButtonOff()
{
    // Version 1 reads pin 5.5, and every other version pin 3.2. The method returns true when the
    // pin reads 1.
    return DetectBoardVersion() == 1 ? SioPinState({5, 5}) == 1 : SioPinState({3, 2}) == 1;
}

amd::ItemRegister QB5133::ItemRegisterOf(int item)
{
    amd::ItemRegister place = RsRdBoard::ItemRegisterOf(item);
    if (item != 0 && item != 1 && item != 3 && item != 8) return place;
    // The registers are chosen afresh at each call.
    const bool v1 = DetectBoardVersion() == 1;
    // Only version 1 keeps the spec's registers. Elsewhere items 0 and 1 swap commands 0x01 and
    // 0x02, and item 3 moves from 0x24/0x01 to 0x20/0x03.
    switch (item) {
    case 0: place.command = v1 ? 0x01 : 0x02; break;
    case 1: place.command = v1 ? 0x02 : 0x01; break;
    case 3:
        place.address = v1 ? 0x24 : 0x20;
        place.command = v1 ? 0x01 : 0x03;
        break;
    default:
        // Version 1: the Super I/O's output 0 (its list has no codes).
        if (v1) place = {amd::Wire::SioLevel, 0, 0, 0, 0};
        break;
    }
    return place;
}

int QB5133::TableDefaultIndex(int item, bool& found)
{
    // Item 1 is found by code: 0x80 = 114300 on version 1, 0xC0 = 113500 otherwise. Item 8 is
    // found by value, since version 1's item 8 list has no codes.
    if (item == 1) return ItemList(1).IndexOfCode(DetectBoardVersion() == 1 ? 0x80 : 0xC0, &found);
    if (item == 8) return ItemList(8).IndexOfValue(DetectBoardVersion() == 1 ? 109700 : 110100, &found);
    return RsRdBoard::TableDefaultIndex(item, found);
}

void QB5133::SetItem6(int nIndex)
{
    const amd::OptionList& list = ItemList(6);
    // nIndex must name an option with a code; otherwise nothing is touched.
    if (!list.HasCode(nIndex)) return;
    // The transaction is held for the whole read-modify-write below.
    hw::HardwareTransaction transaction;
    std::uint32_t value = 0;
    // The register's other bits are written back as read: without them, nothing is written.
    if (!amd_cpu::ReadNorthbridge(*m_pHardwareIo, 0, amd_cpu::kLinkRegister, value)) return;
    // Only bits 8 to 15 change: 0x12345678 with code 0x0A becomes 0x12340A78.
    value = (value & 0xFFFF00FFu) | static_cast<std::uint32_t>(list.codes[static_cast<std::size_t>(nIndex)]) << 8;
    amd_cpu::WriteNorthbridge(*m_pHardwareIo, 0, amd_cpu::kLinkRegister, value);
}

float QB5133::GetMonitor12V()
{
    // Version 0 has no known 12 V input.
    switch (DetectBoardVersion()) {
    // The 12 V reading uses input 0x24 on version 1 and 0x22 on version 2.
    case 1: return Volts({0x24, 1000.0, 220, 20});
    case 2: return Volts({0x22, 1000.0, 220, 20});
    default: return 0.0f;
    }
}

// Version 1 sets its phases on the phase controller, the others in the PSI register.
int QB5133::GetCpuPhaseMode()
{
    return DetectBoardVersion() == 1 ? PhaseControllerMode() : RsRdBoard::GetCpuPhaseMode();
}

void QB5133::SetCpuPhaseMode(int nMode)
{
    // Version 1 hands the phase controller the "Auto" byte 0x44.
    if (DetectBoardVersion() == 1)
        SetPhaseControllerMode(nMode, amd::kPhaseControllerAuto);
    else
        RsRdBoard::SetCpuPhaseMode(nMode);
}

// Pin 5.7 on version 1 and 5.6 on all others, for both setting and reading.
void QB5133::SetCpuPhaseLed(bool bOff) { SioSetOutput({5, DetectBoardVersion() == 1 ? 7 : 6}, bOff); }
int QB5133::GetCpuPhaseLed() { return LedOutput({5, DetectBoardVersion() == 1 ? 7 : 6}); }

void QB5133::SetSlotLed(bool bOff) { SioSetOutput(amd::kSlotLed, bOff); }
// The slot LED reads inverted: an output of 1 is reported as 0.
int QB5133::GetSlotLed() { return 1 - LedOutput(amd::kSlotLed); }

bool QB5133::FillProfileMask()
{
    std::vector<amd::MaskRange> mask = amd::Qb5133MaskOf(DetectBoardVersion());
    // A version without a mask has no profiles to write.
    if (mask.empty()) return false;
    m_spec.profileMask = std::move(mask);
    return RsRdBoard::FillProfileMask();
}

bool QB5133::ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high)
{
    // Versions outside 1 and 2 get no window. Item 1 sets a low bound only on version 1, and item
    // 8 only on version 2; otherwise low stays as passed in. Example: item 3 on version 2 spans
    // 94600 to 141600.
    const int version = DetectBoardVersion();
    if (version != 1 && version != 2) return false;
    const bool v1 = version == 1;
    switch (item) {
    case 1:
        if (v1) low = 92300;
        high = v1 ? 155300 : 148700;
        return true;
    case 3:
        low = v1 ? 85000 : 94600;
        high = v1 ? 127000 : 141600;
        return true;
    case 8:
        if (!v1) low = 90100;
        high = v1 ? 130900 : 141100;
        return true;
    default: return false;
    }
}
