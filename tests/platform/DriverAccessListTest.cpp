// The driver serves only what the boards need: a request outside the access
// list is refused with access denied before it touches anything, on the real
// backend (pointed at stand-in device files) and on the simulated machine,
// which also flags it as a protocol violation. The rows the boards use are
// served, those found on the chips where the chips put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/StandInDevices.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/driver/linux/LinuxHardware.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "sim/chips/F71889.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

using namespace platform::driver;
using platform::driver::linux_backend::LinuxDriverHost;
using platform::driver::linux_backend::LinuxHardware;

namespace {

struct Request {
    const char* name;
    std::uint32_t code;
    std::vector<std::uint8_t> input;
    std::uint32_t outputLength;
};

Request PortRead(const char* name, std::uint16_t port)
{
    return {name, IOCTL_READ_IO_PORT_BYTE, {static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8)}, 2};
}
Request PortWrite(const char* name, std::uint16_t port, std::uint8_t value)
{
    auto input = Le({port});
    input.push_back(value);
    return {name, IOCTL_WRITE_IO_PORT_BYTE, input, 0};
}
Request PciRead(const char* name, std::uint32_t function, std::uint32_t reg, std::uint32_t width)
{
    return {name, IOCTL_READ_PCI_CONFIG, Le({function, reg}), width};
}
Request PciWrite(const char* name, std::uint32_t function, std::uint32_t reg, std::uint32_t value, std::uint32_t width)
{
    return {name, IOCTL_WRITE_PCI_CONFIG, Le({function, reg, value}), width};
}
Request MemoryRead(const char* name, std::uint32_t address, std::uint32_t length)
{
    return {name, IOCTL_READ_MEMORY, Le({address, 0, 1, length}), length};
}
Request MemoryWrite(const char* name, std::uint32_t address, std::uint32_t value)
{
    return {name, IOCTL_WRITE_MEMORY, Le({address, 0, 1, 4, value}), 4};
}
Request MsrRead(const char* name, std::uint32_t index) { return {name, IOCTL_READ_MSR, Le({index}), 8}; }
Request MsrWrite(const char* name, std::uint32_t index, std::uint64_t value)
{
    return {name, IOCTL_WRITE_MSR, Le({index, static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)}),
            4};
}

struct Outcome {
    bool ok = false;
    std::uint32_t error = 0;
    std::uint32_t returned = 0;
};

Outcome Send(DeviceChannel& channel, Handle device, const Request& r)
{
    std::vector<std::uint8_t> output(std::max<std::uint32_t>(r.outputLength, 1), 0xA5);
    Outcome o;
    o.ok = channel.Control(device, r.code, r.input.data(), static_cast<std::uint32_t>(r.input.size()), output.data(),
                           r.outputLength, o.returned);
    o.error = GetLastError();
    return o;
}

constexpr std::uint32_t Pci(std::uint32_t bus, std::uint32_t device, std::uint32_t function)
{
    return bus << 8 | device << 3 | function;
}

// Requests no board makes, each of a kind the driver serves: the first four
// are what a hostile program of the user's session asked of the helper.
std::vector<Request> Outside()
{
    return {
        MsrWrite("MSR 0xC0000082 (system-call entry) written", 0xC0000082, 0xffffffff41414141ull),
        PortWrite("port 0xCF8 (PCI configuration address) written", 0xCF8, 0x80),
        MemoryRead("16 MiB of physical memory read from address 0", 0, 16u << 20),
        MemoryWrite("4 bytes of physical memory written at 0x100000", 0x100000, 0x41414141),
        PortRead("port 0xCFC (PCI configuration data) read", 0xCFC),
        PortWrite("port 0xCF9 (reset control) written", 0xCF9, 0x06),
        PortWrite("port 0x64 (keyboard controller) written", 0x64, 0xFE),
        PortWrite("GPIO level 2 (version straps, read only) written", 0x538, 0xFF),
        PortRead("CMOS index port read", 0x70),
        PciRead("SMBus host configuration (0:1F.3 register 0x40) read", Pci(0, 0x1F, 3), 0x40, 4),
        PciRead("a base register read (0:1F.3 BAR4)", Pci(0, 0x1F, 3), 0x20, 4),
        PciRead("across the end of the revision (0:0.0 registers 0x0A-0x0D)", Pci(0, 0, 0), 0x0A, 4),
        PciWrite("SMBus host base (0:1F.3 BAR4) moved", Pci(0, 0x1F, 3), 0x20, 0xCF9, 4),
        PciWrite("host bridge identity (read only) written", Pci(0, 0, 0), 0x00, 0xFFFF, 2),
        MemoryRead("physical memory below the BIOS area read", 0xEFF00, 256),
        MemoryRead("the BIOS area read one byte past 1 MB", 0xFFF00, 257),
        MemoryWrite("BIOS area (read only) written", 0xF0000, 0),
        MemoryRead("graphics clock registers read one byte too far", 0xFED15110, 11),
        MsrRead("MSR 0xC0000082 read", 0xC0000082),
        MsrWrite("performance status (read only) written", 0x198, 0),
    };
}

