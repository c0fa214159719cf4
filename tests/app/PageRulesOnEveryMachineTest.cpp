// Page rules over every machine variant, each through the whole program on the
// board's simulated machine:
// - the LED page shows its switches and lamps as the chips hold them at every
//   show: the first one on a fresh machine, and after a restart on the chips
//   the last run left switched;
// - the power-saving mode buttons of the monitor page and of the power-saving
//   page take the first click: the mode chosen is the board's mode;
// - the one-button switch page's switch, both ways: nothing that landed is
//   called unwritten, and the restart question follows (X58 boards open);
// - every write of the power pages on chips that refuse writes: told once,
//   the board's state shown and its power-saving mode the one saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <array>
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
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "sim/Machine.h"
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

// Whether the LED page's workers have ended, but for its poll: its timer starts
// that again every 300 ms, so on a loaded machine it may be running whenever
// one looks.
bool LedWorkersDone(const CMainBoardLEDDlg& page)
{
    for (int worker = 0; worker < CMainBoardLEDDlg::kWorkerCount; ++worker)
        if (worker != CMainBoardLEDDlg::kPoll && page.WorkerRunning(static_cast<CMainBoardLEDDlg::Worker>(worker)))
            return false;
    return true;
}

// The LED page as shown from its menu entry, after its workers have run.
CMainBoardLEDDlg* ShowLedPage(CTunewrightDlg& window)
{
    if (!window.FindPage(IDD_LED_PAGE) && !window.MenuButton(IDC_MENU_LW_LED)->isEnabled()) return nullptr;
    window.SendCommand(IDC_MENU_LW_LED);
    SettleGuiTurns();
    if (!window.ActivePage() || window.ActivePage()->m_nId != IDD_LED_PAGE) return nullptr;
    auto* page = qobject_cast<CMainBoardLEDDlg*>(window.ActivePage()->GetPage());
    EXPECT_TRUE(QTest::qWaitFor([page] { return LedWorkersDone(*page); }, 10000));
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
            (void)QTest::qWaitFor([&] { return LedWorkersDone(*page) && (afterAll = DiffersFromTheChips(*page, "after ALL", false)).empty(); }, 15000);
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
    std::vector<std::vector<std::string>> toldBySettings;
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
        // The one-button settings page's own switch, where the board has the
        // page, asks and tells the same, both ways.
        if (!window.FindPage(IDD_OC_WISP_ENABLE_PAGE)) return;
        for (int click = 0; click < 2; ++click) {
            window.SendCommand(ID_SHOW_OC_WISP_ENABLE);
            SettleGuiTurns();
            auto* settings = qobject_cast<COCWispEnable*>(window.ActivePage()->GetPage());
            ASSERT_NE(settings, nullptr);
            const std::size_t before = host.Messages().size();
            MouseClickSettled(settings->WispSwitch());
            std::vector<std::string> messages;
            const auto all = host.Messages();
            for (std::size_t k = before; k < all.size(); ++k) messages.push_back(all[k].text);
            toldBySettings.push_back(messages);
        }
    });
    if (!offered) GTEST_SKIP() << "no one-button switch page on this board";
    ASSERT_EQ(told.size(), 2u);
    for (const std::vector<std::string>& messages : told) {
        for (const std::string& message : messages) EXPECT_NE(message.rfind(kNotWritten, 0), 0u) << message;
        EXPECT_NE(std::find(messages.begin(), messages.end(), kRestart), messages.end())
            << (messages.empty() ? std::string("nothing told") : messages.back());
    }    if (!toldBySettings.empty()) {
        EXPECT_EQ(toldBySettings, told);
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, OneButtonSwitch, ::testing::ValuesIn(kMachineVariants));


// --- writes that do not land ---

class FailingWrites : public ::testing::TestWithParam<const char*> {};

// Boards whose power-saving modes are the board's record alone: no phase
// switch of theirs is written for a mode.
constexpr const char* kModesWriteNothing[] = {"QB5107", "QB5108", "QB5121"};

// Switches the LED page shows on a board that has no LEDs of theirs: the
// board writes nothing for them and reports them on.
struct SwitchesWithoutLeds {
    const char* boardClass;
    std::vector<int> switches;
};
const SwitchesWithoutLeds kSwitchesWithoutLeds[] = {
    {"QB5121", {led_layout::IDC_VTT, led_layout::IDC_PCH, led_layout::IDC_SLOT, led_layout::IDC_HD}},
};

