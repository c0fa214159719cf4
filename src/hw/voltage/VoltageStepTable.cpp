/*
 * Builds both code tables once, in the constructor, as 256 offset entries and 179 VID entries. It
 * then answers lookups by code and the reverse search from an offset to its code.
 */
#include "hw/voltage/VoltageStepTable.h"

#include <algorithm>

namespace {
int EntryOrFirst(const std::vector<int>& table, int code)
{
    if (code < 0 || static_cast<std::size_t>(code) >= table.size()) return table.front();
    return table[static_cast<std::size_t>(code)];
}
}  // namespace

VoltageStepTable::VoltageStepTable()
{
    BuildOffsetTable();
    BuildVidTable();
}

void VoltageStepTable::BuildOffsetTable()
{
    m_vecOffset.reserve(256);
    // Codes 0-127 lower the voltage by 6.25 mV steps, and codes 128-255 raise it; for example, 133
    // gives +3125 (31.25 mV). Codes 0 and 128 both mean 0, and FindOffset(0) returns 0.
    for (int code = 0; code < 128; ++code) m_vecOffset.push_back(-625 * code);
    for (int code = 128; code < 256; ++code) m_vecOffset.push_back(625 * (code - 128));
}

void VoltageStepTable::BuildVidTable()
{
    m_vecVid = {0, 0};
    // Code 178 gives 160000 - 625 x 176 = 50000.
    for (int code = 2; code <= 178; ++code) m_vecVid.push_back(160000 - 625 * (code - 2));
}

int VoltageStepTable::GetVidVoltage(int code) const { return EntryOrFirst(m_vecVid, code); }

int VoltageStepTable::GetOffset(int code) const { return EntryOrFirst(m_vecOffset, code); }

int VoltageStepTable::FindOffset(int value) const
{
    return static_cast<int>(std::find(m_vecOffset.begin(), m_vecOffset.end(), value) - m_vecOffset.begin());
}
