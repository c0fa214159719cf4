#pragma once

#include <cstdint>

#include "hw/HardwareLock.h"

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

    // Every read below that did not complete (the device did not acknowledge,
    // the transfer never finished, its set-up did not reach the host) gives 0
    // and counts as a failed chip read of the calling thread: a reading made
    // from it is no reading of the board.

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
    // A read transfer that did not complete: a failed request and a failed read.
    static void CountFailedRead()
    {
        hw::CountFailedChipRequest();
        hw::CountFailedChipRead();
    }

    HardwareIo* m_pHardwareIo;
};
