#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <functional>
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
#include "sim/bios/BiosImages.h"
#include "sim/profiles/AmdSb7xxProfiles.h"
#include "sim/profiles/DigitalPwmProfiles.h"
#include "sim/profiles/X58Profiles.h"

// A setter that lands on the chip but cannot record its BIOS setup item (the
// item missing from the BIOS's table) says so through TakeUnrecordedBiosItems,
// in every family; with the machine's own table the record lands and nothing
// is reported.
using boards_test::AllCmos;
using boards_test::BoardOnMachine;
using boards_test::CmosByte;

namespace {

// The AMD BIOS's table (layout 0x30) without the settings left out.
void MapAmdTableWithout(sim::Machine& machine, const std::vector<int>& leaveOut)
{
    sim::SetupItemTable table;
    table.tag = sim::kSetupLayoutAmd;
    table.checksumIndex = 0x3E;
    for (const auto& [setting, cmosIndex] : sim::AmdBiosFields())
        if (std::find(leaveOut.begin(), leaveOut.end(), setting) == leaveOut.end())
            table.items[setting] = sim::SetupItemWord(8, cmosIndex, 0);
    sim::MapBiosImage(machine, sim::BuildSetupItemTable(table), 0xF4000);
}

// The NVIDIA boards' table (Intel layout) without its one setting, item 4.
void MapEmptyIntelTable(sim::Machine& machine)
{
    sim::SetupItemTable table;
    table.tag = sim::kSetupLayoutIntel;
    table.checksumIndex = 0x3E;
    sim::MapBiosImage(machine, sim::BuildSetupItemTable(table), 0xF4000);
}

// A BIOS whose table has the layout of settings 152-223 (so no item 224),
// keeping the base clock as item 152 at CMOS 0x60.
void MapItem152Table(sim::Machine& machine)
{
    sim::SetupItemTable table;
    table.tag = sim::kSetupLayoutP;
    table.checksumIndex = 0x3E;
    table.items[152] = sim::SetupItemWord(8, 0x60, 0);
    sim::MapBiosImage(machine, sim::BuildSetupItemTable(table), 0xF4000);
}

struct FamilyCase {
    const char* family;
    const char* variable;  // TUNEWRIGHT_MACHINE
    std::function<void(Mainboard&)> write;
    std::function<void(sim::Machine&)> dropItem;  // another table: without the item(s) the write records, or
                                                  // (QB5124@4.0) of another BIOS layout
    std::vector<int> unrecorded;                  // then reported, in this order
    std::vector<int> unrecordedOnOwnTable;        // reported with the machine's own table
};

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.family << " " << c.variable; }

