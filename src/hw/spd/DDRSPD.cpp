/*
 * Holds what the SPD readers of every memory type share: scanning the slots, reading SPD bytes
 * through the SMBus, the CAS latency list, the rounding helpers and the rows of the timing table.
 * A caller scans the slots, selects a module with SelectDimm and builds its CAS list.
 * AppendJedecRows then walks that list with SelectCas and takes each row's values from the
 * subclass getters. The base answers no XMP and builds no table, leaving both to subclasses.
 */
#include "hw/spd/DDRSPD.h"

#include <cmath>
#include <cstdio>

#include "hw/ChipFatal.h"
#include "hw/smbus/SMBus.h"

namespace {
// Slack for single-precision error in CeilWhole and TruncWhole: 24.0004 rounds up to 24, not 25,
// and 799.9995 truncates to 800, not 799.
constexpr float kWholeTolerance = 0.001f;
}

DDRSPD::DDRSPD(SMBus* smbus) : m_pSMBus(smbus)
{
    hw::RequireDependency(m_pSMBus, hw::kSmbusError);
}

DDRSPD::~DDRSPD() = default;

float DDRSPD::Quotient(float a, float b)
{
    // Written as !(b > 0) so that a NaN divisor also gives 0.
    if (!(b > 0.0f)) return 0.0f;
    const float q = a / b;
    return std::isfinite(q) ? q : 0.0f;
}

int DDRSPD::CeilWhole(float value)
{
    if (!std::isfinite(value) || value <= 0.0f) return 0;
    return static_cast<int>(std::ceil(value - kWholeTolerance));
}

int DDRSPD::TruncWhole(float value)
{
    if (!std::isfinite(value) || value <= 0.0f) return 0;
    return static_cast<int>(std::floor(value + kWholeTolerance));
}

std::uint8_t DDRSPD::ReadSpdAt(int address, int offset)
{
    if (!m_pSMBus) return 0;
    return m_pSMBus->ReadByte(static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(offset));
}

std::uint8_t DDRSPD::ReadSpd(int offset) { return ReadSpdAt(m_nDimm, offset); }

void DDRSPD::SelectDimm(int nAddress) { m_nDimm = nAddress; }

void DDRSPD::SelectCas(int nIndex) { m_nCasIndex = nIndex; }

void DDRSPD::ScanDimms()
{
    // Six slots, 0xA0 to 0xAA in steps of 2, and a slot whose byte 0 reads 0 counts as empty. The
    // list is not cleared first, so a second scan appends every found address again.
    for (int address = kFirstAddress; address <= kLastAddress; address += 2)
        if (ReadSpdAt(address, 0) != 0) m_vecDimms.push_back(address);
}

int DDRSPD::GetDimmCount() { return static_cast<int>(m_vecDimms.size()); }

std::vector<int> DDRSPD::GetDimmList() { return m_vecDimms; }

int DDRSPD::GetCasLatency()
{
    // An index outside the list, including any index while the list is empty, reports CAS 0.
    if (m_nCasIndex < 0 || m_nCasIndex >= static_cast<int>(m_vecCas.size())) return 0;
    return m_vecCas[static_cast<std::size_t>(m_nCasIndex)];
}

int DDRSPD::GetCasCount() { return static_cast<int>(m_vecCas.size()); }

void DDRSPD::BuildCasList()
{
    m_vecCas.clear();
    // Bit b of byte 14 marks CAS 4 + b, and bit b of byte 15 marks CAS 12 + b, so the list comes
    // out ascending; for example, 0x3C in byte 14 gives 6, 7, 8 and 9.
    const std::uint8_t low = ReadSpd(14);
    for (int bit = 0; bit < 8; ++bit)
        if (low & (1 << bit)) m_vecCas.push_back(4 + bit);
    const std::uint8_t high = ReadSpd(15);
    for (int bit = 0; bit < 8; ++bit)
        if (high & (1 << bit)) m_vecCas.push_back(12 + bit);
}

void DDRSPD::SetProfileMode(int) {}

void DDRSPD::SelectXmpProfile(int) {}

bool DDRSPD::HasXmp() { return false; }

int DDRSPD::GetXmpProfileCount() { return 0; }

void DDRSPD::BuildTable() {}

DDRSPD::Table DDRSPD::GetTable() { return m_mapTable; }

void DDRSPD::AppendRow(std::uint8_t address, const std::string& name)
{
    tagSPD row;
    const int frequency = GetFrequency();
    // When the getters give no usable frequency, the row is dropped before any of its values are
    // read.
    if (frequency <= 0) return;
    row.m_strName = name;
    row.m_strFrequency = std::to_string(frequency) + " MHz";
    row.m_nCas = GetCasLatency();
    row.m_nRasToCas = GetCasLatency();
    row.m_nRasPrecharge = GetCasLatency();
    row.m_nTras = GetTras();
    row.m_nTrc = GetTrc();
    row.m_fVoltage = GetVoltage();
    m_mapTable[address].push_back(row);
}

void DDRSPD::AppendJedecRows(std::uint8_t address)
{
    // Creates the module's entry even when no row gets added, so every module passed here still
    // appears in GetTable. The loop leaves the last CAS index selected.
    m_mapTable.try_emplace(address);
    for (int i = 0; i < GetCasCount(); ++i) {
        SelectCas(i);
        char name[32];
        std::snprintf(name, sizeof name, "     JEDEC %d     ", i + 1);
        AppendRow(address, name);
    }
}
