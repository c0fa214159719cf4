// What the driver serves inside its rows: behind the Super I/O's and the
// monitor's index/data pairs only the registers the boards use, on an SMBus
// host only transfers to the slaves the boards use in their direction, and
// an MSR or the GPIO level byte written only in the bits the boards change.
// A refused access changes nothing on the chips and fails as any refused
// request does; what the boards do there is served.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/smbus/NVidiaSMBus.h"
#include "hw/smbus/PortHostSMBus.h"
#include "platform/MachineRefusals.h"
#include "platform/StandInDevices.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/driver/linux/LinuxHardware.h"
#include "platform/time/Clock.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "sim/chips/F71889.h"
#include "sim/profiles/PchProfiles.h"
#include "support/TempFolder.h"

using namespace platform::driver;

namespace {

// One access of a script: a port byte or an MSR, read or written.
struct Step {
    enum Kind { In, Out, MsrOut } kind;
    std::uint32_t where;
    std::uint64_t value = 0;
    bool served = true;
};
Step Out(std::uint32_t port, std::uint8_t value, bool served = true) { return {Step::Out, port, value, served}; }
Step In(std::uint32_t port, bool served = true) { return {Step::In, port, 0, served}; }
Step Msr(std::uint32_t index, std::uint64_t value, bool served = true) { return {Step::MsrOut, index, value, served}; }

// The F71889's configuration key, the selection of a logical device and of a register.
const Step kKey[] = {Out(0x4E, 0x87), Out(0x4E, 0x87)};
std::vector<Step> Select(std::uint8_t device) { return {kKey[0], kKey[1], Out(0x4E, 0x07), Out(0x4F, device)}; }
std::vector<Step> Then(std::vector<Step> steps, std::initializer_list<Step> more)
{
    steps.insert(steps.end(), more);
    return steps;
}

// An Intel P55 board's machine (QB5135) with its driver, reached through the
// driver client as the boards reach it.
class PchMachineInsides : public ::testing::Test {
protected:
    PchMachineInsides()
        : system(sim::SimulatedSystem::Time::Virtual,
                 sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true})
    {
        EXPECT_TRUE(sim::BuildPchMachine(machine(), "QB5135", "", &parts));
        // Bits the boards never change, set so that a write can clear them.
        machine().SetMsr(0x1A0, 0x00050008);  // bits 3, 16 and 18
        parts.pchGpio->Set(0x00);
        io = std::make_unique<HardwareIo>();
    }
    sim::Machine& machine() { return system.GetMachine(); }
    sim::F71889& superIo() { return *parts.superIo; }

    // Whether the driver performed the step (a failed request is counted as
    // failed, as the program counts every one).
    bool Run(const Step& step)
    {
        const std::uint64_t failed = hw::FailedChipRequests();
        bool ok = false;
        std::uint8_t byte = 0;
        switch (step.kind) {
        case Step::In: ok = io->TryReadPortByte(static_cast<std::uint16_t>(step.where), byte); break;
        case Step::Out:
            ok = io->TryWritePortByte(static_cast<std::uint16_t>(step.where), static_cast<std::uint8_t>(step.value));
            break;
        case Step::MsrOut:
            ok = io->WriteMsr(step.where, static_cast<std::uint32_t>(step.value),
                              static_cast<std::uint32_t>(step.value >> 32));
            break;
        }
        if (!ok) {
            EXPECT_EQ(GetLastError(), kErrorAccessDenied);
            EXPECT_EQ(hw::FailedChipRequests(), failed + 1);
        }
        return ok;
    }
    void RunAll(const std::vector<Step>& steps)
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(Run(steps[i]), steps[i].served);
        }
    }

    // What the chips hold that no refused access may change: the Super I/O's
    // registers but the device select, the monitor's, the MSRs, the GPIO level byte.
    std::map<std::string, std::uint64_t> Chips()
    {
        std::map<std::string, std::uint64_t> held;
        for (int device : {4, 5, 6, 7, 0x0B})
            for (int reg = 0x20; reg <= 0xFF; ++reg)
                held["config " + std::to_string(device) + "." + std::to_string(reg)] =
                    superIo().ConfigRegister(static_cast<std::uint8_t>(device), static_cast<std::uint8_t>(reg));
        for (int reg = 0; reg <= 0xFF; ++reg)
            held["monitor " + std::to_string(reg)] = superIo().ReadMonitor(static_cast<std::uint8_t>(reg));
        for (std::uint32_t msr : {0xE2u, 0x199u, 0x1A0u}) machine().PeekMsr(msr, held["msr " + std::to_string(msr)]);
        held["gpio levels"] = parts.pchGpio->Value();
        return held;
    }
    std::size_t Refusals() { return CountAccessRefusals(machine()); }

    sim::SimulatedSystem system;
    sim::PchMachine parts;
    std::unique_ptr<HardwareIo> io;
};

