/*
 * Each listed class, with or without a @version suffix, is built through the factory. The callback
 * checks the board id and version, that g_pBoard points at the built board, and that item 7 shows
 * 0.750 V.
 */
#include <gtest/gtest.h>

#include "boards/SelectedMachines.h"

// TUNEWRIGHT_MACHINE=<class>[@version] builds each class through the factory.
TEST(DigitalPwmMachines, SelectedByNameAndBuiltByTheFactory)
{
    struct Case {
        const char* variable;
        int boardId;
        int version;
    };
    // With no suffix most classes report version 1, but QB5112 reports 0x40; an explicit 0.1 or
    // 0.2 suffix gives version 0.
    const Case cases[] = {{"QB5136", 5136, 1}, {"QB5116", 5116, 1}, {"QB5114", 5114, 1},
                          {"QB5113", 5113, 1}, {"QB5113@0.1", 5113, 0}, {"QB5112", 5112, 0x40}, {"QB5112@0.2", 5112, 0},
                          {"QB5109", 5109, 1}, {"QB5110", 5110, 1}, {"QB5110@0.1", 5110, 0},
                          {"QB5111", 5111, 1}};
    boards_test::ForEachSelectedMachine(cases, [](const Case& c, Mainboard& b) {
        EXPECT_EQ(b.GetBoardId(), c.boardId) << c.variable;
        EXPECT_EQ(b.GetBoardVersion(), c.version) << c.variable;
        EXPECT_EQ(g_pBoard, &b);
        EXPECT_EQ(b.GetItem7CurrentText(), "0.750 V") << c.variable;
    });
}
