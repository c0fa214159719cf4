#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BoardOnMachine.h"
#include "platform/process/StartReferences.h"
#include "sim/ChipStateFile.h"
#include "support/KeptStartValues.h"
#include "support/TempFolder.h"

// A program that ends and starts again on the same machine meets the chips as
// it left them: the clock, the voltages, the LEDs and the phases it set read
// back unchanged through the board, as on a computer that kept running. A new
// state folder, a damaged state file and a restart of the computer that the
// program asked for bring back the power-on values.
namespace {

namespace fs = std::filesystem;

// What the pages read back of what the program sets (no measured figures).
using Readings = std::map<std::string, std::string>;

Readings Read(Mainboard& board)
{
    using Index = int (Mainboard::*)();
    static const std::pair<const char*, Index> kSettings[] = {
        {"CPU phase LED", &Mainboard::GetCpuPhaseLed},   {"VTT phase LED", &Mainboard::GetVttPhaseLed},
        {"DDR phase LED", &Mainboard::GetDdrPhaseLed},   {"PCH phase LED", &Mainboard::GetPchPhaseLed},
        {"slot LED", &Mainboard::GetSlotLed},            {"HD LED", &Mainboard::GetHdLed},
        {"CPU phase mode", &Mainboard::GetCpuPhaseMode}, {"DDR phase mode", &Mainboard::GetDdrPhaseMode},
        {"PCH phase mode", &Mainboard::GetPchPhaseMode}, {"VTT phase mode", &Mainboard::GetVttPhaseMode},
        {"CPU phases", &Mainboard::GetCpuPhaseCount},    {"CPU fan duty", &Mainboard::GetCpuFanDuty},
        {"fan 1 duty", &Mainboard::GetSystemFan1Duty},   {"fan 2 duty", &Mainboard::GetSystemFan2Duty},
        {"fan 3 duty", &Mainboard::GetSystemFan3Duty},   {"fan 4 duty", &Mainboard::GetSystemFan4Duty},
        {"board version", &Mainboard::GetBoardVersion},
    };
    Readings readings;
    for (int item = 0; item < 11; ++item) {
        if (ItemMaxIndex(board, item) <= 0) continue;
        const std::string name = "item " + std::to_string(item);
        readings[name] = std::to_string(ItemCurrentIndex(board, item));
        readings[name + " text"] = ItemCurrentText(board, item);
    }
    for (const auto& [name, get] : kSettings) readings[name] = std::to_string((board.*get)());
    readings["base clock"] = std::to_string(board.GetBaseClock());
    return readings;
}

// One run of the program: a new machine and board on the state folder.
struct ProgramRun : boards_test::KeptMachineRun {
    ProgramRun(const char* variable, const fs::path& folder) : KeptMachineRun(variable, folder.string()) {}
};

// What the program sets on a machine (a clock, a voltage, an LED, a
// power-saving mode) and the readings that must show it.
struct Case {
    const char* variable;
    int baseClock;     // MHz
    int voltageItem;   // 0 or 1: set one option up
    int powerSaving;   // the mode applied; -1: the CPU phases fixed instead
    std::vector<std::string> shown;  // readings that the settings change
    void Set(Mainboard& b) const
    {
        b.SetBaseClock(baseClock);
        SetItem(b, voltageItem, ItemCurrentIndex(b, voltageItem) + 1);
        b.SetCpuPhaseLed(true);
        if (powerSaving < 0) {
            b.SetCpuPhaseMode(1);
        } else {
            b.SetPowerSavingMode(powerSaving);
            b.ApplyPowerSavingMode();
        }
    }
};

// A clock, a voltage, the CPU phase LED off and a power-saving mode ("Max
// Power Saving" = 2: VTT one option down, the phases automatic) on boards of
// five families.
const Case kCases[] = {
    {"QB5136", 140, 0, 2, {"base clock", "item 0", "item 1", "CPU phase LED"}},              // P55, digital PWM
    {"QB5107", 210, 1, -1, {"base clock", "item 1", "CPU phase LED", "CPU phases"}},         // AMD 770, SB7xx
    {"QB5129", 210, 1, 2, {"base clock", "item 1", "CPU phase LED", "DDR phase mode"}},      // AMD RS/RD
    {"QB5103", 350, 0, 2, {"base clock", "item 0", "item 1", "CPU phase LED"}},              // Core 2, P45
    {"QB5108", 210, 1, 2, {"base clock", "item 1", "CPU phase LED"}},                        // NVIDIA MCP72
};

class ChipStateRestartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/tw-chips-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
    }
    void TearDown() override { fs::remove_all(m_root); }
    fs::path Folder(const Case& c, const char* name) const { return m_root / name / c.variable; }

    fs::path m_root;
};

