#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "boards/intel_pch/PchBoard.h"
#include "boards/intel_pwm/DigitalPwmTables.h"

// Family base of the X58 boards. The core voltage is an offset to the CPU's
// own VID on the digital PWM controller at SMBus 0x8C; a power monitor at
// 0xB4 measures CPU and input power, a rail ADC at 0x5A the supply rails and
// the fan controller at 0x5C two more fans. The BIOS operations, the Super I/O
// monitor and its three fans and the rail texts are those of the
// one-voltage-chip frame.
namespace intel_x58 {

struct X58Table {
    std::vector<std::pair<int, const char*>> texts;  // GetInfoString: index -> text, all others empty
    std::vector<intel_pwm::MaskRun> profileMask;     // the CMOS checksum mask of BIOS profiles
    intel_pch::ItemTable items;
};

class X58Board : public intel_pch::PchBoard {
public:
    std::string GetInfoString(int nIndex) override;
    bool IsOCWispSwitchReady() override;

    float GetCpuRatio() override;
    void SetBaseClock(int nMHz) override;
    void SetCpuRatio(int) override {}
    void SetEist(bool) override {}

    bool FillProfileMask() override;
    int WriteBiosProfile(int nProfile, const std::uint8_t* pRecord) override;

    // Monitor and fans.
    float GetMonitor3V3() override;
    int GetSystemFan3Speed() override;
    int GetSystemFan4Speed() override;
    std::string GetSystemFan3SpeedText() override;
    std::string GetSystemFan4SpeedText() override;
    void SetSystemFan3Level(int nLevel) override;
    void SetSystemFan4Level(int nLevel) override;

    // The PWM controller.
    int GetCpuVid() override;
    int GetVcoreOffset() override;
    int GetVcoreCorrection() override { return 0; }
    int GetVcoreDisplayOffset() override;
    void LatchVIDOpen() override {}
    void LatchVIDClose() override {}

    // CPU, DDR, PCH and VTT phases.
    int IsCpuPhaseAuto() override;
    int GetCpuPhaseMode() override;
    void SetCpuPhaseMode(int nMode) override;
    int GetCpuPhaseCount() override;
    std::string GetDdrPhaseModeText(int nMode) override;
    std::string GetPchPhaseModeText(int nMode) override;
    std::string GetVttPhaseModeText(int nMode) override;
    int GetDdrPhaseMode() override;
    int GetPchPhaseMode() override;
    int GetVttPhaseMode() override;
    void SetDdrPhaseMode(int nMode) override;
    void SetPchPhaseMode(int nMode) override;
    void SetVttPhaseMode(int nMode) override;
    int GetDdrPhaseState() override;
    int GetVttPhaseState() override;
    int GetPchPhaseState() override;
    void ApplyPowerSavingMode() override;

    // LEDs (1 = off).
    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
    void SetVttPhaseLed(bool bOff) override;
    int GetVttPhaseLed() override;
    void SetPchPhaseLed(bool bOff) override;
    int GetPchPhaseLed() override;
    void SetDdrPhaseLed(bool bOff) override;
    int GetDdrPhaseLed() override;

    // Power monitor and rails.
    double GetCpuCurrent() override;
    double GetCpuVoltage() override;
    double GetInputVoltage() override;
    double GetInputCurrent() override;
    double GetEfficiency() override;
    double GetPowerSavingPercent() override { return GetEfficiency(); }
    std::string GetCpuPowerText() override;
    double ReadRailAdc(int nChannel) override;

    // Items.
    int GetItem0DefaultIndex() override { return ItemCurrentIndex(0); }
    int GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue) override;

    int VrefShift() const { return m_nVrefShift; }
    int PhaseCount() const { return m_nPhaseCount; }

protected:
    X58Board(HardwareIo* pHardwareIo, X58Table table);

    void SetItemHook(int item, int nIndex) override;
    int ReadItemHook(int item) override;
    int TextShift(int item) override;
    void ItemValueRead(int item, int value) override;

private:
    static intel_pch::PchBoardTable Frame(const X58Table& table);
    std::uint8_t PwmRead(std::uint8_t reg);
    int FanControllerSpeed(std::uint8_t reg);
    void SetRailPhase(int bit, int nMode);
    int RailPhase(int bit);
    void SetLed(int bit, bool bOff);
    int GetLed(int bit);
    double PowerMonitorRead(std::uint8_t reg);

    X58Table m_x58;
    int m_nVrefShift = 0;
    int m_nPhaseCount = 0;
    bool m_bMaskFilled = false;
};

}  // namespace intel_x58

class QB5134 final : public intel_x58::X58Board {
public:
    explicit QB5134(HardwareIo* pHardwareIo);
};
