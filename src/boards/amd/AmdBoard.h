#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardBase.h"
#include "boards/amd/AmdOptions.h"
#include "boards/shared/AmdCpu.h"
#include "boards/shared/KeptLevelValue.h"
#include "boards/shared/ProfileMask.h"

// The AMD board template: the boards on an AMD south bridge (SMBus host at
// 0xB00), a clock generator, voltage devices on the SMBus and the Fintek
// Super I/O. Every operation is run from the class's AmdSpec; a class holds
// its spec and overrides only its quirks.
namespace amd {

class AmdBoard;

// Where an item's code lives.
enum class Wire {
    None,        // the board does not offer the item
    Smbus,       // byte register of a voltage device
    SioLevel,    // a Super I/O voltage level: the option index is the level
    HtLinkPci,   // bits 8-15 of D18F0 register 0x88; read only
    HighNibble,  // upper half of a byte register shared with another item
    LowNibble,   // lower half of such a register
    Board,       // read by the board class's own read operation; never written
};

// A raw byte that the read-back looks up as another code.
struct ReadMapping {
    int raw;
    int code;
};

struct ItemSpec {
    Wire wire = Wire::None;
    std::uint8_t address = 0;  // SMBus device (8-bit form)
    std::uint8_t command = 0;  // its register
    int levelChannel = 0;      // SioLevel: Super I/O level 0-2
    int levelOffset = 0;       // SioLevel: the level of option 0
    std::vector<ReadMapping> readMap;
    bool mapOnlyWhenAbsent = false;  // readMap applies only to a raw byte that is no code of the list
    bool minusOneFallback = false;  // a raw byte in no option is looked up again as raw - 1
    bool readsCode = false;         // the read operation yields the code, not the value
    bool textByIndex = false;       // the current text formats values[current index]
    bool mhz = false;               // "%2.0f MHz" texts instead of "%2.3f V"
    bool writeOnly = false;         // never read back: the read operation gives 0
    bool readOnly = false;          // never written: the set operation does nothing
    std::optional<int> defaultCode;
    std::optional<int> defaultValue;
    // Builds the item's option list at construction (empty: no list).
    std::function<void(AmdBoard&, OptionList&)> build;
};

// Where an item is read and written at the moment of a call: its ItemSpec's
// wire, register and level unless the board chooses them by its version.
struct ItemRegister {
    Wire wire = Wire::None;
    std::uint8_t address = 0;
    std::uint8_t command = 0;
    int levelChannel = 0;
    int levelOffset = 0;
};

// A recommended window: option values v with v <= low or v >= high are not
// recommended (a missing bound never matches). computedWindow: the bounds come
// from the board's ComputedWindow for the item, found afresh at each call.
struct Window {
    std::vector<int> kinds;
    int item = 0;
    std::optional<int> low;
    std::optional<int> high;
    bool computedWindow = false;
};

// GetIndexOfBiosValue: a BIOS setup item's stored code looked up in an item's
// code list; special (when set) counts as code 0, and a stored 0 counts as
// zeroAs (when set).
struct BiosValueMap {
    int biosItem;
    int item;
    int special = -1;
    bool minusOneFallback = false;  // a byte in no option is looked up again as byte - 1
    int zeroAs = -1;
};

// A monitored voltage: ReadVoltage(reg) mV / divisor x num / den volts.
struct MonitorChannel {
    std::uint8_t reg = 0;
    double divisor = 1000.0;
    int num = 1;
    int den = 1;
};

enum class FanPart { None, SuperIo, FanController };

// One fan: where its speed is counted, where its level is set and where its
// duty is read (Super I/O: full-duty test; fan controller: the raw byte).
struct FanSpec {
    FanPart speed = FanPart::None;
    std::uint8_t speedReg = 0;
    FanPart level = FanPart::None;
    std::uint8_t levelReg = 0;
    FanPart duty = FanPart::None;
    std::uint8_t dutyReg = 0;
};

struct GpioPin {
    int port = -1;
    int bit = 0;
    bool Valid() const { return port >= 0 && port <= 7 && bit >= 0 && bit <= 7; }
};

// The CPU phase (PSI) setting in the low byte of D18F3 register 0xA0.
//   A: Disable clears the low byte, Auto ORs the PSI byte into it; the count
//      is 1 when the low byte is 0, else 0.
//   B: Disable clears bit 7, Auto sets it; the count is 1 while bit 7 is set
//      and the CPU runs at 809 MHz or less, else 4.
// Controller: register 0x19 of the phase controller at SMBus 0x40 instead;
//      Disable writes 0, Auto the byte AmdSpec::phaseControllerAuto; the mode
//      reads Auto while the register is not 0 (no count from it).
enum class PhaseForm { None, A, B, Controller };
// Text form 1: "Disable" / "Auto"; form 2: "%d Phase" / "Auto (%d Phase)".
enum class PhaseText { Form1, Form2 };

// Where IsBiosSetupMapFound comes from.
enum class MapFound { Flag, Yes, No };

// Mask bytes of FillProfileMask for CMOS indices first..last.
using MaskRange = boards::MaskRun;

struct AmdSpec {
    std::map<int, std::string> texts;  // GetInfoString; every other index ""
    std::array<ItemSpec, 9> items;     // items 0-8 (9 and 10 show item 7's list)
    bool absentMaxIsEmpty = false;     // an item without a list answers -1 (else 0)
    std::vector<Window> windows;
    std::vector<BiosValueMap> biosValues;
    MonitorChannel vcore{0x21};
    MonitorChannel v3v3{0x27, 1000.0, 2, 1};
    MonitorChannel v5{0x23};
    MonitorChannel v12{0x22};
    int cpuTemperatureOffset = 0;
    std::optional<int> cpuTemperatureFloor;  // a lower reading shows as this
    std::array<FanSpec, 5> fans;  // CPU fan, system fans 1-4
    // A baseboard version text holding this swaps the speed inputs of system
    // fans 1 and 2 (their levels and duties stay); empty: never.
    std::string fanSwapVersion;
    GpioPin cpuLed;
    PhaseForm phase = PhaseForm::None;
    std::uint8_t psiByte = 0xA4;
    std::uint8_t phaseControllerAuto = 0x40;
    PhaseText phaseText = PhaseText::Form1;
    GpioPin phaseModePin;   // GetCpuPhaseMode reads this output instead of the register
    GpioPin phaseCountPin;  // GetCpuPhaseCount: 4 phases while this output reads 1, else 1
    GpioPin ddrPhasePin;    // the DDR phase switch (output 1 = Disable), text form 1
    bool ddrPhaseInverted = false;  // the DDR switch's output reads 1 for "Auto" instead
    GpioPin ddrLed;
    bool ledOutputEnable = false;  // the LED getters enable the pin's output before reading it
    // ApplyPowerSavingMode: mode 0 all phases (CPU and DDR switches Disable),
    // modes 1 and 2 automatic phase shedding, under the wait cursor.
    bool powerSavingPhases = false;
    bool efficiencyCurve = false;  // BuildEfficiencyCurve fills the regulator curve
    MapFound mapFound = MapFound::Flag;
    std::vector<MaskRange> profileMask;  // empty: the board has no BIOS profiles
    bool profilesSupported = true;       // false: the mask is filled but no profile is written
    bool wispSwitch = false;  // HasOCWispSwitch and IsOCWispSwitchReady
    bool wispSwitchReady = true;  // false: a board with the switch that never reports it ready
    bool wispButtonOff = false;
};

// The regulator efficiency (per cent) expected at 0, 1, ... 109 A of CPU current.
extern const double kEfficiencyCurve[110];

class AmdBoard : public BoardBase {
public:
    // Shows (true) or clears (false) the wait cursor while a power-saving mode
    // is applied; the user interface installs it.
    static void SetWaitCursor(std::function<void(bool busy)> show);

