#pragma once

#include <cstddef>

// The one-button over-clocking settings files ("*.ocwisp"): 27 lines, one
// decimal integer a line (CR LF), -1 for a row that was hidden when the file
// was written. They are read with the timing files' forgiving reader
// (timing_file::TimingFile): a missing, non-numeric or negative line gives no
// value, and its row stays as it is.
namespace wisp_file {

inline constexpr const char* kExtension = "ocwisp";
inline constexpr const char* kInitialName = "*.ocwisp";
inline constexpr const char* kFilter = "*.ocwisp(OCWisp Config File)|*.ocwisp||";

// Lines (0-based here).
inline constexpr std::size_t kLineCount = 27;
inline constexpr std::size_t kBaseClockLine = 0;     // MHz
inline constexpr std::size_t kFirstItemLine = 1;     // option positions: Vcore, VTT, PCH 1.8 V, PCH 1.05 V,
                                                     // DRAM voltage, VREF_CA_A, VREF_CA_B, VREF_DA_A, VREF_DA_B
inline constexpr std::size_t kFirstFanLine = 10;     // rpm: CPU fan, system fans 1-4
inline constexpr std::size_t kAutoCheckLine = 15;    // "Advanced DRAM Configuration": 1 manual, 0 auto
inline constexpr std::size_t kFirstTimingLine = 16;  // DRAM timings, BIOS items 13-23

// How far a loaded value may lie from the row's current position to be
// applied: the base clock in MHz, the voltages in option steps.
inline constexpr int kBaseClockReach = 20;
inline constexpr int kItemReach = 40;

}  // namespace wisp_file
