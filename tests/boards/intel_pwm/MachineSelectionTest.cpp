#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"

// TUNEWRIGHT_MACHINE=<class>[@version] builds each class through the factory.
TEST(DigitalPwmMachines, SelectedByNameAndBuiltByTheFactory)
{
    struct Case {
        const char* variable;
        int boardId;
        int version;
    };
    const Case cases[] = {{"QB5136", 5136, 1}, {"QB5116", 5116, 1}, {"QB5114", 5114, 1},
                          {"QB5113", 5113, 1}, {"QB5113@0.1", 5113, 0}, {"QB5112", 5112, 0x40}, {"QB5112@0.2", 5112, 0},
                          {"QB5109", 5109, 1}, {"QB5110", 5110, 1}, {"QB5110@0.1", 5110, 0},
                          {"QB5111", 5111, 1}};
    // The simulated CMOS persists under the program's folder: keep it in a scratch one.
    char folder[] = "/tmp/tw-pwm-XXXXXX";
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
        EXPECT_EQ(g_pBoard, holder.m_pBoard.get());
        EXPECT_EQ(holder.m_pBoard->GetItem7CurrentText(), "0.750 V") << c.variable;
        holder.Release();
    }
    unsetenv("TUNEWRIGHT_HOME");
    std::filesystem::remove_all(folder);
}