    // Power-rail texts (no AMD board has the rail ADC: readings of 0.0).
    std::string GetRailAdcText(int nChannel) override;
    std::string GetRailCurrentText() override;
    std::string GetRailPowerText(int nChannel) override;
    std::string GetTotalRailPowerText() override;

    // Clocks and ratio.
    float GetCpuRatio() override;
    int GetBaseClock() override;
    void SetBaseClock(int nMHz) override;

    // Adjustable items (generic forms; the numbered operations forward here).
    int ItemMaxIndex(int item) const;
    std::string ItemOptionText(int item, int nIndex) const;
    std::string ItemCurrentText(int item);
    int ItemCurrentIndex(int item);
    void SetItem(int item, int nIndex);
    int ReadItemValue(int item);
    // The option of the item's default code or value (found false where no
    // option holds it); option 0 for an item without either (items 9 and 10,
    // copies of item 7's list, among them).
    int TableDefaultIndex(int item, bool& found) override;
    const OptionList& ItemList(int item) const;

    TW_BOARD_ITEM_OPS()

    // Item 8's builder is the class's own, run by the constructor after item 7's.
    TW_BOARD_BUILD_LIST_OPS()

    bool IsOutsideWindow(int nIndex, int nKind) override;
    int WindowItemOfKind(int nKind) override;
    int GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue) override;

