/*
 * Counts live mode-write holds in one process-wide atomic: each hold owns one CountedHold, which
 * raises the count when made and lowers it when destroyed.
 */
#include "frame/ModeWrites.h"

#include <atomic>

namespace frame {

namespace {

std::atomic<int> g_modeWritesUnderWay{0};

class CountedHold {
public:
    explicit CountedHold(std::atomic<int>& count) : m_count(count) { ++m_count; }
    ~CountedHold() { --m_count; }
    CountedHold(const CountedHold&) = delete;
    CountedHold& operator=(const CountedHold&) = delete;

private:
    std::atomic<int>& m_count;
};

}  // namespace

// Copies of the returned pointer share one CountedHold, so the count moves once per hold taken,
// not per copy.
std::shared_ptr<const void> HoldCounted(std::atomic<int>& count) { return std::make_shared<const CountedHold>(count); }

ModeWritesHold HoldModeWrites() { return HoldCounted(g_modeWritesUnderWay); }

bool ModeWritesUnderWay()
{
    return g_modeWritesUnderWay.load() > 0;
}

}  // namespace frame
