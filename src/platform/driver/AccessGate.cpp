#include "platform/driver/AccessGate.h"

#include <cstdio>

#include "platform/time/Clock.h"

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

// The bits of the performance control MSR (0x199) that hold the ratio on the
// processor: a Core 2's ratio in bits 15:8 (its VID in bits 7:0), the LGA1156
// processors' in bits 7:0; none on any other. Every other MSR's bits are the
// boards' alone.
constexpr std::uint32_t kPerfControlMsr = 0x199;
std::uint64_t ProcessorBits(std::uint32_t msr, ProcessorKind processor)
{
    if (msr != kPerfControlMsr) return ~0ull;
    if (processor == ProcessorKind::Core2) return 0xFF00;
    if (processor == ProcessorKind::Lga1156) return 0x00FF;
    return 0;
}

constexpr std::uint64_t PciAt(std::uint32_t function, std::uint32_t reg)
{
    return static_cast<std::uint64_t>(function) << 16 | reg;
}

// The graphics core clock registers' bytes the boards write; other memory
// written is the NVIDIA clock generator's PLL word.
constexpr std::uint64_t kGraphicsClockFirst = 0xFED15111;
constexpr std::uint64_t kGraphicsClockLast = 0xFED15112;

// The CMOS data ports of the two banks, and the ports of both pairs.
constexpr std::uint16_t kCmosData = 0x71;
constexpr std::uint16_t kUpperCmosData = 0x73;
constexpr std::uint16_t kFirstCmosPort = 0x70;
constexpr std::uint16_t kLastCmosPort = 0x73;

// Family 6 models: Core 2 (Conroe/Merom 0x0F, Conroe-L 0x16, Wolfdale and
// Yorkfield 0x17), the Core 2 boards' LGA775; Lynnfield (0x1E) and Clarkdale
// (0x25), the PCH and digital-PWM boards' LGA1156.
constexpr std::uint32_t kCore2Models[] = {0x0F, 0x16, 0x17};
constexpr std::uint32_t kLga1156Models[] = {0x1E, 0x25};

// The Intel GPIO level byte (base + 0x0C), whose pins the boards drive
// (BoardWrites).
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

SmbusFamily FamilyOf(InsideKind kind)
{
    if (kind == InsideKind::AmdSmbusHost) return SmbusFamily::Amd;
    if (kind == InsideKind::NvidiaSmbusHost) return SmbusFamily::Nvidia;
    return SmbusFamily::Intel;
}

// The host's registers that set up a transfer and report on it.
struct HostRegisters {
    std::uint8_t status;
    std::uint8_t start;  // control (Intel, AMD) or protocol (NVIDIA)
    std::uint8_t command;
    std::uint8_t address;
};
constexpr HostRegisters kPortHostRegisters = {0, 2, 3, 4};
constexpr HostRegisters kNvidiaHostRegisters = {1, 0, 3, 2};
HostRegisters RegistersOf(InsideKind kind)
{
    return kind == InsideKind::NvidiaSmbusHost ? kNvidiaHostRegisters : kPortHostRegisters;
}

// Whether the write of value to a host's start register starts a transfer:
// any protocol write on NVIDIA, a control write with the start bit elsewhere.
bool StartsTransfer(InsideKind kind, std::uint8_t value)
{
    return kind == InsideKind::NvidiaSmbusHost || (value & 0x40) != 0;
}

// The bits of a start register that stay while a transfer runs: the whole
// protocol byte on NVIDIA; elsewhere all but the start and kill bits.
std::uint8_t KeptWhileRunning(InsideKind kind) { return kind == InsideKind::NvidiaSmbusHost ? 0xFF : 0xBD; }

// The Intel and AMD hosts' status: busy, and the report of the last
// transfer (done, device error, bus error, failed), which a driver clears
// before it starts the next.
constexpr std::uint8_t kHostBusy = 0x01;
constexpr std::uint8_t kHostReport = 0x1E;

// The time a transfer takes at the slowest SMBus clock (10 kHz), with room:
// a host that reports a transfer not running that long after its start has
// ended it, whether or not its client read the report. Before then, a host
// whose busy bit lags its start would show an idle status.
constexpr std::uint64_t kTransferMicros = 50000;