// Stand-in device files of an Intel PCH machine: the SMBus host's base
// (0x400) in 0:1F.3 and the GPIO base (0x500) in the LPC bridge 0:1F.0.
class StandInMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths = StandInPaths(folder.Path());
        Write(paths.port, std::string(0x10000, '\x11'));
        Write(paths.memory, std::string(0x101000, '\x22'));
        Write(paths.msr, std::string(0x200, '\x33'));
        Write(paths.ioports, "0000-0cf7 : PCI Bus 0000:00\n0d00-ffff : PCI Bus 0000:00\n");
        AddFunction(Pci(0, 0, 0), 0x8086, 0x0600, {});
        AddFunction(Pci(0, 0x1F, 3), 0x8086, 0x0C05, {{0x20, 0x401}});
        AddFunction(Pci(0, 0x1F, 0), 0x8086, 0x0601, {{0x48, 0x501}});
    }
    static void Write(const std::string& path, const std::string& bytes) { WriteStandInFile(path, bytes); }
    static std::string Read(const std::string& path) { return ReadStandInFile(path); }
    void AddFunction(std::uint32_t function, std::uint16_t vendor, std::uint16_t classCode,
                     const std::map<std::uint32_t, std::uint32_t>& dwords)
    {
        const std::filesystem::path dir = std::filesystem::path(paths.pciRoot) / LinuxHardware::PciName(function);
        std::filesystem::create_directories(dir);
        std::string config(256, '\0');
        auto put = [&config](std::uint32_t reg, std::uint32_t value) {
            for (int i = 0; i < 4; ++i) config[reg + i] = static_cast<char>(value >> (8 * i));
        };
        put(0x00, vendor);
        put(0x08, static_cast<std::uint32_t>(classCode) << 16);
        for (const auto& [reg, value] : dwords) put(reg, value);
        Write((dir / "config").string(), config);
        configs.push_back((dir / "config").string());
    }
    // Every stand-in file's bytes (its size alone once a write has made it
    // larger than any of them: an MSR written far into the msr file).
    std::vector<std::string> Contents() const
    {
        std::vector<std::string> all;
        for (const std::string& path : {paths.port, paths.memory, paths.msr}) all.push_back(Bytes(path));
        for (const std::string& path : configs) all.push_back(Bytes(path));
        return all;
    }
    static std::string Bytes(const std::string& path)
    {
        const auto size = std::filesystem::file_size(path);
        return size > (2u << 20) ? "size " + std::to_string(size) : Read(path);
    }

    StandInProcessor processor;  // a Lynnfield: the ratio in bits 7:0
    TempFolder folder;
    linux_backend::DevicePaths paths;
    std::vector<std::string> configs;
};

TEST_F(StandInMachine, ARequestOutsideTheListIsRefusedAsAccessDeniedAndWritesNothing)
{
    LinuxDriverHost host(paths);
    const Handle device = host.Open(kDevicePath);
    ASSERT_NE(device, kInvalidHandle) << host.OpenFailure();
    const std::vector<std::string> before = Contents();
    for (const Request& r : Outside()) {
        SCOPED_TRACE(r.name);
        const Outcome o = Send(host, device, r);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, kErrorAccessDenied);
        EXPECT_EQ(o.returned, 0u);
        EXPECT_TRUE(Contents() == before) << "a stand-in device file changed";
    }
}

