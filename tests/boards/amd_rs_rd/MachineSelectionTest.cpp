#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"

// TUNEWRIGHT_MACHINE=<class>[@version] builds each RS/RD class through the factory.
TEST(AmdRsRdMachines, SelectedByNameAndBuiltByTheFactory)
{
    struct Case {
        const char* variable;
        int boardId;
        const char* north;
        int version;
    };
    const Case cases[] = {
        {"QB5101", 5101, "RS710G", -1},   {"QB5105", 5105, "RS880G", 0},   {"QB5106", 5106, "RS785G", 0},
        {"QB5120", 5120, "RS880G", 0},    {"QB5124", 5124, "RS880G", 5},   {"QB5124@3.0", 5124, "RS880G", 7},
        {"QB5124@4.0", 5124, "RS880P", 10}, {"QB5129", 5129, "RD890", 1}, {"QB5129_3", 51293, "RD890", 1},
        {"QB5133", 5133, "RX870", 1},     {"QB5133@2.0", 5133, "RX780", 2},
    };
    char folder[] = "/tmp/tw-amdrsrd-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("TUNEWRIGHT_HOME", folder, 1);
    for (const Case& c : cases) {
        std::string error;
        auto selection = machine::SelectMachine(machine::ParseMachineVariable(c.variable), error);
        ASSERT_TRUE(selection) << c.variable << ": " << error;
        board::BoardHolder holder;
        SystemInfo info;
        ASSERT_TRUE(board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()))
            << c.variable;
        EXPECT_EQ(holder.m_pBoard->GetBoardId(), c.boardId) << c.variable;
        EXPECT_EQ(holder.m_pBoard->GetInfoString(2), c.north) << c.variable;
        EXPECT_EQ(holder.m_pBoard->GetBoardVersion(), c.version) << c.variable;
        EXPECT_EQ(holder.m_pBoard->GetCpuClock(), 3000) << c.variable;
        holder.Release();
    }
    unsetenv("TUNEWRIGHT_HOME");
    std::filesystem::remove_all(folder);
}