    // Board-local list builders (list numbers as ItemOfListNumber).
    bool AddOptionRange(int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo, int valueStep, int list);
    void AddOptionPair(std::uint8_t code, int value, int list);
    // The processor: COFVID status low word (0 when the read fails), its core
    // VID (bits 15-9) and north-bridge VID (bits 31-25), and the
    // engineering-sample test of the brand string.
    std::uint32_t CofVidStatus();
    // The low word of an MSR; 0 when the read fails.
    std::uint32_t MsrLow(std::uint32_t index);
    int CpuVid() { return amd_cpu::CurrentVid(CofVidStatus()); }
    int NorthBridgeVid() { return amd_cpu::NorthBridgeVid(CofVidStatus()); }
    bool IsEngineeringSampleCpu();
    // The processor's group for lists and windows chosen by CPU: 0 for an
    // engineering sample, else 1 + the first VID range holding the core VID,
    // else 1 + the number of ranges.
    struct VidRange {
        int first;
        int last;
    };
    int CpuGroupOf(std::initializer_list<VidRange> ranges);

    // Monitoring.
    float GetMonitorVcore() override;
    float GetMonitor3V3() override;
    float GetMonitor5V() override;
    float GetMonitor12V() override;
    int GetCpuTemperature() override;
    int GetSystemTemperature() override;
    int GetCpuFanSpeed() override { return FanSpeed(0); }
    int GetSystemFan1Speed() override { return FanSpeed(1); }
    int GetSystemFan2Speed() override { return FanSpeed(2); }
    int GetSystemFan3Speed() override { return FanSpeed(3); }
    int GetSystemFan4Speed() override { return FanSpeed(4); }
    std::string GetCpuFanSpeedText() override { return FanSpeedText(0, GetCpuFanSpeed()); }
    std::string GetSystemFan1SpeedText() override { return FanSpeedText(1, GetSystemFan1Speed()); }
    std::string GetSystemFan2SpeedText() override { return FanSpeedText(2, GetSystemFan2Speed()); }
    std::string GetSystemFan3SpeedText() override { return FanSpeedText(3, GetSystemFan3Speed()); }
    std::string GetSystemFan4SpeedText() override { return FanSpeedText(4, GetSystemFan4Speed()); }

    // Fans.
    void SetCpuFanLevel(int nLevel) override { SetFanLevel(0, nLevel); }
    void SetSystemFan1Level(int nLevel) override { SetFanLevel(1, nLevel); }
    void SetSystemFan2Level(int nLevel) override { SetFanLevel(2, nLevel); }
    void SetSystemFan3Level(int nLevel) override { SetFanLevel(3, nLevel); }
    void SetSystemFan4Level(int nLevel) override { SetFanLevel(4, nLevel); }
    int GetCpuFanDuty() override { return FanDuty(0); }
    int GetSystemFan1Duty() override { return FanDuty(1); }
    int GetSystemFan2Duty() override { return FanDuty(2); }
    int GetSystemFan3Duty() override { return FanDuty(3); }
    int GetSystemFan4Duty() override { return FanDuty(4); }

    // LEDs.
    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
    void SetDdrPhaseLed(bool bOff) override;
    int GetDdrPhaseLed() override;