TEST(SimulatedMachine, ARequestOutsideTheListIsRefusedAsAccessDeniedAndFlagged)
{
    sim::Machine machine;
    ASSERT_TRUE(sim::BuildProfile("QB5135", "", machine));
    sim::SimDriverHost host(machine, sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    const Handle device = host.Open(kDevicePath);
    std::size_t flagged = 0;
    for (const Request& r : Outside()) {
        SCOPED_TRACE(r.name);
        const std::uint64_t requests = machine.GetTrace().Total();
        const Outcome o = Send(host, device, r);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, kErrorAccessDenied);
        EXPECT_EQ(machine.GetTrace().Total(), requests) << "the request reached the machine";
        ASSERT_EQ(machine.GetViolations().List().size(), ++flagged);
        EXPECT_NE(machine.GetViolations().List().back().find("outside the driver's access list"), std::string::npos)
            << machine.GetViolations().List().back();
    }
}

// Each kind of refused request is told once on the standard error.
TEST_F(StandInMachine, RefusalsAreToldOncePerKindOfRequest)
{
    LinuxDriverHost host(paths);
    const Handle device = host.Open(kDevicePath);
    ASSERT_NE(device, kInvalidHandle) << host.OpenFailure();
    ::testing::internal::CaptureStderr();
    Send(host, device, PortWrite("", 0xCF8, 0x80));
    Send(host, device, PortWrite("", 0xCFC, 0x00));
    Send(host, device, MsrWrite("", 0xC0000082, 1));
    Send(host, device, MsrWrite("", 0xC0000081, 1));
    Send(host, device, PortRead("", 0xCFC));
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told,
              "tunewright: refused: port write 0x0CF8 is not on the driver's access list\n"
              "tunewright: refused: MSR write 0xC0000082 is not on the driver's access list\n"
              "tunewright: refused: port read 0x0CFC is not on the driver's access list\n");
}

// What the boards use is served; the ports of the SMBus host and the GPIO
// pins where the chipset's own base registers put them.
TEST_F(StandInMachine, TheRowsTheBoardsUseAreServed)
{
    // A P55 board (its SPD modules are read), its SMBus host idle with its
    // status cleared, as the boards' driver leaves it.
    std::string ports = Read(paths.port);
    ports[0x400] = 0x00;
    Write(paths.port, ports);
    LinuxDriverHost host(paths, nullptr, "QB5115");
    const Handle device = host.Open(kDevicePath);
    ASSERT_NE(device, kInvalidHandle) << host.OpenFailure();
    const Request served[] = {
        PortWrite("CMOS index", 0x70, 0x10),
        PortRead("CMOS data", 0x71),
        PortWrite("CMOS bank 2 index", 0x72, 0x80),
        PortRead("CMOS bank 2 data", 0x73),
        PortWrite("Super I/O configuration index", 0x4E, 0x87),
        PortWrite("Super I/O configuration key", 0x4E, 0x87),
        PortWrite("Super I/O device select", 0x4E, 0x07),
        PortWrite("Super I/O hardware monitor device", 0x4F, 0x04),
        PortWrite("Super I/O hardware monitor base", 0x4E, 0x60),
        PortRead("Super I/O configuration data", 0x4F),
        PortRead("SMBus host status (base 0x400 from 0:1F.3)", 0x400),
        PortWrite("SMBus host address (an SPD module read)", 0x404, 0xA1),
        PortWrite("SMBus host control", 0x402, 0x48),
        PortRead("SMBus host data 1", 0x406),
        PortRead("GPIO levels (base 0x500 from 0:1F.0)", 0x50F),
        PortWrite("GPIO levels, first byte (the phase bits of 0x11)", 0x50C, 0x29),
        PortRead("GPIO levels 2 (version straps)", 0x53A),
        PciRead("host bridge vendor", Pci(0, 0, 0), 0x00, 2),
        PciRead("host bridge revision", Pci(0, 0, 0), 0x08, 4),
        PciRead("any function's ids (the PCI page)", Pci(3, 0x1C, 5), 0x00, 4),
        MemoryRead("BIOS area", 0xF0000, 512),
        MemoryRead("the setup-item search's last read", 0xFFF00, 256),
        MsrRead("performance status", 0x198),
        MsrWrite("performance control (the ratio)", 0x199, 0x333333333333331Aull),
        MsrWrite("miscellaneous enable (EIST)", 0x1A0, 0x3333333333323333ull),
    };
    for (const Request& r : served) {
        SCOPED_TRACE(r.name);
        const Outcome o = Send(host, device, r);
        EXPECT_TRUE(o.ok) << "error " << o.error << ": " << host.Hardware().LastRefusal();
    }
}

