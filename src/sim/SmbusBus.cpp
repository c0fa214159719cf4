/*
 * Models an SMBus whose devices sit at 8-bit slave addresses, with the read bit cleared. Each
 * transfer first passes the SPD write check and the fault checks, then goes to the device.
 * RegisterFileDevice is a 256-byte register file with per-register read-only flags, read and write
 * hooks, a log of every write, and a record of written bytes that becomes its kept registers. The
 * bus gathers the kept registers of those devices that keep registers, numbering each one as slave
 * << 24 | device register.
 */
#include "sim/SmbusBus.h"

#include <cstdio>

namespace sim {

bool SmbusDevice::WriteWordData(std::uint8_t command, std::uint16_t value)
{
    // Low byte first. The && skips the high-byte write when the low one fails. Command 0xFF wraps
    // the high byte's command to 0x00.
    return WriteByteData(command, static_cast<std::uint8_t>(value)) &&
           WriteByteData(static_cast<std::uint8_t>(command + 1), static_cast<std::uint8_t>(value >> 8));
}

bool SmbusDevice::ReadWordData(std::uint8_t command, std::uint16_t& value)
{
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!ReadByteData(command, low) || !ReadByteData(static_cast<std::uint8_t>(command + 1), high)) return false;
    // For example, low 0x34 and high 0x12 give 0x1234. On failure value keeps its old contents.
    value = static_cast<std::uint16_t>(low | high << 8);
    return true;
}

// By default block transfers are not acknowledged.
bool SmbusDevice::WriteBlock(std::uint8_t, const std::vector<std::uint8_t>&) { return false; }
bool SmbusDevice::ReadBlock(std::uint8_t, std::vector<std::uint8_t>&) { return false; }

bool RegisterFileDevice::WriteByteData(std::uint8_t command, std::uint8_t value)
{
    // Every write is logged, including writes to read-only registers that Apply then ignores.
    m_writes.emplace_back(command, value);
    Apply(command, value);
    return true;
}

void RegisterFileDevice::Apply(std::uint8_t command, std::uint8_t value)
{
    // A read-only register is neither stored nor counted as a change, but its write hook below
    // still runs. A change is counted only when m_written.Note reports one.
    if (!m_readOnly[command]) {
        if (m_written.Note(command, m_regs[command], value)) CountChange();
        m_regs[command] = value;
    }
    // The hook runs after the store, so a hook that reads Reg sees the new value.
    if (auto hook = m_writeHooks.find(command); hook != m_writeHooks.end()) hook->second(command, value);
}

bool RegisterFileDevice::CanRestore(const Register& reg) const
{
    // Addresses past 255, values above one byte and read-only registers are rejected.
    return reg.address < m_regs.size() && reg.value <= 0xFF && !m_readOnly[reg.address];
}

void RegisterFileDevice::Restore(const Register& reg)
{
    // Restoring goes through Apply, so hooks run and the written-bytes record is updated. It does
    // not go into the Writes log.
    if (CanRestore(reg)) Apply(static_cast<std::uint8_t>(reg.address), static_cast<std::uint8_t>(reg.value));
}

bool RegisterFileDevice::ReadByteData(std::uint8_t command, std::uint8_t& value)
{
    value = m_regs[command];
    // The hook gets the stored byte, and its result replaces what is returned. The stored register
    // stays unchanged.
    if (auto hook = m_readHooks.find(command); hook != m_readHooks.end()) value = hook->second(command, value);
    return true;
}

void RegisterFileDevice::Load(const std::vector<std::uint8_t>& bytes, std::uint8_t first)
{
    // Loading skips the log, the hooks, the read-only flags and change tracking, and stops at
    // register 255. For example, 32 bytes from 0xF0 load only 16.
    for (std::size_t i = 0; i < bytes.size() && first + i < m_regs.size(); ++i) m_regs[first + i] = bytes[i];
}

void SmbusBus::Attach(std::uint8_t address, std::shared_ptr<SmbusDevice> device)
{
    // Addresses 0x50 and 0x51 both map to slave 0x50. A second Attach replaces the device there,
    // and its m_kept entry is updated or removed to match.
    const auto slave = static_cast<std::uint8_t>(address & 0xFE);
    if (auto* kept = dynamic_cast<KeptRegisters*>(device.get()))
        m_kept[slave] = kept;
    else
        m_kept.erase(slave);
    m_devices[slave] = std::move(device);
}

void SmbusBus::Detach(std::uint8_t address)
{
    m_devices.erase(static_cast<std::uint8_t>(address & 0xFE));
    m_kept.erase(static_cast<std::uint8_t>(address & 0xFE));
}

