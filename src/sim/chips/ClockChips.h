#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/Machine.h"
#include "sim/SmbusBus.h"

namespace sim {

// A clock generator on the SMBus (ICS/Realtek parts at 0xD2). These chips
// speak block transfers only: a block write is the command (first byte
// register), a count byte, then the data bytes; a block read returns the
// chip's byte count and then the bytes from the command on. A word-data
// transfer looks the same on the wire: its low byte is the count byte and its
// high byte the register byte. Byte-data transfers are not acknowledged.
class ClockChipDevice final : public RegisterFileDevice {
public:
    explicit ClockChipDevice(std::vector<std::uint8_t> registers = {}, std::uint8_t byteCount = 0x20);

    bool WriteByteData(std::uint8_t command, std::uint8_t value) override;
    bool ReadByteData(std::uint8_t command, std::uint8_t& value) override;
    bool WriteWordData(std::uint8_t command, std::uint16_t value) override;
    bool ReadWordData(std::uint8_t command, std::uint16_t& value) override;
    bool WriteBlock(std::uint8_t command, const std::vector<std::uint8_t>& data) override;
    bool ReadBlock(std::uint8_t command, std::vector<std::uint8_t>& data) override;

    // The count bytes of the block writes, in order.
    const std::vector<std::uint8_t>& WriteCounts() const { return m_writeCounts; }

private:
    std::uint8_t m_byteCount;
    std::vector<std::uint8_t> m_writeCounts;
};

// Attaches a clock chip with the given register image at 0xD2.
std::shared_ptr<ClockChipDevice> AttachClockChip(Machine& machine, std::vector<std::uint8_t> registers,
                                                 std::uint8_t address = 0xD2);

// The NVIDIA chipset registers that hold the clock PLL word (at +8). Every
// write is logged with the time it arrived, so a ramp can be checked step by
// step. Written bytes are kept across program runs.
class NvidiaPllRegion final : public MemoryRegion, public KeptRegisters {
public:
    static constexpr std::uint32_t kWordOffset = 8;
    struct WordWrite {
        std::uint32_t word;
        std::uint64_t timeMicros;
    };

    explicit NvidiaPllRegion(std::uint32_t initialWord);
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool Read(std::uint64_t offset, std::uint8_t* data, std::uint32_t length) override;
    bool Write(std::uint64_t offset, const std::uint8_t* data, std::uint32_t length) override;

    std::uint32_t Word() const;
    void SetWord(std::uint32_t word);
    const std::vector<WordWrite>& Writes() const { return m_writes; }

    std::vector<Register> SetRegisters() const override { return m_written.Registers(m_bytes); }
    bool CanRestore(const Register& reg) const override { return reg.address < m_bytes.size() && reg.value <= 0xFF; }
    void Restore(const Register& reg) override;

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<WordWrite> m_writes;
    WrittenBytes m_written{0x100};
};

// Maps the PLL region at mmioBase and publishes the base in PCI 0:1.1 register 0x80.
std::shared_ptr<NvidiaPllRegion> AttachNvidiaPll(Machine& machine, std::uint32_t mmioBase, std::uint32_t initialWord);

}  // namespace sim
