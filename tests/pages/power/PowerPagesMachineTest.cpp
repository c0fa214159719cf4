// The LED and MOSFET pages end to end: on simulated boards through the board
// factory, and in the whole program, whose exit stops and joins their workers.
// With TUNEWRIGHT_PAGE_PICTURES naming a folder, the pages are saved there as PNG.
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

#include "../info/InfoFixture.h"
#include "app/PageIds.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "pages/info/CpuDlg.h"
#include "pages/power/DrMOSTempDlg.h"
#include "pages/power/MainBoardLEDDlg.h"

namespace power_test {
namespace {

using info_test::PageMachine;

void Settle(CMainBoardLEDDlg* page)
{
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
