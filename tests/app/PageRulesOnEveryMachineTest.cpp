// Page rules over every machine variant, each through the whole program on the
// board's simulated machine:
// - the LED page shows its switches and lamps as the chips hold them at every
//   show: the first one on a fresh machine, and after a restart on the chips
//   the last run left switched;
// - the power-saving mode buttons of the monitor page and of the power-saving
//   page take the first click: the mode chosen is the board's mode;
// - the one-button switch page's switch, both ways: nothing that landed is
//   called unwritten, and the restart question follows (X58 boards open).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/Workers.h"
#include "machine/MachineSelection.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "pages/power/LWPageKit.h"
#include "pages/power/LedLayouts.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "platform/ui/Ui.h"
#include "ProgramRun.h"
#include "support/GuiTurns.h"
#include "support/MachineVariants.h"
#include "support/PagePicture.h"
#include "support/TempFolder.h"

namespace {

constexpr const char* kNotWritten = "These settings could not be written: ";
constexpr const char* kRestart =
    "You need to restart your system before the OC Wisp settings get complete.\nRestart now?";

using app_test::RunProgram;
using app_test::Select;

// --- LED lamps ---

bool Lit(const QString& file) { return file.contains(QLatin1String("Led_Blue")); }

// The LED page as shown from its menu entry, after its workers have run.
CMainBoardLEDDlg* ShowLedPage(CTunewrightDlg& window)
{
    if (!window.FindPage(IDD_LED_PAGE) && !window.MenuButton(IDC_MENU_LW_LED)->isEnabled()) return nullptr;
    window.SendCommand(IDC_MENU_LW_LED);
    SettleGuiTurns();
    if (!window.ActivePage() || window.ActivePage()->m_nId != IDD_LED_PAGE) return nullptr;
    auto* page = qobject_cast<CMainBoardLEDDlg*>(window.ActivePage()->GetPage());
    EXPECT_TRUE(QTest::qWaitFor([page] { return !page->AnyWorkerRunning(); }, 5000));
    QCoreApplication::processEvents();
    return page;
}

// What the page shows that differs from what the chips hold: each shown
// switch is checked exactly while its group is on (its get reports 0; the Slot
// get 1), ALL at a show while every group's get reports 0; a group's lamp is lit
// exactly while the group is on, the CPU phase lamps from the first.
std::vector<std::string> DiffersFromTheChips(CMainBoardLEDDlg& page, const std::string& when, bool atShow = true)
{
    using namespace led_layout;
    std::vector<std::string> found;
    Mainboard& board = *g_pBoard;
    frame::HardwareTurn turn(10);
    const int cpu = board.GetCpuPhaseLed(), vtt = board.GetVttPhaseLed(), ddr = board.GetDdrPhaseLed(),
              pch = board.GetPchPhaseLed(), slot = board.GetSlotLed(), hd = board.GetHdLed();
    const bool all = cpu == 0 && vtt == 0 && ddr == 0 && pch == 0 && slot == 0 && hd == 0;
    const std::pair<int, bool> switches[] = {{IDC_ALL, all},  {IDC_CPU, cpu == 0},  {IDC_VTT, vtt == 0},
                                             {IDC_DDR, ddr == 0}, {IDC_PCH, pch == 0}, {IDC_SLOT, slot == 1},
                                             {IDC_HD, hd == 0}};
    for (const auto& [id, on] : switches) {
        // Within a run ALL is the user's own switch; the chips set it at a show.
        if (id == IDC_ALL && !atShow) continue;
        CxSkinButton* button = page.Button(id);
        if (button->isVisibleTo(&page) && button->isChecked() != on)
            found.push_back(when + ": switch " + std::to_string(id) + (on ? " shows off, the group is on" : " shows on, the group is off"));
    }
    // Each rail's lamp that lights whenever its group is on (the other also needs the phase mode).
    const std::pair<int, bool> lamps[] = {{IDC_DDR_LAMP2, ddr == 0}, {IDC_VTT_LAMP2, vtt == 0},
                                          {IDC_PCH_LAMP1, pch == 0}, {IDC_SLOT_LAMP, slot == 1}};
    for (const auto& [id, on] : lamps) {
        const QString shown = page.Picture(id)->ShownFile();
        if (page.Picture(id)->isVisibleTo(&page) && !shown.isEmpty() && Lit(shown) != on)
            found.push_back(when + ": lamp " + std::to_string(id) + " " + shown.toStdString());
    }
    for (int k = 0; k < 8; ++k) {
        auto* lamp = page.Picture(kPhaseLamps[k]);
        const QString shown = lamp->ShownFile();
        if (!lamp->isVisibleTo(&page) || shown.isEmpty()) continue;
        if ((k == 0 && Lit(shown) != (cpu == 0)) || (cpu != 0 && Lit(shown)))
            found.push_back(when + ": CPU phase lamp " + std::to_string(k) + " " + shown.toStdString());
    }
    return found;
}

class LedLamps : public ::testing::TestWithParam<const char*> {};

// First show on a fresh machine; then ALL switched, the program ended and
// started again on the chips as they were left.
TEST_P(LedLamps, FollowTheChipsAtFirstShowAndAfterARestart)
{
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    std::vector<std::string> found;
    bool hasLeds = false;
    {
        auto selection = Select(GetParam());
        ASSERT_NE(selection, nullptr);
        RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
            CMainBoardLEDDlg* page = ShowLedPage(window);
            if (!page) return;
            hasLeds = true;
            for (const std::string& finding : DiffersFromTheChips(*page, "first show")) found.push_back(finding);
            // Switched within the run, the lamps follow by the page's next poll.
            QTest::mouseClick(page->Button(led_layout::IDC_ALL), Qt::LeftButton);
            SettleGuiTurns();
            std::vector<std::string> afterAll;
            (void)QTest::qWaitFor([&] { return !page->AnyWorkerRunning() && (afterAll = DiffersFromTheChips(*page, "after ALL", false)).empty(); }, 3000);
            found.insert(found.end(), afterAll.begin(), afterAll.end());
        });
    }
    if (!hasLeds) GTEST_SKIP() << "no LED page on this board";
    {
        auto selection = Select(GetParam());
        ASSERT_NE(selection, nullptr);
        RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
            CMainBoardLEDDlg* page = ShowLedPage(window);
            ASSERT_NE(page, nullptr);
            for (const std::string& finding : DiffersFromTheChips(*page, "after a restart")) found.push_back(finding);
            if (std::string(GetParam()) == "QB5104")
                SavePagePicture(page->grab().toImage(), QStringLiteral("led-page-QB5104-after-restart.png"));
        });
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Machines, LedLamps, ::testing::ValuesIn(kMachineVariants));

