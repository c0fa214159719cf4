// The program itself, started as a child process on simulated machines: one
// instance per set of chips, and SIGHUP/SIGTERM/SIGINT during the start-up boxes
// and while the real hardware's driver waits for the password.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/GuiHandOver.h"
#include "support/OtherUser.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Start-up under the sanitizers takes a while; the signal's answer must not:
// within a few seconds however loaded the machine (the program answers in
// about 100 ms; one that waits for its helper or pkexec waits minutes).
// ThreadSanitizer slows the program several times over.
constexpr auto kStartUp = 90s;
#ifdef TUNEWRIGHT_UNDER_TSAN
constexpr auto kPrompt = 8000ms;
#else
constexpr auto kPrompt = 3000ms;
#endif

// One run of the program with changes to this process's environment (an empty
// optional unsets the variable); its standard error is collected.
class Program {
public:
    // asUser: the program (executable: a copy that user may run) runs as that
    // user (and group) instead of this one's.
    explicit Program(const std::map<std::string, std::optional<std::string>>& changes,
                     std::optional<uid_t> asUser = std::nullopt, const std::string& executable = TUNEWRIGHT_EXECUTABLE)
    {
        std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name != "QT_QPA_PLATFORM" && !changes.count(name)) environment.push_back(text);
        }
        for (const auto& [name, value] : changes)
            if (value) environment.push_back(name + "=" + *value);
        std::vector<char*> envp;
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);

        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
        std::string program = executable;
        char* argv[] = {program.data(), nullptr};
        if (asUser) {
            m_pid = ::fork();
            if (m_pid == 0) {
                if (!BecomeUser(*asUser, *asUser)) ::_exit(126);
                ::dup2(pipeFds[1], STDERR_FILENO);
                ::execve(program.c_str(), argv, envp.data());
                ::_exit(127);
            }
        } else {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
            if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) m_pid = -1;
            posix_spawn_file_actions_destroy(&actions);
        }
        ::close(pipeFds[1]);
        m_errors = pipeFds[0];
    }
    ~Program()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_errors >= 0) ::close(m_errors);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_pid > 0; }
    // Waits until the standard error holds text; false when the program ended
    // or the time ran out first.
    bool WaitForError(const std::string& text, Clock::duration timeout = kStartUp)
    {
        const auto end = Clock::now() + timeout;
        while (m_stderr.find(text) == std::string::npos) {
            if (Clock::now() > end || ReadErrors(50) < 0) return false;
        }
        return true;
    }
    const std::string& Errors()
    {
        while (ReadErrors(0) > 0) {
        }
        return m_stderr;
    }
    void Signal(int signal) { ::kill(m_pid, signal); }
    bool Running()
    {
        Reap();
        return !m_status;
    }
    // The wait status once the program has ended within timeout.
    std::optional<int> WaitForEnd(Clock::duration timeout)
    {
        const auto end = Clock::now() + timeout;
        while (!Reap() && Clock::now() < end) std::this_thread::sleep_for(2ms);
        return m_status;
    }

private:
    // Reads what is there, waiting up to ms for it: the bytes read, 0 when
    // nothing came, -1 at the end of the stream.
    int ReadErrors(int ms)
    {
        pollfd ready{m_errors, POLLIN, 0};
        if (::poll(&ready, 1, ms) <= 0) return 0;
        char buffer[4096];
        const ssize_t n = ::read(m_errors, buffer, sizeof buffer);
        if (n <= 0) return -1;
        m_stderr.append(buffer, static_cast<std::size_t>(n));
        return static_cast<int>(n);
    }
    bool Reap()
    {
        if (m_status) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_status = status;
        return true;
    }

    pid_t m_pid = -1;
    int m_errors = -1;
    std::string m_stderr;
    std::optional<int> m_status;
};