// The records, as each family's boards make them: base clock MHz - 200 as item
// 224 (QB5120_1), MHz - 190 as item 224 (QB5129), MHz - 190 as item 224 or
// 152, whichever the BIOS has (QB5124_1, QB5124); the DRAM level as item 4
// (QB5123 version 2); DDR_VREF_CA_A as item 9 (QB5115); Vcore as item 0
// (QB5103) and as item 54 in the X58 BIOS's own layout (QB5134, QB5104);
// MHz - 100 as item 5 (QB5136).
const FamilyCase kFamilyCases[] = {
    {"AMD", "QB5120_1", [](Mainboard& b) { b.SetBaseClock(210); },
     [](sim::Machine& m) { MapAmdTableWithout(m, {224}); }, {224}, {}},
    // A table holds one layout's items: the AMD one (224 on) lacks 152, the
    // one of items 152-223 lacks 224. The base clock is unrecorded only when
    // the BIOS has neither.
    {"AMD", "QB5124_1", [](Mainboard& b) { b.SetBaseClock(210); },
     [](sim::Machine& m) { MapAmdTableWithout(m, {224}); }, {224, 152}, {}},
    {"RS/RD", "QB5124@4.0", [](Mainboard& b) { b.SetBaseClock(210); }, MapItem152Table, {}, {}},
    {"RS/RD", "QB5129", [](Mainboard& b) { b.SetBaseClock(210); },
     [](sim::Machine& m) { MapAmdTableWithout(m, {224}); }, {224}, {}},
    {"NVIDIA", "QB5123_2", [](Mainboard& b) { b.SetItem4(b.GetItem4CurrentIndex()); }, MapEmptyIntelTable, {4}, {}},
    {"Intel PCH", "QB5115", [](Mainboard& b) { b.SetItem7(b.GetItem7CurrentIndex()); },
     [](sim::Machine& m) { sim::MapDigitalPwmSetupTable(m, 9); }, {9}, {}},
    {"Core 2", "QB5103", [](Mainboard& b) { b.SetItem0(b.GetItem0CurrentIndex()); },
     [](sim::Machine& m) { sim::MapDigitalPwmSetupTable(m, 0); }, {0}, {}},
    {"X58", "QB5134", [](Mainboard& b) { b.SetItem0(b.GetItem0CurrentIndex()); },
     [](sim::Machine& m) { sim::MapX58SetupTable(m, 54); }, {54}, {}},
    {"X58", "QB5104", [](Mainboard& b) { b.SetItem0(b.GetItem0CurrentIndex()); },
     [](sim::Machine& m) { sim::MapX58SetupTable(m, 54); }, {54}, {}},
    {"digital PWM", "QB5136", [](Mainboard& b) { b.SetBaseClock(140); },
     [](sim::Machine& m) { sim::MapDigitalPwmSetupTable(m, 5); }, {5}, {}},
};

// Builds the board of c on its machine (after prepare, when given), makes the
// write and returns what the board could not record.
std::vector<int> UnrecordedAfterWrite(const FamilyCase& c, const std::function<void(sim::Machine&)>& prepare)
{
    // The machine on the virtual clock: the board's start-up waits cost nothing.
    const machine::SelectionRequest request = machine::ParseMachineVariable(c.variable);
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    EXPECT_TRUE(sim::BuildProfile(request.boardClass, request.versionText, system.GetMachine()));
    if (prepare) prepare(system.GetMachine());
    board::BoardHolder holder;
    SystemInfo info;
    EXPECT_TRUE(board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                       boards::RegisteredBoards()));
    if (!holder.m_pBoard) return {-1};
    Mainboard& board = *holder.m_pBoard;
    EXPECT_TRUE(board.TakeUnrecordedBiosItems().empty()) << "nothing before the write";
    c.write(board);
    std::vector<int> unrecorded = board.TakeUnrecordedBiosItems();
    EXPECT_TRUE(board.TakeUnrecordedBiosItems().empty()) << "taken once";
    holder.Release();
    return unrecorded;
}

// The simulated CMOS persists under the program's folder: each case keeps it
// in a scratch one.
template <class Case>
class ScratchHomeTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        setenv("TUNEWRIGHT_HOME", m_folder, 1);
    }
    void TearDown() override
    {
        unsetenv("TUNEWRIGHT_HOME");
        std::filesystem::remove_all(m_folder);
    }

private:
    char m_folder[32] = "/tmp/tw-unrecorded-XXXXXX";
};

class UnrecordedBiosItems : public ScratchHomeTest<FamilyCase> {};

TEST_P(UnrecordedBiosItems, AFailedRecordIsReportedOnce)
{
    const FamilyCase& c = GetParam();
    EXPECT_EQ(UnrecordedAfterWrite(c, c.dropItem), c.unrecorded);
    EXPECT_EQ(UnrecordedAfterWrite(c, {}), c.unrecordedOnOwnTable);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, UnrecordedBiosItems, ::testing::ValuesIn(kFamilyCases),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                             std::string name = info.param.variable;
                             for (char& ch : name)
                                 if (ch == '@' || ch == '.') ch = '_';
                             return name;
                         });

// ---- every option's record, on the machine's own table ----------------------
//
// A choice is recorded as its option index (item 4 as setting 4, item 3 as
// setting 7 on the boards that record it), the base clock as MHz - 190 in
// setting 224 (QB5124, QB5124_1). A CMOS field is one byte, so values up to
// 255 land: the field reads the value, and the checksum that covers the byte
// moves by the byte's change. A larger one cannot be kept: it is reported,
// and CMOS is left as it was.

