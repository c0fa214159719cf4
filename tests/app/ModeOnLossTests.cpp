// A mode is the board's mode once its writes have landed. A lost helper
// around the click of an over-clocking preset or a power-saving mode (gone
// before it or among its writes) ends the run with the mode files holding the
// mode in effect before the click; an ending the user or the system asks for
// among the writes (the exit button, the window closed, SIGHUP, SIGINT,
// SIGTERM) lets them finish whole, the window painting meanwhile, and the
// mode files name the mode clicked. The helper's end is played by the device
// channel itself, as the helper's host sees it: the request that finds it
// gone fails, and so does every one after it, and the loss is told to the GUI
// thread as a posted call.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>
#include <string>

#include "ProgramRun.h"
#include "app/PageIds.h"
#include "app/SignalExit.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/StackedDialog.h"
#include "frame/Workers.h"
#include "pages/info/CpuDlg.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/overclock/OcRows.h"
#include "pages/overclock/TierdeckPage.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/driver/linux/HelperDriverHost.h"
#include "platform/ui/GuiHandOver.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "machine/MachineSelection.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "support/GuiTurns.h"
#include "support/LosableChannel.h"
#include "support/ShortenedClock.h"
#include "support/TempFolder.h"

namespace {

using platform::driver::Handle;

bool OnGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// How the run ends, counted from the click.
enum class Ending {
    HelperGoneBefore,       // the helper gone before the click: the first request after it finds out
    LossToldAfterClick,     // the helper found gone before the click, the loss told to the window after it
    HelperGoneDuringWrites, // the helper gone among the writes the click makes
    ExitDuringWrites,       // the exit button among them
    SignalDuringWrites,     // SIGTERM among them
};

const char* EndingName(Ending ending)
{
    switch (ending) {
    case Ending::HelperGoneBefore: return "helper gone before the click";
    case Ending::LossToldAfterClick: return "loss told after the click";
    case Ending::HelperGoneDuringWrites: return "helper gone during the writes";
    case Ending::ExitDuringWrites: return "exit during the writes";
    case Ending::SignalDuringWrites: return "SIGTERM during the writes";
    }
    return "";
}

// A path that records a mode: it opens its page and brings the board to a
// known mode (`before`, landed), then clicks another one.
struct ModePath {
    const char* what;
    const char* file;
    int before;              // the mode in effect at the click
    int clicked;             // the mode clicked
    std::function<bool(CTunewrightDlg&)> open;
    // What holds, in a requesting thread, while the click's writes run.
    std::function<std::function<bool()>(CTunewrightDlg&)> during;
    // Once the end has been asked for among the writes, their requests are
    // slow until this holds, so the end is taken up while they run; nothing,
    // for writes made in the GUI thread's turn (no end comes among them).
    std::function<std::function<bool()>(CTunewrightDlg&)> stopped;
    // Clicks the other mode.
    std::function<void(CTunewrightDlg&)> click;
};

QWidget* OpenPage(CTunewrightDlg& window, int menu, int item)
{
    if (!window.MenuButton(item)->isVisibleTo(&window)) MouseClickSettled(window.MenuButton(menu));
    MouseClickSettled(window.MenuButton(item));
    return window.ActivePage() ? window.ActivePage()->GetPage() : nullptr;
}

CTierdeckPage* OcPage(CTunewrightDlg& window)
{
    return window.ActivePage() ? qobject_cast<CTierdeckPage*>(window.ActivePage()->GetPage()) : nullptr;
}

bool OcJobsDone(CTierdeckPage& page)
{
    for (int slot = CTierdeckPage::kApplySlot; slot < CTierdeckPage::kSlotCount; ++slot)
        if (page.Worker(slot).Running()) return false;
    return true;
}

// Over-clocking › Basic: "Cooling" (mode 0) stored, "Default" (mode 1,
// offered on every board) clicked; its writes run in the preset's worker.
const ModePath kOcPreset{
    "over-clocking preset", "OCMode.conf", 0, 1,
    [](CTunewrightDlg& window) {
        CTierdeckPage* page = qobject_cast<CTierdeckPage*>(OpenPage(window, IDC_MENU_OVERCLOCKING, IDC_MENU_OC_BASIC));
        return page && QTest::qWaitFor([page] { return OcJobsDone(*page); }, 30000) && SettleGuiTurns() &&
               g_pBoard->GetOCMode() == 0 && page->Button(CTierdeckPage::IDC_PRESET_DEFAULT)->isEnabled();
    },
    [](CTunewrightDlg& window) -> std::function<bool()> {
        CTierdeckPage* page = OcPage(window);
        return [page] { return !OnGuiThread() && page->Worker(CTierdeckPage::kDefaultSlot).Running(); };
    },
    // Fifty of them (a second): the end is surely taken up meanwhile.
    [](CTunewrightDlg&) -> std::function<bool()> {
        return [slowed = std::make_shared<std::atomic<int>>(0)] { return ++*slowed > 50; };
    },
    [](CTunewrightDlg& window) { OcPage(window)->Button(CTierdeckPage::IDC_PRESET_DEFAULT)->click(); },
};

// Power Saving › Basic: "Optimize" (mode 1) landed, "Max Power Saving"
// (mode 2) clicked; its writes run in the GUI thread's hardware turn.
const ModePath kPowerSavingMode{
    "power-saving mode", "LWMode.conf", 1, 2,
    [](CTunewrightDlg& window) {
        auto* page = qobject_cast<CHWMointorDlg*>(OpenPage(window, IDC_MENU_LEAFWATT, IDC_MENU_LW_BASIC));
        if (!page || !page->OffersModes()) return false;
        QTest::mouseClick(page->Modes().Button(1), Qt::LeftButton);
        return QTest::qWaitFor([] { return g_pBoard->GetPowerSavingMode() == 1; }, 30000) && SettleGuiTurns();
    },
    [](CTunewrightDlg&) -> std::function<bool()> { return [] { return OnGuiThread(); }; },
    {},
    [](CTunewrightDlg& window) {
        qobject_cast<CHWMointorDlg*>(window.ActivePage()->GetPage())->Modes().Button(2)->click();
    },
};

// Each run here starts as a new program, both mode files (in the board's
// folder, relative to home) at mode 0.
void StartAsANewProgram(const TempFolder& home, const std::string& boardFolder)
{
    g_bPauseCpuRefresh = false;
    g_bStopMonitor = false;
    g_bStopLWThreads = false;
    g_bWriteDefaultOc = true;
    g_bWriteDefaultOcAMD = true;
    home.Write(boardFolder + "OCMode.conf", "0\r\n");
    home.Write(boardFolder + "LWMode.conf", "0\r\n");
}

// The pages' stop flags for a program started again, its mode files kept.
void StartAsANewProgramKeepingModes()
{
    g_bPauseCpuRefresh = false;
    g_bStopMonitor = false;
    g_bStopLWThreads = false;
    g_bWriteDefaultOc = true;
    g_bWriteDefaultOcAMD = true;
}

// Runs the program, the ending signals taking its orderly path; its exit status.
int RunTheProgram(const CTunewrightApp::Services& services)
{
    const SignalExit onSignal(&EndTheRun);
    CTunewrightApp app(services);
    EXPECT_FALSE(app.InitInstance());
    return app.ExitStatus();
}

// One run of the program on board, started as a new program: its folder,
// scripted boxes, simulated machine and the machine's losable channel.
struct NewRun {
    explicit NewRun(const char* board) : selection(app_test::Select(board)), folder(MachineFolder(board))
    {
        StartAsANewProgram(home, folder);
    }
    TempFolder home{true};
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost hostScope{host};
    std::unique_ptr<machine::MachineSelection> selection;
    std::string folder;  // the board's files, relative to home
    platform::driver::DriverPlatform served = platform::driver::CurrentDriverPlatform();
    LosableChannel channel{*served.device};
    platform::driver::ScopedDriverPlatform scope{{served.host, served.services, &channel}};
};

// A run that has not ended by itself a minute after its window came up is
// ended here, failing the test.
void EndAfterAMinute(CTunewrightDlg& window, bool& endedByTheTest)
{
    QTimer::singleShot(60000, &window, [&window, &endedByTheTest] {
        endedByTheTest = true;
        window.SendCommand(IDC_BN_EXIT);
    });
}

// The services of run: its lock in its folder and, once its window is up,
// then (ended a minute later, failing the test, if the run has not ended).
CTunewrightApp::Services EndedWithinAMinute(const NewRun& run, bool& endedByTheTest,
                                           std::function<void(CTunewrightDlg&)> then)
{
    CTunewrightApp::Services services;
    services.lockPath = run.home.File("Tunewright.lock");
    services.onMainWindowShown = [&endedByTheTest, then = std::move(then)](CTunewrightDlg& window) {
        EndAfterAMinute(window, endedByTheTest);
        then(window);
    };
    return services;
}

// Runs the program on board once for each ending around path's click: the
// mode files must hold the mode in effect before it after a lost helper, the
// mode clicked after an ending asked for among its writes.
void EndAroundTheClick(const ModePath& path, const char* board)
{
    for (const Ending ending : {Ending::HelperGoneBefore, Ending::LossToldAfterClick, Ending::HelperGoneDuringWrites,
                                Ending::ExitDuringWrites, Ending::SignalDuringWrites}) {
        const bool lost = ending != Ending::ExitDuringWrites && ending != Ending::SignalDuringWrites;
        if (!lost && !path.stopped) continue;
        SCOPED_TRACE(std::string(path.what) + " on " + board + ", " + EndingName(ending));
        NewRun run(board);
        ASSERT_NE(run.selection, nullptr);
        const TempFolder& home = run.home;
        LosableChannel& channel = run.channel;

        bool opened = false;
        bool endedByTheTest = false;
        CTunewrightApp::Services services;
        services.lockPath = home.File("Tunewright.lock");
        services.onMainWindowShown = [&](CTunewrightDlg& window) {
            opened = path.open(window);
            // A run that does not end by itself is ended here, failing the test.
            QTimer::singleShot(opened ? 60000 : 0, &window, [&window, &endedByTheTest, &channel] {
                endedByTheTest = true;
                channel.At(-1, {}, {});
                channel.SlowUntil({});
                window.SendCommand(IDC_BN_EXIT);
            });
            if (!opened) return;
            // The end among the writes: their requests slow down once it has
            // been asked for.
            auto endThen = [&channel, stopped = path.stopped ? path.stopped(window) : std::function<bool()>()](std::function<void()> end) {
                return [&channel, stopped, end] {
                    channel.SlowUntil(stopped);
                    end();
                };
            };
            // A few of the click's own requests land first.
            constexpr int kLanded = 3;
            switch (ending) {
            case Ending::HelperGoneBefore: channel.At(0, {}, [&channel] { channel.LoseNow(); }); break;
            case Ending::LossToldAfterClick: channel.LoseNow(); break;
            case Ending::HelperGoneDuringWrites: channel.At(kLanded, path.during(window), [&channel] { channel.LoseNow(); }); break;
            case Ending::ExitDuringWrites:
                channel.At(kLanded, path.during(window), endThen([&window] {
                    platform::ui::PostToGui(&window, [&window] { window.SendCommand(IDC_BN_EXIT); });
                }));
                break;
            case Ending::SignalDuringWrites:
                channel.At(kLanded, path.during(window), endThen([] { ::kill(::getpid(), SIGTERM); }));
                break;
            }
            path.click(window);
        };
        const int status = RunTheProgram(services);
        ASSERT_TRUE(opened);
        EXPECT_FALSE(endedByTheTest) << "the run did not end as planned";
        if (ending != Ending::HelperGoneBefore && ending != Ending::LossToldAfterClick) {
            EXPECT_TRUE(channel.Happened()) << "the end came outside the click's writes";
        }
        EXPECT_EQ(status, lost ? 1 : 0);
        EXPECT_EQ(home.Read(run.folder + path.file), std::to_string(lost ? path.before : path.clicked) + "\r\n");
    }
}

// An Intel, an AMD and an NVIDIA board.
class OcPresetAtTheEnd : public ::testing::TestWithParam<const char*> {};
TEST_P(OcPresetAtTheEnd, TheModeFileHoldsTheModeInEffectWhenTheRunEnds) { EndAroundTheClick(kOcPreset, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Boards, OcPresetAtTheEnd, ::testing::Values("QB5136", "QB5138", "QB5102"));

// Each family that offers the modes (the NVIDIA boards do not).
class PowerSavingModeAtTheEnd : public ::testing::TestWithParam<const char*> {};
TEST_P(PowerSavingModeAtTheEnd, TheModeFileHoldsTheModeInEffectWhenTheRunEnds) { EndAroundTheClick(kPowerSavingMode, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Boards, PowerSavingModeAtTheEnd, ::testing::Values("QB5136", "QB5105", "QB5134", "QB5115"));

// Whether a process is stopped, as /proc says.
bool IsStopped(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'T';
}

// How the run is ended once the helper has stopped answering among the click's writes.
struct EndAfterStop {
    const char* name;
    std::function<void(CTunewrightDlg&)> end;  // in the thread of the click's writes
};

// The driver's helper (its test mode, in its own process) stopped among the
// writes of path's click on board, then each ending: the run ends within the
// helper's answer bound (and what the end itself takes), as for a lost helper:
// status 1, the mode files holding the mode before the click.
void StoppedHelperAroundTheClick(const ModePath& path, const char* board)
{
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    constexpr auto kBound = 1000ms;
    // The end's own work after the bound, however loaded the machine.
    constexpr auto kEndTakes = 10s;
    const auto post = [](CTunewrightDlg& window, void (*act)(CTunewrightDlg&)) {
        platform::ui::PostToGui(&window, [&window, act] { act(window); });
    };
    const EndAfterStop endings[] = {
        {"nothing but the lost helper", [](CTunewrightDlg&) {}},
        {"the exit button", [post](CTunewrightDlg& w) { post(w, [](CTunewrightDlg& d) { d.SendCommand(IDC_BN_EXIT); }); }},
        {"the window closed", [post](CTunewrightDlg& w) { post(w, [](CTunewrightDlg& d) { d.close(); }); }},
        {"SIGHUP", [](CTunewrightDlg&) { ::kill(::getpid(), SIGHUP); }},
        {"SIGINT", [](CTunewrightDlg&) { ::kill(::getpid(), SIGINT); }},
        {"SIGTERM", [](CTunewrightDlg&) { ::kill(::getpid(), SIGTERM); }},
    };
    for (const EndAfterStop& ending : endings) {
        SCOPED_TRACE(std::string(path.what) + " on " + board + ", the helper stopped, then " + ending.name);
        TempFolder home(true);
        platform::ui::ScriptedHost host;
        platform::ui::ScopedHost hostScope(host);
        // The machine's identity in this process, its chips in the helper's.
        sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                    sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
        ASSERT_TRUE(sim::BuildProfile(board, "", system.GetMachine()));
        // The window runs as on this computer's own hardware: the board's
        // files lie in its folder of the user folder.
        const std::string boardFolder =
            std::string("boards/") + board + "@" + system.GetMachine().Property("Win32_BaseBoard.Version") + "/";
        StartAsANewProgram(home, boardFolder);
        using platform::driver::linux_backend::HelperDriverHost;
        using platform::driver::linux_backend::HelperLaunch;
        HelperDriverHost helper(HelperLaunch{TUNEWRIGHT_DRIVER_HELPER, {"--simulate", board}, true});
        ASSERT_TRUE(helper.Start()) << helper.LoadFailure();
        helper.SetLostHandler(&TellDriverLost);
        const pid_t helperPid = helper.HelperPid();
        const platform::driver::DriverPlatform served = helper.Platform();
        LosableChannel channel(*served.device);
        std::optional<platform::driver::ScopedDriverPlatform> scope(std::in_place,
                                                                    platform::driver::DriverPlatform{served.host, served.services, &channel});

        // A run that has not ended long after the bound gets its helper going
        // again and is ended, failing the test.
        std::mutex watchMutex;
        std::condition_variable watchWake;
        bool runEnded = false;
        std::atomic<bool> endedByTheTest{false};
        std::atomic<CTunewrightDlg*> shown{nullptr};
        std::thread watchdog([&] {
            std::unique_lock lock(watchMutex);
            if (watchWake.wait_for(lock, kBound + 4 * kEndTakes, [&] { return runEnded; })) return;
            endedByTheTest = true;
            ::kill(helperPid, SIGCONT);
            if (CTunewrightDlg* window = shown.load())
                platform::ui::PostToGui(window, [window] { window->SendCommand(IDC_BN_EXIT); });
        });

        bool opened = false;
        bool stopped = false;
        Clock::time_point stoppedAt = Clock::now();
        CTunewrightApp::Services services;
        services.lockPath = home.File("Tunewright.lock");
        services.onMainWindowShown = [&](CTunewrightDlg& window) {
            shown = &window;
            opened = path.open(window);
            if (!opened) {
                window.SendCommand(IDC_BN_EXIT);
                return;
            }
            // A few of the click's own requests land first. Only the wait
            // for the stopped helper's answer is shortened.
            channel.At(3, path.during(window), [&] {
                helper.SetAnswerBound(kBound);
                ::kill(helperPid, SIGSTOP);
                const auto by = Clock::now() + 5s;
                while (!IsStopped(helperPid) && Clock::now() < by) std::this_thread::sleep_for(1ms);
                stopped = IsStopped(helperPid);
                stoppedAt = Clock::now();
                ending.end(window);
            });
            path.click(window);
        };
        const int status = RunTheProgram(services);
        const auto took = Clock::now() - stoppedAt;
        // A loss told after the run's exit goes with the run, not to the next one here.
        QCoreApplication::sendPostedEvents();
        {
            std::lock_guard lock(watchMutex);
            runEnded = true;
        }
        watchWake.notify_all();
        watchdog.join();
        scope.reset();
        // The run's end ends the helper it gave up on, and waits for it.
        helper.Stop();
        const bool helperGone = ::kill(helperPid, 0) != 0 && errno == ESRCH;
        if (!helperGone) {
            ::kill(helperPid, SIGKILL);
            ::waitpid(helperPid, nullptr, 0);
        }

        ASSERT_TRUE(opened);
        EXPECT_TRUE(helperGone) << "the stopped helper was left behind";
        EXPECT_TRUE(stopped) << "the helper was not stopped among the click's writes";
        EXPECT_FALSE(endedByTheTest) << "the run waited on the stopped helper";
        EXPECT_LT(took, kBound + kEndTakes);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(home.Read(boardFolder + path.file), std::to_string(path.before) + "\r\n");
    }
}

TEST(StoppedHelper, EveryEndingAfterAPresetClickEndsWithinTheBoundWithTheModeBefore)
{
    StoppedHelperAroundTheClick(kOcPreset, "QB5136");
}

TEST(StoppedHelper, EveryEndingAfterAPowerSavingModeClickEndsWithinTheBoundWithTheModeBefore)
{
    StoppedHelperAroundTheClick(kPowerSavingMode, "QB5136");
}

// The Super I/O's voltage level 2 (QB5102's DRAM Voltage): logical device
// 0x0B, register 0xF2, read on the machine itself while no run uses it.
int SuperIoVoltageLevel2(sim::Machine& machine)
{
    std::uint8_t value = 0;
    for (const auto& [port, byte] : {std::pair{0x4E, 0x87}, {0x4E, 0x87}, {0x4E, 0x07}, {0x4F, 0x0B}, {0x4E, 0xF2}})
        machine.WritePort(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(byte));
    const bool read = machine.ReadPort(0x4F, value);
    machine.WritePort(0x4E, 0xAA);
    return read ? value : -1;
}

// The opening of the box that names what a page could not write.
constexpr const char* kNotWrittenText = "These settings could not be written";

// The clock the over-clocking page's label shows (0: none).
int ClockShown(CTierdeckPage& page)
{
    const QString text = page.Label(1073)->text();
    return text.endsWith(QLatin1String(" MHz")) ? text.chopped(4).toInt() : 0;
}

// An ending asked for by the user or the system.
struct AskedEnding {
    const char* name;
    void (*end)(CTunewrightDlg&);  // on the GUI thread
};

// QB5102, Over-clocking › Basic: Game, then the base clock to 230 MHz and
// Apply; then Default, whose ramp takes the clock back to 200 MHz in 5 MHz
// steps before it sets the DRAM voltage (Game's level 0x65, Default's 0x64).
// Each ending among the ramp's steps: the window keeps painting and its clock
// label follows the ramp, the run then ends with status 0, the board holds
// Default whole, OCMode.conf names it, and the next start shows it chosen.
TEST(EndingDuringAPresetRamp, EveryEndingLetsDefaultFinishWholeAndStoresIt)
{
    const AskedEnding endings[] = {
        {"the exit button", [](CTunewrightDlg& w) { w.SendCommand(IDC_BN_EXIT); }},
        {"the window closed", [](CTunewrightDlg& w) { w.close(); }},
        {"SIGHUP", [](CTunewrightDlg&) { ::kill(::getpid(), SIGHUP); }},
        {"SIGINT", [](CTunewrightDlg&) { ::kill(::getpid(), SIGINT); }},
        {"SIGTERM", [](CTunewrightDlg&) { ::kill(::getpid(), SIGTERM); }},
    };
    // The ramp's steps 150 ms apart; the page's refresh shows each.
    ShortenedClock shortened;
    platform::ScopedClock clockScope(shortened);
    CTierdeckPage::SetRefreshPeriod(20);
    for (const AskedEnding& ending : endings) {
        SCOPED_TRACE(ending.name);
        NewRun run("QB5102");
        ASSERT_NE(run.selection, nullptr);
        const TempFolder& home = run.home;
        LosableChannel& channel = run.channel;

        int startClock = 0;
        bool ready = false;
        bool endedByTheTest = false;
        std::atomic<bool> endAsked{false};
        // What the window did from the ending on, while Default's writes ran.
        std::set<int> rampShown;
        int paints = 0;
        bool waiting = false;
        bool menuClicked = false;
        bool pageSwitched = false;
        struct PaintCount final : QObject {
            std::function<void()> painted;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint) painted();
                return false;
            }
        } paintCount;
        CTunewrightApp::Services services;
        services.lockPath = home.File("Tunewright.lock");
        services.onMainWindowShown = [&](CTunewrightDlg& window) {
            EndAfterAMinute(window, endedByTheTest);
            CTierdeckPage* page = nullptr;
            ready = kOcPreset.open(window) && (page = OcPage(window)) != nullptr;
            if (!ready) {
                window.SendCommand(IDC_BN_EXIT);
                return;
            }
            {
                frame::HardwareTurn turn(10);
                startClock = g_pBoard->GetBaseClock();
            }
            page->Button(CTierdeckPage::IDC_PRESET_GAME)->click();
            ready = QTest::qWaitFor([page] { return OcJobsDone(*page) && g_pBoard->GetOCMode() == 3; }, 30000);
            page->Slider(2200)->SetPos(230);
            page->OnSliderMoved(2200);
            page->Button(CTierdeckPage::IDC_APPLY)->click();
            ready = ready && QTest::qWaitFor([page] { return OcJobsDone(*page) && ClockShown(*page) == 230; }, 30000);
            if (!ready) {
                window.SendCommand(IDC_BN_EXIT);
                return;
            }
            // The ending comes once Default's ramp has made its first steps.
            const auto during = [page] { return !OnGuiThread() && page->Worker(CTierdeckPage::kDefaultSlot).Running(); };
            channel.At(3, during, [&window, &endAsked, end = ending.end] {
                endAsked = true;
                platform::ui::PostToGui(&window, [&window, end] { end(window); });
            });
            // Looked at every 5 ms for as long as the page lives.
            auto* watch = new QTimer(page);
            QObject::connect(watch, &QTimer::timeout, [&, page] {
                waiting = endAsked && page->Worker(CTierdeckPage::kDefaultSlot).Running();
                if (waiting) rampShown.insert(ClockShown(*page));
                // A click on another menu entry while the ending waits starts nothing
                // (clicked once the window has taken the ending: a signal reaches
                // it a moment after it was sent).
                if (waiting && window.EndingWaits() && !std::exchange(menuClicked, true))
                    QTest::mouseClick(window.MenuButton(IDC_MENU_MEMORY), Qt::LeftButton);
                if (endAsked && window.ActivePage() && window.ActivePage()->GetPage() != page) pageSwitched = true;
            });
            QObject::connect(page, &QObject::destroyed, [&] { waiting = false; });
            watch->start(5);
            paintCount.painted = [&] {
                if (waiting) ++paints;
            };
            qApp->installEventFilter(&paintCount);
            page->Button(CTierdeckPage::IDC_PRESET_DEFAULT)->click();
        };
        const int status = RunTheProgram(services);
        qApp->removeEventFilter(&paintCount);
        ASSERT_TRUE(ready);
        EXPECT_FALSE(endedByTheTest) << "the run did not end as asked";
        EXPECT_TRUE(channel.Happened()) << "the ending came outside Default's writes";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(startClock, 200);
        // The clock label moved on through the ramp while the ending waited.
        std::erase_if(rampShown, [](int clock) { return clock <= 200 || clock >= 230; });
        EXPECT_GE(rampShown.size(), 2u) << "clock values shown on the way";
        EXPECT_GT(paints, 0) << "the window did not paint while the ending waited";
        EXPECT_TRUE(menuClicked);
        EXPECT_FALSE(pageSwitched) << "a click taken while the ending waited";
        EXPECT_EQ(home.Read(run.folder + "OCMode.conf"), "1\r\n");
        EXPECT_EQ(SuperIoVoltageLevel2(*run.selection->SimulatedMachine()), 0x64);

        // The next start finds the board in Default whole, and shows it chosen.
        int clockAtNextStart = 0;
        bool defaultLit = false;
        StartAsANewProgramKeepingModes();
        app_test::RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
            CTierdeckPage* page = qobject_cast<CTierdeckPage*>(OpenPage(window, IDC_MENU_OVERCLOCKING, IDC_MENU_OC_BASIC));
            if (!page || !QTest::qWaitFor([page] { return OcJobsDone(*page); }, 30000)) return;
            SettleGuiTurns();
            frame::HardwareTurn turn(10);
            clockAtNextStart = g_pBoard->GetBaseClock();
            defaultLit = page->Button(CTierdeckPage::IDC_PRESET_DEFAULT)->isChecked();
        });
        EXPECT_EQ(clockAtNextStart, 200);
        EXPECT_TRUE(defaultLit);
    }
    CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
}