// --- power-saving modes ---

class FirstClick : public ::testing::TestWithParam<const char*> {};

// The first click on a mode button, on the monitor page (Power Saving ›
// Basic) and on the power-saving page (Advanced › Mainboard), each in a run
// of its own that opened no other page: the board takes the mode and the
// button stays marked.
TEST_P(FirstClick, OnAModeButtonSetsTheBoardsMode)
{
    int offered = 0;
    for (const int entry : {IDC_MENU_LW_BASIC, IDC_MENU_LW_MAINBOARD}) {
        SCOPED_TRACE(entry);
        TempFolder home(true);
        platform::ui::ScriptedHost host;
        platform::ui::ScopedHost scope(host);
        auto selection = Select(GetParam());
        ASSERT_NE(selection, nullptr);
        RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
            if (!window.MenuButton(entry)->isEnabled()) return;
            window.SendCommand(entry);
            SettleGuiTurns();
            TStackedPageHelper* shown = window.ActivePage();
            if (!shown || !shown->GetPage()) return;
            auto* page = shown->GetPage();
            // The mode buttons as the page shows them.
            std::vector<CxSkinButton*> buttons;
            for (int id : lw_page::kModeButtons)
                if (auto* button = page->Item<CxSkinButton>(id); button && button->isVisibleTo(page)) buttons.push_back(button);
            if (buttons.size() != 3) return;
            // A button the board's clock leaves disabled after the page's first
            // reading is not offered.
            auto* monitor = qobject_cast<CHWMointorDlg*>(page);
            auto* power = qobject_cast<CLWDlg*>(page);
            const auto enabled = [&] { return buttons[0]->isEnabled() && buttons[1]->isEnabled(); };
            const auto judged = [&] { return (monitor && monitor->Passes() > 0) || (power && power->ModesJudged()); };
            // Generous bounds: a loaded machine can take seconds for a pass; a
            // sound one ends the wait at once.
            (void)QTest::qWaitFor([&] { return enabled() || judged(); }, 15000);
            QCoreApplication::processEvents();  // the reading a pass posted
            if (!enabled()) return;
            ++offered;
            const int before = g_pBoard->GetPowerSavingMode();
            const int wanted = before == 1 ? 2 : 1;
            QTest::mouseClick(buttons[static_cast<std::size_t>(wanted)], Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return g_pBoard->GetPowerSavingMode() == wanted; }, 15000))
                << "mode " << g_pBoard->GetPowerSavingMode() << " after a click on " << wanted;
            // At the page's next mark of the board's mode (every second) the button is still marked.
            if (monitor) monitor->UpdateModeButtons();
            if (power) power->UpdateModeButtons();
            EXPECT_TRUE(buttons[static_cast<std::size_t>(wanted)]->isChecked());
        });
    }
    if (offered == 0) GTEST_SKIP() << "no power-saving mode buttons on this board";
}

