#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/driver/RequestServer.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/cmos/CmosRtc.h"

using namespace platform::driver;

namespace {

struct Malformed {
    const char* name;
    std::uint32_t code;
    std::uint32_t inputLength;
    std::uint32_t outputLength;
    std::uint32_t error;
};

// The driver checks sizes byte for byte, as the real one does: a request with a
// wrong input or output length is refused and touches nothing.
TEST(RequestServer, RefusesMalformedRequests)
{
    sim::Machine machine;
    machine.SetMsr(0x198, 1);
    std::vector<std::uint8_t> in(32, 0);
    in[8] = 1;   // memory unit size 1
    in[12] = 4;  // memory unit count 4
    std::vector<std::uint8_t> out(32, 0);
    const std::vector<Malformed> cases = {
        {"client count with input", IOCTL_GET_REFCOUNT, 1, 4, kErrorInvalidParameter},
        {"client count short output", IOCTL_GET_REFCOUNT, 0, 2, kErrorInvalidParameter},
        {"port read 4-byte input", IOCTL_READ_IO_PORT_BYTE, 4, 2, kErrorInvalidParameter},
        {"port read 1-byte output", IOCTL_READ_IO_PORT_BYTE, 2, 1, kErrorInvalidParameter},
        {"port write 4-byte input", IOCTL_WRITE_IO_PORT_BYTE, 4, 0, kErrorInvalidParameter},
        {"pci read width 3", IOCTL_READ_PCI_CONFIG, 8, 3, kErrorInvalidParameter},
        {"pci read short input", IOCTL_READ_PCI_CONFIG, 4, 4, kErrorInvalidParameter},
        {"pci write short input", IOCTL_WRITE_PCI_CONFIG, 8, 4, kErrorInvalidParameter},
        {"memory read length mismatch", IOCTL_READ_MEMORY, 16, 8, kErrorInvalidParameter},
        {"memory write short input", IOCTL_WRITE_MEMORY, 16, 4, kErrorInvalidParameter},
        {"msr read short output", IOCTL_READ_MSR, 4, 4, kErrorInvalidParameter},
        {"msr write short input", IOCTL_WRITE_MSR, 8, 4, kErrorInvalidParameter},
        {"port write group of no writes", 0xC350A0DC, 0, 0, kErrorInvalidParameter},
        {"port write group of a write and a half", 0xC350A0DC, 7, 0, kErrorInvalidParameter},
        {"port write group with output", 0xC350A0DC, 5, 1, kErrorInvalidParameter},
        {"port write group of 1025 writes", 0xC350A0DC, 5 * 1025, 0, kErrorInvalidParameter},
        {"unknown code", 0xC3502000, 0, 0, kErrorNotSupported},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t returned = 77;
        std::uint32_t error = 0;
        EXPECT_FALSE(ServeRequest(machine, c.code, in.data(), c.inputLength, out.data(), c.outputLength, returned, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(returned, 0u);
    }
    EXPECT_EQ(machine.GetTrace().Total(), 0u) << "nothing reached the hardware";

    std::uint32_t returned = 0;
    std::uint32_t error = 0;
    EXPECT_FALSE(ServeRequest(machine, IOCTL_READ_MSR, nullptr, 4, out.data(), 8, returned, error))
        << "a null input buffer is refused";
}

TEST(RequestServer, MemoryWritesAreLimitedToTheFourDataBytes)
{
    sim::Machine machine;
    machine.MapMemory(0x1000, std::make_shared<sim::RamRegion>(std::vector<std::uint8_t>(16, 0)));
    std::uint8_t in[kWriteMemoryInput] = {};
    StoreLe64(in, 0x1000);
    StoreLe32(in + 8, 1);
    StoreLe32(in + 12, 8);  // eight bytes cannot be carried
    std::uint8_t out[8] = {};
    std::uint32_t returned = 0;
    std::uint32_t error = 0;
    EXPECT_FALSE(ServeRequest(machine, IOCTL_WRITE_MEMORY, in, sizeof in, out, 8, returned, error));
    EXPECT_EQ(error, kErrorInvalidParameter);
}

// A port device that keeps the last byte written.
class KeptByte final : public sim::PortDevice {
public:
    std::uint8_t ReadPort(std::uint16_t) override { return m_value; }
    void WritePort(std::uint16_t, std::uint8_t value) override { m_value = value; }

private:
    std::uint8_t m_value = 0x3C;
};

struct RequestLayout {
    const char* name;
    std::uint32_t code;
    std::vector<std::uint8_t> input;   // the request's bytes as the program sends them
    std::uint32_t outputLength;
    std::vector<std::uint8_t> output;  // the output buffer afterwards (it starts as 0xA5 bytes)
    sim::Request seen;                 // what reached the machine: kind, address, register, size, value
};

// Each request's fields are read from the bytes where the driver's layout
// puts them, little-endian and packed, and the answer is written back the
// same way. The bytes here are typed as a caller lays them out.
TEST(RequestServer, ReadsEachFieldWhereTheLayoutPutsIt)
{
    using sim::RequestKind;
    sim::Machine machine;
    machine.SetClientCount(0x0102);  // wide enough to show the byte order
    machine.MapPorts(0x1234, 0x1234, std::make_shared<KeptByte>());
    machine.AddPciFunction(0, 31, 3, std::make_shared<sim::PciFunction>(0x8086, 0x3B30, 0x0C0500, 0x05));
    std::vector<std::uint8_t> ram(16);
    for (std::size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<std::uint8_t>(0x10 + i);
    machine.MapMemory(0x2000, std::make_shared<sim::RamRegion>(ram));
    machine.SetMsr(0x198, 0x1122334455667788);
    machine.SetMsr(0x199, 0);
    // The layouts are under test here, not the driver's access list.
    using K = AccessKind;
    machine.SetDriverAccessList(AccessList({
        {K::PortRead, 0x1234, 0x1234, 0, "kept byte"},
        {K::PortWrite, 0x1234, 0x1234, 0, "kept byte"},
        {K::PciRead, 0x00, 0xFF, 0xFB, "SMBus host"},
        {K::PciWrite, 0x40, 0x41, 0xFB, "SMBus host"},
        {K::MemoryRead, 0x2000, 0x200F, 0, "RAM"},
        {K::MemoryWrite, 0x2008, 0x200A, 0, "RAM"},
        {K::MsrRead, 0x198, 0x199, 0, "performance status and control"},
        {K::MsrWrite, 0x199, 0x199, 0, "performance control"},
    }));

    const RequestLayout layouts[] = {
        {"client count", IOCTL_GET_REFCOUNT, {}, 4, {0x02, 0x01, 0x00, 0x00}, {RequestKind::ClientCount, 0, 0, 4, 0x0102}},
        {"port read 0x1234", IOCTL_READ_IO_PORT_BYTE, {0x34, 0x12}, 2, {0x3C, 0x00},
         {RequestKind::PortRead, 0x1234, 0, 1, 0x3C}},
        {"port write 0x1234 := 0x5C", IOCTL_WRITE_IO_PORT_BYTE, {0x34, 0x12, 0x00, 0x00, 0x5C}, 0, {},
         {RequestKind::PortWrite, 0x1234, 0, 1, 0x5C}},
        {"port read back", IOCTL_READ_IO_PORT_BYTE, {0x34, 0x12}, 2, {0x5C, 0x00},
         {RequestKind::PortRead, 0x1234, 0, 1, 0x5C}},
        // 0:31.3 is bus 0 << 8 | device 31 << 3 | function 3 = 0xFB.
        {"pci read 0:31.3 register 0, four bytes", IOCTL_READ_PCI_CONFIG,
         {0xFB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 4, {0x86, 0x80, 0x30, 0x3B},
         {RequestKind::PciRead, 0xFB, 0x00, 4, 0x3B308086}},
        {"pci read 0:31.3 register 2, two bytes", IOCTL_READ_PCI_CONFIG,
         {0xFB, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}, 2, {0x30, 0x3B},
         {RequestKind::PciRead, 0xFB, 0x02, 2, 0x3B30}},
        // The width of a PCI write is the output length; the buffer is the caller's.
        {"pci write 0:31.3 register 0x40, two bytes", IOCTL_WRITE_PCI_CONFIG,
         {0xFB, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44}, 2, {0xA5, 0xA5},
         {RequestKind::PciWrite, 0xFB, 0x40, 2, 0x2211}},
        {"pci read back register 0x40", IOCTL_READ_PCI_CONFIG,
         {0xFB, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00}, 4, {0x11, 0x22, 0x00, 0x00},
         {RequestKind::PciRead, 0xFB, 0x40, 4, 0x2211}},
        {"memory read 0x2004, two words", IOCTL_READ_MEMORY,
         {0x04, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}, 4,
         {0x14, 0x15, 0x16, 0x17}, {RequestKind::MemoryRead, 0x2004, 0, 4, 0x17161514}},
        {"memory write 0x2008, three bytes", IOCTL_WRITE_MEMORY,
         {0x08, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB,
          0xCC, 0xDD},
         3, {0xA5, 0xA5, 0xA5}, {RequestKind::MemoryWrite, 0x2008, 0, 3, 0xCCBBAA}},
        {"memory read back 0x2008, a double word", IOCTL_READ_MEMORY,
         {0x08, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, 4,
         {0xAA, 0xBB, 0xCC, 0x1B}, {RequestKind::MemoryRead, 0x2008, 0, 4, 0x1BCCBBAA}},
        {"msr read 0x198", IOCTL_READ_MSR, {0x98, 0x01, 0x00, 0x00}, 8,
         {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}, {RequestKind::MsrRead, 0x198, 0, 8, 0x1122334455667788}},
        // Index, then the low half (EAX), then the high half (EDX).
        {"msr write 0x199", IOCTL_WRITE_MSR,
         {0x99, 0x01, 0x00, 0x00, 0x1E, 0x0A, 0x00, 0x00, 0x44, 0x33, 0x22, 0x11}, 4, {0x00, 0x00, 0x00, 0x00},
         {RequestKind::MsrWrite, 0x199, 0, 8, 0x1122334400000A1E}},
        {"msr read back 0x199", IOCTL_READ_MSR, {0x99, 0x01, 0x00, 0x00}, 8,
         {0x1E, 0x0A, 0x00, 0x00, 0x44, 0x33, 0x22, 0x11}, {RequestKind::MsrRead, 0x199, 0, 8, 0x1122334400000A1E}},
    };
    for (const RequestLayout& c : layouts) {
        SCOPED_TRACE(c.name);
        machine.GetTrace().Clear();
        std::vector<std::uint8_t> output(c.outputLength, 0xA5);
        std::uint32_t returned = 77;
        std::uint32_t error = 77;
        EXPECT_TRUE(ServeRequest(machine, c.code, c.input.empty() ? nullptr : c.input.data(),
                                 static_cast<std::uint32_t>(c.input.size()), output.empty() ? nullptr : output.data(),
                                 c.outputLength, returned, error));
        EXPECT_EQ(error, kErrorSuccess);
        EXPECT_EQ(returned, c.outputLength);
        EXPECT_EQ(output, c.output);
        ASSERT_EQ(machine.GetTrace().Requests().size(), 1u);
        const sim::Request& seen = machine.GetTrace().Requests().front();
        EXPECT_EQ(seen.kind, c.seen.kind);
        EXPECT_EQ(seen.address, c.seen.address);
        EXPECT_EQ(seen.reg, c.seen.reg);
        EXPECT_EQ(seen.size, c.seen.size);
        EXPECT_EQ(seen.value, c.seen.value);
        EXPECT_TRUE(seen.ok);
    }
    std::uint64_t msr = 0;
    ASSERT_TRUE(machine.PeekMsr(0x199, msr));
    EXPECT_EQ(msr, 0x1122334400000A1Eu);
}

// A group of port writes (the port write's layout, repeated): the writes
// that must land together, e.g. a CMOS byte and the checksum over it. Every
// write is checked against the access list before any is made; one refused
// (outside the list, behind a pair the driver follows, beyond port 0xFFFF)
// or failing refuses the group, and nothing of it reaches the chips. One
// admitted is carried out in order, traced write by write as one group.
TEST(RequestServer, AGroupOfPortWritesLandsWholeOrNotAtAll)
{
    // A CMOS byte in each bank and the checksum at 0x3E/0x3F:
    // 0x40 := 0x55, 0x90 := 0x66, 0x3E := 0x12, 0x3F := 0x34.
    const std::vector<std::uint8_t> cmosWrites = {
        0x70, 0, 0, 0, 0x40, 0x71, 0, 0, 0, 0x55, 0x72, 0, 0, 0, 0x90, 0x73, 0, 0, 0, 0x66,
        0x70, 0, 0, 0, 0x3E, 0x71, 0, 0, 0, 0x12, 0x70, 0, 0, 0, 0x3F, 0x71, 0, 0, 0, 0x34,
    };
    auto with = [&](std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> bytes = cmosWrites;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> input;
        bool failCmosData;  // the machine fails writes to 0x71
        std::uint32_t error;
        std::string violation;
    };
    const Case cases[] = {
        {"CMOS bytes of both banks and their checksum", cmosWrites, false, kErrorSuccess, ""},
        {"and a Super I/O key, behind the pair the driver follows", with({0x4E, 0, 0, 0, 0x87}), false,
         kErrorAccessDenied,
         "port write 0x004E is outside the driver's access list: only the CMOS pairs (0x70-0x73) are written in a "
         "group"},
        {"and the reset control register", with({0xF9, 0x0C, 0, 0, 0x06}), false, kErrorAccessDenied,
         "port write 0x0CF9 is outside the driver's access list"},
        {"and a port beyond 0xFFFF", with({0x70, 0, 1, 0, 0x0E}), false, kErrorInvalidParameter, ""},
        {"whose data writes fail", cmosWrites, true, kErrorGenFailure, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Machine machine;
        ASSERT_TRUE(sim::BuildProfile("QB5136", "", machine));
        sim::CmosImage before{};
        for (int i = 0; i < 256; ++i) {
            const bool upper = i >= 0x80;
            machine.WritePort(upper ? 0x72 : 0x70, static_cast<std::uint8_t>(i));
            machine.ReadPort(upper ? 0x73 : 0x71, before[static_cast<std::size_t>(i)]);
        }
        if (c.failCmosData) machine.GetFaults().FailRange(sim::RequestKind::PortWrite, 0x71, 0x71);
        machine.GetTrace().Clear();
        std::uint32_t returned = 77;
        std::uint32_t error = 77;
        EXPECT_EQ(ServeRequest(machine, 0xC350A0DC, c.input.data(), static_cast<std::uint32_t>(c.input.size()),
                               nullptr, 0, returned, error),
                  c.error == kErrorSuccess);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(returned, 0u);
        sim::CmosImage after{};
        for (int i = 0; i < 256; ++i) {
            const bool upper = i >= 0x80;
            machine.WritePort(upper ? 0x72 : 0x70, static_cast<std::uint8_t>(i));
            machine.ReadPort(upper ? 0x73 : 0x71, after[static_cast<std::size_t>(i)]);
        }
        sim::CmosImage expected = before;
        if (c.error == kErrorSuccess) {
            expected[0x40] = 0x55;
            expected[0x90] = 0x66;
            expected[0x3E] = 0x12;
            expected[0x3F] = 0x34;
            EXPECT_EQ(machine.GetTrace().GroupLines(),
                      (std::vector<std::vector<std::string>>{{"W 0x070<-0x40", "W 0x071<-0x55", "W 0x072<-0x90",
                                                              "W 0x073<-0x66", "W 0x070<-0x3E", "W 0x071<-0x12",
                                                              "W 0x070<-0x3F", "W 0x071<-0x34"}}));
        }
        EXPECT_TRUE(after == expected) << "a CMOS byte changed that should not have";
        std::size_t made = 0;
        for (const sim::Request& r : machine.GetTrace().Of(sim::RequestKind::PortWrite))
            made += r.group != 0 && r.ok;
        EXPECT_EQ(made, c.error == kErrorSuccess ? 8u : 0u) << "port writes the group made";
        const std::vector<std::string> violations = machine.GetViolations().List();
        EXPECT_EQ(violations, c.violation.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.violation});
    }
}

// A group is served on the CMOS pairs alone. On every board's machine, each
// port of every other row the access list lets a client write (the Super
// I/O's pair, the monitor's pair, each SMBus host's status, control, command,
// address and data, the GPIO level byte) refuses a group whole: the CMOS byte
// written before it in the same group stays as it was, and nothing is made.
TEST(RequestServer, AGroupWithAnyPortButTheCmosPairsIsRefusedWhole)
{
    std::set<std::string> rowsSeen;
    for (const std::string& board : sim::ProfileNames()) {
        SCOPED_TRACE(board);
        sim::Machine machine;
        ASSERT_TRUE(sim::BuildProfile(board, "", machine));
        const std::vector<AccessRow> rows = machine.DriverAccessList().Rows();
        for (const AccessRow& row : rows) {
            if (row.kind != AccessKind::PortWrite || (row.first >= 0x70 && row.last <= 0x73)) continue;
            rowsSeen.insert(row.what);
            for (std::uint64_t port = row.first; port <= row.last; ++port) {
                SCOPED_TRACE(row.what + " port " + std::to_string(port));
                machine.WritePort(0x70, 0x40);
                std::uint8_t before = 0;
                machine.ReadPort(0x71, before);
                machine.GetTrace().Clear();
                const std::vector<std::uint8_t> group = {
                    0x70, 0, 0, 0, 0x40, 0x71, 0, 0, 0, static_cast<std::uint8_t>(before ^ 0x5A),
                    static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8), 0, 0, 0x00};
                std::uint32_t returned = 77;
                std::uint32_t error = 77;
                EXPECT_FALSE(ServeRequest(machine, 0xC350A0DC, group.data(), static_cast<std::uint32_t>(group.size()),
                                          nullptr, 0, returned, error));
                EXPECT_EQ(error, kErrorAccessDenied);
                EXPECT_TRUE(machine.GetTrace().Of(sim::RequestKind::PortWrite).empty()) << "a write of it was made";
                machine.WritePort(0x70, 0x40);
                std::uint8_t after = 0;
                machine.ReadPort(0x71, after);
                EXPECT_EQ(after, before) << "the CMOS byte of the refused group landed";
                char text[16];
                std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(port));
                const std::vector<std::string> told = machine.GetViolations().List();
                ASSERT_FALSE(told.empty());
                EXPECT_EQ(told.back(), "port write " + std::string(text) +
                                           " is outside the driver's access list: only the CMOS pairs (0x70-0x73) "
                                           "are written in a group");
            }
        }
    }
    // Every kind of row a board's machine has was among them.
    for (const char* what : {"Super I/O configuration index and data (F71889)",
                             "F71889 hardware monitor index and data", "Intel SMBus host status",
                             "Intel SMBus host control, command, address and data", "AMD SB7xx SMBus host status",
                             "AMD SB7xx SMBus host control, command, address and data", "NVIDIA MCP SMBus 1 protocol",
                             "NVIDIA MCP SMBus 1 address, command and data", "NVIDIA MCP SMBus 2 protocol",
                             "NVIDIA MCP SMBus 2 address, command and data",
                             "Intel GPIO levels, first byte (phases, LED)"})
        EXPECT_EQ(rowsSeen.count(what), 1u) << what;
}

}  // namespace
