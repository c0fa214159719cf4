#include "frame/Workers.h"

#include <algorithm>

namespace frame {

WorkerThread::WorkerThread(std::string name) : m_name(std::move(name))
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
    if (m_thread.joinable()) m_thread.join();
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this, body = std::move(body)] {
        body(*this);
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
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

bool WorkerThread::SleepFor(std::uint32_t ms)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
    return !m_stop;
}

WorkerRegistry& WorkerRegistry::Instance()
{
    static WorkerRegistry registry;
    return registry;
}

void WorkerRegistry::AddStopOperation(int rank, std::string name, std::function<void()> stop)
{
    std::lock_guard lock(m_mutex);
    for (StopOperation& op : m_stops)
        if (op.name == name) {
            op = {rank, std::move(name), std::move(stop)};
            return;
        }
    m_stops.push_back({rank, std::move(name), std::move(stop)});
    std::stable_sort(m_stops.begin(), m_stops.end(),
                     [](const StopOperation& a, const StopOperation& b) { return a.rank < b.rank; });
}

std::vector<std::string> WorkerRegistry::StopAll()
{
    std::vector<StopOperation> stops;
    {
        std::lock_guard lock(m_mutex);
        stops = m_stops;
    }
    std::vector<std::string> ran;
    for (const StopOperation& op : stops) {
        op.stop();
        ran.push_back(op.name);
    }
    // Stop everything first, then join: workers end in parallel.
    std::vector<WorkerThread*> workers;
    {
        std::lock_guard lock(m_mutex);
        workers = m_workers;
    }
    for (WorkerThread* worker : workers) worker->RequestStop();
    for (WorkerThread* worker : workers) worker->Join();
    return ran;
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
    while (!TryClaim()) {
        if (worker && worker->StopRequested()) return false;
        if (waitMs == 0) std::this_thread::yield();
        else if (worker) worker->SleepFor(waitMs);
        else std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    return true;
}

HardwareBusyFlag& HardwareBusy()
{
    static HardwareBusyFlag flag;
    return flag;
}

}  // namespace frame