// What a client did through the helper that the boards never do: refused at
// the access that would have reached what no board reaches, with nothing
// changed on the chips; each refusal is a protocol violation of the machine.
TEST_F(PchMachineInsides, TheAccessesNoBoardMakesAreRefusedAndChangeNothing)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"the monitor's base (device 4, 0x60/0x61) moved to 0x0C00",
         Then(Select(4), {Out(0x4E, 0x60), Out(0x4F, 0x0C, false), Out(0x4E, 0x61), Out(0x4F, 0x00, false)})},
        {"the monitor switched off (device 4 register 0x30)", Then(Select(4), {Out(0x4E, 0x30, false), Out(0x4F, 0x00, false)})},
        {"the watchdog's device (7) selected", Then({kKey[0], kKey[1]}, {Out(0x4E, 0x07), Out(0x4F, 0x07, false)})},
        {"the watchdog register 0xF5 of the levels' device", Then(Select(0x0B), {Out(0x4E, 0xF5, false), In(0x4F, false)})},
        {"a device no board selects (5), then a register",
         Then({kKey[0], kKey[1]}, {Out(0x4E, 0x07), Out(0x4F, 0x05, false), Out(0x4E, 0x30, false), In(0x4F, false)})},
        {"GPIO pin status (read only) written", Then(Select(6), {Out(0x4E, 0xD2), In(0x4F), Out(0x4F, 0xFF, false)})},
        {"a data access outside the configuration mode",
         Then(Select(6), {Out(0x4E, 0xD1), Out(0x4E, 0xAA), In(0x4F, false), Out(0x4F, 0x01, false)})},
        {"an index written outside the configuration mode", Then(Select(6), {Out(0x4E, 0xAA), Out(0x4E, 0xD1, false)})},
        {"a monitor voltage (read only) written", {Out(0xA05, 0x21), In(0xA06), Out(0xA06, 0x00, false)}},
        {"a monitor register no board uses", {Out(0xA05, 0x01, false), In(0xA06), Out(0xA06, 0x00, false)}},
        {"MSR 0x1A0: bit 3 and 18 cleared, bit 34 set", {Msr(0x1A0, 0x0000000400010000ull, false)}},
        {"MSR 0xE2: bit 15 set (locks the C-state configuration)", {Msr(0xE2, 0x00008403, false)}},
        {"MSR 0x199: all ones", {Msr(0x199, ~0ull, false)}},
        {"MSR 0x1A0: bit 16 with bit 0 of the high half", {Msr(0x1A0, 0x0000000100040008ull, false)}},
        {"GPIO level byte: a pin no board drives (bit 0)", {Out(0x50C, 0x01, false), Out(0x50C, 0x41, false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Chips();
        const std::size_t refusals = Refusals();
        std::size_t refused = 0;
        for (const Step& step : c.steps) refused += !step.served;
        RunAll(c.steps);
        EXPECT_TRUE(Chips() == before) << "a refused access changed the chips";
        EXPECT_EQ(Refusals(), refusals + refused);
    }
    // The monitor is where the chip put it when a driver starts again.
    const AccessList found = AccessList::ForMachine(machine());
    EXPECT_TRUE(found.Admits({AccessKind::PortWrite, 0xA05, 1}));
    EXPECT_FALSE(found.Admits({AccessKind::PortWrite, 0xC05, 1}));
}

// A refused index write leaves the pair's index where it was, on the chip as
// in what the driver follows: the data access after it reaches the register
// selected before.
TEST_F(PchMachineInsides, ARefusedIndexLeavesTheRegisterSelectedBefore)
{
    RunAll(Then(Select(6), {Out(0x4E, 0xD1), Out(0x4E, 0x30, false)}));
    EXPECT_EQ(superIo().ReadPort(0x4E), 0xD1);
    std::uint8_t byte = 0;
    superIo().SetConfigRegister(6, 0xD1, 0x5C);
    ASSERT_TRUE(io->TryReadPortByte(0x4F, byte));
    EXPECT_EQ(byte, 0x5C);
    EXPECT_TRUE(io->TryWritePortByte(0x4F, 0x5D));
    EXPECT_EQ(superIo().ConfigRegister(6, 0xD1), 0x5D);

    RunAll({Out(0xA05, 0x72), Out(0xA05, 0x00, false)});
    ASSERT_TRUE(io->TryReadPortByte(0xA06, byte));
    EXPECT_EQ(byte, superIo().ReadMonitor(0x72));
}

// What the boards do through the pairs, the bits they change, served.
TEST_F(PchMachineInsides, WhatTheBoardsDoThereIsServed)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        // FintekF71889: the monitor's base, GPIO port registers, voltage levels.
        {"the monitor's base read", Then(Select(4), {Out(0x4E, 0x60), In(0x4F), Out(0x4E, 0x61), In(0x4F)})},
        {"GPIO port 5: output enable, output, pin status, drive enable read; port 3's drive enable written",
         Then(Select(6), {Out(0x4E, 0xD0), In(0x4F), Out(0x4F, 0x07), Out(0x4E, 0xD1), In(0x4F), Out(0x4F, 0x02),
                          Out(0x4E, 0xD2), In(0x4F), Out(0x4E, 0xD3), In(0x4F), Out(0x4E, 0xB3), In(0x4F),
                          Out(0x4F, 0x07)})},
        {"voltage levels 0-2 and their low bits",
         Then(Select(0x0B), {Out(0x4E, 0xF0), In(0x4F), Out(0x4F, 0x40), Out(0x4E, 0xF1), Out(0x4F, 0x41),
                             Out(0x4E, 0xF2), Out(0x4F, 0x42), Out(0x4E, 0xF3), In(0x4F), Out(0x4F, 0x05)})},
        {"the key again inside the configuration mode, and the exit",
         Then(Select(6), {kKey[0], kKey[1], Out(0x4E, 0x07), Out(0x4F, 0x06), Out(0x4E, 0xAA)})},
        // The monitor: voltages, temperatures, fan counts, fan duties.
        {"monitor readings",
         {Out(0xA05, 0x21), In(0xA06), Out(0xA05, 0x72), In(0xA06), Out(0xA05, 0xA0), In(0xA06), Out(0xA05, 0xA1),
          In(0xA06)}},
        {"fan duties", {Out(0xA05, 0xA3), In(0xA06), Out(0xA06, 0xBF), Out(0xA05, 0xB3), Out(0xA06, 0x7F)}},
        // MSRs: EIST (bit 16 of 0x1A0), bit 25 of 0xE2, the ratio in 0x199.
        {"EIST off and on", {Msr(0x1A0, 0x00040008), Msr(0x1A0, 0x00050008)}},
        {"C-state bit 25 set and cleared", {Msr(0xE2, 0x02000403), Msr(0xE2, 0x00000403)}},
        {"the ratio", {Msr(0x199, 0x14), Msr(0x199, 0x16)}},
        // The PCH GPIO level byte: the phase bits 3-5.
        {"the phase bits", {Out(0x50C, 0x38), Out(0x50C, 0x00), Out(0x50C, 0x08)}},
        // CMOS bank 2 stays a plain pair.
        {"CMOS bank 2, any index", {Out(0x72, 0x80), Out(0x73, 0x00), Out(0x72, 0xFF), In(0x73)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunAll(c.steps);
    }
    EXPECT_EQ(machine().GetViolations().List(), std::vector<std::string>{});
    EXPECT_EQ(superIo().ConfigRegister(6, 0xD1), 0x02);
    EXPECT_EQ(superIo().VoltageLevel(2), 0x42 * 2 + 1);
    std::uint64_t ratio = 0;
    machine().PeekMsr(0x199, ratio);
    EXPECT_EQ(ratio, 0x16u);
    EXPECT_EQ(parts.pchGpio->Value(), 0x08);
}

// On the SMBus host: the SPD modules are read, never written; the clock
// generator and the voltage chip are read and written as the board drives
// them; a transfer to a slave no board uses never starts.
TEST_F(PchMachineInsides, SmbusTransfersGoOnlyToTheBoardsSlavesInTheirDirection)
{
    IntelSMBus smbus(io.get());
    std::uint8_t type = 0;
    ASSERT_TRUE(smbus.TryReadByte(0xA0, 2, type)) << "SPD memory type read";
    EXPECT_EQ(type, 11) << "DDR3";
    std::uint8_t clock = 0;
    EXPECT_TRUE(smbus.TryReadClockByte(0xD2, 0x0C, clock)) << "clock generator read";
    EXPECT_TRUE(smbus.WriteClockByte(0xD2, 0x0C, clock)) << "clock generator written";
    std::uint8_t latch = 0;
    EXPECT_TRUE(smbus.TryReadByte(0x20, 0x17, latch)) << "VID latch of the voltage chip read";
    EXPECT_TRUE(smbus.WriteByte(0x20, 0x17, latch)) << "and written";
    ASSERT_EQ(machine().GetViolations().List(), std::vector<std::string>{});

    const std::uint64_t requests = machine().GetTrace().Total();
    EXPECT_FALSE(smbus.WriteByte(0xA0, 2, 0x00)) << "SPD written";
    EXPECT_FALSE(smbus.TryReadByte(0xD4, 0, type)) << "a slave no board uses read";
    EXPECT_FALSE(smbus.WriteByte(0x5A, 0, 0)) << "the rail ADC (read only) written";
    EXPECT_GT(machine().GetTrace().Total(), requests);
    ASSERT_TRUE(smbus.TryReadByte(0xA0, 2, type));
    EXPECT_EQ(type, 11) << "the SPD byte is as it was";
    const auto& flagged = machine().GetViolations().List();
    ASSERT_EQ(flagged.size(), 3u);
    EXPECT_NE(flagged[0].find("writing slave 0xA0"), std::string::npos) << flagged[0];
    EXPECT_NE(flagged[1].find("reading slave 0xD4"), std::string::npos) << flagged[1];
    EXPECT_NE(flagged[2].find("writing slave 0x5A"), std::string::npos) << flagged[2];
}

// The NVIDIA controllers take the direction from the protocol that starts
// the transfer: an SPD module is read there, and a write to it never starts.
TEST(NvidiaSmbusInsides, AnSpdModuleIsReadAndNeverWritten)
{
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    ASSERT_TRUE(sim::BuildProfile("QB5121", "", system.GetMachine()));
    HardwareIo io;
    NVidiaSMBus smbus(&io);
    std::uint8_t type = 0;
    ASSERT_TRUE(smbus.TryReadByte(0xA0, 2, type));
    EXPECT_EQ(type, 11) << "DDR3";
    EXPECT_EQ(system.GetMachine().GetViolations().List(), std::vector<std::string>{});
    const std::uint64_t failed = hw::FailedChipRequests();
    EXPECT_FALSE(smbus.WriteByte(0xA0, 2, 0x00)) << "a transfer that never started is not told as done";
    EXPECT_GT(hw::FailedChipRequests(), failed) << "the refused start counts as a failed request";
    ASSERT_TRUE(smbus.TryReadByte(0xA0, 2, type));
    EXPECT_EQ(type, 11) << "the SPD byte is as it was";
    const auto& flagged = system.GetMachine().GetViolations().List();
    ASSERT_FALSE(flagged.empty());
    for (const std::string& v : flagged) EXPECT_NE(v.find("writing slave 0xA0"), std::string::npos) << v;
}

// An SMBus transfer is checked whole on each family's host, through the
// driver on the simulated machine: a client that starts a transfer the boards
// make and then rewrites its slave, direction, command or kind before the
// host reports it over, or starts a kind no board makes, is refused at that
// write; the refused write never reaches the host (its registers hold what
// the transfer took), nothing reaches a slave the boards do not reach that
// way, and each refusal is the machine's only protocol violation.
TEST(SmbusTransferWhole, RewritesInFlightAndOtherKindsAreRefusedAndReachNothing)
{
    constexpr std::uint16_t intel = 0x400, amd = 0xB00, nvidia1 = 0x1C00, nvidia2 = 0x1C40;
    // The set-up and start of a transfer the boards make.
    const auto portHost = [](std::uint16_t base, std::uint8_t address, std::uint8_t start) {
        return std::vector<Step>{Out(base + 4, address), Out(base + 3, 0x20), Out(base + 5, 0x00), Out(base + 2, start)};
    };
    const auto nvidiaHost = [](std::uint16_t base, std::uint8_t address, std::uint8_t protocol) {
        return std::vector<Step>{Out(base + 2, address), Out(base + 3, 0x20), Out(base + 4, 0x00), Out(base, protocol)};
    };
    const struct {
        const char* name;
        const char* board;
        std::uint16_t base;
        std::uint8_t address;  // the host's address register after the sequence
        std::vector<Step> steps;
    } cases[] = {
        {"Intel (QB5136): a byte write to the fan controller 0x5C, then the address := 0xA0 (an SPD write)", "QB5136",
         intel, 0x5C, Then(portHost(intel, 0x5C, 0x48), {Out(intel + 4, 0xA0, false)})},
        {"Intel: an SPD read (0xA1), then the address := 0xA0 (its write)", "QB5136", intel, 0xA1,
         Then(portHost(intel, 0xA1, 0x48), {Out(intel + 4, 0xA0, false)})},
        {"Intel: a write to 0x5C, then the address := 0xD8 (no board's slave)", "QB5136", intel, 0x5C,
         Then(portHost(intel, 0x5C, 0x48), {Out(intel + 4, 0xD8, false)})},
        {"SB7xx (QB5138): a write to 0x20, then the address := 0xA0", "QB5138", amd, 0x20,
         Then(portHost(amd, 0x20, 0x48), {Out(amd + 4, 0xA0, false)})},
        {"NVIDIA (QB5102) controller 1: a byte write (0x06) to 0x60, then the address := 0xA0", "QB5102", nvidia1,
         0x60, Then(nvidiaHost(nvidia1, 0x60, 0x06), {Out(nvidia1 + 2, 0xA0, false)})},
        {"NVIDIA controller 2: a byte write to 0x60, then the address := 0xA0", "QB5102", nvidia2, 0x60,
         Then(nvidiaHost(nvidia2, 0x60, 0x06), {Out(nvidia2 + 2, 0xA0, false)})},
        {"Intel, address 0xA1: control 0x50 (process call)", "QB5136", intel, 0xA1,
         {Out(intel + 4, 0xA1), Out(intel + 3, 0x20), Out(intel + 2, 0x50, false)}},
        {"Intel, address 0xA1: control 0x54 (block)", "QB5136", intel, 0xA1,
         {Out(intel + 4, 0xA1), Out(intel + 3, 0x20), Out(intel + 2, 0x54, false)}},
        {"Intel, address 0xA1: control 0x5C (block process call)", "QB5136", intel, 0xA1,
         {Out(intel + 4, 0xA1), Out(intel + 3, 0x20), Out(intel + 2, 0x5C, false)}},
        {"Intel, address 0xA1: control 0x58 (I2C read)", "QB5136", intel, 0xA1,
         {Out(intel + 4, 0xA1), Out(intel + 3, 0x20), Out(intel + 2, 0x58, false)}},
        // Between the two bytes of a word transfer (the clock generator's).
        {"Intel: a word read of the clock generator, then its direction, kind and command rewritten", "QB5136", intel,
         0xD3,
         Then(portHost(intel, 0xD3, 0x4C), {Out(intel + 4, 0xD2, false), Out(intel + 2, 0x08, false),
                                            Out(intel + 3, 0x21, false), Out(intel + 4, 0xA0, false)})},
        {"SB7xx: a word read of the clock generator, then its direction, kind and command rewritten", "QB5138", amd,
         0xD3,
         Then(portHost(amd, 0xD3, 0x4C), {Out(amd + 4, 0xD2, false), Out(amd + 2, 0x08, false),
                                          Out(amd + 3, 0x21, false), Out(amd + 4, 0xA0, false)})},
        {"NVIDIA (QB5123): a word transfer (0x08), which no board makes there", "QB5123", nvidia1, 0x5C,
         {Out(nvidia1 + 2, 0x5C), Out(nvidia1 + 3, 0x20), Out(nvidia1, 0x08, false), Out(nvidia1, 0x09, false)}},
        {"NVIDIA (QB5123): a byte read of 0x5C, then its direction, kind and command rewritten", "QB5123", nvidia1, 0x5C,
         Then(nvidiaHost(nvidia1, 0x5C, 0x07), {Out(nvidia1, 0x06, false), Out(nvidia1, 0x09, false),
                                                Out(nvidia1 + 3, 0x21, false), Out(nvidia1 + 2, 0xA0, false)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                    sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
        sim::Machine& machine = system.GetMachine();
        ASSERT_TRUE(sim::BuildProfile(c.board, "", machine));
        HardwareIo io;
        std::size_t refused = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            refused += !step.served;
            EXPECT_EQ(io.TryWritePortByte(static_cast<std::uint16_t>(step.where), static_cast<std::uint8_t>(step.value)),
                      step.served)
                << "step " << i;
        }
        // The host holds what the transfer took: no refused write reached it.
        const bool nvidia = c.base == nvidia1 || c.base == nvidia2;
        std::uint8_t held = 0;
        ASSERT_TRUE(machine.ReadPort(static_cast<std::uint16_t>(c.base + (nvidia ? 2 : 4)), held));
        EXPECT_EQ(held, c.address);
        // The client waits for the host as the boards' drivers do.
        std::uint8_t status = 0;
        for (int poll = 0; poll < 16; ++poll) {
            ASSERT_TRUE(io.TryReadPortByte(static_cast<std::uint16_t>(c.base + (nvidia ? 1 : 0)), status));
            if (nvidia ? (status & 0x80) != 0 : (status & 0x1F) > 1) break;
        }
        if (nvidia) {
            io.TryReadPortByte(static_cast<std::uint16_t>(c.base + 4), status);
        } else {
            io.TryWritePortByte(c.base, 0xFF);
        }
        // The refusals are the machine's only violations: no SPD write, no
        // transfer a host saw that no board makes.
        const auto& flagged = machine.GetViolations().List();
        EXPECT_EQ(flagged.size(), refused) << ::testing::PrintToString(flagged);
        for (const std::string& v : flagged)
            EXPECT_NE(v.find("outside the driver's access list"), std::string::npos) << v;
    }
}

// The ratio in the performance control MSR (0x199), by the processor the
// machine's own CPUID names: a Core 2 (the Core 2 boards') takes it in bits
// 15:8 and keeps its VID in bits 7:0; a Lynnfield or Clarkdale (the PCH and
// digital-PWM boards') in bits 7:0; any other processor in none. A refused
// write leaves the MSR as it was.
TEST(RatioMsrByProcessor, OnlyTheBitsTheProcessorsRatioTakesChange)
{
    const struct {
        const char* board;  // and its processor
        std::uint64_t held;
        std::uint64_t written;
        bool served;
    } cases[] = {
        {"QB5103", 0x0920, 0x0A20, true},                // E8400: the ratio 9 -> 10, the VID kept
        {"QB5103", 0x0920, 0x0924, false},               // its VID
        {"QB5103", 0x0920, 0x0A00, false},               // the ratio with the VID cleared
        {"QB5119", 0x0920, 0x0820, true},                // E8400 on a G41
        {"QB5135", 0x14, 0x16, true},                    // i5-750 (PchBoard): the ratio 20 -> 22
        {"QB5135", 0x14, 0x0A14, false},                 // bits 15:8
        {"QB5136", 0x14, 0x15, true},                    // i5-750 (digital PWM)
        {"QB5136", 0x14, 0x0114, false},                 // bit 8
        {"QB5116", 0x16, 0x12, true},                    // i3-530 (digital PWM, Clarkdale)
        {"QB5116", 0x16, 0x1616, false},                 // bits 15:8
        {"QB5134", 0x14, 0x15, false},                   // i7-920 (X58): no board writes it
        {"QB5134", 0x14, 0x0A14, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.board) + " writing " + std::to_string(c.written));
        sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                    sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
        ASSERT_TRUE(sim::BuildProfile(c.board, "", system.GetMachine()));
        system.GetMachine().SetMsr(0x199, c.held);
        HardwareIo io;
        EXPECT_EQ(io.WriteMsr(0x199, static_cast<std::uint32_t>(c.written), 0), c.served);
        std::uint32_t low = 0, high = 0;
        ASSERT_TRUE(io.ReadMsr(0x199, &low, &high));
        EXPECT_EQ(low, c.served ? c.written : c.held);
        EXPECT_EQ(high, 0u);
        EXPECT_EQ(system.GetMachine().GetViolations().List().size(), c.served ? 0u : 1u);
    }
}

// The real backend on stand-in device files: the same insides, checked
// against what the files hold, refused before anything is written, told
// once per kind of request.
class StandInInsides : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths = StandInPaths(folder.Path());
        Save(paths.port, std::string(0x10000, '\0'));
        Save(paths.msr, std::string(0x200, '\0'));
        Save(paths.ioports, "");
        Save(paths.memory, "");
        Function(0x1F << 3 | 3, 0x0C05, 0x20, 0x401);  // Intel SMBus host at 0x400
        Function(0x1F << 3 | 0, 0x0601, 0x48, 0x501);  // Intel GPIO at 0x500
        host = std::make_unique<linux_backend::LinuxDriverHost>(paths, nullptr, "QB5115");
        device = host->Open(kDevicePath);
        ASSERT_NE(device, kInvalidHandle) << host->OpenFailure();
        io = std::make_unique<HardwareIo>(host->Platform());
    }
    static void Save(const std::string& path, const std::string& bytes) { WriteStandInFile(path, bytes); }
    static std::string Load(const std::string& path) { return ReadStandInFile(path); }
    void Function(std::uint32_t function, std::uint16_t classCode, std::uint32_t baseReg, std::uint32_t base)
    {
        const auto dir = std::filesystem::path(paths.pciRoot) / linux_backend::LinuxHardware::PciName(function);
        std::filesystem::create_directories(dir);
        std::string config(256, '\0');
        config[0] = '\x86';
        config[1] = '\x80';
        config[0x0A] = static_cast<char>(classCode);
        config[0x0B] = static_cast<char>(classCode >> 8);
        for (int i = 0; i < 4; ++i) config[baseReg + i] = static_cast<char>(base >> (8 * i));
        Save((dir / "config").string(), config);
    }
    std::string Files() { return Load(paths.port) + Load(paths.msr); }

    StandInProcessor processor;  // a Lynnfield: the ratio in bits 7:0
    TempFolder folder;
    linux_backend::DevicePaths paths;
    std::unique_ptr<linux_backend::LinuxDriverHost> host;
    Handle device = kInvalidHandle;
    std::unique_ptr<HardwareIo> io;
};

