#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/intel_pch/ItemEngineBoard.h"
#include "boards/shared/ProfileMask.h"

// Family base of the Intel P55/H55/Q57 boards whose CPU core voltage is set
// through one SMBus voltage chip (QB5135, QB5132, QB5128, QB5127, QB5126,
// QB5125, QB5118, QB5117, QB5115). Every operation runs from the class's
// PchBoardTable; a class overrides only what depends on its board version at run
// time (QB5126).
namespace intel_pch {

// One Super I/O GPIO line (port 0-7, bit 0-7).
struct GpioLine {
    int port = 0;
    int bit = 0;
};

// Where the board version comes from.
enum class VersionRule {
    One,          // always 1
    Zero,         // always 0
    StrapsQB5132, // ports 0x538 bits 6/7 and 0x53A bit 0: 1,1,0 -> 0; 0,1,0 -> -1; else 1
    StrapsQB5115, // 1,0,1 -> 0; else 1
    Board,        // the class's own DetectBoardVersion
};

enum class WispRule { Never, Always, VersionNonZero };
enum class ButtonRule { Never, Port50F, AlwaysOff };

// The 3.3 V rail of the monitor.
enum class Rail3V3 { Doubled, DoubledPlus01, DoubledTimes105429, Reg20Doubled };

// The CPU phase switch.
enum class PhaseRule {
    SioLine,    // one Super I/O line: mode 0 automatic, any other mode fixed
    PchTwo,     // PCH bits 3-5 of port 0x50C: automatic or fixed
    PchFour,    // PCH bits 3-5: automatic, two, three or four phases (QB5117)
};

// The phase count: port 5 output bits 2, 1, 0 (2, 3, 4 phases, none 3), the
// pins 5.2, 5.1, 5.0 (4, 3, 2 phases, else 1), any PCH phase bit (1, else 4),
// automatic (1, else 4).
enum class PhaseCountRule { Port5Outputs, Port5Pins, AnyPchBit, Auto1Else4 };

// The one Super I/O phase line of a SioLine board.
struct PhaseLine {
    GpioLine line;
    bool activeLow = false;     // automatic is the line at 1 (the mode reads 1 when the line is 0)
    bool enableBeforeRead = false;
    bool enablesOnWrite = false;  // drive and output enable before the write
};

// The CPU phase LED group.
struct LedWiring {
    int port = 0;
    std::vector<int> bits;      // written in this order
    int readBit = 0;
    bool enableBeforeRead = false;
};

enum class PowerSavingRule {
    Item1,       // modes: fixed phases/automatic and item 1 at its start-up option (one below in mode 2)
    MsrE2Bit25,  // modes: phases and MSR 0xE2 bit 25
};

using MaskRun = boards::MaskRun;

struct PchBoardTable {
    std::array<const char*, 7> texts{};  // GetInfoString 0-6
    bool labels = false;                 // the label texts of QB5135/QB5128 (indices 8-35)
    bool labelsQB5132 = false;           // QB5132's label texts
    bool gfxLabel = false;               // index 11 is the graphics clock's gated label
    bool capBaseClock = false;           // a base clock above 280 reads as 133
    bool unlockedUsesRequested = true;   // the 655/875 rule of the ratio (all but QB5132)
    bool msrE2Bit25 = false;
    VersionRule version = VersionRule::One;
    WispRule wisp = WispRule::Never;
    bool wispReady = false;
    ButtonRule button = ButtonRule::Never;
    std::vector<MaskRun> mask;           // bytes that differ from the family's base mask
    Rail3V3 rail3V3 = Rail3V3::Doubled;
    bool cpuTempMinus8 = false;          // CPU temperature from 0x74 minus 8 (else 0x72)
    LedWiring led;
    PhaseRule phases = PhaseRule::SioLine;
    PhaseLine phaseLine;
    PhaseCountRule phaseCount = PhaseCountRule::Port5Outputs;
    bool phaseTextsFollowLed = false;    // QB5118: "Auto"/"Disable" while the LEDs are on
    PowerSavingRule powerSaving = PowerSavingRule::Item1;
    int fullPowerPhaseMode = 3;          // the phase mode of power-saving mode 0 (Item1 rule)
    std::uint8_t latchAddress = 0x20;    // the voltage chip whose VID latch register 0x17 is
    bool railTexts = true;               // the rail texts computed from zero (all but QB5117)
    ItemTable items;
};

class PchBoard : public ItemEngineBoard {
public:
    // Identity and texts.
    std::string GetInfoString(int nIndex) override;
    int DetectBoardVersion() override;
    bool HasOCWispSwitch() override;
    bool IsOCWispSwitchReady() override;
    bool IsOCWispButtonOff() override;

