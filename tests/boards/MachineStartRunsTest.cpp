#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BoardOnMachine.h"
#include "platform/process/StartReferences.h"
#include "sim/ChipStateFile.h"
#include "support/TempFolder.h"

// The program is opened, used and closed many times while the computer keeps
// running. A power-saving mode gives the chips the same values in every run of
// one machine start: what it restores or steps below is what the board held
// when the machine started, not what the run before left. After the machine
// starts over those values are read from the board again.
namespace {

namespace fs = std::filesystem;

// One run of the program on the machine kept in folder.
struct MachineStartRun : boards_test::KeptMachineRun {
    MachineStartRun(const char* variable, const fs::path& folder) : KeptMachineRun(variable, folder.string()) {}
    void Apply(int mode)
    {
        Board().SetPowerSavingMode(mode);
        Board().ApplyPowerSavingMode();
    }
};

// The registers the program has set in the chips, by chip and address, as the
// machine keeps them in its state file once the run has ended.
using KeptChips = std::map<std::pair<std::string, std::uint32_t>, std::uint64_t>;

KeptChips ReadKeptChips(const fs::path& folder)
{
    // None kept: no run has changed a register the chips keep.
    if (!fs::exists(folder / sim::Machine::kChipStateFile)) return {};
    std::ifstream in(folder / sim::Machine::kChipStateFile, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto state = sim::DecodeChipState(bytes.str());
    EXPECT_TRUE(state.has_value()) << "no chip state kept in " << folder;
    KeptChips chips;
    if (!state) return chips;
    for (const sim::ChipStateSection& chip : state->chips) {
        if (chip.key == "power-on") continue;
        for (const auto& reg : chip.registers) chips[{chip.key, reg.address}] = reg.value;
    }
    return chips;
}

// The registers of first as later holds them (a later run's file also holds
// what other modes set since).
KeptChips AsHeldIn(const KeptChips& first, const KeptChips& later)
{
    KeptChips held;
    for (const auto& [where, value] : first) {
        const auto it = later.find(where);
        if (it != later.end()) held[where] = it->second;
    }
    return held;
}

std::string PowerSavingModeName(int mode)
{
    static const char* const kNames[] = {"Default", "Optimize", "Max Power Saving"};
    return kNames[mode];
}

class MachineStartRunsTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    const fs::path m_root{m_folder.Path()};
};

// One board of each family with power-saving modes: QB5113 is the issue's
// board (CPU VTT on a voltage DAC, 1.150 V at power-on); the others step
// item 1 on the Super I/O or switch their phase-saving bits.
const char* const kModeBoards[] = {"QB5113", "QB5136", "QB5117", "QB5103", "QB5104", "QB5107", "QB5129"};

// Max Power Saving, Optimize, Default, Max Power Saving, ... one mode a run.
const int kModeRuns[] = {2, 1, 0, 2, 1, 0, 2};

TEST_F(MachineStartRunsTest, EachModeGivesTheChipsTheSameValuesInEveryRun)
{
    for (const char* variable : kModeBoards) {
        SCOPED_TRACE(variable);
        const fs::path folder = m_root / variable;
        std::map<int, KeptChips> firstOfMode;
        std::map<int, std::string> firstItem1;
        for (std::size_t run = 0; run < std::size(kModeRuns); ++run) {
            const int mode = kModeRuns[run];
            SCOPED_TRACE("run " + std::to_string(run + 1) + ": " + PowerSavingModeName(mode));
            std::string item1;
            {
                MachineStartRun program(variable, folder);
                program.Apply(mode);
                item1 = ItemCurrentText(program.Board(), 1);
            }
            const KeptChips kept = ReadKeptChips(folder);
            if (!firstOfMode.count(mode)) {
                firstOfMode[mode] = kept;
                firstItem1[mode] = item1;
                continue;
            }
            EXPECT_EQ(AsHeldIn(firstOfMode[mode], kept), firstOfMode[mode]);
            EXPECT_EQ(item1, firstItem1[mode]);
        }
    }
}

// The board by its figures: CPU VTT 1.150 V at power-on; Max Power
// Saving one step below (1.075 V, DAC code 0x41), Default and Optimize back at
// 1.150 V (code 0x00), in every run.
TEST_F(MachineStartRunsTest, QB5113KeepsItsOwnCpuVttForDefaultAndOneStepBelowForMax)
{
    const fs::path folder = m_root / "QB5113";
    const struct {
        int mode;
        const char* vtt;
    } runs[] = {{2, "1.075 V"}, {0, "1.150 V"}, {2, "1.075 V"}, {1, "1.150 V"}, {2, "1.075 V"}, {0, "1.150 V"}};
    {
        MachineStartRun program("QB5113", folder);
        ASSERT_EQ(ItemCurrentText(program.Board(), 1), "1.150 V");
    }
    for (const auto& run : runs) {
        SCOPED_TRACE(PowerSavingModeName(run.mode));
        MachineStartRun program("QB5113", folder);
        program.Apply(run.mode);
        EXPECT_EQ(ItemCurrentText(program.Board(), 1), run.vtt);
    }
}

// The references of one machine start are the board's in every later run of
// that start, even where they differ from what the board holds; once the
// machine starts over (a restart the program asked for, a new state folder)
// they are read from the board again.
TEST_F(MachineStartRunsTest, AMachineThatStartsOverReadsItsReferencesAgain)
{
    for (const char* variable : {"QB5113", "QB5136", "QB5103"}) {
        SCOPED_TRACE(variable);
        const fs::path folder = m_root / "restart" / variable;
        const fs::path file = folder / platform::process::StartReferences::kFileName;
        int powerOn = 0;
        std::string start;
        {
            MachineStartRun first(variable, folder);
            powerOn = ItemCurrentIndex(first.Board(), 1);
            first.Apply(2);
            start = first.on.Machine().PowerOnIdentity();
        }
        // Kept for this machine start: the file names it and item 1's start-up option.
        const auto kept = platform::process::StartReferences::Parse(
            [&] {
                std::ifstream in(file);
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }());
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->start, start);
        // A reference of this start is the one used: two options lower than the board's own.
        auto edited = *kept;
        for (auto& [name, values] : edited.values)
            if (name == "item1-start") values.front() = powerOn - 2;
        std::ofstream(file, std::ios::trunc) << platform::process::StartReferences::Format(edited);
        {
            MachineStartRun second(variable, folder);
            EXPECT_EQ(second.on.Machine().PowerOnIdentity(), start);
            second.Apply(0);
            EXPECT_EQ(ItemCurrentIndex(second.Board(), 1), powerOn - 2);
            second.on.system.Host().RecordReboot();
        }
        {
            MachineStartRun restarted(variable, folder);
            EXPECT_NE(restarted.on.Machine().PowerOnIdentity(), start);
            EXPECT_EQ(ItemCurrentIndex(restarted.Board(), 1), powerOn);
            restarted.Apply(2);
            restarted.Apply(0);
            EXPECT_EQ(ItemCurrentIndex(restarted.Board(), 1), powerOn);
        }
        MachineStartRun elsewhere(variable, m_root / "restart-new" / variable);
        elsewhere.Apply(0);
        EXPECT_EQ(ItemCurrentIndex(elsewhere.Board(), 1), powerOn);
    }
}

}  // namespace
