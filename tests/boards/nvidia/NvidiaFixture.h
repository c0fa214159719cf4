/*
 * Builds one simulated NVIDIA machine for each test, runs the board factory on it, and keeps the
 * created board together with handles to the simulated chips, so tests can set registers and count
 * writes. The constructor's order matters. The machine and the optional Prepare hook are set up
 * before CreateMainboard runs, so anything the board reads while it is created, such as straps or
 * the CPU identity, must be set in Prepare. The trace is cleared last, so a test sees only its own
 * requests. The free helpers build Prepare hooks and machine options, and ExpectList compares an
 * option list with rows built by the shared Rows helper.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "boards/DeafDevice.h"
#include "boards/ItemRows.h"
#include "boards/nvidia/NvidiaBoard.h"
#include "sim/SimDriver.h"
#include "sim/chips/F71889.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/profiles/NvidiaProfiles.h"

namespace nv_test {

// An NVIDIA-chipset board built by the factory on its simulated machine.
class NvMachine {
public:
    using Prepare = std::function<void(sim::Machine&, sim::NvidiaMachine&)>;

    explicit NvMachine(const std::string& boardClass, const std::string& versionText = "",
                       const Prepare& prepare = {}, const sim::NvidiaMachineOptions& options = {})
    {
        EXPECT_TRUE(sim::BuildNvidiaMachine(Machine(), boardClass, versionText, &parts, options));
        if (prepare) prepare(Machine(), parts);
        SystemInfo info;
        EXPECT_TRUE(board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()));
        // If the factory picks a board that is not an NvidiaBoard, the cast yields null and the
        // check below fails.
        board = dynamic_cast<nvidia::NvidiaBoard*>(holder.m_pBoard.get());
        EXPECT_NE(board, nullptr);
        Machine().GetTrace().Clear();
    }
    ~NvMachine() { holder.Release(); }

    sim::Machine& Machine() { return system.GetMachine(); }
    nvidia::NvidiaBoard& Board() { return *board; }
    // Mainboard's operations through the interface the pages use.
    Mainboard& Main() { return *board; }
    sim::RegisterFileDevice& Controller(std::uint8_t address) { return *parts.controllers.at(address); }
    std::uint8_t& Reg(std::uint8_t address, std::uint8_t reg) { return Controller(address).Reg(reg); }
    std::size_t Writes(std::uint8_t address) { return Controller(address).Writes().size(); }
    // GPIO port p's output-data register of the Super I/O.
    std::uint8_t GpioOutput(int port)
    {
        // Port 0 is register 0x81 and each further port adds 0x10, so port 5 is 0xD1.
        return parts.superIo->ConfigRegister(6, static_cast<std::uint8_t>(0x81 + 0x10 * port));
    }
    std::uint32_t PowerControl() { return parts.powerControl->Dword(0xA0); }

    sim::SimulatedSystem system;
    sim::NvidiaMachine parts;
    board::BoardHolder holder;
    nvidia::NvidiaBoard* board = nullptr;
};

// A machine whose processor calls itself brand.
inline NvMachine::Prepare WithBrand(const std::string& brand)
{
    return [brand](sim::Machine& machine, sim::NvidiaMachine&) {
        sim::CpuIdentity cpu = sim::cpus::AthlonIIX2_250();
        cpu.brand = brand;
        sim::SetCpuIdentity(machine, cpu);
    };
}

// COFVID status with the given VID (bits 9-15) and FID/DID.
inline sim::NvidiaMachineOptions WithVid(int vid, std::uint32_t fidDid = 0x10)
{
    sim::NvidiaMachineOptions options;
    // The VID is shifted above bit 8 and the FID/DID fills the low bits: WithVid(24) gives 24 << 9
    // | 0x10 = 0x3010.
    options.cofvidLow = static_cast<std::uint32_t>(vid) << 9 | fidDid;
    return options;
}

using DeafDevice = boards_test::DeafDevice;

// A list expected by the runs that a board's description gives.
using Expected = boards_test::Rows;

inline void ExpectList(const nvidia::OptionList& list, const Expected& expected)
{
    EXPECT_EQ(list.values, expected.values);
    std::vector<int> codes(list.codes.begin(), list.codes.end());
    EXPECT_EQ(codes, expected.codes);
}

}  // namespace nv_test
