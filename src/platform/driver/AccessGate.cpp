#include "platform/driver/AccessGate.h"

#include <cstdio>

namespace platform::driver {

namespace {

constexpr std::uint16_t kConfigIndexPort = 0x4E;
constexpr std::uint16_t kConfigDataPort = 0x4F;
constexpr std::uint8_t kConfigKey = 0x87;
constexpr std::uint8_t kConfigExit = 0xAA;
constexpr std::uint8_t kDeviceSelect = 0x07;

// A register of the Super I/O's configuration that the boards read or
// write: kAnyDevice for the global registers (0x00-0x2F).
constexpr std::uint8_t kAnyDevice = 0xFF;
struct ConfigUse {
    std::uint8_t device;
    std::uint8_t reg;
    bool read;
    bool write;
};

// What the boards reach through the F71889's configuration pair (FintekF71889
// in the Super I/O driver, called by the board classes).
constexpr ConfigUse kConfigUses[] = {
    // SelectLogicalDevice: the device number written, never read.
    {kAnyDevice, kDeviceSelect, false, true},
    // FindMonitorPorts: the hardware monitor's base, read only.
    {4, 0x60, true, false},
    {4, 0x61, true, false},
    // GetVoltageLevel / SetVoltageLevel (device 0x0B): levels 0-2 in
    // 0xF0-0xF2, their lowest bits in 0xF3.
    {0x0B, 0xF0, true, true},
    {0x0B, 0xF1, true, true},
    {0x0B, 0xF2, true, true},
    {0x0B, 0xF3, true, true},
};

// GPIO (device 6): the registers of port p at 0x80 + 16p, for every port the
// boards' pin tables name (0-7). GetGpioOutputEnable and the read-modify-write
// of SetGpioOutputEnable (+0), GetGpioOutput and SetGpioOutput (+1),
// GetGpioPinState (+2, read only), SetGpioDriveEnable (+3).
constexpr std::uint8_t kGpioDevice = 6;
constexpr ConfigUse kGpioPortUses[] = {
    {kGpioDevice, 0, true, true},
    {kGpioDevice, 1, true, true},
    {kGpioDevice, 2, true, false},
    {kGpioDevice, 3, true, true},
};
constexpr int kGpioPorts = 8;

// The logical devices the boards select: the monitor (4), GPIO (6) and the
// voltage levels (0x0B).
constexpr std::uint8_t kSelectedDevices[] = {4, 6, 0x0B};

// The F71889 hardware monitor's registers (FintekF71889::ReadRegister,
// ReadVoltage, ReadFanSpeed, IsFanFullDuty, SetFanDutyLevel).
struct MonitorUse {
    std::uint8_t reg;
    bool read;
    bool write;
};
constexpr MonitorUse kMonitorUses[] = {
    // Voltage inputs (the boards' rail tables: VCC3, Vcore, DIMM, 5 V, 12 V,
    // chipset rails, 3VSB).
    {0x20, true, false},
    {0x21, true, false},
    {0x22, true, false},
    {0x23, true, false},
    {0x24, true, false},
    {0x25, true, false},
    {0x26, true, false},
    {0x27, true, false},
    // Temperatures: CPU, system, and the one some boards read as the CPU's.
    {0x72, true, false},
    {0x74, true, false},
    {0x76, true, false},
    // Fan counts, high byte then low (ReadFanSpeed 0xA0, 0xB0, 0xC0).
    {0xA0, true, false},
    {0xA1, true, false},
    {0xB0, true, false},
    {0xB1, true, false},
    {0xC0, true, false},
    {0xC1, true, false},
    // Fan duties: IsFanFullDuty reads them, SetFanDutyLevel writes them.
    {0xA3, true, true},
    {0xB3, true, true},
    {0xC3, true, true},
};

// The SMBus slave addresses (8-bit, read bit clear) the boards reach on
// each family's hosts, in each direction.
enum HostFamily : std::uint8_t { kIntelHost = 1, kAmdHost = 2, kNvidiaHost = 4 };
struct SlaveUse {
    std::uint8_t hosts;
    std::uint8_t address;
    bool read;
    bool write;
};
constexpr std::uint8_t kEveryHost = kIntelHost | kAmdHost | kNvidiaHost;
constexpr SlaveUse kSlaveUses[] = {
    // SPD EEPROMs, read only (Mainboard::CreateSpdReader, the SPD readers:
    // 0xA0-0xAA in steps of 2).
    {kEveryHost, 0xA0, true, false},
    {kEveryHost, 0xA2, true, false},
    {kEveryHost, 0xA4, true, false},
    {kEveryHost, 0xA6, true, false},
    {kEveryHost, 0xA8, true, false},
    {kEveryHost, 0xAA, true, false},
    // Voltage chips and DACs of the item tables, the VID latch (register
    // 0x17), the PLL/VTT/VREF chips: read-modify-write.
    {kEveryHost, 0x20, true, true},
    {kIntelHost | kAmdHost, 0x22, true, true},
    {kIntelHost | kAmdHost, 0x24, true, true},
    {kIntelHost, 0x26, true, true},
    {kIntelHost, 0x28, true, true},
    {kIntelHost | kAmdHost, 0x2A, true, true},
    {kIntelHost | kAmdHost | kNvidiaHost, 0x50, true, true},
    {kEveryHost, 0x60, true, true},
    {kAmdHost | kNvidiaHost, 0x62, true, true},
    {kAmdHost | kNvidiaHost, 0x64, true, true},
    {kIntelHost, 0x66, true, true},
    {kIntelHost, 0x68, true, true},
    {kIntelHost, 0x6A, true, true},
    // LED controllers (0x30: X58Board's CPU phase LED, and on the AMD
    // boards; 0x32: the digital-PWM boards); the AMD boards' phase
    // controller at 0x40 (register 0x19).
    {kIntelHost | kAmdHost, 0x30, true, true},
    {kIntelHost, 0x32, true, true},
    {kAmdHost, 0x40, true, true},
    // The rail ADC (0x5A), read only; the fan controller (0x5C).
    {kIntelHost | kAmdHost, 0x5A, true, false},
    {kEveryHost, 0x5C, true, true},
    // The PWM controller (0x8C) and the power monitor (0xB4, its
    // configuration register written back on the Intel boards).
    {kIntelHost, 0x8C, true, true},
    {kIntelHost, 0xB4, true, true},
    {kAmdHost, 0xB4, true, false},
    // The clock generator (word transfers: SmbusClockGen).
    {kIntelHost | kAmdHost, 0xD2, true, true},
};

// The bits of an MSR the boards change, on every processor or on one kind.
struct MsrUse {
    std::uint32_t index;
    std::optional<ProcessorKind> processor;  // nullopt: on any
    std::uint64_t bits;
};
const MsrUse kMsrUses[] = {
    // PchBoard::SetMsrE2Bit25: bit 25 of the package C-state configuration.
    {0xE2, std::nullopt, 1ull << 25},
    // SetCpuRatio: Core2Board puts the ratio in bits 15:8 (the VID in bits
    // 7:0 kept); PchBoard and DigitalPwmBoard write the ratio itself (bits 7:0).
    {0x199, ProcessorKind::Core2, 0xFF00},
    {0x199, ProcessorKind::Lga1156, 0x00FF},
    // SetEist (PchBoard, DigitalPwmBoard): bit 16, enhanced SpeedStep.
    {0x1A0, std::nullopt, 1ull << 16},
};

// Family 6 models: Core 2 (Conroe/Merom 0x0F, Conroe-L 0x16, Wolfdale and
// Yorkfield 0x17), the Core 2 boards' LGA775; Lynnfield (0x1E) and Clarkdale
// (0x25), the PCH and digital-PWM boards' LGA1156.
constexpr std::uint32_t kCore2Models[] = {0x0F, 0x16, 0x17};
constexpr std::uint32_t kLga1156Models[] = {0x1E, 0x25};

// The Intel GPIO level byte (base + 0x0C): the pins the boards drive.
// PchBoard::SetPchPhaseBits: bits 3-5; Core2Board::UpdateChipsetBit: the
// LED (bit 2) and the phase switch (bit 3).
constexpr std::uint8_t kGpioDrivenPins = 0x3C;
constexpr std::uint64_t kGpioLevelOffset = 0x0C;

// The GPIO port register reg (0x80-0xFF) is, or nullptr.
const ConfigUse* GpioPortUse(std::uint8_t reg)
{
    const int offset = reg & 0x0F;
    const int port = (reg - 0x80) >> 4;
    if (reg < 0x80 || port >= kGpioPorts) return nullptr;
    for (const ConfigUse& use : kGpioPortUses)
        if (use.reg == offset) return &use;
    return nullptr;
}

const ConfigUse* FindConfigUse(std::optional<std::uint8_t> device, std::uint8_t reg)
{
    for (const ConfigUse& use : kConfigUses) {
        if (use.reg != reg) continue;
        if (use.device == kAnyDevice || (device && use.device == *device)) return &use;
    }
    if (device == kGpioDevice) return GpioPortUse(reg);
    return nullptr;
}

bool ConfigIndexUsed(std::uint8_t reg)
{
    for (const ConfigUse& use : kConfigUses)
        if (use.reg == reg) return true;
    return GpioPortUse(reg) != nullptr;
}

const MonitorUse* FindMonitorUse(std::uint8_t reg)
{
    for (const MonitorUse& use : kMonitorUses)
        if (use.reg == reg) return &use;
    return nullptr;
}

std::uint8_t HostFamilyOf(InsideKind kind)
{
    switch (kind) {
    case InsideKind::IntelSmbusHost: return kIntelHost;
    case InsideKind::AmdSmbusHost: return kAmdHost;
    case InsideKind::NvidiaSmbusHost: return kNvidiaHost;
    default: return 0;
    }
}

bool SlaveUsed(std::uint8_t hosts, std::uint8_t address, bool read)
{
    for (const SlaveUse& use : kSlaveUses)
        if ((use.hosts & hosts) && use.address == address && (read ? use.read : use.write)) return true;
    return false;
}

std::string Hex(const char* format, unsigned a, unsigned b = 0, unsigned c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

ProcessorKind ProcessorKindOf(const std::array<std::uint32_t, 4>& leaf0, const std::array<std::uint32_t, 4>& leaf1)
{
    // "GenuineIntel" in EBX, EDX, ECX, with leaf 1 there.
    if (leaf0[0] < 1 || leaf0[1] != 0x756E6547 || leaf0[3] != 0x49656E69 || leaf0[2] != 0x6C65746E)
        return ProcessorKind::Unknown;
    const std::uint32_t signature = leaf1[0];
    if (((signature >> 8) & 0x0F) != 6) return ProcessorKind::Unknown;
    const std::uint32_t model = ((signature >> 4) & 0x0F) | ((signature >> 12) & 0xF0);
    for (std::uint32_t m : kCore2Models)
        if (m == model) return ProcessorKind::Core2;
    for (std::uint32_t m : kLga1156Models)
        if (m == model) return ProcessorKind::Lga1156;
    return ProcessorKind::Unknown;
}

const RowInside* AccessGate::InsideAt(const Access& access) const
{
    for (const RowInside& inside : m_list.Insides()) {
        switch (inside.kind) {
        case InsideKind::SuperIoConfig:
            if (access.address == kConfigIndexPort || access.address == kConfigDataPort) return &inside;
            break;
        case InsideKind::MonitorPair:
            if (access.address == inside.base + 5 || access.address == inside.base + 6) return &inside;
            break;
        case InsideKind::IntelSmbusHost:
        case InsideKind::AmdSmbusHost:
            if (access.address == inside.base + 2) return &inside;
            break;
        case InsideKind::NvidiaSmbusHost:
            if (access.address == inside.base) return &inside;
            break;
        case InsideKind::GpioLevels:
            if (access.address == inside.base + kGpioLevelOffset) return &inside;
            break;
        case InsideKind::MsrBits:
            break;
        }
    }
    return nullptr;
}

AccessGate::Verdict AccessGate::Check(const Access& access, PresentValues& present, std::string& why) const
{
    why.clear();
    if (!m_list.Admits(access)) return Verdict::OutsideRows;
    if (access.kind == AccessKind::MsrWrite) {
        for (const RowInside& inside : m_list.Insides())
            if (inside.kind == InsideKind::MsrBits && inside.base == access.address)
                why = CheckBits(inside, access, present);
    } else if (access.kind == AccessKind::PortRead || access.kind == AccessKind::PortWrite) {
        if (const RowInside* inside = InsideAt(access)) {
            switch (inside->kind) {
            case InsideKind::SuperIoConfig: why = CheckConfig(access); break;
            case InsideKind::MonitorPair: why = CheckMonitor(*inside, access); break;
            case InsideKind::IntelSmbusHost:
            case InsideKind::AmdSmbusHost:
            case InsideKind::NvidiaSmbusHost: why = CheckSmbusStart(*inside, access, present); break;
            case InsideKind::GpioLevels:
                if (access.kind == AccessKind::PortWrite) why = CheckBits(*inside, access, present);
                break;
            case InsideKind::MsrBits: break;
            }
        }
    }
    return why.empty() ? Verdict::Served : Verdict::OutsideInsides;
}

std::string AccessGate::CheckConfig(const Access& access) const
{
    const bool write = access.kind == AccessKind::PortWrite;
    const auto value = static_cast<std::uint8_t>(access.value);
    if (access.address == kConfigIndexPort) {
        if (!write) return "the Super I/O's index is not read by the boards";
        if (value == kConfigKey || (value == kConfigExit && m_config.configMode)) return {};
        if (!m_config.configMode) return Hex("0x%02X is not the Super I/O's configuration key", value);
        if (!ConfigIndexUsed(value)) return Hex("Super I/O register 0x%02X is used by no board", value);
        return {};
    }
    if (!m_config.configMode) return "the Super I/O is not in its configuration mode";
    if (!m_config.index) return "no Super I/O register is selected";
    const std::uint8_t reg = *m_config.index;
    const ConfigUse* use = FindConfigUse(m_config.device, reg);
    if (!m_config.device && !use) return Hex("no Super I/O device is selected for register 0x%02X", reg);
    const unsigned device = m_config.device.value_or(kAnyDevice);
    if (!use || !(write ? use->write : use->read))
        return Hex(write ? "Super I/O device 0x%02X register 0x%02X is not written by the boards"
                         : "Super I/O device 0x%02X register 0x%02X is not read by the boards",
                   device, reg);
    if (write && reg == kDeviceSelect) {
        for (std::uint8_t selected : kSelectedDevices)
            if (selected == value) return {};
        return Hex("Super I/O device 0x%02X is selected by no board", value);
    }
    return {};
}

std::string AccessGate::CheckMonitor(const RowInside& inside, const Access& access) const
{
    const bool write = access.kind == AccessKind::PortWrite;
    if (access.address == inside.base + 5) {
        const auto reg = static_cast<std::uint8_t>(access.value);
        if (!write) return "the monitor's index is not read by the boards";
        return FindMonitorUse(reg) ? std::string() : Hex("monitor register 0x%02X is used by no board", reg);
    }
    const auto it = m_monitorIndex.find(inside.base);
    if (it == m_monitorIndex.end() || !it->second) return "no monitor register is selected";
    const MonitorUse* use = FindMonitorUse(*it->second);
    if (use && (write ? use->write : use->read)) return {};
    return Hex(write ? "monitor register 0x%02X is not written by the boards"
                     : "monitor register 0x%02X is not read by the boards",
               *it->second);
}

std::string AccessGate::CheckSmbusStart(const RowInside& inside, const Access& access, PresentValues& present)
{
    if (access.kind != AccessKind::PortWrite) return {};
    // The Intel and AMD hosts start with the start bit of their control
    // register and take the address and direction from their address
    // register (+4); an NVIDIA controller starts with any write of its
    // protocol register, which holds the direction, and takes the address
    // from +2.
    const bool nvidia = inside.kind == InsideKind::NvidiaSmbusHost;
    if (!nvidia && !(access.value & 0x40)) return {};
    const auto addressPort = static_cast<std::uint16_t>(inside.base + (nvidia ? 2 : 4));
    std::uint8_t address = 0;
    if (!present.ReadPort(addressPort, address)) return "the host's slave address could not be read";
    const bool read = nvidia ? (access.value & 1) != 0 : (address & 1) != 0;
    address = static_cast<std::uint8_t>(address & 0xFE);
    if (SlaveUsed(HostFamilyOf(inside.kind), address, read)) return {};
    return Hex(read ? "a transfer reading slave 0x%02X, which no board reads there"
                    : "a transfer writing slave 0x%02X, which no board writes there",
               address);
}

std::string AccessGate::CheckBits(const RowInside& inside, const Access& access, PresentValues& present) const
{
    std::uint64_t bits = 0;
    std::uint64_t now = 0;
    if (inside.kind == InsideKind::GpioLevels) {
        std::uint8_t byte = 0;
        if (!present.ReadPort(static_cast<std::uint16_t>(access.address), byte)) return "the levels could not be read";
        now = byte;
        bits = kGpioDrivenPins;
    } else {
        for (const MsrUse& use : kMsrUses)
            if (use.index == inside.base && (!use.processor || use.processor == m_processor)) bits |= use.bits;
        if (!present.ReadMsr(static_cast<std::uint32_t>(access.address), now)) return "the MSR could not be read";
    }
    const std::uint64_t changed = (now ^ access.value) & ~bits;
    if (changed == 0) return {};
    char text[96];
    std::snprintf(text, sizeof text, "it would change bits 0x%llX, which no board changes",
                  static_cast<unsigned long long>(changed));
    return text;
}

void AccessGate::Served(const Access& access)
{
    if (access.kind != AccessKind::PortWrite) return;
    const RowInside* inside = InsideAt(access);
    if (!inside) return;
    const auto value = static_cast<std::uint8_t>(access.value);
    if (inside->kind == InsideKind::MonitorPair) {
        if (access.address == inside->base + 5) m_monitorIndex[inside->base] = value;
        return;
    }
    if (inside->kind != InsideKind::SuperIoConfig) return;
    ConfigState& c = m_config;
    if (access.address == kConfigDataPort) {
        if (c.configMode && c.index == kDeviceSelect) c.device = value;
        return;
    }
    // The index port: two keys in a row enter the configuration mode, the
    // exit value leaves it; inside it, any other value selects a register.
    // A key written inside it, and entering or leaving, leave the register
    // unknown (chips differ in what they do with it).
    if (value == kConfigKey) {
        if (!c.configMode && ++c.keys == 2) c.configMode = true;
        c.index.reset();
        return;
    }
    c.keys = 0;
    if (!c.configMode) return;
    if (value == kConfigExit) {
        c.configMode = false;
        c.index.reset();
        return;
    }
    c.index = value;
}

}  // namespace platform::driver