TEST_F(ChipStateRestartTest, ARestartedProgramReadsTheChipsAsItLeftThem)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.variable);
        const fs::path folder = Folder(c, "kept");
        Readings powerOn;
        Readings set;
        {
            ProgramRun first(c.variable, folder);
            powerOn = Read(first.Board());
            c.Set(first.Board());
            set = Read(first.Board());
        }
        for (const std::string& name : c.shown) {
            ASSERT_TRUE(set.count(name)) << name;
            EXPECT_NE(set[name], powerOn[name]) << name << " does not show the setting";
        }
        EXPECT_TRUE(fs::exists(folder / "chips.bin"));
        {
            ProgramRun second(c.variable, folder);
            EXPECT_EQ(Read(second.Board()), set);
        }
        {
            ProgramRun third(c.variable, folder);  // and again: restoring is no change of its own
            EXPECT_EQ(Read(third.Board()), set);
        }
        ProgramRun fresh(c.variable, Folder(c, "new"));
        EXPECT_EQ(Read(fresh.Board()), powerOn);
    }
}

// Every machine: whatever the program switches (every LED, the phases, the
// fans) reads the same after a restart, and the board detects the same version.
TEST_F(ChipStateRestartTest, EveryMachineKeepsWhatItsBoardSwitches)
{
    for (const std::string& name : sim::ProfileNames()) {
        SCOPED_TRACE(name);
        const fs::path folder = m_root / "all" / name;
        Readings powerOn;
        Readings set;
        {
            ProgramRun first(name.c_str(), folder);
            Mainboard& b = first.Board();
            powerOn = Read(b);
            b.SetCpuPhaseLed(!b.GetCpuPhaseLed());
            b.SetVttPhaseLed(!b.GetVttPhaseLed());
            b.SetDdrPhaseLed(!b.GetDdrPhaseLed());
            b.SetPchPhaseLed(!b.GetPchPhaseLed());
            b.SetSlotLed(!b.GetSlotLed());
            b.SetHdLed(!b.GetHdLed());
            b.SetCpuPhaseMode(b.GetCpuPhaseMode() == 0 ? 1 : 0);
            b.SetDdrPhaseMode(b.GetDdrPhaseMode() == 0 ? 1 : 0);
            b.SetCpuFanLevel(1);
            set = Read(b);
        }
        EXPECT_NE(set, powerOn) << "the board switched nothing";
        ProgramRun second(name.c_str(), folder);
        EXPECT_EQ(Read(second.Board()), set);
    }
}

