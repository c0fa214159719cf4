#pragma once

#include <atomic>

namespace boards {

// The value an item on a Super I/O voltage level shows: a read whose level
// lies inside the item's list keeps the value it found, a read whose level
// lies beyond it shows the last value kept (the start value before any).
// A page's worker (the live refresh) and the GUI thread (the texts) both read
// items, so the kept value is atomic.
class KeptLevelValue {
public:
    // What a read shows: value when its level was inside the list (kept for
    // the reads after it), else the last value kept.
    int Read(bool inList, int value)
    {
        if (!inList) return m_value.load();
        m_value.store(value);
        return value;
    }
    int Get() const { return m_value.load(); }
    void Set(int value) { m_value.store(value); }

private:
    std::atomic<int> m_value{0};
};

}  // namespace boards
