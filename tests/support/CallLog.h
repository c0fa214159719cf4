#pragma once

#include <mutex>
#include <utility>
#include <vector>

// What a test board was asked to do, in order, readable while workers still
// call it.
template <typename Entry>
class CallLog {
public:
    void Add(Entry entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<Entry> Entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};
