// The LED and MOSFET pages end to end: on simulated boards through the board
// factory, and in the whole program, whose exit stops and joins their workers.
// With TUNEWRIGHT_PAGE_PICTURES naming a folder, the pages are saved there as PNG.
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "../info/InfoFixture.h"
#include "app/PageIds.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "pages/info/CpuDlg.h"
#include "pages/power/DrMOSTempDlg.h"
#include "pages/power/LedLayouts.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "support/GuiTurns.h"
#include "support/PagePicture.h"

namespace power_test {
namespace {

using info_test::PageMachine;

void Settle(CMainBoardLEDDlg* page)
{
    ASSERT_TRUE(SettleGuiTurns());
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->AnyWorkerRunning(); }, 5000));
    QCoreApplication::processEvents();
}

TEST(PowerPagesOnTheMachine, SwitchingAGroupOnQB5136ChangesTheLedControllersOutput)
{
    auto m = PageMachine::Factory("QB5136");
    ASSERT_NE(m->parts.leds, nullptr);
    auto* page = m->Open<CMainBoardLEDDlg>();
    page->StopTimers();
    page->setEnabled(true);
    Settle(page);
    const std::uint8_t before = m->parts.leds->Reg(0x01);

    page->OnDdrPhaseButton();  // checked: the DDR LEDs on, output bit 6 low
    Settle(page);
    EXPECT_TRUE(page->Button(1019)->isChecked());
    EXPECT_EQ(m->parts.leds->Reg(0x01) & 0x40, 0);
    page->OnDdrPhaseButton();
    Settle(page);
    EXPECT_FALSE(page->Button(1019)->isChecked());
    EXPECT_EQ(m->parts.leds->Reg(0x01) & 0x40, 0x40);

    const bool hdBit = (m->parts.leds->Reg(0x01) & 0x10) != 0;
    page->OnHdLed();  // the HD LED inverts, bit 4
    Settle(page);
    EXPECT_EQ((m->parts.leds->Reg(0x01) & 0x10) != 0, !hdBit);
    EXPECT_EQ(page->Button(1025)->isChecked(), hdBit);  // checked while the output is low
    // The other switches on that register kept their bits.
    EXPECT_EQ(m->parts.leds->Reg(0x01) & ~0x50 & 0xFF, before & ~0x50 & 0xFF);
    EXPECT_EQ(m->Machine().GetViolations().List(), std::vector<std::string>{});
}