constexpr int kBaseClock = -1;  // RecordSweep::boardItem for the base clock

struct RecordSweep {
    const char* variable;  // TUNEWRIGHT_MACHINE
    int boardItem;         // 0-10, or kBaseClock
    int biosItem;          // the setting it is recorded as
    int offset;            // recorded value = argument - offset
    int first;             // first argument; the last is the item's last option, or last
    int last;
};

void PrintTo(const RecordSweep& c, std::ostream* os)
{
    *os << c.variable << " item " << c.boardItem << " as " << c.biosItem;
}

constexpr int kAmdClockLow = 190;   // the AMD over-clocking page's base-clock slider
constexpr int kAmdClockHigh = 600;

const RecordSweep kSweeps[] = {
    // DRAM voltage, item 4, as setting 4.
    {"QB5103", 4, 4, 0, 0, -1}, {"QB5112", 4, 4, 0, 0, -1}, {"QB5115", 4, 4, 0, 0, -1},
    {"QB5116", 4, 4, 0, 0, -1}, {"QB5117", 4, 4, 0, 0, -1}, {"QB5118", 4, 4, 0, 0, -1},
    {"QB5119", 4, 4, 0, 0, -1}, {"QB5119_7", 4, 4, 0, 0, -1}, {"QB5123@2", 4, 4, 0, 0, -1},
    {"QB5123_2", 4, 4, 0, 0, -1}, {"QB5125", 4, 4, 0, 0, -1}, {"QB5126", 4, 4, 0, 0, -1},
    {"QB5127", 4, 4, 0, 0, -1}, {"QB5128", 4, 4, 0, 0, -1}, {"QB5135", 4, 4, 0, 0, -1},
    {"QB5136", 4, 4, 0, 0, -1}, {"QB5139", 4, 4, 0, 0, -1},
    // Super I/O level n - 6: options 0-5 have no level and are not applied.
    {"QB5132", 4, 4, 0, 6, -1},
    // PCH 1.05 V, item 3, as setting 7.
    {"QB5114", 3, 7, 0, 0, -1}, {"QB5116", 3, 7, 0, 0, -1}, {"QB5126", 3, 7, 0, 0, -1},
    {"QB5136", 3, 7, 0, 0, -1},
    // The core voltage, item 0, as setting 54 of the X58 layout.
    {"QB5134", 0, 54, 0, 0, -1}, {"QB5104", 0, 54, 0, 0, -1},
    // The base clock as setting 224 (or 152, which these BIOSes do not have);
    // as setting 152 on the "AMD7s" BIOS of QB5124 version 10, which numbers
    // its settings 152-223 and has no 224.
    {"QB5124", kBaseClock, 224, 190, kAmdClockLow, kAmdClockHigh},
    {"QB5124@4.0", kBaseClock, 152, 190, kAmdClockLow, kAmdClockHigh},
    {"QB5124_1", kBaseClock, 224, 190, kAmdClockLow, kAmdClockHigh},
};

using ItemSetter = void (Mainboard::*)(int);
using ItemMax = int (Mainboard::*)();
constexpr ItemSetter kSetters[11] = {&Mainboard::SetItem0, &Mainboard::SetItem1, &Mainboard::SetItem2,
                                     &Mainboard::SetItem3, &Mainboard::SetItem4, &Mainboard::SetItem5,
                                     &Mainboard::SetItem6, &Mainboard::SetItem7, &Mainboard::SetItem8,
                                     &Mainboard::SetItem9, &Mainboard::SetItem10};
constexpr ItemMax kMaxima[11] = {&Mainboard::GetItem0MaxIndex, &Mainboard::GetItem1MaxIndex,
                                 &Mainboard::GetItem2MaxIndex, &Mainboard::GetItem3MaxIndex,
                                 &Mainboard::GetItem4MaxIndex, &Mainboard::GetItem5MaxIndex,
                                 &Mainboard::GetItem6MaxIndex, &Mainboard::GetItem7MaxIndex,
                                 &Mainboard::GetItem8MaxIndex, &Mainboard::GetItem9MaxIndex,
                                 &Mainboard::GetItem10MaxIndex};

