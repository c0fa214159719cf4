#pragma once

#include <array>
#include <cstdint>

#include "hw/smbus/SMBus.h"

// The two SMBus controllers of the NVIDIA MCP chipsets. Their I/O bases come
// from PCI bus 0, device 1, function 1, registers 0x20 and 0x24. Registers of
// each: +0 protocol (writing it starts the transfer), +1 status, +2 slave
// address, +3 command, +4 data. A transfer that does not complete on the first
// controller is repeated once on the second.
class NVidiaSMBus final : public SMBus {
public:
    static constexpr std::uint32_t kPciAddress = 9;  // bus 0, device 1, function 1
    static constexpr std::uint32_t kBaseRegister1 = 0x20;
    static constexpr std::uint32_t kBaseRegister2 = 0x24;
    static constexpr std::uint8_t kReadByteData = 7;
    static constexpr std::uint8_t kWriteByteData = 6;
    static constexpr std::uint8_t kDone = 0x80;

    // One controller: its base and the seven port numbers base+0 to base+6.
    // A controller whose base could not be read, or whose ports would lie
    // outside the I/O space, is absent and fails every transfer without
    // touching a port.
    struct Controller {
        bool present = false;
        int base = 0;
        std::array<int, 7> ports{};
    };

    explicit NVidiaSMBus(HardwareIo* hardwareIo);

    std::uint8_t ReadByte(std::uint8_t address, std::uint8_t command) override;
    bool WriteByte(std::uint8_t address, std::uint8_t command, std::uint8_t value) override;
    // NVIDIA boards have no SMBus clock generator: no access, 0 / false.
    std::uint8_t ReadClockByte(std::uint8_t address, std::uint8_t command) override;
    bool WriteClockByte(std::uint8_t address, std::uint8_t command, std::uint8_t value) override;
    bool TryReadByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value) override;
    bool TryReadClockByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value) override;

    // Polls the status port up to 16 times for exactly 0x80.
    bool WaitDone(int statusPort);
    void ClearStatus() {}

    const Controller& GetController(int index) const { return index == 0 ? m_controller1 : m_controller2; }

private:
    Controller FindController(std::uint32_t reg);
    bool ReadOn(const Controller& controller, std::uint8_t address, std::uint8_t command, std::uint8_t& value);
    bool WriteOn(const Controller& controller, std::uint8_t address, std::uint8_t command, std::uint8_t value);

    Controller m_controller1;
    Controller m_controller2;
};
