#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hw/HardwareLock.h"
#include "hw/SimFixture.h"
#include "hw/smbus/NVidiaSMBus.h"
#include "hw/smbus/PortHostSMBus.h"
#include "sim/chips/SmbusHosts.h"

using sim::RequestKind;

namespace {

std::shared_ptr<sim::RegisterFileDevice> AttachDevice(sim::SmbusBus& bus, std::uint8_t address)
{
    auto device = std::make_shared<sim::RegisterFileDevice>();
    bus.Attach(address, device);
    return device;
}

struct IntelBus : SimFixture {
    std::shared_ptr<sim::PiixSmbusHost> host = sim::AttachIntelSmbusHost(machine);
    IntelSMBus smbus{&io};
};

TEST(IntelSMBusTest, ByteReadWritesAddressCommandStartAndReadsData0)
{
    IntelBus bus;
    bus.host->Timing().busyPolls = 0;
    AttachDevice(bus.machine.Smbus(), 0xA0)->Reg(2) = 0x08;

    EXPECT_EQ(bus.smbus.ReadByte(0xA0, 2), 0x08);
    const std::vector<std::string> expected = {
        "R 0x400=0x00", "W 0x400<-0xFF",                   // status already clear
        "W 0x404<-0xA1", "W 0x403<-0x02", "W 0x402<-0x48",  // read address, command, start byte data
        "R 0x400=0x02",                                     // done, INUSE released by the clear
        "R 0x400=0x42",                                     // INUSE now taken: exactly done
        "R 0x405=0x08",                                     //
        "R 0x400=0x42", "W 0x400<-0xFF", "W 0x400<-0xFF",  // clear the done status
        "R 0x400=0x00", "W 0x400<-0xFF",
    };
    EXPECT_EQ(bus.machine.GetTrace().PortLines(), expected);
    EXPECT_EQ(bus.system.Clock().NowMs(), 1u);
    EXPECT_TRUE(bus.machine.GetViolations().Empty());
}

// A transfer that does not complete counts as a failed request of the
// calling thread; one that completes counts nothing.
TEST(IntelSMBusTest, ATransferThatDoesNotCompleteCountsAsFailed)
{
    IntelBus bus;
    bus.host->Timing().busyPolls = 0;
    auto device = AttachDevice(bus.machine.Smbus(), 0x5C);
    std::uint8_t value = 0;
    const std::uint64_t before = hw::FailedChipRequests();
    EXPECT_TRUE(bus.smbus.WriteByte(0x5C, 0x10, 0x33));
    EXPECT_TRUE(bus.smbus.TryReadByte(0x5C, 0x10, value));
    EXPECT_EQ(hw::FailedChipRequests(), before);
    EXPECT_FALSE(bus.smbus.WriteByte(0x66, 0x10, 0x33));  // nobody acknowledges
    EXPECT_EQ(hw::FailedChipRequests(), before + 1);
    EXPECT_FALSE(bus.smbus.TryReadByte(0x66, 0x10, value));
    EXPECT_EQ(hw::FailedChipRequests(), before + 2);
    // While chip writes fail, the write is not acknowledged and the device keeps its byte.
    bus.machine.GetFaults().FailChipWrites();
    EXPECT_FALSE(bus.smbus.WriteByte(0x5C, 0x10, 0x44));
    EXPECT_EQ(hw::FailedChipRequests(), before + 3);
    EXPECT_EQ(device->Reg(0x10), 0x33);
    EXPECT_TRUE(bus.smbus.TryReadByte(0x5C, 0x10, value));
    EXPECT_EQ(value, 0x33);
}

TEST(IntelSMBusTest, StatusNeverExactlyDoneWaitsSixteenPollsAndReadsZero)
{
    struct Case {
        const char* name;
        bool device;
        bool stuckBusy;
    };
    for (const Case c : {Case{"no device (0x44)", false, false}, Case{"stuck busy", true, true}}) {
        SCOPED_TRACE(c.name);
        IntelBus bus;
        if (c.device) AttachDevice(bus.machine.Smbus(), 0x5C)->Reg(0x10) = 0x77;
        bus.host->Timing().stuckBusy = c.stuckBusy;
        const std::uint64_t start = bus.system.Clock().NowMs();
        std::uint8_t value = 0xEE;
        EXPECT_FALSE(bus.smbus.TryReadByte(0x5C, 0x10, value));
        EXPECT_EQ(value, 0);
        EXPECT_EQ(bus.smbus.ReadByte(0x5C, 0x10), 0);
        EXPECT_FALSE(bus.smbus.WriteByte(0x5C, 0x10, 1));
        // Each transfer: 16 polls, 0+1+...+15 ms of sleeping, plus the clearing
        // rounds. A host that stays busy takes no start after the first: the
        // driver refuses a start while the host reports busy.
        const std::size_t waited = c.stuckBusy ? 1 : 3;
        std::size_t polls = 0;
        for (const auto& line : bus.machine.GetTrace().PortLines())
            if (line.rfind("R 0x400", 0) == 0) ++polls;
        EXPECT_GE(polls, waited * 16u);
        EXPECT_GE(bus.system.Clock().NowMs() - start, waited * 120u);
    }
}

TEST(IntelSMBusTest, WaitDoneGivesUpAfterSixteenPollsAndOneHundredTwentyMs)
{
    IntelBus bus;
    bus.host->Timing().stuckStatus = 0x44;
    EXPECT_FALSE(bus.smbus.WaitDone());
    EXPECT_EQ(bus.machine.GetTrace().Count(RequestKind::PortRead), 16u);
    EXPECT_EQ(bus.system.Clock().NowMs(), 120u);
}

// Clearing ends at once on 0x40 (only the in-use bit) or 0x00; any other
// status is written twice per round, with sleeps of 1, 3, 5, 7, 9 ms, for at
// most five rounds.
TEST(IntelSMBusTest, ClearStatusStopsOnInUseOrClearAndOtherwiseGivesUpAfterFiveRounds)
{
    struct Case {
        std::uint8_t status;
        int rounds;
        std::uint64_t sleptMs;
    };
    const Case cases[] = {{0x40, 0, 0}, {0x00, 0, 0}, {0x42, 5, 1 + 3 + 5 + 7 + 9}, {0x41, 5, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << int{c.status});
        IntelBus bus;
        bus.host->Timing().stuckStatus = c.status;
        bus.smbus.ClearStatus();
        char read[16];
        std::snprintf(read, sizeof read, "R 0x400=0x%02X", c.status);
        std::vector<std::string> expected;
        for (int round = 0; round < c.rounds; ++round) expected.insert(expected.end(), {read, "W 0x400<-0xFF", "W 0x400<-0xFF"});
        if (c.rounds == 0) expected = {read, "W 0x400<-0xFF"};
        EXPECT_EQ(bus.machine.GetTrace().PortLines(), expected);
        EXPECT_EQ(bus.system.Clock().NowMs(), c.sleptMs);
    }
}

TEST(IntelSMBusTest, LeftoverStatusIsClearedBeforeTheTransfer)
{
    IntelBus bus;
    bus.host->SetStatus(0x44);  // a previous user's failed transfer
    AttachDevice(bus.machine.Smbus(), 0x5C)->Reg(0x16) = 0x05;
    bus.host->Timing().busyPolls = 3;
    EXPECT_EQ(bus.smbus.ReadByte(0x5C, 0x16), 0x05);
}

TEST(IntelSMBusTest, ClockByteTransfersUseWordDataAndData1)
{
    IntelBus bus;
    auto chip = AttachDevice(bus.machine.Smbus(), 0xD2);
    chip->Reg(22) = 0x5A;
    chip->Reg(23) = 0xA5;

    // Read: the byte after the first on the wire comes back in data 1.
    EXPECT_EQ(bus.smbus.ReadClockByte(0xD2, 22), 0xA5);

    bus.machine.GetTrace().Clear();
    EXPECT_TRUE(bus.smbus.WriteClockByte(0xD2, 22, 0x3C));
    const auto lines = bus.machine.GetTrace().PortLines();
    const std::vector<std::string> setup(lines.begin() + 2, lines.begin() + 6);
    EXPECT_EQ(setup, (std::vector<std::string>{"W 0x404<-0xD2", "W 0x403<-0x16", "W 0x406<-0x3C", "W 0x402<-0x4C"}));
    for (const auto& line : lines) EXPECT_EQ(line.rfind("W 0x405", 0), std::string::npos) << line;
    // Data 0 kept what the read left there (0x5A) and went out as the first byte.
    EXPECT_EQ(chip->Reg(22), 0x5A);
    EXPECT_EQ(chip->Reg(23), 0x3C);
}

TEST(ATISMBusTest, DoneIsExactlyTwoAtBaseB00)
{
    SimFixture f;
    auto host = sim::AttachAtiSmbusHost(f.machine);
    ATISMBus smbus(&f.io);
    auto device = AttachDevice(f.machine.Smbus(), 0x5C);
    EXPECT_TRUE(smbus.WriteByte(0x5C, 0x21, 0x33));
    EXPECT_EQ(device->Reg(0x21), 0x33);
    EXPECT_EQ(smbus.ReadByte(0x5C, 0x21), 0x33);
    const auto lines = f.machine.GetTrace().PortLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "R 0xB00=0x02"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "W 0xB05<-0x33"), lines.end());

    // An Intel "done" (0x42) is not done here.
    host->Timing().stuckStatus = 0x42;
    EXPECT_EQ(smbus.ReadByte(0x5C, 0x21), 0);
}

