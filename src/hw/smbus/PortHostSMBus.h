#pragma once

#include <cstdint>

#include "hw/smbus/SMBus.h"

// The host controller found at a fixed I/O base on Intel ICH/PCH and AMD
// SB7xx south bridges: status +0, control +2, command +3, slave address +4,
// data 0 +5, data 1 +6. The two differ only in their base and in the exact
// status value that means "done".
class PortHostSMBus : public SMBus {
public:
    static constexpr std::uint8_t kStatus = 0;
    static constexpr std::uint8_t kControl = 2;
    static constexpr std::uint8_t kCommand = 3;
    static constexpr std::uint8_t kAddress = 4;
    static constexpr std::uint8_t kData0 = 5;
    static constexpr std::uint8_t kData1 = 6;
    static constexpr std::uint8_t kStartByteData = 0x48;
    static constexpr std::uint8_t kStartWordData = 0x4C;

    std::uint8_t ReadByte(std::uint8_t address, std::uint8_t command) override;
    bool WriteByte(std::uint8_t address, std::uint8_t command, std::uint8_t value) override;
    std::uint8_t ReadClockByte(std::uint8_t address, std::uint8_t command) override;
    bool WriteClockByte(std::uint8_t address, std::uint8_t command, std::uint8_t value) override;
    bool TryReadByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value) override;
    bool TryReadClockByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value) override;

    // Polls the status up to 16 times (sleeping 0, 1, ... 15 ms between polls)
    // for the exact "done" value.
    bool WaitDone();
    // Clears the status (write-1-to-clear) in at most five rounds.
    void ClearStatus();

    std::uint16_t Base() const { return m_base; }

protected:
    PortHostSMBus(HardwareIo* hardwareIo, std::uint16_t base, std::uint8_t doneStatus);

private:
    bool Read(std::uint8_t address, std::uint8_t command, std::uint8_t control, std::uint8_t dataRegister,
              std::uint8_t& value);
    bool Write(std::uint8_t address, std::uint8_t command, std::uint8_t control, std::uint8_t dataRegister,
               std::uint8_t value);
    std::uint8_t In(std::uint8_t offset);
    void Out(std::uint8_t offset, std::uint8_t value);
    bool TryOut(std::uint8_t offset, std::uint8_t value);

    const std::uint16_t m_base;
    const std::uint8_t m_doneStatus;
};

// Intel ICH/PCH SMBus host at I/O 0x400; done reads 0x42 (INUSE | INTR).
class IntelSMBus final : public PortHostSMBus {
public:
    static constexpr std::uint16_t kBase = 0x400;
    static constexpr std::uint8_t kDone = 0x42;
    explicit IntelSMBus(HardwareIo* hardwareIo);
};

// AMD (ATI) SB7xx SMBus host at I/O 0xB00; done reads 0x02.
class ATISMBus final : public PortHostSMBus {
public:
    static constexpr std::uint16_t kBase = 0xB00;
    static constexpr std::uint8_t kDone = 0x02;
    explicit ATISMBus(HardwareIo* hardwareIo);
};