// When the loss comes, measured from an Apply whose writes fail.
enum class LossAt {
    AmongTheWrites,    // the helper gone at the Apply's first write: told before its outcome
    WhileTheBoxIsOpen, // a write refused, the loss told while its box is being read
};

// A helper lost around an Apply on QB5136 (Over-clocking › Basic, the base
// clock moved): the user reads every box, "These settings could not be
// written…" first. "The driver has stopped…", whose OK ends
// the run, never stands over another box; each box stays up while the user
// reads it (the event loop turning, as it does under a real box).
TEST(LostHelperBoxes, WhatWasNotWrittenIsReadBeforeTheLossEndsTheRun)
{
    for (const LossAt loss : {LossAt::AmongTheWrites, LossAt::WhileTheBoxIsOpen}) {
        SCOPED_TRACE(loss == LossAt::AmongTheWrites ? "lost among the writes" : "lost while the box is open");
        NewRun run("QB5136");
        ASSERT_NE(run.selection, nullptr);
        LosableChannel& channel = run.channel;

        // Each box as shown: its text, and how many boxes were open under it.
        std::vector<std::pair<std::string, int>> shown;
        int open = 0;
        run.host.onMessage = [&](const platform::ui::ScriptedHost::Shown& box) {
            shown.emplace_back(box.text, open);
            ++open;
            if (loss == LossAt::WhileTheBoxIsOpen && box.text.starts_with(kNotWrittenText)) channel.LoseNow();
            QTest::qWait(300);  // the user reads it
            --open;
        };
        bool ready = false;
        bool endedByTheTest = false;
        const CTunewrightApp::Services services = EndedWithinAMinute(run, endedByTheTest, [&](CTunewrightDlg& window) {
            CTierdeckPage* page = qobject_cast<CTierdeckPage*>(OpenPage(window, IDC_MENU_OVERCLOCKING, IDC_MENU_OC_BASIC));
            ready = page && QTest::qWaitFor([page] { return OcJobsDone(*page) && ClockShown(*page) >= 100; }, 30000);
            if (!ready) {
                window.SendCommand(IDC_BN_EXIT);
                return;
            }
            if (loss == LossAt::AmongTheWrites) {
                const auto during = [page] { return !OnGuiThread() && page->Worker(CTierdeckPage::kApplySlot).Running(); };
                channel.At(0, during, [&channel] { channel.LoseNow(); });
            } else {
                run.selection->SimulatedMachine()->GetFaults().FailChipWrites(true);
            }
            page->Slider(2200)->SetPos(ClockShown(*page) + 1);
            page->OnSliderMoved(2200);
            page->Button(CTierdeckPage::IDC_APPLY)->click();
        });
        const int status = RunTheProgram(services);
        ASSERT_TRUE(ready);
        EXPECT_FALSE(endedByTheTest) << "the run did not end by the loss";
        EXPECT_EQ(status, 1);
        const auto boxOf = [&shown](const char* opening) {
            return std::find_if(shown.begin(), shown.end(), [opening](const auto& box) { return box.first.starts_with(opening); });
        };
        const auto lostBox = boxOf("The driver has stopped");
        ASSERT_NE(lostBox, shown.end()) << "the loss was never told";
        EXPECT_EQ(lostBox->second, 0) << "the loss was told over another box";
        // What the Apply did not write is told either way, before the loss
        // (a write cut short by the loss too); nothing else is.
        EXPECT_NE(boxOf(kNotWrittenText), shown.end()) << "what was not written was never shown";
        EXPECT_LT(boxOf(kNotWrittenText), lostBox) << "the loss was told first";
        EXPECT_EQ(shown.size(), 2u);
    }
}

