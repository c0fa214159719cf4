/*
 * A fixture for the RS/RD boards: RsRdMachine builds a simulated machine for a board class and
 * lets an optional Prepare adjust it. It then creates the board through the registered board
 * factory and keeps a typed pointer to it. Its helpers reach the SMBus device registers, the Super
 * I/O, a processor dword and the write trace. DeafDevice is an SMBus device that records every
 * write and fails every read.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../amd/AmdFixture.h"
#include "boards/amd_rs_rd/RsRdBoard.h"
#include "sim/profiles/AmdRsRdProfiles.h"

namespace rsrd_test {

// An SMBus device whose reads fail and whose writes are recorded.
class DeafDevice final : public sim::SmbusDevice {
public:
    bool WriteByteData(std::uint8_t command, std::uint8_t value) override
    {
        writes.emplace_back(command, value);
        return true;
    }
    bool ReadByteData(std::uint8_t, std::uint8_t&) override { return false; }
    std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;
};

// A board of the RS/RD family built by the factory on its simulated machine.
class RsRdMachine {
public:
    using Prepare = std::function<void(sim::Machine&, sim::AmdSb7xxMachine&)>;

    explicit RsRdMachine(const std::string& boardClass, const Prepare& prepare = {}, const std::string& versionText = "")
    {
        EXPECT_TRUE(sim::BuildAmdRsRdMachine(Machine(), boardClass, versionText, &parts));
        // Prepare runs before SystemInfo reads the baseboard product and version, so values it
        // sets, such as a version text, decide which board is created and with what version.
        if (prepare) prepare(Machine(), parts);
        SystemInfo info;
        EXPECT_TRUE(board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()));
        // Board and Main dereference this pointer, so they assume the factory made an RsRdBoard.
        board = dynamic_cast<amd_rs_rd::RsRdBoard*>(holder.m_pBoard.get());
        EXPECT_NE(board, nullptr);
        // Clearing the trace here makes Writes count only what a test does after construction.
        Machine().GetTrace().Clear();
    }
    ~RsRdMachine() { holder.Release(); }

    sim::Machine& Machine() { return system.GetMachine(); }
    amd_rs_rd::RsRdBoard& Board() { return *board; }
    Mainboard& Main() { return *board; }
    // at throws std::out_of_range for a device address the machine does not hold.
    std::uint8_t& Reg(std::uint8_t address, std::uint8_t reg) { return parts.devices.at(address)->Reg(reg); }
    sim::F71889& SuperIo() { return *parts.superIo; }
    // Sets Super I/O voltage output n (0-2) to level as the chip holds it.
    void SetLevel(int n, int level)
    {
        // The level is split: level >> 1 goes into register 0xF0 + n and the low bit into bit n of
        // 0xF3. For example, level 201 on output 2 puts 100 in 0xF2 and sets 0x04.
        const std::uint8_t high = static_cast<std::uint8_t>(0xF0 + n);
        SuperIo().SetConfigRegister(0x0B, high, static_cast<std::uint8_t>(level >> 1));
        std::uint8_t low = SuperIo().ConfigRegister(0x0B, 0xF3);
        const std::uint8_t bit = static_cast<std::uint8_t>(1 << n);
        low = static_cast<std::uint8_t>((level & 1) ? (low | bit) : (low & ~bit));
        SuperIo().SetConfigRegister(0x0B, 0xF3, low);
    }
    std::uint32_t Psi() { return parts.d18f3->Dword(0xA0); }
    std::uint64_t Writes()
    {
        const sim::Trace& trace = Machine().GetTrace();
        return trace.Count(sim::RequestKind::PortWrite) + trace.Count(sim::RequestKind::PciWrite);
    }

    sim::SimulatedSystem system;
    sim::AmdSb7xxMachine parts;
    board::BoardHolder holder;
    amd_rs_rd::RsRdBoard* board = nullptr;
};

// Prepares a machine whose processor runs at core VID vid (and brand, when given).
inline RsRdMachine::Prepare WithRsRdCpu(int vid, const std::string& brand = "")
{
    return [vid, brand](sim::Machine& machine, sim::AmdSb7xxMachine& parts) {
        amd_test::WithCpu(vid, brand)(machine, parts);
    };
}

}  // namespace rsrd_test
