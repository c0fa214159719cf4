#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/BoardClasses.h"
#include "board/Mainboard.h"
#include "board/Random15.h"
#include "hw/voltage/VoltageStepTable.h"

class HardwareIo;
class ClockGen;
class FintekF71889;
class SmbusFanController;
class BiosSetupItems;
class BiosProfileStore;

// What every board class shares beneath its family: the members of the
// construction template, the one construction sequence (Construct), the
// destructor, the stored-value accessors and the derived quantities that every
// board computes alike. Every other operation answers as on a board without
// that hardware (an empty body, 0, 0.0, false or ""); a family overrides what
// its boards have.
//
// A board class (final, derived from its family base) calls Construct at the
// end of its constructor, when its own overrides are in place:
//
//     QB5136::QB5136(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo)
//     {
//         Construct(board::BoardClassOf("QB5136"));
//     }
//
// AMD and NVIDIA classes pass their own item-8 builder:
//     Construct(board::BoardClassOf("QB5122"), [this] { BuildItem8Options(); });
class BoardBase : public Mainboard {
public:
    ~BoardBase() override;

    // --- stored values and derived quantities shared by every board ---
    int GetCpuClock() override;
    std::string GetFanLevelText(int nLevel) override;
    std::string GetCpuPowerText() override;
    std::string GetEfficiencyText() override;
    int GetPowerSavingMode() override;
    void SetPowerSavingMode(int nMode) override;
    void SetOCMode(int nMode) override;
    int GetOCMode() override;
    void InitFanAlarmLimits() override;
    int GetFanAlarmLimit(int nFan) override;
    void SetFanAlarmLimit(int nFan, int nRpm) override;
    std::string GetPowerSavingText() override;
    double GetInputPower() override;
    double GetCpuPower() override;
    double GetEfficiency() override;
    // The pass's meter readings are kept for the thread that opened it, until
    // it ends or a chip write (of any thread) makes them old.
    void BeginMonitorPass() override;
    void EndMonitorPass() override;
    void SetBoardId(int nBoardId) override;
    int GetBoardId() override;
    // Energy totals in Wh. AddPowerSaving and AddPowerConsumption take the
    // present power in W and integrate it over the time that has passed since
    // the previous call on the board's energy clock (the first call only starts
    // the count).
    double GetTotalPowerSaving() override;
    void AddPowerSaving(double dWatts) override;
    double GetTotalPowerConsumption() override;
    void AddPowerConsumption(double dWatts) override;
    // The clock the energy totals run on, in microseconds (a monotonic clock
    // unless a test installs its own; an empty function restores it).
    void SetEnergyClock(std::function<std::uint64_t()> nowMicros);
    int GetBoardVersion() override;

