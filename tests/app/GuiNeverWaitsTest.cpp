// The GUI thread never blocks on the hardware: a page switch, or a click that
// works in the GUI thread's hardware turn, made while another holds the
// hardware keeps the window turning (its timers fire, the wait cursor shows), is carried
// out once the hardware is free, and never leaves two menu entries lit: the lit
// entry stays the shown page's until the switch happens. Each case runs the
// whole program on a simulated machine; a page of every kind of the page
// factory is switched to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/PageFactory.h"
#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/GuiTurn.h"
#include "frame/Workers.h"
#include "machine/MachineSelection.h"
#include "pages/overclock/TierdeckPage.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "pages/power/LedLayouts.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "ProgramRun.h"
#include "support/GuiTurns.h"
#include "support/ShortenedClock.h"
#include "support/TempFolder.h"

namespace gui_never_waits {
namespace {

// The menu entries that stand for a page (the group headers 2100, 2104, 2109
// and the power-saving advanced header 2111 are not among them).
constexpr int kPageEntries[] = {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2110, 2112, 2113, 2114, 2115};

std::set<int> Lit(CTunewrightDlg& window)
{
    std::set<int> lit;
    for (int id : kPageEntries)
        if (window.MenuButton(id)->isChecked()) lit.insert(id);
    return lit;
}

unsigned Shown(CTunewrightDlg& window)
{
    TStackedPageHelper* shown = window.ActivePage();
    return shown ? shown->m_nId : 0;
}

using app_test::RunProgram;
using app_test::Select;

// Clicks an entry as the user does (its check flips with the click); any
// other command comes as the pages send it.
void Give(CTunewrightDlg& window, int command)
{
    if (command >= IDC_MENU_SYSTEM_INFO && command <= IDC_MENU_LW_WISP) window.MenuButton(command)->click();
    else window.SendCommand(command);
}

using Holder = app_test::HardwareHolder;

// What the window did while something held the hardware: how often its timer
// fired, and every moment the lit entries were not those before.
struct Watch {
    explicit Watch(CTunewrightDlg& window) : window(window), before(Lit(window))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { Look(); });
        timer.start(5);
    }
    void Look()
    {
        // Nothing waiting for the hardware runs before the holder lets go.
        if (!holding || (holder && holder->Released())) return;
        ++ticks;
        const std::set<int> now = Lit(this->window);
        if (now != before) {
            std::string text = "lit while held:";
            for (int id : now) text += " " + std::to_string(id);
            findings.insert(text);
        }
        if (!QApplication::overrideCursor() || QApplication::overrideCursor()->shape() != Qt::WaitCursor)
            findings.insert("no wait cursor while held");
    }
    CTunewrightDlg& window;
    const std::set<int> before;
    QTimer timer;
    bool holding = true;
    const Holder* holder = nullptr;
    int ticks = 0;
    std::set<std::string> findings;
};

// The window's timer fires this often while held before the holder lets go.
constexpr int kTicksWhileHeld = 5;

struct Case {
    const char* name;
    const char* machine;
    std::vector<int> before;  // commands given first (groups opened, a page shown)
    std::vector<int> held;    // commands given while another holds the hardware
    // Once the hardware is free: the page shown (0: the one before) and the
    // entries lit.
    unsigned page;
    std::set<int> lit;
    // What else is carried out then, and not before (nullptr: nothing else).
    std::function<bool(CTunewrightDlg&)> carriedOut = nullptr;
    // After the commands before, ahead of the hold: a click on a page, made
    // while held after the commands held.
    std::function<std::function<void()>(CTunewrightDlg&)> prepare = nullptr;
};

bool Visible(CTunewrightDlg& window, int id) { return window.MenuButton(id)->isVisibleTo(&window); }

// The power-saving mode the relay below asks for: one the board is not in.
int g_wantedMode = -1;

std::function<void()> RelayAnotherMode(CTunewrightDlg& window)
{
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            TStackedPageHelper* helper = window.FindPage(IDD_LW_PAGE);
            auto* page = helper ? qobject_cast<CLWDlg*>(helper->GetPage()) : nullptr;
            return page && page->ControlsReady() && page->ModesJudged();
        },
        15000));
    g_wantedMode = g_pBoard->GetPowerSavingMode() == 1 ? 2 : 1;
    return [&window] { window.SendCommand(ID_LW_MODE_DEFAULT + g_wantedMode); };
}

// The LED page's Quickpad II switch, shown as the board holds it: the state
// it shows before the click.
bool g_quickpadBefore = false;

CMainBoardLEDDlg* LedPage(CTunewrightDlg& window)
{
    TStackedPageHelper* helper = window.FindPage(IDD_LED_PAGE);
    return helper ? qobject_cast<CMainBoardLEDDlg*>(helper->GetPage()) : nullptr;
}

