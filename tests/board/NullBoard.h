/*
 * Gives tests a Mainboard in which every override has a fixed answer: 0 for numbers, false for
 * flags, an empty string for texts, and an empty body for setters and actions. The class has no
 * data members, so nothing a setter receives is kept, and a getter called after its setter still
 * answers 0. Pointer arguments are neither read nor written, so a caller's buffer keeps whatever
 * it held before the call.
 */
#pragma once

#include <string>

#include "board/Mainboard.h"

// A board that has nothing: every operation is empty, 0 or "". Test boards
// derive from it and override what a test looks at.
class NullBoard : public Mainboard {
public:
    // All rail texts are empty, so a test reading rail text gets "" unless its board supplies that
    // text.
    std::string GetRailAdcText(int) override { return {}; }
    std::string GetRailCurrentText() override { return {}; }
    std::string GetRailPowerText(int) override { return {}; }
    std::string GetTotalRailPowerText() override { return {}; }
    // The clock reads are 0 and the three setters below ignore their values, so a ratio or clock
    // set here is never read back.
    float GetCpuRatio() override { return 0; }
    int GetBaseClock() override { return 0; }
    int GetCpuClock() override { return 0; }
    void SetBaseClock(int) override {}
    void SetCpuRatio(int) override {}
    void SetClockGenFlag(bool) override {}
    // Items 0 to 10 each have a max index, an option text, a current text, a current index and a
    // setter. Through this class every item offers only index 0, with an empty text.
    int GetItem0MaxIndex() override { return 0; }
    int GetItem1MaxIndex() override { return 0; }
    int GetItem2MaxIndex() override { return 0; }
    int GetItem3MaxIndex() override { return 0; }
    int GetItem4MaxIndex() override { return 0; }
    int GetItem5MaxIndex() override { return 0; }
    int GetItem6MaxIndex() override { return 0; }
    int GetItem7MaxIndex() override { return 0; }
    int GetItem8MaxIndex() override { return 0; }
    int GetItem9MaxIndex() override { return 0; }
    int GetItem10MaxIndex() override { return 0; }
    std::string GetItem0OptionText(int) override { return {}; }
    std::string GetItem1OptionText(int) override { return {}; }
    std::string GetItem2OptionText(int) override { return {}; }
    std::string GetItem3OptionText(int) override { return {}; }
    std::string GetItem4OptionText(int) override { return {}; }
    std::string GetItem5OptionText(int) override { return {}; }
    std::string GetItem6OptionText(int) override { return {}; }
    std::string GetItem7OptionText(int) override { return {}; }
    std::string GetItem8OptionText(int) override { return {}; }
    std::string GetItem9OptionText(int) override { return {}; }
    std::string GetItem10OptionText(int) override { return {}; }
    std::string GetItem0CurrentText() override { return {}; }
    std::string GetItem1CurrentText() override { return {}; }
    std::string GetItem2CurrentText() override { return {}; }
    std::string GetItem3CurrentText() override { return {}; }
    std::string GetItem4CurrentText() override { return {}; }
    std::string GetItem5CurrentText() override { return {}; }
    std::string GetItem6CurrentText() override { return {}; }
    std::string GetItem7CurrentText() override { return {}; }
    std::string GetItem8CurrentText() override { return {}; }
    std::string GetItem9CurrentText() override { return {}; }
    std::string GetItem10CurrentText() override { return {}; }
    // The current index of 0 lines up with the max index of 0 above.
    int GetItem0CurrentIndex() override { return 0; }
    int GetItem1CurrentIndex() override { return 0; }
    int GetItem2CurrentIndex() override { return 0; }
    int GetItem3CurrentIndex() override { return 0; }
    int GetItem4CurrentIndex() override { return 0; }
    int GetItem5CurrentIndex() override { return 0; }
    int GetItem6CurrentIndex() override { return 0; }
    int GetItem7CurrentIndex() override { return 0; }
    int GetItem8CurrentIndex() override { return 0; }
    int GetItem9CurrentIndex() override { return 0; }
    int GetItem10CurrentIndex() override { return 0; }
    // Item setters drop their index, so the current index stays 0 after any call.
    void SetItem0(int) override {}
    void SetItem1(int) override {}
    void SetItem2(int) override {}
    void SetItem3(int) override {}
    void SetItem4(int) override {}
    void SetItem5(int) override {}
    void SetItem6(int) override {}
    void SetItem7(int) override {}
    void SetItem8(int) override {}
    void SetItem9(int) override {}
    void SetItem10(int) override {}
    // Any mosfet number and any BIOS byte give index 0.
    int GetMosfetTemperature(int) override { return 0; }
    int GetIndexOfBiosValue(int, std::uint8_t) override { return 0; }
    // The voltage monitors read 0, and the temperatures and fan speeds below are integer 0 as
    // well.
    float GetMonitorVcore() override { return 0; }
    float GetMonitor3V3() override { return 0; }
    float GetMonitor5V() override { return 0; }
    float GetMonitor12V() override { return 0; }
    int GetCpuTemperature() override { return 0; }
    int GetSystemTemperature() override { return 0; }
    int GetTemperature3() override { return 0; }
    int GetCpuFanSpeed() override { return 0; }
    int GetSystemFan1Speed() override { return 0; }
    int GetSystemFan2Speed() override { return 0; }
    int GetSystemFan3Speed() override { return 0; }
    int GetSystemFan4Speed() override { return 0; }
    // Each LED setter takes a bool while its getter returns int; because the setter keeps nothing,
    // the getter gives 0 even after true is set.
    void SetCpuPhaseLed(bool) override {}
    int GetCpuPhaseLed() override { return 0; }
    void SetVttPhaseLed(bool) override {}
    int GetVttPhaseLed() override { return 0; }
    void SetDdrPhaseLed(bool) override {}
    int GetDdrPhaseLed() override { return 0; }
    void SetPchPhaseLed(bool) override {}
    int GetPchPhaseLed() override { return 0; }
    void SetSlotLed(bool) override {}
    int GetSlotLed() override { return 0; }
    void SetHdLed(bool) override {}
    int GetHdLed() override { return 0; }
    // The quickpad switch follows the same pattern: its setting is dropped and it reads 0.
    void SetQuickpadSwitch(bool) override {}
    int GetQuickpadSwitch() override { return 0; }
    // Fan levels are dropped, and the duty reads below stay 0 whatever level was set.
    void SetCpuFanLevel(int) override {}
    void SetSystemFan1Level(int) override {}
    void SetSystemFan2Level(int) override {}
    void SetSystemFan3Level(int) override {}
    void SetSystemFan4Level(int) override {}
    int GetCpuFanDuty() override { return 0; }
    int GetSystemFan1Duty() override { return 0; }
    int GetSystemFan2Duty() override { return 0; }
    int GetSystemFan3Duty() override { return 0; }
    int GetSystemFan4Duty() override { return 0; }
    // Every mode and count text is empty for any index.
    std::string GetFanLevelText(int) override { return {}; }
    std::string GetCpuPhaseModeText(int) override { return {}; }
    std::string GetCpuPhaseCountText() override { return {}; }
    std::string GetDdrPhaseModeText(int) override { return {}; }
    std::string GetPchPhaseModeText(int) override { return {}; }
    std::string GetVttPhaseModeText(int) override { return {}; }
    // Phase modes, the phase count and the phase states read 0, and the mode setters below drop
    // their values.
    int GetCpuPhaseMode() override { return 0; }
    int GetDdrPhaseMode() override { return 0; }
    int GetPchPhaseMode() override { return 0; }
    int GetVttPhaseMode() override { return 0; }
    int GetCpuPhaseCount() override { return 0; }
    int GetVttPhaseState() override { return 0; }
    int GetDdrPhaseState() override { return 0; }
    int GetPchPhaseState() override { return 0; }
    void SetCpuPhaseMode(int) override {}
    void SetDdrPhaseMode(int) override {}
    void SetPchPhaseMode(int) override {}
    void SetVttPhaseMode(int) override {}
    std::string GetCpuFanSpeedText() override { return {}; }
    std::string GetSystemFan1SpeedText() override { return {}; }
    std::string GetSystemFan2SpeedText() override { return {}; }
    std::string GetSystemFan3SpeedText() override { return {}; }
    std::string GetSystemFan4SpeedText() override { return {}; }
    std::string GetCpuPowerText() override { return {}; }
    std::string GetEfficiencyText() override { return {}; }
    // The power saving mode reads 0 whatever was set, and applying it does nothing.
    int GetPowerSavingMode() override { return 0; }
    void SetPowerSavingMode(int) override {}
    void ApplyPowerSavingMode() override {}
    void SetOCMode(int) override {}
    int GetOCMode() override { return 0; }
    // No alarm limits are set up or kept, so every fan's limit reads 0.
    void InitFanAlarmLimits() override {}
    int GetFanAlarmLimit(int) override { return 0; }
    void SetFanAlarmLimit(int, int) override {}
    std::string GetPowerSavingText() override { return {}; }
    double ReadRailAdc(int) override { return 0; }
    // The latch open and close calls are both empty, so their order does not matter here.
    void LatchVIDOpen() override {}
    void LatchVIDClose() override {}
    // Option building exists only for items 0 to 7, unlike the eleven items above, and it builds
    // nothing.
    void BuildItem0Options() override {}
    void BuildItem1Options() override {}
    void BuildItem2Options() override {}
    void BuildItem3Options() override {}
    void BuildItem4Options() override {}
    void BuildItem5Options() override {}
    void BuildItem6Options() override {}
    void BuildItem7Options() override {}
    int IsCpuPhaseAuto() override { return 0; }
    void InitPowerMonitor() override {}
    // The Vcore correction, VID and offset all read 0.
    int GetVcoreCorrection() override { return 0; }
    int GetCpuVid() override { return 0; }
    int GetVcoreOffset() override { return 0; }
    // Raw item reads cover items 0 to 10 and all give 0.
    int ReadItem0Value() override { return 0; }
    int ReadItem1Value() override { return 0; }
    int ReadItem2Value() override { return 0; }
    int ReadItem3Value() override { return 0; }
    int ReadItem4Value() override { return 0; }
    int ReadItem5Value() override { return 0; }
    int ReadItem6Value() override { return 0; }
    int ReadItem7Value() override { return 0; }
    int ReadItem8Value() override { return 0; }
    int ReadItem9Value() override { return 0; }
    int ReadItem10Value() override { return 0; }
    // Every electrical reading is 0.0, including efficiency and input power.
    double GetCpuCurrent() override { return 0; }
    double GetCpuVoltage() override { return 0; }
    double GetInputPower() override { return 0; }
    double GetCpuPower() override { return 0; }
    double GetInputVoltage() override { return 0; }
    double GetInputCurrent() override { return 0; }
    double GetEfficiency() override { return 0; }
    int GetVcoreDisplayOffset() override { return 0; }
    void BuildEfficiencyCurve() override {}
    double GetPowerSavingPercent() override { return 0; }
    // Any BIOS item index reads 0, and a set returns 0 without storing anything.
    std::uint8_t GetBiosItem(int) override { return 0; }
    int SetBiosItem(int, int, bool) override { return 0; }
    // The switch is reported as neither present nor ready.
    bool HasOCWispSwitch() override { return false; }
    bool IsOCWispSwitchReady() override { return false; }
    std::string GetBiosProfileText(int, int) override { return {}; }
    // The profile buffer is neither filled nor read, and both calls return 0.
    int GetBiosProfile(int, std::uint8_t*) override { return 0; }
    int WriteBiosProfile(int, const std::uint8_t*) override { return 0; }
    // The board id passed in is dropped, so GetBoardId stays 0.
    void SetBoardId(int) override {}
    int GetBoardId() override { return 0; }
    // The Add calls do not accumulate, so both totals read 0 however much is added.
    double GetTotalPowerSaving() override { return 0; }
    void AddPowerSaving(double) override {}
    double GetTotalPowerConsumption() override { return 0; }
    void AddPowerConsumption(double) override {}
    // Both CPU switch settings are ignored.
    void SetEist(bool) override {}
    void SetMsrE2Bit25(bool) override {}
    void Reserved190(int) override {}
    // The map, mask and button checks all answer false.
    bool IsBiosSetupMapFound() override { return false; }
    bool FillProfileMask() override { return false; }
    bool IsOCWispButtonOff() override { return false; }
    // Detecting the version changes nothing, so the version still reads 0.
    int DetectBoardVersion() override { return 0; }
    int GetBoardVersion() override { return 0; }
    // No setting is marked as not recommended.
    bool IsNotRecommended(int, int) override { return false; }
    // Default indexes exist only for items 0 to 6 and are all 0, as is the default picked by
    // label.
    int GetItem0DefaultIndex() override { return 0; }
    int GetItem1DefaultIndex() override { return 0; }
    int GetItem2DefaultIndex() override { return 0; }
    int GetItem3DefaultIndex() override { return 0; }
    int GetItem4DefaultIndex() override { return 0; }
    int GetItem5DefaultIndex() override { return 0; }
    int GetItem6DefaultIndex() override { return 0; }
    int GetDefaultIndexByLabel(int) override { return 0; }
    // The info buffer is left as the caller passed it, and the call returns 0.
    int GetBiosItemInfo(int, std::uint8_t*) override { return 0; }
    // Every info string index gives "".
    std::string GetInfoString(int) override { return {}; }
};