std::vector<int> SwitchesWithoutLedsOf(const std::string& variant)
{
    for (const SwitchesWithoutLeds& entry : kSwitchesWithoutLeds)
        if (variant.substr(0, variant.find('@')) == entry.boardClass) return entry.switches;
    return {};
}

template <std::size_t N>
bool OneOfVariants(const std::string& variant, const char* const (&list)[N])
{
    const std::string boardClass = variant.substr(0, variant.find('@'));
    return std::find(std::begin(list), std::end(list), boardClass) != std::end(list);
}

// The one message of a write action whose writes did not land.
std::vector<std::string> NotWritten(const std::string& name) { return {kNotWritten + name + "."}; }

// The phase rows of the power-saving page as the board holds them.
std::array<int, 4> BoardPhases(CLWDlg& page)
{
    Mainboard& board = *g_pBoard;
    frame::HardwareTurn turn(10);
    const int modes[4] = {board.GetCpuPhaseMode(), board.GetDdrPhaseMode(), board.GetPchPhaseMode(), board.GetVttPhaseMode()};
    std::array<int, 4> held{};
    for (std::size_t row = 0; row < 4; ++row)
        held[row] = std::clamp(modes[row], 0, page.Slider(CLWDlg::kSliders[row])->GetRangeMax());
    return held;
}

std::array<int, 4> ShownPhases(CLWDlg& page)
{
    std::array<int, 4> shown{};
    for (std::size_t row = 0; row < 4; ++row) shown[row] = page.Slider(CLWDlg::kSliders[row])->GetPos();
    return shown;
}

