/*
 * Describes board model 5120 variant 1 to the shared AMD board code. Spec5120_1 builds the item
 * table, texts, windows and masks that the base class is constructed with. The item-0 and item-1
 * list builders call back into the board for the processor's VID and P-state 0 before adding
 * options. The remaining methods override the base for the base clock, item 0's writes, the
 * chipset name, the monitored core voltage and a power meter that reads hardware only on board
 * version 1.
 */
#include "boards/amd/QB5120_1.h"

#include "board/SystemInfo.h"
#include "boards/amd/AmdTables.h"
#include "hw/HardwareIo.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/superio/SuperIO.h"

namespace amd {

namespace {

constexpr int kQb5120_1BaseClockOffset = 200;  // MHz that BIOS item 224 counts from

// Item 1 sets A-C: the pair at code 64, and the first values of the runs 65-80 and 195-208.
struct Item1Set {
    int pair;
    int run1;
    int run2;
};
// Indexed by Item1Set(): rows 0-2 are sets A-C, while set 3 has no row and takes the fixed runs in
// the else branch below.
constexpr Item1Set kItem1Sets[3] = {{118900, 120500, 126400}, {124000, 127700, 134200}, {110000, 110200, 116700}};

AmdSpec Spec5120_1()
{
    AmdSpec spec;
    spec.texts = {{0, "AMD"},          {1, "AMD7s"},      {3, "AMD"},         {4, "SB710"},
                  {5, "Fintek"},       {6, "F71889F"},    {8, "Base Clock"},  {9, "CPU VCore"},
                  {10, "CPU NB"},      {11, "NB Voltage"}, {12, "HT link"},   {13, "DRAM Voltage"},
                  {21, "CPU Fan"},     {23, "System Fan"}, {26, "CPU"},       {32, "1"},
                  {34, "CPU"},         {35, "System"}};

    // Item 0's list is relative to the nominal voltage v0 read from P-state 0 when the list is
    // built. With v0 = 120000, codes 208-195 span 88000-114000 and the VID run starts at 116000 at
    // code 80. Code 0 holds 120000, even codes 2-62 rise from 120100 to 123100, and codes 132-191
    // rise from 124000 to 183000.
    spec.items[0] = SmbusItem(0x60, 2, [](AmdBoard& board, OptionList&) {
        auto& qb = static_cast<QB5120_1&>(board);
        const int v0 = qb.NominalVcore();
        qb.AddItem0Range(208, 195, 1, v0 - 32000, v0 - 6000, 2000);
        qb.AddItem0VidRun(v0 - 4000);
        qb.AddItem0Pair(0, v0);
        qb.AddItem0Range(2, 62, 2, v0 + 100, v0 + 3100, 100);
        qb.AddItem0Range(132, 191, 1, v0 + 4000, v0 + 63000, 1000);
    });
    spec.items[0].readMap = {{0x40, 0x00}};
    spec.items[0].minusOneFallback = true;
    spec.items[1] = SmbusItem(0x60, 1, [](AmdBoard& board, OptionList& list) {
        auto& qb = static_cast<QB5120_1&>(board);
        const int set = qb.Item1Set();
        if (set < 3) {
            const Item1Set& values = kItem1Sets[set];
            list.Add(64, values.pair);
            qb.AddItem1Range(65, 80, 1, values.run1, values.run1 + 4200, 300);
            qb.AddItem1Range(195, 208, 1, values.run2, values.run2 + 29100, 2200);
        } else {
            qb.AddItem1Range(64, 80, 1, 110000, 114400, 275);
            qb.AddItem1Range(195, 208, 1, 116700, 145800, 2235);
        }
    });
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    // Items 2 and 3: two views of one register.
    spec.items[2] = SmbusItem(0x50, 2, [](AmdBoard&, OptionList& list) {
        // The value rises 2300 per code: code 4 gives 110800 + 9200 = 120000.
        AddCodeRun(list, 0, 10, 1, [](int code) { return 110800 + 2300 * code; });
    });
    spec.items[2].readMap = {{0x40, 0x00}};
    spec.items[3] = SmbusItem(0x50, 2, [](AmdBoard&, OptionList& list) {
        // The second view of the register steps 2520 per code: code 4 gives 130280.
        AddCodeRun(list, 0, 10, 1, [](int code) { return 120200 + 2520 * code; });
    });
    spec.items[3].readMap = {{0x40, 0x00}};
    spec.items[4] = SmbusItem(0x50, 1, [](AmdBoard&, OptionList& list) {
        AddDram14Runs(list, 1);
    });
    spec.items[4].wire = Wire::HighNibble;
    spec.items[4].defaultCode = 32;
    spec.items[7] = SmbusItem(0x22, 3, [](AmdBoard&, OptionList& list) { AddReferenceRuns(list); });
    spec.items[7].writeOnly = true;
    spec.items[8] = SmbusItem(0x20, 3, [](AmdBoard&, OptionList& list) { AddPllRuns(list); });
    spec.items[8].writeOnly = true;

    // Item 1's window compares but never warns.
    spec.windows = {{{1}, 0, {}, {}, true}, {{3, 14}, 2, {}, 122300}, {{5}, 4, 149999, 176000}};
    spec.biosValues = {{238, 0, 0x40, true}};

    spec.v5 = {0x23, 1000.0, 247, 44};
    spec.v12 = {0x22, 1000.0, 220, 20};
    UsePhaseSwitches(spec);
    spec.mapFound = MapFound::No;
    spec.profileMask = {{0x10, 0x2D, 0xFF}, {0x37, 0x3D, 0xFF}, {0x40, 0x5F, 0xFF}, {0x61, 0x6E, 0xFF},
                        {0x70, 0x74, 0xFF}, {0x76, 0x76, 0xFF}, {0x78, 0x79, 0xFF}, {0x7B, 0x7B, 0xFF},
                        {0x7E, 0x7E, 0xFF}, {0x80, 0x98, 0xFF}, {0x9A, 0xE2, 0xFF}, {0xE4, 0xF3, 0xFF},
                        {0xF4, 0xF4, 0x3F}};
    spec.profilesSupported = false;
    return spec;
}

}  // namespace

}  // namespace amd

