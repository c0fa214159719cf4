#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/Trace.h"

namespace sim {

// Requests the machine is told to fail: the next N of a kind, or every request
// of a kind whose address lies in a range (ports, PCI addresses, physical
// addresses or MSR indices, by kind); or, as one fault, every write that would
// change a chip's state while reads go on working: PCI, memory and MSR writes,
// port writes other than those that only select a register or drive an SMBus
// host, and SMBus write transfers (not acknowledged); or a device on the SMBus
// gone silent: no transfer to its slave address is acknowledged, reads or
// writes, while the host controllers' own ports go on working.
// Every call takes the machine's request lock, so a fault set or cleared from
// any thread (a test's, while a page's worker talks to the machine) falls
// between two requests, never inside one.
class Faults {
public:
    explicit Faults(std::recursive_mutex& machineLock) : m_lock(machineLock) {}
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;

    void FailNext(RequestKind kind, std::uint32_t count)
    {
        std::lock_guard hold(m_lock);
        m_next[Index(kind)] += count;
    }
    void FailRange(RequestKind kind, std::uint64_t first, std::uint64_t last)
    {
        std::lock_guard hold(m_lock);
        m_ranges.push_back({kind, first, last});
    }
    void FailChipWrites(bool fail = true)
    {
        std::lock_guard hold(m_lock);
        m_chipWrites = fail;
    }
    bool ChipWritesFail() const
    {
        std::lock_guard hold(m_lock);
        return m_chipWrites;
    }
    // The slave (8-bit address; the read bit ignored) goes silent, or answers again.
    void SilenceSlave(std::uint8_t address, bool silent = true)
    {
        std::lock_guard hold(m_lock);
        m_silentSlaves[(address & 0xFE) >> 1] = silent;
    }
    bool SlaveSilent(std::uint8_t address) const
    {
        std::lock_guard hold(m_lock);
        return m_silentSlaves[(address & 0xFE) >> 1];
    }
    void Clear()
    {
        std::lock_guard hold(m_lock);
        m_next.fill(0);
        m_ranges.clear();
        m_chipWrites = false;
        m_silentSlaves.fill(false);
    }
    // True when this request must fail (consumes one "next" fault).
    bool ShouldFail(RequestKind kind, std::uint64_t address)
    {
        std::lock_guard hold(m_lock);
        if (m_next[Index(kind)] > 0) {
            --m_next[Index(kind)];
            return true;
        }
        for (const Range& r : m_ranges)
            if (r.kind == kind && address >= r.first && address <= r.last) return true;
        return false;
    }

private:
    struct Range {
        RequestKind kind;
        std::uint64_t first;
        std::uint64_t last;
    };
    static std::size_t Index(RequestKind kind) { return static_cast<std::size_t>(kind); }
    std::recursive_mutex& m_lock;
    std::array<std::uint32_t, kRequestKinds> m_next{};
    std::vector<Range> m_ranges;
    bool m_chipWrites = false;
    std::array<bool, 128> m_silentSlaves{};
};

}  // namespace sim
