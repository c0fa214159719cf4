#include "frame/Workers.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"

namespace frame {

namespace {
bool OnGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
}  // namespace

WorkerThread::WorkerThread(std::string name, Kind kind) : m_name(std::move(name)), m_poll(kind == Kind::Poll)
{
    WorkerRegistry::Instance().Add(this);
}

WorkerThread::~WorkerThread()
{
    StopAndJoin();
    WorkerRegistry::Instance().Remove(this);
}

bool WorkerThread::Start(std::function<void(WorkerThread&)> body)
{
    if (m_running) return false;
    // Nothing a poll would read can be read any more.
    if (m_poll && platform::driver::DriverLost()) return false;
    if (m_thread.joinable()) m_thread.join();
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this, body = std::move(body)] {
        // An exception ends this pass only: it is logged, and what the pass
        // would have shown is never posted. The worker can run again.
        try {
            body(*this);
        } catch (const std::exception& error) {
            qWarning("tunewright: worker %s ended by an exception: %s", m_name.c_str(), error.what());
        } catch (...) {
            qWarning("tunewright: worker %s ended by an exception", m_name.c_str());
        }
        m_running = false;
    });
    return true;
}

void WorkerThread::RequestStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void WorkerThread::Join()
{
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id()) return;
    // A worker waiting for the GUI thread (a question, a file dialog) gives up
    // while the GUI thread waits for it here.
    std::optional<platform::ui::GuiWait> wait;
    if (OnGuiThread()) wait.emplace();
    m_thread.join();
}

namespace {
std::atomic<std::uint32_t> g_longestSleepMs{0};
}  // namespace

void WorkerThread::SetLongestSleep(std::uint32_t ms) { g_longestSleepMs = ms; }

bool WorkerThread::SleepFor(std::uint32_t ms)
{
    if (const std::uint32_t longest = g_longestSleepMs.load(); longest != 0) ms = std::min(ms, longest);
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
    return !m_stop;
}

WorkerRegistry& WorkerRegistry::Instance()
{
    static WorkerRegistry registry;
    return registry;
}

void WorkerRegistry::StopAll()
{
    // Stop everything first, then join: workers end in parallel.
    std::vector<WorkerThread*> workers;
    {
        std::lock_guard lock(m_mutex);
        workers = m_workers;
    }
    for (WorkerThread* worker : workers) worker->RequestStop();
    for (WorkerThread* worker : workers) worker->Join();
}

void WorkerRegistry::StopPolls()
{
    std::lock_guard lock(m_mutex);
    for (WorkerThread* worker : m_workers)
        if (worker->Polls()) worker->RequestStop();
}

std::size_t WorkerRegistry::RunningCount()
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_workers.begin(), m_workers.end(), [](WorkerThread* w) { return w->Running(); }));
}

void WorkerRegistry::Add(WorkerThread* worker)
{
    std::lock_guard lock(m_mutex);
    m_workers.push_back(worker);
}

void WorkerRegistry::Remove(WorkerThread* worker)
{
    std::lock_guard lock(m_mutex);
    m_workers.erase(std::remove(m_workers.begin(), m_workers.end(), worker), m_workers.end());
}

bool HardwareBusyFlag::Claim(std::uint32_t waitMs, WorkerThread* worker)
{
    if (!ClaimWaiting(waitMs, worker)) return false;
    if (worker && !PollGoesOn(*worker)) {
        Release();
        return false;
    }
    return true;
}

bool HardwareBusyFlag::ClaimWaiting(std::uint32_t waitMs, WorkerThread* worker)
{
    if (TryClaim()) return true;
    // A worker holding the flag may be waiting for the GUI thread itself (a
    // question): while the GUI thread waits here, that wait gives up.
    std::optional<platform::ui::GuiWait> guiWaiting;
    if (OnGuiThread()) guiWaiting.emplace();
    while (!TryClaim()) {
        if (worker && worker->StopRequested()) return false;
        if (waitMs == 0) std::this_thread::yield();
        else if (worker) worker->SleepFor(waitMs);
        else std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    return true;
}

bool HardwareBusyFlag::TryClaimFor(WorkerThread& worker)
{
    if (!TryClaim()) return false;
    if (PollGoesOn(worker)) return true;
    Release();
    return false;
}

bool PollGoesOn(WorkerThread& worker)
{
    if (!worker.Polls() || !platform::driver::DriverLost()) return true;
    worker.RequestStop();
    return false;
}

HardwareBusyFlag& HardwareBusy()
{
    static HardwareBusyFlag flag;
    return flag;
}

}  // namespace frame
