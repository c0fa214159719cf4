#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/BoardFactory.h"
#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"

namespace boards_test {

// For each case, selects the simulated machine its TUNEWRIGHT_MACHINE text
// (case.variable, "<class>[@version]") names, builds the board through the
// factory and hands it to check(case, board). The simulated CMOS persists under
// the program's folder, so the whole run keeps it in a scratch one.
template <class Case, std::size_t N, class Check>
void ForEachSelectedMachine(const Case (&cases)[N], Check check)
{
    char folder[] = "/tmp/tw-machine-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("TUNEWRIGHT_HOME", folder, 1);
    for (const Case& c : cases) {
        std::string error;
        auto selection = machine::SelectMachine(machine::ParseMachineVariable(c.variable), error);
        EXPECT_TRUE(selection) << c.variable << ": " << error;
        if (!selection) break;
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

}  // namespace boards_test
