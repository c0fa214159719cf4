#pragma once

#include <cstdint>
#include <functional>
#include <string>

class HardwareIo;

// The CPU multiplier of the Intel P55/H55/H57/Q57 boards, from MSRs 0x198 and
// 0x199, the ratio the board last set, a turbo correction by CPU model under
// BIOS setup item 41, and the 655/875 models' own ratio register 0x1AD.
namespace boards {

struct CpuRatioRules {
    // The ratio last given to SetCpuRatio counts when it is not below the MSRs';
    // rememberedRatio is that ratio.
    bool remembersRatio = true;
    int rememberedRatio = 0;
    // On a 655 or 875 the requested ratio (MSR 0x199) stands before the correction.
    bool unlockedUsesRequested = true;
    // Only the first model the brand names has its correction row tried; else
    // the first row whose model and ratio both match applies.
    bool firstModelOnly = true;
};

// turboSetting reads BIOS setup item 41 (its low byte counts); it is read
// after the two ratio MSRs and before MSRs 0x1A0/0x1AD, as the hardware is
// walked in that order. A failed MSR read counts as 0.
float ReadIntelCpuRatio(HardwareIo& io, const std::string& brand, const CpuRatioRules& rules,
                        const std::function<int()>& turboSetting);

// Requests the ratio in bits 7:0 of MSR 0x199, as the boards' Core i3/i5/i7
// take it; every other bit stays as the processor holds it (set there by the
// firmware or the kernel), so nothing is written when the MSR cannot be read.
void WriteIntelCpuRatio(HardwareIo& io, int ratio);

}  // namespace boards