// A window the program opens over its main window, each kind of them: how it
// is opened (in the GUI thread, returning once it has been closed) and how the
// user closes it.
struct WindowOverTheMain {
    const char* name;
    bool onOcPage;  // opened from Over-clocking › Basic
    std::function<void(CTunewrightDlg&)> open;
    std::function<void(QWidget&)> close;
};

// The button a user presses to end a message box (its default, else its first).
void PressBoxButton(QWidget& window)
{
    auto& box = static_cast<QMessageBox&>(window);
    QAbstractButton* button = box.defaultButton();
    if (!button) button = box.buttons().value(0);
    if (button) button->click();
    else box.accept();
}

// The helper lost while a window the program opened over the main window is
// up, on QB5136: "The driver has stopped…", whose OK ends the run, waits until
// the user has closed it, whatever kind of window it is (a message box, a
// question, a file dialog to save or to load, the about box); what the window
// was for then completes (a save needs no hardware), and the run ends with
// status 1. Every window is Qt's own, as the user meets it.
TEST(LostHelperBoxes, TheLossWaitsForEveryWindowOverTheMainWindow)
{
    TempFolder chosen;
    const std::string savedPath = chosen.File("kept.oc");
    const WindowOverTheMain windows[] = {
        {"a message box", false, [](CTunewrightDlg&) { platform::ui::MessageBox("Read this first."); }, &PressBoxButton},
        {"a question", false,
         [](CTunewrightDlg&) { platform::ui::MessageBox("Go on?", static_cast<unsigned>(platform::ui::kYesNo) | platform::ui::kIconQuestion);
         },
         &PressBoxButton},
        {"the over-clocking page's Save dialog", true,
         [](CTunewrightDlg& window) { OcPage(window)->Button(CTierdeckPage::IDC_SAVE)->click(); },
         [savedPath](QWidget& window) {
             auto& dialog = static_cast<QFileDialog&>(window);
             dialog.setDirectory(QString::fromStdString(std::filesystem::path(savedPath).parent_path().string()));
             dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("kept.oc"));
             static_cast<QDialog&>(dialog).accept();  // as Save does
         }},
        {"the over-clocking page's Load dialog", true,
         [](CTunewrightDlg& window) { OcPage(window)->Button(CTierdeckPage::IDC_LOAD)->click(); },
         [](QWidget& window) { static_cast<QDialog&>(window).reject(); }},
        {"the about box", false, [](CTunewrightDlg& window) { window.SendCommand(IDC_BN_ABOUT); },
         [](QWidget& window) { static_cast<QDialog&>(window).accept(); }},
    };
    constexpr const char* kLostText = "The driver has stopped";
    // Qt's own file dialogs, not the desktop's.
    platform::ui::SetFileDialogDriver([](QFileDialog&) {});
    for (const WindowOverTheMain& kind : windows) {
        SCOPED_TRACE(kind.name);
        std::filesystem::remove(savedPath);
        NewRun run("QB5136");
        ASSERT_NE(run.selection, nullptr);
        platform::ui::ScopedHost widgets(platform::ui::WidgetsHost());
        bool up = false;          // the window of this kind is up
        int lostShown = 0;
        int lostOverIt = 0;       // shown while it was up
        bool closed = false;      // closed by the user, the loss told while it was up
        platform::ui::SetMessageBoxDriver([&](QMessageBox& box) {
            if (!box.text().startsWith(QLatin1String(kLostText))) return;
            ++lostShown;
            if (up) ++lostOverIt;
            PressBoxButton(box);
        });
        bool ready = false;
        bool endedByTheTest = false;
        const CTunewrightApp::Services services = EndedWithinAMinute(run, endedByTheTest, [&](CTunewrightDlg& window) {
            if (kind.onOcPage) {
                CTierdeckPage* page = qobject_cast<CTierdeckPage*>(OpenPage(window, IDC_MENU_OVERCLOCKING, IDC_MENU_OC_BASIC));
                ready = page && QTest::qWaitFor([page] { return OcJobsDone(*page); }, 30000) && SettleGuiTurns();
            } else {
                ready = true;
            }
            if (!ready) {
                window.SendCommand(IDC_BN_EXIT);
                return;
            }
            // Once the window is up the helper is lost; the user closes the
            // window a while later, the event loop turning meanwhile.
            auto* watch = new QTimer(&window);
            QObject::connect(watch, &QTimer::timeout, [&, watch] {
                QWidget* shown = QApplication::activeModalWidget();
                if (!shown || shown == &window) return;
                if (auto* box = qobject_cast<QMessageBox*>(shown); box && box->text().startsWith(QLatin1String(kLostText)))
                    return;
                watch->stop();
                run.channel.LoseNow();
                QTimer::singleShot(500, shown, [&closed, &kind, shown] {
                    closed = true;
                    kind.close(*shown);
                });
            });
            watch->start(10);
            platform::ui::PostToGui(&window, [&window, &up, &kind] {
                up = true;
                kind.open(window);
                up = false;
            });
        });
        const int status = RunTheProgram(services);
        platform::ui::SetMessageBoxDriver(nullptr);
        ASSERT_TRUE(ready);
        EXPECT_FALSE(endedByTheTest) << "the run did not end by the loss";
        EXPECT_TRUE(closed) << "the window was closed before the user closed it";
        EXPECT_EQ(status, 1);
        EXPECT_EQ(lostShown, 1);
        EXPECT_EQ(lostOverIt, 0) << "the loss was told over the window";
        if (std::string(kind.name).find("Save") != std::string::npos) {
            EXPECT_TRUE(std::filesystem::exists(savedPath) && std::filesystem::file_size(savedPath) > 0)
                << "the save was thrown away";
        }
    }
    platform::ui::SetFileDialogDriver({});
}