// Whether a status the host reported says its transfer is over: NVIDIA's
// done bit (with or without an error code); elsewhere not busy, with done,
// device error, bus error or failed. A status that still says busy never
// ends a transfer, whatever else it carries.
bool ReportsOver(InsideKind kind, std::uint8_t status)
{
    if (kind == InsideKind::NvidiaSmbusHost) return (status & 0x80) != 0;
    return (status & kHostBusy) == 0 && (status & kHostReport) != 0;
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
            if (access.address >= inside.base && access.address <= inside.base + 4) return &inside;
            break;
        case InsideKind::NvidiaSmbusHost:
            if (access.address >= inside.base && access.address <= inside.base + 3) return &inside;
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
    const bool write = access.kind == AccessKind::PortWrite || access.kind == AccessKind::PciWrite ||
                       access.kind == AccessKind::MemoryWrite || access.kind == AccessKind::MsrWrite;
    if (write && m_board == kUnknownBoard) {
        why = "no write is served on a board the program does not know";
        return Verdict::OutsideInsides;
    }
    // A group is checked whole before any of it lands, on what the chips
    // hold before it, and is carried out whole or put back: it is served on
    // the CMOS pairs alone, whose bytes are plain memory that can be read
    // before and written back. Anywhere else a later write of the group would
    // be checked on what an earlier one moved (a selected register, a
    // transfer, the levels), or could not be undone (an SMBus host's data).
    if (access.grouped && (access.kind != AccessKind::PortWrite || access.address < kFirstCmosPort ||
                           access.address > kLastCmosPort)) {
        why = "only the CMOS pairs (0x70-0x73) are written in a group";
        return Verdict::OutsideInsides;
    }
    if (access.kind == AccessKind::MemoryWrite) {
        const std::uint64_t last = access.address + access.length - 1;
        if (access.address >= kGraphicsClockFirst && last <= kGraphicsClockLast)
            why = BoardRefusal(WriteRow::GraphicsClock, access.address, "the graphics clock registers");
        else
            why = BoardRefusal(WriteRow::ClockPll, 0, "the clock generator's PLL word");
    } else if (access.kind == AccessKind::PortWrite &&
               (access.address == kCmosData || access.address == kUpperCmosData)) {
        why = BoardRefusal(WriteRow::CmosData, access.address,
                           access.address == kCmosData ? "CMOS bank 1" : "CMOS bank 2");
    } else if (access.kind == AccessKind::PciWrite) {
        why = CheckPciBits(access, present);
    } else if (access.kind == AccessKind::MsrWrite) {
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
            case InsideKind::NvidiaSmbusHost: why = CheckSmbus(*inside, access, present); break;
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
    if (write)
        return BoardRefusal(WriteRow::SuperIoRegister, static_cast<std::uint64_t>(device) << 8 | reg,
                            Hex("Super I/O device 0x%02X register 0x%02X", device, reg).c_str());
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
    if (use && write && use->write)
        return BoardRefusal(WriteRow::MonitorRegister, *it->second,
                            Hex("monitor register 0x%02X", *it->second).c_str());
    if (use && !write && use->read) return {};
    return Hex(write ? "monitor register 0x%02X is not written by the boards"
                     : "monitor register 0x%02X is not read by the boards",
               *it->second);
}

std::string AccessGate::CheckSmbus(const RowInside& inside, const Access& access, PresentValues& present) const
{
    if (access.kind != AccessKind::PortWrite) return {};
    // The Intel and AMD hosts take the slave and the direction from their
    // address register's byte, the kind from the control byte that starts
    // the transfer. An NVIDIA controller takes the slave from its address
    // register, the direction and kind from the protocol byte whose write
    // starts the transfer. Every write that sets one of them is checked; a
    // transfer in flight keeps its slave, direction, command and kind.
    const SmbusFamily family = FamilyOf(inside.kind);
    const bool nvidia = family == SmbusFamily::Nvidia;
    const HostRegisters regs = RegistersOf(inside.kind);
    const auto offset = access.address - inside.base;
    const auto value = static_cast<std::uint8_t>(access.value);
    const SmbusTransfer* running = InFlight(inside, present);

    if (offset == regs.address) {
        if (running && running->address != value)
            return Hex("it would move the transfer in flight off slave 0x%02X", running->address.value_or(0) & 0xFE);
        if (nvidia) {
            if (SmbusSlaveUsed(m_board, value, true) || SmbusSlaveUsed(m_board, value, false)) return {};
            return Hex("slave address 0x%02X is used by no code of this board", value);
        }
        return SlaveRefusal(value & 0xFE, (value & 1) != 0, std::nullopt);
    }
    if (offset == regs.command) {
        if (running && running->command != value) return "it would change the command of the transfer in flight";
        return {};
    }
    if (offset != regs.start) return {};
    if (running && ((value ^ running->start) & KeptWhileRunning(inside.kind)) != 0)
        return Hex("it would change the kind or direction of the transfer in flight (0x%02X to 0x%02X)",
                   running->start, value);
    if (!StartsTransfer(inside.kind, value)) return {};
    // One transfer at a time: none while one is in flight, none while the
    // host reports busy or still holds the last transfer's report (a host
    // whose busy bit lags its start would otherwise show the old report as
    // the new transfer's end).
    if (running) return "a transfer is in flight there";
    if (!nvidia) {
        std::uint8_t status = 0;
        if (!present.ReadPort(static_cast<std::uint16_t>(inside.base + regs.status), status))
            return "the host's status could not be read";
        if (status & kHostBusy) return Hex("the host reports busy (status 0x%02X)", status);
        if (status & kHostReport)
            return Hex("the host still holds the last transfer's report (status 0x%02X)", status);
    }
    const std::optional<SmbusKind> kind = SmbusStartKind(family, value);
    if (!kind)
        return Hex(nvidia ? "protocol 0x%02X starts a kind of transfer no board makes"
                          : "control 0x%02X starts a kind of transfer no board makes",
                   value);
    std::uint8_t address = 0;
    if (!present.ReadPort(static_cast<std::uint16_t>(inside.base + regs.address), address))
        return "the host's slave address could not be read";
    const bool read = nvidia ? (value & 1) != 0 : (address & 1) != 0;
    return SlaveRefusal(static_cast<std::uint8_t>(address & 0xFE), read, kind);
}

const AccessGate::SmbusTransfer* AccessGate::InFlight(const RowInside& inside, PresentValues& present) const
{
    const auto it = m_smbus.find(inside.base);
    if (it == m_smbus.end() || !it->second.running) return nullptr;
    const SmbusTransfer& transfer = it->second;
    if (platform::NowMicros() - transfer.startedMicros < kTransferMicros) return &transfer;
    std::uint8_t status = 0;
    if (!present.ReadPort(static_cast<std::uint16_t>(inside.base + RegistersOf(inside.kind).status), status))
        return &transfer;
    const bool over = inside.kind == InsideKind::NvidiaSmbusHost ? (status & 0x80) != 0 : (status & kHostBusy) == 0;
    return over ? nullptr : &transfer;
}

std::string AccessGate::SlaveRefusal(std::uint8_t slave, bool read, std::optional<SmbusKind> kind) const
{
    const std::string board = m_board.empty() ? std::string("an unknown board") : m_board;
    char text[160];
    if (!SmbusSlaveUsed(m_board, slave, read)) {
        std::snprintf(text, sizeof text, "a transfer %s slave 0x%02X, which the code of %s never %s",
                      read ? "reading" : "writing", slave, board.c_str(), read ? "reads" : "writes");
        return text;
    }
    if (!kind || SmbusTransferUsed(m_board, slave, read, *kind)) return {};
    std::snprintf(text, sizeof text, "a %s transfer %s slave 0x%02X, which the code of %s never makes",
                  ToString(*kind), read ? "reading" : "writing", slave, board.c_str());
    return text;
}

void AccessGate::FollowSmbus(const RowInside& inside, const Access& access, PresentValues& present)
{
    const HostRegisters regs = RegistersOf(inside.kind);
    const auto offset = access.address - inside.base;
    const auto value = static_cast<std::uint8_t>(access.value);
    if (!InFlight(inside, present)) m_smbus[inside.base] = {};
    SmbusTransfer& transfer = m_smbus[inside.base];
    if (access.kind == AccessKind::PortRead) {
        if (offset == regs.status && transfer.running && ReportsOver(inside.kind, value)) transfer = {};
        return;
    }
    if (offset != regs.start || !StartsTransfer(inside.kind, value)) return;
    // What the host took at the start, as it holds it: a register that
    // cannot be read is unknown, and no write may set it while the
    // transfer runs.
    const auto held = [&](std::uint8_t reg) -> std::optional<std::uint8_t> {
        std::uint8_t byte = 0;
        if (!present.ReadPort(static_cast<std::uint16_t>(inside.base + reg), byte)) return std::nullopt;
        return byte;
    };
    transfer.running = true;
    transfer.startedMicros = platform::NowMicros();
    transfer.start = value;
    transfer.address = held(regs.address);
    transfer.command = held(regs.command);
}

std::string AccessGate::CheckBits(const RowInside& inside, const Access& access, PresentValues& present) const
{
    std::uint64_t bits = 0;
    std::uint64_t now = 0;
    if (inside.kind == InsideKind::GpioLevels) {
        std::uint8_t byte = 0;
        if (!present.ReadPort(static_cast<std::uint16_t>(access.address), byte)) return "the levels could not be read";
        now = byte;
        bits = BoardWriteBits(m_board, WriteRow::GpioLevels, 0);
        if (bits == 0) return BoardRefusal(WriteRow::GpioLevels, 0, "the GPIO levels");
    } else {
        const auto msr = static_cast<std::uint32_t>(inside.base);
        bits = BoardWriteBits(m_board, WriteRow::Msr, msr);
        if (bits == 0) return BoardRefusal(WriteRow::Msr, msr, Hex("MSR 0x%X", msr).c_str());
        bits &= ProcessorBits(msr, m_processor);
        if (!present.ReadMsr(msr, now)) return "the MSR could not be read";
    }
    const std::uint64_t changed = (now ^ access.value) & ~bits;
    if (changed == 0) return {};
    char text[96];
    std::snprintf(text, sizeof text, "it would change bits 0x%llX, which no board changes",
                  static_cast<unsigned long long>(changed));
    return text;
}

// A write to a register some board writes changes only the bits the board's
// code changes there; a row of a list made for another use (a test of the
// driver's client) that no board writes is the row's alone.
std::string AccessGate::CheckPciBits(const Access& access, PresentValues& present) const
{
    const auto width = static_cast<std::uint32_t>(access.length);
    const auto reg = static_cast<std::uint32_t>(access.address);
    const auto dword = [&](std::uint32_t i) { return PciAt(access.pciAddress, (reg + i) & ~3u); };
    bool bounded = false;
    bool written = false;
    for (std::uint32_t i = 0; i < width; ++i) {
        bounded = bounded || AnyBoardWrites(WriteRow::PciRegister, dword(i));
        written = written || BoardWriteBits(m_board, WriteRow::PciRegister, dword(i)) != 0;
    }
    if (!bounded) return {};
    if (!written)
        return BoardRefusal(WriteRow::PciRegister, dword(0),
                            Hex("PCI %02x:%02x.%x register", (access.pciAddress >> 8) & 0xFF,
                                (access.pciAddress >> 3) & 0x1F, access.pciAddress & 7)
                                .c_str());
    std::uint8_t now[4] = {};
    if (width > 4 || !present.ReadPci(access.pciAddress, reg, now, width)) return "the register could not be read";
    std::uint32_t changed = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        const auto bits =
            static_cast<std::uint8_t>(BoardWriteBits(m_board, WriteRow::PciRegister, dword(i)) >> (8 * ((reg + i) & 3)));
        const auto byte = static_cast<std::uint8_t>(access.value >> (8 * i));
        changed |= static_cast<std::uint32_t>((now[i] ^ byte) & ~bits) << (8 * i);
    }
    if (changed == 0) return {};
    char text[96];
    std::snprintf(text, sizeof text, "it would change bits 0x%X, which no board changes", changed);
    return text;
}

std::string AccessGate::BoardRefusal(WriteRow row, std::uint64_t at, const char* what) const
{
    if (BoardWriteBits(m_board, row, at) != 0) return {};
    return std::string(what) + ", which the code of " + m_board + " never writes";
}

void AccessGate::Served(const Access& access, PresentValues& present)
{
    if (access.kind != AccessKind::PortRead && access.kind != AccessKind::PortWrite) return;
    const RowInside* inside = InsideAt(access);
    if (!inside) return;
    switch (inside->kind) {
    case InsideKind::IntelSmbusHost:
    case InsideKind::AmdSmbusHost:
    case InsideKind::NvidiaSmbusHost: FollowSmbus(*inside, access, present); return;
    default: break;
    }
    if (access.kind != AccessKind::PortWrite) return;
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
