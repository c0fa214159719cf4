/*
 * Tests how the machine variable is parsed into a board class, a version text and a real-hardware
 * flag, and how SelectMachine turns that into the real hardware, a simulated machine, or null with
 * an error naming the class. ParseMachineVariable's result feeds SelectMachine, while
 * SelectMachineFromEnvironment reads the variables itself. The last test sets TUNEWRIGHT_HOME and
 * TUNEWRIGHT_MACHINE for the whole process and unsets them at its end, so later tests see them
 * unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "machine/MachineSelection.h"
#include "sim/Machine.h"
#include "support/TempFolder.h"

TEST(MachineSelection, ParsesBoardClassAndVersion)
{
    EXPECT_TRUE(machine::ParseMachineVariable(nullptr).realHardware);
    // An empty string counts as set, so it selects no real hardware and goes on to name an empty
    // board class.
    EXPECT_FALSE(machine::ParseMachineVariable("").realHardware);
    const auto plain = machine::ParseMachineVariable("QB5136");
    EXPECT_EQ(plain.boardClass, "QB5136");
    EXPECT_EQ(plain.versionText, "");
    EXPECT_FALSE(plain.realHardware);
    const auto versioned = machine::ParseMachineVariable("QB5110@1.1");
    EXPECT_EQ(versioned.boardClass, "QB5110");
    EXPECT_EQ(versioned.versionText, "1.1");
}

// Only an unset variable means this computer's own chips; set to anything that
// names no simulated machine it is the unknown-machine error, and nothing of
// the real hardware is opened.
TEST(MachineSelection, OnlyAnUnsetVariableMeansTheRealHardware)
{
    struct Case {
        const char* variable;  // nullptr: unset
        const char* outcome;   // "real", "simulated QB...", or the class the error names
    };
    // A quoted outcome means an error naming that class: the class is the text before "@" or "+",
    // so "@1.0" and "+switch-on" name "", and letter case and leading spaces are kept as typed.
    const Case cases[] = {
        {nullptr, "real"},
        {"", "\"\""},
        {"@1.0", "\"\""},
        {"+switch-on", "\"\""},
        {"@1.0+switch-on", "\"\""},
        {"QB9999", "\"QB9999\""},
        {"qb5136", "\"qb5136\""},
        {" QB5136", "\" QB5136\""},
        {"QB5136", "simulated QB5136"},
        {"QB5136@1.0+switch-on", "simulated QB5136"},
    };
    TempFolder home(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(unset)");
        std::string error;
        const auto selection = machine::SelectMachine(machine::ParseMachineVariable(c.variable), error);
        const std::string outcome = c.outcome;
        // Only "real" and "simulated …" outcomes expect a selection; every other row expects null
        // and the unknown-class message.
        if (outcome == "real" || outcome.starts_with("simulated")) {
            ASSERT_NE(selection, nullptr) << error;
            // The real machine is mapped to "real", so a simulated one must describe itself
            // exactly as "simulated QB5136".
            EXPECT_EQ(selection->Simulated() ? selection->Description() : "real", outcome);
            continue;
        }
        EXPECT_EQ(selection, nullptr);
        EXPECT_NE(error.find("There is no simulated machine for the board class " + outcome), std::string::npos)
            << error;
    }
}

TEST(MachineSelection, AnUnknownBoardClassIsAnError)
{
    std::string error;
    EXPECT_EQ(machine::SelectMachine({"QB0000", ""}, error), nullptr);
    EXPECT_NE(error.find("QB0000"), std::string::npos);
}

TEST(MachineSelection, TheErrorNamesEveryBoardClassWithASimulatedMachine)
{
    std::string error;
    ASSERT_EQ(machine::SelectMachine({"QB9999", ""}, error), nullptr);
    EXPECT_NE(error.find("\"QB9999\""), std::string::npos) << error;
    for (const char* name : {"QB5109", "QB5110", "QB5111", "QB5112", "QB5113", "QB5114", "QB5116", "QB5136"})
        EXPECT_NE(error.find(name), std::string::npos) << name;
}

// The program's machine counts its requests but keeps no trace of them, so a
// long run does not grow; tests keep the trace.
TEST(MachineSelection, TheProgramsMachineKeepsNoRequestTrace)
{
    // mkdtemp replaces the six X's in place, so folder then holds the created directory's path.
    char folder[] = "/tmp/tw-sel-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("TUNEWRIGHT_HOME", folder, 1);
    setenv("TUNEWRIGHT_MACHINE", "QB5136", 1);
    std::string error;
    {
        auto program = machine::SelectMachineFromEnvironment(error);
        ASSERT_TRUE(program) << error;
        ASSERT_NE(program->SimulatedMachine(), nullptr);
        EXPECT_FALSE(program->SimulatedMachine()->GetTrace().Recording());
    }
    {
        // A machine selected directly, as tests do, keeps its request trace, unlike the one
        // selected from the environment.
        auto forTests = machine::SelectMachine({"QB5136", ""}, error);
        ASSERT_TRUE(forTests) << error;
        EXPECT_TRUE(forTests->SimulatedMachine()->GetTrace().Recording());
    }
    unsetenv("TUNEWRIGHT_MACHINE");
    unsetenv("TUNEWRIGHT_HOME");
    std::filesystem::remove_all(folder);
}
