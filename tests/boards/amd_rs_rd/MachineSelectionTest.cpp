/*
 * Builds each RS and RD board class through the factory by its selection text. It checks the board
 * id, north-bridge text, board version and a 3000 MHz CPU clock.
 */
#include <gtest/gtest.h>

#include "boards/SelectedMachines.h"

// TUNEWRIGHT_MACHINE=<class>[@version] builds each RS/RD class through the factory.
TEST(AmdRsRdMachines, SelectedByNameAndBuiltByTheFactory)
{
    struct Case {
        const char* variable;
        int boardId;
        const char* north;
        int version;
    };
    // An @version suffix selects the board version: QB5124 gives 5, @3.0 gives 7, and @4.0 gives
    // 10 with another north bridge. QB5101 has none, -1.
    const Case cases[] = {
        {"QB5101", 5101, "RS710G", -1},   {"QB5105", 5105, "RS880G", 0},   {"QB5106", 5106, "RS785G", 0},
        {"QB5120", 5120, "RS880G", 0},    {"QB5124", 5124, "RS880G", 5},   {"QB5124@3.0", 5124, "RS880G", 7},
        {"QB5124@4.0", 5124, "RS880P", 10}, {"QB5129", 5129, "RD890", 1}, {"QB5129_3", 51293, "RD890", 1},
        {"QB5133", 5133, "RX870", 1},     {"QB5133@2.0", 5133, "RX780", 2},
    };
    boards_test::ForEachSelectedMachine(cases, [](const Case& c, Mainboard& board) {
        EXPECT_EQ(board.GetBoardId(), c.boardId) << c.variable;
        EXPECT_EQ(board.GetInfoString(2), c.north) << c.variable;
        EXPECT_EQ(board.GetBoardVersion(), c.version) << c.variable;
        EXPECT_EQ(board.GetCpuClock(), 3000) << c.variable;
    });
}