INSTANTIATE_TEST_SUITE_P(Machines, FirstClick, ::testing::ValuesIn(kMachineVariants));

// --- the one-button switch ---

class OneButtonSwitch : public ::testing::TestWithParam<const char*> {};

TEST_P(OneButtonSwitch, BothWaysTellsNoLandedWriteAsFailedAndAsksForTheRestart)
{
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    auto selection = Select(GetParam());
    ASSERT_NE(selection, nullptr);
    bool offered = false;
    std::vector<std::vector<std::string>> told;
    RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
        QTest::mouseClick(window.MenuButton(IDC_MENU_OVERCLOCKING), Qt::LeftButton);
        SettleGuiTurns();
        if (!window.MenuButton(IDC_MENU_OC_WISP)->isVisibleTo(&window) || !window.MenuButton(IDC_MENU_OC_WISP)->isEnabled())
            return;
        window.SendCommand(ID_SHOW_OC_WISP_DISABLE);
        SettleGuiTurns();
        TStackedPageHelper* shown = window.ActivePage();
        if (!shown || shown->m_nId != IDD_OC_WISP_DISABLE_PAGE) return;
        auto* page = qobject_cast<COCWispDisable*>(shown->GetPage());
        ASSERT_NE(page, nullptr);
        offered = true;
        for (int click = 0; click < 2; ++click) {
            const std::size_t before = host.Messages().size();
            // Questions take their first answers (Yes, OK): a simulated machine only records the restart.
            QTest::mouseClick(&page->Switch(), Qt::LeftButton);
            SettleGuiTurns();
            std::vector<std::string> messages;
            const auto all = host.Messages();
            for (std::size_t k = before; k < all.size(); ++k) messages.push_back(all[k].text);
            told.push_back(messages);
            // Back to the switch page, should the restart have shown another.
            window.SendCommand(ID_SHOW_OC_WISP_DISABLE);
            SettleGuiTurns();
        }
    });
    if (!offered) GTEST_SKIP() << "no one-button switch page on this board";
    ASSERT_EQ(told.size(), 2u);
    for (const std::vector<std::string>& messages : told) {
        for (const std::string& message : messages) EXPECT_NE(message.rfind(kNotWritten, 0), 0u) << message;
        EXPECT_NE(std::find(messages.begin(), messages.end(), kRestart), messages.end())
            << (messages.empty() ? std::string("nothing told") : messages.back());
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, OneButtonSwitch, ::testing::ValuesIn(kMachineVariants));

}  // namespace
