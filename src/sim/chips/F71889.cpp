/*
 * Simulates a Super I/O chip with config index/data ports 0x4E/0x4F and a hardware-monitor
 * index/data pair at monitorBase + 5/+6. Config access needs two 0x87 keys written to the index
 * port, and 0xAA leaves config mode. Every index and data access feeds an IndexDataWatch, and
 * writes outside the registers the boards use are flagged as violations. Writes to kept registers
 * are recorded so SetRegisters and Restore can carry them across runs. Fan counts read back scaled
 * by each fan's duty register.
 */
#include "sim/chips/F71889.h"

#include <cstdio>

#include "sim/chips/FanController.h"

namespace sim {

namespace {
constexpr std::uint16_t kIndexPort = 0x4E;
constexpr std::uint16_t kDataPort = 0x4F;
constexpr std::uint8_t kGpioDevice = 6;
constexpr std::uint8_t kLevelDevice = 0x0B;
constexpr double kMonitorVoltsPerStep = 0.008;

// Readings of an idle board: 3.3 V (halved), 1.2 V, 12 V and 5 V dividers,
// 3VSB and VBAT (halved), temperatures, three fans at about 1000-1500 rpm
// at full duty.
const std::map<std::uint8_t, std::uint8_t> kDefaultMonitor = {
    {0x20, 0xCE}, {0x21, 0x96}, {0x22, 0x80}, {0x23, 0xA8}, {0x24, 0x9C}, {0x25, 0x7D}, {0x26, 0x6E},
    {0x27, 0xCE}, {0x28, 0xBC}, {0x72, 40},   {0x74, 35},   {0x76, 45},   {0xA0, 0x05}, {0xA1, 0xDC},
    {0xA3, 0xFF}, {0xB0, 0x03}, {0xB1, 0xE8}, {0xB3, 0xFF}, {0xC0, 0x0F}, {0xC1, 0xFF}, {0xC3, 0xFF},
};
}  // namespace

F71889::F71889(const F71889Setup& setup, Violations& violations)
    : m_violations(violations),
      m_configWatch(violations, "Super I/O 0x4E/0x4F"),
      m_monitorWatch(violations, "Super I/O monitor"),
      m_monitorBase(setup.monitorBase),
      m_straps(setup.straps)
{
    m_global[0x20] = 0x07;  // chip id, F71889F
    m_global[0x21] = 0x23;
    m_global[0x23] = 0x19;  // vendor id 0x1934
    m_global[0x24] = 0x34;
    // Device 4 gets 0x01 in register 0x30 and the monitor base in 0x60/0x61, high byte first.
    SetConfigRegister(4, 0x30, 0x01);
    SetConfigRegister(4, 0x60, static_cast<std::uint8_t>(setup.monitorBase >> 8));
    SetConfigRegister(4, 0x61, static_cast<std::uint8_t>(setup.monitorBase));
    for (const auto& [reg, value] : kDefaultMonitor) m_monitor[reg] = value;
    // Setup values override the defaults register by register.
    for (const auto& [reg, value] : setup.monitor) m_monitor[reg] = value;
    std::uint8_t lowBits = 0;
    for (int n = 0; n < 3; ++n) {
        // Each 9-bit level is split: bits 8-1 go to 0xF0 + n and bit 0 to bit n of 0xF3. For
        // example, level 0x123 stores 0x91 and sets bit n.
        const int level = setup.voltageLevels[static_cast<std::size_t>(n)] & 0x1FF;
        SetConfigRegister(kLevelDevice, static_cast<std::uint8_t>(0xF0 + n), static_cast<std::uint8_t>(level >> 1));
        lowBits = static_cast<std::uint8_t>(lowBits | (level & 1) << n);
    }
    SetConfigRegister(kLevelDevice, 0xF3, lowBits);
}

std::uint8_t* F71889::ConfigSlot(std::uint8_t device, std::uint8_t reg)
{
    // Registers below m_global's size are shared by every device; only the higher ones are per
    // device.
    if (reg < m_global.size()) return &m_global[reg];
    return &m_devices[device][reg];
}

std::uint8_t F71889::ConfigRegister(std::uint8_t device, std::uint8_t reg) const
{
    if (reg < m_global.size()) return m_global[reg];
    auto it = m_devices.find(device);
    // A device never written reads 0 here, and no map entry is added as ConfigSlot would add one.
    return it == m_devices.end() ? 0 : it->second[reg];
}

void F71889::SetConfigRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t value)
{
    *ConfigSlot(device, reg) = value;
}

void F71889::SetFanCount(int fan, std::uint16_t count)
{
    const auto reg = static_cast<std::uint8_t>(0xA0 + 0x10 * fan);
    m_monitor[reg] = static_cast<std::uint8_t>(count >> 8);
    m_monitor[static_cast<std::uint8_t>(reg + 1)] = static_cast<std::uint8_t>(count);
}

