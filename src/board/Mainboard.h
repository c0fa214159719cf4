#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class SMBus;
class DDRSPD;

// The abstract board: the one interface through which the shell, the pages and
// their workers reach the motherboard's hardware. Every board class implements
// every operation but the last; an operation that means nothing on a board is
// an empty body, a constant (0, 0.0, false) or an empty text. Operations are
// declared in their fixed slot order.
//
// Units: adjustable-item values are int in 10 microvolts (100000 = 1.000 V) or
// MHz; option codes are chip code bytes; base and CPU clocks int MHz; the CPU
// ratio a float multiplier; monitor voltages float volts; temperatures int
// degrees Celsius; fan speeds and alarm limits int rpm; power-meter values
// double A, V, W or percent; energy totals double watt-hours. Texts are
// returned by value, empty where the board has nothing to show, and formatted
// with board::Format (C locale, exact halves rounded away from zero).
//
// Item roles (label index of GetInfoString in brackets): 0 CPU core voltage
// [9], 1 second CPU rail [10], 2 third rail or IGP clock [11], 3 fourth rail
// [12], 4 DRAM voltage [13], 5 extra rail [15], 6 HT link speed or a voltage
// [16], 7 to 10 memory reference voltages [17 to 20]; entry 14 heads the
// memory-reference group. Option index n of an item means value[n] (and, where
// the item's hardware takes one, code[n]).
//
// Text table of GetInfoString (any other index gives ""): 0 north-bridge
// vendor ("AMD" selects the AMD pages; "Intel"/"INTEL" the Intel timing page),
// 1 platform tag ("AMD7s" hides the BIOS item and profile entries), 2 north
// bridge, 3 south-bridge vendor, 4 south bridge, 5 Super I/O vendor, 6 Super
// I/O chip, 7 clock generator (empty), 8 base-clock row label, 9-13 labels of
// items 0-4, 14 memory-reference heading, 15-16 labels of items 5-6, 17-20
// labels of items 7-10, 21-25 fan labels (CPU fan, system fans 1-4), 26-29
// power-phase group labels, 30-31 power-saving page markers, 32 LED page
// marker, 33 MOSFET page marker, 34-36 temperature labels, 37 reduced-feature
// marker, 38 network-adapter filter.
class Mainboard {
public:
    Mainboard() = default;
    Mainboard(const Mainboard&) = delete;
    Mainboard& operator=(const Mainboard&) = delete;

    // --- destructor and power-rail texts ---
    virtual ~Mainboard() = default;
    virtual std::string GetRailAdcText(int nChannel) = 0;   // "%2.2f" of 8 x ReadRailAdc(nChannel)
    virtual std::string GetRailCurrentText() = 0;           // "%2.2f A" of the three rails' current
    virtual std::string GetRailPowerText(int nChannel) = 0; // "%2.2f W"; 32 3.3 V, 33 5 V, 34 12 V
    virtual std::string GetTotalRailPowerText() = 0;        // "%2.2f W" of the three rails

    // --- clocks and ratio ---
    virtual float GetCpuRatio() = 0;
    virtual int GetBaseClock() = 0;
    virtual int GetCpuClock() = 0;  // GetBaseClock() x GetCpuRatio()
    virtual void SetBaseClock(int nMHz) = 0;
    virtual void SetCpuRatio(int nRatio) = 0;
    virtual void SetClockGenFlag(bool bFlag) = 0;

    // --- adjustable items: last option index ---
    virtual int GetItem0MaxIndex() = 0;
    virtual int GetItem1MaxIndex() = 0;
    virtual int GetItem2MaxIndex() = 0;
    virtual int GetItem3MaxIndex() = 0;
    virtual int GetItem4MaxIndex() = 0;
    virtual int GetItem5MaxIndex() = 0;
    virtual int GetItem6MaxIndex() = 0;
    virtual int GetItem7MaxIndex() = 0;
    virtual int GetItem8MaxIndex() = 0;
    virtual int GetItem9MaxIndex() = 0;
    virtual int GetItem10MaxIndex() = 0;

