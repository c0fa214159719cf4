#pragma once

#include <cstdint>

class HardwareIo;

// An SMBus host controller. Slave addresses are 8-bit (7-bit address << 1);
// the command is the device's register number. Each operation is one complete
// transaction under the hardware lock.
class SMBus {
public:
    explicit SMBus(HardwareIo* hardwareIo) : m_pHardwareIo(hardwareIo) {}
    virtual ~SMBus() = default;
    SMBus(const SMBus&) = delete;
    SMBus& operator=(const SMBus&) = delete;

    // Read byte data; 0 when the transfer did not complete.
    virtual std::uint8_t ReadByte(std::uint8_t address, std::uint8_t command) = 0;
    // Write byte data.
    virtual bool WriteByte(std::uint8_t address, std::uint8_t command, std::uint8_t value) = 0;
    // Read word data, returning the byte of the second data register.
    virtual std::uint8_t ReadClockByte(std::uint8_t address, std::uint8_t command) = 0;
    // Write word data with the value in the second data register.
    virtual bool WriteClockByte(std::uint8_t address, std::uint8_t command, std::uint8_t value) = 0;

    // Read byte data that also says whether the transfer completed, for callers
    // that must not write a register back after a failed read.
    virtual bool TryReadByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value) = 0;
    // The same for the clock-byte read (value 0 when it did not complete).
    virtual bool TryReadClockByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value) = 0;

    HardwareIo* GetHardwareIo() const { return m_pHardwareIo; }

protected:
    HardwareIo* m_pHardwareIo;
};