int F71889::VoltageLevel(int n) const
{
    // The inverse of the constructor's split: 0x91 with bit n of 0xF3 set gives 0x91 * 2 + 1 =
    // 0x123.
    return ConfigRegister(kLevelDevice, static_cast<std::uint8_t>(0xF0 + n)) * 2 +
           ((ConfigRegister(kLevelDevice, 0xF3) >> n) & 1);
}

bool F71889::BoardWritable(std::uint8_t device, std::uint8_t reg) const
{
    // Register 0x07 is allowed on every device.
    if (reg == 0x07) return true;
    // On the GPIO device, each 0x10 block from 0x80 allows writes to offsets +0, +1 and +3 but not
    // to +2, the pin status.
    if (device == kGpioDevice && reg >= 0x80 && (reg & 0x0F) <= 3 && (reg & 0x0F) != 2) return true;
    return device == kLevelDevice && reg >= 0xF0 && reg <= 0xF3;
}

bool F71889::Kept(std::uint32_t address) const
{
    // A kept monitor register is its 8-bit index with the kKeptMonitor bit set; a kept config
    // register is device << 8 | register.
    if (address & kKeptMonitor) {
        const std::uint32_t reg = address & ~kKeptMonitor;
        // Of the monitor registers, only the three fan duty registers are kept.
        return reg == 0xA3 || reg == 0xB3 || reg == 0xC3;
    }
    // Register 0x07 is never kept, even though the board may write it.
    return address <= 0xFFFF && (address & 0xFF) != 0x07 &&
           BoardWritable(static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address));
}

std::uint8_t* F71889::KeptSlot(std::uint32_t address)
{
    if (address & kKeptMonitor) return &m_monitor[address & 0xFF];
    return ConfigSlot(static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address));
}

void F71889::NoteSet(std::uint32_t address, std::uint8_t stored, std::uint8_t value)
{
    if (!Kept(address)) return;
    m_set.insert(address);
    // Any write to a kept register enters m_set, but only a changed value counts as a change.
    if (stored != value) CountChange();
}

std::vector<KeptRegisters::Register> F71889::SetRegisters() const
{
    std::vector<Register> registers;
    for (std::uint32_t address : m_set) {
        const auto reg = static_cast<std::uint8_t>(address);
        registers.push_back({address, (address & kKeptMonitor) ? m_monitor[reg]
                                                                 : ConfigRegister(static_cast<std::uint8_t>(address >> 8), reg)});
    }
    return registers;
}

bool F71889::CanRestore(const Register& reg) const { return reg.value <= 0xFF && Kept(reg.address); }

void F71889::Restore(const Register& reg)
{
    if (!CanRestore(reg)) return;
    std::uint8_t* slot = KeptSlot(reg.address);
    // Restore goes through NoteSet too, so a restored register stays in the set for the next
    // SetRegisters.
    NoteSet(reg.address, *slot, static_cast<std::uint8_t>(reg.value));
    *slot = static_cast<std::uint8_t>(reg.value);
}

std::uint8_t F71889::ReadConfig(std::uint8_t reg)
{
    const std::uint8_t device = SelectedDevice();
    if (device == kGpioDevice && reg >= 0x80 && (reg & 0x0F) == 2) {
        const std::uint8_t base = static_cast<std::uint8_t>(reg & 0xF0);
        const std::uint8_t enable = ConfigRegister(device, base);
        const std::uint8_t output = ConfigRegister(device, static_cast<std::uint8_t>(base + 1));
        const std::uint8_t strap = m_straps[static_cast<std::size_t>((reg - 0x80) >> 4)];
        // Output-enabled pins read the output register and the other pins read the strap. With
        // enable 0x0F, output 0x05 and strap 0xA0 the result is 0x05 | 0xA0 = 0xA5. Block 0x82
        // uses strap 0, block 0x92 strap 1.
        return static_cast<std::uint8_t>((enable & output) | (~enable & strap));
    }
    return *ConfigSlot(device, reg);
}

void F71889::WriteConfig(std::uint8_t reg, std::uint8_t value)
{
    const std::uint8_t device = SelectedDevice();
    if (!BoardWritable(device, reg)) {
        char text[96];
        std::snprintf(text, sizeof text, "Super I/O write to device 0x%02X register 0x%02X <- 0x%02X", device, reg,
                      value);
        m_violations.Flag(text);
    }
    // The violation is flagged before these early returns, so a write to an identity or pin-status
    // register is reported even though it changes nothing.
    if (reg == 0x20 || reg == 0x21 || reg == 0x23 || reg == 0x24) return;  // identity is read-only
    if (device == kGpioDevice && reg >= 0x80 && (reg & 0x0F) == 2) return;  // pin status is read-only
    std::uint8_t* slot = ConfigSlot(device, reg);
    NoteSet(static_cast<std::uint32_t>(device) << 8 | reg, *slot, value);
    *slot = value;
}

