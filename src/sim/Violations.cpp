/*
 * Gathers flagged protocol violations under one mutex and passes each to an optional listener;
 * IndexDataWatch flags an index/data access that another thread interleaves.
 */
#include "sim/Violations.h"

#include "sim/Trace.h"

namespace sim {

void Violations::Flag(std::string what)
{
    Listener listener;
    {
        std::lock_guard lock(m_mutex);
        m_list.push_back(what);
        // The listener is copied under the lock and called after release, so a listener that calls
        // Flag or List cannot deadlock on the mutex.
        listener = m_listener;
    }
    if (listener) listener(what);
}

void Violations::SetListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

std::vector<std::string> Violations::List() const
{
    std::lock_guard lock(m_mutex);
    return m_list;
}

bool Violations::Empty() const
{
    std::lock_guard lock(m_mutex);
    return m_list.empty();
}

void Violations::Clear()
{
    std::lock_guard lock(m_mutex);
    m_list.clear();
}

void IndexDataWatch::OnIndex()
{
    const std::uint32_t self = ThreadNumber();
    if (m_owner != 0 && m_owner != self)
        m_violations.Flag(m_name + ": index selected by thread " + std::to_string(self) +
                          " while thread " + std::to_string(m_owner) + " had it selected");
    m_owner = self;
}

void IndexDataWatch::OnData()
{
    const std::uint32_t self = ThreadNumber();
    if (m_owner != 0 && m_owner != self)
        m_violations.Flag(m_name + ": data accessed by thread " + std::to_string(self) +
                          " after thread " + std::to_string(m_owner) + " selected the index");
    // A data access ends the selection, so the next index write by any thread is no violation.
    m_owner = 0;
}

}  // namespace sim
