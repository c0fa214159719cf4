#include "platform/driver/linux/HelperDriverHost.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>

#include "platform/driver/ControlCodes.h"

extern char** environ;

#ifndef TUNEWRIGHT_HELPER_INSTALL_PATH
#define TUNEWRIGHT_HELPER_INSTALL_PATH "/usr/local/libexec/tunewright/tunewright-driver"
#endif

namespace platform::driver::linux_backend {

namespace {

constexpr char kHelperName[] = "tunewright-driver";
constexpr Handle kDeviceHandle = 3;
constexpr std::size_t kKeptLines = 200;

// The process whose hello is awaited (-1: none). Read by signal handlers.
std::atomic<pid_t> g_awaited{-1};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// Whether pid has ended (and is reaped) within ms.
bool EndsWithin(pid_t pid, int ms)
{
    const timespec pause{0, 2'000'000};
    for (int waited = 0; waited <= ms; waited += 2) {
        const pid_t result = ::waitpid(pid, nullptr, WNOHANG);
        if (result == pid || (result < 0 && errno == ECHILD)) return true;
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// The program's own folder (where a build tree has the helper beside it).
std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    std::string folder = path;
    folder.resize(folder.find_last_of('/') + 1);
    return folder;
}

// "5 s", "0.3 s".
std::string BoundText(std::chrono::milliseconds bound)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(bound.count()) / 1000.0);
    return text;
}

std::string EndingText(int status, bool throughPkexec)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "the driver helper died (signal " + std::to_string(signal) + ", " + ::strsignal(signal) + ")";
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // pkexec's own statuses: 126 the user dismissed the dialog, 127 not authorised.
    if (throughPkexec && code == 126) return "the authentication was cancelled";
    if (throughPkexec && code == 127)
        return "the authentication was refused, or no authentication agent could ask for it (pkexec)";
    return "the driver helper ended with status " + std::to_string(code);
}

}  // namespace

bool EndAwaitedHelper()
{
    const pid_t pid = g_awaited.load();
    if (pid <= 0) return false;
    const int saved = errno;
    // pkexec runs as this user until it has started the helper as root; the
    // helper then ends with its channel, when this process does.
    if (::kill(pid, SIGTERM) == 0 && !EndsWithin(pid, 500) && ::kill(pid, SIGKILL) == 0) EndsWithin(pid, 1000);
    errno = saved;
    return true;
}

std::string DefaultHelperPath()
{
    const std::string beside = ProgramFolder() + kHelperName;
    if (!ProgramFolder().empty() && ::access(beside.c_str(), X_OK) == 0) return beside;
    return TUNEWRIGHT_HELPER_INSTALL_PATH;
}

HelperLaunch RealHardwareLaunch()
{
    return HelperLaunch{DefaultHelperPath(), {}, ::geteuid() == 0};
}

HelperDriverHost::HelperDriverHost(HelperLaunch launch, FatalHandler fatal)
    : LinuxHostBase(fatal), m_launch(std::move(launch))
{
}

HelperDriverHost::~HelperDriverHost() { Stop(); }

channel::HelloStatus HelperDriverHost::Status() const
{
    std::lock_guard lock(m_stateMutex);
    return m_status;
}

std::string HelperDriverHost::LoadFailure() const
{
    std::lock_guard lock(m_stateMutex);
    return m_failure;
}

void HelperDriverHost::SetLostHandler(std::function<void(const std::string& text)> handler)
{
    std::lock_guard lock(m_stateMutex);
    m_lostHandler = std::move(handler);
}

void HelperDriverHost::SetAnswerBound(std::chrono::milliseconds bound) { m_answerBoundMs = bound.count(); }

void HelperDriverHost::SetOnLossFound(std::function<void()> found)
{
    std::lock_guard lock(m_stateMutex);
    m_onLossFound = std::move(found);
}

std::vector<std::string> HelperDriverHost::HelperMessages() const
{
    std::lock_guard lock(m_messagesMutex);
    return m_messages;
}

