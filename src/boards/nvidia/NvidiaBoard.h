#pragma once

#include <array>
#include <climits>
#include <initializer_list>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardBase.h"
#include "boards/shared/KeptLevelValue.h"
#include "boards/shared/OptionList.h"
#include "boards/shared/ProfileMask.h"

// Family base of the boards on NVIDIA MCP61/MCP68/MCP72 chipsets with AMD
// processors (QB5123, QB5123_2, QB5121, QB5121_1, QB5121_2, QB5108, QB5102,
// QB5102_2). Every operation runs from the class's NvidiaSpec; a class adds
// its option runs and overrides only its quirks (CPU-dependent lists and
// windows, version-dependent texts).
namespace nvidia {

using OptionList = boards::OptionList;

// One run of options (code and value pairs) appended to a list.
struct OptionRun {
    enum class Kind {
        Step,         // value = from ± step × |(c − codeFrom) / codeStep| (the sign from valueTo)
        Interpolate,  // value = from + |(c − codeFrom) × (to − from) / (codeTo − codeFrom)|
        Alternate,    // from, then + stepOdd and + step in turn
        Pair,         // one code and one value
    };
    Kind kind;
    int codeFrom;
    int codeTo;
    int codeStep;
    int valueFrom;
    int valueTo;
    int step = 0;
    int stepOdd = 0;
};
inline OptionRun StepRun(int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo, int step)
{
    return {OptionRun::Kind::Step, codeFrom, codeTo, codeStep, valueFrom, valueTo, step};
}
inline OptionRun Interpolated(int codeFrom, int codeTo, int codeStep, int valueFrom, int valueTo)
{
    return {OptionRun::Kind::Interpolate, codeFrom, codeTo, codeStep, valueFrom, valueTo};
}
inline OptionRun AlternatingRun(int codeFrom, int codeTo, int valueFrom, int stepEven, int stepOdd)
{
    return {OptionRun::Kind::Alternate, codeFrom, codeTo, 1, valueFrom, valueFrom, stepEven, stepOdd};
}
inline OptionRun Pair(int code, int value) { return {OptionRun::Kind::Pair, code, code, 1, value, value}; }

enum class ItemHw {
    None,       // no hardware: reads 0
    Smbus,      // a voltage controller's register
    SioLevel2,  // Super I/O voltage level 2; the option index is the level
    LinkSpeed,  // the processor's link register (read only)
};
enum class ItemWrite { None, Byte, LowNibble, HighNibble, Fixed, Level };
enum class DefaultBy { Index, Code, Value };

struct ItemSpec {
    int list = -1;    // the item whose option list this item shows; -1: no list
    int mirror = -1;  // every operation is that item's
    ItemHw hw = ItemHw::None;
    std::uint8_t address = 0;
    std::uint8_t reg = 0;
    std::uint8_t readMask = 0xFF;                                   // register bits holding the code
    std::vector<std::pair<std::uint8_t, std::uint8_t>> substitutions;  // raw byte -> code looked up
    bool retryBelow = false;  // a code not in the list is tried again as raw − 1
    bool oddBelow = false;    // an odd raw byte 0x01-0x3F is looked up as raw − 1
    int missingIndex = 0;     // the option of a code that no option holds
    bool readsCode = false;   // the read gives the option's code, not its value
    bool textAtIndex = false; // the current text is the value at the current index
    ItemWrite write = ItemWrite::None;
    std::uint8_t fixedCode = 0;
    int biosItem = -1;  // recorded as this BIOS setup item (when the table was found)
    DefaultBy defaultBy = DefaultBy::Index;
    int defaultArg = 0;
    bool mhz = false;
};

// An item on a voltage controller's register: the whole byte is the code,
// and the option of defaultCode is the default.
ItemSpec SmbusItem(std::uint8_t address, std::uint8_t reg, int list, int defaultCode = 0);
// An item with no hardware showing list's options (or none for -1).
ItemSpec ListOnly(int list);

// A recommended window: option values of the item at or beyond a bound are
// not recommended ("outside" bounds count as outside themselves).
struct Window {
    std::vector<int> kinds;
    int item;
    int low = INT_MIN;
    int high = INT_MAX;
    bool lowOutside = true;   // v ≤ low is outside (else v < low)
    bool highOutside = true;  // v ≥ high is outside (else v > high)
};

// A monitor voltage: ReadVoltage(reg) / divisor × mul / div, left to right.
struct Rail {
    std::uint8_t reg = 0;
    double divisor = 1000.0;
    double mul = 1.0;
    double div = 1.0;
    bool absent = false;
};

enum class Leds {
    CpuOnPort5Bit6,   // QB5123: "CPU Phase" only, the output bit itself
    CpuAndDdr,        // port 5 bit 7 and port 7 bit 1, made outputs when read
};
enum class PhaseControl { None, ReadOnly, Settable };

// A BIOS profile byte of a setup item looked up in an item's code list.
struct BiosValue {
    int biosItem;
    int item;
    int from = -1;  // substituted by `to` before the lookup
    int to = -1;
};

using MaskRange = boards::MaskRun;

struct NvidiaSpec {
    std::array<ItemSpec, 11> items;
    std::array<std::vector<OptionRun>, 11> runs;  // the fixed option runs of each item's own list
    std::vector<Window> windows;
    std::map<int, std::string> texts;
    Rail vcore{0x21};
    Rail v3{0x20, 1000.0, 2.0, 1.0};
    Rail v5;
    Rail v12;
    std::uint8_t systemTemperature = 0x74;
    bool fanController = false;
    Leds leds = Leds::CpuAndDdr;
    PhaseControl phases = PhaseControl::None;
    bool powerTexts = false;       // the power and rail texts format zeros (else "")
    bool biosMapReported = false;  // IsBiosSetupMapFound answers the setup items' finding
    std::vector<MaskRange> profileMask;  // empty: no BIOS profiles offered
    std::vector<BiosValue> biosValues;
    std::map<int, int> labelDefaults;    // label -> item whose code 0 gives the default
};

// The CMOS mask of QB5123 and QB5108.
std::vector<MaskRange> Mcp61ProfileMask();

class NvidiaBoard : public BoardBase {
public:
    // Clock and ratio.
    float GetCpuRatio() override;
    int GetBaseClock() override;
    void SetBaseClock(int nMHz) override;