    // Phases.
    std::string GetCpuPhaseModeText(int nMode) override;
    int GetCpuPhaseMode() override;
    int GetCpuPhaseCount() override;
    void SetCpuPhaseMode(int nMode) override;
    std::string GetDdrPhaseModeText(int nMode) override;
    int GetDdrPhaseMode() override;
    void SetDdrPhaseMode(int nMode) override;
    void ApplyPowerSavingMode() override;
    void BuildEfficiencyCurve() override;
    const std::vector<double>& EfficiencyCurve() const { return m_vecEfficiency; }

    // BIOS services.
    std::uint8_t GetBiosItem(int nItem) override;
    int SetBiosItem(int nItem, int nValue, bool bFixChecksum) override;
    int GetBiosItemInfo(int nItem, std::uint8_t* pInfo) override;
    std::string GetBiosProfileText(int nProfile, int nField) override;
    int GetBiosProfile(int nProfile, std::uint8_t* pRecord) override;
    int WriteBiosProfile(int nProfile, const std::uint8_t* pRecord) override;
    bool IsBiosSetupMapFound() override;
    bool FillProfileMask() override;
    bool HasOCWispSwitch() override { return m_spec.wispSwitch; }
    bool IsOCWispSwitchReady() override { return m_spec.wispSwitch && m_spec.wispSwitchReady; }
    bool IsOCWispButtonOff() override { return m_spec.wispButtonOff; }

    // Identification.
    int DetectBoardVersion() override { return 1; }
    std::string GetInfoString(int nIndex) override;

    // Read-only views for tests.
    const AmdSpec& Spec() const { return m_spec; }
    int Item1Step() const { return m_nItem1Step; }
    int Item4Value() const { return LastLevelValue(4); }
    // The last in-range value that a Super I/O level item's read found (0 before the first).
    int LastLevelValue(int item) const;

protected:
    AmdBoard(HardwareIo* pHardwareIo, AmdSpec spec);

    // Where item 0-8 is read and written now; its ItemSpec's place unless the
    // board chooses the register by its version. Asked once per read or write.
    virtual ItemRegister ItemRegisterOf(int item);

    // The phase controller's mode (register 0x19 of SMBus 0x40: 1 while it reads 0)
    // and its setting (Disable writes 0, Auto the given byte).
    int PhaseControllerMode();
    void SetPhaseControllerMode(int nMode, std::uint8_t autoByte);

    // The bounds of an item whose window depends on the processor or the
    // board version; false when the board has none for it.
    virtual bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high);

    // BIOS setup item 224 := nMHz - offset, and item 152 too where the board
    // keeps the clock there as well (without the BIOS's map neither is written:
    // every item is absent then); a clock below the offset is not recorded.
    // Then the clock generator.
    void RecordBaseClock(int nMHz, int offset, bool alsoItem152 = false);

    // The Super I/O power meter's readings: CPU volts on monitor channel 0x21,
    // input volts (x 11) on 0x24, the input current's sense on 0x26 and the
    // CPU current's on 0x25, the last on the line of the active phase count.
    double SioMeterCpuVoltage();
    double SioMeterInputVoltage();
    double SioMeterInputCurrent();
    double SioMeterCpuCurrent();

    // D18F3 register 0xA0; false (and 0) when the read fails.
    bool ReadPsiRegister(std::uint32_t& value);
    void WritePsiRegister(std::uint32_t value);
    // Super I/O GPIO by port number.
    int SioGetOutput(GpioPin pin);
    void SioSetOutput(GpioPin pin, bool on);
    int SioPinState(GpioPin pin);
    int SioLevel(int channel);
    void SetSioLevel(int channel, int level);
    std::uint8_t SmbusRead(std::uint8_t address, std::uint8_t command);
    std::string TextAt(int nIndex) const;
    float Volts(const MonitorChannel& channel);
    int FanSpeed(int fan);
    std::string FanSpeedText(int fan, int rpm) const;
    void SetFanLevel(int fan, int nLevel);
    int FanDuty(int fan);
    int LedOutput(GpioPin pin);

    AmdSpec m_spec;
    std::array<OptionList, 9> m_options;  // items 0-8

private:
    void BuildList(int item);
    int ReadCode(const ItemRegister& place);  // the raw byte behind an item
    int ReadValueOp(int item);

    std::array<boards::KeptLevelValue, 9> m_lastLevelValue;  // one per level item: no item reads another's
};

}  // namespace amd