std::function<void()> SwitchQuickpad(CTunewrightDlg& window)
{
    CMainBoardLEDDlg* page = LedPage(window);
    EXPECT_NE(page, nullptr);
    if (!page) return [] {};
    EXPECT_TRUE(QTest::qWaitFor([page] { return !page->AnyWorkerRunning(); }, 10000));
    QCoreApplication::processEvents();
    g_quickpadBefore = page->Button(led_layout::IDC_QUICKPAD)->isChecked();
    return [page] { page->SendCommand(led_layout::IDC_QUICKPAD_BUTTON); };
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        // A page switch to every kind of page the menu or a relay shows.
        {"Mainboard", "QB5136", {2102}, {2101}, IDD_SYSTEM_PAGE, {2101}},
        {"Cpu", "QB5136", {}, {2102}, IDD_CPU_PAGE, {2102}},
        {"Memory", "QB5136", {}, {2103}, IDD_SPD_PAGE, {2103}},
        {"OverclockingBasic", "QB5136", {2104}, {2105}, IDD_TIERDECK_PAGE, {2105}},
        {"OverclockingBasicAmd", "QB5122", {2104}, {2105}, IDD_TIERDECK_AMD_PAGE, {2105}},
        {"OverclockingAdvanced", "QB5136", {2104}, {2106}, IDD_DDR_TIMING_PAGE, {2106}},
        {"OverclockingAdvancedAmd", "QB5122", {2104}, {2106}, IDD_DDR_TIMING_AMD_PAGE, {2106}},
        {"OneButtonSwitchPage", "QB5136", {2104}, {ID_SHOW_OC_WISP_DISABLE}, IDD_OC_WISP_DISABLE_PAGE, {}},
        {"OneButtonSettingsPage", "QB5136", {2104}, {ID_SHOW_OC_WISP_ENABLE}, IDD_OC_WISP_ENABLE_PAGE, {}},
        {"BiosProfiles", "QB5136", {2104}, {2108}, IDD_OC_PROFILE_PAGE, {2108}},
        {"PowerSavingBasic", "QB5136", {2109}, {2110}, IDD_HW_MONITOR_PAGE, {2110}},
        {"PowerSavingMainboard", "QB5136", {2109, 2111}, {2112}, IDD_LW_PAGE, {2112}},
        {"PowerSavingLed", "QB5136", {2109, 2111}, {2113}, IDD_LED_PAGE, {2113}},
        {"PowerSavingMosfet", "QB5109", {2109, 2111}, {2114}, IDD_MOSFET_PAGE, {2114}},
        {"PowerSavingWisp", "QB5136", {2109, 2111}, {2115}, IDD_LW_ADVANCE_PAGE, {2115}},
        {"ChipChosenOnTheMosfetPage", "QB5109", {2109, 2111, 2114}, {ID_MOSFET_SELECTED_FIRST + 2}, IDD_LED_PAGE, {2113}},
        {"ChipChosenOnTheLedPage", "QB5109", {2109, 2111, 2113}, {ID_LED_SELECTED_FIRST + 2}, IDD_MOSFET_PAGE, {2114}},
        // The latest page asked for wins; the one asked for before it never comes forward.
        {"LatestPageWins", "QB5136", {}, {2102, 2103}, IDD_SPD_PAGE, {2103}},
        // The group headers read the board for the entries they show.
        {"OverclockingGroup", "QB5136", {}, {2104}, 0, {}, [](CTunewrightDlg& w) { return Visible(w, 2105); }},
        {"PowerSavingAdvancedGroup", "QB5136", {2109}, {2111}, 0, {},
         [](CTunewrightDlg& w) { return Visible(w, 2112); }},
        // A click on a page that writes in the GUI thread's turn: a mode the
        // monitor page relays to the power-saving page.
        {"PowerSavingModeRelayed", "QB5136", {2109, 2111, 2112}, {}, 0, {2112},
         [](CTunewrightDlg&) { return g_pBoard->GetPowerSavingMode() == g_wantedMode; }, &RelayAnotherMode},
        // The LED page's Quickpad II switch.
        {"LedQuickpadSwitch", "QB5109", {2109, 2111, 2114, ID_MOSFET_SELECTED_FIRST + 2}, {}, 0, {2113},
         [](CTunewrightDlg& w) { return LedPage(w)->Button(led_layout::IDC_QUICKPAD)->isChecked() != g_quickpadBefore; },
         &SwitchQuickpad},
    };
    return cases;
}

class GuiNeverWaits : public ::testing::TestWithParam<std::size_t> {};