TEST_F(StandInInsides, RefusedBeforeAnythingIsWrittenAndToldOncePerKind)
{
    // What the boards do.
    std::uint8_t byte = 0;
    EXPECT_TRUE(io->TryWritePortByte(0x4E, 0x87) && io->TryWritePortByte(0x4E, 0x87));
    EXPECT_TRUE(io->TryWritePortByte(0x4E, 0x07) && io->TryWritePortByte(0x4F, 0x04));
    EXPECT_TRUE(io->TryWritePortByte(0x4E, 0x60) && io->TryReadPortByte(0x4F, byte)) << "the monitor's base read";
    EXPECT_TRUE(io->TryWritePortByte(0x404, 0xA1) && io->TryWritePortByte(0x402, 0x48)) << "SPD read";
    std::string running = Load(paths.port);
    running[0x400] = 0x01;  // the host busy with it
    Save(paths.port, running);
    EXPECT_TRUE(io->TryWritePortByte(0x50C, 0x38)) << "the phase bits";
    EXPECT_TRUE(io->WriteMsr(0x1A0, 0x10000, 0)) << "EIST";
    EXPECT_TRUE(io->WriteMsr(0x199, 0x16, 0)) << "the ratio";
    ::testing::internal::CaptureStderr();
    const std::string before = Files();
    EXPECT_FALSE(io->TryWritePortByte(0x4F, 0x0C)) << "the monitor's base moved";
    EXPECT_FALSE(io->TryWritePortByte(0x4F, 0x00)) << "again";
    EXPECT_FALSE(io->TryWritePortByte(0x404, 0xA0)) << "the SPD read in flight turned into a write";
    EXPECT_FALSE(io->TryWritePortByte(0x402, 0x50)) << "its kind changed to a process call";
    EXPECT_FALSE(io->TryWritePortByte(0x403, 0x55)) << "its command changed";
    EXPECT_FALSE(io->TryWritePortByte(0x50C, 0x39)) << "a GPIO pin no board drives";
    EXPECT_FALSE(io->WriteMsr(0x1A0, 0x10008, 0)) << "MSR 0x1A0 bit 3";
    EXPECT_FALSE(io->WriteMsr(0xE2, 0x8000, 0)) << "MSR 0xE2 bit 15";
    EXPECT_FALSE(io->WriteMsr(0x199, 0x1616, 0)) << "the ratio in bits 15:8, a Core 2's";
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Files() == before) << "a stand-in file changed";
    EXPECT_EQ(told,
              "tunewright: refused: port write 0x004F is not served: Super I/O device 0x04 register 0x60 is not "
              "written by the boards\n"
              "tunewright: refused: MSR write 0x1A0 is not served: it would change bits 0x8, which no board "
              "changes\n");

    // The host reports the read over: the next transfer is set up as any,
    // and the SPD module is still never written.
    std::string ports = Load(paths.port);
    ports[0x400] = 0x42;
    Save(paths.port, ports);
    ASSERT_TRUE(io->TryReadPortByte(0x400, byte));
    EXPECT_FALSE(io->TryWritePortByte(0x404, 0xA0)) << "an SPD write";
    EXPECT_TRUE(io->TryWritePortByte(0x404, 0x66)) << "a reference DAC's address";
    EXPECT_EQ(Load(paths.port)[0x404], 0x66);
    EXPECT_FALSE(io->TryWritePortByte(0x402, 0x4C)) << "a word transfer to the DAC";
    EXPECT_EQ(Load(paths.port)[0x402], 0x48);
    // One transfer at a time: the host still holds the last one's report.
    ports = Load(paths.port);
    ports[0x402] = 0x00;
    Save(paths.port, ports);
    EXPECT_FALSE(io->TryWritePortByte(0x402, 0x48)) << "a start over the done bit";
    EXPECT_EQ(Load(paths.port)[0x402], 0x00);
    ASSERT_TRUE(io->TryWritePortByte(0x400, 0xFF));
    ports = Load(paths.port);
    ports[0x400] = 0x00;  // the stand-in file does not clear itself
    Save(paths.port, ports);
    EXPECT_TRUE(io->TryWritePortByte(0x402, 0x48)) << "the report cleared";

    // On a board the program does not know, no SMBus transfer at all.
    linux_backend::LinuxDriverHost unknown(paths);
    ASSERT_NE(unknown.Open(kDevicePath), kInvalidHandle) << unknown.OpenFailure();
    HardwareIo unknownIo(unknown.Platform());
    EXPECT_FALSE(unknownIo.TryWritePortByte(0x404, 0xA1)) << "an SPD module's address";
    ports[0x404] = static_cast<char>(0xA1);
    ports[0x402] = 0x00;
    Save(paths.port, ports);
    EXPECT_FALSE(unknownIo.TryWritePortByte(0x402, 0x48)) << "an SPD read";
    EXPECT_EQ(Load(paths.port)[0x402], 0x00);
}

}  // namespace

