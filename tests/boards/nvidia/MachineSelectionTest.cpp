/*
 * For each machine selection string, builds the selected machine and checks that the board the
 * factory creates reports the expected id, version and chipset text, along with the base clock of
 * 200 and the vendor text that every case here shares.
 */
#include <gtest/gtest.h>

#include "boards/SelectedMachines.h"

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
    boards_test::ForEachSelectedMachine(cases, [](const Case& c, Mainboard& b) {
        EXPECT_EQ(b.GetBoardId(), c.boardId) << c.variable;
        EXPECT_EQ(b.GetBoardVersion(), c.version) << c.variable;
        EXPECT_EQ(b.GetInfoString(2), c.chipset) << c.variable;
        EXPECT_EQ(b.GetBaseClock(), 200) << c.variable;
        EXPECT_EQ(b.GetInfoString(0), "Nvidia") << c.variable;
    });
}
