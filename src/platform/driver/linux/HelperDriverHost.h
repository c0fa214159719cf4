#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/driver/Channel.h"
#include "platform/driver/linux/LinuxHardware.h"

namespace platform::driver::linux_backend {

// How long a request waits for the helper's whole answer. A request is one
// port, PCI, MSR or memory access (the chips' own sequences and their waits
// are the client's, request by request): microseconds, the largest memory
// read (16 MiB) tens of milliseconds. Five seconds is far above that, even on
// a loaded machine, and short enough that an ending the user asked for still
// comes soon after a helper that stopped answering.
inline constexpr std::chrono::milliseconds kHelperAnswerBound{5000};

// How the driver helper is started.
struct HelperLaunch {
    // The helper executable.
    std::string helperPath;
    // Its arguments (none: the real hardware; the test mode names a simulated machine).
    std::vector<std::string> arguments;
    // Root starts the helper itself; anyone else through pkexec (found on PATH),
    // which asks the desktop's authentication agent as our polkit action says.
    bool asRoot = false;
    // Root's helper says its hello within this; through pkexec the rest of the
    // hello comes within it once its first bytes came. A bound of its own: a
    // shorter wait for the answers (SetAnswerBound) leaves the start-up its time.
    std::chrono::milliseconds helloBound = kHelperAnswerBound;
};

// The helper beside the program in a build tree, else the installed one.
std::string DefaultHelperPath();
// The real hardware's launch: the default helper, started by this process's user.
HelperLaunch RealHardwareLaunch();

// Ends the helper (or pkexec, asking for the password) whose hello this process
// is waiting for, and waits a moment for it to go: for a signal handler that
// ends the process at once while start-up waits. Async-signal-safe. False when
// no hello is awaited.
bool EndAwaitedHelper();

// The driver in its own process. Loading the driver starts the helper (once per
// run: a refused authentication is not asked again) and waits for its hello;
// the device channel then carries each control request over the socket to it.
// The helper holds the instance lock of its chips for as long as it runs, and
// it ends when this object closes its end (or this process ends).
// A helper that ends later, or leaves a request unanswered for the answer
// bound, is lost: it fails every request from then on, and that is told once:
// a line on standard error and the lost handler. No request waits for a lost
// helper that stopped answering; its channel is closed. A helper given up on
// (no hello in time, a request unanswered, no end at its closed channel) is
// ended and waited for before this object goes (Stop), at once when it
// failed its start.
class HelperDriverHost final : public LinuxHostBase, public DeviceChannel {
public:
    explicit HelperDriverHost(HelperLaunch launch, FatalHandler fatal = nullptr);
    ~HelperDriverHost() override;
    HelperDriverHost(const HelperDriverHost&) = delete;
    HelperDriverHost& operator=(const HelperDriverHost&) = delete;

    DriverPlatform Platform() { return DriverPlatform{this, this, this}; }

    // Starts the helper and waits for its hello; later calls return the first
    // outcome. True when it serves. Root's helper says its hello within the
    // launch's hello bound; through pkexec its first bytes may wait for the
    // user's password, the rest comes within the bound. A helper that does not
    // is given up: killed and waited for before Start returns.
    bool Start();
    channel::HelloStatus Status() const;
    // Why the helper does not serve (empty while it does).
    std::string LoadFailure() const override;
    // The helper's process (after Start; -1 before or when it could not start).
    pid_t HelperPid() const { return m_pid; }
    // Whether the helper serves this computer's own chips (not the test mode).
    bool ServesRealHardware() const { return m_launch.arguments.empty(); }
    // Told once, on any thread, when a helper that served has ended.
    void SetLostHandler(std::function<void(const std::string& text)> handler);
    // How long a request sent from now on waits for its answer (at first
    // kHelperAnswerBound). A test shortens it for the wait it is about, once
    // the helper serves.
    void SetAnswerBound(std::chrono::milliseconds bound);
    // Runs in each request that has found the helper gone or silent, before
    // the loss is counted and told (a test holds two such requests there).
    void SetOnLossFound(std::function<void()> found);
    // Closes the channel and waits for the helper to end there, and for its
    // last words: up to the answer bound, then it is killed (EndHelper).
    void Stop();
    // What the helper (and pkexec) wrote on standard error, line by line; it
    // also goes to this process's standard error as it comes.
    std::vector<std::string> HelperMessages() const;
    // How the helper ended, once it has been waited for ("the driver helper
    // ended with status 0", "the driver helper died (signal 9, Killed)");
    // empty before.
    std::string Ending() const;

    Handle Open(const std::string& devicePath) override;
    bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override;
    void Close(Handle device) override;
    // True from before the first failed request after the helper ended.
    bool Lost() const override;

private:
    bool Spawn(int channelEnd, int errorEnd);
    void Drain(int fd);
    void JoinDrain();
    std::string WithLastWords(std::string ending);
    // Waits for the helper to end (up to waitMs; -1: for good) and says how it
    // ended, with the first line it (or pkexec) wrote.
    std::string Reap(int waitMs);
    void Fail(channel::HelloStatus status, std::string reason);
    void Lose();
    // Ends the helper, its channel closed, and waits for it (once). One that
    // has served nothing is killed. One that has served is let run (a stopped
    // one too), so that it ends at its closed channel once the request in hand
    // is done (a request it carries out whole is not cut), and killed if it
    // still runs after the answer bound. A helper that pkexec made root takes
    // no signal from this user but the one that lets it run: it is waited for
    // up to the bound.
    void EndHelper(bool served);
    std::chrono::milliseconds AnswerBound() const { return std::chrono::milliseconds(m_answerBoundMs.load()); }

    HelperLaunch m_launch;
    mutable std::mutex m_mutex;          // the channel: one request at a time
    mutable std::mutex m_stateMutex;     // status, failure, the helper's end
    mutable std::mutex m_messagesMutex;  // the helper's lines
    std::mutex m_drainMutex;
    bool m_started = false;
    channel::HelloStatus m_status = channel::HelloStatus::HardwareFailed;
    std::string m_failure;
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_silent{false};   // a request went unanswered for the bound
    std::atomic<std::int64_t> m_answerBoundMs{kHelperAnswerBound.count()};
    std::function<void(const std::string&)> m_lostHandler;
    std::function<void()> m_onLossFound;
    int m_channel = -1;
    pid_t m_pid = -1;
    bool m_reaped = false;
    bool m_endAsked = false;
    std::string m_ending;
    std::thread m_drain;
    std::atomic<bool> m_stopDrain{false};
    std::atomic<bool> m_awaitingHello{false};
    std::vector<std::string> m_messages;
    int m_openCount = 0;
};

}  // namespace platform::driver::linux_backend
