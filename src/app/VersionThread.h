#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace VersionApplication {

// The version check's thread: created "suspended" (not yet running) with its
// owner, started once by Resume, its body the owner's Execute. A body may wait
// for its owner's go-ahead (WaitForGo) and must end soon after a stop request.
// The owner's destruction stops and waits for a check still under way: a thread
// is never detached.
class Thread {
public:
    Thread() = default;
    virtual ~Thread()
    {
        RequestStop();
        Wait();
    }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual int Execute() = 0;

    // Starts the thread the first time; does nothing afterwards.
    void Resume()
    {
        if (m_resumed.exchange(true)) return;
        m_thread = std::thread([this] {
            // The body handles its own failures; nothing may end the thread unseen.
            try {
                m_exitCode = Execute();
            } catch (...) {
                m_exitCode = 0;
            }
        });
    }
    void Wait()
    {
        if (m_thread.joinable()) m_thread.join();
    }
    bool Resumed() const { return m_resumed; }
    int ExitCode() const { return m_exitCode; }

    // Lets a body waiting in WaitForGo go on.
    void Go()
    {
        std::lock_guard lock(m_mutex);
        m_go = true;
        m_wake.notify_all();
    }
    // Asks the body to end at its next step; wakes WaitForGo.
    void RequestStop()
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    bool StopRequested() const { return m_stop; }

protected:
    // Waits for Go or a stop request; true for Go.
    bool WaitForGo()
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_go || m_stop; });
        return !m_stop;
    }

private:
    std::atomic<bool> m_resumed{false};
    std::atomic<int> m_exitCode{0};
    std::atomic<bool> m_stop{false};
    bool m_go = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

}  // namespace VersionApplication
