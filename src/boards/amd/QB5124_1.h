#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5124, variant 1: RS760 (board version 1, product "Kelda-3C")
// or RS740 (version 0) with SB710; CPU and DDR phase switches and LEDs, the
// DRAM voltage on the Super I/O's level 2, the HT link speed shown read-only.
class QB5124_1 final : public amd::AmdBoard {
public:
    explicit QB5124_1(HardwareIo* pHardwareIo);

    int DetectBoardVersion() override;
    // BIOS setup items 224 and 152 hold the clock less 190 MHz (224 only while
    // the BIOS's item table was found), then the clock generator is set.
    void SetBaseClock(int nMHz) override;
    std::string GetInfoString(int nIndex) override;
    float GetMonitor5V() override;
    float GetMonitor12V() override;
    std::string GetPowerSavingText() override { return "0 %"; }

protected:
    bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high) override;
};
