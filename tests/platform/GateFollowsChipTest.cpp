// What the access gate follows behind the Super I/O's configuration pair moves
// as the chip's own selection moves, and only then: a configuration key leaves
// the register unknown (chips differ in what they make of an index-port write
// while entered) and keeps the logical device (the chip keeps it); a port write
// that did not reach the chip (a port a kernel driver claims, a device file
// that refuses the write) moves nothing the gate follows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/StandInDevices.h"
#include "platform/driver/AccessGate.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/driver/RequestServer.h"
#include "platform/driver/linux/LinuxHardware.h"
#include "sim/Violations.h"
#include "sim/chips/F71889.h"
#include "support/TempFolder.h"

using namespace platform::driver;

namespace gate_follows_chip {
namespace {

// The registers the boards reach behind the configuration pair, by logical
// device: the monitor's base (4, read only), the GPIO port registers (6:
// output enable, output data, pin status read only, drive enable of ports
// 0-7), the voltage levels (0x0B).
struct UsedRegister {
    std::uint8_t device;
    std::uint8_t reg;
    bool written;
};
std::vector<UsedRegister> UsedRegisters()
{
    std::vector<UsedRegister> used = {{4, 0x60, false}, {4, 0x61, false}};
    // Every GPIO port's registers are read; written only those some board's
    // pins drive.
    const std::set<int> written = {0x80, 0x81, 0x83, 0xB0, 0xB1, 0xB3, 0xC1, 0xD0, 0xD1, 0xE0, 0xE1, 0xF0, 0xF1};
    for (int reg = 0x80; reg <= 0xFF; ++reg)
        if ((reg & 0x0F) < 4) used.push_back({6, static_cast<std::uint8_t>(reg), written.count(reg) != 0});
    for (int reg = 0xF0; reg <= 0xF3; ++reg) used.push_back({0x0B, static_cast<std::uint8_t>(reg), true});
    return used;
}

// The gate over the fixed rows, in front of a simulated F71889: an access the
// gate serves reaches the chip, and a write that reached it is followed.
class GateBeforeChip {
public:
    GateBeforeChip()
        : m_gate(AccessList({{AccessKind::PortWrite, 0x4E, 0x4F, 0, "Super I/O"},
                             {AccessKind::PortRead, 0x4F, 0x4F, 0, "Super I/O"}},
                            AccessList::FixedInsides()),
                 ProcessorKind::Unknown, kAnyBoard)
    {
    }
    bool Write(std::uint16_t port, std::uint8_t value)
    {
        const Access access{AccessKind::PortWrite, port, 1, 0, value};
        if (!Served(access)) return false;
        m_chip.WritePort(port, value);
        m_gate.Served(access, m_present);
        return true;
    }
    bool Read(std::uint16_t port)
    {
        if (!Served({AccessKind::PortRead, port, 1, 0, 0})) return false;
        const std::uint8_t value = m_chip.ReadPort(port);
        m_gate.Served({AccessKind::PortRead, port, 1, 0, value}, m_present);
        return true;
    }
    const std::string& Why() const { return m_why; }
    sim::F71889& Chip() { return m_chip; }
    const sim::Violations& Flagged() const { return m_violations; }

private:
    class NoPresent final : public PresentValues {
    public:
        bool ReadPort(std::uint16_t, std::uint8_t&) override { return false; }
        bool ReadMsr(std::uint32_t, std::uint64_t&) override { return false; }
        bool ReadPci(std::uint32_t, std::uint32_t, std::uint8_t*, std::uint32_t) override { return false; }
    };
    bool Served(const Access& access)
    {
        return m_gate.Check(access, m_present, m_why) == AccessGate::Verdict::Served;
    }

