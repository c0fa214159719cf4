/*
 * Derives the shown multiplier from the requested and current ratio MSRs, the board's remembered
 * ratio, a per-model turbo table and, for 655/875 parts, MSR 0x1AD. It also writes a requested
 * ratio back into MSR 0x199.
 */
#include "boards/shared/IntelCpuRatio.h"

#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"

namespace boards {

namespace {

// For a brand containing model, a ratio of ratioRead is shown as ratioReported when item 41 is 1.
struct TurboRow {
    const char* model;
    float ratioRead;
    float ratioReported;
};

// With BIOS setup item 41 = 1 these models report their turbo ratio.
constexpr TurboRow kTurboRows[] = {
    {"750", 21, 24}, {"860", 22, 26}, {"870", 23, 27}, {"670", 26, 28},
    {"661", 25, 27}, {"660", 25, 27}, {"650", 24, 26},
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::uint32_t LowHalf(HardwareIo& io, std::uint32_t msr)
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    io.ReadMsr(msr, &low, &high);
    return low;
}

}  // namespace

float ReadIntelCpuRatio(HardwareIo& io, const std::string& brand, const CpuRatioRules& rules,
                        const std::function<int()>& turboSetting)
{
    const float requested = static_cast<float>(LowHalf(io, 0x199));
    const float current = static_cast<float>(LowHalf(io, 0x198));

    // Example: requested 21 and current 19 give 21; with remembersRatio, a remembered 22 then wins
    // because 22 >= 21.
    float ratio = requested > current ? requested : current;
    if (rules.remembersRatio && static_cast<float>(rules.rememberedRatio) >= ratio)
        ratio = static_cast<float>(rules.rememberedRatio);
    const bool unlocked = Contains(brand, "655") || Contains(brand, "875");
    if (unlocked && rules.unlockedUsesRequested) ratio = requested;

    const int turbo = turboSetting ? (turboSetting() & 0xFF) : 0;
    for (const TurboRow& row : kTurboRows) {
        if (!Contains(brand, row.model)) continue;
        // Example: an 860 brand reading 22 with item 41 at 1 shows 26. With firstModelOnly, the
        // first row whose model the brand contains ends the search even when its ratio or turbo
        // doesn't match.
        if (ratio == row.ratioRead && turbo == 1) {
            ratio = row.ratioReported;
            break;
        }
        if (rules.firstModelOnly) break;
    }

    // When bit 16 of MSR 0x1A0 is clear, a 655/875 shows the low byte of 0x1AD, overriding every
    // step above.
    if (unlocked && (LowHalf(io, 0x1A0) & 0x10000u) == 0) ratio = static_cast<float>(LowHalf(io, 0x1AD) & 0xFF);
    return ratio;
}

void WriteIntelCpuRatio(HardwareIo& io, int ratio)
{
    hw::HardwareTransaction transaction;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!io.ReadMsr(0x199, &low, &high)) return;
    // Example: low 0x1A16 with ratio 20 becomes 0x1A14.
    low = (low & ~0xFFu) | (static_cast<std::uint32_t>(ratio) & 0xFFu);
    io.WriteMsr(0x199, low, high);
}

}  // namespace boards