TEST(NVidiaSMBusTest, DeviceOnlyOnTheSecondControllerIsReachedThroughItsPorts)
{
    SimFixture f;
    auto host = sim::AttachNvidiaSmbusHost(f.machine, 0x1C00, 0x1C40);
    NVidiaSMBus smbus(&f.io);
    ASSERT_TRUE(smbus.GetController(1).present);
    EXPECT_EQ(smbus.GetController(0).base, 0x1C00);
    EXPECT_EQ(smbus.GetController(1).base, 0x1C40);
    auto device = AttachDevice(host->SecondBus(), 0x5C);
    device->Reg(0x16) = 0x05;

    f.machine.GetTrace().Clear();
    EXPECT_EQ(smbus.ReadByte(0x5C, 0x16), 0x05);
    const auto lines = f.machine.GetTrace().PortLines();
    // The first controller polls 16 times and never sees a clean "done" (no acknowledge).
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("R 0x1C01=", 0) == 0; }),
              16);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "R 0x1C01=0x90"), 15);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "W 0x1C42<-0x5C"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "W 0x1C43<-0x16"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "W 0x1C40<-0x07"), lines.end());
    EXPECT_EQ(lines.back(), "R 0x1C44=0x05");

    EXPECT_TRUE(smbus.WriteByte(0x5C, 0x75, 0xBF));
    EXPECT_EQ(device->Reg(0x75), 0xBF);
    EXPECT_EQ(host->Second().Register(4), 0xBF);

    const std::uint64_t failed = hw::FailedChipRequests();
    EXPECT_FALSE(smbus.WriteByte(0x62, 0x75, 0xBF));  // nowhere: both time out
    EXPECT_EQ(smbus.ReadByte(0x62, 0x75), 0);
    EXPECT_EQ(hw::FailedChipRequests(), failed + 2) << "one for the write, one for the read";
    // While chip writes fail, the second controller's bus refuses them too.
    f.machine.GetFaults().FailChipWrites();
    EXPECT_FALSE(smbus.WriteByte(0x5C, 0x75, 0x11));
    EXPECT_EQ(device->Reg(0x75), 0xBF);
    f.machine.GetFaults().Clear();
    EXPECT_TRUE(f.machine.GetViolations().Empty());
}

