#include "hw/bios/BiosSetupItems.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "hw/ChipFatal.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/Cmos.h"

namespace {

constexpr char kStartMarker[] = "$mGrTcE$";
constexpr char kEndMarker[] = "$mGCmCs$";
constexpr std::size_t kMarkerLength = 8;
// The BIOS area: RAM lies past its end, and no read goes there.
constexpr std::uint32_t kSearchFirst = 0xF0000;
constexpr std::uint32_t kSearchEnd = 0xFFFFF;
constexpr std::uint32_t kSearchStep = 256;
constexpr std::uint32_t kReadLength = 512;
constexpr std::size_t kLastStartOffset = 504;
constexpr std::size_t kLastEndOffset = 503;
constexpr std::uint8_t kLastLowerIndex = 0x2D;
// The clock's registers (time, alarm, status A-D): no setting may live there.
constexpr std::uint8_t kLastRtcIndex = 0x0D;
// An upper checksum there would land on the clock or its status bytes.
constexpr std::uint8_t kLastReservedIndex = 0x0F;
// The upper checksum's low byte follows its high byte: 0xFF would put it
// outside CMOS.
constexpr std::uint8_t kLastChecksumIndex = 0xFE;

constexpr std::uint8_t kTagBlank = 0x20;
constexpr std::uint8_t kTagWide = 0x40;
constexpr std::uint8_t kTagZero = 0x30;
constexpr std::uint8_t kTagP = 0x50;

constexpr int kWispSettingAmd = 278;
constexpr int kWispSettingIntel = 39;

// A run of item words: the word at section offset first + 2k serves setting
// firstSetting + k.
struct ItemRun {
    int offset;
    int firstSetting;
    int count;
};

constexpr ItemRun kBlankRuns[] = {
    {6, 0, 13}, {34, 36, 1}, {36, 13, 11}, {58, 37, 1}, {60, 24, 12}, {132, 38, 16},
};
constexpr ItemRun kPRuns[] = {{6, 152, 72}};
constexpr ItemRun kZeroRuns[] = {{6, 224, 71}};
constexpr ItemRun kWideRuns[] = {
    {7, 54, 16}, {39, 36, 1}, {41, 13, 5},  {51, 37, 1},  {53, 18, 6},  {65, 71, 1},   {67, 34, 1},
    {69, 24, 8}, {85, 35, 1}, {87, 32, 2},  {91, 72, 79}, {249, 38, 4}, {257, 151, 1},
};

std::span<const ItemRun> RunsOf(std::uint8_t tag)
{
    switch (tag) {
    case kTagBlank: return kBlankRuns;
    case kTagP: return kPRuns;
    case kTagZero: return kZeroRuns;
    case kTagWide: return kWideRuns;
    default: return {};
    }
}

// The bytes of a read at address that lie in the BIOS area: 512, less at its end.
std::uint32_t ReadLengthAt(std::uint32_t address)
{
    return address > kSearchEnd ? 0 : std::min(kReadLength, kSearchEnd + 1 - address);
}

// Offset of marker in buffer between 0 and lastOffset, or -1; trail bytes must
// follow the marker inside the length read (at least the marker and trail).
int FindMarker(const std::uint8_t* buffer, std::uint32_t length, const char* marker, std::size_t lastOffset,
               std::size_t trail = 0)
{
    lastOffset = std::min<std::size_t>(lastOffset, length - kMarkerLength - trail);
    for (std::size_t offset = 0; offset <= lastOffset; ++offset)
        if (std::memcmp(buffer + offset, marker, kMarkerLength) == 0) return static_cast<int>(offset);
    return -1;
}

}  // namespace

BiosSetupItems::BiosSetupItems(HardwareIo* hardwareIo) : m_pHardwareIo(hardwareIo)
{
    if (!hw::RequireDependency(m_pHardwareIo, hw::kDriverError)) return;
    m_bLoaded = LoadItemTable();
    m_bHasWispItem = HasWispItem();
}

bool BiosSetupItems::LoadItemTable()
{
    m_header.fill(0);
    m_headerExtra.fill(0);
    m_nSectionLength = 0;
    m_sectionHeader.fill(0);
    m_items.fill(0);
    m_nChecksumIndex = 0;
    const std::uint32_t start = FindTableStart();
    if (start == 0) return false;
    const std::uint32_t end = FindTableEnd(start);
    if (end <= start) return false;
    // A table whose checksum bytes do not both lie in CMOS is not this BIOS's.
    if (m_nChecksumIndex > kLastChecksumIndex) {
        m_nChecksumIndex = 0;
        return false;
    }
    return CopyItemTable(start, end);
}

