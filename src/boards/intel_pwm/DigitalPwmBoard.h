#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/BoardBase.h"
#include "boards/intel_pwm/DigitalPwmTables.h"
#include "boards/shared/KeptLevelValue.h"

// Family base of the Intel P55/H57 boards whose CPU core voltage comes from
// a digital PWM controller on the SMBus. Every operation is run from the
// board class's DigitalPwmSpec; the classes override only their quirks.
namespace intel_pwm {

class DigitalPwmBoard : public BoardBase {
public:
    // Debug trace lines ("CPU VID => %ld\n", the VID latch) go to this sink
    // when one is set.
    static void SetDebugSink(std::function<void(const std::string&)> sink);
    static void DebugTrace(const std::string& line);
    // Shows (true) or clears (false) the wait cursor while a power-saving mode
    // is applied; the user interface installs it.
    static void SetWaitCursor(std::function<void(bool busy)> show);

    // Power-rail texts.
    std::string GetRailAdcText(int nChannel) override;
    std::string GetRailCurrentText() override;
    std::string GetRailPowerText(int nChannel) override;
    std::string GetTotalRailPowerText() override;

    // Clocks and ratio.
    float GetCpuRatio() override;
    int GetBaseClock() override;
    int GetCpuClock() override;
    void SetBaseClock(int nMHz) override;
    void SetCpuRatio(int nRatio) override;
    void SetClockGenFlag(bool bFlag) override;

    // Adjustable items (generic forms; the numbered operations forward here).
    int ItemMaxIndex(int item) const;
    std::string ItemOptionText(int item, int nIndex);
    std::string ItemCurrentText(int item);
    int ItemCurrentIndex(int item);
    void SetItem(int item, int nIndex);
    int ReadItemValue(int item);
    const OptionList& ItemList(int item) const;

    TW_BOARD_ITEM_OPS()

    // Monitoring.
    int GetMosfetTemperature(int nChip) override;
    int GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue) override;
    float GetMonitorVcore() override;
    float GetMonitor3V3() override;
    float GetMonitor5V() override;
    float GetMonitor12V() override;
    int GetCpuTemperature() override;
    int GetSystemTemperature() override;
    int GetTemperature3() override;
    int GetCpuFanSpeed() override;
    int GetSystemFan1Speed() override;
    int GetSystemFan2Speed() override;
    int GetSystemFan3Speed() override;
    int GetSystemFan4Speed() override;

    // LED switches.
    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
    void SetVttPhaseLed(bool bOff) override;
    int GetVttPhaseLed() override;
    void SetDdrPhaseLed(bool bOff) override;
    int GetDdrPhaseLed() override;
    void SetPchPhaseLed(bool bOff) override;
    int GetPchPhaseLed() override;
    void SetSlotLed(bool bOff) override;
    int GetSlotLed() override;
    void SetHdLed(bool bOff) override;
    int GetHdLed() override;
    void SetQuickpadSwitch(bool bOn) override;
    int GetQuickpadSwitch() override;

    // Fans.
    void SetCpuFanLevel(int nLevel) override;
    void SetSystemFan1Level(int nLevel) override;
    void SetSystemFan2Level(int nLevel) override;
    void SetSystemFan3Level(int nLevel) override;
    void SetSystemFan4Level(int nLevel) override;
    int GetCpuFanDuty() override;
    int GetSystemFan1Duty() override;
    int GetSystemFan2Duty() override;
    int GetSystemFan3Duty() override;
    int GetSystemFan4Duty() override;

    // Phases.
    std::string GetCpuPhaseModeText(int nMode) override;
    std::string GetCpuPhaseCountText() override;
    std::string GetDdrPhaseModeText(int nMode) override;
    std::string GetPchPhaseModeText(int nMode) override;
    std::string GetVttPhaseModeText(int nMode) override;
    int GetCpuPhaseMode() override;
    int GetDdrPhaseMode() override;
    int GetPchPhaseMode() override;
    int GetVttPhaseMode() override;
    int GetCpuPhaseCount() override;
    int GetVttPhaseState() override;
    int GetDdrPhaseState() override;
    int GetPchPhaseState() override;
    void SetCpuPhaseMode(int nMode) override;
    void SetDdrPhaseMode(int nMode) override;
    void SetPchPhaseMode(int nMode) override;
    void SetVttPhaseMode(int nMode) override;

    // Monitor texts.
    std::string GetCpuFanSpeedText() override;
    std::string GetSystemFan1SpeedText() override;
    std::string GetSystemFan2SpeedText() override;
    std::string GetSystemFan3SpeedText() override;
    std::string GetSystemFan4SpeedText() override;

    // Power-saving modes.
    void ApplyPowerSavingMode() override;

    // Chip-level services.
    double ReadRailAdc(int nChannel) override;
    void LatchVIDOpen() override;
    void LatchVIDClose() override;
    void BuildItem0Options() override;
    void BuildItem1Options() override;
    void BuildItem2Options() override;
    void BuildItem3Options() override;
    void BuildItem4Options() override;
    void BuildItem5Options() override;
    void BuildItem6Options() override;
    void BuildItem7Options() override;
    int IsCpuPhaseAuto() override;
    void InitPowerMonitor() override;
    int GetVcoreCorrection() override;
    int GetCpuVid() override;
    int GetVcoreOffset() override;

