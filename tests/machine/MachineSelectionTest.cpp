#include <gtest/gtest.h>

#include "machine/MachineSelection.h"

TEST(MachineSelection, ParsesBoardClassAndVersion)
{
    EXPECT_EQ(machine::ParseMachineVariable(nullptr).boardClass, "");
    EXPECT_EQ(machine::ParseMachineVariable("").boardClass, "");
    const auto plain = machine::ParseMachineVariable("QB5136");
    EXPECT_EQ(plain.boardClass, "QB5136");
    EXPECT_EQ(plain.versionText, "");
    const auto versioned = machine::ParseMachineVariable("QB5110@1.1");
    EXPECT_EQ(versioned.boardClass, "QB5110");
    EXPECT_EQ(versioned.versionText, "1.1");
}

TEST(MachineSelection, AnUnknownBoardClassIsAnError)
{
    std::string error;
    EXPECT_EQ(machine::SelectMachine({"QB0000", ""}, error), nullptr);
    EXPECT_NE(error.find("QB0000"), std::string::npos);
}