    // --- option texts ("%2.3f V" of value/100000, "%2.0f MHz"; "" past the list) ---
    virtual std::string GetItem0OptionText(int nIndex) = 0;
    virtual std::string GetItem1OptionText(int nIndex) = 0;
    virtual std::string GetItem2OptionText(int nIndex) = 0;
    virtual std::string GetItem3OptionText(int nIndex) = 0;
    virtual std::string GetItem4OptionText(int nIndex) = 0;
    virtual std::string GetItem5OptionText(int nIndex) = 0;
    virtual std::string GetItem6OptionText(int nIndex) = 0;
    virtual std::string GetItem7OptionText(int nIndex) = 0;
    virtual std::string GetItem8OptionText(int nIndex) = 0;
    virtual std::string GetItem9OptionText(int nIndex) = 0;
    virtual std::string GetItem10OptionText(int nIndex) = 0;

    // --- texts of the current values ---
    virtual std::string GetItem0CurrentText() = 0;
    virtual std::string GetItem1CurrentText() = 0;
    virtual std::string GetItem2CurrentText() = 0;
    virtual std::string GetItem3CurrentText() = 0;
    virtual std::string GetItem4CurrentText() = 0;
    virtual std::string GetItem5CurrentText() = 0;
    virtual std::string GetItem6CurrentText() = 0;
    virtual std::string GetItem7CurrentText() = 0;
    virtual std::string GetItem8CurrentText() = 0;
    virtual std::string GetItem9CurrentText() = 0;
    virtual std::string GetItem10CurrentText() = 0;

    // --- position of the current value in the list (0 when absent) ---
    virtual int GetItem0CurrentIndex() = 0;
    virtual int GetItem1CurrentIndex() = 0;
    virtual int GetItem2CurrentIndex() = 0;
    virtual int GetItem3CurrentIndex() = 0;
    virtual int GetItem4CurrentIndex() = 0;
    virtual int GetItem5CurrentIndex() = 0;
    virtual int GetItem6CurrentIndex() = 0;
    virtual int GetItem7CurrentIndex() = 0;
    virtual int GetItem8CurrentIndex() = 0;
    virtual int GetItem9CurrentIndex() = 0;
    virtual int GetItem10CurrentIndex() = 0;

    // --- apply option nIndex ---
    virtual void SetItem0(int nIndex) = 0;
    virtual void SetItem1(int nIndex) = 0;
    virtual void SetItem2(int nIndex) = 0;
    virtual void SetItem3(int nIndex) = 0;
    virtual void SetItem4(int nIndex) = 0;
    virtual void SetItem5(int nIndex) = 0;
    virtual void SetItem6(int nIndex) = 0;
    virtual void SetItem7(int nIndex) = 0;
    virtual void SetItem8(int nIndex) = 0;
    virtual void SetItem9(int nIndex) = 0;
    virtual void SetItem10(int nIndex) = 0;

