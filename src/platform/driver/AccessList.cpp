#include "platform/driver/AccessList.h"

#include <cstdio>

#include "platform/driver/RequestServer.h"

namespace platform::driver {

namespace {

using K = AccessKind;

constexpr std::uint32_t Pci(std::uint32_t bus, std::uint32_t device, std::uint32_t function)
{
    return bus << 8 | device << 3 | function;
}

// The functions the boards read or write, where the chipsets put them.
constexpr std::uint32_t kNvidiaSmbus = Pci(0, 1, 1);
constexpr std::uint32_t kAmdLink = Pci(0, 0x18, 0);
constexpr std::uint32_t kAmdMiscControl = Pci(0, 0x18, 3);
constexpr std::uint32_t kAmdSmbus = Pci(0, 0x14, 0);
constexpr std::uint32_t kIntelLpc = Pci(0, 0x1F, 0);
constexpr std::uint32_t kIntelSmbus = Pci(0, 0x1F, 3);

// Fintek Super I/O configuration ports and its hardware monitor's device.
constexpr std::uint16_t kSuperIoIndex = 0x4E;
constexpr std::uint16_t kSuperIoData = 0x4F;
constexpr std::uint8_t kMonitorDevice = 4;

std::vector<AccessRow> BuildFixedRows()
{
    return {
        // CMOS: index ports written, data ports read and written (both banks).
        {K::PortRead, 0x71, 0x71, 0, "CMOS bank 1 data (BIOS setup items)"},
        {K::PortRead, 0x73, 0x73, 0, "CMOS bank 2 data (BIOS setup items)"},
        {K::PortWrite, 0x70, 0x73, 0, "CMOS index and data, both banks (BIOS setup items)"},
        // The Super I/O: the index port takes the keys and register numbers.
        {K::PortWrite, kSuperIoIndex, kSuperIoData, 0, "Super I/O configuration index and data (F71889)"},
        {K::PortRead, kSuperIoData, kSuperIoData, 0, "Super I/O configuration data (F71889)"},

        // PCI: every function's identity and class, which anyone may read
        // (the PCI page lists them; the chipset's and the uncore's revisions
        // give the steppings); the AMD processor's northbridge registers, the
        // NVIDIA SMBus function's base registers (SMBus controllers and the
        // clock generator's PLL).
        {K::PciRead, 0x00, 0x03, kEveryPciFunction, "vendor and device id of every function (PCI page)"},
        {K::PciRead, 0x08, 0x0B, kEveryPciFunction, "class and revision of every function (PCI page, steppings)"},
        {K::PciRead, 0x20, 0x27, kNvidiaSmbus, "NVIDIA MCP SMBus base registers (both controllers)"},
        {K::PciRead, 0x80, 0x83, kNvidiaSmbus, "NVIDIA MCP clock generator PLL base"},
        {K::PciRead, 0x88, 0x8B, kAmdLink, "AMD northbridge link register (link speed)"},
        {K::PciWrite, 0x88, 0x8B, kAmdLink, "AMD northbridge link register (link speed)"},
        {K::PciRead, 0xA0, 0xA3, kAmdMiscControl, "AMD northbridge power control (PSI VID)"},
        {K::PciWrite, 0xA0, 0xA3, kAmdMiscControl, "AMD northbridge power control (PSI VID)"},

        // Physical memory: the BIOS setup-item table is searched for in the
        // BIOS area, 0xF0000-0xFFFFF; RAM lies past it.
        {K::MemoryRead, 0xF0000, 0xFFFFF, 0, "BIOS area (setup-item table search)"},
        {K::MemoryRead, 0xFFCCF000, 0xFFCDEFFF, 0, "BIOS flash window 0xFFCCF000 (stored profiles)"},
        {K::MemoryRead, 0xFFECF000, 0xFFEDEFFF, 0, "BIOS flash window 0xFFECF000 (stored profiles)"},
        {K::MemoryRead, 0xFFEDF000, 0xFFEEEFFF, 0, "BIOS flash window 0xFFEDF000 (stored profiles)"},
        {K::MemoryRead, 0xFED15110, 0xFED15119, 0, "graphics core clock registers (Intel H55/H57/Q57, AMD 890GX)"},
        {K::MemoryWrite, 0xFED15111, 0xFED15112, 0, "graphics core clock divider and ratio (Intel H55/H57/Q57)"},

        // MSRs.
        {K::MsrRead, 0x10, 0x10, 0, "time-stamp counter (AMD clock measurement)"},
        {K::MsrRead, 0xE2, 0xE2, 0, "package C-state configuration (Intel PCH boards)"},
        {K::MsrWrite, 0xE2, 0xE2, 0, "package C-state configuration (Intel PCH boards)"},
        {K::MsrRead, 0x198, 0x199, 0, "performance status and control (Intel ratio)"},
        {K::MsrWrite, 0x199, 0x199, 0, "performance control (Intel ratio)"},
        {K::MsrRead, 0x1A0, 0x1A0, 0, "miscellaneous enable (Intel EIST)"},
        {K::MsrWrite, 0x1A0, 0x1A0, 0, "miscellaneous enable (Intel EIST)"},
        {K::MsrRead, 0x1AD, 0x1AD, 0, "turbo ratio limit (Intel)"},
        {K::MsrRead, 0xC0010064, 0xC0010064, 0, "P-state 0 (AMD)"},
        {K::MsrRead, 0xC0010070, 0xC0010071, 0, "COFVID control and status (AMD)"},
    };
}

struct PciReader {
    HardwarePrimitives& chips;

