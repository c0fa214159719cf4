/*
 * Fixture that builds a simulated X58 machine and lets the board factory choose and create the
 * board from the machine's baseboard product and version. The constructor builds the machine and
 * its parts first. It then runs the optional prepare hook, creates the board and clears the trace,
 * so tests see only their own requests. Accessors reach the machine, its trace, the built board
 * and the registers of the simulated PWM, DAC and Super I/O parts.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "boards/intel_core2_x58/X58Board.h"
#include "boards/intel_pch/PchFixture.h"
#include "sim/SimDriver.h"
#include "sim/chips/F71889.h"
#include "sim/profiles/X58Profiles.h"

namespace x58_test {

// An X58 board built by the factory on its simulated machine.
class X58Machine {
public:
    using Prepare = std::function<void(sim::Machine&)>;

    // prepare changes the machine before the factory builds the board.
    explicit X58Machine(const std::string& boardClass, const std::string& versionText = "", const Prepare& prepare = {})
    {
        // Fills parts, whose pointers back Pwm, Dac and SuperIo.
        EXPECT_TRUE(sim::BuildX58Machine(Machine(), boardClass, versionText, &parts));
        // Runs before the factory reads the machine, so changes made here can steer which board is
        // built.
        if (prepare) prepare(Machine());
        SystemInfo info;
        EXPECT_TRUE(board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()));
        // A null result means the factory built some other board type; the next check reports it
        // with the class name.
        board = dynamic_cast<intel_x58::X58Board*>(holder.m_pBoard.get());
        EXPECT_NE(board, nullptr) << boardClass;
        // Drops the requests made while building, so a test's trace counts start from zero.
        Trace().Clear();
    }
    // Releases the board while the simulated system member still exists, since the destructor body
    // runs before members are destroyed.
    ~X58Machine() { holder.Release(); }

    sim::Machine& Machine() { return system.GetMachine(); }
    sim::Trace& Trace() { return Machine().GetTrace(); }
    Mainboard& Main() { return *board; }
    intel_x58::X58Board& Board() { return *board; }
    pch_test::ItemOps Items() { return {*board}; }
    std::uint8_t& Pwm(std::uint8_t reg) { return parts.pwm->Reg(reg); }
    // std::map-style at throws std::out_of_range for an address with no DAC part.
    std::uint8_t& Dac(std::uint8_t address, std::uint8_t reg) { return parts.dacs.at(address)->Reg(reg); }
    sim::F71889& SuperIo() { return *parts.superIo; }
    int GpioReg(int port, int offset, int bit)
    {
        // Reads the logical device 6 register at 0x80 + 16 * port + offset and returns one bit;
        // for example, port 2, offset 1 reads register 0xA1.
        return (SuperIo().ConfigRegister(6, static_cast<std::uint8_t>(0x80 + 16 * port + offset)) >> bit) & 1;
    }

    sim::SimulatedSystem system;
    sim::DigitalPwmMachine parts;
    board::BoardHolder holder;
    intel_x58::X58Board* board = nullptr;
};

// PWM chip writes travel as SMBus writes, so this forwards to the PCH check.
inline bool IsPwmWrite(const sim::Request& r)
{
    return pch_test::IsSmbusWrite(r);
}

}  // namespace x58_test