    // --- monitoring and BIOS-value lookup ---
    virtual int GetMosfetTemperature(int nChip) = 0;
    virtual int GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue) = 0;
    virtual float GetMonitorVcore() = 0;
    virtual float GetMonitor3V3() = 0;
    virtual float GetMonitor5V() = 0;
    virtual float GetMonitor12V() = 0;
    virtual int GetCpuTemperature() = 0;
    virtual int GetSystemTemperature() = 0;
    virtual int GetTemperature3() = 0;
    virtual int GetCpuFanSpeed() = 0;
    virtual int GetSystemFan1Speed() = 0;
    virtual int GetSystemFan2Speed() = 0;
    virtual int GetSystemFan3Speed() = 0;
    virtual int GetSystemFan4Speed() = 0;

    // --- LED switches: the argument and result mean off (1 = off), except that
    // SetQuickpadSwitch takes 1 = on and GetSlotLed/GetQuickpadSwitch return 1 = on ---
    virtual void SetCpuPhaseLed(bool bOff) = 0;
    virtual int GetCpuPhaseLed() = 0;
    virtual void SetVttPhaseLed(bool bOff) = 0;
    virtual int GetVttPhaseLed() = 0;
    virtual void SetDdrPhaseLed(bool bOff) = 0;
    virtual int GetDdrPhaseLed() = 0;
    virtual void SetPchPhaseLed(bool bOff) = 0;
    virtual int GetPchPhaseLed() = 0;
    virtual void SetSlotLed(bool bOff) = 0;
    virtual int GetSlotLed() = 0;
    virtual void SetHdLed(bool bOff) = 0;
    virtual int GetHdLed() = 0;
    virtual void SetQuickpadSwitch(bool bOn) = 0;
    virtual int GetQuickpadSwitch() = 0;

    // --- fan duty (levels 0, 1, 2 = 50, 75, 100 %) ---
    virtual void SetCpuFanLevel(int nLevel) = 0;
    virtual void SetSystemFan1Level(int nLevel) = 0;
    virtual void SetSystemFan2Level(int nLevel) = 0;
    virtual void SetSystemFan3Level(int nLevel) = 0;
    virtual void SetSystemFan4Level(int nLevel) = 0;
    virtual int GetCpuFanDuty() = 0;
    virtual int GetSystemFan1Duty() = 0;
    virtual int GetSystemFan2Duty() = 0;
    virtual int GetSystemFan3Duty() = 0;
    virtual int GetSystemFan4Duty() = 0;
    virtual std::string GetFanLevelText(int nLevel) = 0;  // "%d" of 100 - (50 - 25 x nLevel), then " %"

    // --- power phases ---
    virtual std::string GetCpuPhaseModeText(int nMode) = 0;
    virtual std::string GetCpuPhaseCountText() = 0;
    virtual std::string GetDdrPhaseModeText(int nMode) = 0;
    virtual std::string GetPchPhaseModeText(int nMode) = 0;
    virtual std::string GetVttPhaseModeText(int nMode) = 0;
    virtual int GetCpuPhaseMode() = 0;
    virtual int GetDdrPhaseMode() = 0;
    virtual int GetPchPhaseMode() = 0;
    virtual int GetVttPhaseMode() = 0;
    virtual int GetCpuPhaseCount() = 0;
    virtual int GetVttPhaseState() = 0;
    virtual int GetDdrPhaseState() = 0;
    virtual int GetPchPhaseState() = 0;
    virtual void SetCpuPhaseMode(int nMode) = 0;
    virtual void SetDdrPhaseMode(int nMode) = 0;
    virtual void SetPchPhaseMode(int nMode) = 0;
    virtual void SetVttPhaseMode(int nMode) = 0;

    // --- monitor texts ---
    virtual std::string GetCpuFanSpeedText() = 0;  // "%d rpm"
    virtual std::string GetSystemFan1SpeedText() = 0;
    virtual std::string GetSystemFan2SpeedText() = 0;
    virtual std::string GetSystemFan3SpeedText() = 0;
    virtual std::string GetSystemFan4SpeedText() = 0;
    virtual std::string GetCpuPowerText() = 0;    // "%2.3f W" of GetCpuPower()
    virtual std::string GetEfficiencyText() = 0;  // "%2.1f" of GetEfficiency(), then " %"

    // --- modes and fan alarms ---
    virtual int GetPowerSavingMode() = 0;
    // The mode is the board's record alone; ApplyPowerSavingMode writes the
    // chips for it (whether they took it, a WriteCheck around it tells).
    virtual void SetPowerSavingMode(int nMode) = 0;
    virtual void ApplyPowerSavingMode() = 0;
    // The phase rows (CPU, DDR, PCH, VTT) the last ApplyPowerSavingMode wrote
    // and whose writes all landed; a row it left alone, or whose write did not
    // land, is false.
    virtual std::array<bool, 4> ModePhasesLanded() const { return {}; }
    virtual void SetOCMode(int nMode) = 0;
    virtual int GetOCMode() = 0;
    virtual void InitFanAlarmLimits() = 0;
    virtual int GetFanAlarmLimit(int nFan) = 0;
    virtual void SetFanAlarmLimit(int nFan, int nRpm) = 0;
    virtual std::string GetPowerSavingText() = 0;  // "%2.1f" of GetPowerSavingPercent(), then " %"

    // --- chip-level services ---
    virtual double ReadRailAdc(int nChannel) = 0;
    virtual void LatchVIDOpen() = 0;
    virtual void LatchVIDClose() = 0;
    virtual void BuildItem0Options() = 0;
    virtual void BuildItem1Options() = 0;
    virtual void BuildItem2Options() = 0;
    virtual void BuildItem3Options() = 0;
    virtual void BuildItem4Options() = 0;
    virtual void BuildItem5Options() = 0;
    virtual void BuildItem6Options() = 0;
    virtual void BuildItem7Options() = 0;
    virtual int IsCpuPhaseAuto() = 0;
    virtual void InitPowerMonitor() = 0;
    virtual int GetVcoreCorrection() = 0;
    virtual int GetCpuVid() = 0;
    virtual int GetVcoreOffset() = 0;
    virtual int ReadItem0Value() = 0;
    virtual int ReadItem1Value() = 0;
    virtual int ReadItem2Value() = 0;
    virtual int ReadItem3Value() = 0;
    virtual int ReadItem4Value() = 0;
    virtual int ReadItem5Value() = 0;
    virtual int ReadItem6Value() = 0;
    virtual int ReadItem7Value() = 0;
    virtual int ReadItem8Value() = 0;
    virtual int ReadItem9Value() = 0;
    virtual int ReadItem10Value() = 0;

    // --- power meter (0.0 where absent) ---
    virtual double GetCpuCurrent() = 0;
    virtual double GetCpuVoltage() = 0;
    virtual double GetInputPower() = 0;  // GetInputVoltage() x GetInputCurrent()
    virtual double GetCpuPower() = 0;    // GetCpuCurrent() x GetCpuVoltage()
    virtual double GetInputVoltage() = 0;
    virtual double GetInputCurrent() = 0;
    virtual double GetEfficiency() = 0;
    virtual int GetVcoreDisplayOffset() = 0;
    virtual void BuildEfficiencyCurve() = 0;
    virtual double GetPowerSavingPercent() = 0;
    // A monitor pass: the monitor and power-saving pages' workers open one
    // around each pass's readings while they hold the hardware (MonitorPass
    // below). Within it the board may read its power meter once and answer
    // the pass's further meter readings from that until a chip is written;
    // outside one every reading goes to the chips. The defaults do nothing.
    virtual void BeginMonitorPass() {}
    virtual void EndMonitorPass() {}

    // --- BIOS services ---
    virtual std::uint8_t GetBiosItem(int nItem) = 0;
    virtual int SetBiosItem(int nItem, int nValue, bool bFixChecksum) = 0;
    virtual bool HasOCWispSwitch() = 0;
    virtual bool IsOCWispSwitchReady() = 0;
    virtual std::string GetBiosProfileText(int nProfile, int nField) = 0;
    virtual int GetBiosProfile(int nProfile, std::uint8_t* pRecord) = 0;
    // 1 when the whole profile landed in CMOS, 0 when it was refused or a
    // byte could not be written.
    virtual int WriteBiosProfile(int nProfile, const std::uint8_t* pRecord) = 0;

    // --- identity, totals and flags ---
    virtual void SetBoardId(int nBoardId) = 0;
    virtual int GetBoardId() = 0;
    virtual double GetTotalPowerSaving() = 0;
    virtual void AddPowerSaving(double dWatts) = 0;     // present power, integrated over time
    virtual double GetTotalPowerConsumption() = 0;
    virtual void AddPowerConsumption(double dWatts) = 0;
    virtual void SetEist(bool bEnable) = 0;
    virtual void SetMsrE2Bit25(bool bFlag) = 0;
    virtual void Reserved190(int nValue) = 0;
    virtual bool IsBiosSetupMapFound() = 0;
    virtual bool FillProfileMask() = 0;
    virtual bool IsOCWispButtonOff() = 0;
    virtual int DetectBoardVersion() = 0;
    virtual int GetBoardVersion() = 0;
    virtual bool IsNotRecommended(int nIndex, int nKind) = 0;
    virtual int GetItem0DefaultIndex() = 0;
    virtual int GetItem1DefaultIndex() = 0;
    virtual int GetItem2DefaultIndex() = 0;
    virtual int GetItem3DefaultIndex() = 0;
    virtual int GetItem4DefaultIndex() = 0;
    virtual int GetItem5DefaultIndex() = 0;
    virtual int GetItem6DefaultIndex() = 0;
    virtual int GetDefaultIndexByLabel(int nLabel) = 0;
    virtual int GetBiosItemInfo(int nItem, std::uint8_t* pInfo) = 0;
    virtual std::string GetInfoString(int nIndex) = 0;

    // The one shared body: probes SPD byte 2 (memory type) at 0xA0, 0xA2 ...
    // 0xAA on m_pSMBus; the first address answering 8 gives a DDR2SPD, 11 a
    // DDR3SPD. Neither: "Unknown DDR!" and the program ends (nullptr where the
    // fatal handler returns, as in tests). The caller owns the reader.
    virtual DDRSPD* CreateSpdReader() final;

    // The BIOS setup items that the item and base-clock setters could not
    // record since the last call (an item the BIOS table lacks, CMOS out of
    // reach), each once, in the order they failed; the list is emptied. The
    // setters' chip writes go ahead all the same, so a caller asks right after
    // its writes, in the same hardware turn, and tells the user the setting
    // will not survive a restart.
    std::vector<int> TakeUnrecordedBiosItems();

    SMBus* m_pSMBus = nullptr;  // the board's SMBus host controller (owned by the board)
    DDRSPD* m_pSPD = nullptr;   // the SPD reader from CreateSpdReader (owned by the board)

