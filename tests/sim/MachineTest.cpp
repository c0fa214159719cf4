#include <gtest/gtest.h>

#include <thread>

#include "sim/Machine.h"
#include "sim/SmbusBus.h"
#include "sim/Violations.h"

namespace {

TEST(Machine, FaultsFailTheNextRequestsOrAnAddressRange)
{
    sim::Machine machine;
    machine.SetMsr(0x198, 7);
    std::uint64_t value = 0;
    machine.GetFaults().FailNext(sim::RequestKind::MsrRead, 2);
    EXPECT_FALSE(machine.ReadMsr(0x198, value));
    EXPECT_FALSE(machine.ReadMsr(0x198, value));
    EXPECT_TRUE(machine.ReadMsr(0x198, value));
    EXPECT_EQ(value, 7u);

    std::uint8_t byte = 0;
    machine.GetFaults().FailRange(sim::RequestKind::PortRead, 0x400, 0x40F);
    EXPECT_FALSE(machine.ReadPort(0x404, byte));
    EXPECT_TRUE(machine.ReadPort(0x410, byte));
    machine.GetFaults().Clear();
    EXPECT_TRUE(machine.ReadPort(0x404, byte));

    EXPECT_EQ(machine.GetTrace().Count(sim::RequestKind::MsrRead), 3u);
    EXPECT_EQ(machine.GetTrace().Count(sim::RequestKind::PortRead), 3u);
    const auto reads = machine.GetTrace().Of(sim::RequestKind::PortRead);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_FALSE(reads[0].ok);
    EXPECT_TRUE(reads[1].ok);
}

TEST(Machine, ReadOnlyMsrsRefuseWritesAndHooksSeeValues)
{
    sim::Machine machine;
    machine.SetMsr(0x198, 0x1234, /*writable=*/false);
    machine.SetMsr(0x199, 0);
    std::uint64_t seen = 0;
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
    eeprom->Reg(2) = 0x0B;
    machine.Smbus().Attach(0xA0, eeprom);
    std::uint8_t value = 0;
    EXPECT_TRUE(machine.Smbus().ReadByteData(0xA1, 2, value)) << "the read bit does not change the device";
    EXPECT_EQ(value, 0x0B);
    EXPECT_FALSE(machine.Smbus().ReadByteData(0xA2, 2, value));
    EXPECT_TRUE(machine.GetViolations().Empty());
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

    watch.OnIndex();
    std::thread other([&] { watch.OnIndex(); });
    other.join();
    EXPECT_EQ(violations.List().size(), 1u);
}

}  // namespace
