#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/driver/RequestServer.h"

class HardwareIo;

// CMOS RAM through its index/data port pairs: indexes below 0x80 through
// 0x70/0x71, 0x80-0xFF through 0x72/0x73 (the index written unchanged). Each
// call is one index/data transaction under the hardware lock.
//
// The Try forms say whether every port access was performed. A platform may
// refuse some bytes (on real Linux a byte that neither the nvram device nor a
// free port pair reaches); writers read every byte they will write first and
// write nothing when any of them cannot be reached, so that a byte never lands
// without its checksum. Bytes that must land together (a byte and the checksum
// that covers it) go to the driver as one request, a WriteGroup, which it
// carries out whole or not at all.
namespace hw::cmos {

inline constexpr std::uint16_t kIndexPort = 0x70;
inline constexpr std::uint16_t kDataPort = 0x71;
inline constexpr std::uint16_t kUpperIndexPort = 0x72;
inline constexpr std::uint16_t kUpperDataPort = 0x73;
// The standard checksum over 0x10-0x2D, high byte at 0x2E, low byte at 0x2F.
inline constexpr std::uint8_t kLowerChecksumIndex = 0x2E;

// The 256 bytes of both banks.
using Image = std::array<std::uint8_t, 256>;

// CMOS bytes to write as one request, in the order added: each byte's index
// and data writes through the pair of its own index.
class WriteGroup {
public:
    void Add(std::uint8_t index, std::uint8_t value);
    // A checksum, high byte at highIndex, then the low byte at the next index.
    void AddChecksum(std::uint8_t highIndex, std::uint16_t value);
    const std::vector<platform::driver::PortWrite>& Writes() const { return m_writes; }

private:
    std::vector<platform::driver::PortWrite> m_writes;
};

std::uint8_t Read(HardwareIo& io, std::uint8_t index);
bool TryRead(HardwareIo& io, std::uint8_t index, std::uint8_t& value);
// The whole group as one request (an empty one sends nothing and succeeds).
bool TryWrite(HardwareIo& io, const WriteGroup& group);
// A checksum stored high byte at highIndex, low byte at the next index (the
// low byte is read first).
std::uint16_t ReadChecksum(HardwareIo& io, std::uint8_t highIndex);
bool TryReadChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t& value);

}  // namespace hw::cmos
