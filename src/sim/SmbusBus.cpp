#include "sim/SmbusBus.h"

#include <cstdio>

namespace sim {

bool SmbusDevice::WriteWordData(std::uint8_t command, std::uint16_t value)
{
    return WriteByteData(command, static_cast<std::uint8_t>(value)) &&
           WriteByteData(static_cast<std::uint8_t>(command + 1), static_cast<std::uint8_t>(value >> 8));
}

bool SmbusDevice::ReadWordData(std::uint8_t command, std::uint16_t& value)
{
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!ReadByteData(command, low) || !ReadByteData(static_cast<std::uint8_t>(command + 1), high)) return false;
    value = static_cast<std::uint16_t>(low | high << 8);
    return true;
}

bool SmbusDevice::WriteBlock(std::uint8_t, const std::vector<std::uint8_t>&) { return false; }
bool SmbusDevice::ReadBlock(std::uint8_t, std::vector<std::uint8_t>&) { return false; }

bool RegisterFileDevice::WriteByteData(std::uint8_t command, std::uint8_t value)
{
    m_writes.emplace_back(command, value);
    if (!m_readOnly[command]) m_regs[command] = value;
    if (auto hook = m_writeHooks.find(command); hook != m_writeHooks.end()) hook->second(command, value);
    return true;
}

bool RegisterFileDevice::ReadByteData(std::uint8_t command, std::uint8_t& value)
{
    value = m_regs[command];
    if (auto hook = m_readHooks.find(command); hook != m_readHooks.end()) value = hook->second(command, value);
    return true;
}

void RegisterFileDevice::Load(const std::vector<std::uint8_t>& bytes, std::uint8_t first)
{
    for (std::size_t i = 0; i < bytes.size() && first + i < m_regs.size(); ++i) m_regs[first + i] = bytes[i];
}

void SmbusBus::Attach(std::uint8_t address, std::shared_ptr<SmbusDevice> device)
{
    m_devices[static_cast<std::uint8_t>(address & 0xFE)] = std::move(device);
}

void SmbusBus::Detach(std::uint8_t address) { m_devices.erase(static_cast<std::uint8_t>(address & 0xFE)); }

SmbusDevice* SmbusBus::Find(std::uint8_t address) const
{
    auto it = m_devices.find(static_cast<std::uint8_t>(address & 0xFE));
    return it == m_devices.end() ? nullptr : it->second.get();
}

void SmbusBus::CheckWrite(std::uint8_t address, std::uint8_t command)
{
    const std::uint8_t slave = address & 0xFE;
    if (slave >= 0xA0 && slave <= 0xAF) {
        char text[96];
        std::snprintf(text, sizeof text, "SMBus write to SPD EEPROM 0x%02X register 0x%02X", slave, command);
        m_violations.Flag(text);
    }
}

bool SmbusBus::WriteByteData(std::uint8_t address, std::uint8_t command, std::uint8_t value)
{
    CheckWrite(address, command);
    SmbusDevice* device = Find(address);
    return device && device->WriteByteData(command, value);
}

bool SmbusBus::ReadByteData(std::uint8_t address, std::uint8_t command, std::uint8_t& value)
{
    SmbusDevice* device = Find(address);
    return device && device->ReadByteData(command, value);
}

bool SmbusBus::WriteWordData(std::uint8_t address, std::uint8_t command, std::uint16_t value)
{
    CheckWrite(address, command);
    SmbusDevice* device = Find(address);
    return device && device->WriteWordData(command, value);
}

bool SmbusBus::ReadWordData(std::uint8_t address, std::uint8_t command, std::uint16_t& value)
{
    SmbusDevice* device = Find(address);
    return device && device->ReadWordData(command, value);
}

bool SmbusBus::WriteBlock(std::uint8_t address, std::uint8_t command, const std::vector<std::uint8_t>& data)
{
    CheckWrite(address, command);
    SmbusDevice* device = Find(address);
    return device && device->WriteBlock(command, data);
}

bool SmbusBus::ReadBlock(std::uint8_t address, std::uint8_t command, std::vector<std::uint8_t>& data)
{
    SmbusDevice* device = Find(address);
    return device && device->ReadBlock(command, data);
}

}  // namespace sim