// Every board whose LED page draws lamps, on its own simulated machine: with
// the LEDs switched on (each group's get reports 0, the Slot get 1) the
// group's lamps are drawn lit (blue) and the phase digit shows the phase
// count; switched off, every lamp is dark (white) and the digit shows 0.
TEST(PowerPagesOnTheMachine, LampsAreLitExactlyWhileTheirLedsAreOnOnEveryBoard)
{
    using led_layout::kLamps;
    using led_layout::kPhaseLamps;
    const auto lit = [](const QString& file) { return file.contains(QLatin1String("Led_Blue")); };
    const auto dark = [](const QString& file) { return file.contains(QLatin1String("Led_White")); };
    std::set<std::string> boardsWithLamps;
    std::set<std::string> followed;  // boards whose CPU phase LEDs followed the switch
    for (const board::BoardRegistration& registration : boards::RegisteredBoards()) {
        const std::string boardClass = registration.className;
        SCOPED_TRACE(boardClass);
        auto m = PageMachine::Profile(boardClass);
        ASSERT_NE(g_pBoard, nullptr);
        auto* page = m->Open<CMainBoardLEDDlg>();
        page->StopTimers();
        page->setEnabled(true);
        page->show();
        Settle(page);
        std::vector<int> lamps;
        for (int id : kLamps)
            if (id != led_layout::IDC_PHASE_DIGIT && id != led_layout::IDC_HD_LAMP && page->GetDlgItem(id)->isVisibleTo(page))
                lamps.push_back(id);  // the HD picture is a slot picture, not a lamp
        std::vector<int> phaseLamps;
        for (int id : kPhaseLamps)
            if (page->GetDlgItem(id)->isVisibleTo(page)) phaseLamps.push_back(id);
        const bool digit = page->GetDlgItem(led_layout::IDC_PHASE_DIGIT)->isVisibleTo(page) && phaseLamps.empty();
        if (lamps.empty() && phaseLamps.empty() && !digit) {
            delete page;
            continue;
        }
        boardsWithLamps.insert(boardClass);
        followed.insert(boardClass);
        Mainboard* board = g_pBoard;
        for (bool on : {true, false}) {
            SCOPED_TRACE(on ? "LEDs on" : "LEDs off");
            page->SetCheck(led_layout::IDC_ALL, on);
            page->OnAllLed();
            Settle(page);
            page->OnLedRefresh();
            Settle(page);
            page->OnTimer(CMainBoardLEDDlg::IDT_LED_POLL);
            Settle(page);

            // Each rail lamp with the LED get of its group; the first of a rail's two
            // lamps lights whenever its group is on, the other also by the phase mode.
            const std::map<int, std::pair<int, bool>> rails = {
                {led_layout::IDC_DDR_LAMP2, {board->GetDdrPhaseLed(), true}},
                {led_layout::IDC_DDR_LAMP1, {board->GetDdrPhaseLed(), false}},
                {led_layout::IDC_VTT_LAMP2, {board->GetVttPhaseLed(), true}},
                {led_layout::IDC_VTT_LAMP1, {board->GetVttPhaseLed(), false}},
                {led_layout::IDC_PCH_LAMP1, {board->GetPchPhaseLed(), true}},
                {led_layout::IDC_PCH_LAMP2, {board->GetPchPhaseLed(), false}},
            };
            for (int id : lamps) {
                const QString shown = page->Picture(id)->ShownFile();
                if (id == led_layout::IDC_SLOT_LAMP) {
                    EXPECT_EQ(lit(shown), board->GetSlotLed() == 1) << id << " " << shown.toStdString();
                    continue;
                }
                const auto [get, fixed] = rails.at(id);
                if (get != 0 || fixed) {
                    EXPECT_EQ(lit(shown), get == 0) << id << " " << shown.toStdString();
                    EXPECT_EQ(dark(shown), get != 0) << id << " " << shown.toStdString();
                }
            }
            const bool cpuOn = board->GetBoardId() == 5104 ? page->Check(led_layout::IDC_CPU)
                                                           : board->GetCpuPhaseLed() == 0;
            if (cpuOn != on) followed.erase(boardClass);  // a board without CPU phase LEDs
            const QString first = phaseLamps.empty() ? QString() : page->Picture(phaseLamps.front())->ShownFile();
            if (!first.isEmpty()) {
                EXPECT_EQ(lit(first), cpuOn) << first.toStdString();
                // Lamps the board's display leaves alone show nothing; none is lit while off.
                for (int id : phaseLamps) {
                    const QString shown = page->Picture(id)->ShownFile();
                    if (!cpuOn) {
                        EXPECT_FALSE(lit(shown)) << id << " " << shown.toStdString();
                    }
                }
            }
            // The digit, where the board's display uses it, counts the phases while lit.
            const QString shownDigit = page->Picture(led_layout::IDC_PHASE_DIGIT)->ShownFile();
            if (digit && !shownDigit.isEmpty()) {
                const int count = cpuOn ? std::clamp(board->GetCpuPhaseCount(), 0, 8) : 0;
                EXPECT_EQ(shownDigit,
                          QStringLiteral("Image\\Default\\Leafwatt\\LED\\Number\\%1.bmp").arg(count));
            }
            if (on && boardClass == "QB5129") SavePagePicture(page->grab().toImage(), "led-page-QB5129.png");
        }
        delete page;
    }
    for (const char* boardClass : {"QB5129", "QB5134", "QB5136", "QB5122", "QB5106"})
        EXPECT_TRUE(followed.count(boardClass)) << boardClass;
}