// The simulated BIOSes keep the upper checksum at 0x3E/0x3F, the standard one
// at 0x2E/0x2F for bytes up to 0x2D.
std::uint16_t Checksum(sim::Machine& machine, int fieldIndex)
{
    const int high = fieldIndex <= 0x2D ? 0x2E : 0x3E;
    return static_cast<std::uint16_t>(CmosByte(machine, high) << 8 | CmosByte(machine, high + 1));
}

class EveryOptionRecords : public ScratchHomeTest<RecordSweep> {};

TEST_P(EveryOptionRecords, ValuesUpTo255LandLargerOnesAreReported)
{
    const RecordSweep& c = GetParam();
    BoardOnMachine on;
    on.Build(c.variable);
    if (::testing::Test::HasFatalFailure()) return;
    sim::Machine& machine = on.Machine();
    Mainboard& board = on.Board();
    ASSERT_TRUE(board.IsBiosSetupMapFound());
    std::uint8_t where[4] = {};
    board.GetBiosItemInfo(c.biosItem, where);
    const int field = where[2];
    ASSERT_EQ(where[1], 0) << "a whole byte";
    ASSERT_EQ(where[3], 8) << "a whole byte";
    const int checksumHigh = field <= 0x2D ? 0x2E : 0x3E;

    const std::vector<std::uint8_t> start = AllCmos(machine);
    const int last = c.boardItem == kBaseClock ? c.last : (board.*kMaxima[c.boardItem])();
    int landed = 0;
    board.TakeUnrecordedBiosItems();
    for (int argument = c.first; argument <= last; ++argument) {
        const int value = argument - c.offset;
        const std::uint8_t byteBefore = CmosByte(machine, field);
        const std::uint16_t sumBefore = Checksum(machine, field);
        if (c.boardItem == kBaseClock)
            board.SetBaseClock(argument);
        else
            (board.*kSetters[c.boardItem])(argument);
        const std::vector<int> unrecorded = board.TakeUnrecordedBiosItems();
        const std::uint8_t byteAfter = CmosByte(machine, field);
        const std::uint16_t sumAfter = Checksum(machine, field);
        if (value <= 255) {
            ++landed;
            EXPECT_TRUE(unrecorded.empty()) << argument << ": a record that fits lands";
            EXPECT_EQ(byteAfter, value) << argument;
            EXPECT_EQ(static_cast<std::uint16_t>(sumAfter - sumBefore), static_cast<std::uint16_t>(byteAfter - byteBefore))
                << argument << ": the checksum moves with the byte";
        } else {
            EXPECT_NE(std::find(unrecorded.begin(), unrecorded.end(), c.biosItem), unrecorded.end())
                << argument << ": a record that cannot fit is reported";
            EXPECT_EQ(byteAfter, byteBefore) << argument;
            EXPECT_EQ(sumAfter, sumBefore) << argument;
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(landed, 0);
    // Nothing but the field and its checksum moved over the whole sweep.
    const std::vector<std::uint8_t> end = AllCmos(machine);
    for (int index = 0; index < 256; ++index) {
        if (index != field && index != checksumHigh && index != checksumHigh + 1) {
            EXPECT_EQ(end[static_cast<std::size_t>(index)], start[static_cast<std::size_t>(index)]) << "CMOS " << index;
        }
    }
    on.holder.Release();
}

INSTANTIATE_TEST_SUITE_P(AffectedMachines, EveryOptionRecords, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<RecordSweep>& info) {
                             std::string name;
                             for (const char* ch = info.param.variable; *ch; ++ch)
                                 name += *ch == '@' ? std::string("_at_") : std::string(1, *ch == '.' ? '_' : *ch);
                             name += info.param.boardItem == kBaseClock ? std::string("_BaseClock")
                                                                        : "_Item" + std::to_string(info.param.boardItem);
                             return name;
                         });

}  // namespace
