// Every board as a user meets it: the whole program (application object,
// board, main window) runs on the board's simulated machine, every page its
// menu offers is opened from the menu, and on each one every visible control
// must take a click at its centre and lie inside the page area, and no two
// visible texts may be drawn over each other. Each page stays up while its
// workers make several passes; after the exit the machine must have recorded
// no protocol violation on the way. No text is drawn shortened, every text
// stands out from what it is drawn on (4.5:1), and a focused slider is filled
// up to its knob only. Every machine variant, in a few groups that run side
// by side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "machine/MachineSelection.h"
#include "platform/driver/linux/HelperDriverHost.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "platform/ui/Ui.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "support/GuiTurns.h"
#include "support/MachineVariants.h"
#include "support/PagePicture.h"
#include "support/ScreenCheck.h"
#include "support/TempFolder.h"

namespace {

// The menu entries that open pages, in menu order.
constexpr int kPageEntries[] = {IDC_MENU_MAINBOARD, IDC_MENU_CPU,        IDC_MENU_MEMORY,     IDC_MENU_OC_BASIC,
                                IDC_MENU_OC_ADVANCED, IDC_MENU_OC_WISP,  IDC_MENU_OC_PROFILE, IDC_MENU_LW_BASIC,
                                IDC_MENU_LW_MAINBOARD, IDC_MENU_LW_LED,  IDC_MENU_LW_MOSFET,  IDC_MENU_LW_WISP};

// Pictures of pages as a board shows them, saved when TUNEWRIGHT_PAGE_PICTURES
// names a folder.
struct PagePicture {
    const char* boardClass;
    unsigned page;
    const char* fileName;
};
const PagePicture kPictures[] = {
    {"QB5122", IDD_DDR_TIMING_AMD_PAGE, "memory-timing-amd-page.png"},
    {"QB5101", IDD_SPD_PAGE, "memory-page-ddr2.png"},
    {"QB5103", IDD_HW_MONITOR_PAGE, "monitor-page-QB5103.png"},
    {"QB5104", IDD_LW_PAGE, "power-saving-page-QB5104.png"},
};

// How long each page is shown, and the longest pause of any worker meanwhile,
// so every page's worker makes several passes while it is up.
constexpr int kPageShownMs = 100;
constexpr std::uint32_t kWorkerPauseMs = 25;

struct Outcome {
    std::string boardClass;
    std::set<unsigned> pages;  // pages checked
    std::set<int> entries;     // menu entries opened
    std::vector<std::string> covered;
    std::vector<std::string> overlapping;
    std::vector<std::string> shortened;
    std::vector<std::string> unreadable;
    std::vector<std::string> sliders;
};

bool Usable(CTunewrightDlg& window, int id)
{
    CxSkinButton* entry = window.MenuButton(id);
    return entry->isVisibleTo(&window) && entry->isEnabled();
}

void CheckShownPage(CTunewrightDlg& window, Outcome& outcome)
{
    TStackedPageHelper* active = window.ActivePage();
    if (!active || !active->GetPage() || !outcome.pages.insert(active->m_nId).second) return;
    QCoreApplication::processEvents();
    const std::string where = "page " + std::to_string(active->m_nId) + ": ";
    for (const std::string& finding : screen_check::CoveredControls(&window, &window, active->GetPage(), window.PageArea()))
        outcome.covered.push_back(where + finding);
    for (const std::string& finding : screen_check::IllFittingGrids(&window, active->GetPage()))
        outcome.covered.push_back(where + finding);
    for (const std::string& finding : screen_check::OverlappingTexts(&window, &window))
        outcome.overlapping.push_back(where + finding);
    for (const std::string& finding : screen_check::ShortenedTexts(&window, &window))
        outcome.shortened.push_back(where + finding);
    for (const std::string& finding : screen_check::PoorContrast(&window, &window))
        outcome.unreadable.push_back(where + finding);
    if (!window.isActiveWindow()) {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    }
    for (const std::string& finding : screen_check::SlidersFilledPastTheKnob(&window, active->GetPage()))
        outcome.sliders.push_back(where + finding);
    for (const PagePicture& picture : kPictures)
        if (outcome.boardClass == picture.boardClass && active->m_nId == picture.page)
            SavePagePicture(active->GetPage()->grab().toImage(), QString::fromLatin1(picture.fileName));
}

// Checks the page just shown, then leaves it up while its workers run.
void CheckAndStay(CTunewrightDlg& window, Outcome& outcome)
{
    CheckShownPage(window, outcome);
    QTest::qWait(kPageShownMs);
}

// Opens every page the menu offers and checks each one as shown.
void WalkTheMenu(CTunewrightDlg& window, Outcome& outcome)
{
    CheckShownPage(window, outcome);
    // Open the groups (each header with the entry it shows) and the advanced entries.
    for (const auto& [header, first] : {std::pair{IDC_MENU_SYSTEM_INFO, IDC_MENU_MAINBOARD},
                                        {IDC_MENU_OVERCLOCKING, IDC_MENU_OC_BASIC},
                                        {IDC_MENU_LEAFWATT, IDC_MENU_LW_BASIC},
                                        {IDC_MENU_LW_ADVANCED, IDC_MENU_LW_MAINBOARD}})
        if (Usable(window, header) && !window.MenuButton(first)->isVisibleTo(&window)) {
            QTest::mouseClick(window.MenuButton(header), Qt::LeftButton);
            SettleGuiTurns();
        }
    for (int id : kPageEntries) {
        if (!Usable(window, id)) continue;
        QTest::mouseClick(window.MenuButton(id), Qt::LeftButton);
        SettleGuiTurns();
        outcome.entries.insert(id);
        CheckAndStay(window, outcome);
    }
    // The LED page where its menu entry is off: a chip picked on the MOSFET page shows it.
    if (window.FindPage(IDD_LED_PAGE) && !outcome.pages.count(IDD_LED_PAGE)) {
        window.SendCommand(ID_MOSFET_SELECTED_FIRST);
        SettleGuiTurns();
        CheckAndStay(window, outcome);
    }
    // The switch page where the entry opens the settings page: the settings
    // page's switch leads there.
    if (window.FindPage(IDD_OC_WISP_ENABLE_PAGE) && !outcome.pages.count(IDD_OC_WISP_DISABLE_PAGE) &&
        Usable(window, IDC_MENU_OC_WISP)) {
        window.SendCommand(ID_SHOW_OC_WISP_DISABLE);
        SettleGuiTurns();
        CheckAndStay(window, outcome);
    }
    // The one-button settings page, where the board has it, from its menu entry.
    if (window.FindPage(IDD_OC_WISP_ENABLE_PAGE) && Usable(window, IDC_MENU_OC_WISP)) {
        QTest::mouseClick(window.MenuButton(IDC_MENU_OC_WISP), Qt::LeftButton);
        SettleGuiTurns();
        CheckAndStay(window, outcome);
    }
}

// Caps every worker's pause while it lives.
struct WorkerPauses {
    explicit WorkerPauses(std::uint32_t ms) { frame::WorkerThread::SetLongestSleep(ms); }
    ~WorkerPauses() { frame::WorkerThread::SetLongestSleep(0); }
};

// The boards in a few groups, one test each: CTest runs the groups side by
// side, and each program start is shared by the boards of its group.
constexpr int kGroups = 8;

class EveryControlReachable : public ::testing::TestWithParam<int> {};


// throughHelper: the chips are served by the driver helper's test mode in its
// own process, over the device channel, as the real hardware is.
void CheckBoard(const char* variant, bool throughHelper = false)
{
    SCOPED_TRACE(std::string(variant) + (throughHelper ? " through the helper" : ""));
    const machine::SelectionRequest board = machine::ParseMachineVariable(variant);
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    // The machine on the virtual clock, its request trace off.
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    sim::Machine& machine = system.GetMachine();
    ASSERT_TRUE(sim::BuildProfile(board.boardClass, board.versionText, machine));
    machine.GetTrace().SetRecording(false);
    std::unique_ptr<platform::driver::linux_backend::HelperDriverHost> helper;
    std::unique_ptr<platform::driver::ScopedDriverPlatform> helperPlatform;
    if (throughHelper) {
        const std::string machineName = variant;
        helper = std::make_unique<platform::driver::linux_backend::HelperDriverHost>(
            platform::driver::linux_backend::HelperLaunch{TUNEWRIGHT_DRIVER_HELPER, {"--simulate", machineName}, true});
        ASSERT_TRUE(helper->Start()) << helper->LoadFailure();
        helperPlatform = std::make_unique<platform::driver::ScopedDriverPlatform>(helper->Platform());
    }
    WorkerPauses pauses(kWorkerPauseMs);
    // The exit of the group's earlier board stopped the power pages' workers for good.
    g_bStopMonitor = false;
    g_bStopLWThreads = false;
    Outcome outcome;
    outcome.boardClass = board.versionText.empty() ? board.boardClass : "";
    CTunewrightApp::Services services;
    services.lockPath = home.File("Tunewright.lock");
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        WalkTheMenu(window, outcome);
        QTest::mouseClick(window.MenuButton(IDC_BN_EXIT), Qt::LeftButton);
    };
    {
        CTunewrightApp app(services);
        EXPECT_FALSE(app.InitInstance());
        // The exit has stopped every worker.
        EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
    }