std::uint32_t BiosSetupItems::FindTableStart()
{
    std::uint8_t buffer[kReadLength];
    for (std::uint32_t address = kSearchFirst; address < kSearchEnd; address += kSearchStep) {
        const std::uint32_t length = ReadLengthAt(address);
        if (m_pHardwareIo->ReadPhysicalMemory(address, buffer, length, 1) == 0) continue;
        const int offset = FindMarker(buffer, length, kStartMarker, kLastStartOffset);
        if (offset >= 0) return address + static_cast<std::uint32_t>(offset) + kMarkerLength;
    }
    return 0;
}

std::uint32_t BiosSetupItems::FindTableEnd(std::uint32_t start)
{
    std::uint8_t buffer[kReadLength];
    // The end marker and the checksum-index byte after it, inside the area.
    const std::uint32_t length = ReadLengthAt(start);
    if (length < kMarkerLength + 1 || m_pHardwareIo->ReadPhysicalMemory(start, buffer, length, 1) == 0) return 0;
    const int offset = FindMarker(buffer, length, kEndMarker, kLastEndOffset, 1);
    if (offset < 0) return 0;
    m_nChecksumIndex = buffer[offset + kMarkerLength];
    return start + static_cast<std::uint32_t>(offset);
}

std::uint8_t BiosSetupItems::TableByte(std::size_t offset) const
{
    return offset < m_rawTable.size() ? m_rawTable[offset] : 0;
}

bool BiosSetupItems::CopyItemTable(std::uint32_t start, std::uint32_t end)
{
    m_rawTable.assign(end - start, 0);
    if (m_pHardwareIo->ReadPhysicalMemory(start, m_rawTable.data(), static_cast<std::uint32_t>(m_rawTable.size()),
                                          1) == 0)
        std::fill(m_rawTable.begin(), m_rawTable.end(), 0);
    for (std::size_t i = 0; i < m_header.size(); ++i) m_header[i] = TableByte(i);
    std::size_t section = 10;
    if (TableByte(10) == 1) {
        for (std::size_t i = 0; i < m_headerExtra.size(); ++i) m_headerExtra[i] = TableByte(11 + i);
        section = 14;
    }
    const std::uint8_t tag = TableByte(section);
    if (RunsOf(tag).empty()) return false;
    FillSection(section, tag);
    return true;
}

// Length field, section header and item words of the one section, by its tag.
// A word is taken only where the length covers it and the table holds it.
void BiosSetupItems::FillSection(std::size_t section, std::uint8_t tag)
{
    const bool wide = tag == kTagWide;
    m_nSectionLength = wide ? static_cast<std::uint16_t>(TableByte(section + 1) | TableByte(section + 2) << 8)
                            : TableByte(section + 1);
    const std::size_t headerAt = section + (wide ? 3 : 2);
    if (m_nSectionLength > 2)
        for (std::size_t i = 0; i < m_sectionHeader.size(); ++i) m_sectionHeader[i] = TableByte(headerAt + i);

    for (const ItemRun& run : RunsOf(tag)) {
        for (int k = 0; k < run.count; ++k) {
            const int offset = run.offset + 2 * k;
            const bool covered = wide ? m_nSectionLength >= offset : m_nSectionLength > offset;
            const std::size_t at = section + static_cast<std::size_t>(offset);
            if (!covered || at + 1 >= m_rawTable.size()) continue;
            const auto word = static_cast<std::uint16_t>(m_rawTable[at] | m_rawTable[at + 1] << 8);
            m_items[static_cast<std::size_t>(run.firstSetting + k)] = IsSafeWord(word) ? word : 0;
        }
    }
}

// A setting may not be kept in the clock's registers, nor under a checksum
// that would land on them or on the setting's own byte. Such an entry counts
// as one the BIOS does not have.
bool BiosSetupItems::IsSafeWord(std::uint16_t wItem) const
{
    if (wItem == 0 || wItem == kAbsent) return true;
    const std::uint8_t index = GetItemCmosIndex(wItem);
    if (index <= kLastRtcIndex) return false;
    const std::uint8_t checksum = ChecksumIndexFor(index);
    if (checksum <= kLastReservedIndex || checksum > kLastChecksumIndex) return false;
    return index != checksum && index != checksum + 1;
}

std::uint16_t BiosSetupItems::GetItemWord(int nSetting)
{
    if (nSetting < 0 || nSetting >= kSettingCount) return 0;
    return m_items[static_cast<std::size_t>(nSetting)];
}