    // Adjustable items (generic forms; the numbered operations forward here).
    int ItemMaxIndex(int item);
    std::string ItemOptionText(int item, int nIndex);
    std::string ItemCurrentText(int item);
    int ItemCurrentIndex(int item);
    void SetItem(int item, int nIndex);
    int ReadItemValue(int item);
    // Items 0-6: SpecDefaultIndex; items 7-10: the option of code 0 in the
    // list of the item their label names (label 17's for rows 19 and 20
    // where it names one), option 0 for a label that names none.
    int TableDefaultIndex(int item, bool& found) override;
    // The option of the item's default index, code or value (found false
    // where no option holds the code or value).
    int SpecDefaultIndex(int item, bool& found);
    const OptionList& List(int item) const { return m_lists[static_cast<std::size_t>(item)]; }

    TW_BOARD_ITEM_OPS()
    bool IsOutsideWindow(int nIndex, int nKind) override;
    int WindowItemOfKind(int nKind) override;

    // Item 8's builder is the class's own, run by the constructor after item 7's.
    TW_BOARD_BUILD_LIST_OPS()

    // Monitoring.
    float GetMonitorVcore() override;
    float GetMonitor3V3() override;
    float GetMonitor5V() override;
    float GetMonitor12V() override;
    int GetCpuTemperature() override;
    int GetSystemTemperature() override;
    int GetCpuFanSpeed() override;
    int GetSystemFan1Speed() override;
    int GetSystemFan2Speed() override;
    int GetSystemFan3Speed() override;
    int GetSystemFan4Speed() override;
    std::string GetCpuFanSpeedText() override;
    std::string GetSystemFan1SpeedText() override;
    std::string GetSystemFan2SpeedText() override;
    std::string GetSystemFan3SpeedText() override;
    std::string GetSystemFan4SpeedText() override;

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

