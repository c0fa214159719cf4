/*
 * Tests for the simulated SMBus host controllers and a clock chip, driven through port reads and
 * writes on a simulated machine. The hosts covered are the Intel host at 0x400 with its in-use
 * semaphore, the SB7xx host at 0xB00 without one, and NVIDIA's pair of controllers. A host latches
 * the slave, direction, command and kind when a transfer starts, and stays busy for
 * Timing().busyPolls status reads before reporting the result. It records violations for starts no
 * board makes, SPD writes, starts while one is in flight, and access from another thread before
 * the owner's transfer is over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/Machine.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/SmbusHosts.h"

namespace {

// Each access is expected to succeed, so a refused port access fails the test at the line that
// made it.
struct Ports {
    sim::Machine& machine;
    std::uint8_t In(std::uint16_t port)
    {
        std::uint8_t value = 0;
        EXPECT_TRUE(machine.ReadPort(port, value));
        return value;
    }
    void Out(std::uint16_t port, std::uint8_t value) { EXPECT_TRUE(machine.WritePort(port, value)); }
};

TEST(PiixSmbusHostTest, IntelInUseIsSetByAStatusReadAndReleasedByWritingIt)
{
    sim::Machine machine;
    auto host = sim::AttachIntelSmbusHost(machine);
    Ports io{machine};
    // The first status read returns 0x00 but takes the in-use bit 0x40, so the second read sees
    // it. Writing 0x40 back releases it.
    EXPECT_EQ(io.In(0x400), 0x00);
    EXPECT_EQ(io.In(0x400), 0x40);  // the first read took the semaphore
    io.Out(0x400, 0x40);
    EXPECT_EQ(io.In(0x400), 0x00);

    // A finished byte-data read with nothing at the address: device error.
    host->Timing().busyPolls = 2;
    // This sets up a byte-data start (0x48) reading slave 0x50, since the read bit is set in 0x51,
    // at command 0.
    io.Out(0x404, 0x51);
    io.Out(0x403, 0x00);
    io.Out(0x402, 0x48);
    // With busyPolls 2, exactly two status reads show busy (bit 0x01) before the result appears.
    EXPECT_EQ(io.In(0x400), 0x41);  // busy, in use
    EXPECT_EQ(io.In(0x400), 0x41);
    // No device answers at 0x50, so the finished transfer reports a device error (0x04) alongside
    // in-use.
    EXPECT_EQ(io.In(0x400), 0x44);  // in use | device error
    io.Out(0x400, 0x04);            // write-1-to-clear only the error bit
    EXPECT_EQ(io.In(0x400), 0x40);
    EXPECT_EQ(host->TransfersStarted(), 1u);
}

TEST(PiixSmbusHostTest, Sb7xxHasNoSemaphoreAndDoesWordTransfers)
{
    sim::Machine machine;
    auto host = sim::AttachAtiSmbusHost(machine);
    // With busyPolls 0, the first status read already shows the transfer done.
    host->Timing().busyPolls = 0;
    auto device = std::make_shared<sim::RegisterFileDevice>();
    machine.Smbus().Attach(0x60, device);
    Ports io{machine};
    io.Out(0xB04, 0x60);
    io.Out(0xB03, 0x10);
    io.Out(0xB05, 0x34);
    io.Out(0xB06, 0x12);
    // Start 0x4C is a word-data write: low byte 0x34 goes to register 0x10, and high byte 0x12
    // goes to 0x11.
    io.Out(0xB02, 0x4C);
    EXPECT_EQ(io.In(0xB00), 0x02);
    EXPECT_EQ(device->Reg(0x10), 0x34);
    EXPECT_EQ(device->Reg(0x11), 0x12);
    // All status bits are write-1-to-clear, so 0xFF leaves 0x00.
    io.Out(0xB00, 0xFF);
    EXPECT_EQ(io.In(0xB00), 0x00);
}

TEST(PiixSmbusHostTest, TransferStartedWhileOneIsInFlightIsFlagged)
{
    sim::Machine machine;
    auto host = sim::AttachIntelSmbusHost(machine);
    // Five busy polls keep the first transfer in flight, so the second start at 0x402 arrives
    // while it still runs.
    host->Timing().busyPolls = 5;
    Ports io{machine};
    io.Out(0x404, 0x5C);
    io.Out(0x402, 0x48);
    EXPECT_TRUE(machine.GetViolations().Empty());
    io.Out(0x402, 0x48);
    ASSERT_EQ(machine.GetViolations().List().size(), 1u);
    EXPECT_NE(machine.GetViolations().List()[0].find("in flight"), std::string::npos);
}

TEST(PiixSmbusHostTest, AnotherThreadTouchingTheHostDuringATransferIsFlagged)
{
    sim::Machine machine;
    sim::AttachIntelSmbusHost(machine);
    Ports io{machine};
    // Setup writes from a single thread raise nothing. A later write from a different thread, made
    // while that setup is outstanding, is the one violation.
    std::thread([&] {
        io.Out(0x404, 0xA1);
        io.Out(0x403, 0x00);
    }).join();
    EXPECT_TRUE(machine.GetViolations().Empty());
    std::thread([&] { io.Out(0x404, 0x5D); }).join();
    EXPECT_EQ(machine.GetViolations().List().size(), 1u);
}

TEST(PiixSmbusHostTest, SpdWriteThroughTheHostIsFlagged)
{
    sim::Machine machine;
    auto host = sim::AttachIntelSmbusHost(machine);
    host->Timing().busyPolls = 0;
    machine.Smbus().Attach(0xA2, std::make_shared<sim::RegisterFileDevice>());
    Ports io{machine};
    io.Out(0x404, 0xA2);
    io.Out(0x403, 0x00);
    io.Out(0x405, 0x00);
    // With busyPolls 0, the write runs at once and yields two flags in order: the unusual start
    // first, then the SPD write.
    io.Out(0x402, 0x48);
    // A transfer no board makes, which the silicon runs.
    const auto& flagged = machine.GetViolations().List();
    ASSERT_EQ(flagged.size(), 2u);
    EXPECT_EQ(flagged[0], "Intel SMBus host 0x0400: a transfer no board makes here: start 0x48 writing slave 0xA2");
    EXPECT_NE(flagged[1].find("SPD"), std::string::npos);
}

// The hosts take the slave, the direction, the command and the kind when the
// transfer starts, as the silicon does: writes to those registers while it
// runs change nothing of it. And a start the boards never make (its kind, or
// its slave in its direction) is flagged.
TEST(SmbusHostStartTest, AddressCommandAndKindAreTakenAtTheStart)
{
    struct Case {
        const char* name;
        bool nvidia;
        std::vector<std::pair<std::uint16_t, std::uint8_t>> afterStart;  // offset, value
    };
    const Case cases[] = {
        {"Intel: the address rewritten to an SPD module's", false, {{4, 0xA0}}},
        {"Intel: the command and the direction", false, {{3, 0x55}, {4, 0x5D}}},
        {"Intel: the kind (word data), no start", false, {{2, 0x0C}}},
        {"NVIDIA: the address rewritten to an SPD module's", true, {{2, 0xA0}}},
        {"NVIDIA: the command", true, {{3, 0x55}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Machine machine;
        // Register offsets differ by host. NVIDIA uses protocol/start +0, status +1, address +2,
        // command +3 and data +4. Intel uses status +0, start +2, command +3, address +4 and data
        // +5.
        const std::uint16_t base = c.nvidia ? 0x1C00 : 0x400;
        std::shared_ptr<sim::SmbusHostModel> host;
        if (c.nvidia) {
            auto nvidia = sim::AttachNvidiaSmbusHost(machine);
            // This aliasing shared_ptr shares ownership of the whole NVIDIA host while pointing at
            // its first controller, keeping the controller alive.
            host = std::shared_ptr<sim::SmbusHostModel>(nvidia, &nvidia->First());
        } else {
            host = sim::AttachIntelSmbusHost(machine);
        }
        // Three busy polls keep the transfer running while the afterStart writes happen. The four
        // status polls below then cover the busy reads and the finish.
        host->Timing().busyPolls = 3;
        auto fan = std::make_shared<sim::RegisterFileDevice>();
        auto spd = std::make_shared<sim::RegisterFileDevice>();
        machine.Smbus().Attach(0x5C, fan);
        machine.Smbus().Attach(0xA0, spd);
        Ports io{machine};
        // A byte-data write of 0x21 to the fan controller's register 0x03.
        if (c.nvidia) {
            io.Out(base + 2, 0x5C);
            io.Out(base + 3, 0x03);
            io.Out(base + 4, 0x21);
            io.Out(base + 0, 0x06);
        } else {
            io.Out(base + 4, 0x5C);
            io.Out(base + 3, 0x03);
            io.Out(base + 5, 0x21);
            io.Out(base + 2, 0x48);
        }
        for (const auto& [offset, value] : c.afterStart) io.Out(static_cast<std::uint16_t>(base + offset), value);
        for (int poll = 0; poll < 4; ++poll) io.In(static_cast<std::uint16_t>(base + (c.nvidia ? 1 : 0)));
        // Exactly one write reaches the fan controller, with the values latched at the start, and
        // none reaches the SPD module. Rewriting registers mid-transfer is not itself flagged.
        EXPECT_EQ(fan->Writes(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0x03, 0x21}}));
        EXPECT_TRUE(spd->Writes().empty());
        EXPECT_EQ(machine.GetViolations().List(), std::vector<std::string>{});
    }

    // Starts no board makes: a kind (process call, block, a word on NVIDIA),
    // or a slave in a direction.
    const struct {
        bool nvidia;
        std::uint8_t address;
        std::uint8_t start;
        const char* flag;
    } starts[] = {
        {false, 0xA1, 0x50, "Intel SMBus host 0x0400: a transfer no board makes here: start 0x50 reading slave 0xA0"},
        {false, 0xA1, 0x54, "Intel SMBus host 0x0400: a transfer no board makes here: start 0x54 reading slave 0xA0"},
        {false, 0x5C, 0x4C, "Intel SMBus host 0x0400: a transfer no board makes here: start 0x4C writing slave 0x5C"},
        {false, 0xD3, 0x48, "Intel SMBus host 0x0400: a transfer no board makes here: start 0x48 reading slave 0xD2"},
        {false, 0xD9, 0x48, "Intel SMBus host 0x0400: a transfer no board makes here: start 0x48 reading slave 0xD8"},
        {true, 0x5C, 0x08, "NVIDIA SMBus host 0x1C00: a transfer no board makes here: start 0x08 writing slave 0x5C"},
        {true, 0xA0, 0x06, "NVIDIA SMBus host 0x1C00: a transfer no board makes here: start 0x06 writing slave 0xA0"},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.flag);
        sim::Machine machine;
        if (s.nvidia) {
            sim::AttachNvidiaSmbusHost(machine);
        } else {
            sim::AttachIntelSmbusHost(machine);
        }
        Ports io{machine};
        // The read bit is shown stripped in the flag: 0xA1 is reported as "reading slave 0xA0".
        io.Out(s.nvidia ? 0x1C02 : 0x404, s.address);
        io.Out(s.nvidia ? 0x1C00 : 0x402, s.start);
        const auto& flagged = machine.GetViolations().List();
        // Only the first violation is compared. An empty list compares as an empty string and
        // fails.
        EXPECT_EQ(flagged.empty() ? std::string() : flagged[0], s.flag);
    }
}

TEST(NvidiaSmbusHostTest, ControllersServeTheirOwnBusesAndPublishTheirBases)
{
    sim::Machine machine;
    // The two controllers are placed at 0x4C00 and 0x4C40. The device hangs only on the second
    // controller's bus.
    auto host = sim::AttachNvidiaSmbusHost(machine, 0x4C00, 0x4C40);
    host->First().Timing().busyPolls = 0;
    host->Second().Timing().busyPolls = 0;
    auto device = std::make_shared<sim::RegisterFileDevice>();
    device->Reg(3) = 0x99;
    host->SecondBus().Attach(0x5C, device);

    std::uint8_t bar[4] = {};
    ASSERT_TRUE(machine.ReadPci(9, 0x24, bar, 4));
    // Config register 0x24 of the function at address 9 holds the second base, 0x4C40, with bit 0
    // set, the PCI mark of an I/O-space BAR.
    EXPECT_EQ(bar[0] | bar[1] << 8, 0x4C41);

    Ports io{machine};
    // Both controllers start the same byte-data read (protocol 0x07) of register 3 at slave 0x5C.
    for (std::uint16_t base : {0x4C00, 0x4C40}) {
        io.Out(base + 2, 0x5C);
        io.Out(base + 3, 0x03);
        io.Out(base + 0, 0x07);
    }
    // Status 0x90 is done plus the no-acknowledge bit 0x10. The second bus answers with 0x80 and
    // returns register 3's 0x99 at data offset +4.
    EXPECT_EQ(io.In(0x4C01), 0x90);  // no acknowledge on the first bus
    EXPECT_EQ(io.In(0x4C41), 0x80);
    EXPECT_EQ(io.In(0x4C44), 0x99);
}

// Runs fn on a thread of its own and waits for it.
template <typename Fn>
void OnAnotherThread(Fn fn)
{
    std::thread(fn).join();
}

// The device sits at 0x5C on the first controller's bus. SetUp writes address, command 0x03 and
// data 0x21, then the protocol byte, which starts the transfer.
struct NvidiaBus {
    sim::Machine machine;
    std::shared_ptr<sim::NvidiaSmbusHost> host = sim::AttachNvidiaSmbusHost(machine);
    std::shared_ptr<sim::RegisterFileDevice> device = std::make_shared<sim::RegisterFileDevice>();
    Ports io{machine};
    NvidiaBus() { machine.Smbus().Attach(0x5C, device); }
    void SetUp(std::uint8_t address, std::uint8_t protocol)
    {
        io.Out(0x1C02, address);
        io.Out(0x1C03, 0x03);
        io.Out(0x1C04, 0x21);
        io.Out(0x1C00, protocol);
    }
    std::vector<std::string> Flags() { return machine.GetViolations().List(); }
};

TEST(NvidiaSmbusHostTest, TransfersOfDifferentThreadsOneAfterTheOtherAreNoInterleave)
{
    // Writes, reads and unanswered reads: each is over once its thread has
    // seen it done (and fetched a read's data), with no status written.
    struct Case {
        const char* what;
        std::uint8_t address;
        std::uint8_t protocol;
        std::uint8_t status;
        bool fetch;
    };
    for (const Case& c : {Case{"write", 0x5C, 0x06, 0x80, false}, Case{"read", 0x5C, 0x07, 0x80, true},
                          Case{"read nobody answers", 0x62, 0x07, 0x90, false}}) {
        SCOPED_TRACE(c.what);
        NvidiaBus bus;
        // Each turn runs a full transfer on a fresh thread and finishes it before the next thread
        // starts. Three transfers start, and no interleave is flagged.
        for (int turn = 0; turn < 3; ++turn)
            OnAnotherThread([&] {
                bus.SetUp(c.address, c.protocol);
                EXPECT_EQ(bus.io.In(0x1C01), 0x00);  // busy for one poll
                // An unanswered read (0x62) ends in 0x90, and it is over without a data fetch.
                EXPECT_EQ(bus.io.In(0x1C01), c.status);
                if (c.fetch) bus.io.In(0x1C04);
            });
        EXPECT_EQ(bus.Flags(), std::vector<std::string>{});
        EXPECT_EQ(bus.host->First().TransfersStarted(), 3u);
    }
}

TEST(NvidiaSmbusHostTest, EveryInterleaveIsFlaggedIncludingOneBeforeAReadsDataIsFetched)
{
    NvidiaBus bus;
    const std::string flag = "NVIDIA SMBus host 0x1C00: registers accessed by thread ";
    bus.SetUp(0x5C, 0x07);
    OnAnotherThread([&] {
        // Two polls from the intruding thread count as one interleave, not two.
        bus.io.In(0x1C01);  // polling another thread's transfer
        bus.io.In(0x1C01);
    });
    ASSERT_EQ(bus.Flags().size(), 1u);
    // rfind with position 0 checks that the flag begins with the expected prefix.
    EXPECT_EQ(bus.Flags()[0].rfind(flag, 0), 0u) << bus.Flags()[0];
    // The owner goes on; another intrusion is a second interleave.
    EXPECT_EQ(bus.io.In(0x1C01), 0x80);
    OnAnotherThread([&] { bus.io.Out(0x1C02, 0x5C); });
    EXPECT_EQ(bus.Flags().size(), 2u);
    // The data of the owner's read is still to be fetched.
    bus.io.In(0x1C04);
    OnAnotherThread([&] {
        bus.SetUp(0x5C, 0x06);
        bus.io.In(0x1C01);
        bus.io.In(0x1C01);
    });
    EXPECT_EQ(bus.Flags().size(), 2u);
}

TEST(ClockChipDeviceTest, SpeaksBlockTransfersOnly)
{
    sim::Machine machine;
    std::vector<std::uint8_t> image(256, 0);
    image[22] = 0x0C;
    image[23] = 0x77;
    auto chip = sim::AttachClockChip(machine, image);
    std::uint8_t byte = 0;
    // Byte-data transfers to the clock chip at 0xD2 are refused in both directions.
    EXPECT_FALSE(machine.Smbus().ReadByteData(0xD2, 22, byte));
    EXPECT_FALSE(machine.Smbus().WriteByteData(0xD2, 22, 1));

    std::uint16_t word = 0;
    ASSERT_TRUE(machine.Smbus().ReadWordData(0xD2, 22, word));
    // The word read returns the block's byte count 0x20 in the low byte and register 22 (0x0C) in
    // the high byte.
    EXPECT_EQ(word, 0x0C20);  // byte count first, then register 22
    // The low byte 0x01 is the block's count, and the high byte 0x55 lands in register 22.
    // Register 23 keeps 0x77, and WriteCounts records the single count 0x01.
    ASSERT_TRUE(machine.Smbus().WriteWordData(0xD2, 22, 0x5501));
    EXPECT_EQ(chip->Reg(22), 0x55);
    EXPECT_EQ(chip->Reg(23), 0x77);
    EXPECT_EQ(chip->WriteCounts(), std::vector<std::uint8_t>{0x01});
}

}  // namespace
