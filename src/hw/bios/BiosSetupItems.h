#pragma once

#include <array>
#include <cstdint>
#include <vector>

class HardwareIo;

// The BIOS setup items: settings that the BIOS applies at the next boot, kept
// as bit fields in CMOS. The BIOS image below 1 MB carries a table that tells
// for each setting number (0-294) where its field lies; it is found once, when
// the object is built. Writes move the CMOS checksum by the same amount as the
// byte they change.
class BiosSetupItems {
public:
    static constexpr int kSettingCount = 295;
    // Item word: width in bits 15-12, CMOS index in bits 10-3, shift in bits 2-0.
    static constexpr std::uint16_t kAbsent = 0xFFFF;

    explicit BiosSetupItems(HardwareIo* hardwareIo);
    BiosSetupItems(const BiosSetupItems&) = delete;
    BiosSetupItems& operator=(const BiosSetupItems&) = delete;

    // The field value of a setting; 0 when the BIOS does not have it.
    int ReadItem(int nSetting);
    // Writes the field (and, with bFixChecksum, moves the checksum that covers
    // it). False, with nothing written, when the BIOS does not have the setting
    // or the value does not fit the field.
    bool WriteItem(int nSetting, int nValue, bool bFixChecksum);
    // info = field value, shift, CMOS index, width; zeros when absent.
    void GetItemInfo(int nSetting, std::uint8_t info[4]);
    // Whether the BIOS offers the one-button over-clocking switch setting of the
    // platform (setting 278 on AMD host bridges, 39 on Intel).
    bool HasWispItem();

    std::uint16_t GetItemWord(int nSetting);
    std::uint8_t ReadCmosByte(std::uint16_t wItem);
    int GetFieldValue(std::uint16_t wItem);
    std::uint16_t ReadChecksum(std::uint8_t nIndex);

    bool LoadItemTable();
    std::uint32_t FindTableStart();
    std::uint32_t FindTableEnd(std::uint32_t start);
    bool CopyItemTable(std::uint32_t start, std::uint32_t end);

    static int GetItemWidth(std::uint16_t wItem) { return wItem >> 12; }
    static std::uint8_t GetItemCmosIndex(std::uint16_t wItem) { return static_cast<std::uint8_t>(wItem >> 3); }
    static int GetItemShift(std::uint16_t wItem) { return wItem & 0x07; }

    bool IsLoaded() const { return m_bLoaded; }
    bool HasWispItemAtStart() const { return m_bHasWispItem; }
    std::uint8_t GetChecksumIndex() const { return m_nChecksumIndex; }
    const std::vector<std::uint8_t>& GetRawTable() const { return m_rawTable; }

private:
    // Byte of the copied table; 0 past its end, so a section that claims more
    // than the table holds reads nothing beyond it.
    std::uint8_t TableByte(std::size_t offset) const;
    void FillSection(std::size_t section, std::uint8_t tag);
    // Whether an item word may be used: not on the clock's registers, and its
    // checksum neither on them nor on the item's own byte.
    bool IsSafeWord(std::uint16_t wItem) const;
    // High-byte index of the checksum that covers a CMOS index.
    std::uint8_t ChecksumIndexFor(std::uint8_t nIndex) const;

    bool m_bLoaded = false;
    bool m_bHasWispItem = false;
    HardwareIo* m_pHardwareIo;
    std::array<std::uint8_t, 10> m_header{};
    std::array<std::uint8_t, 3> m_headerExtra{};
    std::uint16_t m_nSectionLength = 0;
    std::array<std::uint8_t, 4> m_sectionHeader{};
    std::array<std::uint16_t, kSettingCount> m_items{};
    std::uint8_t m_nChecksumIndex = 0;
    std::vector<std::uint8_t> m_rawTable;
};