protected:
    // A setter's record of BIOS setup item nItem did not land.
    void NoteUnrecordedBiosItem(int nItem);

private:
    std::mutex m_unrecordedMutex;
    std::vector<int> m_unrecordedBiosItems;
};

// The board's operations of item 0-10 by its number (0 or empty for any other item).
int ItemMaxIndex(Mainboard& board, int item);
int ItemCurrentIndex(Mainboard& board, int item);
std::string ItemOptionText(Mainboard& board, int item, int index);
std::string ItemCurrentText(Mainboard& board, int item);
void SetItem(Mainboard& board, int item, int index);
// The default option of item 0-10 as the board gives it: items 0-6 by their
// own operations, items 7-10 by their labels 17-20; 0 for any other item.
int ItemDefaultIndex(Mainboard& board, int item);

// BIOS setup item 36, the "Advanced DRAM Configuration" switch, in the
// board's own coding, for every page that reads or writes it: the X58 BIOSes
// keep Auto as 1 and Manual as 2 (any value from 2 up reads as Manual), every
// other BIOS Auto as 0 and Manual as any non-zero value (written as 1).
inline constexpr int kDramConfigSwitchItem = 36;
bool DramConfigManual(Mainboard& board, int value);
// As the item reads now.
bool DramConfigManual(Mainboard& board);
int DramConfigBiosValue(Mainboard& board, bool manual);