std::string HelperDriverHost::Ending() const
{
    std::lock_guard lock(m_stateMutex);
    return m_reaped ? m_ending : std::string();
}

void HelperDriverHost::Fail(channel::HelloStatus status, std::string reason)
{
    std::lock_guard lock(m_stateMutex);
    m_status = status;
    m_failure = std::move(reason);
}

bool HelperDriverHost::Spawn(int channelEnd, int errorEnd)
{
    const bool throughPkexec = !m_launch.asRoot;
    std::vector<std::string> words;
    if (throughPkexec) words.emplace_back("pkexec");
    words.push_back(m_launch.helperPath);
    words.insert(words.end(), m_launch.arguments.begin(), m_launch.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The channel is the helper's standard input (pkexec closes every other
    // descriptor); what it writes comes back through one pipe.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channelEnd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorEnd, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Root's helper gets a process group of its own: what the terminal sends the
    // program's job (an interrupt, a stop, the hang-up of a group left without
    // its shell) reaches the program, which ends the helper through its channel,
    // never the helper in the middle of a request. pkexec stays in the program's
    // group, since it may ask for the password on the terminal.
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (!throughPkexec) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = -1;
    const int result = throughPkexec
                           ? ::posix_spawnp(&pid, "pkexec", &actions, &attributes, argv.data(), environ)
                           : ::posix_spawn(&pid, m_launch.helperPath.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result == 0) {
        m_pid = pid;
        return true;
    }
    if (throughPkexec && result == ENOENT)
        Fail(channel::HelloStatus::HardwareFailed,
             "pkexec was not found: it starts the driver helper as root (install polkit's pkexec, or start "
             "Tunewright as root)");
    else
        Fail(channel::HelloStatus::HardwareFailed, "cannot start " + std::string(throughPkexec ? "pkexec" : m_launch.helperPath) +
                                                      ": " + std::strerror(result));
    return false;
}

void HelperDriverHost::Drain(int fd)
{
    std::string pending;
    char buffer[4096];
    auto keep = [this](const std::string& line) {
        std::cerr << line << '\n';
        std::lock_guard lock(m_messagesMutex);
        if (m_messages.size() == kKeptLines) m_messages.erase(m_messages.begin());
        m_messages.push_back(line);
    };
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 100);
        if (polled == 0 && m_stopDrain.load()) break;
        if (polled <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 && m_awaitingHello.load()) {
            // A signal may end the process at once while start-up waits for
            // the hello: it is to find this reader still running, not ended
            // and never joined.
            ::usleep(10000);
            continue;
        }
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            keep(pending.substr(0, end));
    }
    if (!pending.empty()) keep(pending);
    ::close(fd);
}

void HelperDriverHost::JoinDrain()
{
    std::lock_guard lock(m_drainMutex);
    if (m_drain.joinable()) m_drain.join();
}

std::string HelperDriverHost::WithLastWords(std::string ending)
{
    {
        // Its words are all there once it has ended.
        std::lock_guard lock(m_stateMutex);
        if (!m_reaped) return ending;
    }
    JoinDrain();
    for (const std::string& line : HelperMessages())
        if (!line.empty()) return ending + ": " + line;
    return ending;
}

