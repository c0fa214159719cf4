/*
 * Runs the whole application start-up against a loopback server and checks the version check that
 * follows it. The fixture's Services swaps in a TestBoard that reports its own deletion, keeps the
 * lock file and user data in a temporary folder, and points the check's download, host lookups,
 * installed version and launch at test doubles. Each test drives the main window through
 * onMainWindowShown and runs InitInstance to its end inside a block. The application's destructor
 * therefore finishes shut-down before any assertion runs. Message boxes go to the ScriptedHost, so
 * the test can inspect them afterwards.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>

#include "LoopbackServer.h"
#include "app/TestBoard.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/Ui.h"
#include "support/TempFolder.h"

namespace {

// The catalogue path the check asks for under the server base. The first test serves it, the
// second delays it, and the third asserts it is never requested.
constexpr const char* kCatalogue = "/updates/catalog/utility_catalog.xml";

// The application on a test board, its version check pointed at a loopback server.
class AppVersionCheckTest : public ::testing::Test {
protected:
    // Builds a fresh Services per test, and a test may overwrite any hook before passing it to the
    // application. The createMainboard hook returns true so that start-up goes on past board
    // creation.
    CTunewrightApp::Services Services()
    {
        CTunewrightApp::Services services;
        services.lockPath = home.File("Tunewright.lock");
        services.createMainboard = [this](CTunewrightApp& app) {
            auto board = std::make_unique<TestBoard>();
            // Lets the test see, after the application is gone, that shut-down deleted the board.
            board->deleted = &boardDeleted;
            app.m_pBoard = std::move(board);
            g_pBoard = app.m_pBoard.get();
            return true;
        };
        services.versionCheck = [this](update::CheckServices& check) {
            // Records whether the window hook had already run when the check was configured; the
            // first test asserts it had.
            checkStartedAfterShown = windowShown.load();
            check.serverBase = server.Base();
            check.cacheFolder = home.File("cache");
            // A fixed adapter list and a host lookup that always succeeds keep the check off the
            // real network. The installed 2.1.15 sits below the served 2.1.20, so an update is
            // offered.
            check.adapters = [] { return std::vector<platform::net::AdapterAddress>{{"eth0", "192.168.1.20"}}; };
            check.resolveHost = [](const std::string&, std::uint32_t, const std::function<bool()>&) { return true; };
            check.installedVersion = [] { return std::string("2.1.15"); };
            // Records the updater's path instead of starting a process.
            check.launch = [this](int, const std::string& path) {
                launched = path;
                return std::string();
            };
            // Far longer than the 30000 ms delay in the shut-down test, so only the stop request
            // can end that transfer.
            check.transfer.connectTimeoutMs = 60000;
        };
        return services;
    }

    // Sets the user data folder for the fixture's lifetime, so the lock and mode files land here.
    // Declared first, it is removed last.
    TempFolder home{true};
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    LoopbackServer server;
    bool boardDeleted = false;
    // Atomic because the check hook and the window hook need not run on one thread.
    std::atomic<bool> windowShown{false};
    std::atomic<bool> checkStartedAfterShown{false};
    std::string launched;
};

}  // namespace

// The catalogue offers 2.1.20 with web path w, and the updater is served where the check builds
// its address from that path. The window hook only arms a 20 s exit timer. The run must end
// through the prompt's answer and the launch, with exit code 0.
TEST_F(AppVersionCheckTest, YesAfterTheWindowIsUpStartsTheUpdaterAndClosesThroughTheNormalShutDown)
{
    server.Serve(kCatalogue, "<Catalog><UTL><Item>Tunewright</Item><Version>2.1.20</Version><WebPath>w</WebPath>"
                             "<SHA256>ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad</SHA256>"
                             "</UTL></Catalog>");
    server.Serve("/updates/utility/Karvo/w/Vantrel.exe", "abc");
    CTunewrightApp::Services services = Services();
    services.onMainWindowShown = [this](CTunewrightDlg& dialog) {
        windowShown = true;
        // A guard only: the check is what ends this run.
        QTimer::singleShot(20000, &dialog, [&dialog] { dialog.OnExit(); });
    };
    {
        // The block ends the application before the checks, so its shut-down has written files and
        // deleted the board.
        CTunewrightApp app(services);
        app.InitInstance();
        EXPECT_EQ(app.ExitCode(), 0);
    }
    EXPECT_TRUE(checkStartedAfterShown);
    ASSERT_EQ(host.Messages().size(), 1u);
    const auto prompt = host.Messages()[0];
    EXPECT_EQ(prompt.text, "A new Tunewright version (2.1.20) is now available.\nInstall now?");
    EXPECT_EQ(prompt.caption, "");
    // Only the low four bits, the buttons, are compared.
    EXPECT_EQ(prompt.style & 0x0F, platform::ui::kYesNo);
    EXPECT_TRUE(prompt.onGuiThread);
    // The updater is downloaded into the cache folder and launched from there.
    EXPECT_EQ(launched, home.File("cache/Vantrel.exe"));
    // The shut-down steps ran: mode files written, board deleted.
    EXPECT_TRUE(home.Exists("LWMode.conf"));
    EXPECT_TRUE(home.Exists("OCMode.conf"));
    EXPECT_TRUE(boardDeleted);
}

// The catalogue answer is held back 30 s. Once the server has seen the request, the dialog is told
// to exit, and the whole shut-down must take under 5000 ms with no prompt and no launch.
TEST_F(AppVersionCheckTest, ShutDownDuringASlowDownloadEndsPromptly)
{
    server.Delay(kCatalogue, "<Catalog/>", 30000);
    CTunewrightApp::Services services = Services();
    QElapsedTimer sinceExit;
    services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
        windowShown = true;
        // Parented to the dialog, so it is deleted with it.
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll] {
            // Waiting for the first request makes the exit land while the download is in flight.
            if (server.Requests().empty()) return;
            poll->stop();
            sinceExit.start();
            dialog.OnExit();
        });
        poll->start(10);
    };
    {
        CTunewrightApp app(services);
        app.InitInstance();
    }
    ASSERT_TRUE(sinceExit.isValid());
    // Writes the measured time into the test's XML output.
    RecordProperty("shut_down_ms", static_cast<int>(sinceExit.elapsed()));
    EXPECT_LT(sinceExit.elapsed(), 5000);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{kCatalogue});
    EXPECT_TRUE(host.Messages().empty());
    EXPECT_TRUE(launched.empty());
}

// A SingleInstance already holds the lock, so InitInstance returns false before the window exists.
// Neither the check hook nor any request may happen.
TEST_F(AppVersionCheckTest, AStartUpThatEndsEarlyNeverRunsTheCheck)
{
    platform::process::SingleInstance first(home.File("Tunewright.lock"));
    std::atomic<bool> hookRan{false};
    CTunewrightApp::Services services = Services();
    services.versionCheck = [&](update::CheckServices&) { hookRan = true; };
    {
        CTunewrightApp app(services);
        EXPECT_FALSE(app.InitInstance());
    }
    EXPECT_FALSE(hookRan);
    EXPECT_TRUE(server.Requests().empty());
}
