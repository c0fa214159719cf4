#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace frame {

// A page's worker thread: stoppable at every loop turn, with sleeps that a stop
// request interrupts. Joined on the GUI thread, it cannot dead-lock on a
// question it is waiting to ask there: that wait gives up (Cancel/No). Every worker is known to the process-wide registry, so
// shut-down can stop and join all of them, whichever page started them. A
// worker is joined, never detached.
//
// A worker is a poll when it reads the board on its own, pass after pass or
// once at a page's set-up, never for a user's action. From the driver's loss
// on no poll touches the board: a poll starts no run, and it takes no turn
// with the hardware (HardwareBusyFlag::Claim, TryClaimFor): the loss is looked
// for once the flag is held, so that a loss a request of another turn has
// found (before it is told to the window) is seen before the poll reads
// anything, and the poll is then asked to stop. Once the loss is told, every
// poll is asked to stop (WorkerRegistry::StopPolls).
class WorkerThread {
public:
    enum class Kind { Action, Poll };
    explicit WorkerThread(std::string name = {}, Kind kind = Kind::Action);
    ~WorkerThread();  // requests stop and joins
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts body on a new thread (joins a finished previous run first). An
    // exception out of body ends that run only: it is logged, and the worker
    // can be started again.
    // False when a run is still going.
    bool Start(std::function<void(WorkerThread&)> body);
    void RequestStop();
    void Join();
    void StopAndJoin()
    {
        RequestStop();
        Join();
    }
    bool StopRequested() const { return m_stop.load(); }
    bool Running() const { return m_running.load(); }
    // Sleeps ms or until a stop request; false when stopped.
    bool SleepFor(std::uint32_t ms);
    // Caps every worker's sleep (0: no cap), so a test sees many passes of
    // workers whose periods are a second or more.
    static void SetLongestSleep(std::uint32_t ms);
    const std::string& Name() const { return m_name; }
    // A worker made before its kind is known (one of an array) becomes a poll.
    void MakePoll() { m_poll = true; }
    bool Polls() const { return m_poll.load(); }

private:
    std::string m_name;
    std::atomic<bool> m_poll{false};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

// Every live worker, for shut-down. Workers are created and destroyed on the
// GUI thread (by their pages), which is also where StopAll runs.
class WorkerRegistry {
public:
    static WorkerRegistry& Instance();

    // Asks every worker to stop, then joins them all.
    void StopAll();
    // Asks every poll to stop (the driver is lost); joins none.
    void StopPolls();
    std::size_t RunningCount();

    void Add(WorkerThread* worker);
    void Remove(WorkerThread* worker);

private:
    std::mutex m_mutex;
    std::vector<WorkerThread*> m_workers;
};

// The application's hardware-busy flag. Testing and claiming is one atomic step.
// The flag knows the thread that claimed it, so that a thread already holding
// it (the GUI thread in a page's set-up) takes a further turn within its own.
class HardwareBusyFlag {
public:
    bool IsBusy() const { return m_busy.load(); }
    // Sets the flag for no particular holder (true), or clears it (false).
    void Set(bool busy)
    {
        m_holder.store(std::thread::id());
        m_busy.store(busy);
    }
    // Claims the flag when it is clear; false when another holder has it, or
    // when it is kept for another thread.
    bool TryClaim()
    {
        const std::thread::id keptFor = m_keptFor.load();
        if (keptFor != std::thread::id() && keptFor != std::this_thread::get_id()) return false;
        if (m_busy.exchange(true)) return false;
        m_holder.store(std::this_thread::get_id());
        return true;
    }
    // Waits (waitMs between looks, a yield for 0) until the flag is claimed, or
    // until worker is asked to stop (false, flag not claimed). The GUI thread
    // waiting here lets a worker's question to it give up (platform::ui::GuiWait).
    // A poll is refused once the driver is lost (see WorkerThread).
    bool Claim(std::uint32_t waitMs, WorkerThread* worker = nullptr);
    // TryClaim for a worker: a poll is refused once the driver is lost.
    bool TryClaimFor(WorkerThread& worker);
    void Release()
    {
        m_holder.store(std::thread::id());
        m_busy.store(false);
    }
    // True while the calling thread is the one that claimed the flag.
    bool HeldByThisThread() const { return m_busy.load() && m_holder.load() == std::this_thread::get_id(); }
    // Keeps the flag for the calling thread (the GUI thread with a click
    // waiting): once the holder lets go, no other thread claims it until the
    // keeper has claimed it or gives it up (KeepFor(false)).
    void KeepFor(bool keep) { m_keptFor.store(keep ? std::this_thread::get_id() : std::thread::id()); }

private:
    bool ClaimWaiting(std::uint32_t waitMs, WorkerThread* worker);

    std::atomic<bool> m_busy{false};
    std::atomic<std::thread::id> m_holder{};
    std::atomic<std::thread::id> m_keptFor{};
};

HardwareBusyFlag& HardwareBusy();

// Whether a poll may read the board now: false from the driver's loss on, and
// then the poll is asked to stop. A poll that reads without a turn of its own
// (beside a write action of its page that holds the flag) asks this first.
bool PollGoesOn(WorkerThread& worker);

// Holds the flag for a scope: claims it in the constructor, releases it when
// claimed. Within a turn of the same thread it is part of that turn (claims
// nothing, releases nothing).
class HardwareTurn {
public:
    HardwareTurn(std::uint32_t waitMs, WorkerThread* worker = nullptr)
        : m_nested(HardwareBusy().HeldByThisThread()), m_claimed(m_nested || HardwareBusy().Claim(waitMs, worker))
    {
    }
    ~HardwareTurn()
    {
        if (m_claimed && !m_nested) HardwareBusy().Release();
    }
    HardwareTurn(const HardwareTurn&) = delete;
    HardwareTurn& operator=(const HardwareTurn&) = delete;
    explicit operator bool() const { return m_claimed; }

private:
    bool m_nested;
    bool m_claimed;
};

}  // namespace frame
