#pragma once

#include <cstdint>

class HardwareIo;

// CMOS RAM through its index/data port pairs: indexes below 0x80 through
// 0x70/0x71, 0x80-0xFF through 0x72/0x73 (the index written unchanged). Each
// call is one index/data transaction under the hardware lock.
//
// The Try forms say whether every port access was performed. A platform may
// refuse some bytes (on real Linux a byte that neither the nvram device nor a
// free port pair reaches); writers read every byte they will write first and
// write nothing when any of them cannot be reached, so that a byte never lands
// without its checksum.
namespace hw::cmos {

inline constexpr std::uint16_t kIndexPort = 0x70;
inline constexpr std::uint16_t kDataPort = 0x71;
inline constexpr std::uint16_t kUpperIndexPort = 0x72;
inline constexpr std::uint16_t kUpperDataPort = 0x73;
// The standard checksum over 0x10-0x2D, high byte at 0x2E, low byte at 0x2F.
inline constexpr std::uint8_t kLowerChecksumIndex = 0x2E;

std::uint8_t Read(HardwareIo& io, std::uint8_t index);
void Write(HardwareIo& io, std::uint8_t index, std::uint8_t value);
bool TryRead(HardwareIo& io, std::uint8_t index, std::uint8_t& value);
bool TryWrite(HardwareIo& io, std::uint8_t index, std::uint8_t value);
// A checksum stored high byte at highIndex, low byte at the next index (the
// low byte is read first and written last).
std::uint16_t ReadChecksum(HardwareIo& io, std::uint8_t highIndex);
void WriteChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t value);
bool TryReadChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t& value);
bool TryWriteChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t value);

}  // namespace hw::cmos
