#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "hw/SimFixture.h"
#include "hw/clockgen/SmbusClockGens.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/PortHostSMBus.h"
#include "hw/superio/SuperIO.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/F71889.h"
#include "sim/chips/FanController.h"
#include "sim/chips/SmbusHosts.h"

namespace {

// Two threads working different chips on one SMBus host and one Super I/O:
// every transfer and index/data access runs as one hardware transaction, so
// the machine sees no interleaving.
TEST(ChipConcurrencyTest, TwoThreadsHammeringDifferentChipsLeaveNoViolations)
{
    SimFixture f;
    f.machine.GetTrace().SetRecording(false);
    auto host = sim::AttachIntelSmbusHost(f.machine);
    host->Timing().busyPolls = 3;
    auto fanDevice = sim::AttachFanController(f.machine.Smbus());
    std::vector<std::uint8_t> image(256, 0);
    image[15] = 0x90;
    image[17] = 0x10;
    sim::AttachClockChip(f.machine, image);
    sim::F71889Setup setup;
    setup.straps[1] = 0x02;
    auto chip = sim::AttachF71889(f.machine, setup);

    IntelSMBus smbus(&f.io);
    FintekF71889 superio(&f.io);
    SmbusFanController fans(&smbus, 0x5C);
    RTM880N793 clock(&smbus);

    constexpr int kRounds = 300;
    int fanErrors = 0;
    int clockErrors = 0;
    // Both fans turn at 1000 rpm at full duty and follow the duty each round
    // sets: levels 0-2 are duties 255, 191 and 127 (749 and 498 rpm).
    constexpr int kRpmAtLevel[3] = {1000, 749, 498};
    std::thread first([&] {
        for (int i = 0; i < kRounds; ++i) {
            const int expected = i == 0 ? 1000 : kRpmAtLevel[(i - 1) % 3];
            if (fans.GetFanSpeed(0x16) != expected) ++fanErrors;
            fans.SetDutyLevel(0x75, i % 3);
            if (superio.ReadFanSpeed(0xA0) != expected) ++fanErrors;
            superio.SetFanDutyLevel(0xA3, i % 3);
        }
    });
    std::thread second([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (clock.GetClock() != 200) ++clockErrors;
            if (!superio.GetGpioPinState1(1)) ++clockErrors;
            superio.SetVoltageLevel1(i % 512);
            if (superio.GetVoltageLevel1() != i % 512) ++clockErrors;
        }
    });
    first.join();
    second.join();

    EXPECT_EQ(fanErrors, 0);
    EXPECT_EQ(clockErrors, 0);
    EXPECT_EQ(host->TransfersStarted(), static_cast<std::uint32_t>(kRounds * 2 + kRounds + kRounds * 2));
    EXPECT_TRUE(f.machine.GetViolations().Empty()) << f.machine.GetViolations().List().front();
}

}  // namespace