    NoPresent m_present;
    AccessGate m_gate;
    sim::Violations m_violations;
    sim::F71889 m_chip{sim::F71889Setup{}, m_violations};
    std::string m_why;
};

// Every register the boards use, and every way a key is written while the
// chip is in its configuration mode: afterwards no data access is served until
// a register is selected again; the device stays selected on the chip, and
// the register selected again is served on it.
TEST(GateFollowsChip, AKeyLeavesNoRegisterSelectedAndTheDeviceAsTheChipKeepsIt)
{
    const struct {
        const char* name;
        std::vector<std::uint8_t> keys;  // written to the index port while entered
    } placements[] = {
        {"one key", {0x87}},
        {"the key pair again", {0x87, 0x87}},
        {"three keys", {0x87, 0x87, 0x87}},
        {"the exit and the key pair", {0xAA, 0x87, 0x87}},
    };
    for (const auto& p : placements) {
        for (const UsedRegister& u : UsedRegisters()) {
            char where[48];
            std::snprintf(where, sizeof where, " after device 0x%02X register 0x%02X", u.device, u.reg);
            SCOPED_TRACE(p.name + std::string(where));
            GateBeforeChip pair;
            ASSERT_TRUE(pair.Write(0x4E, 0x87) && pair.Write(0x4E, 0x87));
            ASSERT_TRUE(pair.Write(0x4E, 0x07) && pair.Write(0x4F, u.device));
            ASSERT_TRUE(pair.Write(0x4E, u.reg));
            ASSERT_TRUE(pair.Read(0x4F)) << pair.Why();
            for (std::uint8_t key : p.keys) ASSERT_TRUE(pair.Write(0x4E, key)) << pair.Why();
            ASSERT_TRUE(pair.Chip().InConfigMode());
            EXPECT_EQ(pair.Chip().SelectedDevice(), u.device) << "the chip keeps its device";

            EXPECT_FALSE(pair.Read(0x4F)) << "a read after the key reached a register the gate did not see selected";
            EXPECT_EQ(pair.Why(), "no Super I/O register is selected");
            EXPECT_FALSE(pair.Write(0x4F, 0x00)) << "a write after the key reached a register the gate did not see selected";
            EXPECT_EQ(pair.Why(), "no Super I/O register is selected");

            // Selected again: served on the device the chip kept.
            ASSERT_TRUE(pair.Write(0x4E, u.reg)) << pair.Why();
            EXPECT_TRUE(pair.Read(0x4F)) << pair.Why();
            if (u.written) {
                const std::uint8_t held = pair.Chip().ConfigRegister(u.device, u.reg);
                EXPECT_TRUE(pair.Write(0x4F, held)) << pair.Why();
            }
            EXPECT_TRUE(pair.Flagged().Empty());
        }
    }
}

// ---- The real backend: a write follows only once it reached the chip ----

using linux_backend::DevicePaths;
using linux_backend::LinuxHardware;

std::uint32_t WritePort(LinuxHardware& hardware, std::uint16_t port, std::uint8_t value)
{
    std::uint8_t in[5] = {static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8), 0, 0, value};
    std::uint32_t returned = 0, error = 0;
    ServeRequest(hardware, IOCTL_WRITE_IO_PORT_BYTE, in, sizeof in, nullptr, 0, returned, error);
    return error;
}
std::uint32_t ReadPort(LinuxHardware& hardware, std::uint16_t port)
{
    std::uint8_t in[2] = {static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8)};
    std::uint8_t out[2] = {};
    std::uint32_t returned = 0, error = 0;
    ServeRequest(hardware, IOCTL_READ_IO_PORT_BYTE, in, sizeof in, out, sizeof out, returned, error);
    return error;
}

// How a port write fails to reach the chip.
enum class Failing {
    ClaimedIndex,  // a kernel driver claims the index port 0x4E
    ClaimedData,   // a kernel driver claims the data port 0x4F
    FileRefuses,   // the port device refuses every write (as /dev/full does)
};

struct Op {
    bool write;
    std::uint16_t port;
    std::uint8_t value = 0;
};
Op W(std::uint16_t port, std::uint8_t value) { return {true, port, value}; }
Op R(std::uint16_t port) { return {false, port}; }