KeptRegisters* SmbusBus::KeptDevice(std::uint32_t address) const
{
    if (address >> 24 & 1) return nullptr;  // an odd slave address names no device
    // The top byte is the slave address; the lower 24 bits are the device's own register.
    auto it = m_kept.find(static_cast<std::uint8_t>(address >> 24));
    return it == m_kept.end() ? nullptr : it->second;
}

std::vector<KeptRegisters::Register> SmbusBus::SetRegisters() const
{
    std::vector<Register> registers;
    for (const auto& [slave, device] : m_kept)
        for (const Register& reg : device->SetRegisters())
            if (reg.address <= 0xFFFFFF) registers.push_back({static_cast<std::uint32_t>(slave) << 24 | reg.address, reg.value});
    return registers;
}

bool SmbusBus::CanRestore(const Register& reg) const
{
    const KeptRegisters* device = KeptDevice(reg.address);
    // The slave byte is stripped before the device checks the register.
    return device && device->CanRestore({reg.address & 0xFFFFFF, reg.value});
}

void SmbusBus::Restore(const Register& reg)
{
    if (KeptRegisters* device = KeptDevice(reg.address)) device->Restore({reg.address & 0xFFFFFF, reg.value});
}

std::uint64_t SmbusBus::Changes() const
{
    std::uint64_t changes = 0;
    // The result is the sum of the kept devices' change counts.
    for (const auto& entry : m_kept) changes += entry.second->Changes();
    return changes;
}

SmbusDevice* SmbusBus::Find(std::uint8_t address) const
{
    auto it = m_devices.find(static_cast<std::uint8_t>(address & 0xFE));
    return it == m_devices.end() ? nullptr : it->second.get();
}

void SmbusBus::CheckWrite(std::uint8_t address, std::uint8_t command)
{
    const std::uint8_t slave = address & 0xFE;
    // 0xA0-0xAF covers the 7-bit addresses 0x50-0x57. The check runs before any device lookup, so
    // the write is flagged even when nothing acknowledges it. Reads are never flagged.
    if (slave >= 0xA0 && slave <= 0xAF) {
        char text[96];
        std::snprintf(text, sizeof text, "SMBus write to SPD EEPROM 0x%02X register 0x%02X", slave, command);
        m_violations.Flag(text);
    }
}

SmbusDevice* SmbusBus::ReadTarget(std::uint8_t address) const
{
    // A slave the faults silence answers nothing, even if a device is attached.
    return m_faults && m_faults->SlaveSilent(address) ? nullptr : Find(address);
}

SmbusDevice* SmbusBus::WriteTarget(std::uint8_t address) const
{
    // ChipWritesFail blocks writes to every slave at once.
    return m_faults && m_faults->ChipWritesFail() ? nullptr : ReadTarget(address);
}

// A quick command checks only silence, so it still acknowledges while writes fail.
bool SmbusBus::Acknowledges(std::uint8_t address) const { return ReadTarget(address) != nullptr; }

bool SmbusBus::WriteByteData(std::uint8_t address, std::uint8_t command, std::uint8_t value)
{
    CheckWrite(address, command);
    SmbusDevice* device = WriteTarget(address);
    return device && device->WriteByteData(command, value);
}

bool SmbusBus::ReadByteData(std::uint8_t address, std::uint8_t command, std::uint8_t& value)
{
    SmbusDevice* device = ReadTarget(address);
    return device && device->ReadByteData(command, value);
}

bool SmbusBus::WriteWordData(std::uint8_t address, std::uint8_t command, std::uint16_t value)
{
    CheckWrite(address, command);
    SmbusDevice* device = WriteTarget(address);
    return device && device->WriteWordData(command, value);
}

bool SmbusBus::ReadWordData(std::uint8_t address, std::uint8_t command, std::uint16_t& value)
{
    SmbusDevice* device = ReadTarget(address);
    return device && device->ReadWordData(command, value);
}

bool SmbusBus::WriteBlock(std::uint8_t address, std::uint8_t command, const std::vector<std::uint8_t>& data)
{
    CheckWrite(address, command);
    SmbusDevice* device = WriteTarget(address);
    return device && device->WriteBlock(command, data);
}

bool SmbusBus::ReadBlock(std::uint8_t address, std::uint8_t command, std::vector<std::uint8_t>& data)
{
    SmbusDevice* device = ReadTarget(address);
    return device && device->ReadBlock(command, data);
}

}  // namespace sim