    // Ratio, clocks, processor controls.
    float GetCpuRatio() override;
    int GetBaseClock() override;
    int GetCpuClock() override;
    void SetBaseClock(int nMHz) override;
    void SetCpuRatio(int nRatio) override;
    void SetClockGenFlag(bool bFlag) override;
    void SetEist(bool bEnable) override;
    void SetMsrE2Bit25(bool bFlag) override;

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

    // Monitor and fans.
    float GetMonitorVcore() override;
    float GetMonitor3V3() override;
    float GetMonitor5V() override;
    float GetMonitor12V() override;
    int GetCpuTemperature() override;
    int GetSystemTemperature() override;
    int GetCpuFanSpeed() override;
    int GetSystemFan1Speed() override;
    int GetSystemFan2Speed() override;
    void SetCpuFanLevel(int nLevel) override;
    void SetSystemFan1Level(int nLevel) override;
    void SetSystemFan2Level(int nLevel) override;
    int GetCpuFanDuty() override;
    int GetSystemFan1Duty() override;
    int GetSystemFan2Duty() override;
    std::string GetCpuFanSpeedText() override;
    std::string GetSystemFan1SpeedText() override;
    std::string GetSystemFan2SpeedText() override;

    // LEDs, phases, power-saving modes.
    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
    std::string GetCpuPhaseModeText(int nMode) override;
    std::string GetCpuPhaseCountText() override;
    int GetCpuPhaseMode() override;
    int GetCpuPhaseCount() override;
    int IsCpuPhaseAuto() override;
    void SetCpuPhaseMode(int nMode) override;
    void ApplyPowerSavingMode() override;

    // Rails and the VID latch.
    std::string GetRailAdcText(int nChannel) override;
    std::string GetRailCurrentText() override;
    std::string GetRailPowerText(int nChannel) override;
    std::string GetTotalRailPowerText() override;
    void LatchVIDOpen() override;
    void LatchVIDClose() override;

    const PchBoardTable& Table() const { return m_pch; }

protected:
    PchBoard(HardwareIo* pHardwareIo, PchBoardTable table);

    // --- the version-dependent parts (QB5126 overrides them) ---
    virtual std::vector<MaskRun> MaskRuns() { return m_pch.mask; }
    virtual LedWiring Led() { return m_pch.led; }
    virtual PhaseLine CpuPhaseLine() { return m_pch.phaseLine; }
    virtual std::uint8_t Monitor12VRegister() { return 0x24; }

    bool GfxClockWritable(const GfxClockRegisters& regs) override;

    // Straps: bits 6 and 7 of port 0x538, bit 0 of port 0x53A.
    struct Straps {
        int a6;
        int a7;
        int b0;
    };
    Straps ReadStraps();

    // Super I/O GPIO by port number.
    int SioOutput(GpioLine line);
    void SioSetOutput(GpioLine line, bool on);
    int SioPin(GpioLine line);
    void SioEnableOutput(GpioLine line);
    void SioEnableDrive(GpioLine line);

    PchBoardTable m_pch;

private:
    void LatchVID(bool open);
    int PchPhaseBits();  // bits 3-5 of port 0x50C as bits 0-2
    void SetPchPhaseBits(int bits);
    int Port5Count();
    void ApplyMode(int mode);
    void SetFanLevel(std::uint8_t dutyRegister, int nLevel);

};

}  // namespace intel_pch
