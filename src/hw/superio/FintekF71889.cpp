/*
 * Drives the Fintek F71889 through the configuration ports 0x4E/0x4F and through the hardware
 * monitor's own index/data port pair. The constructor reads the monitor's base from logical device
 * 4. Each register access is an index write followed by a data read or write, made inside a
 * HardwareTransaction scope. Each GPIO or voltage-level access first selects its logical device
 * through register 0x07. Each call that changes the chip calls hw::CountChipWrite before its first
 * write.
 */
#include "hw/ChipFatal.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/superio/SuperIO.h"

namespace {
bool ValidBit(int bit) { return bit >= 0 && bit <= 7; }
}  // namespace

FintekF71889::FintekF71889(HardwareIo* hardwareIo)
{
    m_pHardwareIo = hardwareIo;
    // Without a driver, the object keeps an empty duty table and both monitor ports at 0, and
    // configuration mode is not entered.
    if (!hw::RequireDependency(hardwareIo, hw::kDriverError)) return;
    InitDutyLevels();
    hw::HardwareTransaction transaction;
    EnterConfig();
    FindMonitorPorts();
}

void FintekF71889::InitDutyLevels() { m_vecDutyLevels = {255, 191, 127}; }

void FintekF71889::Out(std::uint16_t port, std::uint8_t value)
{
    if (m_pHardwareIo) m_pHardwareIo->WritePortByte(port, value);
}

std::uint8_t FintekF71889::In(std::uint16_t port) { return m_pHardwareIo ? m_pHardwareIo->ReadPortByte(port) : 0; }

void FintekF71889::EnterConfig()
{
    hw::HardwareTransaction transaction;
    // The entry byte goes to the index port twice, while ExitConfig writes a different byte once.
    Out(kConfigIndex, 0x87);
    Out(kConfigIndex, 0x87);
}

void FintekF71889::ExitConfig() { Out(kConfigIndex, 0xAA); }

std::uint8_t FintekF71889::ReadIndexed(std::uint16_t indexPort, std::uint16_t dataPort, std::uint8_t reg)
{
    hw::HardwareTransaction transaction;
    // The register number must reach the index port before the data port is touched, and both
    // steps share one transaction scope.
    Out(indexPort, reg);
    return In(dataPort);
}

void FintekF71889::WriteIndexed(std::uint16_t indexPort, std::uint16_t dataPort, std::uint8_t reg, std::uint8_t value)
{
    hw::HardwareTransaction transaction;
    Out(indexPort, reg);
    Out(dataPort, value);
}

std::uint8_t FintekF71889::ReadConfig(std::uint8_t reg) { return ReadIndexed(kConfigIndex, kConfigData, reg); }

void FintekF71889::WriteConfig(std::uint8_t reg, std::uint8_t value)
{
    WriteIndexed(kConfigIndex, kConfigData, reg, value);
}

void FintekF71889::SelectLogicalDevice(std::uint8_t device) { WriteConfig(kLogicalDeviceSelect, device); }

void FintekF71889::FindMonitorPorts()
{
    hw::HardwareTransaction transaction;
    SelectLogicalDevice(kMonitorDevice);
    const std::uint8_t high = ReadConfig(0x60);
    const std::uint8_t low = ReadConfig(0x61);
    // The high byte comes from register 0x60 and the low byte from register 0x61, adjusted as
    // shown and wrapped to 8 bits. For example, 0x02 and 0x90 give index port 0x0295 and data port
    // 0x0296.
    m_wIndexPort = static_cast<std::uint16_t>(high * 256 + ((low + 5) & 0xFF));
    m_wDataPort = static_cast<std::uint16_t>(m_wIndexPort + 1);
}

// ---------------------------------------------------------------- hardware monitor

std::uint8_t FintekF71889::ReadRegister(std::uint8_t reg) { return ReadIndexed(m_wIndexPort, m_wDataPort, reg); }

void FintekF71889::WriteMonitor(std::uint8_t reg, std::uint8_t value)
{
    WriteIndexed(m_wIndexPort, m_wDataPort, reg, value);
}

// A register value of 128 gives 1024.
int FintekF71889::ReadVoltage(std::uint8_t reg) { return ReadRegister(reg) * 8; }

int FintekF71889::ReadFanSpeed(std::uint8_t reg)
{
    hw::HardwareTransaction transaction;
    const std::uint8_t high = ReadRegister(reg);
    const std::uint8_t low = ReadRegister(static_cast<std::uint8_t>(reg + 1));
    if (high == 0x0F && low == 0xFF) return 0;  // no fan
    const int count = high * 256 + low;
    // For example, 0x05 and 0xDC give a count of 1500, which is 1000 rpm. Both halves are read
    // inside one transaction scope.
    return count == 0 ? 0 : 1500000 / count;
}

// 255 is the value of duty level 0.
bool FintekF71889::IsFanFullDuty(std::uint8_t reg) { return ReadRegister(reg) == 255; }

void FintekF71889::SetFanDutyLevel(std::uint8_t reg, int level)
{
    // Level indexes the table {255, 191, 127}, so level 1 writes 191. A level outside the table
    // returns before any write is counted.
    if (level < 0 || static_cast<std::size_t>(level) >= m_vecDutyLevels.size()) return;
    hw::CountChipWrite();
    WriteMonitor(reg, m_vecDutyLevels[static_cast<std::size_t>(level)]);
}