// Tells whether the board's writes made by the calling thread while it lives
// all landed: every board operation that writes goes to the chips through
// requests that say whether they were carried out, and an SMBus transfer
// that says whether it completed; Landed() is false once one of them failed
// (a write refused, a transfer not acknowledged, a read that a write back
// depended on). A page opens one around each of its write actions, in the
// hardware turn the action runs in, and reads back what the board holds when
// the writes did not land.
//
// Where a write did not land, Unknown() tells whether one of its requests was
// in the driver's hands when the driver was lost, its answer never coming: the
// write may have landed (named as possibly not written), unlike one refused
// or never made (named as not written).
//
// ChipLanded() and ChipUnknown() say the same of the chip writes alone: the
// requests set apart (hw::RequestsApart: a BIOS record a setter makes along
// with them, whose outcome TakeUnrecordedBiosItems tells; an SMBus host's
// status cleared after a completed transfer) are left out.
class WriteCheck {
public:
    WriteCheck();
    bool Landed() const;
    bool Unknown() const;
    bool ChipLanded() const;
    bool ChipUnknown() const;

private:
    std::uint64_t m_failedBefore;
    std::uint64_t m_unansweredBefore;
    std::uint64_t m_apartFailedBefore;
    std::uint64_t m_apartUnansweredBefore;
};

// Opens a monitor pass on a board for the guard's lifetime.
class MonitorPass {
public:
    explicit MonitorPass(Mainboard& board) : m_board(board) { m_board.BeginMonitorPass(); }
    ~MonitorPass() { m_board.EndMonitorPass(); }
    MonitorPass(const MonitorPass&) = delete;
    MonitorPass& operator=(const MonitorPass&) = delete;

private:
    Mainboard& m_board;
};

// The current board, set by the board factory and read by every page and worker.
extern Mainboard* g_pBoard;