    // --- operations of hardware this board may not have (overridden by families) ---
    std::string GetRailAdcText(int) override { return {}; }
    std::string GetRailCurrentText() override { return {}; }
    std::string GetRailPowerText(int) override { return {}; }
    std::string GetTotalRailPowerText() override { return {}; }
    float GetCpuRatio() override { return 0.0f; }
    int GetBaseClock() override { return 0; }
    void SetBaseClock(int) override {}
    void SetCpuRatio(int) override {}
    void SetClockGenFlag(bool) override {}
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
    int GetMosfetTemperature(int) override { return 0; }
    int GetIndexOfBiosValue(int, std::uint8_t) override { return 0; }
    float GetMonitorVcore() override { return 0.0f; }
    float GetMonitor3V3() override { return 0.0f; }
    float GetMonitor5V() override { return 0.0f; }
    float GetMonitor12V() override { return 0.0f; }
    int GetCpuTemperature() override { return 0; }
    int GetSystemTemperature() override { return 0; }
    int GetTemperature3() override { return 0; }
    int GetCpuFanSpeed() override { return 0; }
    int GetSystemFan1Speed() override { return 0; }
    int GetSystemFan2Speed() override { return 0; }
    int GetSystemFan3Speed() override { return 0; }
    int GetSystemFan4Speed() override { return 0; }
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
    void SetQuickpadSwitch(bool) override {}
    int GetQuickpadSwitch() override { return 0; }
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
    std::string GetCpuPhaseModeText(int) override { return {}; }
    std::string GetCpuPhaseCountText() override { return {}; }
    std::string GetDdrPhaseModeText(int) override { return {}; }
    std::string GetPchPhaseModeText(int) override { return {}; }
    std::string GetVttPhaseModeText(int) override { return {}; }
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
    void ApplyPowerSavingMode() override {}
    std::array<bool, 4> ModePhasesLanded() const override { return m_modePhasesLanded; }
    double ReadRailAdc(int) override { return 0.0; }
    void LatchVIDOpen() override {}
    void LatchVIDClose() override {}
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
    int GetVcoreCorrection() override { return 0; }
    int GetCpuVid() override { return 0; }
    int GetVcoreOffset() override { return 0; }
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
    // The power meter's readings: the family's Read operations below, read
    // once a monitor pass for the pass's thread (every time outside a pass).
    double GetCpuCurrent() override { return PassReading(MeterReading::CpuCurrent); }
    double GetCpuVoltage() override { return PassReading(MeterReading::CpuVoltage); }
    double GetInputVoltage() override { return PassReading(MeterReading::InputVoltage); }
    double GetInputCurrent() override { return PassReading(MeterReading::InputCurrent); }
    int GetVcoreDisplayOffset() override { return 0; }
    void BuildEfficiencyCurve() override {}
    double GetPowerSavingPercent() override { return 0.0; }
    std::uint8_t GetBiosItem(int) override { return 0; }
    int SetBiosItem(int, int, bool) override { return 0; }
    bool HasOCWispSwitch() override { return false; }
    bool IsOCWispSwitchReady() override { return false; }
    std::string GetBiosProfileText(int, int) override { return {}; }
    int GetBiosProfile(int, std::uint8_t*) override { return 0; }
    int WriteBiosProfile(int, const std::uint8_t*) override { return 0; }
    void SetEist(bool) override {}
    void SetMsrE2Bit25(bool) override {}
    void Reserved190(int) override {}
    bool IsBiosSetupMapFound() override { return false; }
    bool FillProfileMask() override { return false; }
    bool IsOCWispButtonOff() override { return false; }
    int DetectBoardVersion() override { return 0; }
    // Option nIndex lies outside the board's recommended window for nKind
    // (IsOutsideWindow), and it is not the board's own default of that item.
    bool IsNotRecommended(int nIndex, int nKind) override;
    // The defaults of items 0-6: DefaultOption below.
    int GetItem0DefaultIndex() override { return DefaultOption(0); }
    int GetItem1DefaultIndex() override { return DefaultOption(1); }
    int GetItem2DefaultIndex() override { return DefaultOption(2); }
    int GetItem3DefaultIndex() override { return DefaultOption(3); }
    int GetItem4DefaultIndex() override { return DefaultOption(4); }
    int GetItem5DefaultIndex() override { return DefaultOption(5); }
    int GetItem6DefaultIndex() override { return DefaultOption(6); }
    // Labels 17-20 give the defaults of items 7-10, any other label 0.
    int GetDefaultIndexByLabel(int nLabel) override;
    int GetBiosItemInfo(int, std::uint8_t*) override { return 0; }
    std::string GetInfoString(int) override { return {}; }

    // The board's row of the class table (null before Construct).
    const board::BoardClassInfo* ClassInfo() const { return m_pClassInfo; }
    // The board's 15-bit random source; tests seed it or inject draws.
    board::Random15& Random() { return m_random; }
    // The CMOS checksum mask as FillProfileMask last left it.
    const std::array<std::uint8_t, 256>& ProfileMask() const { return m_profileMask; }

protected:
    explicit BoardBase(HardwareIo* pHardwareIo);

    // The construction sequence: the SMBus host of the chipset's kind, the
    // clock generator, the Super I/O, the fan controller where the board has
    // one, the BIOS objects, the SPD reader, the CPU brand (Intel), then the
    // board's own builders and start-up reads in the class's order.
    void Construct(const board::BoardClassInfo& info, const std::function<void()>& buildItem8Options = {});