// ---------------------------------------------------------------- GPIO

bool FintekF71889::GetGpioBit(int port, GpioRegister reg, int bit, bool enterConfig)
{
    if (!ValidBit(bit)) return false;
    hw::HardwareTransaction transaction;
    if (enterConfig) EnterConfig();
    SelectLogicalDevice(kGpioDevice);
    // The register is 0x80 + 16 x port + the register kind; for example, port 2 pin status is 0x80
    // + 32 + 2 = 0xA2.
    const std::uint8_t value = ReadConfig(static_cast<std::uint8_t>(0x80 + 16 * port + static_cast<int>(reg)));
    return (value >> bit) & 1;
}

void FintekF71889::SetGpioBit(int port, GpioRegister reg, int bit, bool on, bool enterConfig)
{
    if (!ValidBit(bit)) return;
    hw::HardwareTransaction transaction;
    hw::CountChipWrite();
    if (enterConfig) EnterConfig();
    SelectLogicalDevice(kGpioDevice);
    const auto address = static_cast<std::uint8_t>(0x80 + 16 * port + static_cast<int>(reg));
    std::uint8_t value = ReadConfig(address);
    // Read-modify-write, so only the chosen bit changes and the other seven keep their state.
    value = static_cast<std::uint8_t>(on ? value | 1 << bit : value & ~(1 << bit));
    WriteConfig(address, value);
}

// The readers and SetGpioOutput enter configuration mode themselves. SetGpioOutputEnable and
// SetGpioDriveEnable do not, and they only ever set their bit, never clear it.
#define TW_F71889_GPIO_PORT(p)                                                                                        \
    bool FintekF71889::GetGpioPinState##p(int bit) { return GetGpioBit(p, GpioRegister::PinStatus, bit, true); }    \
    bool FintekF71889::GetGpioOutput##p(int bit) { return GetGpioBit(p, GpioRegister::Output, bit, true); }         \
    bool FintekF71889::GetGpioOutputEnable##p(int bit)                                                               \
    {                                                                                                                \
        return GetGpioBit(p, GpioRegister::OutputEnable, bit, true);                                                 \
    }                                                                                                                \
    void FintekF71889::SetGpioOutput##p(int bit, bool on) { SetGpioBit(p, GpioRegister::Output, bit, on, true); }   \
    void FintekF71889::SetGpioOutputEnable##p(int bit) { SetGpioBit(p, GpioRegister::OutputEnable, bit, true, false); } \
    void FintekF71889::SetGpioDriveEnable##p(int bit) { SetGpioBit(p, GpioRegister::DriveEnable, bit, true, false); }

TW_F71889_GPIO_PORT(0)
TW_F71889_GPIO_PORT(1)
TW_F71889_GPIO_PORT(2)
TW_F71889_GPIO_PORT(3)
TW_F71889_GPIO_PORT(4)
TW_F71889_GPIO_PORT(5)
TW_F71889_GPIO_PORT(6)
TW_F71889_GPIO_PORT(7)
#undef TW_F71889_GPIO_PORT

// ---------------------------------------------------------------- voltage levels

int FintekF71889::GetVoltageLevel(int n)
{
    hw::HardwareTransaction transaction;
    SelectLogicalDevice(kLevelDevice);
    // A nine-bit level, with the upper eight bits in 0xF0 + n and the lowest bit in bit n of 0xF3;
    // for example, 0x64 with the bit set gives 201. This reader does not enter configuration mode
    // itself.
    const std::uint8_t high = ReadConfig(static_cast<std::uint8_t>(0xF0 + n));
    const std::uint8_t lowBits = ReadConfig(0xF3);
    return high * 2 + ((lowBits >> n) & 1);
}

void FintekF71889::SetVoltageLevel(int n, int level)
{
    // A level outside 0-511 returns before any write is counted.
    if (level < 0 || level > 511) return;
    hw::HardwareTransaction transaction;
    hw::CountChipWrite();
    SelectLogicalDevice(kLevelDevice);
    std::uint8_t lowBits = ReadConfig(0xF3);
    // The low bit is written first, then the upper bits, and the other levels' bits in 0xF3 are
    // kept. For example, level 201 sets bit n and writes 100 to 0xF0 + n.
    lowBits = static_cast<std::uint8_t>((level & 1) ? lowBits | 1 << n : lowBits & ~(1 << n));
    WriteConfig(0xF3, lowBits);
    WriteConfig(static_cast<std::uint8_t>(0xF0 + n), static_cast<std::uint8_t>(level >> 1));
}

int FintekF71889::GetVoltageLevel0() { return GetVoltageLevel(0); }
int FintekF71889::GetVoltageLevel1() { return GetVoltageLevel(1); }
int FintekF71889::GetVoltageLevel2() { return GetVoltageLevel(2); }
void FintekF71889::SetVoltageLevel0(int level) { SetVoltageLevel(0, level); }
void FintekF71889::SetVoltageLevel1(int level) { SetVoltageLevel(1, level); }
void FintekF71889::SetVoltageLevel2(int level) { SetVoltageLevel(2, level); }
