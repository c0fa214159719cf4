/*
 * Builds a simulated digital-PWM machine for one board class, lets an optional callback alter it,
 * then has the board factory build the board. The factory works from the product and version
 * strings that SystemInfo reports, not from boardClass itself. Helpers read SMBus device
 * registers, BIOS fields held in CMOS, and device write logs. The trace is cleared last, so tests
 * count only the hardware access they cause themselves.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "boards/DeafDevice.h"
#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "sim/SimDriver.h"
#include "sim/chips/F71889.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/profiles/DigitalPwmProfiles.h"

namespace pwm_test {

// A digital-PWM board built by the factory on its simulated machine.
class PwmMachine {
public:
    using Prepare = std::function<void(sim::Machine&, sim::DigitalPwmMachine&)>;

    // prepare changes the machine before the factory builds the board.
    explicit PwmMachine(const std::string& boardClass, const std::string& versionText = "", const Prepare& prepare = {})
    {
        // EXPECT rather than ASSERT lets construction go on after a failed build, so the factory
        // step still runs.
        EXPECT_TRUE(sim::BuildDigitalPwmMachine(Machine(), boardClass, versionText, &parts));
        // Runs before SystemInfo and the factory read anything, so identity, BIOS or register
        // changes are what the board sees at start-up.
        if (prepare) prepare(Machine(), parts);
        SystemInfo info;
        const std::string product = info.GetBaseboardProduct();
        const std::string version = info.GetBaseboardVersion();
        EXPECT_TRUE(board::CreateMainboard(holder, product, version, boards::RegisteredBoards()));
        // Null when the factory built a board of another type; the EXPECT_NE below records that.
        board = dynamic_cast<intel_pwm::DigitalPwmBoard*>(holder.m_pBoard.get());
        EXPECT_NE(board, nullptr);
        // Factory probing would otherwise count towards every Trace().Total() check.
        Machine().GetTrace().Clear();
    }
    // The body runs before the members are destroyed, so the board is released while system still
    // exists.
    ~PwmMachine() { holder.Release(); }

    sim::Machine& Machine() { return system.GetMachine(); }
    sim::Trace& Trace() { return Machine().GetTrace(); }
    intel_pwm::DigitalPwmBoard& Board() { return *board; }
    sim::RegisterFileDevice& Smbus(std::uint8_t address)
    {
        // The address must hold a RegisterFileDevice, since the result is dereferenced.
        return *Machine().Smbus().FindAs<sim::RegisterFileDevice>(address);
    }
    std::uint8_t Reg(std::uint8_t address, std::uint8_t reg) { return Smbus(address).Reg(reg); }
    // A BIOS setting's field as the CMOS holds it now.
    int Setting(int setting)
    {
        // Takes width bits starting at shift from the field's CMOS byte; shift 2 with width 3
        // gives (byte >> 2) & 7. A setting missing from the table gives -1.
        for (const sim::PwmBiosField& field : sim::DigitalPwmBiosFields())
            if (field.setting == setting)
                return (parts.cmos->Byte(static_cast<std::uint8_t>(field.cmosIndex)) >> field.shift) &
                       ((1 << field.width) - 1);
        return -1;
    }
    bool CmosValid(const std::array<std::uint8_t, 256>& mask) { return sim::DigitalPwmCmosValid(parts.cmos->Bytes(), mask); }
    // Number of SMBus write transfers the trace holds since the last Clear.
    std::size_t SmbusWrites(std::uint8_t address)
    {
        const auto& device = Smbus(address);
        // Counts the device's own Writes() log.
        return device.Writes().size();
    }

    sim::SimulatedSystem system;
    sim::DigitalPwmMachine parts;
    board::BoardHolder holder;
    // Non-owning; points into holder.m_pBoard.
    intel_pwm::DigitalPwmBoard* board = nullptr;
};

}  // namespace pwm_test

namespace pwm_test {

using DeafDevice = boards_test::DeafDevice;

// Prepares a machine whose processor calls itself brand.
inline PwmMachine::Prepare WithBrand(const std::string& brand)
{
    // Captures brand by value so the Prepare can outlive the argument; only the brand of the
    // CoreI5_750 identity changes.
    return [brand](sim::Machine& machine, sim::DigitalPwmMachine&) {
        sim::CpuIdentity cpu = sim::cpus::CoreI5_750();
        cpu.brand = brand;
        sim::SetCpuIdentity(machine, cpu);
    };
}

inline const char* const kClasses[] = {"QB5136", "QB5116", "QB5114", "QB5113", "QB5112"};

}  // namespace pwm_test
