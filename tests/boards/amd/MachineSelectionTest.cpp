#include <gtest/gtest.h>

#include "boards/SelectedMachines.h"

// TUNEWRIGHT_MACHINE=<class>[@version] builds each AMD class through the factory.
TEST(AmdSb7xxMachines, SelectedByNameAndBuiltByTheFactory)
{
    struct Case {
        // The selection string, in the form the test name gives for TUNEWRIGHT_MACHINE.
        const char* variable;
        int boardId;
        const char* north;
        int cpuMHz;  // the Phenom II X4 955 of the 770/870 boards, 16 x 200; the Athlon II X2 250, 15 x 200
    };
    const Case cases[] = {
        {"QB5107", 5107, "RD790", 3200},
        {"QB5120_1", 51201, "RS760G", 3000},
        {"QB5124_1", 51241, "RS760", 3000},
        {"QB5130_3", 51303, "RS780L", 3000},
        {"QB5130_4@3.1", 51303, "RS780L", 3000},
        {"QB5130_4", 51304, "RS780L", 3000},
        {"QB5137", 5137, "RS780L", 3000},
        {"QB5138_1", 51381, "RX781", 3200},
        {"QB5130", 5130, "880G", 3000},
        {"QB5130@1.0", 5130, "880G", 3000},
        {"QB5131", 5131, "890GX", 3000},
        {"QB5138", 5138, "870", 3200},
        {"QB5138@2.0", 5138, "870", 3200},
        {"QB5138@1.0", 51381, "RX780", 3200},
        {"QB5122_2", 51222, "770", 3200},
        {"QB5122", 5122, "870", 3200},
        {"QB5122@5.0", 5122, "870", 3200},
        {"QB5122@3.0", 5122, "870", 3200},
        {"QB5122@1.0", 5122, "770", 3200},
        {"QB5122@2.0", 51222, "770", 3200},
    };
    // The lambda gets each case with the board built for it; streaming c.variable into each
    // expectation names the failing selection.
    boards_test::ForEachSelectedMachine(cases, [](const Case& c, Mainboard& board) {
        EXPECT_EQ(board.GetBoardId(), c.boardId) << c.variable;
        // Info string 2 is compared with the case's north-bridge name.
        EXPECT_EQ(board.GetInfoString(2), c.north) << c.variable;
        EXPECT_EQ(board.GetCpuClock(), c.cpuMHz) << c.variable;
    });
}