// A damaged, cut or foreign state file is a power-on; so is a state folder
// after the program asked for a restart of the computer, in the run that set
// the chips or in a later one, whatever it set after asking.
TEST_F(ChipStateRestartTest, DamagedStateOrARequestedRestartIsAPowerOn)
{
    const Case& c = kCases[0];
    const auto setUp = [&](const fs::path& folder) {
        ProgramRun run(c.variable, folder);
        Readings powerOn = Read(run.Board());
        c.Set(run.Board());
        return powerOn;
    };
    const auto readAgain = [&](const fs::path& folder, const char* variable) {
        ProgramRun run(variable, folder);
        return Read(run.Board());
    };
    const Readings powerOn = setUp(Folder(c, "reference"));

    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        {"one bit flipped", [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x10; }},
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() - 5); }},
        {"empty", [](std::string& bytes) { bytes.clear(); }},
        {"bytes added", [](std::string& bytes) { bytes += "xx"; }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const fs::path folder = Folder(c, damage.name);
        setUp(folder);
        const fs::path file = folder / "chips.bin";
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_FALSE(bytes.empty());
        damage.apply(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(readAgain(folder, c.variable), powerOn);
    }

    // Saved by the machine of another board version: not this board's chips.
    const fs::path other = Folder(c, "other version");
    setUp(other);
    {
        ProgramRun run("QB5136@1.1", other);
        boards_test::BoardOnMachine reference;
        reference.Build("QB5136@1.1");
        EXPECT_EQ(Read(run.Board()), Read(reference.Board()));
    }

    // A restart asked for: the next run starts the chips at power-on, whether the run that asked
    // made the settings (and more after asking) or an earlier run made them and ended.
    struct Restart {
        const char* name;
        bool setInAnEarlierRun;
    };
    const Restart restarts[] = {
        {"restart asked in the run that set", false},
        {"restart asked in a later run", true},
    };
    for (const Restart& restart : restarts) {
        SCOPED_TRACE(restart.name);
        const fs::path folder = Folder(c, restart.name);
        if (restart.setInAnEarlierRun) setUp(folder);
        {
            ProgramRun run(c.variable, folder);
            if (!restart.setInAnEarlierRun) c.Set(run.Board());
            run.on.system.Host().RecordReboot();
            EXPECT_TRUE(run.on.Machine().RebootRecorded());
            if (!restart.setInAnEarlierRun) run.Board().SetItem0(run.Board().GetItem0CurrentIndex() + 1);
        }
        EXPECT_EQ(readAgain(folder, c.variable), powerOn);
    }
}

// CMOS outlives the program and a restart alike. An X58 machine whose BIOS
// table once numbered the settings as the other Intel boards do kept them in
// the same bytes: the core voltage (then 0) at 0x40, the memory voltage (4)
// at 0x41, the base clock (5) at 0x42, VTT (1) at 0x4B, the first memory
// reference (9) at 0x45 and the one-button switch (39) in bit 0 of 0x49. Such
// a kept CMOS reads the same settings under the X58 numbers (54, 57, 60, 59,
// 62, 39), and item 151, which that table lacked, reads 0.
TEST_F(ChipStateRestartTest, AnX58CmosKeptUnderTheOlderNumberingMeansTheSame)
{
    for (const char* variable : {"QB5134", "QB5104"}) {
        SCOPED_TRACE(variable);
        const fs::path folder = m_root / "older numbering" / variable;
        { ProgramRun first(variable, folder); }
        std::string bytes(256, '\0');
        {
            std::ifstream in(folder / "cmos.bin", std::ios::binary);
            if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_EQ(bytes.size(), 256u);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
        bytes[0x40] = 80;
        bytes[0x41] = 12;
        bytes[0x42] = 40;
        bytes[0x4B] = 20;
        bytes[0x45] = 0x3C;
        bytes[0x49] = 0x01;
        bytes[0xD9] = 0x00;
        std::ofstream(folder / "cmos.bin", std::ios::binary | std::ios::trunc) << bytes;
        fs::permissions(folder / "cmos.bin", fs::perms::owner_read | fs::perms::owner_write);

        ProgramRun run(variable, folder);
        Mainboard& b = run.Board();
        const std::pair<int, int> expected[] = {{54, 80}, {57, 12}, {60, 40}, {59, 20}, {62, 0x3C}, {39, 1}, {151, 0}};
        for (const auto& [item, value] : expected) EXPECT_EQ(b.GetBiosItem(item), value) << "item " << item;
    }
}

}  // namespace


