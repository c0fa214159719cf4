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

bool TryRead(HardwareIo& io, std::uint8_t index, std::uint8_t& value)
{
    const PortPair ports = PortsOf(index);
    HardwareTransaction transaction;
    const bool selected = io.TryWritePortByte(ports.index, index);
    const bool read = io.TryReadPortByte(ports.data, value);
    return selected && read;
}

bool TryWrite(HardwareIo& io, std::uint8_t index, std::uint8_t value)
{
    const PortPair ports = PortsOf(index);
    HardwareTransaction transaction;
    if (!io.TryWritePortByte(ports.index, index)) return false;
    return io.TryWritePortByte(ports.data, value);
}

std::uint8_t Read(HardwareIo& io, std::uint8_t index)
{
    std::uint8_t value = 0;
    TryRead(io, index, value);
    return value;
}

void Write(HardwareIo& io, std::uint8_t index, std::uint8_t value)
{
    TryWrite(io, index, value);
}

bool TryReadChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t& value)
{
    HardwareTransaction transaction;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    const bool lowRead = TryRead(io, static_cast<std::uint8_t>(highIndex + 1), low);
    const bool highRead = TryRead(io, highIndex, high);
    value = static_cast<std::uint16_t>(high << 8 | low);
    return lowRead && highRead;
}

bool TryWriteChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t value)
{
    HardwareTransaction transaction;
    if (!TryWrite(io, highIndex, static_cast<std::uint8_t>(value >> 8))) return false;
    return TryWrite(io, static_cast<std::uint8_t>(highIndex + 1), static_cast<std::uint8_t>(value));
}

std::uint16_t ReadChecksum(HardwareIo& io, std::uint8_t highIndex)
{
    std::uint16_t value = 0;
    TryReadChecksum(io, highIndex, value);
    return value;
}

void WriteChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t value)
{
    TryWriteChecksum(io, highIndex, value);
}

}  // namespace hw::cmos
