#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Board model 5124 (every variant but the "1." boards, which are QB5124_1):
// RS880G, RS785G or RS880P with SB710, SB850 or SB810 by board version, found
// from the baseboard version text and seven Super I/O straps. The version
// picks the chipset texts, the controller of items 0 and 1 (0x20 on versions
// 6, 10 and 19, else 0x60), the 5 V divider, the CPU LED pin and the profile mask.
class QB5124 final : public amd_rs_rd::RsRdBoard {
public:
    explicit QB5124(HardwareIo* pHardwareIo);

    int DetectBoardVersion() override;
    std::string GetInfoString(int nIndex) override;
    // BIOS setup items 224 (while the map was found) and 152 hold the clock less 190 MHz.
    void SetBaseClock(int nMHz) override;
    float GetMonitor5V() override;
    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
    bool FillProfileMask() override;
    std::string GetPowerSavingText() override { return "0 %"; }

protected:
    // Items 0 and 1 on the controller of the version found now.
    amd::ItemRegister ItemRegisterOf(int item) override;
    bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high) override;

private:
    amd::GpioPin CpuLedPin();
};