std::string HelperDriverHost::Reap(int waitMs)
{
    std::lock_guard lock(m_stateMutex);
    if (m_reaped || m_pid <= 0) return m_ending;
    int status = 0;
    pid_t result = 0;
    if (waitMs < 0) {
        do result = ::waitpid(m_pid, &status, 0);
        while (result < 0 && errno == EINTR);
    } else {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while ((result = ::waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            ::usleep(2000);
    }
    if (result != m_pid) return "the driver helper stopped answering";
    m_reaped = true;
    m_ending = EndingText(status, !m_launch.asRoot);
    return m_ending;
}

bool HelperDriverHost::Start()
{
    std::lock_guard channelLock(m_mutex);
    {
        std::lock_guard lock(m_stateMutex);
        if (m_started) return m_status == channel::HelloStatus::Ready;
        m_started = true;
    }
    int channelEnds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channelEnds) != 0) {
        Fail(channel::HelloStatus::HardwareFailed, std::string("cannot make the driver channel: ") + std::strerror(errno));
        return false;
    }
    int errorEnds[2];
    if (::pipe2(errorEnds, O_CLOEXEC) != 0) {
        Fail(channel::HelloStatus::HardwareFailed, std::string("cannot make the driver channel: ") + std::strerror(errno));
        ::close(channelEnds[0]);
        ::close(channelEnds[1]);
        return false;
    }
    const bool spawned = Spawn(channelEnds[1], errorEnds[1]);
    ::close(channelEnds[1]);
    ::close(errorEnds[1]);
    if (!spawned) {
        ::close(channelEnds[0]);
        ::close(errorEnds[0]);
        return false;
    }
    m_channel = channelEnds[0];
    {
        std::lock_guard lock(m_drainMutex);
        m_drain = std::thread(&HelperDriverHost::Drain, this, errorEnds[0]);
    }

    channel::HelloStatus status = channel::HelloStatus::HardwareFailed;
    std::string detail;
    // Root's helper says its hello within the hello bound. pkexec may first
    // wait for the user's password, for as long as the user likes; once the
    // hello's first bytes came, the rest of it comes within the bound. The
    // wait comes back every 100 ms: a runtime that holds a signal back while a
    // call blocks (a thread sanitizer's) then lets its handler run.
    using Clock = std::chrono::steady_clock;
    const std::optional<Clock::time_point> helloBy =
        m_launch.asRoot ? std::optional<Clock::time_point>(Clock::now() + m_launch.helloBound) : std::nullopt;
    m_awaitingHello = true;
    g_awaited = m_pid;
    channel::Exchanged hello = channel::Exchanged::Silent;
    for (;;) {
        int wait = 100;
        if (helloBy) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*helloBy - Clock::now()).count();
            if (left <= 0) break;
            wait = static_cast<int>(std::min<long long>(left, wait));
        }
        pollfd ready{m_channel, POLLIN, 0};
        const int polled = ::poll(&ready, 1, wait);
        if (polled > 0 || (polled < 0 && errno != EINTR)) {
            hello = channel::ReceiveHello(m_channel, status, detail,
                                          helloBy ? *helloBy : Clock::now() + m_launch.helloBound);
            break;
        }
    }
    g_awaited = -1;
    m_awaitingHello = false;
    if (hello == channel::Exchanged::Answered && status == channel::HelloStatus::Ready) {
        Fail(status, {});
        return true;
    }
    ::close(m_channel);
    m_channel = -1;
    if (hello == channel::Exchanged::Silent) {
        // Given up: it has served nothing, and goes now.
        m_silent = true;
        EndHelper(false);
        Fail(channel::HelloStatus::HardwareFailed,
             "the driver helper stopped answering: no hello within " + BoundText(m_launch.helloBound));
        return false;
    }
    // The helper said why (it ends then), or it ended without a word; one
    // that does not end with its channel within the bound is given up.
    const bool said = hello == channel::Exchanged::Answered && !detail.empty();
    const std::string ending = WithLastWords(Reap(static_cast<int>(m_launch.helloBound.count())));
    bool ended = false;
    {
        std::lock_guard lock(m_stateMutex);
        ended = m_reaped;
    }
    if (!ended) {
        m_silent = true;
        EndHelper(false);
    }
    if (said) Fail(status, detail);
    else Fail(channel::HelloStatus::HardwareFailed, ending);
    return false;
}

void HelperDriverHost::Lose()
{
    // A helper that stopped answering will not end while it is stopped.
    const std::string how = WithLastWords(Reap(m_silent ? 0 : 1000));
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_lost) return;
        m_lost = true;
        m_failure = how;
        handler = m_lostHandler;
    }
    const std::string text =
        "The driver has stopped (" + how + "):\nnothing can be read from or written to the hardware any more.";
    std::cerr << "tunewright: " << text << '\n';
    if (handler) handler(text);
}

