#pragma once

#include "boards/intel_pwm/DigitalPwmBoard.h"

// Board model 5112, built in two versions told apart by bit 6 of I/O port
// 0x538: version 0x40 and version 0. Version 0 has no power meter, other
// phase tables and texts, and its one-button setting (BIOS item 39) stored
// the other way round.
class QB5112 : public intel_pwm::DigitalPwmBoard {
public:
    explicit QB5112(HardwareIo* pHardwareIo);

    std::uint8_t GetBiosItem(int nItem) override;
    int SetBiosItem(int nItem, int nValue, bool bFixChecksum) override;
    bool HasOCWispSwitch() override;
    bool IsOCWispButtonOff() override;
    std::string GetCpuPhaseModeText(int nMode) override;

protected:
    std::uint8_t FixedPhaseByte(int nMode) override;
    int FullPowerPhases() override;
};
