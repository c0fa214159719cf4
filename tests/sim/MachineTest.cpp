/*
 * Tests for the simulated machine. Its fault injector fails requests by count, by an inclusive
 * address range, or for every write that changes a chip's state, while the trace still records
 * each attempt with its outcome. MSRs can be made read-only or given a write hook. The SMBus
 * records every write to an SPD EEPROM address as a violation. The index/data watch flags an index
 * that another thread overwrites before the data access.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "sim/Machine.h"
#include "sim/SmbusBus.h"
#include "sim/Violations.h"

namespace {

TEST(Machine, FaultsFailTheNextRequestsOrAnAddressRange)
{
    sim::Machine machine;
    machine.SetMsr(0x198, 7);
    std::uint64_t value = 0;
    // The next two MSR reads fail. The third read consumes no fault and returns the stored 7.
    machine.GetFaults().FailNext(sim::RequestKind::MsrRead, 2);
    EXPECT_FALSE(machine.ReadMsr(0x198, value));
    EXPECT_FALSE(machine.ReadMsr(0x198, value));
    EXPECT_TRUE(machine.ReadMsr(0x198, value));
    EXPECT_EQ(value, 7u);

    std::uint8_t byte = 0;
    // The range is inclusive: 0x404 lies inside 0x400-0x40F and fails, while 0x410 is one past the
    // end and succeeds.
    machine.GetFaults().FailRange(sim::RequestKind::PortRead, 0x400, 0x40F);
    EXPECT_FALSE(machine.ReadPort(0x404, byte));
    EXPECT_TRUE(machine.ReadPort(0x410, byte));
    machine.GetFaults().Clear();
    EXPECT_TRUE(machine.ReadPort(0x404, byte));

    // The trace counts failed attempts too. That gives three MSR reads (two failed) and three port
    // reads (0x404 failed, then 0x410, then 0x404 after Clear).
    EXPECT_EQ(machine.GetTrace().Count(sim::RequestKind::MsrRead), 3u);
    EXPECT_EQ(machine.GetTrace().Count(sim::RequestKind::PortRead), 3u);
    const auto reads = machine.GetTrace().Of(sim::RequestKind::PortRead);
    ASSERT_EQ(reads.size(), 3u);
    // The first port read recorded is the refused read of 0x404.
    EXPECT_FALSE(reads[0].ok);
    EXPECT_TRUE(reads[1].ok);
}

// Failing chip writes: every write that would change a chip's state fails,
// every read and every port write that only selects a register goes on.
TEST(Machine, FailingChipWritesRefusesStateChangesAndKeepsReadsAndSelects)
{
    // SelectsOnly marks port 0x2E as a pure register select. FailChipWrites therefore lets writes
    // to 0x2E through, while writes to 0x2F, which change data, are refused.
    struct SelectingPorts final : sim::PortDevice {
        std::uint8_t ReadPort(std::uint16_t) override { return selected; }
        void WritePort(std::uint16_t port, std::uint8_t value) override { (port == 0x2E ? selected : data) = value; }
        bool SelectsOnly(std::uint16_t port) const override { return port == 0x2E; }
        std::uint8_t selected = 0, data = 0;
    };
    sim::Machine machine;
    auto ports = std::make_shared<SelectingPorts>();
    machine.MapPorts(0x2E, 0x2F, ports);
    machine.SetMsr(0x198, 7);
    auto pci = std::make_shared<sim::PciFunction>(0x8086, 0x3B30, 0x0C0500, 0x06);
    machine.AddPciFunction(0, 0x1F, 3, pci);
    machine.MapMemory(0xF0000, std::make_shared<sim::RamRegion>(std::vector<std::uint8_t>(16, 0xEE)));
    auto device = std::make_shared<sim::RegisterFileDevice>();
    machine.Smbus().Attach(0x5C, device);
    device->Reg(1) = 0x21;

    machine.GetFaults().FailChipWrites();
    std::uint8_t byte = 0;
    std::uint64_t msr = 0;
    const std::uint8_t one[4] = {1, 1, 1, 1};
    EXPECT_TRUE(machine.WritePort(0x2E, 0x07));
    EXPECT_FALSE(machine.WritePort(0x2F, 0x55));
    // No device is mapped at 0x80, so nothing declares the write a select, and it is refused like
    // a state change.
    EXPECT_FALSE(machine.WritePort(0x80, 0x55)) << "nothing there to select";
    EXPECT_EQ(ports->selected, 0x07);
    EXPECT_EQ(ports->data, 0);
    EXPECT_TRUE(machine.ReadPort(0x2F, byte));
    // 0xFB addresses the function added at bus 0, device 0x1F, function 3 (0x1F << 3 | 3).
    EXPECT_FALSE(machine.WritePci(0xFB, 0x40, one, 4));
    EXPECT_FALSE(machine.WriteMemory(0xF0000, one, 1, 1));
    EXPECT_FALSE(machine.WriteMsr(0x198, 9));
    EXPECT_TRUE(machine.ReadMsr(0x198, msr));
    EXPECT_EQ(msr, 7u);
    EXPECT_FALSE(machine.Smbus().WriteByteData(0x5C, 1, 0x42));
    EXPECT_TRUE(machine.Smbus().ReadByteData(0x5C, 1, byte));
    EXPECT_EQ(byte, 0x21);

    // Clear lifts the chip-write fault, and each write refused above now lands.
    machine.GetFaults().Clear();
    EXPECT_TRUE(machine.WritePort(0x2F, 0x55));
    EXPECT_TRUE(machine.WriteMsr(0x198, 9));
    EXPECT_TRUE(machine.Smbus().WriteByteData(0x5C, 1, 0x42));
    EXPECT_EQ(device->Reg(1), 0x42);
}

TEST(Machine, ReadOnlyMsrsRefuseWritesAndHooksSeeValues)
{
    sim::Machine machine;
    // With writable false, the value can still be read but WriteMsr refuses to change it.
    machine.SetMsr(0x198, 0x1234, /*writable=*/false);
    machine.SetMsr(0x199, 0);
    std::uint64_t seen = 0;
    // The hook receives each value written to 0x199.
    machine.OnMsrWrite(0x199, [&](std::uint64_t v) { seen = v; });
    EXPECT_FALSE(machine.WriteMsr(0x198, 1));
    EXPECT_TRUE(machine.WriteMsr(0x199, 0x1600));
    EXPECT_EQ(seen, 0x1600u);
    EXPECT_FALSE(machine.WriteMsr(0x1FF, 0)) << "unknown MSRs fail";
}

