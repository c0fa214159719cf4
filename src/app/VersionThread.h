#pragma once

#include <atomic>
#include <thread>

namespace VersionApplication {

// The version check's thread: created "suspended" (not yet running) with its
// owner, started once by Resume, its body the owner's Execute. The owner's
// destruction waits for a check still under way: a thread is never detached.
class Thread {
public:
    Thread() = default;
    virtual ~Thread() { Wait(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual int Execute() = 0;

    // Starts the thread the first time; does nothing afterwards.
    void Resume()
    {
        if (m_resumed.exchange(true)) return;
        m_thread = std::thread([this] { m_exitCode = Execute(); });
    }
    void Wait()
    {
        if (m_thread.joinable()) m_thread.join();
    }
    bool Resumed() const { return m_resumed; }
    int ExitCode() const { return m_exitCode; }

private:
    std::atomic<bool> m_resumed{false};
    std::atomic<int> m_exitCode{0};
    std::thread m_thread;
};

}  // namespace VersionApplication