    // Every board offers the system pages, the over-clocking page and the monitor.
    EXPECT_GE(outcome.pages.size(), 5u);
    for (int id : {IDC_MENU_MAINBOARD, IDC_MENU_CPU, IDC_MENU_MEMORY, IDC_MENU_OC_BASIC, IDC_MENU_LW_BASIC})
        EXPECT_TRUE(outcome.entries.count(id)) << id;
    // No protocol violation from start-up to the end of the program.
    EXPECT_EQ(machine.GetViolations().List(), std::vector<std::string>{});
    if (helper) {
        helperPlatform.reset();
        helper->Stop();
        EXPECT_EQ(helper->HelperMessages(), std::vector<std::string>{}) << "the helper's machine saw no violation";
        EXPECT_EQ(machine.GetTrace().Total(), 0u) << "every request went to the helper";
    }
    std::string pages;
    for (unsigned page : outcome.pages) pages += " " + std::to_string(page);
    std::fprintf(stderr, "%s pages checked:%s\n", variant, pages.c_str());
    for (const std::string& finding : outcome.covered) ADD_FAILURE() << "covered: " << finding;
    for (const std::string& finding : outcome.overlapping) ADD_FAILURE() << "overlapping: " << finding;
    for (const std::string& finding : outcome.shortened) ADD_FAILURE() << "shortened: " << finding;
    for (const std::string& finding : outcome.unreadable) ADD_FAILURE() << "contrast: " << finding;
    for (const std::string& finding : outcome.sliders) ADD_FAILURE() << "slider: " << finding;
}

