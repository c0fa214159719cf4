#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "board/BoardFactory.h"
#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"

namespace boards_test {

// For each case, selects the simulated machine its TUNEWRIGHT_MACHINE text
// (case.variable, "<class>[@version]") names, lets prepare(case, machine)
// change the machine (its processor, say) before the board is built, builds
// the board through the factory and hands it to check(case, board). The
// simulated CMOS persists under the program's folder, so the whole run keeps
// it in a scratch one.
template <class Case, std::size_t N, class Prepare, class Check>
void ForEachSelectedMachine(const Case (&cases)[N], Prepare prepare, Check check)
{
    char folder[] = "/tmp/tw-machine-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("TUNEWRIGHT_HOME", folder, 1);
    for (const Case& c : cases) {
        std::string error;
        auto selection = machine::SelectMachine(machine::ParseMachineVariable(c.variable), error);
        EXPECT_TRUE(selection) << c.variable << ": " << error;
        if (!selection) break;
        prepare(c, *selection->SimulatedMachine());
        board::BoardHolder holder;
        SystemInfo info;
        const bool built = board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                                  boards::RegisteredBoards());
        EXPECT_TRUE(built) << c.variable;
        if (!built) break;
        check(c, *holder.m_pBoard);
        holder.Release();
    }
    unsetenv("TUNEWRIGHT_HOME");
    std::filesystem::remove_all(folder);
}

// The same on the machines as they power on.
template <class Case, std::size_t N, class Check>
void ForEachSelectedMachine(const Case (&cases)[N], Check check)
{
    ForEachSelectedMachine(cases, [](const Case&, sim::Machine&) {}, check);
}

// A test per machine: SetUp selects the simulated machine its parameter
// ("<class>[@version]") names and builds the board through the factory, with
// the simulated CMOS in a scratch folder; TearDown releases both.
class OnSelectedMachine : public ::testing::TestWithParam<const char*> {
protected:
    explicit OnSelectedMachine(bool keepRequestTrace = true) : m_keepRequestTrace(keepRequestTrace) {}

    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        setenv("TUNEWRIGHT_HOME", m_folder, 1);
        std::string error;
        machine::SelectionRequest request = machine::ParseMachineVariable(GetParam());
        request.keepRequestTrace = m_keepRequestTrace;
        m_selection = machine::SelectMachine(request, error);
        ASSERT_TRUE(m_selection) << error;
        SystemInfo info;
        ASSERT_TRUE(board::CreateMainboard(m_holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()));
    }
    void TearDown() override
    {
        m_holder.Release();
        m_selection.reset();
        unsetenv("TUNEWRIGHT_HOME");
        std::filesystem::remove_all(m_folder);
    }

    Mainboard& Board() { return *m_holder.m_pBoard; }

    bool m_keepRequestTrace;
    char m_folder[32] = "/tmp/tw-machine-XXXXXX";
    std::unique_ptr<machine::MachineSelection> m_selection;
    board::BoardHolder m_holder;
};

}  // namespace boards_test
