#include <gtest/gtest.h>

#include <thread>

#include "sim/Machine.h"
#include "sim/chips/F71889.h"

namespace {

struct Config {
    sim::Machine& machine;
    std::uint8_t Read(std::uint8_t reg)
    {
        std::uint8_t value = 0;
        machine.WritePort(0x4E, reg);
        machine.ReadPort(0x4F, value);
        return value;
    }
    void Write(std::uint8_t reg, std::uint8_t value)
    {
        machine.WritePort(0x4E, reg);
        machine.WritePort(0x4F, value);
    }
    void Enter()
    {
        machine.WritePort(0x4E, 0x87);
        machine.WritePort(0x4E, 0x87);
    }
};

TEST(F71889ModelTest, ConfigurationRegistersOnlyInConfigurationMode)
{
    sim::Machine machine;
    auto chip = sim::AttachF71889(machine);
    Config config{machine};
    EXPECT_EQ(config.Read(0x20), 0xFF);
    config.Write(0x07, 0x06);
    EXPECT_EQ(chip->SelectedDevice(), 0);

    machine.WritePort(0x4E, 0x87);
    EXPECT_FALSE(chip->InConfigMode());  // one key is not enough
    config.Enter();
    EXPECT_EQ(config.Read(0x20), 0x07);
    EXPECT_EQ(config.Read(0x21), 0x23);
    EXPECT_EQ(config.Read(0x23), 0x19);
    config.Write(0x07, 0x04);
    EXPECT_EQ(config.Read(0x60), 0x0A);
    EXPECT_EQ(config.Read(0x61), 0x00);
    machine.WritePort(0x4E, 0xAA);
    EXPECT_EQ(config.Read(0x60), 0xFF);
    EXPECT_TRUE(machine.GetViolations().Empty());
}

// While chip writes fail, what only selects goes on: the keys, the register
// index and the logical-device select (reads then come from the device asked
// for, whichever was selected before); a write to a device's register does
// not land, nor does a select written outside the configuration mode.
TEST(F71889ModelTest, WhileChipWritesFailTheDeviceSelectGoesOnAndRegisterWritesDoNot)
{
    sim::Machine machine;
    auto chip = sim::AttachF71889(machine);
    Config config{machine};
    config.Enter();
    config.Write(0x07, 0x06);
    machine.GetFaults().FailChipWrites();
    machine.WritePort(0x4E, 0x07);
    EXPECT_TRUE(machine.WritePort(0x4F, 0x04));
    EXPECT_EQ(chip->SelectedDevice(), 0x04);
    EXPECT_EQ(config.Read(0x60), 0x0A);  // the monitor's base, not the GPIO device's register
    machine.WritePort(0x4E, 0x60);
    EXPECT_FALSE(machine.WritePort(0x4F, 0x0C));
    EXPECT_EQ(chip->ConfigRegister(0x04, 0x60), 0x0A);
    machine.WritePort(0x4E, 0x07);
    machine.WritePort(0x4E, 0xAA);
    EXPECT_FALSE(machine.WritePort(0x4F, 0x06)) << "outside the configuration mode nothing is selected";
    EXPECT_EQ(chip->SelectedDevice(), 0x04);
    machine.GetFaults().Clear();
    EXPECT_TRUE(machine.GetViolations().Empty());
}

TEST(F71889ModelTest, PinStatusFollowsOutputOrStrap)
{
    sim::Machine machine;
    sim::F71889Setup setup;
    setup.straps[7] = 0b1010'0000;
    auto chip = sim::AttachF71889(machine, setup);
    Config config{machine};
    config.Enter();
    config.Write(0x07, 0x06);
    EXPECT_EQ(config.Read(0xF2), 0b1010'0000);
    config.Write(0xF0, 0x0F);  // low nibble driven
    config.Write(0xF1, 0x05);
    EXPECT_EQ(config.Read(0xF2), 0b1010'0101);
    config.Write(0xF2, 0x00);  // pin status is read-only (and no board writes it)
    EXPECT_EQ(config.Read(0xF2), 0b1010'0101);
    EXPECT_EQ(machine.GetViolations().List().size(), 1u);
}

TEST(F71889ModelTest, WritesOutsideTheBoardRegistersAreFlagged)
{
    sim::Machine machine;
    auto chip = sim::AttachF71889(machine);
    Config config{machine};
    config.Enter();
    config.Write(0x07, 0x04);
    config.Write(0x60, 0x03);  // moving the monitor
    std::uint8_t value = 0;
    machine.WritePort(0x0A05, 0x96);  // fan mode register
    machine.WritePort(0x0A06, 0x00);
    machine.WritePort(0x0A05, 0xA3);  // a duty: fine
    machine.WritePort(0x0A06, 0x80);
    machine.WritePort(0x0A05, 0xA3);
    machine.ReadPort(0x0A06, value);
    EXPECT_EQ(value, 0x80);
    EXPECT_EQ(machine.GetViolations().List().size(), 2u);
}

TEST(F71889ModelTest, IndexDataPairsInterleavedByTwoThreadsAreFlagged)
{
    sim::Machine machine;
    sim::AttachF71889(machine);
    std::thread([&] { machine.WritePort(0x0A05, 0x72); }).join();
    std::thread([&] { machine.WritePort(0x0A05, 0x76); }).join();
    EXPECT_EQ(machine.GetViolations().List().size(), 1u);
}

}  // namespace
