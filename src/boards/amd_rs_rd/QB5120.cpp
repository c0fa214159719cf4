/*
 * Describes board 5120. Spec5120 starts from the RS8xx spec and sets the labels, item tables
 * chosen by the CPU's VID, three Super I/O fans and the phase settings. The overrides record the
 * base clock before programming the clock generator, remap one item 0 index, and format the Vcore
 * reading and the item 6 text.
 */
#include "boards/amd_rs_rd/QB5120.h"

#include "board/BoardText.h"
#include "boards/amd/AmdTables.h"
#include "boards/amd_rs_rd/RsRdTables.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"

namespace amd {

namespace {

constexpr int kQb5120BaseClockOffset = 200;  // MHz that BIOS item 224 counts from

// The five runs of item 0 from their starts a to e.
void AddVcoreRuns(OptionList& list, int a, int b, int c, int d, int e)
{
    // Fourteen descending codes: 0xD0 gives a and 0xC3 gives a + 26000.
    AddCodeRun(list, 0xD0, 0xC3, 1, [a](int code) { return a + 2000 * (0xD0 - code); });
    amd_rs_rd::AddAlternatingRun(list, 0x50, 0x41, b, 200, 300);
    list.Add(0x00, c);
    // These are 31 even codes, 100 apart, and 0x3E gives d + 3000.
    AddCodeRun(list, 0x02, 0x3E, 2, [d](int code) { return d + 100 * ((code - 0x02) / 2); });
    // These are 60 codes, 1000 apart, and 0xBF gives e + 59000.
    AddCodeRun(list, 0x84, 0xBF, 1, [e](int code) { return e + 1000 * (code - 0x84); });
}

void BuildQb5120Vcore(AmdBoard& board, OptionList& list)
{
    const int vid = board.CpuVid();
    // The engineering-sample check wins over the VID.
    if (board.IsEngineeringSampleCpu())
        AddVcoreRuns(list, 92000, 120000, 124000, 124100, 128000);
    else if (vid >= 12 && vid <= 14)
        AddVcoreRuns(list, 107000, 135000, 139000, 139100, 143000);
    else if (vid == 24)
        AddVcoreRuns(list, 95000, 123000, 127000, 127100, 131000);
    else
        AddVcoreRuns(list, 85000, 110500, 114400, 114600, 119500);
}

void BuildQb5120NorthBridge(AmdBoard& board, OptionList& list)
{
    auto add = [&list](int at40, int from41) {
        list.Add(0x40, at40);
        // 0x50 gives from41 + 4500, for example 125000 for VIDs 12-14.
        AddCodeRun(list, 0x41, 0x50, 1, [from41](int code) { return from41 + 300 * (code - 0x41); });
    };
    const int vid = board.CpuVid();
    if (board.IsEngineeringSampleCpu() || vid == 24)
        add(124000, 127700);
    else if (vid >= 12 && vid <= 14)
        add(118900, 120500);
    else
        add(110000, 110200);
}

amd_rs_rd::RsRdSpec Spec5120()
{
    amd_rs_rd::RsRdSpec rs = amd_rs_rd::Rs8xxSpec();
    AmdSpec& spec = rs.amd;
    spec.texts = {{0, "AMD"},        {2, "RS880G"},       {3, "AMD"},          {4, "SB710"},      {5, "Fintek"},
                  {6, "F71889ED"},   {8, "Base Clock"},   {9, "CPU VCore"},    {10, "CPU NB"},   {13, "DRAM Voltage"},
                  {14, "DDR VREF / NB"}, {21, "CPU Fan"}, {23, "System Fan"},  {26, "CPU"},      {31, "1"},
                  {32, "1"},         {34, "CPU"},         {35, "System"}};

    spec.items[0] = SmbusItem(0x60, 0x02, BuildQb5120Vcore);
    spec.items[1] = SmbusItem(0x60, 0x01, BuildQb5120NorthBridge);
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    spec.items[4] = SmbusItem(0x50, 0x01, [](AmdBoard&, OptionList& list) {
        AddDram14Runs(list, 1);
    });
    spec.items[4].wire = Wire::HighNibble;
    spec.items[4].defaultCode = 0x20;

    UseThreeSuperIoFans(spec);
    spec.cpuLed = {5, 6};
    spec.phase = PhaseForm::B;
    spec.phaseText = PhaseText::Form1;
    spec.phaseCountPin = {5, 7};
    spec.mapFound = MapFound::Flag;
    return rs;
}

}  // namespace

}  // namespace amd

QB5120::QB5120(HardwareIo* pHardwareIo) : RsRdBoard(pHardwareIo, amd::Spec5120())
{
    Construct(board::BoardClassOf("QB5120"), [this] { BuildItem8Options(); });
}

void QB5120::SetBaseClock(int nMHz)
{
    // A 210 MHz clock is recorded as 10 above the 200 MHz offset.
    RecordBaseClock(nMHz, amd::kQb5120BaseClockOffset);
    if (m_pClockGen->GetClock() != nMHz) m_pClockGen->SetClock(nMHz);
    m_pClockGen->SetClock(nMHz);
}

// Index 63 is written as 62; every other index passes through.
void QB5120::SetItem0(int nIndex) { SetItem(0, nIndex == 63 ? 62 : nIndex); }

// Example: an item 0 value of 135000 reads as 1.35.
float QB5120::GetMonitorVcore() { return static_cast<float>(ReadItem0Value() / 100000.0); }

std::string QB5120::GetItem6CurrentText()
{
    // No decimals are shown, so 200 becomes "200 Mhz".
    return board::Format("%2.0f Mhz", static_cast<double>(ReadItem6Value()));
}