// A power-saving mode clicked while another holds the hardware waits for the
// GUI thread's turn; an ending asked for meanwhile (the exit button, SIGTERM)
// waits with it, the window turning on: the mode is written whole once the
// hardware is free, and LWMode.conf names it. Each family that offers the modes.
TEST(EndingWhileAModeWaits, TheModeLandsWholeAndIsStored)
{
    const AskedEnding endings[] = {
        {"the exit button", [](CTunewrightDlg& w) { w.SendCommand(IDC_BN_EXIT); }},
        {"SIGTERM", [](CTunewrightDlg&) { ::kill(::getpid(), SIGTERM); }},
    };
    for (const char* board : {"QB5136", "QB5105", "QB5134", "QB5115"}) {
        for (const AskedEnding& ending : endings) {
            SCOPED_TRACE(std::string(board) + ", " + ending.name);
            NewRun run(board);
            ASSERT_NE(run.selection, nullptr);

            bool opened = false;
            bool endedByTheTest = false;
            int turnsWhileHeld = 0;
            std::optional<app_test::HardwareHolder> holder;
            CTunewrightApp::Services services;
            services.lockPath = run.home.File("Tunewright.lock");
            services.onMainWindowShown = [&](CTunewrightDlg& window) {
                EndAfterAMinute(window, endedByTheTest);
                opened = kPowerSavingMode.open(window);
                if (!opened) {
                    window.SendCommand(IDC_BN_EXIT);
                    return;
                }
                // Another holder of the hardware, for 500 ms from the ending on
                // (five seconds at most, whatever the window does).
                holder.emplace();
                kPowerSavingMode.click(window);
                auto* watch = new QTimer(&window);
                QObject::connect(watch, &QTimer::timeout, [&] {
                    if (holder->Holding()) ++turnsWhileHeld;
                });
                watch->start(5);
                ending.end(window);
                QTimer::singleShot(500, [&holder] { holder->LetGo(); });
            };
            const int status = RunTheProgram(services);
            holder.reset();
            ASSERT_TRUE(opened);
            EXPECT_FALSE(endedByTheTest) << "the run did not end as asked";
            EXPECT_EQ(status, 0);
            EXPECT_GE(turnsWhileHeld, 20) << "the window did not turn on while the ending waited";
            EXPECT_EQ(run.home.Read(run.folder + "LWMode.conf"), "2\r\n");
        }
    }
}

}  // namespace
