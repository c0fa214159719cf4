#pragma once

#include "boards/amd/AmdBoard.h"

// Board model 5120, variant 1: RS760G (board version 1 by three GPIO straps)
// or RS780 (version 0) with SB710. Version 1 has the family's one live power
// meter, on four Super I/O monitor channels.
class QB5120_1 final : public amd::AmdBoard {
public:
    explicit QB5120_1(HardwareIo* pHardwareIo);

    // Item 0's nominal voltage: 155000 - 1250 x VID of P-state 0 (MSR 0xC0010064) + 2000.
    int NominalVcore();
    // The item-1 sets: 0 A (VID 12-14), 1 B (VID 24 or an engineering sample),
    // 2 C (VID 33-34), 3 D (any other VID).
    int Item1Set();

    // Board-local list builders on items 0 and 1.
    bool AddItem0Range(int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo, int valueStep);
    bool AddItem1Range(int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo, int valueStep);
    void AddItem0Pair(std::uint8_t code, int value);
    // Codes 80 down to 65 from first, alternately 200 and 300 higher.
    void AddItem0VidRun(int first);

    int DetectBoardVersion() override;
    // BIOS setup item 224 holds the clock less 200 MHz (while the BIOS's item
    // table was found); the clock generator is programmed until it reads back.
    void SetBaseClock(int nMHz) override;
    // Option 63 writes option 62's code.
    void SetItem0(int nIndex) override;
    std::string GetInfoString(int nIndex) override;
    float GetMonitorVcore() override;

    // The power meter (0.0 on board version 0, without touching the hardware).
    double ReadCpuCurrent() override;
    double ReadCpuVoltage() override;
    double ReadInputVoltage() override;
    double ReadInputCurrent() override;
    double GetEfficiency() override;
    double GetPowerSavingPercent() override;

protected:
    bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high) override;
};
