/*
 * Simulates an SMBus clock generator that answers only block transfers, and a memory-mapped PLL
 * register block that logs every write touching its 32-bit word, with the time. ClockChipDevice
 * routes word transfers through its block handlers and stores bytes through the RegisterFileDevice
 * base. The PLL region notes each written byte so SetRegisters and Restore can carry it across
 * runs. Its attach helper also publishes the region's base in a PCI register.
 */
#include "sim/chips/ClockChips.h"

#include "platform/time/Clock.h"
#include "sim/chips/SmbusHosts.h"

namespace sim {

ClockChipDevice::ClockChipDevice(std::vector<std::uint8_t> registers, std::uint8_t byteCount) : m_byteCount(byteCount)
{
    Load(registers);
}

// Byte-data transfers are refused, so a driver using them sees a failed transfer.
bool ClockChipDevice::WriteByteData(std::uint8_t, std::uint8_t) { return false; }
bool ClockChipDevice::ReadByteData(std::uint8_t, std::uint8_t&) { return false; }

bool ClockChipDevice::WriteBlock(std::uint8_t command, const std::vector<std::uint8_t>& data)
{
    if (data.empty()) return false;  // no count byte
    // data[0] is the count byte. It is logged but never checked against the number of bytes that
    // follow.
    m_writeCounts.push_back(data[0]);
    for (std::size_t i = 1; i < data.size(); ++i)
        RegisterFileDevice::WriteByteData(static_cast<std::uint8_t>(command + i - 1), data[i]);
    return true;
}

bool ClockChipDevice::ReadBlock(std::uint8_t command, std::vector<std::uint8_t>& data)
{
    // The reply is the chip's byte count followed by that many registers from command, whatever
    // length the caller wanted.
    data.assign(1, m_byteCount);
    for (std::uint32_t i = 0; i < m_byteCount; ++i) {
        std::uint8_t value = 0;
        RegisterFileDevice::ReadByteData(static_cast<std::uint8_t>(command + i), value);
        data.push_back(value);
    }
    return true;
}

bool ClockChipDevice::WriteWordData(std::uint8_t command, std::uint16_t value)
{
    // A word write of 0x0502 becomes block data {0x02, 0x05}: count byte 2, then 5 stored at
    // command.
    return WriteBlock(command, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

bool ClockChipDevice::ReadWordData(std::uint8_t command, std::uint16_t& value)
{
    std::vector<std::uint8_t> data;
    if (!ReadBlock(command, data) || data.size() < 2) return false;
    // The count byte comes back as the low byte and the first register as the high byte.
    value = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    return true;
}

std::shared_ptr<ClockChipDevice> AttachClockChip(Machine& machine, std::vector<std::uint8_t> registers,
                                                 std::uint8_t address)
{
    auto chip = std::make_shared<ClockChipDevice>(std::move(registers));
    machine.Smbus().Attach(address, chip);
    return chip;
}

// ---------------------------------------------------------------- NVIDIA PLL

NvidiaPllRegion::NvidiaPllRegion(std::uint32_t initialWord) : m_bytes(0x100, 0) { SetWord(initialWord); }

bool NvidiaPllRegion::Read(std::uint64_t offset, std::uint8_t* data, std::uint32_t length)
{
    if (offset + length > m_bytes.size()) return false;
    for (std::uint32_t i = 0; i < length; ++i) data[i] = m_bytes[offset + i];
    return true;
}

bool NvidiaPllRegion::Write(std::uint64_t offset, const std::uint8_t* data, std::uint32_t length)
{
    if (offset + length > m_bytes.size()) return false;
    for (std::uint32_t i = 0; i < length; ++i) {
        // Each byte is noted against its old value before it is stored; the change counter moves
        // only when Note returns true.
        if (m_written.Note(offset + i, m_bytes[offset + i], data[i])) CountChange();
        m_bytes[offset + i] = data[i];
    }
    // Any write overlapping bytes 8..11 logs the whole word as it is after the write, so a 1-byte
    // write at offset 9 still logs one full word.
    if (offset < kWordOffset + 4 && offset + length > kWordOffset) m_writes.push_back({Word(), platform::NowMicros()});
    return true;
}

void NvidiaPllRegion::Restore(const Register& reg)
{
    if (!CanRestore(reg)) return;
    const auto value = static_cast<std::uint8_t>(reg.value);
    if (m_written.Note(reg.address, m_bytes[reg.address], value)) CountChange();
    m_bytes[reg.address] = value;
}

std::uint32_t NvidiaPllRegion::Word() const
{
    return static_cast<std::uint32_t>(m_bytes[kWordOffset]) | static_cast<std::uint32_t>(m_bytes[kWordOffset + 1]) << 8 |
           static_cast<std::uint32_t>(m_bytes[kWordOffset + 2]) << 16 |
           static_cast<std::uint32_t>(m_bytes[kWordOffset + 3]) << 24;
}

void NvidiaPllRegion::SetWord(std::uint32_t word)
{
    for (std::uint32_t i = 0; i < 4; ++i) m_bytes[kWordOffset + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

std::shared_ptr<NvidiaPllRegion> AttachNvidiaPll(Machine& machine, std::uint32_t mmioBase, std::uint32_t initialWord)
{
    auto region = std::make_shared<NvidiaPllRegion>(initialWord);
    machine.MapMemory(mmioBase, region);
    // The region's base goes into register 0x80 of the SMBus function's PCI space, where a driver
    // can look it up.
    NvidiaSmbusFunction(machine).SetDword(0x80, mmioBase);
    return region;
}

}  // namespace sim
