#pragma once

#include <cstddef>
#include <cstdint>

#include "hw/clockgen/ClockGen.h"

class HardwareIo;

// The NVIDIA chipset's own clock PLL: a 32-bit word at the chipset register
// base (PCI 0:1.1 register 0x80) + 8, with a 9-bit value A in bits 0-8 and an
// 8-bit value B in bits 9-16 (bits 17-31 belong to the chipset). A table of
// (A, B) pairs gives the setting of each whole MHz from 200 on; the clock is
// moved in 5 MHz steps 1.5 s apart.
class NVidiaPllClockGen : public ClockGen {
public:
    struct PllRow {
        std::uint16_t a;
        std::uint8_t b;
    };
    static constexpr std::uint32_t kPciAddress = 9;  // bus 0, device 1, function 1
    static constexpr std::uint32_t kMmioBaseRegister = 0x80;
    static constexpr std::uint32_t kPllWordOffset = 8;
    static constexpr int kLowestClock = 200;
    static constexpr int kStepMHz = 5;
    static constexpr std::uint32_t kStepPauseMs = 1500;

    int GetClock() override;
    void SetClock(int mhz) override;
    // Programs the PLL word for one MHz value of the table.
    void WritePllWord(int mhz);

    std::uint32_t MmioBase() const { return m_dwMmioBase; }
    int HighestClock() const { return kLowestClock + static_cast<int>(m_rows) - 1; }

protected:
    NVidiaPllClockGen(HardwareIo* hardwareIo, const PllRow* table, std::size_t rows, bool setsBit31);

private:
    bool ReadPllWord(std::uint32_t& word);

    HardwareIo* m_pHardwareIo;
    std::uint32_t m_dwMmioBase = 0;
    const PllRow* m_table;
    std::size_t m_rows;
    bool m_setsBit31;
};

// MCP61/MCP68: 200-300 MHz; every word written has bit 31 set.
class NVidiaMCP68 final : public NVidiaPllClockGen {
public:
    explicit NVidiaMCP68(HardwareIo* hardwareIo);
};

// MCP72: 200-400 MHz.
class NVidiaMCP72P final : public NVidiaPllClockGen {
public:
    explicit NVidiaMCP72P(HardwareIo* hardwareIo);
};