TEST_P(GuiNeverWaits, WhileAnotherHoldsTheHardware)
{
    const Case& c = Cases()[GetParam()];
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    auto selection = Select(c.machine);
    ASSERT_NE(selection, nullptr);
    RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
        for (int command : c.before) {
            Give(window, command);
            EXPECT_TRUE(SettleGuiTurns());
        }
        const std::function<void()> click = c.prepare ? c.prepare(window) : nullptr;
        const unsigned shownBefore = Shown(window);
        std::vector<unsigned> shownAfter{shownBefore};
        Watch watch(window);
        {
            Holder holder;
            watch.holder = &holder;
            for (int command : c.held) Give(window, command);
            if (click) click();
            while (!holder.Released()) {
                QTest::qWait(2);
                if (holder.Released()) break;
                if (watch.ticks >= kTicksWhileHeld) holder.LetGo();
                if (Shown(window) != shownBefore) watch.findings.insert("the page switched while held");
                if (c.carriedOut && c.carriedOut(window)) watch.findings.insert("carried out while held");
            }
            watch.holding = false;
        }
        // Once the hardware is free: carried out, passing through no other page.
        const unsigned page = c.page ? c.page : shownBefore;
        const auto done = [&] {
            const unsigned now = Shown(window);
            if (shownAfter.empty() || shownAfter.back() != now) shownAfter.push_back(now);
            return now == page && Lit(window) == c.lit && (!c.carriedOut || c.carriedOut(window));
        };
        EXPECT_TRUE(QTest::qWaitFor(done, 10000)) << "not carried out; shown " << Shown(window);
        EXPECT_GE(watch.ticks, kTicksWhileHeld) << "the window's timer fired " << watch.ticks << " times while held";
        EXPECT_EQ(watch.findings, std::set<std::string>{});
        const std::vector<unsigned> way =
            page == shownBefore ? std::vector<unsigned>{page} : std::vector<unsigned>{shownBefore, page};
        EXPECT_EQ(shownAfter, way);
        EXPECT_EQ(Lit(window), c.lit);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, GuiNeverWaits, ::testing::Range<std::size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return std::string(Cases()[info.param].name); });

// QB5102_2 moves its base clock in 5 MHz steps 1.5 s apart, on the page's
// worker that holds the hardware meanwhile. A menu click during the ramp: the
// window keeps turning and shows the ramp's progress on the clock label, the
// over-clocking entry stays the one lit, and the memory page comes forward
// once the ramp is done.
TEST(GuiNeverWaitsRamp, MenuClickDuringTheBaseClockRampOfQB5102_2)
{
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    auto selection = Select("QB5102_2");
    ASSERT_NE(selection, nullptr);
    CTierdeckPage::SetRefreshPeriod(20);
    RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
        for (int command : {2104, 2105}) {
            Give(window, command);
            EXPECT_TRUE(SettleGuiTurns());
        }
        auto* page = qobject_cast<CTierdeckPage*>(window.ActivePage()->GetPage());
        ASSERT_NE(page, nullptr);
        const auto clockShown = [page] {
            const QString text = page->Label(1073)->text();
            return text.endsWith(QLatin1String(" MHz")) ? text.chopped(4).toInt() : 0;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return clockShown() >= 200; }, 10000)) << clockShown();
        const int start = clockShown();
        const int target = start + 60;  // twelve steps

        ShortenedClock shortened;
        platform::ScopedClock clockScope(shortened);
        page->Slider(2200)->SetPos(target);
        page->OnSliderMoved(2200);
        page->Button(CTierdeckPage::IDC_APPLY)->click();
        // The label shows the clock chosen until the ramp's first step is
        // read. Once it shows the first step, the other eleven take at least
        // 1650 ms from then: the click comes at once, and the ramp surely runs
        // for the next 1400 ms.
        int first = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (first = clockShown()) > start && first < target; }, 10000));
        ASSERT_LT(first, start + 10);
        QElapsedTimer sinceClick;
        sinceClick.start();
        Watch watch(window);
        std::set<int> progress;
        Give(window, IDC_MENU_MEMORY);
        constexpr qint64 kSurelyRamping = 1400;
        while (sinceClick.elapsed() < kSurelyRamping) {
            QTest::qWait(2);
            if (sinceClick.elapsed() >= kSurelyRamping) break;
            if (Shown(window) != IDD_TIERDECK_PAGE) watch.findings.insert("the page switched during the ramp");
            if (const int shown = clockShown(); shown > first && shown < target) progress.insert(shown);
        }
        watch.holding = false;
        // A loaded machine may take longer over each step: the clock values
        // shown on the way are counted until the ramp ends, however long it runs.
        (void)QTest::qWaitFor([&] {
            if (Shown(window) != IDD_TIERDECK_PAGE) return true;
            if (const int shown = clockShown(); shown > first && shown < target) progress.insert(shown);
            return progress.size() >= 2;
        }, 30000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(window) == IDD_SPD_PAGE && Lit(window) == std::set<int>{2103}; }, 10000))
            << "shown " << Shown(window);
        EXPECT_GE(watch.ticks, kTicksWhileHeld) << "the window's timer fired " << watch.ticks << " times during the ramp";
        EXPECT_EQ(watch.findings, std::set<std::string>{});
        EXPECT_GE(progress.size(), 2u) << "clock values shown on the way";
        EXPECT_EQ(Lit(window), std::set<int>{2103});
        frame::HardwareTurn turn(10);
        EXPECT_EQ(g_pBoard->GetBaseClock(), target);
    });
    CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
}

// Every kind of page of the page factory is among the cases, but the PCI page,
// which no entry and no relay shows.
TEST(GuiNeverWaitsCases, CoverEveryPageKind)
{
    std::set<unsigned> covered;
    for (const Case& c : Cases())
        if (c.page) covered.insert(c.page);
    for (const PageClass& kind : PageClasses())
        if (kind.id != IDD_PCI_PAGE) {
            EXPECT_TRUE(covered.count(kind.id)) << kind.className;
        }
}

}  // namespace
}  // namespace gui_never_waits