    bool Dword(std::uint32_t function, std::uint32_t reg, std::uint32_t& value) const
    {
        std::uint8_t bytes[4] = {};
        if (!chips.ReadPci(function, reg, bytes, 4)) return false;
        value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        return true;
    }
    // Whether the function is there as the vendor's device of the class (base and sub-class).
    bool Is(std::uint32_t function, std::uint16_t vendor, std::uint16_t classCode) const
    {
        std::uint32_t id = 0;
        std::uint32_t revision = 0;
        return Dword(function, 0x00, id) && (id & 0xFFFF) == vendor && Dword(function, 0x08, revision) &&
               revision >> 16 == classCode;
    }
};

constexpr std::uint16_t kSmbusClass = 0x0C05;
constexpr std::uint16_t kIsaBridgeClass = 0x0601;

// Whether ports base+first .. base+last are a place a chip can sit: inside
// the I/O space, above the legacy devices, clear of the ports never served.
bool PlausiblePorts(std::uint32_t base, std::uint32_t span)
{
    if (base < 0x100 || base + span > 0x10000) return false;
    return base + span <= kFirstNeverServedPort || base > kLastNeverServedPort;
}

// Rows at base + offset for a chip found at base.
void AddPorts(std::vector<AccessRow>& rows, AccessKind kind, std::uint32_t base, std::uint32_t first,
              std::uint32_t last, const std::string& what)
{
    rows.push_back({kind, base + first, base + last, 0, what});
}

// The SMBus hosts of the Intel ICH/PCH and AMD SB7xx: status +0 read and
// cleared, control +2, command +3 and address +4 written, data +5/+6 read and
// written.
void AddPortHost(std::vector<AccessRow>& rows, std::uint32_t base, const std::string& name)
{
    AddPorts(rows, K::PortRead, base, 0, 0, name + " status");
    AddPorts(rows, K::PortRead, base, 5, 6, name + " data");
    AddPorts(rows, K::PortWrite, base, 0, 0, name + " status");
    AddPorts(rows, K::PortWrite, base, 2, 6, name + " control, command, address and data");
}

// What is found on the chips: rows, and the insides of those behind which a
// client selects what it reaches.
struct Found {
    std::vector<AccessRow> rows;
    std::vector<RowInside> insides;
};

void FindIntelChips(const PciReader& pci, Found& found)
{
    std::vector<AccessRow>& rows = found.rows;
    std::uint32_t bar = 0;
    // SMBus host: I/O base register (BAR4) at 0x20, bits 15-5.
    if (pci.Is(kIntelSmbus, 0x8086, kSmbusClass) && pci.Dword(kIntelSmbus, 0x20, bar) && (bar & 1) &&
        PlausiblePorts(bar & 0xFFE0, 0x20)) {
        AddPortHost(rows, bar & 0xFFE0, "Intel SMBus host");
        found.insides.push_back({InsideKind::IntelSmbusHost, bar & 0xFFE0, "Intel SMBus host"});
    }
    // GPIO: the LPC bridge's GPIO base at 0x48, bits 15-6; the boards read the
    // level registers (0x0C-0x0F, 0x38-0x3B) and drive pins of the first byte.
    std::uint32_t gpio = 0;
    if (pci.Is(kIntelLpc, 0x8086, kIsaBridgeClass) && pci.Dword(kIntelLpc, 0x48, gpio) && (gpio & 1) &&
        PlausiblePorts(gpio & 0xFFC0, 0x40)) {
        const std::uint32_t base = gpio & 0xFFC0;
        AddPorts(rows, K::PortRead, base, 0x0C, 0x0F, "Intel GPIO levels (phases, LED, one-button switch)");
        AddPorts(rows, K::PortRead, base, 0x38, 0x3B, "Intel GPIO levels 2 (board version straps)");
        AddPorts(rows, K::PortWrite, base, 0x0C, 0x0C, "Intel GPIO levels, first byte (phases, LED)");
        found.insides.push_back({InsideKind::GpioLevels, base, "Intel GPIO levels, first byte (phases, LED)"});
    }
}

void FindAmdChips(const PciReader& pci, Found& found)
{
    // SB7xx SMBus host: its base at 0x90 (bit 0: enabled), bits 15-4.
    std::uint32_t base = 0;
    if (pci.Is(kAmdSmbus, 0x1002, kSmbusClass) && pci.Dword(kAmdSmbus, 0x90, base) && (base & 1) &&
        PlausiblePorts(base & 0xFFF0, 0x10)) {
        AddPortHost(found.rows, base & 0xFFF0, "AMD SB7xx SMBus host");
        found.insides.push_back({InsideKind::AmdSmbusHost, base & 0xFFF0, "AMD SB7xx SMBus host"});
    }
}

void FindNvidiaChips(const PciReader& pci, Found& found)
{
    std::vector<AccessRow>& rows = found.rows;
    if (!pci.Is(kNvidiaSmbus, 0x10DE, kSmbusClass)) return;
    // Two SMBus controllers, I/O base registers at 0x20 and 0x24: protocol +0,
    // address +2, command +3 and data +4 written; status +1 and data +4 read.
    for (std::uint32_t reg : {0x20u, 0x24u}) {
        std::uint32_t bar = 0;
        if (!pci.Dword(kNvidiaSmbus, reg, bar) || !(bar & 1) || !PlausiblePorts(bar & 0xFFFC, 8)) continue;
        const std::uint32_t base = bar & 0xFFFC;
        const std::string name = reg == 0x20 ? "NVIDIA MCP SMBus 1" : "NVIDIA MCP SMBus 2";
        AddPorts(rows, K::PortRead, base, 1, 1, name + " status");
        AddPorts(rows, K::PortRead, base, 4, 4, name + " data");
        AddPorts(rows, K::PortWrite, base, 0, 0, name + " protocol");
        AddPorts(rows, K::PortWrite, base, 2, 4, name + " address, command and data");
        found.insides.push_back({InsideKind::NvidiaSmbusHost, base, name});
    }
    // The clock generator's PLL word, 8 bytes into the memory the base at 0x80 names.
    std::uint32_t mmio = 0;
    if (pci.Dword(kNvidiaSmbus, 0x80, mmio) && mmio != 0 && mmio != 0xFFFFFFFF && (mmio & 0xFFF) == 0) {
        rows.push_back({K::MemoryRead, mmio + 8ull, mmio + 11ull, 0, "NVIDIA MCP clock generator PLL word"});
        rows.push_back({K::MemoryWrite, mmio + 8ull, mmio + 11ull, 0, "NVIDIA MCP clock generator PLL word"});
    }
}

// The Fintek Super I/O's hardware monitor: logical device 4, base at 0x60/0x61
// (index port base+5 written, data port base+6 read and written). The chip is
// left outside its configuration mode.
void FindSuperIo(HardwarePrimitives& chips, Found& found)
{
    const auto out = [&chips](std::uint16_t port, std::uint8_t value) { return chips.WritePort(port, value); };
    const auto config = [&](std::uint8_t reg, std::uint8_t& value) {
        return out(kSuperIoIndex, reg) && chips.ReadPort(kSuperIoData, value);
    };
    if (!out(kSuperIoIndex, 0x87) || !out(kSuperIoIndex, 0x87)) return;
    std::uint8_t vendorHigh = 0, vendorLow = 0, high = 0, low = 0;
    // Only a Fintek chip (vendor 0x1934) has its logical device selected.
    const bool fintek = config(0x23, vendorHigh) && config(0x24, vendorLow) && vendorHigh == 0x19 && vendorLow == 0x34;
    const bool read = fintek && out(kSuperIoIndex, 0x07) && out(kSuperIoData, kMonitorDevice) && config(0x60, high) &&
                      config(0x61, low);
    out(kSuperIoIndex, 0xAA);
    const std::uint32_t base = static_cast<std::uint32_t>(high) << 8 | low;
    if (!read || !PlausiblePorts(base, 8)) return;
    AddPorts(found.rows, K::PortWrite, base, 5, 6, "F71889 hardware monitor index and data");
    AddPorts(found.rows, K::PortRead, base, 6, 6, "F71889 hardware monitor data");
    found.insides.push_back({InsideKind::MonitorPair, base, "F71889 hardware monitor"});
}

}  // namespace

const char* ToString(AccessKind kind)
{
    switch (kind) {
    case K::PortRead: return "port read";
    case K::PortWrite: return "port write";
    case K::PciRead: return "PCI read";
    case K::PciWrite: return "PCI write";
    case K::MemoryRead: return "memory read";
    case K::MemoryWrite: return "memory write";
    case K::MsrRead: return "MSR read";
    case K::MsrWrite: return "MSR write";
    }
    return "request";
}

std::string Access::ToString() const
{
    char text[128];
    switch (kind) {
    case K::PortRead:
    case K::PortWrite:
        std::snprintf(text, sizeof text, "%s 0x%04llX", platform::driver::ToString(kind),
                      static_cast<unsigned long long>(address));
        break;
    case K::PciRead:
    case K::PciWrite:
        std::snprintf(text, sizeof text, "%s %02x:%02x.%x register 0x%02llX (%llu bytes)",
                      platform::driver::ToString(kind), (pciAddress >> 8) & 0xFF, (pciAddress >> 3) & 0x1F,
                      pciAddress & 7, static_cast<unsigned long long>(address),
                      static_cast<unsigned long long>(length));
        break;
    case K::MemoryRead:
    case K::MemoryWrite:
        std::snprintf(text, sizeof text, "%s 0x%08llX (%llu bytes)", platform::driver::ToString(kind),
                      static_cast<unsigned long long>(address), static_cast<unsigned long long>(length));
        break;
    case K::MsrRead:
    case K::MsrWrite:
        std::snprintf(text, sizeof text, "%s 0x%llX", platform::driver::ToString(kind),
                      static_cast<unsigned long long>(address));
        break;
    }
    return text;
}

const std::vector<AccessRow>& AccessList::FixedRows()
{
    static const std::vector<AccessRow> rows = BuildFixedRows();
    return rows;
}

namespace {

Found FindOnChips(HardwarePrimitives& chips)
{
    Found found;
    const PciReader pci{chips};
    FindIntelChips(pci, found);
    FindAmdChips(pci, found);
    FindNvidiaChips(pci, found);
    FindSuperIo(chips, found);
    return found;
}

}  // namespace

std::vector<AccessRow> AccessList::FoundRows(HardwarePrimitives& chips) { return FindOnChips(chips).rows; }

const std::vector<RowInside>& AccessList::FixedInsides()
{
    static const std::vector<RowInside> insides = {
        {InsideKind::SuperIoConfig, kSuperIoIndex, "Super I/O configuration (F71889)"},
        {InsideKind::MsrBits, 0xE2, "package C-state configuration (Intel PCH boards)"},
        {InsideKind::MsrBits, 0x199, "performance control (Intel ratio)"},
        {InsideKind::MsrBits, 0x1A0, "miscellaneous enable (Intel EIST)"},
    };
    return insides;
}

AccessList AccessList::ForMachine(HardwarePrimitives& chips)
{
    Found found = FindOnChips(chips);
    std::vector<AccessRow> rows = FixedRows();
    for (AccessRow& row : found.rows) rows.push_back(std::move(row));
    std::vector<RowInside> insides = FixedInsides();
    for (RowInside& inside : found.insides) insides.push_back(std::move(inside));
    return AccessList(std::move(rows), std::move(insides));
}

bool AccessList::Admits(const Access& access) const
{
    if (access.length == 0) return false;
    const std::uint64_t last = access.address + access.length - 1;
    if (last < access.address) return false;
    const bool port = access.kind == K::PortRead || access.kind == K::PortWrite;
    if (port && last >= kFirstNeverServedPort && access.address <= kLastNeverServedPort) return false;
    const bool pci = access.kind == K::PciRead || access.kind == K::PciWrite;
    if (pci && access.pciAddress > 0xFFFF) return false;
    for (const AccessRow& row : m_rows) {
        if (row.kind != access.kind) continue;
        if (pci && row.pciAddress != access.pciAddress && row.pciAddress != kEveryPciFunction) continue;
        if (access.address >= row.first && last <= row.last) return true;
    }
    return false;
}

}  // namespace platform::driver
