#include "hw/bios/BiosProfileStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hw/ChipFatal.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/WaitCursorHook.h"
#include "hw/bios/Cmos.h"

namespace {

constexpr std::uint32_t kWindows[] = {0xFFECF000, 0xFFCCF000, 0xFFEDF000};
constexpr std::uint32_t kWindowSize = 0x10000;
constexpr std::uint32_t kBlockSize = 256;
constexpr const char* kWindowMarker = "uCsC";
constexpr const char* kRecordSignature = "$uS";

// Record fields in order: offset in the record and size.
struct Field {
    int offset;
    int size;
};
constexpr Field kFields[] = {{0, 3}, {3, 3}, {6, 20}, {26, 11}, {37, 9}, {46, 20}, {66, 32}, {98, 256}};
// Fields of GetProfileText 0-4: name, date, time, BIOS version, remark.
constexpr int kTextFields[] = {2, 3, 4, 5, 6};

constexpr int kLowerFirst = 0x10;
constexpr int kLowerLast = 0x2D;
constexpr int kUpperFirst = 0x30;
constexpr int kUpperLast = 0xFF;
constexpr std::uint8_t kUpperChecksumIndex = 0x3E;

// 8-bit text (Latin-1) of at most size bytes, up to its first zero, as UTF-8.
std::string FieldText(const std::uint8_t* field, int size)
{
    std::string text;
    for (int i = 0; i < size && field[i] != 0; ++i) {
        const std::uint8_t c = field[i];
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}  // namespace

BiosProfileStore::BiosProfileStore(HardwareIo* hardwareIo) : m_pHardwareIo(hardwareIo)
{
    if (!hw::RequireDependency(m_pHardwareIo, hw::kDriverError)) return;
    m_nProfileCount = LoadProfiles();
}

int BiosProfileStore::LoadProfiles()
{
    for (View& view : m_views) view.fill(0);
    std::vector<std::string> hits;
    for (std::uint32_t window : kWindows) {
        if (FindSignature(window, kWindowMarker, hits) == 0) continue;
        const int count = FindSignature(window, kRecordSignature, hits);
        for (int k = 0; k < kMaxProfiles && k < count; ++k) ReadProfileRecord(k, hits[static_cast<std::size_t>(k)]);
        return count;
    }
    return 0;
}

// The window is read in 256-byte blocks and searched as a whole, so a
// signature that crosses from one block into the next is found too; it is not
// found where any of its bytes lies in a block that could not be read.
int BiosProfileStore::FindSignature(std::uint32_t dwBase, const std::string& strSig, std::vector<std::string>& hits)
{
    hits.clear();
    const std::size_t length = strSig.size();
    if (length == 0) return 0;
    // A search reads 256 blocks of flash: the user sees the wait cursor meanwhile.
    hw::ScopedWaitCursor waitCursor;
    std::vector<std::uint8_t> window(kWindowSize, 0);
    std::vector<bool> readable(kWindowSize, false);
    for (std::uint32_t offset = 0; offset < kWindowSize; offset += kBlockSize) {
        if (m_pHardwareIo->ReadPhysicalMemory(dwBase + offset, window.data() + offset, kBlockSize, 1) == 0) continue;
        std::fill(readable.begin() + offset, readable.begin() + offset + kBlockSize, true);
    }
    for (std::size_t i = 0; i + length <= window.size(); ++i) {
        bool match = true;
        for (std::size_t j = 0; j < length && match; ++j)
            match = readable[i + j] && window[i + j] == static_cast<std::uint8_t>(strSig[j]);
        if (!match) continue;
        const std::uint32_t address = dwBase + static_cast<std::uint32_t>(i);
        char text[16];
        std::snprintf(text, sizeof text, "%.4X%.4X", address >> 16, address & 0xFFFF);
        hits.emplace_back(text);
    }
    return static_cast<int>(hits.size());
}

double BiosProfileStore::ParseHexAddress(const std::string& text)
{
    double value = 0.0;
    double weight = 1.0;
    for (auto it = text.rbegin(); it != text.rend(); ++it, weight *= 16.0) {
        const int c = static_cast<unsigned char>(*it);
        value += (c < 'A' ? c - 0x30 : c - 0x37) * weight;
    }
    return value;
}

void BiosProfileStore::FillSecondHalf(std::uint8_t* view)
{
    for (const Field& field : kFields)
        std::memcpy(view + kRecordSize + field.offset, view + field.offset, static_cast<std::size_t>(field.size));
}

void BiosProfileStore::ReadProfileRecord(int nProfile, const std::string& strAddress)
{
    if (nProfile < 0 || nProfile >= kMaxProfiles) return;
    const double address = ParseHexAddress(strAddress);
    if (!(address >= 0.0 && address <= 0xFFFFFFFF)) return;
    View& view = m_views[static_cast<std::size_t>(nProfile)];
    std::uint8_t record[kRecordSize];
    if (m_pHardwareIo->ReadPhysicalMemory(static_cast<std::uint32_t>(address), record, kRecordSize, 1) == 0) return;
    std::memcpy(view.data(), record, kRecordSize);
    FillSecondHalf(view.data());
}

void BiosProfileStore::GetProfile(int nProfile, std::uint8_t* pView)
{
    if (!pView) return;
    if (nProfile >= 0 && nProfile < kMaxProfiles)
        std::memcpy(pView, m_views[static_cast<std::size_t>(nProfile)].data(), kViewSize);
    else if (nProfile == kCallerProfile)
        FillSecondHalf(pView);
}

std::string BiosProfileStore::GetProfileText(int nProfile, int nField)
{
    if (nProfile < 0 || nProfile >= kMaxProfiles) return {};
    const std::uint8_t* record = m_views[static_cast<std::size_t>(nProfile)].data() + kRecordSize;
    if (nField >= 0 && nField < static_cast<int>(std::size(kTextFields))) {
        const Field& field = kFields[kTextFields[nField]];
        if (nField == 0 && record[field.offset] == 0xFF) return {};
        return FieldText(record + field.offset, field.size);
    }
    if (nField != 5) return {};
    std::string dump;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            char entry[8];
            std::snprintf(entry, sizeof entry, "%.2X ", record[kImageOffset + row * 16 + column]);
            dump += entry;
        }
        dump += "\n";
    }
    return dump;
}

