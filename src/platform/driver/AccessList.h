#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the driver serves: every request passes the access list before it
// touches anything. The list holds the ranges the supported boards use, each
// row naming the chip or table it serves; reads and writes are rows apart, so
// a range the boards only read is not writable. Some rows are fixed (CMOS, the
// Super I/O configuration ports, the MSRs, the BIOS areas); the others are
// found on the machine itself, from the chips' own configuration (PCI base
// registers, the Super I/O's logical-device base), by the server and never
// from its client. Ports 0xCF8-0xCFF are never served: PCI configuration goes
// through the configuration requests.
namespace platform::driver {

class HardwarePrimitives;

enum class AccessKind : std::uint8_t {
    PortRead,
    PortWrite,
    PciRead,
    PciWrite,
    MemoryRead,
    MemoryWrite,
    MsrRead,
    MsrWrite,
};
inline constexpr std::size_t kAccessKinds = 8;

// "port read", "PCI write", ...
const char* ToString(AccessKind kind);

// One request as the list sees it.
struct Access {
    AccessKind kind = AccessKind::PortRead;
    std::uint64_t address = 0;     // port, PCI register, physical address or MSR index
    std::uint64_t length = 1;      // bytes (a port or an MSR: 1)
    std::uint32_t pciAddress = 0;  // PCI: bus << 8 | device << 3 | function
    std::uint64_t value = 0;       // what a port, PCI or MSR write writes (PCI: lowest byte first)
    // A port write of a group checked whole before any of it is carried out
    // (see IOCTL_WRITE_IO_PORT_BYTES): checked on what the chips hold before
    // the group, not after the group's earlier writes.
    bool grouped = false;

    // "port write 0x0CF8", "PCI read 00:1f.3 register 0x40 (2 bytes)", ...
    std::string ToString() const;
};

// A PCI row's function: any function on any bus.
inline constexpr std::uint32_t kEveryPciFunction = 0xFFFFFFFF;

// A range the boards use: for PCI rows, registers first-last of one function
// (or of every function).
struct AccessRow {
    AccessKind kind;
    std::uint64_t first;
    std::uint64_t last;
    std::uint32_t pciAddress;  // PCI rows only
    std::string what;          // the chip or table the row serves

    bool operator==(const AccessRow&) const = default;
};

// A row whose insides the list bounds: an index/data pair or an SMBus host
// found at base, the GPIO levels the boards drive, an MSR whose bits they
// change (base: the MSR). See AccessGate for what each serves.
enum class InsideKind : std::uint8_t {
    SuperIoConfig,  // Fintek configuration ports 0x4E/0x4F
    MonitorPair,    // F71889 hardware monitor, index base+5, data base+6
    IntelSmbusHost,  // Intel ICH/PCH SMBus host at base
    AmdSmbusHost,   // AMD SB7xx SMBus host at base
    NvidiaSmbusHost,  // one NVIDIA MCP SMBus controller at base
    GpioLevels,     // Intel GPIO base: the level byte at base+0x0C
    MsrBits,        // an MSR the boards write some bits of
};

struct RowInside {
    InsideKind kind;
    std::uint64_t base;
    std::string what;  // the chip it serves

    bool operator==(const RowInside&) const = default;
};

// The ports no request reaches, whatever the rows say: the PCI configuration
// mechanism (0xCF8/0xCFC) and the reset control register (0xCF9) between them.
inline constexpr std::uint16_t kFirstNeverServedPort = 0xCF8;
inline constexpr std::uint16_t kLastNeverServedPort = 0xCFF;

class AccessList {
public:
    AccessList() = default;
    explicit AccessList(std::vector<AccessRow> rows, std::vector<RowInside> insides = {})
        : m_rows(std::move(rows)), m_insides(std::move(insides))
    {
    }

    // The rows every machine has.
    static const std::vector<AccessRow>& FixedRows();
    // The rows found on this machine, from the chips' configuration read
    // through chips (which must not be the list's own server).
    static std::vector<AccessRow> FoundRows(HardwarePrimitives& chips);
    // The fixed rows and the rows found on the machine, with the insides of
    // both (a list made of rows alone bounds no insides).
    static AccessList ForMachine(HardwarePrimitives& chips);
    // The insides of the fixed rows: the Super I/O configuration pair, the MSRs written.
    static const std::vector<RowInside>& FixedInsides();

    // Whether a row holds the access (its insides aside: see AccessGate).
    bool Admits(const Access& access) const;
    const std::vector<AccessRow>& Rows() const { return m_rows; }
    const std::vector<RowInside>& Insides() const { return m_insides; }

private:
    std::vector<AccessRow> m_rows;
    std::vector<RowInside> m_insides;
};

// Tells of refused requests once per kind of request: true the first time a
// kind is refused.
class RefusalNotes {
public:
    bool First(AccessKind kind)
    {
        const auto index = static_cast<std::size_t>(kind);
        if (m_told[index]) return false;
        m_told[index] = true;
        return true;
    }

private:
    std::array<bool, kAccessKinds> m_told{};
};

}  // namespace platform::driver