    // The board's recommended window alone: option nIndex of the item that
    // nKind selects lies outside it.
    virtual bool IsOutsideWindow(int, int) { return false; }
    // An item's default option as the board's table names it (item 0-10;
    // items 7-10 as their labels 17-20 give them). found is false where the
    // table's default is in none of the item's options (the search then
    // answers 0), or where the board's default is whatever option the item
    // holds (a core voltage the board runs from the processor's own: -1).
    // The family's table answers; without one every default is option 0.
    virtual int TableDefaultIndex(int item, bool& found);
    // A power-saving mode's writes: BeginModePhases before them, and each phase
    // row (0 CPU, 1 DDR, 2 PCH, 3 VTT) through WriteModePhase, which records
    // whether its write landed (ModePhasesLanded).
    void BeginModePhases() { m_modePhasesLanded = {}; }
    void WriteModePhase(std::size_t row, int nMode);
    // The default option of an item: the table's, or where the table finds
    // none, the option the item holds now, never option 0 for want of a
    // match. The pages take the defaults once per machine start, so what
    // the item holds then is the value the board started with.
    int DefaultOption(int item);
    // The default option of an item that the window never judges: the
    // table's answer (option 0 where its search found none, as the boards'
    // windows are drawn), or -1 where the board's default is only the option
    // the hardware holds now (the window judges that one, as it moves).
    int FixedDefaultIndex(int item);
    // The item whose window a kind selects: the pages' kinds 1-5 items 0-4,
    // 6-9 items 7-10, 18 and 19 items 5 and 6; a family with further kinds
    // answers from its own window table. -1 for any other kind.
    virtual int WindowItemOfKind(int nKind);

    // The start-up values the power-saving modes restore or step below, as
    // the board reads them now (item 1's start-up option), and taking them
    // as the machine start's (platform/process/StartReferences.h): the values
    // the board held when the program first ran since the machine started.
    virtual std::vector<long> StartValues() { return {m_nItem1Step}; }
    virtual void TakeStartValues(const std::vector<long>& values);

    // The Intel phase tables: eight thresholds and four control bytes.
    void InitPhaseThresholds();
    void InitPhaseControl();
    // Called twice by AMD and NVIDIA constructors where Intel ones fill the phase tables.
    void EmptyMethod() {}

    // The BIOS profile operations of a family whose boards keep profiles in
    // flash (m_pProfiles): a profile's texts, a profile's record, and writing a
    // record to CMOS through m_profileMask. The write never goes through a mask
    // the board has not filled (maskFilled false): it writes nothing then.
    // The write's result is 1 when every CMOS byte landed, else 0.
    std::string StoredProfileText(int nProfile, int nField);
    int ReadStoredProfile(int nProfile, std::uint8_t* pRecord);
    int WriteStoredProfile(int nProfile, const std::uint8_t* pRecord, bool maskFilled);

    // The one way a setter records an option as BIOS setup item nItem (with
    // the CMOS checksum moved): only where the BIOS table was found, and
    // nothing for a negative item. A record that does not land is noted for
    // TakeUnrecordedBiosItems.
    void RecordBiosItem(int nItem, int nValue);
    // The same value recorded as each of several items, for a setting that
    // BIOSes of one board keep under different numbers by the layout of their
    // table (which holds one layout's items only): the record counts as made
    // when any of them lands, and all are noted only when none does.
    void RecordBiosItem(std::initializer_list<int> items, int nValue);

    // The power meter's chip readings (0.0 where the board has no meter).
    virtual double ReadCpuCurrent() { return 0.0; }
    virtual double ReadCpuVoltage() { return 0.0; }
    virtual double ReadInputVoltage() { return 0.0; }
    virtual double ReadInputCurrent() { return 0.0; }