std::uint8_t F71889::ReadPort(std::uint16_t port)
{
    if (port == kIndexPort) return m_index;
    m_configWatch.OnData();
    // Outside config mode the data port reads 0xFF, while the index port returns the index in any
    // mode.
    return m_configMode ? ReadConfig(m_index) : 0xFF;
}

bool F71889::SelectsOnly(std::uint16_t port) const
{
    // True for writes that only select: every index-port write, and a data write to register 0x07
    // in config mode.
    return port == kIndexPort || (port == kDataPort && m_configMode && m_index == 0x07);
}

void F71889::WritePort(std::uint16_t port, std::uint8_t value)
{
    if (port == kIndexPort) {
        // Two 0x87 writes in a row outside config mode enter it; any other index value in between
        // resets the key count.
        if (value == 0x87 && !m_configMode) {
            if (++m_keys == 2) m_configMode = true;
            return;
        }
        m_keys = 0;
        if (value == 0xAA && m_configMode) {
            m_configMode = false;
            return;
        }
        // An extra 0x87 while in config mode is dropped rather than taken as an index, and it does
        // not touch the watch.
        if (value == 0x87) return;  // a repeated key while entered
        m_configWatch.OnIndex();
        m_index = value;
        return;
    }
    m_configWatch.OnData();
    if (m_configMode) WriteConfig(m_index, value);
}

std::uint8_t F71889::MonitorPorts::ReadPort(std::uint16_t port)
{
    // Only offsets 5 (index) and 6 (data) respond; the rest of the 8-port range reads 0xFF.
    const int offset = port - m_chip.m_monitorBase;
    if (offset == 5) return m_chip.m_monitorIndex;
    if (offset != 6) return 0xFF;
    m_chip.m_monitorWatch.OnData();
    return m_chip.ReadMonitor(m_chip.m_monitorIndex);
}

std::uint8_t F71889::ReadMonitor(std::uint8_t reg) const
{
    // A voltage input wired to a rail converts what the rail carries now.
    if (auto input = m_inputs.find(reg); input != m_inputs.end()) return AdcCount(input->second, kMonitorVoltsPerStep);
    // A fan count (0xA0/0xA1, 0xB0/0xB1, 0xC0/0xC1) follows the fan's duty
    // (0xA3, 0xB3, 0xC3); the registers hold its count at full duty.
    const int fan = (reg >> 4) - 0xA;
    // Registers outside the three fans' count pairs read back as stored.
    if (fan < 0 || fan > 2 || (reg & 0x0F) > 1) return m_monitor[reg];
    const auto high = static_cast<std::uint8_t>(reg & 0xF0);
    // The stored pair is the full-duty count, for example 0x03E8 for the 0xB0 fan by default.
    const auto full = static_cast<std::uint16_t>(m_monitor[high] << 8 | m_monitor[high + 1]);
    const std::uint16_t count = FanCountAtDuty(full, m_monitor[high + 3]);
    // The odd register is the low byte, and both halves come from the same computed count.
    return static_cast<std::uint8_t>((reg & 1) ? count : count >> 8);
}

void F71889::MonitorPorts::WritePort(std::uint16_t port, std::uint8_t value)
{
    const int offset = port - m_chip.m_monitorBase;
    if (offset == 5) {
        m_chip.m_monitorWatch.OnIndex();
        m_chip.m_monitorIndex = value;
        return;
    }
    // Writes to the other offsets in the range are ignored.
    if (offset != 6) return;
    m_chip.m_monitorWatch.OnData();
    const std::uint8_t reg = m_chip.m_monitorIndex;
    if (reg != 0xA3 && reg != 0xB3 && reg != 0xC3) {
        char text[64];
        std::snprintf(text, sizeof text, "Super I/O monitor write to register 0x%02X <- 0x%02X", reg, value);
        m_chip.m_violations.Flag(text);
    }
    // A flagged write is still stored; NoteSet records only the duty registers.
    m_chip.NoteSet(kKeptMonitor | reg, m_chip.m_monitor[reg], value);
    m_chip.m_monitor[reg] = value;
}

std::shared_ptr<F71889> AttachF71889(Machine& machine, const F71889Setup& setup)
{
    auto chip = std::make_shared<F71889>(setup, machine.GetViolations());
    machine.MapPorts(0x4E, 0x4F, chip);
    machine.MapPorts(setup.monitorBase, static_cast<std::uint16_t>(setup.monitorBase + 7),
                     std::shared_ptr<PortDevice>(chip, &chip->MonitorDevice()));
    return chip;
}

}  // namespace sim
