/*
 * Pins down HardwareIo's request layer on a simulated machine whose driver is already running. A
 * recording channel sits between HardwareIo and the simulated host, so tests can compare the exact
 * control code, input bytes and output length of each request while the machine carries it out.
 * The fixture maps a one-byte latch on two ports, a PCI function, a RAM region and one MSR, and
 * lists the registers the tests use on the driver's access list. Further tests cover checks made
 * before anything is sent, injected faults, the per-thread count of failed requests, a device that
 * never opened, and grouped port writes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/RecordingChannel.h"
#include "platform/driver/ControlCodes.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"

using namespace platform::driver;

namespace {

// One byte of storage answers every port it is mapped on, so a write to one port reads back on the
// other; its starting value 0x5A is what a read returns after the injected failure in the fault
// test.
class Latch final : public sim::PortDevice {
public:
    std::uint8_t ReadPort(std::uint16_t) override { return value; }
    void WritePort(std::uint16_t, std::uint8_t v) override { value = v; }
    std::uint8_t value = 0x5A;
};

// A simulated machine with the driver running, a recording channel in front of
// it, and a little hardware to talk to.
class HardwareIoTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, system, then recorder, then scope, which routes
    // device traffic through the recorder for the fixture's lifetime.
    HardwareIoTest()
        : system(sim::SimulatedSystem::Time::Virtual, sim::LoaderScenario{.serviceInstalled = true,
                                                                           .serviceRunning = true}),
          recorder(system.Host()),
          scope(DriverPlatform{&system.Host(), &system.Host(), &recorder})
    {
        machine().MapPorts(0x4E, 0x4F, latch);
        auto pci = std::make_shared<sim::PciFunction>(0x8086, 0x3B30, 0x0C0500, 0x06);
        pci->SetDword(0x40, 0x11223344);
        machine().AddPciFunction(0, 0x1F, 3, pci);
        machine().MapMemory(0xF0000, std::make_shared<sim::RamRegion>(std::vector<std::uint8_t>(0x10000, 0xEE)));
        machine().SetMsr(0x198, 0x0000'1234'0000'5678ULL);
        // What these tests talk to, registers no board uses among them.
        using K = AccessKind;
        // Each entry gives an access kind, a first and last address, the PCI function for PCI
        // kinds, and a label; the memory-read range runs past the RAM region, so reads beyond it
        // still reach the machine.
        machine().SetDriverAccessList(AccessList({
            {K::PortRead, 0x4F, 0x4F, 0, "latch"},
            {K::PortWrite, 0x4E, 0x4F, 0, "latch"},
            {K::PortRead, 0x1234, 0x1234, 0, "nothing"},
            {K::PortRead, 0x80, 0x80, 0, "nothing"},
            {K::PortWrite, 0x80, 0x80, 0, "nothing"},
            {K::PciRead, 0x00, 0xFF, HardwareIo::PciAddress(0, 0x1F, 3), "SMBus host"},
            {K::PciWrite, 0x00, 0xFF, HardwareIo::PciAddress(0, 0x1F, 3), "SMBus host"},
            {K::PciRead, 0x00, 0x03, HardwareIo::PciAddress(0, 5, 0), "absent function"},
            {K::MemoryRead, 0xF0000, 0x10000F, 0, "BIOS area and beyond"},
            {K::MemoryWrite, 0xF0000, 0xFFFFF, 0, "BIOS area"},
            {K::MsrRead, 0x198, 0x198, 0, "performance status"},
            {K::MsrWrite, 0x198, 0x198, 0, "performance status"},
            {K::MsrRead, 0xDEAD, 0xDEAD, 0, "no MSR"},
            {K::MsrWrite, 0x1A0, 0x1A0, 0, "miscellaneous enable"},
        }));
        // Built after the access list is in place; the recorder and trace are then cleared, so the
        // load's own traffic counts in no test.
        io = std::make_unique<HardwareIo>();
        recorder.sent.clear();
        machine().GetTrace().Clear();
    }

    sim::Machine& machine() { return system.GetMachine(); }

    sim::SimulatedSystem system;
    RecordingChannel recorder;
    ScopedDriverPlatform scope;
    std::shared_ptr<Latch> latch = std::make_shared<Latch>();
    std::unique_ptr<HardwareIo> io;
};

struct WireCase {
    const char* name;
    std::function<void(HardwareIo&)> call;
    std::uint32_t code;
    std::vector<std::uint8_t> input;
    std::uint32_t outputLength;
};

TEST_F(HardwareIoTest, EveryRequestGoesOnTheWireInItsExactLayout)
{
    const std::uint32_t pci = HardwareIo::PciAddress(0, 0x1F, 3);  // 0xFB
    std::uint32_t word = 0;
    std::uint8_t bytes[4] = {};
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    const std::uint8_t data4[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // Numbers go on the wire little-endian. A port read sends a two-byte port; a port write sends
    // four bytes of port, then the value. PCI requests carry the address and offset in four bytes
    // each, followed by the data for writes. Memory requests carry an eight-byte address and then
    // two four-byte counts, the fourth argument first: the read's (4, 1) goes out as 1 then 4. The
    // MSR write sends the register, then the low half, then the high half.
    const std::vector<WireCase> cases = {
        {"client count", [](HardwareIo& h) { h.GetRefCount(); }, IOCTL_GET_REFCOUNT, {}, 4},
        {"port read", [](HardwareIo& h) { h.ReadPortByte(0x4F); }, IOCTL_READ_IO_PORT_BYTE, {0x4F, 0x00}, 2},
        {"port write", [](HardwareIo& h) { h.WritePortByte(0x4E, 0x87); }, IOCTL_WRITE_IO_PORT_BYTE,
         {0x4E, 0x00, 0x00, 0x00, 0x87}, 0},
        {"pci read", [&](HardwareIo& h) { h.ReadPciConfig(pci, 0x40, &word, 4); }, IOCTL_READ_PCI_CONFIG,
         {0xFB, 0, 0, 0, 0x40, 0, 0, 0}, 4},
        {"pci write", [&](HardwareIo& h) { h.WritePciConfig(pci, 0x40, data4, 4, 0); }, IOCTL_WRITE_PCI_CONFIG,
         {0xFB, 0, 0, 0, 0x40, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}, 4},
        {"memory read", [&](HardwareIo& h) { h.ReadPhysicalMemory(0xF0010, bytes, 4, 1); }, IOCTL_READ_MEMORY,
         {0x10, 0x00, 0x0F, 0x00, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0}, 4},
        {"memory write", [&](HardwareIo& h) { h.WritePhysicalMemory(0xF0010, data4, 1, 4); }, IOCTL_WRITE_MEMORY,
         {0x10, 0x00, 0x0F, 0x00, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}, 4},
        {"msr read", [&](HardwareIo& h) { h.ReadMsr(0x198, &low, &high); }, IOCTL_READ_MSR, {0x98, 0x01, 0, 0}, 8},
        {"msr write", [](HardwareIo& h) { h.WriteMsr(0x1A0, 0x11223344, 0x55667788); }, IOCTL_WRITE_MSR,
         {0xA0, 0x01, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}, 4},
    };
    // Each call must put exactly one request on the wire.
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.sent.clear();
        c.call(*io);
        ASSERT_EQ(recorder.sent.size(), 1u);
        EXPECT_EQ(recorder.sent[0].code, c.code);
        EXPECT_EQ(recorder.sent[0].input, c.input);
        EXPECT_EQ(recorder.sent[0].outputLength, c.outputLength);
    }
}

// Answers come from the simulated devices: the latch echoes the write, an undecoded port reads
// 0xFF, and the MSR's 64-bit value splits into a low and a high half.
TEST_F(HardwareIoTest, RequestsReachTheMachineAndReturnItsAnswers)
{
    io->WritePortByte(0x4E, 0x87);
    EXPECT_EQ(latch->value, 0x87);
    EXPECT_EQ(io->ReadPortByte(0x4F), 0x87);
    EXPECT_EQ(io->ReadPortByte(0x1234), 0xFF) << "an undecoded port floats high";

    std::uint32_t value = 0;
    std::uint32_t error = 99;
    // error starts at 99, so the check shows the call wrote 0 on success.
    ASSERT_TRUE(io->ReadPciConfig(HardwareIo::PciAddress(0, 0x1F, 3), 0x40, &value, 4, &error));
    EXPECT_EQ(value, 0x11223344u);
    EXPECT_EQ(error, 0u);
    std::uint16_t vendor = 0;
    // A two-byte read at offset 0 returns the vendor id the PCI function was created with.
    ASSERT_TRUE(io->ReadPciConfig(HardwareIo::PciAddress(0, 0x1F, 3), 0x00, &vendor, 2));
    EXPECT_EQ(vendor, 0x8086);
    ASSERT_TRUE(io->ReadPciConfig(HardwareIo::PciAddress(0, 5, 0), 0x00, &value, 4));
    EXPECT_EQ(value, 0xFFFFFFFFu) << "an absent function reads all ones";

    std::uint32_t low = 0;
    std::uint32_t high = 0;
    ASSERT_TRUE(io->ReadMsr(0x198, &low, &high));
    EXPECT_EQ(low, 0x5678u);
    EXPECT_EQ(high, 0x1234u);
    EXPECT_FALSE(io->ReadMsr(0xDEAD, &low, &high)) << "unknown MSRs fail";

    std::vector<std::uint8_t> rom(16);
    EXPECT_EQ(io->ReadPhysicalMemory(0xF0000, rom.data(), 16, 1), 16u);
    EXPECT_EQ(rom[15], 0xEE);
    EXPECT_EQ(io->ReadPhysicalMemory(0x100000, rom.data(), 16, 1), 0u) << "unmapped memory fails";
    // The region ends at 0xFFFFF, and 0xFFFF8 plus 16 reaches 0x100007, so the whole read fails
    // rather than returning the 8 bytes that exist.
    EXPECT_EQ(io->ReadPhysicalMemory(0xFFFF8, rom.data(), 16, 1), 0u) << "a read past the region's end fails";
}

// Word accesses need an even offset and dword accesses a multiple of four, so 0x41 with size 2 and
// 0x42 with size 4 are refused. So is a null buffer, all without a request reaching the recorder.
TEST_F(HardwareIoTest, MisalignedOrNullPciAccessesAreRefusedWithoutARequest)
{
    const std::uint32_t pci = HardwareIo::PciAddress(0, 0x1F, 3);
    std::uint32_t value = 0;
    EXPECT_FALSE(io->ReadPciConfig(pci, 0x41, &value, 2));
    EXPECT_FALSE(io->ReadPciConfig(pci, 0x42, &value, 4));
    EXPECT_FALSE(io->ReadPciConfig(pci, 0x40, nullptr, 4));
    io->WritePciConfig(pci, 0x41, &value, 2);
    io->WritePciConfig(pci, 0x42, &value, 4);
    io->WritePciConfig(pci, 0x40, nullptr, 4);
    EXPECT_TRUE(recorder.sent.empty());

    EXPECT_TRUE(io->ReadPciConfig(pci, 0x41, &value, 1)) << "byte accesses have no alignment rule";
    EXPECT_EQ(recorder.sent.size(), 1u);
}

// A one-byte PCI write still sends a four-byte data field padded with zeros and asks for one byte
// back; the machine changes only offset 0x41, so the dword at 0x40 goes from 0x11223344 to
// 0x11225C44.
TEST_F(HardwareIoTest, ByteAndWordWritesCarryOnlyTheCallersBytes)
{
    const std::uint32_t pci = HardwareIo::PciAddress(0, 0x1F, 3);
    const std::uint8_t one = 0x5C;
    io->WritePciConfig(pci, 0x41, &one, 1);
    ASSERT_EQ(recorder.sent.size(), 1u);
    EXPECT_EQ(recorder.sent[0].input, (std::vector<std::uint8_t>{0xFB, 0, 0, 0, 0x41, 0, 0, 0, 0x5C, 0, 0, 0}));
    EXPECT_EQ(recorder.sent[0].outputLength, 1u);
    EXPECT_EQ(machine().FindPci(pci)->Dword(0x40), 0x11225C44u);

    const std::uint8_t two[2] = {0x01, 0x02};
    recorder.sent.clear();
    ASSERT_TRUE(io->WritePhysicalMemory(0xF0020, two, 2, 1));
    ASSERT_EQ(recorder.sent.size(), 1u);
    // The data field of a memory write starts at byte 16, after the eight-byte address and the two
    // four-byte counts.
    EXPECT_EQ(std::vector<std::uint8_t>(recorder.sent[0].input.begin() + 16, recorder.sent[0].input.end()),
              (std::vector<std::uint8_t>{0x01, 0x02, 0x00, 0x00}));
    std::uint8_t back[3] = {};
    ASSERT_EQ(io->ReadPhysicalMemory(0xF0020, back, 3, 1), 3u);
    EXPECT_EQ(back[0], 0x01);
    EXPECT_EQ(back[1], 0x02);
    EXPECT_EQ(back[2], 0xEE) << "the byte after a 2-byte write is untouched";

    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    recorder.sent.clear();
    EXPECT_FALSE(io->WritePhysicalMemory(0xF0020, five, 5, 1)) << "more than the four data bytes is refused";
    EXPECT_TRUE(recorder.sent.empty());
}

// Reading the dword, replacing its second byte with 0xAB and writing it back gives 0x1122AB44, and
// the trace shows a single write of four bytes.
TEST_F(HardwareIoTest, ReadModifyWriteOfADwordWritesAllFourBytes)
{
    const std::uint32_t pci = HardwareIo::PciAddress(0, 0x1F, 3);
    std::uint32_t value = 0;
    ASSERT_TRUE(io->ReadPciConfig(pci, 0x40, &value, 4));
    value = (value & ~0xFF00u) | 0xAB00u;
    io->WritePciConfig(pci, 0x40, &value, 4);
    EXPECT_EQ(machine().FindPci(pci)->Dword(0x40), 0x1122AB44u);
    const auto writes = machine().GetTrace().Of(sim::RequestKind::PciWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size, 4u);
}

// FailNext fails only the next request of that kind: the first port read returns 0, and the second
// returns the latch's 0x5A.
TEST_F(HardwareIoTest, FailedRequestsReadAsZeroAndLeaveOutputsAlone)
{
    machine().GetFaults().FailNext(sim::RequestKind::PortRead, 1);
    EXPECT_EQ(io->ReadPortByte(0x4F), 0);
    EXPECT_EQ(io->ReadPortByte(0x4F), 0x5A);

    // Preset so the test can see that a failed MSR read leaves both outputs untouched.
    std::uint32_t low = 0xAAAAAAAA;
    std::uint32_t high = 0xBBBBBBBB;
    machine().GetFaults().FailNext(sim::RequestKind::MsrRead, 1);
    EXPECT_FALSE(io->ReadMsr(0x198, &low, &high));
    EXPECT_EQ(low, 0xAAAAAAAAu);
    EXPECT_EQ(high, 0xBBBBBBBBu);
    EXPECT_FALSE(io->ReadMsr(0x198, nullptr, &high));

    std::uint32_t value = 0;
    std::uint32_t error = 0;
    // Fails every PCI read to 0xFB, the function's encoded address, until the faults are cleared.
    machine().GetFaults().FailRange(sim::RequestKind::PciRead, 0xFB, 0xFB);
    EXPECT_FALSE(io->ReadPciConfig(HardwareIo::PciAddress(0, 0x1F, 3), 0x40, &value, 4, &error));
    EXPECT_NE(error, 0u) << "the error pointer receives the failure";

    std::uint8_t buffer[8] = {};
    recorder.shortenNextReply = true;
    EXPECT_EQ(io->ReadPhysicalMemory(0xF0000, buffer, 8, 1), 0u) << "a short read counts as nothing read";
    EXPECT_EQ(io->ReadPhysicalMemory(0xF0000, nullptr, 8, 1), 0u);
    EXPECT_FALSE(io->WritePhysicalMemory(0xF0000, nullptr, 1, 1));
}

// Every request that fails counts once for the thread that made it, and a
// request that is carried out counts nothing; another thread's count stays.
TEST_F(HardwareIoTest, EveryFailedRequestCountsForTheCallingThreadAlone)
{
    const auto pci = HardwareIo::PciAddress(0, 0x1F, 3);
    struct Case {
        const char* name;
        sim::RequestKind kind;
        std::uint64_t address;
        std::function<void(HardwareIo&)> call;
    };
    const std::vector<Case> cases = {
        {"port read", sim::RequestKind::PortRead, 0x4F, [](HardwareIo& io) { io.ReadPortByte(0x4F); }},
        {"port write", sim::RequestKind::PortWrite, 0x4F, [](HardwareIo& io) { io.WritePortByte(0x4F, 1); }},
        {"PCI read", sim::RequestKind::PciRead, pci,
         [pci](HardwareIo& io) {
             std::uint32_t value = 0;
             io.ReadPciConfig(pci, 0x40, &value, 4);
         }},
        {"PCI write", sim::RequestKind::PciWrite, pci,
         [pci](HardwareIo& io) {
             const std::uint32_t value = 1;
             io.WritePciConfig(pci, 0x40, &value, 4);
         }},
        {"memory read", sim::RequestKind::MemoryRead, 0xF0000,
         [](HardwareIo& io) {
             std::uint8_t byte = 0;
             io.ReadPhysicalMemory(0xF0000, &byte, 1, 1);
         }},
        {"memory write", sim::RequestKind::MemoryWrite, 0xF0000,
         [](HardwareIo& io) {
             const std::uint8_t byte = 1;
             io.WritePhysicalMemory(0xF0000, &byte, 1, 1);
         }},
        {"MSR read", sim::RequestKind::MsrRead, 0x198,
         [](HardwareIo& io) {
             std::uint32_t low = 0, high = 0;
             io.ReadMsr(0x198, &low, &high);
         }},
        {"MSR write", sim::RequestKind::MsrWrite, 0x198, [](HardwareIo& io) { io.WriteMsr(0x198, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is kept per thread, so this is the test thread's own baseline.
        const std::uint64_t before = hw::FailedChipRequests();
        c.call(*io);
        EXPECT_EQ(hw::FailedChipRequests(), before) << "carried out";
        // From here every request of this kind at this address fails, until Clear.
        machine().GetFaults().FailRange(c.kind, c.address, c.address);
        c.call(*io);
        EXPECT_EQ(hw::FailedChipRequests(), before + 1) << "refused";
        std::uint64_t other = 0;
        // The same failing call on a new thread raises that thread's count by one and leaves this
        // thread's count as it was.
        std::thread([&] {
            other = hw::FailedChipRequests();
            c.call(*io);
            other = hw::FailedChipRequests() - other;
        }).join();
        EXPECT_EQ(other, 1u) << "the other thread's own failure";
        EXPECT_EQ(hw::FailedChipRequests(), before + 1) << "not this thread's";
        // Clears the injected fault, so the next case starts on a working machine.
        machine().GetFaults().Clear();
    }
    // A request refused before it is sent counts too.
    const std::uint64_t before = hw::FailedChipRequests();
    EXPECT_FALSE(io->WritePhysicalMemory(0xF0000, nullptr, 1, 1));
    EXPECT_EQ(hw::FailedChipRequests(), before + 1);
}

// The driver file is missing, so the device never opens; each call returns its failure value, and
// the trace shows no request reached the machine.
TEST(HardwareIoWithoutDriver, EveryRequestIsRefusedWhenTheDeviceNeverOpened)
{
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual, sim::LoaderScenario{.driverFilePresent = false});
    HardwareIo io;
    ASSERT_EQ(system.Host().FatalMessages(), std::vector<std::string>{"Driver can't Load !"});
    // Clears the trace of whatever the failed load did, so only the calls below are counted.
    system.GetMachine().GetTrace().Clear();
    std::uint32_t value = 0;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint8_t bytes[4] = {};
    EXPECT_EQ(io.ReadPortByte(0x80), 0);
    io.WritePortByte(0x80, 1);
    EXPECT_FALSE(io.ReadPciConfig(0, 0, &value, 4));
    EXPECT_EQ(io.ReadPhysicalMemory(0, bytes, 4, 1), 0u);
    EXPECT_FALSE(io.WritePhysicalMemory(0, bytes, 4, 1));
    EXPECT_FALSE(io.ReadMsr(0x198, &low, &high));
    EXPECT_FALSE(io.WriteMsr(0x198, 0, 0));
    EXPECT_EQ(io.GetRefCount(), 0u);
    EXPECT_EQ(system.GetMachine().GetTrace().Total(), 0u);
}

// The CMOS of a simulated QB5136, read on its own ports.
std::array<std::uint8_t, 256> CmosBytesOf(sim::Machine& machine)
{
    // Registers 0x00 to 0x7F are selected on port 0x70 and read on 0x71; 0x80 to 0xFF use ports
    // 0x72 and 0x73 with the full index byte.
    std::array<std::uint8_t, 256> bytes{};
    for (int i = 0; i < 256; ++i) {
        machine.WritePort(i >= 0x80 ? 0x72 : 0x70, static_cast<std::uint8_t>(i));
        machine.ReadPort(i >= 0x80 ? 0x73 : 0x71, bytes[static_cast<std::size_t>(i)]);
    }
    return bytes;
}

// A request holds at most 1024 port writes: a group of exactly that many is
// sent and served whole; one more is refused before anything is sent.
TEST(HardwareIoGroups, AGroupOfAsManyWritesAsARequestHoldsIsServedWhole)
{
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    ASSERT_TRUE(sim::BuildProfile("QB5136", "", system.GetMachine()));
    RecordingChannel recorder(system.Host());
    ScopedDriverPlatform scope(DriverPlatform{&system.Host(), &system.Host(), &recorder});
    HardwareIo io;
    // 512 bytes written, index then data: 0x40-0x4F in the lower bank and
    // 0xC0-0xCF in the upper, each 16 times, its last value 0xF0 + i.
    std::vector<PortWrite> writes;
    // Example: n = 511 gives i = 31, which is upper, so register 0xCF, and value 15 * 16 + 15 =
    // 0xFF, the last value written there.
    for (int n = 0; n < 512; ++n) {
        const int i = n % 32;
        const bool upper = i >= 16;
        writes.push_back({static_cast<std::uint16_t>(upper ? 0x72 : 0x70),
                          static_cast<std::uint8_t>((upper ? 0xC0 : 0x40) + i % 16)});
        writes.push_back({static_cast<std::uint16_t>(upper ? 0x73 : 0x71), static_cast<std::uint8_t>(n / 32 * 16 + i % 16)});
    }
    ASSERT_EQ(writes.size(), 1024u);
    // The expected image starts from the CMOS the profile built, so only the 32 written registers
    // differ from it.
    std::array<std::uint8_t, 256> expected = CmosBytesOf(system.GetMachine());
    for (int i = 0; i < 16; ++i) {
        expected[static_cast<std::size_t>(0x40 + i)] = static_cast<std::uint8_t>(0xF0 + i);
        expected[static_cast<std::size_t>(0xC0 + i)] = static_cast<std::uint8_t>(0xF0 + i);
    }
    recorder.sent.clear();
    EXPECT_TRUE(io.TryWritePortBytes(writes));
    ASSERT_EQ(recorder.sent.size(), 1u);
    // All 1024 writes go in one request, at five bytes each.
    EXPECT_EQ(recorder.sent[0].input.size(), 1024u * 5);
    EXPECT_TRUE(CmosBytesOf(system.GetMachine()) == expected) << "the group did not land whole";

    // A 1025th write makes the group larger than one request can hold.
    writes.push_back({0x70, 0x40});
    recorder.sent.clear();
    EXPECT_FALSE(io.TryWritePortBytes(writes));
    EXPECT_TRUE(recorder.sent.empty()) << "a group larger than a request holds was sent";
}

// The driver's answer to a group it cut part-way and could not put back is
// noted, for the page whose write it was to tell; any other failure is not.
TEST(HardwareIoGroups, AGroupLeftHalfWrittenIsNotedOnce)
{
    // Answers every group with the error it is given.
    class GroupAnswers final : public DeviceChannel {
    public:
        explicit GroupAnswers(DeviceChannel& inner) : m_inner(inner) {}
        Handle Open(const std::string& path) override { return m_inner.Open(path); }
        void Close(Handle device) override { m_inner.Close(device); }
        bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                     std::uint32_t outputLength, std::uint32_t& bytesReturned) override
        {
            // Only grouped port writes get the scripted error; every other request, including
            // those made while the driver loads, goes through to the host.
            if (code != IOCTL_WRITE_IO_PORT_BYTES)
                return m_inner.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
            bytesReturned = 0;
            // The failure code is passed back through SetLastError; only kErrorPartialCopy is
            // expected to be noted as a half-written group.
            SetLastError(error);
            return false;
        }
        std::uint32_t error = kErrorGenFailure;

    private:
        DeviceChannel& m_inner;
    };
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    GroupAnswers answers(system.Host());
    ScopedDriverPlatform scope(DriverPlatform{&system.Host(), &system.Host(), &answers});
    HardwareIo io;
    // Takes and discards any earlier note, so the loop starts with none pending.
    hw::TakeHalfWrittenCmos();
    const PortWrite group[] = {{0x72, 0x90}, {0x73, 0x66}, {0x70, 0x3E}, {0x71, 0x12}};
    // Only kErrorPartialCopy sets the note; a general failure or access denied leaves it unset.
    for (const std::uint32_t error : {kErrorGenFailure, kErrorAccessDenied, kErrorPartialCopy}) {
        SCOPED_TRACE(error);
        answers.error = error;
        EXPECT_FALSE(io.TryWritePortBytes(group));
        EXPECT_EQ(hw::TakeHalfWrittenCmos(), error == kErrorPartialCopy);
        EXPECT_FALSE(hw::TakeHalfWrittenCmos()) << "told once";
    }
}

}  // namespace
