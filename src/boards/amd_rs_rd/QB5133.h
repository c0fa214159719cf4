#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Board model 5133: RX870 with SB850 (board version 1, "1." in the baseboard
// version text) or RX780 with SB710 (version 2, "2."); version 0 otherwise.
// The version, found afresh at each call, picks the registers of items 0, 1,
// 3 and 8, the 12 V input, the CPU phase control and LED pin, the one-button
// switch input, the windows and the profile mask. It alone writes the HT
// link speed, and it has a slot LED.
class QB5133 final : public amd_rs_rd::RsRdBoard {
public:
    explicit QB5133(HardwareIo* pHardwareIo);

    int DetectBoardVersion() override;
    std::string GetInfoString(int nIndex) override;
    bool IsOCWispButtonOff() override;

    void SetItem6(int nIndex) override;
    // Items 1 and 8 default by the version found now.
    int TableDefaultIndex(int item, bool& found) override;

    void SetBaseClock(int nMHz) override { RecordBaseClock(nMHz, 190); }
    float GetMonitor12V() override;
    int GetCpuPhaseMode() override;
    void SetCpuPhaseMode(int nMode) override;
    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
    void SetSlotLed(bool bOff) override;
    int GetSlotLed() override;
    bool FillProfileMask() override;

protected:
    // Items 0, 1, 3 and 8 on the registers of the version found now.
    amd::ItemRegister ItemRegisterOf(int item) override;
    bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high) override;
};