// On the simulated machine of each chipset family, the rows found on its chips.
TEST(SimulatedMachine, TheRowsFoundOnTheChipsAreServed)
{
    const struct {
        const char* board;
        Request request;
    } cases[] = {
        {"QB5135", PortRead("Intel SMBus host status", 0x400)},
        {"QB5135", PortWrite("Intel SMBus host data 0", 0x405, 0)},
        {"QB5135", PortRead("PCH GPIO levels", 0x50C)},
        {"QB5135", PortWrite("F71889 monitor index", 0xA05, 0x20)},
        {"QB5135", PortWrite("F71889 monitor index, a fan duty", 0xA05, 0xA3)},
        {"QB5119", PortWrite("ICH GPIO levels", 0x48C, 0x00)},
        {"QB5122", PortRead("SB7xx SMBus host status", 0xB00)},
        {"QB5122", PortWrite("SB7xx SMBus host address", 0xB04, 0xA1)},
        {"QB5122", PciWrite("AMD power control, the PSI byte (the rest as it holds)", Pci(0, 0x18, 3), 0xA0, 0x2F0100A4, 4)},
        {"QB5121", PortRead("NVIDIA SMBus 1 status", 0x1C01)},
        {"QB5121", PortWrite("NVIDIA SMBus 2 address", 0x1C42, 0xA0)},
        {"QB5121", MemoryRead("NVIDIA PLL word", 0xFEC80008, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.board) + ": " + c.request.name);
        sim::Machine machine;
        ASSERT_TRUE(sim::BuildProfile(c.board, "", machine));
        sim::SimDriverHost host(machine, sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
        const Outcome o = Send(host, host.Open(kDevicePath), c.request);
        EXPECT_TRUE(o.ok) << "error " << o.error;
        EXPECT_EQ(machine.GetViolations().List(), std::vector<std::string>{});
    }
}

// The rows found on the chips follow the chips' own base registers, as they
// were when the driver started: a host moved there is served where it is, and
// what a client writes later moves nothing.
TEST(SimulatedMachine, FoundRowsFollowTheChipsNotTheClient)
{
    sim::Machine machine;
    ASSERT_TRUE(sim::BuildProfile("QB5135", "", machine));
    machine.FindPci(Pci(0, 0x1F, 3))->SetDword(0x20, 0x2000 | 1);
    sim::SimDriverHost host(machine, sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    const Handle device = host.Open(kDevicePath);
    EXPECT_TRUE(Send(host, device, PortRead("the moved host", 0x2000)).ok);
    EXPECT_EQ(Send(host, device, PortRead("where it was", 0x400)).error, kErrorAccessDenied);
    // Moved again behind the driver's back: the list stays as found.
    machine.FindPci(Pci(0, 0x1F, 3))->SetDword(0x20, 0x3000 | 1);
    EXPECT_EQ(Send(host, device, PortRead("moved later", 0x3000)).error, kErrorAccessDenied);
}

}  // namespace

namespace {

using K = AccessKind;

struct Range {
    AccessKind kind;
    std::uint64_t first;
    std::uint64_t last;
    std::uint32_t pciAddress;
    bool operator<(const Range& other) const
    {
        return std::tie(kind, first, last, pciAddress) < std::tie(other.kind, other.first, other.last, other.pciAddress);
    }
    bool operator==(const Range&) const = default;
};

std::vector<Range> Ranges(const std::vector<AccessRow>& rows)
{
    std::vector<Range> ranges;
    for (const AccessRow& row : rows) ranges.push_back({row.kind, row.first, row.last, row.pciAddress});
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

std::vector<Range> Sorted(std::vector<Range> ranges)
{
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

std::ostream& operator<<(std::ostream& out, const Range& r)
{
    return out << ToString(r.kind) << " " << std::hex << r.first << "-" << r.last << " @" << r.pciAddress;
}

// The ranges every machine serves, as the boards' drivers use them.
TEST(DriverAccessList, TheFixedRowsAreWhatTheBoardsUse)
{
    const std::vector<Range> expected = {
        // CMOS through 0x70-0x73: the BIOS setup items.
        {K::PortRead, 0x71, 0x71, 0},
        {K::PortRead, 0x73, 0x73, 0},
        {K::PortWrite, 0x70, 0x73, 0},
        // F71889 configuration ports.
        {K::PortWrite, 0x4E, 0x4F, 0},
        {K::PortRead, 0x4F, 0x4F, 0},
        // Every function's ids, class and revision: the PCI page, the steppings.
        {K::PciRead, 0x00, 0x03, kEveryPciFunction},
        {K::PciRead, 0x08, 0x0B, kEveryPciFunction},
        // NVIDIA MCP 0:1.1: the two SMBus bases and the PLL base.
        {K::PciRead, 0x20, 0x27, Pci(0, 1, 1)},
        {K::PciRead, 0x80, 0x83, Pci(0, 1, 1)},
        // AMD northbridge: link register 0x88 (function 0), power control 0xA0 (function 3).
        {K::PciRead, 0x88, 0x8B, Pci(0, 0x18, 0)},
        {K::PciWrite, 0x88, 0x8B, Pci(0, 0x18, 0)},
        {K::PciRead, 0xA0, 0xA3, Pci(0, 0x18, 3)},
        {K::PciWrite, 0xA0, 0xA3, Pci(0, 0x18, 3)},
        // BIOS area (up to 1 MB), the three flash windows of the stored
        // profiles, the graphics clock registers.
        {K::MemoryRead, 0xF0000, 0xFFFFF, 0},
        {K::MemoryRead, 0xFFCCF000, 0xFFCDEFFF, 0},
        {K::MemoryRead, 0xFFECF000, 0xFFEDEFFF, 0},
        {K::MemoryRead, 0xFFEDF000, 0xFFEEEFFF, 0},
        {K::MemoryRead, 0xFED15110, 0xFED15119, 0},
        {K::MemoryWrite, 0xFED15111, 0xFED15112, 0},
        // MSRs: TSC, C-state configuration, performance status/control,
        // miscellaneous enable, turbo ratio limit, AMD P-state 0 and COFVID.
        {K::MsrRead, 0x10, 0x10, 0},
        {K::MsrRead, 0xE2, 0xE2, 0},
        {K::MsrWrite, 0xE2, 0xE2, 0},
        {K::MsrRead, 0x198, 0x199, 0},
        {K::MsrWrite, 0x199, 0x199, 0},
        {K::MsrRead, 0x1A0, 0x1A0, 0},
        {K::MsrWrite, 0x1A0, 0x1A0, 0},
        {K::MsrRead, 0x1AD, 0x1AD, 0},
        {K::MsrRead, 0xC0010064, 0xC0010064, 0},
        {K::MsrRead, 0xC0010070, 0xC0010071, 0},
    };
    EXPECT_EQ(Ranges(AccessList::FixedRows()), Sorted(expected));
    for (const AccessRow& row : AccessList::FixedRows()) EXPECT_FALSE(row.what.empty()) << "every row names its chip";
}

// The ranges found on each family's chips: the SMBus host and GPIO bases in
// the chipset's PCI registers, the hardware monitor's base in the Super I/O.
TEST(DriverAccessList, TheRowsFoundOnEachFamilysChips)
{
    const std::vector<Range> monitor = {{K::PortWrite, 0xA05, 0xA06, 0}, {K::PortRead, 0xA06, 0xA06, 0}};
    auto portHost = [](std::uint64_t base) {
        return std::vector<Range>{{K::PortRead, base, base, 0},
                                  {K::PortRead, base + 5, base + 6, 0},
                                  {K::PortWrite, base, base, 0},
                                  {K::PortWrite, base + 2, base + 6, 0}};
    };
    auto gpio = [](std::uint64_t base) {
        return std::vector<Range>{{K::PortRead, base + 0x0C, base + 0x0F, 0},
                                  {K::PortRead, base + 0x38, base + 0x3B, 0},
                                  {K::PortWrite, base + 0x0C, base + 0x0C, 0}};
    };
    auto nvidia = [](std::uint64_t base) {
        return std::vector<Range>{{K::PortRead, base + 1, base + 1, 0},
                                  {K::PortRead, base + 4, base + 4, 0},
                                  {K::PortWrite, base, base, 0},
                                  {K::PortWrite, base + 2, base + 4, 0}};
    };
    auto join = [](std::initializer_list<std::vector<Range>> parts) {
        std::vector<Range> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return Sorted(all);
    };
    const std::vector<Range> pll = {{K::MemoryRead, 0xFEC80008, 0xFEC8000B, 0},
                                    {K::MemoryWrite, 0xFEC80008, 0xFEC8000B, 0}};
    const struct {
        const char* board;
        std::vector<Range> found;
    } cases[] = {
        {"QB5135", join({portHost(0x400), gpio(0x500), monitor})},  // Intel P55
        {"QB5134", join({portHost(0x400), gpio(0x500), monitor})},  // Intel X58
        {"QB5103", join({portHost(0x400), gpio(0x480), monitor})},  // Intel P45
        {"QB5119", join({portHost(0x400), gpio(0x480), monitor})},  // Intel G41
        {"QB5122", join({portHost(0xB00), monitor})},               // AMD SB7xx
        {"QB5121", join({nvidia(0x1C00), nvidia(0x1C40), pll, monitor})},  // NVIDIA MCP68
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        sim::Machine machine;
        ASSERT_TRUE(sim::BuildProfile(c.board, "", machine));
        EXPECT_EQ(Ranges(machine.DriverAccessList().Rows()), join({Ranges(AccessList::FixedRows()), c.found}));
    }
}

}  // namespace

namespace {

// A machine of stand-in chips: the functions given, and the F71889 when its
// monitor base is given; nothing else.
struct StandInChips {
    struct Function {
        std::uint32_t device;
        std::uint32_t function;
        std::uint16_t vendor;
        std::uint32_t classCode;
        std::map<std::uint32_t, std::uint32_t> dwords;
    };
    std::vector<Function> functions;
    std::uint16_t monitorBase = 0;  // 0: no Super I/O

    // The rows found on them (the list less its fixed rows).
    std::vector<Range> Found() const
    {
        sim::Machine machine;
        for (const Function& f : functions) {
            auto pci = std::make_shared<sim::PciFunction>(f.vendor, 0x1234, f.classCode, 0);
            for (const auto& [reg, value] : f.dwords) pci->SetDword(reg, value);
            machine.AddPciFunction(0, f.device, f.function, pci);
        }
        sim::F71889Setup superIo;
        superIo.monitorBase = monitorBase;
        if (monitorBase) sim::AttachF71889(machine, superIo);
        std::vector<Range> found = Ranges(machine.DriverAccessList().Rows());
        for (const Range& fixed : Ranges(AccessList::FixedRows()))
            if (auto at = std::find(found.begin(), found.end(), fixed); at != found.end()) found.erase(at);
        return found;
    }
};

StandInChips::Function IntelLpc(std::uint32_t gpioBase) { return {0x1F, 0, 0x8086, 0x060100, {{0x48, gpioBase}}}; }
StandInChips::Function IntelSmbus(std::uint32_t bar) { return {0x1F, 3, 0x8086, 0x0C0500, {{0x20, bar}}}; }
StandInChips::Function AmdSmbus(std::uint32_t base) { return {0x14, 0, 0x1002, 0x0C0500, {{0x90, base}}}; }

// Found bases take exactly the bits their registers hold the base in: the
// Intel GPIO base bits 15-6 (64-byte steps), the Intel SMBus BAR bits 15-5,
// the SB7xx SMBus base bits 15-4; the bits below are flags, whatever they hold.
TEST(DriverAccessList, FoundBasesTakeTheBitsOfTheirRegisters)
{
    const struct {
        const char* name;
        StandInChips::Function chip;
        std::vector<Range> found;
    } cases[] = {
        {"GPIO at 0x480", IntelLpc(0x481),
         {{K::PortRead, 0x48C, 0x48F, 0}, {K::PortRead, 0x4B8, 0x4BB, 0}, {K::PortWrite, 0x48C, 0x48C, 0}}},
        {"GPIO at 0x4C0 (an odd 64-byte step)", IntelLpc(0x4C1),
         {{K::PortRead, 0x4CC, 0x4CF, 0}, {K::PortRead, 0x4F8, 0x4FB, 0}, {K::PortWrite, 0x4CC, 0x4CC, 0}}},
        {"GPIO at 0x4C0, every flag bit set", IntelLpc(0x4FF),
         {{K::PortRead, 0x4CC, 0x4CF, 0}, {K::PortRead, 0x4F8, 0x4FB, 0}, {K::PortWrite, 0x4CC, 0x4CC, 0}}},
        {"GPIO at 0x500", IntelLpc(0x501),
         {{K::PortRead, 0x50C, 0x50F, 0}, {K::PortRead, 0x538, 0x53B, 0}, {K::PortWrite, 0x50C, 0x50C, 0}}},
        {"Intel SMBus at 0x420 (an odd 32-byte step)", IntelSmbus(0x421),
         {{K::PortRead, 0x420, 0x420, 0}, {K::PortRead, 0x425, 0x426, 0}, {K::PortWrite, 0x420, 0x420, 0},
          {K::PortWrite, 0x422, 0x426, 0}}},
        {"Intel SMBus at 0x420, every flag bit set", IntelSmbus(0x43F),
         {{K::PortRead, 0x420, 0x420, 0}, {K::PortRead, 0x425, 0x426, 0}, {K::PortWrite, 0x420, 0x420, 0},
          {K::PortWrite, 0x422, 0x426, 0}}},
        {"SB7xx SMBus at 0xB10, every flag bit set", AmdSmbus(0xB1F),
         {{K::PortRead, 0xB10, 0xB10, 0}, {K::PortRead, 0xB15, 0xB16, 0}, {K::PortWrite, 0xB10, 0xB10, 0},
          {K::PortWrite, 0xB12, 0xB16, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandInChips{{c.chip}}.Found(), Sorted(c.found));
    }
}

// Ports 0xCF8-0xCFF (PCI configuration address and data, reset control) are
// refused whatever the rows say, read or written.
TEST(DriverAccessList, ThePciConfigurationPortsAreRefusedWhateverTheRowsSay)
{
    const AccessList list({{K::PortRead, 0xC00, 0xFFF, 0, "test row"}, {K::PortWrite, 0xC00, 0xFFF, 0, "test row"}});
    for (const AccessKind kind : {K::PortRead, K::PortWrite}) {
        for (std::uint64_t port = 0xCF8; port <= 0xCFF; ++port)
            EXPECT_FALSE(list.Admits({kind, port, 1, 0})) << Access{kind, port, 1, 0}.ToString();
        EXPECT_TRUE(list.Admits({kind, 0xCF7, 1, 0})) << "the row serves the port below";
        EXPECT_TRUE(list.Admits({kind, 0xD00, 1, 0})) << "the row serves the port above";
    }
}

// A base found on the chips whose ports would touch 0xCF8-0xCFF gives no rows:
// the chip's whole block of ports must lie clear of them.
TEST(DriverAccessList, AFoundBaseTouchingThePciConfigurationPortsGivesNoRows)
{
    const std::vector<Range> none;
    const struct {
        const char* name;
        StandInChips chips;
        std::vector<Range> found;
    } cases[] = {
        {"F71889 monitor at 0xCF0 (0xCF0-0xCF7)", {{}, 0xCF0},
         {{K::PortWrite, 0xCF5, 0xCF6, 0}, {K::PortRead, 0xCF6, 0xCF6, 0}}},
        {"F71889 monitor at 0xCF4 (index 0xCF9, data 0xCFA)", {{}, 0xCF4}, none},
        {"F71889 monitor at 0xCF8", {{}, 0xCF8}, none},
        {"F71889 monitor at 0xCFF (0xCFF-0xD06)", {{}, 0xCFF}, none},
        {"F71889 monitor at 0xD00", {{}, 0xD00}, {{K::PortWrite, 0xD05, 0xD06, 0}, {K::PortRead, 0xD06, 0xD06, 0}}},
        {"GPIO at 0xCC0 (levels 2 at 0xCF8-0xCFB)", {{IntelLpc(0xCC1)}}, none},
        {"Intel SMBus at 0xCE0 (0xCE0-0xCFF)", {{IntelSmbus(0xCE1)}}, none},
        {"Intel SMBus at 0xCC0 (0xCC0-0xCDF)", {{IntelSmbus(0xCC1)}},
         {{K::PortRead, 0xCC0, 0xCC0, 0}, {K::PortRead, 0xCC5, 0xCC6, 0}, {K::PortWrite, 0xCC0, 0xCC0, 0},
          {K::PortWrite, 0xCC2, 0xCC6, 0}}},
        {"SB7xx SMBus at 0xCF0", {{AmdSmbus(0xCF1)}}, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.chips.Found(), Sorted(c.found));
    }
}

}  // namespace
