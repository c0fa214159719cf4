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
#include "sim/bios/BiosImages.h"
#include "sim/profiles/AmdSb7xxProfiles.h"
#include "sim/profiles/DigitalPwmProfiles.h"

// A setter that lands on the chip but cannot record its BIOS setup item (the
// item missing from the BIOS's table) says so through TakeUnrecordedBiosItems,
// in every family; with the machine's own table the record lands and nothing
// is reported.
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

struct FamilyCase {
    const char* family;
    const char* variable;  // TUNEWRIGHT_MACHINE
    std::function<void(Mainboard&)> write;
    std::function<void(sim::Machine&)> dropItem;  // the machine's table without the item(s) the write records
    std::vector<int> unrecorded;                  // then reported, in this order
    std::vector<int> unrecordedOnOwnTable;        // reported with the machine's own table
};

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.family << " " << c.variable; }

// The records, as each family's boards make them: base clock MHz - 200 as item
// 224 (QB5120_1), MHz - 190 as item 224 (QB5129), MHz - offset as items 224
// and 152 (QB5124_1); the DRAM level as item 4 (QB5123 version 2);
// DDR_VREF_CA_A as item 9 (QB5115); Vcore as item 0 (QB5103, QB5134); MHz -
// 100 as item 5 (QB5136).
const FamilyCase kCases[] = {
    {"AMD", "QB5120_1", [](Mainboard& b) { b.SetBaseClock(210); },
     [](sim::Machine& m) { MapAmdTableWithout(m, {224}); }, {224}, {}},
    // The simulated AMD BIOS's one section (layout 0x30, settings 224 on) has
    // no place for item 152: that record fails on the machine's own table too.
    {"AMD", "QB5124_1", [](Mainboard& b) { b.SetBaseClock(210); },
     [](sim::Machine& m) { MapAmdTableWithout(m, {224}); }, {224, 152}, {152}},
    {"RS/RD", "QB5129", [](Mainboard& b) { b.SetBaseClock(210); },
     [](sim::Machine& m) { MapAmdTableWithout(m, {224}); }, {224}, {}},
    {"NVIDIA", "QB5123_2", [](Mainboard& b) { b.SetItem4(b.GetItem4CurrentIndex()); }, MapEmptyIntelTable, {4}, {}},
    {"Intel PCH", "QB5115", [](Mainboard& b) { b.SetItem7(b.GetItem7CurrentIndex()); },
     [](sim::Machine& m) { sim::MapDigitalPwmSetupTable(m, 9); }, {9}, {}},
    {"Core 2", "QB5103", [](Mainboard& b) { b.SetItem0(b.GetItem0CurrentIndex()); },
     [](sim::Machine& m) { sim::MapDigitalPwmSetupTable(m, 0); }, {0}, {}},
    {"X58", "QB5134", [](Mainboard& b) { b.SetItem0(b.GetItem0CurrentIndex()); },
     [](sim::Machine& m) { sim::MapDigitalPwmSetupTable(m, 0); }, {0}, {}},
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

class UnrecordedBiosItems : public ::testing::TestWithParam<FamilyCase> {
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

TEST_P(UnrecordedBiosItems, AFailedRecordIsReportedOnce)
{
    const FamilyCase& c = GetParam();
    EXPECT_EQ(UnrecordedAfterWrite(c, c.dropItem), c.unrecorded);
    EXPECT_EQ(UnrecordedAfterWrite(c, {}), c.unrecordedOnOwnTable);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, UnrecordedBiosItems, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                             std::string name = info.param.variable;
                             for (char& ch : name)
                                 if (ch == '@' || ch == '.') ch = '_';
                             return name;
                         });

}  // namespace