// The whole program on a simulated QB5109: the LED and MOSFET pages come up
// with the main window, chip choices travel between them, the slot picture
// shows the board's audio card, and the exit ends every worker before the
// board goes.
TEST(PowerPagesOnTheMachine, ChipChoicesTravelBetweenThePagesAndTheExitJoinsTheirWorkers)
{
    g_bPauseCpuRefresh = false;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("TUNEWRIGHT_HOME", home.path().toLocal8Bit());
    sim::SimulatedSystem system;
    sim::DigitalPwmMachine parts;
    ASSERT_TRUE(sim::BuildDigitalPwmMachine(system.GetMachine(), "QB5109", "", &parts));
    // Power-monitor bytes 0, 3, 6, ...: the chips read from about 60 °C upwards.
    ASSERT_NE(parts.powerMonitor, nullptr);
    for (std::uint8_t chip = 0; chip < 10; ++chip)
        parts.powerMonitor->Reg(static_cast<std::uint8_t>(0x11 + chip)) = static_cast<std::uint8_t>(3 * chip);
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");

    bool pagesUp = false, ledMarked = false, mosfetMarked = false, soundCard = false, temperatures = false;
    CTunewrightApp::Services services;
    services.lockPath = QDir(home.path()).filePath(QStringLiteral("tunewright.lock")).toStdString();
    services.boards = boards::RegisteredBoards();
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        auto* led = window.FindPage(IDD_LED_PAGE) ? dynamic_cast<CMainBoardLEDDlg*>(window.FindPage(IDD_LED_PAGE)->GetPage())
                                                  : nullptr;
        auto* mosfet = window.FindPage(IDD_MOSFET_PAGE)
                           ? dynamic_cast<CDrMOSTempDlg*>(window.FindPage(IDD_MOSFET_PAGE)->GetPage())
                           : nullptr;
        pagesUp = led && mosfet && mosfet->WorkerRunning();
        if (!pagesUp) {
            window.SendCommand(IDC_BN_EXIT);
            return;
        }
        // Chip 3 on the MOSFET page: the LED page is shown with its marker 3.
        mosfet->SendCommand(CDrMOSTempDlg::ChipButtonId(3));
        SettleGuiTurns();
        const int chips[10] = {1029, 1030, 1031, 1032, 1033, 1034, 1036, 1037, 1038, 1039};
        ledMarked = window.ActivePage()->m_nId == IDD_LED_PAGE;
        for (int k = 0; k < 10; ++k) ledMarked = ledMarked && led->Button(chips[k])->isChecked() == (k == 3);
        soundCard = QTest::qWaitFor(
            [led] { return led->Picture(1271)->ShownFile().contains(QLatin1String("pcie_short_soundcard")); }, 5000);
        temperatures = QTest::qWaitFor([mosfet] { return mosfet->Digits(0)->Text() == QLatin1String(" 60"); }, 5000);
        if (folder) {
            QCoreApplication::processEvents();
            led->grab().toImage().save(QDir(QString::fromLocal8Bit(folder)).filePath("led-page.png"), "PNG");
            window.grab().toImage().save(QDir(QString::fromLocal8Bit(folder)).filePath("main-window-led-page.png"), "PNG");
        }
        // Marker 8 on the LED page: the MOSFET page with only its button 8 checked.
        led->SendCommand(chips[8]);
        SettleGuiTurns();
        mosfetMarked = window.ActivePage()->m_nId == IDD_MOSFET_PAGE;
        for (int k = 0; k < 10; ++k)
            mosfetMarked = mosfetMarked && mosfet->Button(CDrMOSTempDlg::ChipButtonId(k))->isChecked() == (k == 8);
        if (folder) {
            QCoreApplication::processEvents();
            mosfet->grab().toImage().save(QDir(QString::fromLocal8Bit(folder)).filePath("mosfet-page.png"), "PNG");
        }
        window.SendCommand(IDC_BN_EXIT);
    };
    {
        CTunewrightApp app(services);
        app.InitInstance();
        EXPECT_EQ(app.m_pBoard, nullptr);
    }
    EXPECT_TRUE(pagesUp);
    EXPECT_TRUE(ledMarked);
    EXPECT_TRUE(mosfetMarked);
    EXPECT_TRUE(soundCard);
    EXPECT_TRUE(temperatures);
    EXPECT_TRUE(g_bStopLedThreads.load());
    EXPECT_TRUE(g_bStopDrMOSThread.load());
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
    g_bPauseCpuRefresh = false;
    qunsetenv("TUNEWRIGHT_HOME");
}

}  // namespace
}  // namespace power_test
