/*
 * Checks SmbusFanController against a simulated fan-controller register file at address 0x5C on a
 * simulated Intel SMBus host. It covers fan speed from a pair of count registers, duty levels
 * written as PWM bytes, and the null-bus fatal path.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hw/SimFixture.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/PortHostSMBus.h"
#include "sim/chips/FanController.h"
#include "sim/chips/SmbusHosts.h"

namespace {

struct FanBoard : SimFixture {
    std::shared_ptr<sim::PiixSmbusHost> host = sim::AttachIntelSmbusHost(machine);
    IntelSMBus smbus{&io};
    std::shared_ptr<sim::RegisterFileDevice> device = sim::AttachFanController(machine.Smbus());
    SmbusFanController fans{&smbus, 0x5C};
};

TEST(SmbusFanControllerTest, FanSpeedFromTheCountPair)
{
    FanBoard board;
    struct Case {
        std::uint8_t high, low;
        int rpm;
    };
    // Speed is 1500000 divided by the count held in the register and the next one: 0x05DC = 1500
    // gives 1000 rpm and 0x1000 = 4096 gives 366. A zero count, a high byte of 0x0F or a low byte
    // of 0xFF reads as 0.
    for (const Case c : {Case{0x0F, 0x00, 0}, Case{0x0F, 0xDC, 0}, Case{0x05, 0xFF, 0}, Case{0x00, 0x00, 0},
                         Case{0x05, 0xDC, 1000}, Case{0x00, 0x01, 1500000}, Case{0x10, 0x00, 366}}) {
        SCOPED_TRACE(c.rpm);
        board.device->Reg(0x18) = c.high;
        board.device->Reg(0x19) = c.low;
        EXPECT_EQ(board.fans.GetFanSpeed(0x18), c.rpm);
    }
    EXPECT_EQ(board.fans.GetFanSpeed(0x16), 1000);  // the power-on count
    EXPECT_EQ(board.fans.ReadRegister(0x75), 0xFF);

    board.host->Timing().stuckStatus = 0x44;  // reads time out: 0 rpm
    EXPECT_EQ(board.fans.GetFanSpeed(0x16), 0);
}

TEST(SmbusFanControllerTest, DutyLevelsAndOutOfRangeLevels)
{
    FanBoard board;
    const std::uint8_t expected[] = {255, 191, 127};
    // Levels 0, 1 and 2 map to duty bytes 255, 191 and 127, and any other level is ignored without
    // a bus write.
    for (int level = 0; level < 3; ++level) {
        board.fans.SetDutyLevel(0x85, level);
        EXPECT_EQ(board.device->Reg(0x85), expected[level]);
    }
    const auto writes = board.device->Writes().size();
    board.fans.SetDutyLevel(0x85, 3);
    board.fans.SetDutyLevel(0x85, -1);
    EXPECT_EQ(board.device->Writes().size(), writes);
}

TEST(SmbusFanControllerTest, NullSmbusIsFatal)
{
    sim::SimulatedSystem system;
    SmbusFanController fans(nullptr, 0x5C);
    EXPECT_EQ(system.Host().FatalMessages(), std::vector<std::string>{"SMBus Occurred Error!"});
    EXPECT_EQ(fans.GetFanSpeed(0x16), 0);
}

}  // namespace
