// What a board keeps from one read for the next (the value an item on a
// Super I/O level shows while its level lies beyond the list, the phase count
// a read found, the DRAM reading the reference texts follow, the copy of the
// memory clock registers) is touched by a page's worker (the live refresh,
// the monitor) and by the GUI thread (texts, lamps) at once. Each family's
// such state is read here from two threads together: under ThreadSanitizer
// any of it left plain is reported, and on every build both threads must
// read what was written.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "BoardOnMachine.h"
#include "ItemRows.h"

namespace shared_state_test {
namespace {

using boards_test::kItemOps;

struct SharedState {
    const char* machine;
    const char* state;  // what both threads touch
    // Writes what the calls below must read back, and gives it.
    std::function<int(Mainboard&)> setUp;
    // A call a page's worker makes and one the GUI thread makes: true when it
    // read what set-up wrote.
    std::function<bool(Mainboard&, int)> worker;
    std::function<bool(Mainboard&, int)> gui;
};

void PrintTo(const SharedState& c, std::ostream* os) { *os << c.machine << " " << c.state; }

// An item on a Super I/O level set to option index: the refresh reads the
// option back, the row shows its text.
SharedState LevelItem(const char* machine, const char* state, int item, int index, std::string text)
{
    const boards_test::ItemOps& ops = kItemOps[item];
    return {machine, state,
            [ops, index](Mainboard& b) {
                (b.*ops.set)(index);
                return index;
            },
            [ops](Mainboard& b, int index) { return (b.*ops.currentIndex)() == index; },
            [ops, text](Mainboard& b, int) { return (b.*ops.currentText)() == text; }};
}

// The CPU phase count, read by the monitor's worker (the CPU current) and by
// the LED page's lamps; the chips hold still, so every read finds the count a
// read alone found (a count of 1 to 8).
SharedState PhaseCount(const char* machine, const char* state, int fixedMode)
{
    return {machine, state,
            [fixedMode](Mainboard& b) {
                if (fixedMode > 0) b.SetCpuPhaseMode(fixedMode);
                const int count = b.GetCpuPhaseCount();
                return count >= 1 && count <= 8 ? count : -1;
            },
            [](Mainboard& b, int count) {
                b.GetCpuCurrent();
                return b.GetCpuPhaseCount() == count;
            },
            [](Mainboard& b, int count) {
                b.GetEfficiency();
                return b.GetCpuPhaseCount() == count;
            }};
}

const SharedState kStates[] = {
    // The item engine of the PCH boards: items 1, 3 and 4 keep their own values.
    LevelItem("QB5135", "ItemEngineBoard item 1", 1, 507, "2.762 V"),
    LevelItem("QB5135", "ItemEngineBoard item 3", 3, 507, "2.483 V"),
    LevelItem("QB5135", "ItemEngineBoard item 4", 4, 507, "3.547 V"),
    // The digital-PWM boards: items 1, 3, 4 and the phase count the efficiency follows.
    LevelItem("QB5136", "DigitalPwmBoard item 1", 1, 250, "1.341 V"),
    LevelItem("QB5136", "DigitalPwmBoard item 3", 3, 100, "0.583 V"),
    LevelItem("QB5136", "DigitalPwmBoard item 4", 4, 201, "1.507 V"),
    PhaseCount("QB5136", "DigitalPwmBoard phase count", 0),
    PhaseCount("QB5114", "DigitalPwmBoard phase count (clamped)", 0),
    // The AMD boards of both families: each level item keeps its own value.
    LevelItem("QB5138", "AmdBoard item 4", 4, 300, "2.167 V"),
    LevelItem("QB5129", "AmdBoard item 8", 8, 507, "2.724 V"),
    // QB5122 other than version 5: the memory clock's registers, read into each read's own copy.
    {"QB5122", "QB5122 item 5 registers", [](Mainboard&) { return 8; },
     [](Mainboard& b, int index) { return b.ReadItem5Value() == 400 && b.GetItem5CurrentIndex() == index; },
     [](Mainboard& b, int) { return b.GetItem5CurrentText() == "400 MHz"; }},
    // The NVIDIA boards: item 4 on level 2.
    LevelItem("QB5102", "NvidiaBoard item 4", 4, 456, "3.946 V"),
    // X58: the DRAM reading the reference texts follow (1.490 V: 5 mV below
    // 1.5 V moves 0.750 V to 0.745 V), and the phase count in the fixed mode.
    {"QB5134", "X58Board DRAM reading for the reference texts",
     [](Mainboard& b) {
         b.SetItem4(29);
         return b.GetItem4CurrentIndex();
     },
     [](Mainboard& b, int index) { return b.GetItem4CurrentIndex() == index && index == 29; },
     [](Mainboard& b, int) { return b.GetItem7OptionText(63) == "0.745 V"; }},
    PhaseCount("QB5104", "X58Board phase count", 3),
};

class SharedBoardState : public ::testing::TestWithParam<SharedState> {};

TEST_P(SharedBoardState, AWorkerAndTheGuiThreadReadWhatWasWritten)
{
    const SharedState& c = GetParam();
    boards_test::BoardOnMachine on;
    ASSERT_NO_FATAL_FAILURE(on.Build(c.machine));
    Mainboard& board = on.Board();
    const int expected = c.setUp(board);
    ASSERT_GE(expected, 0) << "set-up";
    ASSERT_TRUE(c.worker(board, expected)) << "read alone on the worker's side";
    ASSERT_TRUE(c.gui(board, expected)) << "read alone on the GUI's side";

    // Both sides at once, each many times, whichever finishes first.
    constexpr int kTurns = 300;
    std::atomic<int> workerTurns{0};
    std::atomic<bool> guiDone{false};
    int workerMisses = 0;
    std::thread worker([&] {
        while (workerTurns.load() < kTurns || !guiDone.load()) {
            if (!c.worker(board, expected)) ++workerMisses;
            ++workerTurns;
        }
    });
    int guiMisses = 0;
    for (int turn = 0; turn < kTurns || workerTurns.load() < kTurns; ++turn)
        if (!c.gui(board, expected)) ++guiMisses;
    guiDone = true;
    worker.join();
    EXPECT_EQ(workerMisses, 0);
    EXPECT_EQ(guiMisses, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, SharedBoardState, ::testing::ValuesIn(kStates));

}  // namespace
}  // namespace shared_state_test
