#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"

// TUNEWRIGHT_MACHINE=<class>[@version] builds each class through the factory.
TEST(NvidiaMachines, SelectedByNameAndBuiltByTheFactory)
{
    struct Case {
        const char* variable;
        int boardId;
        int version;
        const char* chipset;
    };
    const Case cases[] = {
        {"QB5123", 5123, 1, "MCP61D"},
        {"QB5123@2", 5123, 2, "MCP61D"},
        {"QB5123_2", 51232, 2, "MCP61"},
        {"QB5121", 5121, 1, "MCP68PV"},
        {"QB5121_1", 51211, 1, "MCP61P"},
        {"QB5121_1@1.2", 51211, 2, "MCP68PV"},
        {"QB5121_2", 51212, 1, "MCP68PV"},
        {"QB5108", 5108, 1, "MCP72P"},
        {"QB5102", 5102, 1, "MCP61"},
        {"QB5102_2", 51022, 1, "MCP61"},
        {"QB5102_2@2.2", 51022, 2, "MCP61"},
    };
    // The simulated CMOS persists under the program's folder: keep it in a scratch one.
    char folder[] = "/tmp/tw-nv-XXXXXX";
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
        EXPECT_EQ(holder.m_pBoard->GetBoardVersion(), c.version) << c.variable;
        EXPECT_EQ(holder.m_pBoard->GetInfoString(2), c.chipset) << c.variable;
        EXPECT_EQ(holder.m_pBoard->GetBaseClock(), 200) << c.variable;
        EXPECT_EQ(holder.m_pBoard->GetInfoString(0), "Nvidia") << c.variable;
        holder.Release();
    }
    unsetenv("TUNEWRIGHT_HOME");
    std::filesystem::remove_all(folder);
}
