/*
 * Carries out CMOS reads and grouped writes, each index using its own bank's index/data port pair.
 * A read selects the index, then reads the data port, both under one hardware transaction. A
 * WriteGroup collects index and data port writes that TryWrite sends as one request. The forms
 * without Try drop the success flag and return whatever was read, starting from 0.
 */
#include "hw/bios/Cmos.h"

#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"

namespace hw::cmos {
namespace {

struct PortPair {
    std::uint16_t index;
    std::uint16_t data;
};

PortPair PortsOf(std::uint8_t index)
{
    if (index >= 0x80) return {kUpperIndexPort, kUpperDataPort};
    return {kIndexPort, kDataPort};
}

}  // namespace

void WriteGroup::Add(std::uint8_t index, std::uint8_t value)
{
    const PortPair ports = PortsOf(index);
    m_writes.push_back({ports.index, index});
    m_writes.push_back({ports.data, value});
}

void WriteGroup::AddChecksum(std::uint8_t highIndex, std::uint16_t value)
{
    Add(highIndex, static_cast<std::uint8_t>(value >> 8));
    Add(static_cast<std::uint8_t>(highIndex + 1), static_cast<std::uint8_t>(value));
}

bool TryRead(HardwareIo& io, std::uint8_t index, std::uint8_t& value)
{
    const PortPair ports = PortsOf(index);
    HardwareTransaction transaction;
    // The data read is attempted even when selecting the index failed, so only the combined flag
    // tells whether the value belongs to this index.
    const bool selected = io.TryWritePortByte(ports.index, index);
    const bool read = io.TryReadPortByte(ports.data, value);
    return selected && read;
}

bool TryWrite(HardwareIo& io, const WriteGroup& group)
{
    if (group.Writes().empty()) return true;
    HardwareTransaction transaction;
    return io.TryWritePortBytes(group.Writes());
}

std::uint8_t Read(HardwareIo& io, std::uint8_t index)
{
    std::uint8_t value = 0;
    TryRead(io, index, value);
    return value;
}

bool TryReadChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t& value)
{
    // The outer transaction holds both byte reads together, so no other hardware access falls
    // between the halves; high 0x12 and low 0x34 give 0x1234.
    HardwareTransaction transaction;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    const bool lowRead = TryRead(io, static_cast<std::uint8_t>(highIndex + 1), low);
    const bool highRead = TryRead(io, highIndex, high);
    value = static_cast<std::uint16_t>(high << 8 | low);
    return lowRead && highRead;
}

std::uint16_t ReadChecksum(HardwareIo& io, std::uint8_t highIndex)
{
    std::uint16_t value = 0;
    TryReadChecksum(io, highIndex, value);
    return value;
}

}  // namespace hw::cmos
