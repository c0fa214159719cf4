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
    // In the configuration mode with a logical device selected.
    void EnterDevice(std::uint8_t device)
    {
        Enter();
        Write(0x07, device);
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
// index, the logical-device select and the monitor's index; every write to a
// register does not land, nor does a select written outside the configuration
// mode. Each row starts in the configuration mode with the GPIO device (6)
// selected, as an earlier access would leave it.
TEST(F71889ModelTest, WhileChipWritesFailOnlyTheSelectsGoOn)
{
    struct Row {
        const char* what;
        bool leaveConfigFirst;
        std::uint8_t index;  // written to the index port first (0: none)
        std::uint16_t port;
        std::uint8_t value;
        bool goesOn;
        std::uint8_t deviceAfter;
    };
    const Row rows[] = {
        {"a configuration key", false, 0, 0x4E, 0x87, true, 0x06},
        {"a register index", false, 0, 0x4E, 0x60, true, 0x06},
        {"the logical-device select", false, 0x07, 0x4F, 0x04, true, 0x04},
        {"a device register", false, 0x60, 0x4F, 0x0C, false, 0x06},
        {"a global register", false, 0x26, 0x4F, 0x01, false, 0x06},
        {"the device select outside the configuration mode", true, 0x07, 0x4F, 0x04, false, 0x06},
        {"the monitor's index", false, 0, 0x0A05, 0x96, true, 0x06},
        {"a monitor register", false, 0, 0x0A06, 0x00, false, 0x06},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sim::Machine machine;
        auto chip = sim::AttachF71889(machine);
        Config config{machine};
        config.EnterDevice(0x06);
        const std::uint8_t gpioRegister = config.Read(0x60);
        const std::uint8_t global = config.Read(0x26);
        machine.GetFaults().FailChipWrites();
        if (row.leaveConfigFirst) machine.WritePort(0x4E, 0xAA);
        if (row.index) machine.WritePort(0x4E, row.index);
        EXPECT_EQ(machine.WritePort(row.port, row.value), row.goesOn);
        EXPECT_EQ(chip->SelectedDevice(), row.deviceAfter);
        EXPECT_EQ(chip->ConfigRegister(0x06, 0x60), gpioRegister);
        EXPECT_EQ(chip->ConfigRegister(0x00, 0x26), global);
        machine.GetFaults().Clear();
        // A reading afterwards comes from the device selected.
        if (!row.leaveConfigFirst) {
            config.EnterDevice(row.deviceAfter);
            EXPECT_EQ(config.Read(0x60), row.deviceAfter == 0x04 ? 0x0A : gpioRegister);
        }
        EXPECT_TRUE(machine.GetViolations().Empty());
    }
}

TEST(F71889ModelTest, PinStatusFollowsOutputOrStrap)
{
    sim::Machine machine;
    sim::F71889Setup setup;
    setup.straps[7] = 0b1010'0000;
    auto chip = sim::AttachF71889(machine, setup);
    Config config{machine};
    config.EnterDevice(0x06);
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
    config.EnterDevice(0x04);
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