// The backend on stand-in files: before are served while every write
// reaches the file; then the write fails as failing makes it fail; the probe
// is then refused by the gate (access denied) or passed by it (another
// outcome), as the gate followed the chip up to the write that failed.
TEST(GateFollowsChip, APortWriteThatDidNotReachTheChipMovesNothingTheGateFollows)
{
    const std::vector<Op> entered = {W(0x4E, 0x87), W(0x4E, 0x87), W(0x4E, 0x07), W(0x4F, 0x0B), W(0x4E, 0xF0)};
    const struct {
        const char* name;
        Failing failing;
        std::vector<Op> before;  // served, every write reaching the chip
        Op failed;               // the write that does not reach it
        std::vector<Op> after;   // served after it
        Op probe;
        bool probeServed;        // by the gate
    } cases[] = {
        {"the first key, claimed", Failing::ClaimedIndex, {}, W(0x4E, 0x87), {}, W(0x4E, 0x07), false},
        {"the first key, refused by the file", Failing::FileRefuses, {}, W(0x4E, 0x87), {}, W(0x4E, 0x07), false},
        {"the second key, claimed", Failing::ClaimedIndex, {W(0x4E, 0x87)}, W(0x4E, 0x87), {}, W(0x4E, 0x07), false},
        {"the second key, refused by the file", Failing::FileRefuses, {W(0x4E, 0x87)}, W(0x4E, 0x87), {}, W(0x4E, 0x07), false},
        {"a register select, claimed", Failing::ClaimedIndex, entered, W(0x4E, 0x60), {}, R(0x4F), true},
        {"a register select, refused by the file", Failing::FileRefuses, entered, W(0x4E, 0x60), {}, R(0x4F), true},
        {"a key while entered, claimed", Failing::ClaimedIndex, entered, W(0x4E, 0x87), {}, R(0x4F), true},
        {"a key while entered, refused by the file", Failing::FileRefuses, entered, W(0x4E, 0x87), {}, R(0x4F), true},
        {"the exit, claimed", Failing::ClaimedIndex, entered, W(0x4E, 0xAA), {}, R(0x4F), true},
        {"the exit, refused by the file", Failing::FileRefuses, entered, W(0x4E, 0xAA), {}, R(0x4F), true},
        // The data port claimed from the start: no device was ever selected,
        // so register 0xF0 (the voltage levels' on device 0x0B) is no
        // register the gate knows a device for.
        {"a device select, claimed", Failing::ClaimedData, {W(0x4E, 0x87), W(0x4E, 0x87), W(0x4E, 0x07)},
         W(0x4F, 0x0B), {W(0x4E, 0xF0)}, R(0x4F), false},
    };
    ::testing::internal::CaptureStderr();  // the refusals told as the helper tells them
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const DevicePaths paths = StandInPaths(folder.Path());
        WriteStandInFile(paths.port, std::string(0x10000, '\0'));
        WriteStandInFile(paths.ioports, c.failing == Failing::ClaimedData
                                            ? "0000-0cf7 : PCI Bus 0000:00\n  004f-004f : superio\n"
                                            : "0000-0cf7 : PCI Bus 0000:00\n");
        StandInProcessor processor;
        LinuxHardware hardware(paths, kAnyBoard);
        std::string reason;
        ASSERT_TRUE(hardware.Open(reason)) << reason;
        for (const Op& op : c.before)
            ASSERT_EQ(op.write ? WritePort(hardware, op.port, op.value) : ReadPort(hardware, op.port), kErrorSuccess);

        // The failure begins: opened again on what makes the writes fail
        // (the search at the start fails too, and follows nothing).
        if (c.failing != Failing::ClaimedData) {
            hardware.CloseAll();
            if (c.failing == Failing::ClaimedIndex) {
                WriteStandInFile(paths.ioports, "0000-0cf7 : PCI Bus 0000:00\n  004e-004e : superio\n");
            } else {
                std::filesystem::remove(paths.port);
                std::filesystem::create_symlink("/dev/full", paths.port);
            }
            ASSERT_TRUE(hardware.Open(reason)) << reason;
        }
        ASSERT_EQ(WritePort(hardware, c.failed.port, c.failed.value), kErrorGenFailure) << "the write failed";
        for (const Op& op : c.after)
            ASSERT_EQ(op.write ? WritePort(hardware, op.port, op.value) : ReadPort(hardware, op.port), kErrorSuccess);

        const std::uint32_t probe = c.probe.write ? WritePort(hardware, c.probe.port, c.probe.value)
                                                  : ReadPort(hardware, c.probe.port);
        if (c.probeServed)
            EXPECT_NE(probe, kErrorAccessDenied) << hardware.LastRefusal();
        else
            EXPECT_EQ(probe, kErrorAccessDenied) << "the gate followed a write that never reached the chip";
    }();
    (void)::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace gate_follows_chip