TEST(NVidiaSMBusTest, ClockTransfersDoNothing)
{
    SimFixture f;
    sim::AttachNvidiaSmbusHost(f.machine);
    NVidiaSMBus smbus(&f.io);
    AttachDevice(f.machine.Smbus(), 0xD2)->Reg(5) = 9;
    f.machine.GetTrace().Clear();
    EXPECT_EQ(smbus.ReadClockByte(0xD2, 5), 0);
    EXPECT_FALSE(smbus.WriteClockByte(0xD2, 5, 1));
    EXPECT_EQ(f.machine.GetTrace().Total(), 0u);
}

TEST(NVidiaSMBusTest, ControllerWhoseBaseCannotBeReadIsAbsent)
{
    SimFixture f;
    auto host = sim::AttachNvidiaSmbusHost(f.machine, 0x1C00, 0x1C40);
    AttachDevice(host->SecondBus(), 0x5C)->Reg(1) = 0x11;
    f.machine.GetFaults().FailNext(RequestKind::PciRead, 1);  // register 0x20
    NVidiaSMBus smbus(&f.io);
    EXPECT_FALSE(smbus.GetController(0).present);
    EXPECT_TRUE(smbus.GetController(1).present);

    f.machine.GetTrace().Clear();
    EXPECT_EQ(smbus.ReadByte(0x5C, 1), 0x11);
    for (const auto& request : f.machine.GetTrace().Requests())
        EXPECT_GE(request.address, 0x1C40u) << request.ToString();
}

TEST(NVidiaSMBusTest, BaseRegistersThatGiveNoPortsLeaveTheControllerAbsent)
{
    struct Case {
        const char* name;
        std::uint32_t bar;
    };
    for (const Case c : {Case{"zero", 0x00000000}, Case{"no function (all ones)", 0xFFFFFFFF}}) {
        SCOPED_TRACE(c.name);
        SimFixture f;
        auto host = sim::AttachNvidiaSmbusHost(f.machine, 0x1C00, 0x1C40);
        sim::NvidiaSmbusFunction(f.machine).SetDword(0x20, c.bar);
        NVidiaSMBus smbus(&f.io);
        EXPECT_FALSE(smbus.GetController(0).present);
        f.machine.GetTrace().Clear();
        smbus.WriteByte(0x5C, 1, 2);
        for (const auto& request : f.machine.GetTrace().Requests())
            EXPECT_GE(request.address, 0x1C40u) << request.ToString();
    }
}

