/*
 * Drives CTunewrightApp::InitInstance from start to end with a scripted UI host, and checks what
 * each start or exit leaves behind: messages shown, board calls, mode files and released globals.
 * The fixture's Services() gives the app a lock file in a temporary home and a board builder that
 * installs a TestBoard, so a test can read the board's recorded calls through testBoard. Tests
 * that act while the program runs do so from onMainWindowShown, with the main window up, and end
 * the run from there; the checks after InitInstance see what the exit did.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include "TestBoard.h"
#include "app/PageIds.h"
#include "app/SignalExit.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "machine/MachineSelection.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/Ui.h"
#include "sim/SimDriver.h"
#include "support/TempFolder.h"

namespace {

class AppTest : public ::testing::Test {
protected:
    CTunewrightApp::Services Services()
    {
        CTunewrightApp::Services services;
        services.lockPath = home.File("Tunewright.lock");
        // The app owns the board through m_pBoard; g_pBoard and testBoard are non-owning pointers
        // to it, and board->deleted points at boardDeleted so a test can see that the exit
        // destroyed the board.
        services.createMainboard = [this](CTunewrightApp& app) {
            ++boardsBuilt;
            auto board = std::make_unique<TestBoard>();
            // Zero is the power-saving mode an untouched run writes back, as the "0\r\n" files in
            // later tests show.
            board->powerSavingMode = 0;
            board->deleted = &boardDeleted;
            testBoard = board.get();
            app.m_pBoard = std::move(board);
            g_pBoard = app.m_pBoard.get();
            return true;
        };
        return services;
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : host.Messages()) texts.push_back(shown.text);
        return texts;
    }

    // host is declared before scope, so scope is destroyed first and uninstalls the host while it
    // still exists.
    TempFolder home{true};
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    int boardsBuilt = 0;
    bool boardDeleted = false;
    TestBoard* testBoard = nullptr;
};

// Each way a run can end; the first test repeats the same start once per value.
enum class EndPath { ExitButton, WindowClose, ExitRequest, TerminateSignal, InterruptSignal, HangUpSignal };

}  // namespace

TEST_F(AppTest, StartsOnTheBoardAndEveryWayOutWritesTheModeFilesAfterJoiningWorkers)
{
    for (EndPath path : {EndPath::ExitButton, EndPath::WindowClose, EndPath::ExitRequest, EndPath::TerminateSignal,
                         EndPath::InterruptSignal, EndPath::HangUpSignal}) {
        SCOPED_TRACE(static_cast<int>(path));
        // Rewritten on every pass because the previous pass's exit overwrote both files with 2 and
        // 3.
        home.Write("LWMode.conf", "1\r\n");
        // Leading space and trailing words: the expected "SetOCMode 2" shows only the number is
        // taken from the line.
        home.Write("OCMode.conf", " 2 presets\r\n");
        boardDeleted = false;
        bool shown = false;
        // A fresh worker per pass, started from the window callback; the exit path must stop it,
        // as checked once InitInstance returns.
        frame::WorkerThread worker("page worker");
        CTunewrightApp::Services services = Services();
        // Set after the app is constructed and before InitInstance, so the ExitRequest case can
        // reach the app from inside the callback.
        CTunewrightApp* running = nullptr;
        services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
            shown = dialog.isVisible();
            EXPECT_EQ(dialog.windowTitle(), "Tunewright");
            EXPECT_FALSE(dialog.isWindow() && dialog.windowFlags().testFlag(Qt::WindowTitleHint));
            EXPECT_EQ(dialog.size(), QSize(796, 581));
            // The system page's place: the hidden placeholder at the template position.
            QWidget* placeholder = dialog.GetDlgItem(IDC_PAGE_PLACEHOLDER);
            ASSERT_NE(placeholder, nullptr);
            EXPECT_FALSE(placeholder->isVisible());
            EXPECT_EQ(placeholder->geometry(), QRect(194, 77, 590, 404));
            EXPECT_TRUE(dialog.MenuButton(IDC_MENU_MAINBOARD)->isChecked());
            // The mode files reach the board before any page reads it; the
            // over-clocking page reads the stored preset mode for its checks.
            ASSERT_GE(testBoard->calls.size(), 2u);
            EXPECT_EQ(std::vector<std::string>(testBoard->calls.begin(), testBoard->calls.begin() + 2),
                      (std::vector<std::string>{"SetPowerSavingMode 1", "SetOCMode 2"}));
            EXPECT_NE(std::find(testBoard->calls.begin(), testBoard->calls.end(), "GetOCMode"), testBoard->calls.end());
            // Changing the board's modes after start makes the final file contents, 2 and 3, show
            // that the exit writes what the board holds then, not what was read at start.
            testBoard->powerSavingMode = 2;
            testBoard->ocMode = 3;
            // The loop runs as long as SleepFor returns true, so the worker stays busy until the
            // exit path ends it.
            worker.Start([](frame::WorkerThread& self) {
                while (self.SleepFor(5)) {
                }
            });
            switch (path) {
            case EndPath::ExitButton: QTest::mouseClick(dialog.MenuButton(IDC_BN_EXIT), Qt::LeftButton); break;
            case EndPath::WindowClose: dialog.close(); break;
            case EndPath::ExitRequest: running->RequestExit(); break;
            // Raised signals reach EndTheRun through the SignalExit below, and must end the run
            // with the same writes and releases as the exit button.
            case EndPath::TerminateSignal: std::raise(SIGTERM); break;
            case EndPath::InterruptSignal: std::raise(SIGINT); break;
            case EndPath::HangUpSignal: std::raise(SIGHUP); break;
            }
        };
        CTunewrightApp app(services);
        running = &app;
        // Installed before InitInstance and kept for the whole run, so a signal raised from the
        // callback is handled.
        SignalExit signalExit(&EndTheRun);
        EXPECT_FALSE(app.InitInstance());

        EXPECT_TRUE(shown);
        EXPECT_FALSE(worker.Running());
        EXPECT_EQ(home.Read("LWMode.conf"), "2\r\n");
        EXPECT_EQ(home.Read("OCMode.conf"), "3\r\n");
        EXPECT_TRUE(boardDeleted);
        EXPECT_EQ(g_pBoard, nullptr);
        EXPECT_EQ(app.m_pHardwareIo, nullptr);
    }
}

TEST_F(AppTest, ModeFilesAreWrittenPowerSavingFirst)
{
    std::vector<std::string> calls;
    CTunewrightApp::Services services = Services();
    services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
        // Clearing first leaves only what OnExit asks of the board, so the order of the two reads
        // can be compared exactly.
        testBoard->calls.clear();
        dialog.OnExit();
        calls = testBoard->calls;
    };
    CTunewrightApp app(services);
    app.InitInstance();
    EXPECT_EQ(calls, (std::vector<std::string>{"GetPowerSavingMode", "GetOCMode"}));
    EXPECT_EQ(home.Read("LWMode.conf"), "0\r\n");
    EXPECT_EQ(home.Read("OCMode.conf"), "1\r\n");
}

TEST_F(AppTest, SecondInstanceIsRefusedWithTheText)
{
    // Holding the lock in this process makes the app's own lock attempt find an instance already
    // running.
    platform::process::SingleInstance first(home.File("Tunewright.lock"));
    ASSERT_EQ(first.GetResult(), platform::process::SingleInstance::Result::First);
    CTunewrightApp app(Services());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Tunewright already running."}));
    EXPECT_EQ(host.Messages()[0].caption, "Tunewright");
    EXPECT_EQ(boardsBuilt, 0);
    EXPECT_TRUE(app.Resumed());  // the version check had been started already
}

TEST_F(AppTest, LockThatCannotBeCreatedIsReportedWithItsPathAndWhy)
{
    CTunewrightApp::Services services = Services();
    // A plain file named machines stands where the lock's parent folder should be, so the lock
    // cannot be created and the message names that file.
    home.Write("machines", "");
    services.lockPath = home.File("machines/QB5136/Tunewright.lock");
    CTunewrightApp app(services);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Tunewright mutex can not be created.\n" +
                                                        home.File("machines") + " is not a folder"}));
    EXPECT_EQ(boardsBuilt, 0);
    // A start that cannot run ends with a failure status.
    EXPECT_EQ(app.ExitStatus(), 1);
}

TEST_F(AppTest, UnsupportedBoardShowsString205AndEndsWithoutWindowOrModeFiles)
{
    // Kept alive for the whole test so the app's start finds a simulated machine with its service
    // installed and running.
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    CTunewrightApp::Services services;
    services.lockPath = home.File("Tunewright.lock");
    bool shown = false;
    services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
        shown = true;
        dialog.OnExit();
    };
    // A board table that builds nothing: the machine's board is not supported.
    static const board::BoardRegistration none[] = {{"NoSuchBoard", nullptr}};
    services.boards = none;
    CTunewrightApp app(services);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(shown);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Tunewright does not support this mainboard!"}));
    EXPECT_FALSE(home.Exists("LWMode.conf"));
    EXPECT_FALSE(home.Exists("OCMode.conf"));
    EXPECT_EQ(g_pBoard, nullptr);
    EXPECT_EQ(app.m_pHardwareIo, nullptr);
}

TEST_F(AppTest, StartsOnSimulatedQB5136ThroughTheBoardFactory)
{
    std::string error;
    // Returns null with the reason in error; the machine must outlive the run, since the app
    // starts on it.
    const auto machine = machine::SelectMachine({"QB5136", ""}, error);
    ASSERT_NE(machine, nullptr) << error;
    CTunewrightApp::Services services;
    services.lockPath = home.File("Tunewright.lock");
    int boardId = 0;
    std::string vendor;
    services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
        boardId = g_pBoard->GetBoardId();
        vendor = g_pBoard->GetInfoString(0);
        EXPECT_TRUE(dialog.isVisible());
        g_pBoard->SetPowerSavingMode(1);
        QTest::mouseClick(dialog.MenuButton(IDC_BN_EXIT), Qt::LeftButton);
    };
    CTunewrightApp app(services);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(host.Messages().empty());
    EXPECT_EQ(boardId, 5136);
    EXPECT_EQ(vendor, "INTEL");
    // The mode file lands in the machine's own folder, so each simulated machine keeps its own
    // modes.
    EXPECT_EQ(home.Read(MachineFolder("QB5136") + "LWMode.conf"), "1\r\n");
    EXPECT_EQ(g_pBoard, nullptr);
}

TEST_F(AppTest, SignalDuringStartUpEndsTheRunThroughTheExitPathOnceTheWindowIsUp)
{
    CTunewrightApp::Services services = Services();
    const auto build = services.createMainboard;
    // Wraps the fixture's builder so the exit request arrives while the board is being built; the
    // run must still reach the window and end through the normal exit, writing the default modes 0
    // and 1.
    services.createMainboard = [&](CTunewrightApp& app) {
        const bool built = build(app);
        app.RequestExit();  // SIGTERM while the board is being built
        return built;
    };
    CTunewrightApp app(services);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(home.Read("LWMode.conf"), "0\r\n");
    EXPECT_EQ(home.Read("OCMode.conf"), "1\r\n");
    EXPECT_TRUE(boardDeleted);
}

TEST_F(AppTest, SignalWhileTheAboutBoxIsOpenClosesItAndEndsTheRun)
{
    bool closedByTimeout = false;
    bool aboutWasOpen = false;
    CTunewrightApp::Services services = Services();
    CTunewrightApp* running = nullptr;
    services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
        // The about box runs its own loop; the signal comes while it is open.
        QTimer::singleShot(0, &dialog, [&] {
            QWidget* about = QApplication::activeModalWidget();
            // A modal widget other than the main window shows the about box was open when the exit
            // was requested.
            aboutWasOpen = about && about != &dialog;
            running->RequestExit();
            // A fallback that closes the about box after 3000 ms only if it is still open;
            // closedByTimeout staying false means RequestExit closed the box itself.
            QTimer::singleShot(3000, &dialog, [&closedByTimeout] {
                QWidget* still = QApplication::activeModalWidget();
                if (auto* box = qobject_cast<QDialog*>(still); box && box->windowTitle() == "About Tunewright") {
                    closedByTimeout = true;
                    box->reject();
                }
            });
        });
        dialog.SendCommand(IDC_BN_ABOUT);
    };
    CTunewrightApp app(services);
    running = &app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(aboutWasOpen);
    EXPECT_FALSE(closedByTimeout);
    EXPECT_EQ(home.Read("OCMode.conf"), "1\r\n");
    EXPECT_TRUE(boardDeleted);
}