    // LED switches.
    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
    void SetDdrPhaseLed(bool bOff) override;
    int GetDdrPhaseLed() override;

    // CPU phases.
    int GetCpuPhaseMode() override;
    int GetCpuPhaseCount() override;
    void SetCpuPhaseMode(int nMode) override;
    std::string GetCpuPhaseModeText(int nMode) override;
    PhaseControl Phases() const { return m_spec.phases; }

    // Power texts (zeros where the board formats them).
    std::string GetCpuPowerText() override;
    std::string GetEfficiencyText() override;
    std::string GetPowerSavingText() override;
    std::string GetRailAdcText(int nChannel) override;
    std::string GetRailPowerText(int nChannel) override;
    std::string GetTotalRailPowerText() override;
    std::string GetRailCurrentText() override;

    // BIOS setup items and profiles.
    std::uint8_t GetBiosItem(int nItem) override;
    int SetBiosItem(int nItem, int nValue, bool bFixChecksum) override;
    int GetBiosItemInfo(int nItem, std::uint8_t* pInfo) override;
    bool IsBiosSetupMapFound() override;
    std::string GetBiosProfileText(int nProfile, int nField) override { return StoredProfileText(nProfile, nField); }
    int GetBiosProfile(int nProfile, std::uint8_t* pRecord) override { return ReadStoredProfile(nProfile, pRecord); }
    int WriteBiosProfile(int nProfile, const std::uint8_t* pRecord) override
    {
        return WriteStoredProfile(nProfile, pRecord, m_bProfileMaskFilled);
    }
    bool FillProfileMask() override;
    int GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue) override;

    int DetectBoardVersion() override { return 1; }
    std::string GetInfoString(int nIndex) override;

    int Item1Step() const { return m_nItem1Step; }
    int Item4Value() const { return m_nItem4Value.Get(); }

protected:
    NvidiaBoard(HardwareIo* pHardwareIo, NvidiaSpec spec);

    // Runs the construction template with the class's row and then the
    // family's own start-up values.
    void ConstructBoard(const char* className);

    // Appends the item's option runs; classes override it for lists that
    // depend on the processor or the board version.
    virtual void BuildList(int item);
    void AppendRuns(int item, const std::vector<OptionRun>& runs);
    void Append(int item, int code, int value);
    void AppendValue(int item, int value);

    // A window decided by the processor (kind 1, and kinds 2/13 on QB5123);
    // true when it answered.
    virtual bool CpuWindow(int nKind, int nIndex, bool& outside);

    ItemSpec& Item(int item) { return m_spec.items[static_cast<std::size_t>(item)]; }
    NvidiaSpec& Spec() { return m_spec; }
    // Value of option n of the item's list; false outside the list.
    bool OptionValue(int item, int nIndex, int& value);
    std::uint32_t CofvidLow();
    // The board version from Super I/O GPIO port 5 straps: the pins are read
    // (all of them before any is tested) the first time only and the answer
    // is cached, so that a pin the board also drives as an LED output never
    // changes the version afterwards. decide maps the levels, in pin order.
    int StrapVersion(std::initializer_list<int> pins, int (*decide)(const std::vector<bool>& levels));

    boards::KeptLevelValue m_nItem4Value;

private:
    const ItemSpec& Resolved(int item);
    int ListOf(int item);
    int CodeIndex(int listItem, int code) const;
    int ValueIndex(int listItem, int value) const;
    int ReadIndex(int item);
    float Volts(const Rail& rail);
    void SetFanLevel(int fan, int nLevel);
    int FanDuty(int fan);

    NvidiaSpec m_spec;
    std::array<OptionList, 11> m_lists;
    bool m_bStrapsRead = false;
};

}  // namespace nvidia
