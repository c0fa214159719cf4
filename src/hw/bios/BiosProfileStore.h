#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hw/bios/Cmos.h"

class HardwareIo;

// The BIOS over-clocking profiles in flash: found once, when the object is
// built, in the first flash window that carries the "uCsC" marker; each
// profile is a 354-byte record beginning with "$uS". A chosen profile's CMOS
// image is written back to CMOS for the BIOS to apply at the next boot.
//
// Record layout: 0 signature (3), 3 header (3), 6 name (20, first byte 0xFF:
// unused), 26 date (11), 37 time (9), 46 BIOS version (20), 66 remark (32),
// 98 CMOS image (256). A profile view (708 bytes) holds the record twice.
class BiosProfileStore {
public:
    static constexpr int kRecordSize = 354;
    static constexpr int kViewSize = 2 * kRecordSize;
    static constexpr int kMaxProfiles = 6;
    // The profile number callers use for a record of their own.
    static constexpr int kCallerProfile = 6;
    static constexpr int kImageSize = 256;
    // Offset of the CMOS image in a record.
    static constexpr int kImageOffset = 98;

    explicit BiosProfileStore(HardwareIo* hardwareIo);
    BiosProfileStore(const BiosProfileStore&) = delete;
    BiosProfileStore& operator=(const BiosProfileStore&) = delete;

    // Profiles 0-5: copies the view to pView. 6: fills pView[354..707] from
    // the record the caller placed in pView[0..353]. Others: nothing.
    void GetProfile(int nProfile, std::uint8_t* pView);
    // Field 0 name, 1 date, 2 time, 3 BIOS version, 4 remark, 5 the CMOS image
    // as 16 lines of 16 "XX " entries; empty for any other profile or field.
    std::string GetProfileText(int nProfile, int nField);
    // Writes the CMOS image of profile 0-5, or for any other number the 256
    // bytes at pImage, then both checksums (summed through pMask). False, with
    // nothing written, when there is no image or mask, or when any CMOS byte
    // of the image or its checksums cannot be reached.
    bool WriteProfileToCmos(int nProfile, const std::uint8_t* pImage, const std::uint8_t* pMask);

    std::uint16_t ReadChecksum(std::uint8_t nIndex);
    // Addresses ("%.4X%.4X") of every occurrence of sig in the 64 KB window at
    // dwBase, ascending; blocks that cannot be read are skipped.
    int FindSignature(std::uint32_t dwBase, const std::string& strSig, std::vector<std::string>& hits);
    void ReadProfileRecord(int nProfile, const std::string& strAddress);
    static double ParseHexAddress(const std::string& text);
    int LoadProfiles();

    int GetProfileCount() const { return m_nProfileCount; }

private:
    using View = std::array<std::uint8_t, kViewSize>;
    static void FillSecondHalf(std::uint8_t* view);
    // Reads every byte the image write touches into cmos; false when one
    // cannot be read.
    bool ReadCmos(hw::cmos::Image& cmos);
    // Adds the bytes of [first, last] that differ from cmos, then the checksum
    // at checksumIndex when the masked sum differs from it; cmos follows.
    static void AddRange(hw::cmos::WriteGroup& group, hw::cmos::Image& cmos, const std::uint8_t* image,
                         const std::uint8_t* mask, int first, int last, std::uint8_t checksumIndex);

    int m_nProfileCount = 0;
    HardwareIo* m_pHardwareIo;
    std::array<View, kMaxProfiles> m_views{};
};
