// The whole program on every simulated machine: application object, board,
// main window, every page its menu offers with their workers running, then
// the exit. The machine must record no protocol violation on the way.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "platform/ui/Ui.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "support/TempFolder.h"

namespace {

// How long each page is shown, and the longest pause of any worker meanwhile,
// so every page's worker makes several passes while it is up.
constexpr int kPageShownMs = 100;
constexpr std::uint32_t kWorkerPauseMs = 25;

// The group headers, each with the entry it shows when opened, in the order
// they are opened, and the menu's page entries in their order.
constexpr std::pair<int, int> kHeaders[] = {{IDC_MENU_SYSTEM_INFO, IDC_MENU_MAINBOARD},
                                           {IDC_MENU_OVERCLOCKING, IDC_MENU_OC_BASIC},
                                           {IDC_MENU_LEAFWATT, IDC_MENU_LW_BASIC},
                                           {IDC_MENU_LW_ADVANCED, IDC_MENU_LW_MAINBOARD}};
constexpr int kEntries[] = {IDC_MENU_MAINBOARD, IDC_MENU_CPU,       IDC_MENU_MEMORY,    IDC_MENU_OC_BASIC,
                            IDC_MENU_OC_ADVANCED, IDC_MENU_OC_WISP,  IDC_MENU_OC_PROFILE, IDC_MENU_LW_BASIC,
                            IDC_MENU_LW_MAINBOARD, IDC_MENU_LW_LED,  IDC_MENU_LW_MOSFET, IDC_MENU_LW_WISP};

bool Offered(CTunewrightDlg& dialog, int id)
{
    const QWidget* button = dialog.MenuButton(id);
    return button->isVisibleTo(&dialog) && button->isEnabled();
}

// The machines in a few groups of neighbours, each group one test: CTest runs
// the groups in parallel, and each process starts once for several machines.
constexpr std::size_t kGroups = 8;

std::vector<std::vector<std::string>> MachineGroups()
{
    const auto names = sim::ProfileNames();
    std::vector<std::vector<std::string>> groups(kGroups);
    for (std::size_t n = 0; n < names.size(); ++n) groups[n * kGroups / names.size()].push_back(names[n]);
    return groups;
}

class AllMachinesRun : public ::testing::TestWithParam<std::vector<std::string>> {
protected:
    void TearDown() override { frame::WorkerThread::SetLongestSleep(0); }

    // Starts the program on the machine of one board class, visits every page
    // its menu offers and ends it; returns the violations the machine recorded.
    std::vector<std::string> RunOn(const std::string& boardClass)
    {
        TempFolder home(true);
        sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                    sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
        sim::Machine& machine = system.GetMachine();
        EXPECT_TRUE(sim::BuildProfile(boardClass, "", machine));
        machine.GetTrace().SetRecording(false);
        frame::WorkerThread::SetLongestSleep(kWorkerPauseMs);

        CTunewrightApp::Services services;
        services.lockPath = home.File("Tunewright.lock");
        std::vector<int> visited;
        services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
            for (auto [header, entry] : kHeaders)
                if (Offered(dialog, header) && !dialog.MenuButton(entry)->isVisibleTo(&dialog))
                    QTest::mouseClick(dialog.MenuButton(header), Qt::LeftButton);
            for (int id : kEntries) {
                if (!Offered(dialog, id)) continue;
                QTest::mouseClick(dialog.MenuButton(id), Qt::LeftButton);
                visited.push_back(id);
                QTest::qWait(kPageShownMs);
            }
            QTest::mouseClick(dialog.MenuButton(IDC_BN_EXIT), Qt::LeftButton);
        };
        CTunewrightApp app(services);
        EXPECT_FALSE(app.InitInstance());

        // Every board offers the system pages, the over-clocking page and the monitor.
        for (int id : {IDC_MENU_MAINBOARD, IDC_MENU_CPU, IDC_MENU_MEMORY, IDC_MENU_OC_BASIC, IDC_MENU_LW_BASIC})
            EXPECT_NE(std::find(visited.begin(), visited.end(), id), visited.end()) << id;
        EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
        return machine.GetViolations().List();
    }

    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
};

}  // namespace

TEST_P(AllMachinesRun, EveryPageOfTheMenuRunsWithoutAProtocolViolation)
{
    ASSERT_FALSE(GetParam().empty());
    for (const std::string& boardClass : GetParam()) {
        SCOPED_TRACE(boardClass);
        EXPECT_EQ(RunOn(boardClass), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMachine, AllMachinesRun, ::testing::ValuesIn(MachineGroups()),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                             return info.param.front() + "_to_" + info.param.back();
                         });
