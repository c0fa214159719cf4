#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5138, variant 1: RX781 (board version 1, BIOS "V2.") or RX780
// (version 0) with SB710; the DRAM voltage is the Super I/O's level 2.
class QB5138_1 final : public amd::AmdBoard {
public:
    explicit QB5138_1(HardwareIo* pHardwareIo);

    int DetectBoardVersion() override;
    std::string GetInfoString(int nIndex) override;
    float GetMonitor3V3() override;
    float GetMonitor5V() override;
    float GetMonitor12V() override;
    // Below 21 degrees the sensor is not trusted: a random 20, 21 or 22.
    int GetCpuTemperature() override;

protected:
    bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high) override;
};