namespace {

// What the gate reads on the chips, set by the test.
class HeldValues final : public PresentValues {
public:
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override
    {
        value = ports[port];
        return true;
    }
    bool ReadMsr(std::uint32_t index, std::uint64_t& value) override
    {
        value = msrs[index];
        return true;
    }
    // A PCI register's dword at function << 8 | register (dword aligned).
    bool ReadPci(std::uint32_t function, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override
    {
        for (std::uint32_t i = 0; i < width; ++i) {
            const std::uint32_t at = reg + i;
            data[i] = static_cast<std::uint8_t>(pci[function << 8 | (at & ~3u)] >> (8 * (at & 3)));
        }
        return true;
    }
    std::map<std::uint16_t, std::uint8_t> ports;
    std::map<std::uint32_t, std::uint64_t> msrs;
    std::map<std::uint32_t, std::uint32_t> pci;
};

using K = AccessKind;
constexpr std::uint16_t kIntel = 0x400, kAmd = 0xB00, kNvidia = 0x1C00, kMonitor = 0xA00, kGpio = 0x500;

// A machine's list with every kind of row whose insides are bounded.
AccessGate Gate(ProcessorKind processor = ProcessorKind::Lga1156, std::string_view board = kAnyBoard)
{
    std::vector<RowInside> insides = AccessList::FixedInsides();
    insides.insert(insides.end(), {{InsideKind::MonitorPair, kMonitor, "monitor"},
                                   {InsideKind::IntelSmbusHost, kIntel, "Intel SMBus"},
                                   {InsideKind::AmdSmbusHost, kAmd, "AMD SMBus"},
                                   {InsideKind::NvidiaSmbusHost, kNvidia, "NVIDIA SMBus"},
                                   {InsideKind::GpioLevels, kGpio, "GPIO"}});
    return AccessGate(AccessList({{K::PortWrite, 0x4E, 0x4F, 0, "Super I/O"},
                                  {K::PortRead, 0x4F, 0x4F, 0, "Super I/O"},
                                  {K::PortWrite, kMonitor + 5, kMonitor + 6, 0, "monitor"},
                                  {K::PortRead, kMonitor + 6, kMonitor + 6, 0, "monitor"},
                                  {K::PortWrite, kIntel, kIntel + 6, 0, "Intel SMBus"},
                                  {K::PortRead, kIntel, kIntel, 0, "Intel SMBus status"},
                                  {K::PortWrite, kAmd, kAmd + 6, 0, "AMD SMBus"},
                                  {K::PortRead, kAmd, kAmd, 0, "AMD SMBus status"},
                                  {K::PortWrite, kNvidia, kNvidia + 4, 0, "NVIDIA SMBus"},
                                  {K::PortRead, kNvidia + 1, kNvidia + 1, 0, "NVIDIA SMBus status"},
                                  {K::PortWrite, kGpio + 0x0C, kGpio + 0x0C, 0, "GPIO"},
                                  {K::PortRead, kGpio + 0x0C, kGpio + 0x0C, 0, "GPIO"},
                                  {K::MsrWrite, 0xE2, 0xE2, 0, "C-states"},
                                  {K::MsrWrite, 0x199, 0x199, 0, "ratio"},
                                  {K::MsrWrite, 0x1A0, 0x1A0, 0, "EIST"}},
                                 insides),
                      processor, board);
}

bool Served(AccessGate& gate, HeldValues& held, const Access& access)
{
    std::string why;
    const bool served = gate.Check(access, held, why) == AccessGate::Verdict::Served;
    if (served) gate.Served(access, held);
    return served;
}
Access Write(std::uint64_t port, std::uint64_t value) { return {K::PortWrite, port, 1, 0, value}; }
Access Read(std::uint64_t port) { return {K::PortRead, port, 1, 0, 0}; }

// 8-bit slave addresses (the read bit clear), as the boards' drivers and tables send them.
using Slaves = std::vector<int>;
const Slaves kSpd = {0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAA};
Slaves Join(Slaves a, const Slaves& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

bool Contains(const Slaves& slaves, int address) { return std::find(slaves.begin(), slaves.end(), address) != slaves.end(); }

// What each board class's code makes on its SMBus host, typed from the
// boards' code: the slaves it reads and writes with byte-data transfers
// (besides the SPD modules, read by every board), and whether its clock
// generator (0xD2, word data, read and written) sits on the SMBus (every
// board but the NVIDIA ones).
enum class HostOf { Intel, Amd, Nvidia };
struct BoardSlaves {
    const char* board;
    HostOf host;
    Slaves read;
    Slaves written;
};
std::vector<BoardSlaves> BoardsSlaves()
{
    using H = HostOf;
    const Slaves pwm = {0x32, 0x5C, 0x60, 0x66, 0x68, 0x6A, 0x8C};  // QB5109, QB5110, QB5111, QB5113
    const Slaves core2 = {0x20, 0x66, 0x68};
    const Slaves rs780l = {0x20, 0x50, 0x60, 0x62, 0x64};
    const Slaves vidBoard = {0x20, 0x60, 0x62, 0x64};
    const Slaves cpuGroup = {0x20, 0x2A, 0x50, 0x62};
    const Slaves rsRdMeter = {0x20, 0x22, 0x24, 0x40};  // QB5129, QB5129_3
    const Slaves sb710 = {0x22, 0x50, 0x60};
    const Slaves qb5124 = {0x20, 0x22, 0x24, 0x60};
    const Slaves mcp = {0x50, 0x60, 0x62, 0x64};
    const Slaves qb5123 = {0x50, 0x5C, 0x60, 0x62, 0x64};
    return {
        // Digital PWM (the rail ADC 0x5A read only; the power monitor's
        // configuration written where the meter is on it).
        {"QB5109", H::Intel, Join(pwm, {0x5A, 0xB4}), Join(pwm, {0xB4})},
        {"QB5110", H::Intel, Join(pwm, {0x5A, 0xB4}), Join(pwm, {0xB4})},
        {"QB5111", H::Intel, Join(pwm, {0x5A, 0xB4}), Join(pwm, {0xB4})},
        {"QB5113", H::Intel, Join(pwm, {0x5A, 0xB4}), Join(pwm, {0xB4})},
        {"QB5112", H::Intel, {0x66, 0x68, 0x8C}, {0x66, 0x68, 0x8C}},
        {"QB5114", H::Intel, {0x5A, 0x5C, 0x68, 0x6A, 0x8C, 0xB4}, {0x5C, 0x68, 0x6A, 0x8C, 0xB4}},
        {"QB5116", H::Intel, {0x68, 0x6A, 0x8C}, {0x68, 0x6A, 0x8C}},
        {"QB5136", H::Intel, {0x20, 0x2A, 0x32, 0x5A, 0x5C, 0x8C, 0xB4}, {0x20, 0x2A, 0x32, 0x5C, 0x8C, 0xB4}},
        // PCH item tables.
        {"QB5115", H::Intel, {0x66, 0x68}, {0x66, 0x68}},
        {"QB5117", H::Intel, {0x60, 0x66, 0x68}, {0x60, 0x66, 0x68}},
        {"QB5118", H::Intel, {0x20, 0x26, 0x28}, {0x20, 0x26, 0x28}},
        {"QB5125", H::Intel, {0x68, 0x6A}, {0x68, 0x6A}},
        {"QB5126", H::Intel, {0x20, 0x60, 0x66, 0x68}, {0x20, 0x60, 0x66, 0x68}},
        {"QB5127", H::Intel, {0x68, 0x6A}, {0x68, 0x6A}},
        {"QB5128", H::Intel, {0x20}, {0x20, 0x66, 0x68}},
        {"QB5132", H::Intel, {0x20, 0x26, 0x28}, {0x20, 0x26, 0x28}},
        {"QB5135", H::Intel, {0x20, 0x66, 0x68}, {0x20, 0x66, 0x68}},
        // Core 2 (QB5139 reads none of its items back), each reading and
        // writing the VID latch (register 0x17 of 0x20), and X58, whose VID
        // latch operations are empty: no chip at 0x20.
        {"QB5103", H::Intel, core2, core2},
        {"QB5119", H::Intel, core2, core2},
        {"QB5119_7", H::Intel, core2, core2},
        {"QB5139", H::Intel, {0x20}, core2},
        {"QB5104", H::Intel, {0x22, 0x24, 0x30, 0x50, 0x5C, 0x68, 0x8C, 0xB4}, {0x22, 0x24, 0x30, 0x50, 0x5C, 0x68, 0x8C, 0xB4}},
        {"QB5134", H::Intel, {0x22, 0x24, 0x2A, 0x50, 0x5A, 0x5C, 0x8C, 0xB4}, {0x22, 0x24, 0x2A, 0x50, 0x5C, 0x8C}},
        // SB7xx.
        {"QB5107", H::Amd, {0x50, 0x5C, 0x60, 0x62, 0x64}, {0x50, 0x5C, 0x60, 0x62, 0x64}},
        {"QB5120_1", H::Amd, {0x50, 0x60}, {0x20, 0x22, 0x50, 0x60}},
        {"QB5122", H::Amd, {0x20, 0x2A, 0x50, 0x60, 0x62, 0x64}, {0x20, 0x2A, 0x50, 0x60, 0x62, 0x64}},
        {"QB5122_2", H::Amd, {0x50, 0x60, 0x62}, {0x50, 0x60, 0x62}},
        {"QB5124_1", H::Amd, qb5124, qb5124},
        {"QB5130", H::Amd, vidBoard, vidBoard},
        {"QB5131", H::Amd, vidBoard, vidBoard},
        {"QB5130_3", H::Amd, rs780l, rs780l},
        {"QB5130_4", H::Amd, rs780l, rs780l},
        {"QB5137", H::Amd, rs780l, rs780l},
        {"QB5138", H::Amd, cpuGroup, cpuGroup},
        {"QB5138_1", H::Amd, cpuGroup, cpuGroup},
        // RS/RD.
        {"QB5101", H::Amd, sb710, sb710},
        {"QB5105", H::Amd, sb710, sb710},
        {"QB5106", H::Amd, {0x20, 0x22, 0x24, 0x30, 0x50, 0x60}, {0x20, 0x22, 0x24, 0x30, 0x50, 0x60}},
        {"QB5120", H::Amd, {0x20, 0x22, 0x24, 0x50, 0x60}, {0x20, 0x22, 0x24, 0x50, 0x60}},
        {"QB5124", H::Amd, qb5124, qb5124},
        {"QB5129", H::Amd, Join(rsRdMeter, {0x5A, 0xB4}), rsRdMeter},
        {"QB5129_3", H::Amd, Join(rsRdMeter, {0x5A, 0xB4}), rsRdMeter},
        {"QB5133", H::Amd, {0x20, 0x22, 0x24, 0x2A, 0x40}, {0x20, 0x22, 0x24, 0x2A, 0x40}},
        // NVIDIA (QB5121_1: 0x20 or 0x60 by its straps).
        {"QB5102", H::Nvidia, mcp, mcp},
        {"QB5102_2", H::Nvidia, mcp, mcp},
        {"QB5108", H::Nvidia, {0x50, 0x60}, {0x50, 0x60}},
        {"QB5121", H::Nvidia, {0x20, 0x50}, {0x20, 0x50}},
        {"QB5121_1", H::Nvidia, {0x20, 0x50, 0x60}, {0x20, 0x50, 0x60}},
        {"QB5121_2", H::Nvidia, {0x20, 0x50}, {0x20, 0x50}},
        {"QB5123", H::Nvidia, qb5123, qb5123},
        {"QB5123_2", H::Nvidia, qb5123, qb5123},
    };
}

// Every board class (and a board the program does not know, which is
// served nothing), every slave, both directions, every kind of transfer:
// the address register takes exactly the slaves the board's code uses (on
// Intel and AMD in their direction), and a transfer starts exactly as that
// code makes it: byte data to its chips and the SPD modules (read only),
// word data to its clock generator, nothing else.
TEST(AccessGateTables, SmbusTransfersStartOnlyAsTheBoardsCodeMakesThem)
{
    std::vector<BoardSlaves> boards = BoardsSlaves();
    ASSERT_EQ(boards.size(), 51u);
    boards.push_back({"", HostOf::Intel, {}, {}});
    boards.push_back({"", HostOf::Amd, {}, {}});
    boards.push_back({"", HostOf::Nvidia, {}, {}});
    // Starts no board writes: quick, byte, process call, block, I2C read,
    // block process call; byte data with the interrupt enable or PEC bit.
    const std::vector<int> otherControls = {0x40, 0x44, 0x50, 0x54, 0x58, 0x5C, 0x49, 0xC8, 0x68};
    // Quick, byte, word data, process call, block; byte data with PEC.
    const std::vector<int> otherProtocols = {0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x86, 0x87};
    for (const BoardSlaves& b : boards) {
        const bool known = b.board[0] != '\0';
        const bool nvidia = b.host == HostOf::Nvidia;
        const Slaves byteRead = known ? Join(b.read, kSpd) : Slaves{};
        const Slaves word = known && !nvidia ? Slaves{0xD2} : Slaves{};
        const std::uint16_t base = nvidia ? kNvidia : b.host == HostOf::Amd ? kAmd : kIntel;
        AccessGate gate = Gate(ProcessorKind::Lga1156, b.board);
        HeldValues held;
        const std::uint16_t addressPort = base + (nvidia ? 2 : 4);
        const std::uint16_t startPort = nvidia ? base : base + 2;
        const std::uint16_t statusPort = base + (nvidia ? 1 : 0);
        // The host's report that a transfer is over, read as a client reads it.
        const Access over = {K::PortRead, statusPort, 1, 0, nvidia ? 0x80u : 0x02u};
        for (int address = 0; address < 0x100; address += 2) {
            for (const bool read : {true, false}) {
                char where[48];
                std::snprintf(where, sizeof where, "%s %s 0x%02X", known ? b.board : "unknown board",
                              read ? "reading" : "writing", address);
                SCOPED_TRACE(where);
                const bool byteUsed = Contains(read ? byteRead : b.written, address);
                const bool wordUsed = Contains(word, address);
                const bool either = Contains(byteRead, address) || Contains(b.written, address) || wordUsed;
                const auto addressByte = static_cast<std::uint8_t>(address | (read && !nvidia ? 1 : 0));
                EXPECT_EQ(Served(gate, held, Write(addressPort, addressByte)), nvidia ? either : byteUsed || wordUsed)
                    << "the address written";
                // The start goes by what the host holds (whoever wrote it).
                held.ports[addressPort] = addressByte;
                const int byteStart = nvidia ? (read ? 0x07 : 0x06) : 0x48;
                const int wordStart = nvidia ? (read ? 0x09 : 0x08) : 0x4C;
                for (const auto& [start, used] : {std::pair{byteStart, byteUsed}, std::pair{wordStart, wordUsed}}) {
                    EXPECT_EQ(Served(gate, held, Write(startPort, start)), used) << "start 0x" << std::hex << start;
                    Served(gate, held, over);
                }
                for (const int start : nvidia ? otherProtocols : otherControls) {
                    const int withDirection = nvidia ? (start & 0xFE) | (read ? 1 : 0) : start;
                    EXPECT_FALSE(Served(gate, held, Write(startPort, withDirection))) << "start 0x" << std::hex << start;
                }
            }
        }
        // What only sets up a transfer is served whatever it holds, on a
        // board the program knows; on one it does not know no write is.
        EXPECT_EQ(Served(gate, held, Write(base + 3, 0xFF)), known) << b.board;
    }
}

// One transfer at a time on the Intel and AMD hosts: a start is served only
// while the host reports idle with no report of the last transfer (busy,
// done, device error, bus error, failed: each refuses it); the in-use and
// alert bits do not. A status read that still says busy ends no transfer,
// whatever report bits it carries (a rewrite after it is refused); one that
// says idle with a report ends it.
TEST(AccessGateTables, ATransferStartsOnlyOnAnIdleClearedHostAndEndsOnlyWhenNotBusy)
{
    for (const std::uint16_t base : {kIntel, kAmd}) {
        SCOPED_TRACE(base == kIntel ? "Intel" : "AMD");
        AccessGate gate = Gate(ProcessorKind::Lga1156, base == kIntel ? "QB5136" : "QB5138");
        HeldValues held;
        held.ports[base + 4] = 0x20;
        ASSERT_TRUE(Served(gate, held, Write(base + 4, 0x20)));
        for (const int status : {0x01, 0x02, 0x04, 0x08, 0x10, 0x03, 0x42}) {
            held.ports[base] = static_cast<std::uint8_t>(status);
            EXPECT_FALSE(Served(gate, held, Write(base + 2, 0x48))) << "status 0x" << std::hex << status;
        }
        for (const int status : {0x00, 0x40, 0x20, 0x60}) {
            held.ports[base] = static_cast<std::uint8_t>(status);
            ASSERT_TRUE(Served(gate, held, Write(base + 2, 0x48))) << "status 0x" << std::hex << status;
            held.ports[base] = 0x01;
            EXPECT_FALSE(Served(gate, held, Write(base + 2, 0x48))) << "a second start";
            // Busy with a report: still in flight.
            for (const int busy : {0x03, 0x05, 0x09, 0x11, 0x43, 0x1F}) {
                Served(gate, held, {K::PortRead, base, 1, 0, static_cast<std::uint64_t>(busy)});
                EXPECT_FALSE(Served(gate, held, Write(base + 4, 0x2A))) << "after status 0x" << std::hex << busy;
                EXPECT_FALSE(Served(gate, held, Write(base + 3, 0x07))) << "after status 0x" << std::hex << busy;
            }
            // Idle with its report: over.
            Served(gate, held, {K::PortRead, base, 1, 0, 0x42});
            EXPECT_TRUE(Served(gate, held, Write(base + 4, 0x2A)));
            ASSERT_TRUE(Served(gate, held, Write(base + 4, 0x20)));
        }
    }
}

// A clock the test moves by hand.
class MovedClock final : public platform::Clock {
public:
    std::uint64_t NowMicros() override { return now; }
    void SleepMs(std::uint32_t ms) override { now += 1000ull * ms; }
    std::uint64_t now = 1'000'000;
};

// A transfer the client never saw end is over once it has had 50 ms (the
// time a transfer takes at the slowest SMBus clock) and the host no longer
// reports it running. Before then a host whose busy bit lags its start shows
// an idle status: a second start or an address rewrite 10 ms in is refused,
// one after the bound served. On NVIDIA a done report the client never read
// ends the transfer after the bound; a status without the done bit does not.
TEST(AccessGateTables, AStartedTransferIsOverOnlyAfterTheTimeATransferTakes)
{
    const struct {
        const char* board;
        std::uint16_t base;
        std::uint16_t start;
        std::uint8_t startByte;
        std::uint16_t address;
        std::uint8_t slave;
        std::uint8_t statusAfter;  // what the host's status holds from the start on
        bool overAfterBound;
    } cases[] = {
        {"QB5136", kIntel, kIntel + 2, 0x48, kIntel + 4, 0x20, 0x00, true},  // busy bit lagging
        {"QB5138", kAmd, kAmd + 2, 0x48, kAmd + 4, 0x20, 0x00, true},
        {"QB5121", kNvidia, kNvidia, 0x06, kNvidia + 2, 0x20, 0x80, true},   // done, never read
        {"QB5121", kNvidia, kNvidia, 0x06, kNvidia + 2, 0x20, 0x00, false},  // no done bit
        {"QB5121", kNvidia, kNvidia, 0x06, kNvidia + 2, 0x20, 0x1F, false},  // an error code without it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.board) + " status 0x" + std::to_string(c.statusAfter));
        MovedClock clock;
        platform::ScopedClock scope(clock);
        AccessGate gate = Gate(ProcessorKind::Lga1156, c.board);
        HeldValues held;
        held.ports[c.address] = c.slave;
        ASSERT_TRUE(Served(gate, held, Write(c.address, c.slave)));
        ASSERT_TRUE(Served(gate, held, Write(c.start, c.startByte)));
        held.ports[c.base + (c.base == kNvidia ? 1 : 0)] = c.statusAfter;
        const std::uint8_t other = c.base == kNvidia ? 0x50 : 0x2A;  // another slave the board writes
        clock.now += 10'000;
        EXPECT_FALSE(Served(gate, held, Write(c.start, c.startByte))) << "a second start 10 ms in";
        EXPECT_FALSE(Served(gate, held, Write(c.address, other))) << "an address rewrite 10 ms in";
        clock.now += 39'000;
        EXPECT_FALSE(Served(gate, held, Write(c.address, other))) << "an address rewrite 49 ms in";
        clock.now += 2'000;
        EXPECT_EQ(Served(gate, held, Write(c.address, other)), c.overAfterBound) << "an address rewrite 51 ms in";
        EXPECT_EQ(Served(gate, held, Write(c.start, c.startByte)), c.overAfterBound) << "a start 51 ms in";
    }
}

// A transfer in flight, from its start until the host reports it over,
// keeps its slave, direction, command and kind: a write that would change
// one is refused, one that writes what it holds is served. Each family, a
// byte transfer and (on Intel and AMD) a word transfer between its bytes.
TEST(AccessGateTables, ATransferInFlightKeepsWhatItWasCheckedOn)
{
    struct Case {
        const char* name;
        std::uint16_t base;
        std::uint8_t address;
        std::uint8_t start;
        std::vector<std::pair<int, int>> writes;  // offset, value: refused
        std::vector<std::pair<int, int>> kept;    // offset, value: served
    };
    const Case cases[] = {
        {"Intel, a byte write to the fan controller", kIntel, 0x5C, 0x48,
         {{4, 0xA0}, {4, 0x5D}, {4, 0xD8}, {4, 0x20}, {3, 0x21}, {2, 0x4C}, {2, 0x0C}, {2, 0x50}},
         {{4, 0x5C}, {3, 0x03}, {2, 0x08}, {5, 0x77}}},
        {"Intel, a word read of the clock generator", kIntel, 0xD3, 0x4C,
         {{4, 0xD2}, {4, 0xA1}, {2, 0x48}, {2, 0x08}, {3, 0x00}}, {{4, 0xD3}, {2, 0x0C}}},
        {"AMD, a byte write to the voltage chip", kAmd, 0x20, 0x48, {{4, 0xA0}, {4, 0x21}, {3, 0x21}}, {{4, 0x20}}},
        {"AMD, a word write to the clock generator", kAmd, 0xD2, 0x4C,
         {{4, 0xD3}, {4, 0x5C}, {2, 0x08}, {3, 0x00}}, {{6, 0x12}}},
        {"NVIDIA, a byte write to 0x60", kNvidia, 0x60, 0x06,
         {{2, 0xA0}, {2, 0x5C}, {3, 0x21}, {0, 0x07}, {0, 0x08}}, {{2, 0x60}, {3, 0x03}, {4, 0x11}}},
        {"NVIDIA, an SPD read", kNvidia, 0xA0, 0x07, {{2, 0x20}, {0, 0x06}}, {{2, 0xA0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool nvidia = c.base == kNvidia;
        AccessGate gate = Gate();
        HeldValues held;
        const std::uint16_t addressPort = c.base + (nvidia ? 2 : 4);
        const std::uint16_t startPort = nvidia ? c.base : c.base + 2;
        ASSERT_TRUE(Served(gate, held, Write(addressPort, c.address)));
        held.ports[addressPort] = c.address;
        ASSERT_TRUE(Served(gate, held, Write(c.base + 3, 0x03)));
        held.ports[c.base + 3] = 0x03;
        ASSERT_TRUE(Served(gate, held, Write(startPort, c.start)));
        // Busy, then a status that reports nothing: still in flight.
        const std::uint16_t statusPort = c.base + (nvidia ? 1 : 0);
        held.ports[statusPort] = nvidia ? 0x00 : 0x01;
        Served(gate, held, {K::PortRead, statusPort, 1, 0, nvidia ? 0x00u : 0x41u});
        for (const auto& [offset, value] : c.writes)
            EXPECT_FALSE(Served(gate, held, Write(c.base + offset, value)))
                << "offset " << offset << " := 0x" << std::hex << value;
        for (const auto& [offset, value] : c.kept)
            EXPECT_TRUE(Served(gate, held, Write(c.base + offset, value)))
                << "offset " << offset << " := 0x" << std::hex << value;
        // Over (done, or failed): the next transfer is set up as any.
        Served(gate, held, {K::PortRead, statusPort, 1, 0, nvidia ? 0x90u : 0x44u});
        EXPECT_TRUE(Served(gate, held, Write(addressPort, nvidia ? 0x5C : 0x5D))) << "after the transfer";
    }
}

// The F71889's configuration: exactly the (device, register) pairs the
// boards read and write, after the key and with the device selected.
TEST(AccessGateTables, TheSuperIoServesExactlyTheBoardsRegisters)
{
    std::map<std::pair<int, int>, std::string> expected;  // "r", "w" or "rw"
    expected[{4, 0x60}] = "r";
    expected[{4, 0x61}] = "r";
    // Every port's output enable, output data, pin status and drive enable
    // are read; written only where some board's pins are driven: port 0
    // (the ICH-voltage item, the X58 rail phases with their enables), port 3
    // (the X58 LEDs, QB5126's phase line with its drive enable), port 4's
    // outputs, ports 5-7's outputs and output enables.
    for (int port = 0; port < 8; ++port)
        for (int offset = 0; offset < 4; ++offset) expected[{6, 0x80 + 16 * port + offset}] = "r";
    for (const int reg : {0x80, 0x81, 0x83, 0xB0, 0xB1, 0xB3, 0xC1, 0xD0, 0xD1, 0xE0, 0xE1, 0xF0, 0xF1})
        expected[{6, reg}] = "rw";
    for (int reg = 0xF0; reg <= 0xF3; ++reg) expected[{0x0B, reg}] = "rw";
    const std::vector<int> selected = {4, 6, 0x0B};

    AccessGate gate = Gate();
    HeldValues held;
    ASSERT_TRUE(Served(gate, held, Write(0x4E, 0x87)) && Served(gate, held, Write(0x4E, 0x87)));
    for (int device = 0; device < 0x10; ++device) {
        const bool selectable = std::find(selected.begin(), selected.end(), device) != selected.end();
        ASSERT_TRUE(Served(gate, held, Write(0x4E, 0x07)));
        EXPECT_EQ(Served(gate, held, Write(0x4F, device)), selectable) << "device " << device;
        if (!selectable) continue;
        for (int reg = 0; reg < 0x100; ++reg) {
            if (reg == 0x07 || reg == 0x87 || reg == 0xAA) continue;
            const auto it = expected.find({device, reg});
            const std::string use = it == expected.end() ? "" : it->second;
            bool anyDevice = false;
            for (const auto& [pair, how] : expected) anyDevice = anyDevice || pair.second == reg;
            // An index no board selects on any device is refused and selects nothing.
            ASSERT_EQ(Served(gate, held, Write(0x4E, reg)), anyDevice) << std::hex << reg;
            if (!anyDevice) continue;
            EXPECT_EQ(Served(gate, held, Read(0x4F)), use.find('r') != std::string::npos)
                << "device " << device << " register 0x" << std::hex << reg << " read";
            EXPECT_EQ(Served(gate, held, Write(0x4F, 0)), use.find('w') != std::string::npos)
                << "device " << device << " register 0x" << std::hex << reg << " written";
        }
    }
    ASSERT_TRUE(Served(gate, held, Write(0x4E, 0x07)));
    EXPECT_FALSE(Served(gate, held, Read(0x4F))) << "the device select is written, never read";
}

// The monitor's pair: the voltages, temperatures and fan counts read, the fan duties read and written.
TEST(AccessGateTables, TheMonitorServesExactlyTheBoardsRegisters)
{
    const std::vector<int> read = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x72, 0x74,
                                   0x76, 0xA0, 0xA1, 0xB0, 0xB1, 0xC0, 0xC1, 0xA3, 0xB3, 0xC3};
    const std::vector<int> written = {0xA3, 0xB3, 0xC3};
    AccessGate gate = Gate();
    HeldValues held;
    for (int reg = 0; reg < 0x100; ++reg) {
        const bool isRead = std::find(read.begin(), read.end(), reg) != read.end();
        const bool isWritten = std::find(written.begin(), written.end(), reg) != written.end();
        EXPECT_EQ(Served(gate, held, Write(kMonitor + 5, reg)), isRead || isWritten) << std::hex << reg;
        if (!isRead && !isWritten) continue;
        EXPECT_EQ(Served(gate, held, Read(kMonitor + 6)), isRead) << std::hex << reg;
        EXPECT_EQ(Served(gate, held, Write(kMonitor + 6, 0)), isWritten) << std::hex << reg;
    }
}

// Each MSR and the GPIO level byte, one bit at a time from what they hold:
// served exactly for the bits the boards change.
TEST(AccessGateTables, WritesChangeOnlyTheBitsTheBoardsChange)
{
    using P = ProcessorKind;
    const struct {
        P processor;
        std::uint32_t msr;
        std::uint64_t bits;
    } msrs[] = {{P::Lga1156, 0xE2, 1ull << 25}, {P::Core2, 0xE2, 1ull << 25},    {P::Unknown, 0xE2, 1ull << 25},
                {P::Lga1156, 0x199, 0x00FF},    {P::Core2, 0x199, 0xFF00},       {P::Unknown, 0x199, 0},
                {P::Lga1156, 0x1A0, 1ull << 16}, {P::Core2, 0x1A0, 1ull << 16}, {P::Unknown, 0x1A0, 1ull << 16}};
    HeldValues held;
    for (const auto& m : msrs) {
        AccessGate gate = Gate(m.processor);
        SCOPED_TRACE("processor " + std::to_string(static_cast<int>(m.processor)));
        for (const std::uint64_t now : {0ull, ~0ull, 0x0123456789ABCDEFull}) {
            held.msrs[m.msr] = now;
            EXPECT_TRUE(Served(gate, held, {K::MsrWrite, m.msr, 1, 0, now})) << "written as it is";
            for (int bit = 0; bit < 64; ++bit)
                EXPECT_EQ(Served(gate, held, {K::MsrWrite, m.msr, 1, 0, now ^ (1ull << bit)}), ((m.bits >> bit) & 1) != 0)
                    << std::hex << m.msr << " bit " << std::dec << bit;
        }
    }
    AccessGate gate = Gate();
    // The phase bits 3-5 (PCH boards), the LED bit 2 and the phase bit 3 (Core 2 boards).
    for (const std::uint8_t now : {0x00, 0xFF, 0xC7}) {
        held.ports[kGpio + 0x0C] = now;
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(Served(gate, held, Write(kGpio + 0x0C, now ^ (1 << bit))), bit >= 2 && bit <= 5) << bit;
    }
    EXPECT_TRUE(Served(gate, held, Read(kGpio + 0x0C))) << "a read of the levels is a read";
}

// The processor the gate goes by, from CPUID leaves 0 and 1: the Core 2s of
// the LGA775 boards, the Lynnfield and Clarkdale of the LGA1156 ones.
TEST(AccessGateTables, TheProcessorIsKnownByVendorFamilyAndModel)
{
    using P = ProcessorKind;
    const std::array<std::uint32_t, 4> intel = {0x0B, 0x756E6547, 0x6C65746E, 0x49656E69};
    const std::array<std::uint32_t, 4> amd = {0x0D, 0x68747541, 0x444D4163, 0x69746E65};
    const struct {
        std::array<std::uint32_t, 4> vendor;
        std::uint32_t signature;
        P kind;
    } cases[] = {
        {intel, 0x000006F6, P::Core2},    // Conroe E6600
        {intel, 0x00010661, P::Core2},    // Conroe-L Celeron 430
        {intel, 0x0001067A, P::Core2},    // Wolfdale E8400
        {intel, 0x00010676, P::Core2},    // Wolfdale Pentium E5200
        {intel, 0x000106E5, P::Lga1156},  // Lynnfield i5-750
        {intel, 0x00020652, P::Lga1156},  // Clarkdale i3-530
        {intel, 0x000106A5, P::Unknown},  // Bloomfield i7-920 (X58)
        {intel, 0x000206A7, P::Unknown},  // Sandy Bridge
        {intel, 0x00000F4A, P::Unknown},  // Pentium 4 (family 15)
        {intel, 0x00000000, P::Unknown},  // no signature
        {amd, 0x0001067A, P::Unknown},    // another vendor with a Core 2's signature
        {{0, 0x756E6547, 0x6C65746E, 0x49656E69}, 0x0001067A, P::Unknown},  // no leaf 1
        {{}, 0x000106E5, P::Unknown},                                        // no leaves at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessorKindOf(c.vendor, {c.signature, 0, 0, 0}), c.kind) << std::hex << c.signature;
}
