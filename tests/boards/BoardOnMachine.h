#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/BoardFactory.h"
#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"

namespace boards_test {

// A board built through the factory on the simulated machine its
// TUNEWRIGHT_MACHINE text ("<class>[@version]") names, on the virtual clock and
// without a request trace: for tests that sweep many writes. Build() asserts.
struct BoardOnMachine {
    sim::SimulatedSystem system{sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true}};
    board::BoardHolder holder;

    void Build(const char* variable)
    {
        const machine::SelectionRequest request = machine::ParseMachineVariable(variable);
        ASSERT_TRUE(sim::BuildProfile(request.boardClass, request.versionText, Machine())) << variable;
        Machine().GetTrace().SetRecording(false);
        SystemInfo info;
        ASSERT_TRUE(board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()))
            << variable;
    }
    sim::Machine& Machine() { return system.GetMachine(); }
    Mainboard& Board() { return *holder.m_pBoard; }
};

// One run of the program on a machine that keeps its state in folder between
// runs: a new machine and board on it, as at each start of the program.
struct KeptMachineRun {
    BoardOnMachine on;
    KeptMachineRun(const char* variable, const std::string& folder)
    {
        on.Machine().SetStateFolder(folder);
        on.Build(variable);
    }
    Mainboard& Board() { return on.Board(); }
};

// A CMOS byte as the hardware holds it, read through the upper index/data pair
// (which selects all 256 bytes).
inline std::uint8_t CmosByte(sim::Machine& machine, int index)
{
    std::uint8_t value = 0;
    EXPECT_TRUE(machine.WritePort(0x72, static_cast<std::uint8_t>(index)));
    EXPECT_TRUE(machine.ReadPort(0x73, value));
    return value;
}

inline std::vector<std::uint8_t> AllCmos(sim::Machine& machine)
{
    std::vector<std::uint8_t> bytes;
    for (int index = 0; index < 256; ++index) bytes.push_back(CmosByte(machine, index));
    return bytes;
}

}  // namespace boards_test
