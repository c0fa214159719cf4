#pragma once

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

}  // namespace hw
