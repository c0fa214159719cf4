/*
 * Holds the process-wide chip lock and the counters declared in the header. Chip writes and the
 * half-written-CMOS flag are shared atomics. Failed, unanswered and failed-read counts are
 * thread_local, so each thread compares only its own. RequestsApart snapshots the thread's failed
 * and unanswered counts when built; when the outermost live one ends, it adds the difference to
 * that thread's apart totals.
 */
#include "hw/HardwareLock.h"

#include <atomic>

namespace hw {

std::recursive_mutex& HardwareMutex()
{
    // A function-local static is built once, on first call, so every caller shares the same mutex.
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

std::atomic<std::uint64_t> g_chipWrites{0};
thread_local std::uint64_t t_failedChipRequests = 0;
std::atomic<bool> g_halfWrittenCmos{false};
thread_local std::uint64_t t_failedChipReads = 0;
thread_local std::uint64_t t_unansweredChipRequests = 0;

}  // namespace

std::uint64_t ChipWrites() { return g_chipWrites.load(); }
void CountChipWrite() { ++g_chipWrites; }
std::uint64_t FailedChipRequests() { return t_failedChipRequests; }
void CountFailedChipRequest() { ++t_failedChipRequests; }
void NoteHalfWrittenCmos() { g_halfWrittenCmos = true; }
// The exchange reads and clears in one atomic step, so a note arriving between them is never lost.
bool TakeHalfWrittenCmos() { return g_halfWrittenCmos.exchange(false); }
std::uint64_t FailedChipReads() { return t_failedChipReads; }
void CountFailedChipRead() { ++t_failedChipReads; }
std::uint64_t UnansweredChipRequests() { return t_unansweredChipRequests; }
void CountUnansweredChipRequest() { ++t_unansweredChipRequests; }

namespace {
thread_local std::uint64_t t_failedApart = 0;
thread_local std::uint64_t t_unansweredApart = 0;
thread_local int t_apartDepth = 0;
}  // namespace

RequestsApart::RequestsApart() : m_failedBefore(t_failedChipRequests), m_unansweredBefore(t_unansweredChipRequests)
{
    ++t_apartDepth;
}

RequestsApart::~RequestsApart()
{
    // An inner scope's requests are counted by the outermost only.
    if (--t_apartDepth > 0) return;
    // Example: an outer scope saw 3 failures and an inner one saw 4; two more fail. The outer
    // scope adds 5-3=2, and the inner scope adds nothing.
    t_failedApart += t_failedChipRequests - m_failedBefore;
    t_unansweredApart += t_unansweredChipRequests - m_unansweredBefore;
}

std::uint64_t FailedRequestsApart() { return t_failedApart; }
std::uint64_t UnansweredRequestsApart() { return t_unansweredApart; }

}  // namespace hw