std::uint16_t BiosProfileStore::ReadChecksum(std::uint8_t nIndex) { return hw::cmos::ReadChecksum(*m_pHardwareIo, nIndex); }

bool BiosProfileStore::WriteProfileToCmos(int nProfile, const std::uint8_t* pImage, const std::uint8_t* pMask)
{
    if (!m_pHardwareIo || !pMask) return false;
    const std::uint8_t* image = pImage;
    if (nProfile >= 0 && nProfile < kMaxProfiles) {
        const View& view = m_views[static_cast<std::size_t>(nProfile)];
        // A slot no record was read into is empty: its zeros are no CMOS image.
        if (std::memcmp(view.data(), kRecordSignature, 3) != 0) return false;
        image = view.data() + kRecordSize + kImageOffset;
    }
    if (!image) return false;
    // Each checksum is set from the image's bytes, so no other CMOS write may
    // come between the bytes and their checksum: the whole image is one
    // transaction, and it starts only when every byte it touches is reachable.
    // The changed bytes of both banks and both checksums then go to the
    // driver as one request, which lands whole or not at all.
    hw::HardwareTransaction transaction;
    hw::cmos::Image cmos{};
    if (!ReadCmos(cmos)) return false;
    hw::cmos::WriteGroup group;
    AddRange(group, cmos, image, pMask, kLowerFirst, kLowerLast, hw::cmos::kLowerChecksumIndex);
    AddRange(group, cmos, image, pMask, kUpperFirst, kUpperLast, kUpperChecksumIndex);
    return hw::cmos::TryWrite(*m_pHardwareIo, group);
}

bool BiosProfileStore::ReadCmos(hw::cmos::Image& cmos)
{
    for (int i = kLowerFirst; i <= kUpperLast; ++i)
        if (!hw::cmos::TryRead(*m_pHardwareIo, static_cast<std::uint8_t>(i), cmos[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

void BiosProfileStore::AddRange(hw::cmos::WriteGroup& group, hw::cmos::Image& cmos, const std::uint8_t* image,
                                const std::uint8_t* mask, int first, int last, std::uint8_t checksumIndex)
{
    std::uint16_t sum = 0;
    for (int i = first; i <= last; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        if (cmos[index] != image[i]) {
            group.Add(index, image[i]);
            cmos[index] = image[i];
        }
        sum = static_cast<std::uint16_t>(sum + (image[i] & mask[i]));
    }
    const auto low = static_cast<std::uint8_t>(checksumIndex + 1);
    if ((cmos[checksumIndex] << 8 | cmos[low]) == sum) return;
    group.AddChecksum(checksumIndex, sum);
    cmos[checksumIndex] = static_cast<std::uint8_t>(sum >> 8);
    cmos[low] = static_cast<std::uint8_t>(sum);
}
