#pragma once

#include <cstdint>
#include <vector>

class SMBus;

// The fan controller some boards carry on the SMBus (0x5C): 16-bit
// tachometer counts (high byte first) and duty registers.
class SmbusFanController {
public:
    // Reports "SMBus Occurred Error!" when given no SMBus.
    SmbusFanController(SMBus* smbus, int address);

    std::uint8_t ReadRegister(std::uint8_t reg);
    // 1500000 / count of the pair reg (high), reg + 1 (low); 0 rpm when the
    // high byte is 0x0F, the low byte 0xFF, or both are 0.
    int GetFanSpeed(std::uint8_t reg);
    // Writes duty level 0-2 (255, 191, 127); any other level writes nothing.
    void SetDutyLevel(std::uint8_t reg, int level);

private:
    void InitDutyLevels();

    SMBus* m_pSMBus;
    std::uint8_t m_nAddress;
    std::vector<std::uint8_t> m_vecDutyLevels;
};