// Whether a process holds the lock on path.
bool LockHeld(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool WaitForLock(const std::string& path)
{
    const auto end = Clock::now() + kStartUp;
    while (!LockHeld(path)) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string MachineLock(const TempFolder& home, const std::string& boardClass)
{
    return home.File("machines/" + boardClass + "/Tunewright.lock");
}

constexpr const char* kRefusedStart = "tunewright: Tunewright already running.";

constexpr uid_t kNobody = 65534;

// The program on this computer's own hardware, started as nobody (root alone
// may do that) with a stand-in pkexec on PATH (nullptr: none) and nobody's own
// folder as its home. Nobody runs a copy of the program with what it loads
// beside itself (its skins, its sound, its driver helper).
class RealHardwareAsNobody {
public:
    explicit RealHardwareAsNobody(const char* pkexecScript)
    {
        EXPECT_EQ(m_copy.Error(), "");
        EXPECT_EQ(::chmod(m_home.Path().c_str(), 0755), 0);
        EXPECT_EQ(::chmod(m_bin.Path().c_str(), 0755), 0);
        if (pkexecScript) {
            m_bin.Write("pkexec", std::string("#!/bin/sh\n") + pkexecScript);
            EXPECT_EQ(::chmod(m_bin.File("pkexec").c_str(), 0755), 0);
        }
        std::filesystem::create_directory(User());
        EXPECT_EQ(::chown(User().c_str(), kNobody, kNobody), 0);
        m_program = std::make_unique<Program>(std::map<std::string, std::optional<std::string>>{
                                                  {"TUNEWRIGHT_MACHINE", std::nullopt},
                                                  {"TUNEWRIGHT_HOME", User()},
                                                  {"HOME", User()},
                                                  {"XDG_CONFIG_HOME", std::nullopt},
                                                  {"XDG_STATE_HOME", std::nullopt},
                                                  {"XDG_CACHE_HOME", std::nullopt},
                                                  {"XDG_RUNTIME_DIR", std::nullopt},
                                                  {"PATH", m_bin.Path()}},
                                              kNobody, m_copy.Program());
    }
    // Nobody's home folder.
    std::string User() const { return m_home.File("user"); }
    Program& Run() { return *m_program; }

private:
    ProgramCopy m_copy{TUNEWRIGHT_EXECUTABLE, kNobody, kNobody,
                       {"Image", "SOUND.wav", std::filesystem::path(TUNEWRIGHT_DRIVER_HELPER).filename().string()}};
    TempFolder m_home;
    TempFolder m_bin;
    std::unique_ptr<Program> m_program;
};

}  // namespace

// The lock belongs to the machine's chips, not to the session: instances with
// different runtime folders on one simulated machine are one too many; two
// machines run side by side.
TEST(OneInstancePerMachine, TheSecondOnTheSameMachineIsRefusedWhateverItsRuntimeFolder)
{
    struct Case {
        const char* first;
        const char* second;
        bool refused;
    };
    for (const Case& c : {Case{"QB5136", "QB5136", true}, Case{"QB5136", "QB5110", false}}) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        TempFolder home;
        std::filesystem::create_directory(home.File("run-a"));
        std::filesystem::create_directory(home.File("run-b"));
        Program first({{"TUNEWRIGHT_HOME", home.Path()},
                       {"TUNEWRIGHT_MACHINE", c.first},
                       {"XDG_RUNTIME_DIR", home.File("run-a")}});
        ASSERT_TRUE(first.Started());
        ASSERT_TRUE(WaitForLock(MachineLock(home, c.first))) << first.Errors();
        Program second({{"TUNEWRIGHT_HOME", home.Path()},
                        {"TUNEWRIGHT_MACHINE", c.second},
                        {"XDG_RUNTIME_DIR", home.File("run-b")}});
        ASSERT_TRUE(second.Started());
        if (c.refused) {
            EXPECT_TRUE(second.WaitForError(kRefusedStart)) << second.Errors();
        } else {
            ASSERT_TRUE(WaitForLock(MachineLock(home, c.second))) << second.Errors();
            EXPECT_EQ(second.Errors().find(kRefusedStart), std::string::npos) << second.Errors();
        }
        EXPECT_TRUE(first.Running());
        EXPECT_EQ(first.Errors().find(kRefusedStart), std::string::npos) << first.Errors();
        for (Program* program : {&first, &second}) {
            program->Signal(SIGTERM);
            EXPECT_TRUE(program->WaitForEnd(60s));
        }
    }
}

