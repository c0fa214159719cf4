#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "board/BoardFactory.h"
#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "sim/VirtualClock.h"
#include "BoardOnMachine.h"
#include "support/TempFolder.h"

// Every machine that offers the one-button switch page holds, in its BIOS's
// setup-item table, each item the page writes when the switch goes on and
// off: the write lands, the item's CMOS bits read the value, and nothing but
// the field and its checksum moves.
using boards_test::AllCmos;
using boards_test::BoardOnMachine;
using boards_test::CmosByte;

namespace {

struct ItemWrite {
    int item;
    int value;
    bool fix;
};

enum class Family { Intel, X58, Amd, Amd7s };

// The switch page's sets, by direction. AMD boards: switch item 278, then on:
// 291 := 30 (no fix), 235 := 221, 231 := 134, 238 := 62, 236 := 238, 288 := 0,
// 287 := 0, 289 := 1, 290 := 1; off, answer No: 224 := 10, 235 := 200,
// 231 := 0, 238 := 0, 236 := 200, 288 := 1, 287 := 2, 291 := 0 (no fix),
// 289 := 0, 290 := 0; off on a restore board: 291 := 0 (no fix). "AMD7s"
// boards: switch item 206, then on: 221 := 30 (no fix); off on a restore board:
// 206 := 0 (no fix) and, on QB5124 version "4.", 152 := 10. Intel-style boards:
// item 39 := 0 on, 1 off; on X58 boards then 151 := 1 (no fix) both ways.
const std::vector<ItemWrite> kAmdOn = {{278, 1, true},  {291, 30, false}, {235, 221, true}, {231, 134, true},
                                       {238, 62, true}, {236, 238, true}, {288, 0, true},   {287, 0, true},
                                       {289, 1, true},  {290, 1, true}};
const std::vector<ItemWrite> kAmdOff = {{278, 0, true},  {224, 10, true}, {235, 200, true}, {231, 0, true},
                                        {238, 0, true},  {236, 200, true}, {288, 1, true},  {287, 2, true},
                                        {291, 0, false}, {289, 0, true},  {290, 0, true}};
const std::vector<ItemWrite> kAmd7sOn = {{206, 1, true}, {221, 30, false}};
const std::vector<ItemWrite> kAmd7sOff = {{206, 0, true}, {206, 0, false}, {152, 10, true}};
const std::vector<ItemWrite> kIntelOn = {{39, 0, true}};
const std::vector<ItemWrite> kIntelOff = {{39, 1, true}};
const std::vector<ItemWrite> kX58On = {{39, 0, true}, {151, 1, false}};
const std::vector<ItemWrite> kX58Off = {{39, 1, true}, {151, 1, false}};

struct SwitchCase {
    const char* variable;  // TUNEWRIGHT_MACHINE
    Family family;
    bool invertedSwitch = false;  // QB5112 version 0 keeps item 39 inverted in CMOS
};

// The machines whose main window offers the switch page.
const SwitchCase kSwitchCases[] = {
    {"QB5105", Family::Amd},       {"QB5120", Family::Amd},        {"QB5122", Family::Amd},
    {"QB5122@1.0", Family::Amd},   {"QB5122@2.0", Family::Amd7s},  {"QB5122@3.0", Family::Amd},
    {"QB5122@5.0", Family::Amd},   {"QB5122_2", Family::Amd7s},    {"QB5124", Family::Amd},
    {"QB5124@3.0", Family::Amd},   {"QB5124@4.0", Family::Amd7s},  {"QB5129", Family::Amd},
    {"QB5129_3", Family::Amd},     {"QB5131", Family::Amd},        {"QB5133", Family::Amd},
    {"QB5133@2.0", Family::Amd7s}, {"QB5137", Family::Amd7s},      {"QB5109", Family::Intel},
    {"QB5110", Family::Intel},     {"QB5110@0.1", Family::Intel},  {"QB5111", Family::Intel},
    {"QB5112", Family::Intel},     {"QB5112@0.2", Family::Intel, true},  {"QB5113", Family::Intel},
    {"QB5113@0.1", Family::Intel}, {"QB5114", Family::Intel},      {"QB5115", Family::Intel},
    {"QB5116", Family::Intel},     {"QB5117", Family::Intel},      {"QB5118", Family::Intel},
    {"QB5125", Family::Intel},     {"QB5127", Family::Intel},      {"QB5136", Family::Intel},
    {"QB5134", Family::X58},
};

const std::vector<ItemWrite>& SetOf(Family family, bool on)
{
    switch (family) {
    case Family::Amd: return on ? kAmdOn : kAmdOff;
    case Family::Amd7s: return on ? kAmd7sOn : kAmd7sOff;
    case Family::X58: return on ? kX58On : kX58Off;
    default: return on ? kIntelOn : kIntelOff;
    }
}

void CheckMachine(const SwitchCase& c, const std::string& stateFolder)
{
    BoardOnMachine built;
    built.Machine().SetStateFolder(stateFolder);
    built.Build(c.variable);
    if (::testing::Test::HasFatalFailure()) return;
    sim::Machine& machine = built.Machine();
    Mainboard& board = built.Board();
    // The page is offered, and the board is of the family whose sets it writes.
    ASSERT_TRUE(board.HasOCWispSwitch() && board.IsOCWispSwitchReady());
    const bool amd = board.GetInfoString(0) == "AMD";
    const bool amd7s = amd && board.GetInfoString(1) == "AMD7s";
    ASSERT_EQ(c.family == Family::Amd7s, amd7s);
    ASSERT_EQ(c.family == Family::Amd || c.family == Family::Amd7s, amd);
    ASSERT_EQ(c.family == Family::X58, board.GetInfoString(2) == "X58");

    const int switchItem = c.family == Family::Amd ? 278 : c.family == Family::Amd7s ? 206 : 39;
    const auto& on = SetOf(c.family, true);
    const auto& off = SetOf(c.family, false);
    for (const auto* set : {&on, &off, &on}) {
        for (const ItemWrite& w : *set) {
            std::uint8_t where[4] = {};
            board.GetBiosItemInfo(w.item, where);
            const int index = where[2];
            const int shift = where[1];
            const int width = where[3];
            ASSERT_GT(width, 0) << "item " << w.item << " is in the BIOS's table";
            ASSERT_LT(w.value, 1 << width) << "item " << w.item;
            const int checksumHigh = index <= 0x2D ? 0x2E : 0x3E;
            const std::vector<std::uint8_t> before = AllCmos(machine);
            EXPECT_NE(board.SetBiosItem(w.item, w.value, w.fix), 0) << "item " << w.item << " := " << w.value;
            const std::vector<std::uint8_t> after = AllCmos(machine);
            const int stored = c.invertedSwitch && w.item == 39 ? 1 - w.value : w.value;
            EXPECT_EQ((after[static_cast<std::size_t>(index)] >> shift) & ((1 << width) - 1), stored)
                << "item " << w.item << " at CMOS " << index;
            for (int k = 0; k < 256; ++k) {
                if (k == index || (w.fix && (k == checksumHigh || k == checksumHigh + 1))) continue;
                EXPECT_EQ(after[static_cast<std::size_t>(k)], before[static_cast<std::size_t>(k)])
                    << "item " << w.item << " moved CMOS " << k;
            }
            if (::testing::Test::HasFailure()) return;
        }
        // The page reads the switch back from its item.
        const int expected = set->front().value;
        EXPECT_EQ(board.GetBiosItem(switchItem) & 0xFF, expected);
    }
    built.holder.Release();

    // CMOS is battery-backed: the next start reads every item of the last set
    // (on) as it was written.
    BoardOnMachine restarted;
    restarted.Machine().SetStateFolder(stateFolder);
    restarted.Build(c.variable);
    if (::testing::Test::HasFatalFailure()) return;
    for (const ItemWrite& w : on) {
        const int stored = c.invertedSwitch && w.item == 39 ? 1 - w.value : w.value;
        std::uint8_t where[4] = {};
        restarted.Board().GetBiosItemInfo(w.item, where);
        EXPECT_EQ(where[0], stored) << "item " << w.item << " after a restart";
    }
    restarted.holder.Release();
}

// A few shards, each one test process: a process per machine would cost more
// to start than its check takes.
constexpr std::size_t kShards = 3;

class SwitchPageItems : public ::testing::TestWithParam<int> {};

TEST_P(SwitchPageItems, OnAndOffLandInTheirOwnCmosBits)
{
    for (std::size_t n = static_cast<std::size_t>(GetParam()); n < std::size(kSwitchCases); n += kShards) {
        const SwitchCase& c = kSwitchCases[n];
        SCOPED_TRACE(c.variable);
        // A scratch home each: the simulated CMOS persists there.
        char folder[] = "/tmp/tw-switch-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        setenv("TUNEWRIGHT_HOME", folder, 1);
        CheckMachine(c, std::string(folder) + "/machine");
        unsetenv("TUNEWRIGHT_HOME");
        std::filesystem::remove_all(folder);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, SwitchPageItems, ::testing::Range(0, static_cast<int>(kShards)));

// Where the X58 BIOS keeps item 151, which the switch page writes both ways:
// bit 0 of CMOS 0xD9, a byte outside both checksums. Writing it moves that
// bit and nothing else.
TEST(X58SwitchPageItem, Item151IsBitZeroOfCmos0xD9)
{
    for (const char* variable : {"QB5134", "QB5104"}) {
        SCOPED_TRACE(variable);
        const TempFolder home(true);  // the program's own files go to a scratch folder
        BoardOnMachine built;
        built.Build(variable);
        if (::testing::Test::HasFatalFailure()) return;
        Mainboard& board = built.Board();
        std::uint8_t where[4] = {};  // value, shift, CMOS index, width
        board.GetBiosItemInfo(151, where);
        EXPECT_EQ(where[2], 0xD9);
        EXPECT_EQ(where[1], 0);
        EXPECT_EQ(where[3], 1);
        for (int value : {1, 0, 1}) {
            const std::vector<std::uint8_t> before = AllCmos(built.Machine());
            EXPECT_NE(board.SetBiosItem(151, value, false), 0) << "151 := " << value;
            const std::vector<std::uint8_t> after = AllCmos(built.Machine());
            EXPECT_EQ(after[0xD9], (before[0xD9] & ~1) | value) << "151 := " << value;
            for (std::size_t k = 0; k < after.size(); ++k) {
                if (k != 0xD9) {
                    EXPECT_EQ(after[k], before[k]) << "151 := " << value << " moved CMOS " << k;
                }
            }
            EXPECT_EQ(board.GetBiosItem(151), value);
        }
        built.holder.Release();
    }
}

}  // namespace