// The program is opened, used and closed many times while the computer keeps
// running. A power-saving mode gives the chips the same values in every run of
// one machine start: what it restores or steps below is what the board held
// when the machine started, not what the run before left. After the machine
// starts over those values are read from the board again.
namespace {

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
        const auto kept = ReadKeptStartValues(file.string());
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->start, start);
        // A reference of this start is the one used: two options lower than the board's own.
        auto item1 = KeptStartValue(file.string(), "item1-start");
        ASSERT_TRUE(item1.has_value());
        item1->front() = powerOn - 2;
        ASSERT_TRUE(EditKeptStartValue(file.string(), "item1-start", *item1));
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

// A kept item-1 option this board cannot hold (past its list, below it) is no
// start-up value of this board: told once, read from the board again, and the
// file written right; Max Power Saving then steps below the board's own.
TEST_F(MachineStartRunsTest, AKeptItem1OptionOffItsListIsToldAndReadFromTheBoardAgain)
{
    for (const char* variable : kModeBoards) {
        int powerOn = 0;
        int max = 0;
        int stepped = 0;  // item 1 after Max Power Saving from the power-on option
        {
            MachineStartRun fresh(variable, m_root / "fresh" / variable);
            powerOn = ItemCurrentIndex(fresh.Board(), 1);
            max = fresh.Board().GetItem1MaxIndex();
            fresh.Apply(2);
            stepped = ItemCurrentIndex(fresh.Board(), 1);
        }
        for (const long damaged : {long{max} + 1, -1L, 65535L}) {
            SCOPED_TRACE(std::string(variable) + " item1-start " + std::to_string(damaged));
            const fs::path folder = m_root / "damaged" / variable / std::to_string(damaged);
            const std::string file = (folder / platform::process::StartReferences::kFileName).string();
            {
                // A chip set (the CPU phase LED), so the machine runs on into the next run.
                MachineStartRun first(variable, folder);
                first.Board().SetCpuPhaseLed(!first.Board().GetCpuPhaseLed());
            }
            auto kept = KeptStartValue(file, "item1-start");
            ASSERT_TRUE(kept.has_value());
            ASSERT_EQ(kept->front(), powerOn);
            kept->front() = damaged;
            ASSERT_TRUE(EditKeptStartValue(file, "item1-start", *kept));
            {
                const CapturedErrors errors;
                MachineStartRun second(variable, folder);
                second.Apply(2);
                EXPECT_EQ(ItemCurrentIndex(second.Board(), 1), stepped);
                EXPECT_EQ(errors.Text(), DamagedStartValuesLine(file));
            }
            kept = KeptStartValue(file, "item1-start");
            ASSERT_TRUE(kept.has_value());
            EXPECT_EQ(kept->front(), powerOn);
        }
    }
}

// QB5113's memory-timing pages write only CMOS (BIOS items), no chip register:
// the next run is still in the machine start in which the BIOS item was set,
// and takes that start's references.
TEST_F(MachineStartRunsTest, ARunThatSetsOnlyBiosItemsKeepsItsMachineStart)
{
    const fs::path folder = m_root / "bios-items";
    constexpr int kTimingSwitchItem = 37;  // "Advanced DRAM Timing": Manual
    std::string start;
    {
        MachineStartRun first("QB5113", folder);
        start = platform::process::InstalledStartReferences()->MachineStart();
        EXPECT_EQ(start, first.on.Machine().PowerOnIdentity());
        first.Board().SetBiosItem(kTimingSwitchItem, 1, true);
        EXPECT_EQ(first.Board().GetBiosItem(kTimingSwitchItem), 1);
    }
    MachineStartRun next("QB5113", folder);
    EXPECT_EQ(next.Board().GetBiosItem(kTimingSwitchItem), 1);
    EXPECT_EQ(platform::process::InstalledStartReferences()->MachineStart(), start);
}

}  // namespace