std::uint8_t BiosSetupItems::ReadCmosByte(std::uint16_t wItem)
{
    return hw::cmos::Read(*m_pHardwareIo, GetItemCmosIndex(wItem));
}

int BiosSetupItems::GetFieldValue(std::uint16_t wItem)
{
    const int mask = (1 << GetItemWidth(wItem)) - 1;
    return (ReadCmosByte(wItem) >> GetItemShift(wItem)) & mask;
}

// The checksum that covers a CMOS index: the standard one for 0x2D and below,
// else the one the table names. Each byte goes through the port pair of its
// own index.
std::uint8_t BiosSetupItems::ChecksumIndexFor(std::uint8_t nIndex) const
{
    return nIndex <= kLastLowerIndex ? hw::cmos::kLowerChecksumIndex : m_nChecksumIndex;
}

std::uint16_t BiosSetupItems::ReadChecksum(std::uint8_t nIndex)
{
    return hw::cmos::ReadChecksum(*m_pHardwareIo, ChecksumIndexFor(nIndex));
}

int BiosSetupItems::ReadItem(int nSetting)
{
    const std::uint16_t word = GetItemWord(nSetting);
    if (word == 0 || word == kAbsent || !m_pHardwareIo) return 0;
    return GetFieldValue(word);
}

void BiosSetupItems::GetItemInfo(int nSetting, std::uint8_t info[4])
{
    const std::uint16_t word = GetItemWord(nSetting);
    if (word == 0 || word == kAbsent || !m_pHardwareIo) {
        std::fill(info, info + 4, 0);
        return;
    }
    info[0] = static_cast<std::uint8_t>(GetFieldValue(word));
    info[1] = static_cast<std::uint8_t>(GetItemShift(word));
    info[2] = GetItemCmosIndex(word);
    info[3] = static_cast<std::uint8_t>(GetItemWidth(word));
}

bool BiosSetupItems::WriteItem(int nSetting, int nValue, bool bFixChecksum)
{
    const std::uint16_t word = GetItemWord(nSetting);
    if (word == 0 || word == kAbsent || !m_pHardwareIo) return false;
    const int shift = GetItemShift(word);
    // Only the bits inside the byte exist: a field that runs past bit 7 holds
    // fewer values than its width says, and a larger one would carry out of the
    // byte while the checksum took the whole amount.
    const int bits = std::min(GetItemWidth(word), 8 - shift);
    if (nValue < 0 || nValue > (1 << bits) - 1) return false;

    const std::uint8_t index = GetItemCmosIndex(word);
    const std::uint8_t checksumIndex = ChecksumIndexFor(index);
    hw::HardwareTransaction transaction;
    // Every byte this write touches is read first: where the platform cannot
    // reach one of them, nothing is written, so a byte never lands without the
    // checksum that covers it.
    std::uint8_t byte = 0;
    std::uint16_t checksum = 0;
    if (!hw::cmos::TryRead(*m_pHardwareIo, index, byte)) return false;
    if (!hw::cmos::TryReadChecksum(*m_pHardwareIo, checksumIndex, checksum) && bFixChecksum) return false;
    const int field = (byte >> shift) & ((1 << GetItemWidth(word)) - 1);
    std::uint8_t updated = byte;
    if (nValue > field) {
        const std::uint8_t delta = static_cast<std::uint8_t>((nValue - field) << shift);
        updated = static_cast<std::uint8_t>(byte + delta);
        checksum = static_cast<std::uint16_t>(checksum + delta);
    } else if (nValue < field) {
        const std::uint8_t delta = static_cast<std::uint8_t>((field - nValue) << shift);
        updated = static_cast<std::uint8_t>(byte - delta);
        checksum = static_cast<std::uint16_t>(checksum - delta);
    }
    // The byte and its checksum land together or not at all: one request.
    hw::cmos::WriteGroup group;
    group.Add(index, updated);
    if (bFixChecksum) group.AddChecksum(checksumIndex, checksum);
    return hw::cmos::TryWrite(*m_pHardwareIo, group);
}

bool BiosSetupItems::HasWispItem()
{
    if (!m_pHardwareIo) return false;
    std::uint16_t vendor = 0;
    if (!m_pHardwareIo->ReadPciConfig(HardwareIo::PciAddress(0, 0, 0), 0, &vendor, sizeof vendor)) return false;
    int setting = -1;
    if (vendor == 0x1002 || vendor == 0x1022) setting = kWispSettingAmd;
    if (vendor == 0x8086) setting = kWispSettingIntel;
    if (setting < 0) return false;
    const std::uint16_t word = GetItemWord(setting);
    return word != 0 && word != kAbsent;
}