    // Power meter.
    double ReadCpuCurrent() override;
    double ReadCpuVoltage() override;
    double ReadInputVoltage() override;
    double ReadInputCurrent() override;
    double GetEfficiency() override;
    int GetVcoreDisplayOffset() override;
    void BuildEfficiencyCurve() override;
    double GetPowerSavingPercent() override;

    // BIOS services.
    std::uint8_t GetBiosItem(int nItem) override;
    int SetBiosItem(int nItem, int nValue, bool bFixChecksum) override;
    bool HasOCWispSwitch() override;
    bool IsOCWispSwitchReady() override;
    std::string GetBiosProfileText(int nProfile, int nField) override { return StoredProfileText(nProfile, nField); }
    int GetBiosProfile(int nProfile, std::uint8_t* pRecord) override { return ReadStoredProfile(nProfile, pRecord); }
    int WriteBiosProfile(int nProfile, const std::uint8_t* pRecord) override
    {
        return WriteStoredProfile(nProfile, pRecord, m_bProfileMaskFilled);
    }

    // Identity, totals and flags.
    void SetEist(bool bEnable) override;
    void SetMsrE2Bit25(bool bFlag) override;
    void Reserved190(int) override;
    bool IsBiosSetupMapFound() override;
    bool FillProfileMask() override;
    bool IsOCWispButtonOff() override;
    int DetectBoardVersion() override;
    bool IsOutsideWindow(int nIndex, int nKind) override;
    // Item 0's default is the core voltage the board runs (the option it
    // holds); items 1-4 default to the option of their table's value, items
    // 7-10 (one list) to item 7's, items 5 and 6 to option 0.
    int TableDefaultIndex(int item, bool& found) override;
    // A label other than 17-20 gives item 7's default too.
    int GetDefaultIndexByLabel(int nLabel) override;
    int GetBiosItemInfo(int nItem, std::uint8_t* pInfo) override;
    std::string GetInfoString(int nIndex) override;

    // Read-only views for tests and pages.
    const std::vector<std::uint8_t>& PhaseThresholds() const { return m_vecPhaseThresholds; }
    const std::vector<std::uint8_t>& PhaseControl() const { return m_vecPhaseControl; }
    const std::vector<double>& EfficiencyCurve() const { return m_vecEfficiency; }
    int PhaseMode() const { return m_nPhaseMode; }
    int Item0Step() const { return m_nItem0Step; }
    int Item1Step() const { return m_nItem1Step; }

protected:
    // The board class's constructor then runs Construct with its row of the
    // board-class table, once its own overrides are in place.
    DigitalPwmBoard(HardwareIo* pHardwareIo, DigitalPwmSpec spec);

    const DigitalPwmSpec& Spec() const { return m_spec; }
    int CurrentVersion();  // a fresh DetectBoardVersion()

    // Chip helpers.
    std::uint8_t PwmRead(std::uint8_t reg);
    void PwmWrite(std::uint8_t reg, std::uint8_t value);
    std::uint8_t PowerMonitorRead(std::uint8_t reg);
    int SioPin(GpioPin pin);  // pin status (an input's strap)
    int SioGetOutput(GpioPin pin);
    void SioSetOutput(GpioPin pin, bool on);
    void SioEnableOutput(GpioPin pin);
    double SioVolts(std::uint8_t reg);
    int MosfetByte(int nChip);
    static int Truncate(double value);
    bool MeterOff() const;  // the power meter reads nothing on this version
    // The byte a fixed CPU phase count nMode puts in registers 0x13-0x16.
    virtual std::uint8_t FixedPhaseByte(int nMode);
    // The CPU phase setting of power-saving mode 0.
    virtual int FullPowerPhases();

private:
    static void ShowWaitCursor(bool busy);
    void ApplyMode(int mode);
    void LatchVID(bool open);
    int ReadValueOp(int item);  // the item's ReadItemNValue operation
    boards::KeptLevelValue& LastValueOf(int item);
    int SioLevel(int channel);
    void SetSioLevel(int channel, int level);
    void BuildList(int slot);
    void SetSwitch(const SwitchWire& wire, bool on);
    int GetSwitch(const SwitchWire& wire);
    void UpdateBits(std::uint8_t address, std::uint8_t reg, std::uint8_t mask, bool set);
    std::string RailPhaseText(const SwitchWire& wire, int nMode, int (DigitalPwmBoard::*state)());
    void SetFanLevel(int fan, int nLevel);

protected:
    DigitalPwmSpec m_spec;
    boards::KeptLevelValue m_nLastItem1Value;
    boards::KeptLevelValue m_nLastItem4Value;
    boards::KeptLevelValue m_nLastItem3Value;
    std::array<OptionList, 6> m_options;  // items 0-4, then the list shared by items 7-10
    // The count the last phase-count read found, for the efficiency figure; the
    // monitor's worker and the GUI thread both read it.
    std::atomic<int> m_nCpuPhaseCount{0};
    int m_nItem0Step = 0;  // item-0 option index at start-up (QB5109, QB5110, QB5111)
};

}  // namespace intel_pwm