// A device gone silent (no transfer to its address acknowledged, the host's
// ports working): each host's status shows the silicon's error for it, and
// every read form gives 0 and counts one failed chip read of the calling
// thread, so a reading made of it is no reading of the board. Writes to it
// are not acknowledged. Once it answers again its reads count nothing.
TEST(SilentSlaveTest, EveryHostCountsEachReadThatDidNotCompleteAsAFailedRead)
{
    struct Host {
        const char* name;
        std::function<std::unique_ptr<SMBus>(SimFixture&)> attach;
        const char* errorStatus;  // the status poll line that shows the device's silence
        bool clockReads;          // clock-byte reads reach a chip through this host
    };
    const Host hosts[] = {
        {"Intel ICH/PCH", [](SimFixture& f) -> std::unique_ptr<SMBus> {
             sim::AttachIntelSmbusHost(f.machine);
             return std::make_unique<IntelSMBus>(&f.io);
         }, "R 0x400=0x44", true},
        {"AMD SB7xx", [](SimFixture& f) -> std::unique_ptr<SMBus> {
             sim::AttachAtiSmbusHost(f.machine);
             return std::make_unique<ATISMBus>(&f.io);
         }, "R 0xB00=0x04", true},
        {"NVIDIA MCP", [](SimFixture& f) -> std::unique_ptr<SMBus> {
             sim::AttachNvidiaSmbusHost(f.machine, 0x1C00, 0x1C40);
             return std::make_unique<NVidiaSMBus>(&f.io);
         }, "R 0x1C41=0x90", false},
    };
    struct Form {
        const char* name;
        std::function<std::uint8_t(SMBus&)> read;
        bool clock;
    };
    const Form forms[] = {
        {"ReadByte", [](SMBus& bus) { return bus.ReadByte(0x5C, 0x10); }, false},
        {"TryReadByte", [](SMBus& bus) {
             std::uint8_t value = 0xEE;
             EXPECT_FALSE(bus.TryReadByte(0x5C, 0x10, value));
             return value;
         }, false},
        {"ReadClockByte", [](SMBus& bus) { return bus.ReadClockByte(0xD2, 0x10); }, true},
        {"TryReadClockByte", [](SMBus& bus) {
             std::uint8_t value = 0xEE;
             EXPECT_FALSE(bus.TryReadClockByte(0xD2, 0x10, value));
             return value;
         }, true},
    };
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        SimFixture f;
        std::unique_ptr<SMBus> bus = host.attach(f);
        // A device that takes byte transfers, and a clock chip that takes word transfers.
        auto device = AttachDevice(f.machine.Smbus(), 0x5C);
        device->Reg(0x10) = 0x5A;
        auto clock = AttachDevice(f.machine.Smbus(), 0xD2);
        clock->Reg(0x11) = 0xA5;
        f.machine.GetFaults().SilenceSlave(0x5C);
        f.machine.GetFaults().SilenceSlave(0xD2);
        f.machine.GetTrace().Clear();
        for (const Form& form : forms) {
            SCOPED_TRACE(form.name);
            const std::uint64_t reads = hw::FailedChipReads();
            EXPECT_EQ(form.read(*bus), 0);
            EXPECT_EQ(hw::FailedChipReads(), reads + 1);
        }
        const auto lines = f.machine.GetTrace().PortLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), host.errorStatus), lines.end());
        const std::uint64_t requests = hw::FailedChipRequests();
        EXPECT_FALSE(bus->WriteByte(0x5C, 0x10, 0x33));
        EXPECT_EQ(hw::FailedChipRequests(), requests + 1);
        EXPECT_EQ(device->Reg(0x10), 0x5A);

        // Answering again: the same reads give the chips' bytes and count nothing.
        f.machine.GetFaults().Clear();
        const std::uint64_t reads = hw::FailedChipReads();
        EXPECT_EQ(bus->ReadByte(0x5C, 0x10), 0x5A);
        if (host.clockReads) {
            EXPECT_EQ(bus->ReadClockByte(0xD2, 0x10), 0xA5);
        }
        EXPECT_EQ(hw::FailedChipReads(), reads);
    }
}

TEST(SMBusConstructionTest, NullDriverIsFatal)
{
    sim::SimulatedSystem system;
    IntelSMBus intel(nullptr);
    ATISMBus ati(nullptr);
    NVidiaSMBus nvidia(nullptr);
    EXPECT_EQ(system.Host().FatalMessages(),
              (std::vector<std::string>{"Driver Occurred Error!", "Driver Occurred Error!", "Driver Occurred Error!"}));
    EXPECT_EQ(intel.ReadByte(0xA0, 0), 0);
    EXPECT_FALSE(nvidia.WriteByte(0x5C, 0, 0));
}

}  // namespace