// Every write action of the power pages the program offers on the board, on
// chips that take writes and then on chips that refuse every write (reads go
// on): each LED switch, each power-saving mode and Apply of the power-saving
// page, and a mode button of the monitor page. A write that did not land is
// told in exactly one message naming it; the page then shows what the board
// holds, the power-saving mode stays the one before, and that mode is what
// "LWMode.conf" keeps at the exit.
TEST_P(FailingWrites, AreToldOnceAndThePagesShowAndSaveWhatTheBoardHolds)
{
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    auto selection = Select(GetParam());
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->SimulatedMachine(), nullptr);
    sim::Faults& faults = selection->SimulatedMachine()->GetFaults();
    std::size_t seen = 0;
    const auto told = [&] {
        std::vector<std::string> fresh;
        const auto shown = host.Messages();
        for (std::size_t n = seen; n < shown.size(); ++n) fresh.push_back(shown[n].text);
        seen = shown.size();
        return fresh;
    };
    int offered = 0;
    int kept = -1;
    RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
        told();
        // The LED page: every switch it shows.
        if (CMainBoardLEDDlg* led = ShowLedPage(window)) {
            using namespace led_layout;
            const std::pair<int, int> switches[] = {{IDC_ALL, IDC_ALL_LABEL}, {IDC_CPU, IDC_CPU_LABEL},
                                                    {IDC_VTT, IDC_VTT_LABEL}, {IDC_DDR, IDC_DDR_LABEL},
                                                    {IDC_PCH, IDC_PCH_LABEL}, {IDC_SLOT, IDC_SLOT_LABEL},
                                                    {IDC_HD, IDC_HD_LABEL},   {IDC_QUICKPAD, IDC_QUICKPAD_LABEL}};
            const std::vector<int> noLeds = SwitchesWithoutLedsOf(GetParam());
            const auto isNoLed = [&noLeds](int id) { return std::find(noLeds.begin(), noLeds.end(), id) != noLeds.end(); };
            // What the page shows otherwise than the chips, for switches with LEDs.
            const auto differences = [&](const std::string& when) {
                std::vector<std::string> found;
                for (const std::string& finding : DiffersFromTheChips(*led, when, false)) {
                    bool ledless = false;
                    for (int id : noLeds) ledless = ledless || finding.find("switch " + std::to_string(id) + " ") != std::string::npos;
                    if (!ledless) found.push_back(finding);
                }
                return found;
            };
            for (const auto& [id, label] : switches) {
                CxSkinButton* button = led->Button(id);
                if (!button->isVisibleTo(led) || !button->isEnabled() || isNoLed(id)) continue;
                ++offered;
                // Named as the page captions it.
                const std::string name = led->Label(label)->text().toStdString();
                for (const bool failing : {false, true}) {
                    SCOPED_TRACE(name + (failing ? ", writes fail" : ", writes land"));
                    faults.FailChipWrites(failing);
                    QTest::mouseClick(button, Qt::LeftButton);
                    SettleGuiTurns();
                    EXPECT_TRUE(QTest::qWaitFor([led] { return LedWorkersDone(*led); }, 10000));
                    QCoreApplication::processEvents();
                    faults.Clear();
                    EXPECT_EQ(told(), failing ? NotWritten(name) : std::vector<std::string>{});
                    // The switches as the chips hold them at once; the lamps by the page's next poll.
                    std::vector<std::string> switchesOff;
                    for (const std::string& found : differences(name))
                        if (found.find(": switch ") != std::string::npos) switchesOff.push_back(found);
                    EXPECT_EQ(switchesOff, std::vector<std::string>{});
                    std::vector<std::string> lampsOff;
                    (void)QTest::qWaitFor([&] { return (lampsOff = differences(name)).empty(); }, 15000);
                    EXPECT_EQ(lampsOff, std::vector<std::string>{});
                }
            }
        }

        // The power-saving page: each mode other than the board's, then Apply
        // with every row it shows moved.
        if (window.MenuButton(IDC_MENU_LW_MAINBOARD)->isEnabled()) {
            window.SendCommand(IDC_MENU_LW_MAINBOARD);
            SettleGuiTurns();
            auto* page = window.ActivePage() ? qobject_cast<CLWDlg*>(window.ActivePage()->GetPage()) : nullptr;
            if (page) {
                EXPECT_TRUE(QTest::qWaitFor([page] { return page->ControlsReady() && page->ModesJudged(); }, 15000));
                QCoreApplication::processEvents();
                Mainboard& board = *g_pBoard;
                const bool modes = page->Modes().Button(2)->isVisibleTo(page) && page->Modes().Button(2)->isEnabled();
                std::array<int, 5> landedFans = {2, 2, 2, 2, 2};  // the rows start at full duty
                for (const bool failing : {false, true}) {
                    for (int mode : {2, 1, 0}) {
                        const int before = board.GetPowerSavingMode();
                        if (!modes || before == mode) continue;
                        ++offered;
                        const std::string name = lw_page::kModeNames[static_cast<std::size_t>(mode)];
                        SCOPED_TRACE(name + (failing ? ", writes fail" : ", writes land"));
                        // The boards whose modes have no phase hardware to write: nothing to fail.
                        const bool writes = !OneOfVariants(GetParam(), kModesWriteNothing);
                        const bool lands = !failing || !writes;
                        faults.FailChipWrites(failing);
                        QTest::mouseClick(page->Modes().Button(mode), Qt::LeftButton);
                        SettleGuiTurns();
                        faults.Clear();
                        QCoreApplication::processEvents();
                        EXPECT_EQ(told(), lands ? std::vector<std::string>{} : NotWritten(name));
                        EXPECT_EQ(board.GetPowerSavingMode(), lands ? mode : before);
                        EXPECT_EQ(page->Modes().CheckedMode(), lands ? mode : before);
                        if (!lands) {
                            EXPECT_EQ(ShownPhases(*page), BoardPhases(*page));
                        }
                    }
                    std::vector<CBitmapSlider*> rows;
                    for (int id : CLWDlg::kSliders)
                        if (page->Slider(id)->isVisibleTo(page)) rows.push_back(page->Slider(id));
                    if (rows.empty()) continue;
                    ++offered;
                    SCOPED_TRACE(failing ? "Apply, writes fail" : "Apply, writes land");
                    for (CBitmapSlider* row : rows)
                        row->SetPos(row->GetPos() == row->GetRangeMax() ? row->GetRangeMin() : row->GetRangeMax());
                    std::array<int, 5> asked{};
                    for (std::size_t fan = 0; fan < 5; ++fan) asked[fan] = page->Slider(CLWDlg::kSliders[4 + fan])->GetPos();
                    faults.FailChipWrites(failing);
                    QTest::mouseClick(page->Control(CLWDlg::IDC_APPLY), Qt::LeftButton);
                    SettleGuiTurns();
                    faults.Clear();
                    QCoreApplication::processEvents();
                    const std::vector<std::string> messages = told();
                    if (!failing) {
                        EXPECT_EQ(messages, std::vector<std::string>{});
                        landedFans = asked;
                        continue;
                    }
                    ASSERT_EQ(messages.size(), 1u);
                    EXPECT_EQ(messages[0].rfind(kNotWritten, 0), 0u) << messages[0];
                    // The phase rows show the board's phases; a fan row named
                    // shows the level that last landed on it (the Apply whose
                    // writes landed), one not named the level asked.
                    EXPECT_EQ(ShownPhases(*page), BoardPhases(*page));
                    for (std::size_t fan = 0; fan < 5; ++fan) {
                        if (!page->Slider(CLWDlg::kSliders[4 + fan])->isVisibleTo(page)) continue;
                        const std::string caption = page->Label(1501 + static_cast<int>(fan))->text().trimmed().toStdString();
                        const bool named = messages[0].find(caption) != std::string::npos;
                        EXPECT_EQ(page->Slider(CLWDlg::kSliders[4 + fan])->GetPos(), named ? landedFans[fan] : asked[fan])
                            << caption;
                    }
                }
            }
        }

        // The monitor page's mode buttons, relayed to the power-saving page.
        if (window.MenuButton(IDC_MENU_LW_BASIC)->isEnabled()) {
            CLWDlg* power = nullptr;
            if (TStackedPageHelper* lw = window.FindPage(IDD_LW_PAGE)) {
                power = qobject_cast<CLWDlg*>(lw->GetPage());
                if (power) {
                    EXPECT_TRUE(QTest::qWaitFor([power] { return power->ControlsReady() && power->ModesJudged(); }, 15000));
                }
            }
            window.SendCommand(IDC_MENU_LW_BASIC);
            SettleGuiTurns();
            auto* monitor = window.ActivePage() ? qobject_cast<CHWMointorDlg*>(window.ActivePage()->GetPage()) : nullptr;
            if (monitor) {
                CxSkinButton* max = monitor->Item<CxSkinButton>(lw_page::IDC_MODE_MAX);
                (void)QTest::qWaitFor([&] { return monitor->Passes() > 0 && max->isEnabled(); }, 15000);
                QCoreApplication::processEvents();
                const int before = g_pBoard->GetPowerSavingMode();
                const int mode = before == 2 ? 1 : 2;
                CxSkinButton* button = monitor->Item<CxSkinButton>(lw_page::kModeButtons[static_cast<std::size_t>(mode)]);
                if (button && button->isVisibleTo(monitor) && button->isEnabled()) {
                    ++offered;
                    SCOPED_TRACE("monitor page, writes fail");
                    // A click relays the mode only while the page does not mark it
                    // (its marks follow the board's mode every second), and the
                    // power-saving page carries it out once its own refresh has
                    // found the modes available.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isChecked(); }, 15000));
                    if (power) {
                        EXPECT_TRUE(QTest::qWaitFor([&] { return power->Modes().Button(mode)->isEnabledTo(power); }, 15000));
                    }
                    const bool lands = OneOfVariants(GetParam(), kModesWriteNothing);
                    const int shown = lands ? mode : before;
                    faults.FailChipWrites();
                    QTest::mouseClick(button, Qt::LeftButton);
                    SettleGuiTurns();
                    faults.Clear();
                    QCoreApplication::processEvents();
                    EXPECT_EQ(told(), lands ? std::vector<std::string>{}
                                            : NotWritten(lw_page::kModeNames[static_cast<std::size_t>(mode)]));
                    EXPECT_EQ(g_pBoard->GetPowerSavingMode(), shown);
                    // At the page's next mark of the board's mode (every second).
                    monitor->UpdateModeButtons();
                    for (int other = 0; other < 3; ++other)
                        EXPECT_EQ(monitor->Item<CxSkinButton>(lw_page::kModeButtons[static_cast<std::size_t>(other)])->isChecked(),
                                  other == shown)
                            << other;
                }
            }
        }
        kept = g_pBoard->GetPowerSavingMode();
    });
    if (offered == 0) GTEST_SKIP() << "no power page writes on this board";
    EXPECT_EQ(home.Read(MachineFolder(GetParam()) + "LWMode.conf"), std::to_string(kept) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Machines, FailingWrites, ::testing::ValuesIn(kMachineVariants));

}  // namespace
