#pragma once

#include <cstdint>
#include <mutex>

// One process-wide recursive lock for chip transactions. Every sequence of
// driver requests that must not interleave with another (one SMBus transfer,
// one CMOS or Super I/O index/data access, one read-modify-write of a register)
// runs inside a HardwareTransaction, held only for that sequence.
namespace hw {

std::recursive_mutex& HardwareMutex();

class HardwareTransaction {
public:
    HardwareTransaction() : m_lock(HardwareMutex()) {}
    HardwareTransaction(const HardwareTransaction&) = delete;
    HardwareTransaction& operator=(const HardwareTransaction&) = delete;

private:
    std::lock_guard<std::recursive_mutex> m_lock;
};

// Runs fn() as one transaction and returns its result.
template <typename Fn>
decltype(auto) AsTransaction(Fn&& fn)
{
    HardwareTransaction transaction;
    return fn();
}

// A process-wide count of the driver calls that change chip state: SMBus
// writes, Super I/O settings (GPIO bits, voltage levels, fan duties), PCI,
// physical-memory and MSR writes. A reading kept for later is good only while
// the count stands still.
std::uint64_t ChipWrites();
void CountChipWrite();

// The chip requests of the calling thread that failed, counted for that thread
// alone: a driver request the driver refused or could not make, an SMBus
// transfer that did not complete. A caller that writes compares the count
// before and after its writes: a change means they did not all land.
std::uint64_t FailedChipRequests();
void CountFailedChipRequest();
// Of those, the reads (a port, PCI register, memory range or MSR the driver
// did not read), for the calling thread: a reading of the board is good only
// while this count stands still. (A read sequence may write to select what it
// reads; such a write refused counts above, not here.)
std::uint64_t FailedChipReads();
void CountFailedChipRead();
// Of those, the requests whose answer never came (the driver lost while it
// had them in hand), for the calling thread: they may have been carried out.
// A write whose requests failed with one of these among them may have landed.
std::uint64_t UnansweredChipRequests();
void CountUnansweredChipRequest();

// Requests whose failure says nothing of the chip writes around them (a
// setter's BIOS record, told apart; an SMBus host's status cleared after a
// transfer that completed): those that fail while a RequestsApart lives are
// counted here too, for the calling thread, and a check of the chip writes
// alone leaves them out.
class RequestsApart {
public:
    RequestsApart();
    ~RequestsApart();
    RequestsApart(const RequestsApart&) = delete;
    RequestsApart& operator=(const RequestsApart&) = delete;

private:
    std::uint64_t m_failedBefore;
    std::uint64_t m_unansweredBefore;
};
std::uint64_t FailedRequestsApart();
std::uint64_t UnansweredRequestsApart();

// A group of CMOS writes the driver cut part-way and could not put back: the
// CMOS may be half written (a byte without its checksum), which the page
// whose write it was tells. Process-wide; TakeHalfWrittenCmos says whether
// one came since it was last asked, and forgets it.
void NoteHalfWrittenCmos();
bool TakeHalfWrittenCmos();

}  // namespace hw
