#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace sim {

using CmosImage = std::array<std::uint8_t, 256>;
// Which bits of each CMOS byte a BIOS counts in its checksums (bit n of byte i
// set: bit n of CMOS byte i counts).
using CmosMask = std::array<std::uint8_t, 256>;

// Bytes first..last of a mask hold value.
struct CmosMaskRun {
    int first;
    int last;
    std::uint8_t value;
};
// The mask of the runs over zeros (a later run wins).
CmosMask MaskOfRuns(std::initializer_list<CmosMaskRun> runs);
// base with the runs written over it.
CmosMask MaskWith(CmosMask base, std::initializer_list<CmosMaskRun> runs);

// How a board's BIOS checks its CMOS: the standard checksum counts bytes
// 0x10-0x2D under the mask into 0x2E/0x2F; the upper one counts bytes
// 0x30-0xFF under the mask into upperIndex/upperIndex + 1 (high byte first),
// the index its setup-item table names. The mask keeps both checksums' own
// bytes out.
struct CmosRule {
    const char* name = "";
    CmosMask mask{};
    std::uint8_t upperIndex = 0x3E;
};

// What the BIOS finds: each checksum as stored and as counted.
struct CmosVerdict {
    std::uint16_t standardStored = 0;
    std::uint16_t standardCounted = 0;
    std::uint16_t upperStored = 0;
    std::uint16_t upperCounted = 0;
    bool StandardGood() const { return standardStored == standardCounted; }
    bool UpperGood() const { return upperStored == upperCounted; }
    bool Valid() const { return StandardGood() && UpperGood(); }
    // "standard checksum bad (stored 0x1234, counted 0x1235)" and the like;
    // "both checksums good" when valid.
    std::string Text() const;
};

CmosVerdict JudgeCmos(const CmosImage& image, const CmosRule& rule);
// Stores both checksums as the rule counts them.
void SealCmos(CmosImage& image, const CmosRule& rule);

}  // namespace sim