// The board classes a walk list names, separated by white space or commas
// ("QB5128 QB5135", "QB5128,QB5135", "QB5128, QB5135").
std::vector<std::string> WalkListNames(const std::string& list)
{
    std::vector<std::string> names;
    std::string name;
    for (char c : list + ' ') {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

bool IsWalkedClass(const std::string& name)
{
    return std::any_of(std::begin(kMachineVariants), std::end(kMachineVariants),
                       [&name](const char* variant) { return name == machine::ParseMachineVariable(variant).boardClass; });
}

// What is wrong with a walk list: a name that is no board class of the walk,
// or no name at all; empty when the list is good.
std::vector<std::string> WalkListErrors(const std::string& list)
{
    std::vector<std::string> errors;
    const std::vector<std::string> names = WalkListNames(list);
    if (names.empty()) errors.push_back("names no board");
    for (const std::string& name : names)
        if (!IsWalkedClass(name)) errors.push_back("names no known board: \"" + name + "\"");
    return errors;
}

// The walk list in TUNEWRIGHT_WALK_BOARDS, when it is set and not empty: the
// ThreadSanitizer run walks a few boards.
std::optional<std::string> WalkList()
{
    const char* list = std::getenv("TUNEWRIGHT_WALK_BOARDS");
    if (!list || !*list) return std::nullopt;
    return std::string(list);
}

// Every board, or only the board classes the walk list names.
bool Walked(const char* variant)
{
    const std::optional<std::string> list = WalkList();
    if (!list) return true;
    const std::vector<std::string> names = WalkListNames(*list);
    return std::find(names.begin(), names.end(), machine::ParseMachineVariable(variant).boardClass) != names.end();
}

// A walk list that names no board, or a name that is none, fails the run
// instead of leaving every group skipped.
TEST(EveryControlReachableList, TheWalkListNamesOnlyKnownBoards)
{
    const std::optional<std::string> list = WalkList();
    if (!list) GTEST_SKIP() << "TUNEWRIGHT_WALK_BOARDS is not set: every board is walked";
    for (const std::string& error : WalkListErrors(*list)) ADD_FAILURE() << "TUNEWRIGHT_WALK_BOARDS \"" << *list << "\" " << error;
}

TEST(EveryControlReachableList, NamesAreSeparatedByWhiteSpaceOrCommas)
{
    using Names = std::vector<std::string>;
    const struct {
        const char* list;
        Names names;
        std::size_t errors;
    } cases[] = {
        {"QB5128 QB5135", {"QB5128", "QB5135"}, 0},
        {"QB5128,QB5135", {"QB5128", "QB5135"}, 0},
        {" QB5128, QB5135 ,QB5136\tQB5122\nQB5101, ", {"QB5128", "QB5135", "QB5136", "QB5122", "QB5101"}, 0},
        {"QB5128,,QB5135", {"QB5128", "QB5135"}, 0},
        {",", {}, 1},
        {" \t", {}, 1},
        {"QB5128;QB5135", {"QB5128;QB5135"}, 1},
        {"qb5128", {"qb5128"}, 1},
        {"QB5128,QB9999", {"QB5128", "QB9999"}, 1},
        {"QB9998 QB9999", {"QB9998", "QB9999"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(WalkListNames(c.list), c.names);
        EXPECT_EQ(WalkListErrors(c.list).size(), c.errors);
    }
}

TEST_P(EveryControlReachable, OnEveryPageTheMenuOffersWithoutAProtocolViolation)
{
    const int group = GetParam();
    int walked = 0;
    for (std::size_t i = static_cast<std::size_t>(group); i < std::size(kMachineVariants); i += kGroups) {
        if (!Walked(kMachineVariants[i])) continue;
        CheckBoard(kMachineVariants[i]);
        ++walked;
    }
    if (walked == 0) GTEST_SKIP() << "no board of this group is named in TUNEWRIGHT_WALK_BOARDS";
}

INSTANTIATE_TEST_SUITE_P(Boards, EveryControlReachable, ::testing::Range(0, kGroups));

// The same walk with the chips in the driver helper's process.
class EveryControlReachableThroughTheHelper : public ::testing::TestWithParam<int> {};

TEST_P(EveryControlReachableThroughTheHelper, OnEveryPageTheMenuOffersWithoutAProtocolViolation)
{
    const int group = GetParam();
    int walked = 0;
    // Every board class, at the version its machine starts with.
    for (std::size_t i = static_cast<std::size_t>(group); i < std::size(kMachineVariants); i += kGroups) {
        if (std::string_view(kMachineVariants[i]).find('@') != std::string_view::npos) continue;
        if (!Walked(kMachineVariants[i])) continue;
        CheckBoard(kMachineVariants[i], true);
        ++walked;
    }
    if (walked == 0) GTEST_SKIP() << "no board of this group is named in TUNEWRIGHT_WALK_BOARDS";
}

INSTANTIATE_TEST_SUITE_P(Boards, EveryControlReachableThroughTheHelper, ::testing::Range(0, kGroups));

// On a board whose one-button mode is set at start-up, the menu's one-button
// entry opens the settings page; its switch turns the mode off (item 39 := 1)
// and leads on to the switch page.
TEST(OneButtonSettings, OpenFromTheMenuAndLeadOnToTheSwitchPage)
{
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    std::string error;
    const auto machine = machine::SelectMachine({"QB5117", "", false}, error);
    ASSERT_NE(machine, nullptr) << error;
    unsigned fromMenu = 0, afterSwitch = 0;
    int item39 = -1;
    CTunewrightApp::Services services;
    services.lockPath = home.File("Tunewright.lock");
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        ASSERT_NE(window.FindPage(IDD_OC_WISP_ENABLE_PAGE), nullptr);  // kept hidden from start-up
        QTest::mouseClick(window.MenuButton(IDC_MENU_OVERCLOCKING), Qt::LeftButton);
        SettleGuiTurns();
        QTest::mouseClick(window.MenuButton(IDC_MENU_OC_WISP), Qt::LeftButton);
        SettleGuiTurns();
        fromMenu = window.ActivePage()->m_nId;
        auto* settings = window.ActivePage()->GetPage();
        auto* wispSwitch = settings->Item<CxSkinButton>(1289);
        ASSERT_NE(wispSwitch, nullptr);
        EXPECT_TRUE(wispSwitch->isChecked());
        QTest::mouseClick(wispSwitch, Qt::LeftButton);
        SettleGuiTurns();
        afterSwitch = window.ActivePage()->m_nId;
        item39 = g_pBoard->GetBiosItem(39);
        window.SendCommand(IDC_BN_EXIT);
    };
    CTunewrightApp app(services);
    app.InitInstance();
    EXPECT_EQ(fromMenu, IDD_OC_WISP_ENABLE_PAGE);
    EXPECT_EQ(afterSwitch, IDD_OC_WISP_DISABLE_PAGE);
    EXPECT_EQ(item39, 1);
}

}  // namespace
