// The CPU-fan alarm on the way out: the program sounds the alarm through Qt
// Multimedia and then ends (exit button or SIGTERM, while the alarm plays,
// just as it starts, or after it stopped), many times over and several runs at
// once. Each run is a child process of this test program that must be gone,
// exit handlers included, within a bound.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestBoard.h"
#include "app/PageIds.h"
#include "app/SignalExit.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "platform/ui/Sound.h"
#include "platform/ui/Ui.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

constexpr const char* kModeVariable = "TUNEWRIGHT_ALARM_EXIT_MODE";

// How a child run ends.
enum class Ending {
    ButtonAtOnce,
    ButtonWhilePlaying,
    SignalAtOnce,
    SignalWhilePlaying,
    ButtonAfterTheAlarm,
    ButtonWhileTheSoundLoads,  // the alarm's first request reaches the GUI thread just before the exit
};
constexpr Ending kEndings[] = {Ending::ButtonAtOnce,       Ending::ButtonWhilePlaying,  Ending::SignalAtOnce,
                               Ending::SignalWhilePlaying, Ending::ButtonAfterTheAlarm, Ending::ButtonWhileTheSoundLoads};

// A board whose CPU fan stands still (below its alarm limit) until the test lets it turn.
class StoppedFanBoard final : public TestBoard {
public:
    StoppedFanBoard() { InitFanAlarmLimits(); }
    int GetCpuFanSpeed() override { return cpuFan.load(); }
    std::atomic<int> cpuFan{0};
};

// The program's player, with the requests counted on their way to it.
class CountingPlayer final : public platform::ui::SoundPlayer {
public:
    explicit CountingPlayer(platform::ui::SoundPlayer& player) : m_player(player) {}
    void PlayLoop(const std::string& name) override
    {
        ++plays;
        m_player.PlayLoop(name);
    }
    void Stop() override
    {
        ++stops;
        m_player.Stop();
    }
    std::atomic<int> plays{0};
    std::atomic<int> stops{0};

private:
    platform::ui::SoundPlayer& m_player;
};

struct ChildRun {
    pid_t pid = -1;
    Ending ending;
    std::string output;
    std::chrono::steady_clock::time_point started;
};

}  // namespace

// One run of the program, in a child process started by the test below (skipped otherwise).
TEST(AlarmExitChild, SoundsTheAlarmAndEnds)
{
    const char* mode = std::getenv(kModeVariable);
    if (!mode) GTEST_SKIP() << "runs as a child of AlarmAtExit";
    const auto ending = static_cast<Ending>(std::atoi(mode));

    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost hostScope(host);
    CountingPlayer player(platform::ui::CurrentSoundPlayer());
    platform::ui::ScopedSoundPlayer playerScope(player);

    StoppedFanBoard* board = nullptr;
    CTunewrightApp::Services services;
    services.lockPath = home.File("Tunewright.lock");
    services.createMainboard = [&board](CTunewrightApp& app) {
        auto made = std::make_unique<StoppedFanBoard>();
        board = made.get();
        app.m_pBoard = std::move(made);
        g_pBoard = app.m_pBoard.get();
        return true;
    };
    bool alarmSounded = false;
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        if (ending == Ending::ButtonWhileTheSoundLoads) {
            // As the monitor's worker asks: the effect is made, and its sound starts loading.
            std::thread([] { platform::ui::CurrentSoundPlayer().PlayLoop("SOUND.wav"); }).join();
            QCoreApplication::processEvents();
            alarmSounded = player.plays.load() > 0;
            window.SendCommand(IDC_BN_EXIT);
            return;
        }
        alarmSounded = QTest::qWaitFor([&player] { return player.plays.load() > 0; }, 10000);
        switch (ending) {
        case Ending::ButtonWhilePlaying:
        case Ending::SignalWhilePlaying: QTest::qWait(400); break;
        case Ending::ButtonAfterTheAlarm:
            board->cpuFan = 3000;
            EXPECT_TRUE(QTest::qWaitFor([&player] { return player.stops.load() > 0; }, 10000));
            QTest::qWait(100);
            break;
        default: break;
        }
        if (ending == Ending::SignalAtOnce || ending == Ending::SignalWhilePlaying) std::raise(SIGTERM);
        else window.SendCommand(IDC_BN_EXIT);
    };
    CTunewrightApp app(services);
    SignalExit onSignal(&EndTheRun);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(alarmSounded);
    // The program then ends as it does: the application object, then the exit handlers.
}

TEST(AlarmAtExit, TheProgramEndsWithinItsBoundAfterTheAlarmWhateverTheWayOut)
{
    constexpr int kRounds = 3;          // each ending this many times
    constexpr std::size_t kAtOnce = 5;  // runs side by side
    constexpr auto kBound = std::chrono::seconds(60);

    TempFolder logs;
    std::vector<Ending> queue;
    for (int round = 0; round < kRounds; ++round) queue.insert(queue.end(), std::begin(kEndings), std::end(kEndings));

    const auto start = [&](Ending ending, int number) {
        ChildRun run;
        run.ending = ending;
        run.output = logs.File("run-" + std::to_string(number) + ".txt");
        const std::string mode = std::string(kModeVariable) + "=" + std::to_string(static_cast<int>(ending));
        std::vector<std::string> environment = {mode};
        for (char** variable = environ; *variable; ++variable)
            if (std::string(*variable).rfind(kModeVariable, 0) != 0) environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=AlarmExitChild.SoundsTheAlarmAndEnds";
        char* argv[] = {program.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        run.started = std::chrono::steady_clock::now();
        const int error = posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0);
        return run;
    };
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };

    std::vector<ChildRun> running;
    std::size_t next = 0, ended = 0;
    std::chrono::steady_clock::duration slowest{};
    while (next < queue.size() || !running.empty()) {
        while (next < queue.size() && running.size() < kAtOnce) {
            running.push_back(start(queue[next], static_cast<int>(next)));
            ++next;
            if (running.back().pid <= 0) running.pop_back();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            const pid_t done = ::waitpid(it->pid, &status, WNOHANG);
            const auto taken = std::chrono::steady_clock::now() - it->started;
            if (done == 0 && taken < kBound) {
                ++it;
                continue;
            }
            SCOPED_TRACE("ending " + std::to_string(static_cast<int>(it->ending)));
            if (done == 0) {
                ::kill(it->pid, SIGKILL);  // hung: end it and tell
                ::waitpid(it->pid, &status, 0);
                ADD_FAILURE() << "the run did not end within " << kBound.count() << " s:\n" << read(it->output);
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read(it->output);
                EXPECT_NE(read(it->output).find("[  PASSED  ] 1 test"), std::string::npos) << read(it->output);
            }
            slowest = std::max(slowest, taken);
            ++ended;
            it = running.erase(it);
        }
    }
    EXPECT_EQ(ended, queue.size());
    std::cout << "runs: " << ended << ", slowest: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms\n";
}
