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

std::uint8_t Read(HardwareIo& io, std::uint8_t index)
{
    const PortPair ports = PortsOf(index);
    HardwareTransaction transaction;
    io.WritePortByte(ports.index, index);
    return io.ReadPortByte(ports.data);
}

void Write(HardwareIo& io, std::uint8_t index, std::uint8_t value)
{
    const PortPair ports = PortsOf(index);
    HardwareTransaction transaction;
    io.WritePortByte(ports.index, index);
    io.WritePortByte(ports.data, value);
}

std::uint16_t ReadChecksum(HardwareIo& io, std::uint8_t highIndex)
{
    HardwareTransaction transaction;
    const std::uint8_t low = Read(io, static_cast<std::uint8_t>(highIndex + 1));
    const std::uint8_t high = Read(io, highIndex);
    return static_cast<std::uint16_t>(high << 8 | low);
}

void WriteChecksum(HardwareIo& io, std::uint8_t highIndex, std::uint16_t value)
{
    HardwareTransaction transaction;
    Write(io, highIndex, static_cast<std::uint8_t>(value >> 8));
    Write(io, static_cast<std::uint8_t>(highIndex + 1), static_cast<std::uint8_t>(value));
}

}  // namespace hw::cmos
