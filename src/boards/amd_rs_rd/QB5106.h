#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Board model 5106: RS785G with SB750 and an F71889F. The CPU phases and
// their LEDs are driven by the controller at SMBus 0x30 (registers 0x10 and
// 0x11); the BIOS setup-item map is never reported; board version 0.
class QB5106 final : public amd_rs_rd::RsRdBoard {
public:
    explicit QB5106(HardwareIo* pHardwareIo);

    int GetCpuPhaseMode() override;
    void SetCpuPhaseMode(int nMode) override;
    int GetCpuPhaseCount() override;
    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
};
