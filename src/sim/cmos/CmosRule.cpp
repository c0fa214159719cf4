/*
 * Computes and checks the two checksums a board's BIOS keeps in CMOS. Each sum adds bytes ANDed
 * with the rule's mask, wrapping at 16 bits, and stored checksums are read high byte first.
 * JudgeCmos collects the stored and counted values, SealCmos writes the counted ones into place,
 * and CmosVerdict::Text describes any mismatch.
 */
#include "sim/cmos/CmosRule.h"

#include <cstdio>

namespace sim {

namespace {

std::uint16_t MaskedSum(const CmosImage& image, const CmosMask& mask, int first, int last)
{
    std::uint16_t sum = 0;
    for (int i = first; i <= last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        sum = static_cast<std::uint16_t>(sum + (image[at] & mask[at]));
    }
    return sum;
}

std::uint16_t StoredAt(const CmosImage& image, std::uint8_t high)
{
    return static_cast<std::uint16_t>(image[high] << 8 | image[static_cast<std::uint8_t>(high + 1)]);
}

std::string SumText(const char* which, std::uint16_t stored, std::uint16_t counted)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s checksum bad (stored 0x%04X, counted 0x%04X)", which, stored, counted);
    return text;
}

}  // namespace

CmosMask MaskWith(CmosMask base, std::initializer_list<CmosMaskRun> runs)
{
    for (const CmosMaskRun& run : runs)
        for (int i = run.first; i <= run.last && i < 256; ++i)
            if (i >= 0) base[static_cast<std::size_t>(i)] = run.value;
    return base;
}

CmosMask MaskOfRuns(std::initializer_list<CmosMaskRun> runs) { return MaskWith(CmosMask{}, runs); }

CmosVerdict JudgeCmos(const CmosImage& image, const CmosRule& rule)
{
    CmosVerdict verdict;
    verdict.standardStored = StoredAt(image, 0x2E);
    // The standard sum is masked too, so under an all-zero mask both counted sums are zero.
    verdict.standardCounted = MaskedSum(image, rule.mask, 0x10, 0x2D);
    verdict.upperStored = StoredAt(image, rule.upperIndex);
    // Only the mask decides which of 0x30-0xFF count, including the upper checksum's own two
    // bytes.
    verdict.upperCounted = MaskedSum(image, rule.mask, 0x30, 0xFF);
    return verdict;
}

void SealCmos(CmosImage& image, const CmosRule& rule)
{
    // Both sums are counted before either is stored, so storing one does not affect the other's
    // count as long as the mask excludes 0x2E/0x2F and the upper bytes.
    const CmosVerdict verdict = JudgeCmos(image, rule);
    image[0x2E] = static_cast<std::uint8_t>(verdict.standardCounted >> 8);
    image[0x2F] = static_cast<std::uint8_t>(verdict.standardCounted);
    // The upper sum does not count its own bytes: storing it changes nothing it counts.
    image[rule.upperIndex] = static_cast<std::uint8_t>(verdict.upperCounted >> 8);
    image[static_cast<std::uint8_t>(rule.upperIndex + 1)] = static_cast<std::uint8_t>(verdict.upperCounted);
}

std::string CmosVerdict::Text() const
{
    if (Valid()) return "both checksums good";
    std::string text;
    if (!StandardGood()) text = SumText("standard", standardStored, standardCounted);
    if (!UpperGood()) {
        if (!text.empty()) text += ", ";
        text += SumText("upper", upperStored, upperCounted);
    }
    return text;
}

}  // namespace sim