Handle HelperDriverHost::Open(const std::string& devicePath)
{
    if (devicePath != kDevicePath) {
        SetLastError(kErrorFileNotFound);
        return kInvalidHandle;
    }
    if (!Start()) {
        SetLastError(kErrorAccessDenied);
        return kInvalidHandle;
    }
    std::lock_guard lock(m_stateMutex);
    ++m_openCount;
    return kDeviceHandle;
}

bool HelperDriverHost::Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength,
                               void* output, std::uint32_t outputLength, std::uint32_t& bytesReturned)
{
    bytesReturned = 0;
    {
        std::lock_guard lock(m_stateMutex);
        if (device != kDeviceHandle || m_openCount == 0) {
            SetLastError(kErrorInvalidHandle);
            return false;
        }
        if (m_lost) {
            SetLastError(kErrorGenFailure);
            return false;
        }
    }
    bool failed = false;
    bool unanswered = false;
    {
        std::lock_guard lock(m_mutex);
        channel::Answer answer;
        const channel::Exchanged exchanged =
            m_channel >= 0 ? channel::Exchange(m_channel, code, input, inputLength, output, outputLength, answer,
                                               AnswerBound())
                           : channel::Exchanged::Ended;
        if (exchanged == channel::Exchanged::Answered) {
            bytesReturned = answer.returned;
            SetLastError(answer.error);
            return answer.ok;
        }
        // A request that waited while another found the helper silent finds
        // its channel closed: lost as well, told once between them.
        failed = m_channel >= 0 || m_silent;
        unanswered = answer.sent;
        if (exchanged == channel::Exchanged::Silent) {
            // Out of step for good: closed, so that the helper ends when it runs again.
            m_silent = true;
            ::close(m_channel);
            m_channel = -1;
        }
    }
    // The helper has gone, or stopped answering (whatever it did of this
    // request is unknown): the request failed.
    if (failed) {
        std::function<void()> found;
        {
            std::lock_guard lock(m_stateMutex);
            found = m_onLossFound;
        }
        if (found) found();
        Lose();
    }
    // A request the helper had in hand when it went may have been carried out.
    SetLastError(unanswered ? kErrorNoAnswer : kErrorGenFailure);
    return false;
}

bool HelperDriverHost::Lost() const
{
    // Read without the state's lock, which a request that finds the helper
    // gone holds while it waits for the helper's end.
    return m_lost.load();
}

void HelperDriverHost::Close(Handle device)
{
    // The helper keeps running (and holding the instance lock) until Stop.
    std::lock_guard lock(m_stateMutex);
    if (device == kDeviceHandle && m_openCount > 0) --m_openCount;
}

void HelperDriverHost::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_channel >= 0) ::close(m_channel);
        m_channel = -1;
    }
    // The helper ends at the end of its channel, once the request in hand (if
    // any) is done; one that does not is ended.
    EndHelper(true);
    m_stopDrain = true;
    JoinDrain();
}

void HelperDriverHost::EndHelper(bool served)
{
    pid_t pid = -1;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_reaped || m_pid <= 0 || m_endAsked) return;
        m_endAsked = true;
        pid = m_pid;
    }
    const int bound = static_cast<int>(AnswerBound().count());
    // What has served nothing has nothing in hand to finish.
    if (!served && ::kill(pid, SIGKILL) == 0) {
        Reap(-1);
        return;
    }
    // Stopped, it runs again (a helper that pkexec made root takes this signal
    // from its own session), meets its closed channel and ends.
    ::kill(pid, SIGCONT);
    Reap(bound);
    {
        std::lock_guard lock(m_stateMutex);
        if (m_reaped) return;
    }
    if (::kill(pid, SIGKILL) == 0) Reap(-1);
}

}  // namespace platform::driver::linux_backend