// Each box start-up may end with, showing when the signal comes: the program
// ends at once, reporting the signal (128 + signal), not after the box.
TEST(StartUpBoxes, SighupSigtermOrSigintEndsTheProgramPromptly)
{
    struct Case {
        const char* box;
        std::optional<std::string> machine;  // TUNEWRIGHT_MACHINE; unset: the real hardware
        const char* shown;                   // the box's text, also on standard error
        int signal;
    };
    const Case cases[] = {
        {"another instance", "QB5136", kRefusedStart, SIGTERM},
        {"a refused folder", "QB5136", "/machines is not a folder", SIGINT},
        {"unknown machine", "+switch-on", "There is no simulated machine for the board class \"\"", SIGTERM},
        {"another instance (terminal closed)", "QB5136", kRefusedStart, SIGHUP},
        {"no driver", std::nullopt, "tunewright: Driver can't Load !", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // The real hardware's row needs a computer whose chips the program
        // cannot reach, and root, who alone makes the system-wide lock.
        if (!c.machine && (std::filesystem::exists("/dev/port") || ::geteuid() != 0)) continue;
        TempFolder home;
        int holder = -1;
        if (std::string(c.box).starts_with("another instance")) {
            // This test holds the machine's lock, as a running instance does.
            std::filesystem::create_directories(home.File("machines/QB5136"));
            holder = ::open(MachineLock(home, "QB5136").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        } else if (std::string(c.box) == "a refused folder") {
            home.Write("machines", "");  // no folder for the machine's state
        }
        Program program({{"TUNEWRIGHT_HOME", home.Path()}, {"TUNEWRIGHT_MACHINE", c.machine}});
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.WaitForError(c.shown)) << program.Errors();
        // The box is up, waiting for the user.
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(program.Running()) << program.Errors();
        const auto sent = Clock::now();
        program.Signal(c.signal);
        const std::optional<int> status = program.WaitForEnd(20s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        ASSERT_TRUE(status) << "still running 20 s after the signal";
        EXPECT_LT(took, kPrompt);
        std::fprintf(stderr, "%s: ended %lld ms after the signal\n", c.box, static_cast<long long>(took.count()));
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 128 + c.signal);
        if (holder >= 0) ::close(holder);
    }
}

// The real hardware as another user who has no way to authenticate (no pkexec,
// or one that refuses: no authentication agent): the driver cannot load, and
// the program says so with the reason on the second line, then ends with a
// non-zero status (here its box is up: the signal ends it).
TEST(DriverLoad, ANonRootStartWithoutAWayToAuthenticateSaysWhy)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    struct Case {
        const char* name;
        const char* pkexec;  // a pkexec script on PATH; nullptr: none
        const char* reason;
    };
    const Case cases[] = {
        {"no pkexec", nullptr,
         "pkexec was not found: it starts the driver helper as root (install polkit's pkexec, or start Tunewright as "
         "root)"},
        {"no authentication agent",
         "echo 'Error executing command as another user: No authentication agent found.' >&2\nexit 127\n",
         "the authentication was refused, or no authentication agent could ask for it (pkexec): Error executing "
         "command as another user: No authentication agent found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealHardwareAsNobody start(c.pkexec);
        Program& program = start.Run();
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.WaitForError(std::string("tunewright: Driver can't Load !\n") + c.reason + "\n"))
            << program.Errors();
        EXPECT_EQ(program.Errors().find("Tunewright already running."), std::string::npos);
        program.Signal(SIGTERM);
        const std::optional<int> status = program.WaitForEnd(10s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
    }
}

// The real hardware as another user while the desktop asks for the password:
// pkexec (here one that never answers) has not started the helper, and start-up
// waits for the helper's hello. SIGHUP, SIGINT or SIGTERM ends the program at
// once, with 128 + signal, and ends that pkexec: none is left.
TEST(DriverLoad, ASignalWhileThePasswordIsAskedEndsTheProgramAndPkexec)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        // The stand-in starts in the program's environment: $HOME is nobody's folder.
        RealHardwareAsNobody start("echo $$ > \"$HOME/pkexec.pid\"\nexec /bin/sleep 600\n");
        const std::string pidFile = start.User() + "/pkexec.pid";
        Program& program = start.Run();
        ASSERT_TRUE(program.Started());
        pid_t pkexec = 0;
        const auto asked = Clock::now() + kStartUp;
        while (pkexec <= 0 && Clock::now() < asked && program.Running()) {
            std::this_thread::sleep_for(20ms);
            std::ifstream(pidFile) >> pkexec;
        }
        ASSERT_GT(pkexec, 0) << program.Errors();
        // Asking, and asking still.
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(program.Running()) << program.Errors();
        const auto sent = Clock::now();
        program.Signal(signal);
        const std::optional<int> status = program.WaitForEnd(20s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        const bool pkexecLeft = ::kill(pkexec, 0) == 0;
        if (pkexecLeft) ::kill(pkexec, SIGKILL);
        ASSERT_TRUE(status) << "still running 20 s after the signal";
        EXPECT_LT(took, kPrompt);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + signal) << *status << program.Errors();
        EXPECT_FALSE(pkexecLeft);
    }
}

// A folder of the program's that the folder rule refuses is named at start, and
// nothing is written in it, also by the orderly end (TUNEWRIGHT_HOME a shared
// folder: the mode files would be refused on every later run).
TEST(StartUpFolders, ARefusedFolderIsNamedAtStartAndNothingIsWrittenInIt)
{
    TempFolder home;
    const std::string shared = home.File("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    Program program({{"TUNEWRIGHT_HOME", shared}, {"TUNEWRIGHT_MACHINE", "QB5136"}, {"HOME", home.Path()}});
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.WaitForError("tunewright: " + shared + " is writable by others (mode 1777)\n"))
        << program.Errors();
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(60s));
    EXPECT_TRUE(std::filesystem::is_empty(shared));
}
