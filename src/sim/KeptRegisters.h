#pragma once

#include <cstdint>
#include <vector>

namespace sim {

// A chip that keeps what the program sets in it for as long as the computer
// runs: a clock generator's PLL, a voltage chip's codes, a Super I/O's GPIO
// latches and fan duties. A program that ends and starts again meets them as
// it left them; only a restart of the computer brings back their power-on
// values. The machine saves these registers in its state folder and puts them
// back when it is built again.
//
// Only registers the program wrote are kept: measured values (temperatures,
// tachometer counts, conversions) stay whatever the model makes them.
class KeptRegisters {
public:
    struct Register {
        std::uint32_t address = 0;  // the chip's own numbering
        std::uint64_t value = 0;
        bool operator==(const Register&) const = default;
    };

    virtual ~KeptRegisters() = default;

    // The registers the program has set since power-on, by ascending address.
    virtual std::vector<Register> SetRegisters() const = 0;
    // Whether a saved register can be put back: a register the program may
    // set, with a value that fits it.
    virtual bool CanRestore(const Register& reg) const = 0;
    // Puts a register back as the program's write left it, with what that
    // write does in the chip (a latch that follows it), but without counting
    // as a request.
    virtual void Restore(const Register& reg) = 0;
    // Moves whenever a register the program set takes another value, so the
    // machine knows when to save.
    virtual std::uint64_t Changes() const { return m_changes; }

protected:
    void CountChange() { ++m_changes; }

private:
    std::uint64_t m_changes = 0;
};

// The bytes of a register file that the program has written: a helper for
// chips made of byte registers.
class WrittenBytes {
public:
    explicit WrittenBytes(std::size_t size = 256) : m_written(size, false) {}
    // Notes a write of value over the stored byte; true when it changes the
    // byte (a write of the value a byte holds changes nothing to keep).
    bool Note(std::size_t index, std::uint8_t stored, std::uint8_t value)
    {
        if (index >= m_written.size()) return false;
        m_written[index] = true;
        return stored != value;
    }
    bool Written(std::size_t index) const { return index < m_written.size() && m_written[index]; }
    std::size_t Size() const { return m_written.size(); }
    // The written bytes of bytes (by index), as registers.
    template <class Bytes>
    std::vector<KeptRegisters::Register> Registers(const Bytes& bytes) const
    {
        std::vector<KeptRegisters::Register> registers;
        for (std::size_t i = 0; i < m_written.size(); ++i)
            if (m_written[i]) registers.push_back({static_cast<std::uint32_t>(i), bytes[i]});
        return registers;
    }

private:
    std::vector<bool> m_written;
};

}  // namespace sim
