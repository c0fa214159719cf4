#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/KeptRegisters.h"

// The file in which a simulated machine keeps its chips' registers between
// program runs ("chips.bin" in its state folder). Little-endian throughout:
//   "TWCS"                      magic
//   u16 format version          kChipStateVersion
//   u16 n, n bytes              the machine's build ("<board class>@<version text>")
//   u16 chip count, then per chip:
//     u16 n, n bytes            the chip's place in the machine ("smbus", "port 004E", ...)
//     u32 register count, then per register (addresses strictly ascending):
//       u32 address, u64 value
//   u32 CRC-32 (IEEE 802.3) of every byte before it
// A file that breaks any of this, or is longer than kChipStateMaxBytes, is
// no state at all.
namespace sim {

inline constexpr std::uint16_t kChipStateVersion = 1;
inline constexpr std::uint64_t kChipStateMaxBytes = 1024 * 1024;
// The longest text (the build, a chip's place) the u16 length holds.
inline constexpr std::size_t kChipStateMaxText = 0xFFFF;

struct ChipStateSection {
    std::string key;
    std::vector<KeptRegisters::Register> registers;
    bool operator==(const ChipStateSection&) const = default;
};

struct ChipState {
    std::string build;
    std::vector<ChipStateSection> chips;
    bool operator==(const ChipState&) const = default;
};

// Nothing when the state does not fit the format: a text longer than
// kChipStateMaxText, more chips than a u16 counts.
std::optional<std::string> EncodeChipState(const ChipState& state);
// Nothing when bytes are not a whole, intact chip-state file.
std::optional<ChipState> DecodeChipState(std::string_view bytes);

std::uint32_t Crc32(std::string_view bytes);

}  // namespace sim