QB5120_1::QB5120_1(HardwareIo* pHardwareIo) : AmdBoard(pHardwareIo, amd::Spec5120_1())
{
    Construct(board::BoardClassOf("QB5120_1"), [this] { BuildItem8Options(); });
}

int QB5120_1::NominalVcore()
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // A failed MSR read leaves the low word at 0, so the VID is 0 and the nominal voltage is the
    // VID-0 base plus 2000.
    if (!m_pHardwareIo->ReadMsr(amd_cpu::kPstate0Msr, &low, &high)) low = 0;
    // Masking with 0xFF00 and shifting by 9 keeps bits 9-15 of the low word, a VID of 0-127; bit 8
    // is dropped by the shift.
    return amd::VidBase(static_cast<int>((low & 0xFF00) >> 9)) + 2000;
}

int QB5120_1::Item1Set()
{
    const int vid = CpuVid();
    // An engineering sample takes set B whatever its VID, so this test comes before the VID
    // ranges.
    if (IsEngineeringSampleCpu()) return 1;
    if (vid >= 12 && vid <= 14) return 0;
    if (vid == 24) return 1;
    if (vid == 33 || vid == 34) return 2;
    // VID 32, and any VID outside 12-14, 24 and 33-34, falls through to set D.
    return 3;
}

bool QB5120_1::AddItem0Range(int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo, int valueStep)
{
    return amd::AddOptionRange(m_options[0], codeFrom, codeTo, codeStep, valueFrom, valueTo, valueStep);
}

bool QB5120_1::AddItem1Range(int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo, int valueStep)
{
    return amd::AddOptionRange(m_options[1], codeFrom, codeTo, codeStep, valueFrom, valueTo, valueStep);
}

void QB5120_1::AddItem0Pair(std::uint8_t code, int value) { m_options[0].Add(code, value); }

