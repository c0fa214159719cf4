/*
 * Drives the F71889 Super I/O driver against a simulated chip, checking both the chip's registers
 * and the trace of port accesses, written as W port<-value and R port=value lines. SuperIoBoard
 * attaches the chip, constructs the driver on io and clears the trace, so Lines and Wrote see only
 * accesses made after construction. Construction leaves the chip in configuration mode with
 * logical device 4 selected and the monitor ports found. The voltage-level calls rely on that mode
 * still being entered, while GPIO output writes and pin reads enter it again by themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hw/SimFixture.h"
#include "hw/superio/SuperIO.h"
#include "platform/driver/AccessList.h"
#include "sim/chips/F71889.h"

namespace {

struct SuperIoBoard : SimFixture {
    std::shared_ptr<sim::F71889> chip;
    std::unique_ptr<FintekF71889> superio;

    explicit SuperIoBoard(sim::F71889Setup setup = {})
        : chip(sim::AttachF71889(machine, setup)), superio(std::make_unique<FintekF71889>(&io))
    {
        // Cleared after construction so that the probing sequence checked in the first test does
        // not show up in Lines.
        machine.GetTrace().Clear();
    }
    std::vector<std::string> Lines() { return machine.GetTrace().PortLines(); }
    // True if the line occurs anywhere in the trace since the last clear.
    bool Wrote(const std::string& line)
    {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST(FintekF71889Test, ConstructionEntersConfigurationAndFindsTheMonitorPorts)
{
    struct Case {
        std::uint16_t base;
        std::uint16_t index;
    };
    // The index port is the base read from the chip plus 5, and the data port is the next one:
    // 0x02FE gives 0x0203 and 0x0204.
    for (const Case c : {Case{0x0A00, 0x0A05}, Case{0x02FE, 0x0203}, Case{0x0290, 0x0295}}) {
        SCOPED_TRACE(c.base);
        sim::SimulatedSystem system;
        HardwareIo io;
        sim::F71889Setup setup;
        setup.monitorBase = c.base;
        auto chip = sim::AttachF71889(system.GetMachine(), setup);
        system.GetMachine().GetTrace().Clear();
        FintekF71889 superio(&io);
        EXPECT_EQ(superio.IndexPort(), c.index);
        EXPECT_EQ(superio.DataPort(), c.index + 1);
        EXPECT_TRUE(chip->InConfigMode());
        EXPECT_EQ(chip->SelectedDevice(), 4);
        char high[24], low[24];
        std::snprintf(high, sizeof high, "R 0x04F=0x%02X", c.base >> 8);
        std::snprintf(low, sizeof low, "R 0x04F=0x%02X", c.base & 0xFF);
        // The sequence writes the same byte twice to port 0x4E and selects logical device 4
        // through index 0x07. It then reads the base's high byte at index 0x60 and its low byte at
        // index 0x61, both through port 0x4F.
        const std::vector<std::string> expected = {"W 0x04E<-0x87", "W 0x04E<-0x87", "W 0x04E<-0x07", "W 0x04F<-0x04",
                                                   "W 0x04E<-0x60", high,            "W 0x04E<-0x61", low};
        EXPECT_EQ(system.GetMachine().GetTrace().PortLines(), expected);
    }
}

TEST(FintekF71889Test, MonitorReadings)
{
    SuperIoBoard board;
    struct FanCase {
        std::uint8_t high, low;
        int rpm;
    };
    // The two bytes form a count, and rpm is 1500000 / count, truncated: 0x05DC = 1500 gives 1000
    // and 0x0FFE = 4094 gives 366. A count of 0 and 0x0FFF both give 0.
    for (const FanCase c : {FanCase{0x0F, 0xFF, 0}, FanCase{0x05, 0xDC, 1000}, FanCase{0x00, 0x00, 0},
                            FanCase{0x0F, 0xFE, 366}, FanCase{0x00, 0xFF, 5882}, FanCase{0x00, 0x01, 1500000}}) {
        SCOPED_TRACE(c.rpm);
        board.chip->Monitor(0xB0) = c.high;
        board.chip->Monitor(0xB1) = c.low;
        EXPECT_EQ(board.superio->ReadFanSpeed(0xB0), c.rpm);
    }
    board.chip->Monitor(0x21) = 0x96;
    // 0x96 is 150 counts and reads as 1200, which is 8 per count.
    EXPECT_EQ(board.superio->ReadVoltage(0x21), 1200);
    board.chip->Monitor(0x72) = 53;
    EXPECT_EQ(board.superio->ReadRegister(0x72), 53);
    board.chip->Monitor(0xA3) = 254;
    // Only 255 counts as full duty; 254 does not.
    EXPECT_FALSE(board.superio->IsFanFullDuty(0xA3));
    board.chip->Monitor(0xA3) = 255;
    EXPECT_TRUE(board.superio->IsFanFullDuty(0xA3));
    EXPECT_TRUE(board.machine.GetViolations().Empty());
}

TEST(FintekF71889Test, FanDutyLevels)
{
    SuperIoBoard board;
    // Levels 0, 1 and 2 write 255, 191 and 127, which is 64 less for each level.
    const int expected[] = {255, 191, 127};
    for (int level = 0; level < 3; ++level) {
        board.superio->SetFanDutyLevel(0xC3, level);
        EXPECT_EQ(board.chip->Monitor(0xC3), expected[level]);
    }
    board.machine.GetTrace().Clear();
    board.superio->SetFanDutyLevel(0xC3, 3);
    board.superio->SetFanDutyLevel(0xC3, -1);
    // Levels outside 0-2 return before any port access.
    EXPECT_EQ(board.machine.GetTrace().Total(), 0u);
    EXPECT_TRUE(board.machine.GetViolations().Empty());
}

TEST(FintekF71889Test, VoltageLevelsRoundTrip)
{
    sim::F71889Setup setup;
    // Levels are 9 bits, 0 to 511. Bit n of register 0xF3 holds bit 0 of level n, so 3, 200 and
    // 511 leave 0xF3 at 0x05.
    setup.voltageLevels = {3, 200, 511};
    SuperIoBoard board(setup);
    EXPECT_EQ(board.superio->GetVoltageLevel0(), 3);
    EXPECT_EQ(board.superio->GetVoltageLevel1(), 200);
    EXPECT_EQ(board.superio->GetVoltageLevel2(), 511);

    board.machine.GetTrace().Clear();
    // 301 is odd, and 301 >> 1 = 150 = 0x96 goes to 0xF2. Bit 2 of 0xF3 is already set by 511, so
    // 0x05 is written back unchanged.
    board.superio->SetVoltageLevel2(301);
    // Bit 2 of 0xF3 first (no configuration entry), then 150 to 0xF2.
    const std::vector<std::string> expected = {"W 0x04E<-0x07", "W 0x04F<-0x0B", "W 0x04E<-0xF3", "R 0x04F=0x05",
                                               "W 0x04E<-0xF3", "W 0x04F<-0x05", "W 0x04E<-0xF2", "W 0x04F<-0x96"};
    EXPECT_EQ(board.Lines(), expected);
    EXPECT_EQ(board.superio->GetVoltageLevel2(), 301);

    struct Case {
        void (FintekF71889::*set)(int);
        int (FintekF71889::*get)();
        int n;
        int level;
    };
    for (const Case c : {Case{&FintekF71889::SetVoltageLevel0, &FintekF71889::GetVoltageLevel0, 0, 0},
                         Case{&FintekF71889::SetVoltageLevel0, &FintekF71889::GetVoltageLevel0, 0, 511},
                         Case{&FintekF71889::SetVoltageLevel1, &FintekF71889::GetVoltageLevel1, 1, 1},
                         Case{&FintekF71889::SetVoltageLevel1, &FintekF71889::GetVoltageLevel1, 1, 256}}) {
        SCOPED_TRACE(c.level);
        (board.superio.get()->*c.set)(c.level);
        EXPECT_EQ(board.chip->VoltageLevel(c.n), c.level);
        EXPECT_EQ((board.superio.get()->*c.get)(), c.level);
    }
    EXPECT_EQ(board.chip->VoltageLevel(2), 301);  // the others' low bits untouched

    board.machine.GetTrace().Clear();
    // Levels outside 0-511 return before any port access and leave the chip's level at 256.
    for (int level : {512, -1, 100000}) board.superio->SetVoltageLevel1(level);
    EXPECT_EQ(board.machine.GetTrace().Total(), 0u);
    EXPECT_EQ(board.chip->VoltageLevel(1), 256);
    EXPECT_TRUE(board.machine.GetViolations().Empty());
}

TEST(FintekF71889Test, GpioPortsRegistersAndConfigurationEntry)
{
    sim::F71889Setup setup;
    // The strap byte for port 1 has bits 1 and 6 high, which GetGpioPinState1 reads back below.
    setup.straps[1] = 0b0100'0010;
    SuperIoBoard board(setup);
    // The driver's addressing of every port and register, behind the access
    // list's rows alone: which of them the boards drive is the helper's gate's
    // business, not the driver's.
    const std::vector<platform::driver::AccessRow> rows = board.machine.DriverAccessList().Rows();
    board.machine.SetDriverAccessList(platform::driver::AccessList(rows));

    // Output enable of port 5 bit 3: register 0xD0, without entering configuration.
    board.superio->SetGpioOutputEnable5(3);
    EXPECT_EQ(board.chip->ConfigRegister(6, 0xD0), 0x08);
    EXPECT_FALSE(board.Wrote("W 0x04E<-0x87"));
    board.superio->SetGpioDriveEnable5(3);
    EXPECT_EQ(board.chip->ConfigRegister(6, 0xD3), 0x08);
    EXPECT_FALSE(board.Wrote("W 0x04E<-0x87"));

    // Output writes enter configuration and read-modify-write 0x81 + 16p.
    board.superio->SetGpioOutput5(3, true);
    board.superio->SetGpioOutput5(0, 7);
    EXPECT_TRUE(board.Wrote("W 0x04E<-0x87"));
    EXPECT_EQ(board.chip->ConfigRegister(6, 0xD1), 0x09);
    EXPECT_TRUE(board.superio->GetGpioOutput5(0));
    board.superio->SetGpioOutput5(0, false);
    EXPECT_EQ(board.chip->ConfigRegister(6, 0xD1), 0x08);
    EXPECT_TRUE(board.superio->GetGpioOutputEnable5(3));
    EXPECT_FALSE(board.superio->GetGpioOutputEnable5(2));

    // Pin state: an output pin reads its output bit, an input its strap.
    EXPECT_TRUE(board.superio->GetGpioPinState5(3));
    EXPECT_FALSE(board.superio->GetGpioPinState5(0));
    EXPECT_TRUE(board.superio->GetGpioPinState1(1));
    EXPECT_TRUE(board.superio->GetGpioPinState1(6));
    EXPECT_FALSE(board.superio->GetGpioPinState1(0));

    // Every port's registers sit at 0x80 + 16p.
    const std::vector<std::pair<void (FintekF71889::*)(int), std::uint8_t>> enables = {
        {&FintekF71889::SetGpioOutputEnable0, 0x80}, {&FintekF71889::SetGpioOutputEnable1, 0x90},
        {&FintekF71889::SetGpioOutputEnable2, 0xA0}, {&FintekF71889::SetGpioOutputEnable3, 0xB0},
        {&FintekF71889::SetGpioOutputEnable4, 0xC0}, {&FintekF71889::SetGpioOutputEnable6, 0xE0},
        {&FintekF71889::SetGpioOutputEnable7, 0xF0}};
    // Port 5 is left out because it was checked above; bit 7 gives 0x80 in each port's
    // output-enable register.
    for (const auto& [set, reg] : enables) {
        (board.superio.get()->*set)(7);
        EXPECT_EQ(board.chip->ConfigRegister(6, reg), 0x80) << int(reg);
    }
    EXPECT_TRUE(board.machine.GetViolations().Empty());
}

TEST(FintekF71889Test, BitOutsideZeroToSevenTouchesNothing)
{
    SuperIoBoard board;
    // For each bit outside 0-7, the setters return and the getters answer false before any port
    // access.
    for (int bit : {8, -1, 31}) {
        board.superio->SetGpioOutput2(bit, true);
        board.superio->SetGpioOutputEnable2(bit);
        board.superio->SetGpioDriveEnable2(bit);
        EXPECT_FALSE(board.superio->GetGpioPinState2(bit));
        EXPECT_FALSE(board.superio->GetGpioOutput2(bit));
    }
    EXPECT_EQ(board.machine.GetTrace().Total(), 0u);
}

TEST(FintekF71889Test, OperationsAfterLeavingConfigurationMode)
{
    sim::F71889Setup setup;
    setup.voltageLevels = {100, 0, 0};
    SuperIoBoard board(setup);
    // Leaves configuration mode, so the calls that follow show which operations need it.
    board.superio->ExitConfig();
    EXPECT_FALSE(board.chip->InConfigMode());
    // The level operations rely on the mode being entered: outside it the
    // driver serves no data access (reads fail as 0), and the chip keeps its level.
    EXPECT_EQ(board.superio->GetVoltageLevel0(), 0);
    board.superio->SetVoltageLevel0(7);
    EXPECT_EQ(board.chip->VoltageLevel(0), 100);
    // A GPIO read enters the mode again by itself.
    board.chip->SetStrap(0, 0x01);
    EXPECT_TRUE(board.superio->GetGpioPinState0(0));
    EXPECT_TRUE(board.chip->InConfigMode());
}

TEST(FintekF71889Test, NullDriverIsFatal)
{
    sim::SimulatedSystem system;
    // A null driver makes the constructor report a fatal message, and later reads return 0.
    FintekF71889 superio(nullptr);
    EXPECT_EQ(system.Host().FatalMessages(), std::vector<std::string>{"Driver Occurred Error!"});
    EXPECT_EQ(superio.ReadFanSpeed(0xA0), 0);
}

}  // namespace