TEST(SmbusBus, FlagsAnyWriteToAnSpdEepromAndNaksEmptyAddresses)
{
    sim::Machine machine;
    auto eeprom = std::make_shared<sim::RegisterFileDevice>();
    // Bit 0 of the SMBus address is the read bit, so 0xA1 reaches the device attached at 0xA0.
    eeprom->Reg(2) = 0x0B;
    machine.Smbus().Attach(0xA0, eeprom);
    std::uint8_t value = 0;
    EXPECT_TRUE(machine.Smbus().ReadByteData(0xA1, 2, value)) << "the read bit does not change the device";
    EXPECT_EQ(value, 0x0B);
    // Nothing is attached at 0xA2, so the read is not answered. A read is never a violation, even
    // at an SPD address.
    EXPECT_FALSE(machine.Smbus().ReadByteData(0xA2, 2, value));
    EXPECT_TRUE(machine.GetViolations().Empty());
    // Both writes are flagged: the one to 0xA2 even though no device answers, and the one to 0xA0.
    machine.Smbus().WriteByteData(0xA2, 0, 0);
    machine.Smbus().WriteByteData(0xA0, 5, 0);
    EXPECT_EQ(machine.GetViolations().List().size(), 2u);
}

TEST(IndexDataWatch, FlagsAnIndexSelectedByAnotherThreadBeforeTheData)
{
    sim::Violations violations;
    sim::IndexDataWatch watch(violations, "CMOS");
    watch.OnIndex();
    watch.OnData();
    watch.OnIndex();
    watch.OnData();
    EXPECT_TRUE(violations.Empty()) << "index then data from one thread is fine";

    // The main thread leaves an index pending, and a second thread then writes its own index,
    // which yields exactly one violation.
    watch.OnIndex();
    std::thread other([&] { watch.OnIndex(); });
    other.join();
    EXPECT_EQ(violations.List().size(), 1u);
}

}  // namespace