    HardwareIo* m_pHardwareIo;                     // not owned
    ClockGen* m_pClockGen = nullptr;               // owned
    FintekF71889* m_pSuperIO = nullptr;            // owned
    SmbusFanController* m_pFanController = nullptr;  // owned; boards with one only
    BiosSetupItems* m_pSetupItems = nullptr;       // owned
    BiosProfileStore* m_pProfiles = nullptr;       // owned
    int m_nBoardVersion = 0;
    int m_nItem1Step = 0;
    std::array<std::uint8_t, 256> m_profileMask{};
    bool m_bProfileMaskFilled = false;  // FillProfileMask has filled m_profileMask for profile writes
    VoltageStepTable m_voltageSteps;
    std::vector<std::uint8_t> m_vecPhaseThresholds;
    std::vector<std::uint8_t> m_vecPhaseControl;
    int m_nPhaseMode = 0;
    int m_nPowerSavingMode = 0;
    std::array<bool, 4> m_modePhasesLanded{};
    // The Default preset until a stored mode is read ("OCMode.conf"); the
    // presets number Cooling 0, Default 1, Cinema 2, Game 3.
    int m_nOCMode = 1;
    int m_nItem4Offset = 0;  // added to the item-4 option index on four AMD boards
    std::vector<double> m_vecEfficiency;
    std::vector<int> m_vecFanAlarmLimit;
    int m_nBoardId = 0;
    int m_nCpuRatio = 0;
    double m_dTotalPowerSaving = 0.0;
    double m_dTotalPowerConsumption = 0.0;
    std::string m_strCpuBrand;
    std::string m_strCpuCodeName;

private:
    bool KeepsTotals() const;
    // One energy total: adds dWatts over the time since its previous sample.
    struct EnergySample {
        bool started = false;
        std::uint64_t lastMicros = 0;
    };
    void Integrate(double& total, EnergySample& sample, double dWatts);
    std::uint64_t EnergyNow() const;
    // The processor brand (and the code name of its CPU table row) for the
    // Intel families, from a short-lived SystemInfo.
    void ReadCpuIdentity(bool bCodeName);

    const board::BoardClassInfo* m_pClassInfo = nullptr;
    board::Random15 m_random;
    enum class MeterReading { CpuCurrent, CpuVoltage, InputVoltage, InputCurrent };
    // Within a monitor pass of the calling thread the pass's first reading, else a fresh one.
    double PassReading(MeterReading which);

    std::atomic<std::thread::id> m_passThread{};  // the open pass's thread; none outside a pass
    std::array<std::optional<double>, 4> m_passReadings;  // touched by that thread only
    std::uint64_t m_passChipWrites = 0;  // hw::ChipWrites() when the kept readings were taken
    mutable std::mutex m_energyMutex;
    std::function<std::uint64_t()> m_energyClock;
    EnergySample m_savingSample;
    EnergySample m_consumptionSample;
};

// The numbered item operations (GetItem0MaxIndex … ReadItem10Value) of a family
// that keeps its adjustable items in one generic form. Written inside the
// family's class body, it forwards each numbered operation to the six member
// functions the family provides:
//
//     int ItemMaxIndex(int item);                  // may be const
//     std::string ItemOptionText(int item, int nIndex);
//     std::string ItemCurrentText(int item);
//     int ItemCurrentIndex(int item);
//     void SetItem(int item, int nIndex);
//     int ReadItemValue(int item);
#define TW_BOARD_ITEM_OPS_ONE(N)                                                                  \
    int GetItem##N##MaxIndex() override { return ItemMaxIndex(N); }                               \
    std::string GetItem##N##OptionText(int nIndex) override { return ItemOptionText(N, nIndex); } \
    std::string GetItem##N##CurrentText() override { return ItemCurrentText(N); }                 \
    int GetItem##N##CurrentIndex() override { return ItemCurrentIndex(N); }                       \
    void SetItem##N(int nIndex) override { SetItem(N, nIndex); }                                  \
    int ReadItem##N##Value() override { return ReadItemValue(N); }
// Option-list builders of items 0-7 forwarded to BuildList(N), and the
// class's own item-8 builder (no operation of the interface) beside them.
#define TW_BOARD_BUILD_LIST_OPS()                                \
    void BuildItem0Options() override { BuildList(0); }         \
    void BuildItem1Options() override { BuildList(1); }         \
    void BuildItem2Options() override { BuildList(2); }         \
    void BuildItem3Options() override { BuildList(3); }         \
    void BuildItem4Options() override { BuildList(4); }         \
    void BuildItem5Options() override { BuildList(5); }         \
    void BuildItem6Options() override { BuildList(6); }         \
    void BuildItem7Options() override { BuildList(7); }         \
    void BuildItem8Options() { BuildList(8); }
#define TW_BOARD_ITEM_OPS()                                                                      \
    TW_BOARD_ITEM_OPS_ONE(0)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(1)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(2)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(3)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(4)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(5)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(6)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(7)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(8)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(9)                                                                      \
    TW_BOARD_ITEM_OPS_ONE(10)