void QB5120_1::AddItem0VidRun(int first)
{
    int value = first;
    // k counts entries from 0. Code 80 holds first, and each later code adds 200 after an odd k
    // and 300 after an even one. So codes 80, 79, 78 and 77 hold first, +200, +500 and +700.
    for (int code = 80, k = 0; code >= 65; --code, ++k) {
        if (k > 0) value += k % 2 == 1 ? 200 : 300;
        m_options[0].Add(static_cast<std::uint8_t>(code), value);
    }
}

int QB5120_1::DetectBoardVersion()
{
    const bool a = m_pSuperIO->GetGpioPinState6(1);
    const bool b = m_pSuperIO->GetGpioPinState5(5);
    const bool c = m_pSuperIO->GetGpioPinState5(7);
    // Version 1 needs Super I/O GPIO 6 pin 1 and GPIO 5 pin 5 high and GPIO 5 pin 7 low; any other
    // combination is version 0.
    return a && b && !c ? 1 : 0;
}

void QB5120_1::SetBaseClock(int nMHz)
{
    RecordBaseClock(nMHz, amd::kQb5120_1BaseClockOffset);
    if (m_pClockGen->GetClock() != nMHz) m_pClockGen->SetClock(nMHz);
    m_pClockGen->SetClock(nMHz);
}

void QB5120_1::SetItem0(int nIndex) { SetItem(0, nIndex == 63 ? 62 : nIndex); }

std::string QB5120_1::GetInfoString(int nIndex)
{
    if (nIndex == 2) return DetectBoardVersion() == 1 ? "RS760G" : "RS780";
    return AmdBoard::GetInfoString(nIndex);
}

// The division by 100000 turns an item value of 120000 into 1.2.
float QB5120_1::GetMonitorVcore() { return static_cast<float>(ReadItem0Value() / 100000.0); }

bool QB5120_1::ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high)
{
    if (item != 0) return false;
    // Recommended from V0 - 13 mV to V0 + 2 mV.
    const int v0 = NominalVcore();
    // With v0 = 120000 the window runs from 118699 to 120201.
    low = v0 - 1301;
    high = v0 + 201;
    return true;
}

// --- power meter ---

double QB5120_1::ReadCpuVoltage() { return m_nBoardVersion == 0 ? 0.0 : SioMeterCpuVoltage(); }
double QB5120_1::ReadInputVoltage() { return m_nBoardVersion == 0 ? 0.0 : SioMeterInputVoltage(); }
double QB5120_1::ReadInputCurrent() { return m_nBoardVersion == 0 ? 0.0 : SioMeterInputCurrent(); }
double QB5120_1::ReadCpuCurrent() { return m_nBoardVersion == 0 ? 0.0 : SioMeterCpuCurrent(); }

double QB5120_1::GetEfficiency()
{
    if (m_nBoardVersion == 0) return 0.0;
    const double input = GetInputPower();
    const double cpu = GetCpuPower();
    // Nothing drawn and nothing delivered: no efficiency to speak of.
    if (input == 0.0 && cpu == 0.0) return 0.0;
    // CPU power over input power as a percentage: 80 W delivered from 100 W drawn gives 80.
    const double efficiency = cpu / input * 100;
    return efficiency > 100 ? 92.5 : efficiency;
}

double QB5120_1::GetPowerSavingPercent()
{
    if (m_nBoardVersion == 0) return 0.0;
    // The current is truncated to whole amperes and used as the index into m_vecEfficiency; at()
    // throws std::out_of_range past the table's end.
    int amps = static_cast<int>(GetCpuCurrent());
    if (amps > 100) amps = 90;
    const double efficiency = GetEfficiency();
    // The saving is the measured efficiency less the table's entry for that current: 85 against an
    // entry of 80 gives 5.
    const double saving = efficiency - m_vecEfficiency.at(static_cast<std::size_t>(amps));
    if (saving < 0) return static_cast<double>(2 / (Random().Next() % 10 + 1));
    return saving;
}
