#pragma once

#include <atomic>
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

// How the PWM controller is told to switch its phases itself.
enum class AutoPhaseRule {
    ControlSum,  // registers 0x13-0x16 summing to 336; thresholds and control bytes written
    Register17,  // register 0x17 at 0x80; the start and control registers written around them
};

// The power monitor's conversions: CPU current (r1 x 8 - cpuOffset) x 0.2 x
// cpuScale[0] / cpuScale[1] / cpuScale[2]; input voltage r3 x 0.008 x
// inputVoltageScale; input current (r4 x 8 + inputOffset) x 0.43 / 20 / inputDivisor.
struct PowerMonitorScale {
    double cpuOffset;
    double cpuScale[3];
    double inputVoltageScale;
    double inputOffset;
    double inputDivisor;
};

struct X58Table {
    std::vector<std::pair<int, const char*>> texts;  // GetInfoString: index -> text, all others empty
    std::vector<intel_pwm::MaskRun> profileMask;     // the CMOS checksum mask of BIOS profiles
    bool offersProfiles = true;                      // FillProfileMask reports the mask
    bool wispSwitch = true;                          // the one-button switch on port 0x50F
    bool versionFromBaseboard = false;               // version 5 when the baseboard version holds "5.", else 1
    bool biosValueLookup = true;                     // GetIndexOfBiosValue answers settings 59 and 62
    bool extremeCpuGuard = false;                    // no core-voltage offset on an Extreme Edition CPU
    bool cpuLedOnController = false;                 // CPU phase LED on register 0x11 of the LED controller 0x30
    bool mosfets = false;                            // MOSFET temperatures from the power monitor
    bool initPowerMonitor = false;                   // InitPowerMonitor sets register 0x1C to 0xFE
    bool railAdc = true;                             // the rail ADC at 0x5A
    bool randomLowLoadCount = false;                 // a load below the thresholds reads 5, 6 or 7 phases
    std::uint8_t monitor12V = 0x24;
    AutoPhaseRule autoPhases = AutoPhaseRule::ControlSum;
    PowerMonitorScale power{32, {16, 27, 1.14}, 6.6118143459915615, 24, 1.78};
    std::vector<std::pair<int, int>> extraWindowKinds;  // further IsNotRecommended kinds: kind -> item
    intel_pch::ItemTable items;
};

// The core-voltage list of both boards: 0.900 V to 2.100 V by 6.25 mV.
intel_pch::OptionTable X58VcoreList();

// The item rows both boards share: the core voltage as an offset to the VID
// (not recommended above 1.450 V), QPI on qpi (a read 0x40 counts as code 0,
// not recommended at or beyond 1.000 V and 1.400 V), the CPU PLL on 0x24
// register 2, the third item on item3, DRAM on 0x50 register 1 (at or
// beyond 1.300 V and 1.800 V), and the memory references on the three
// registers of 0x22 (item 10 shares their list without a register). The
// defaults are the options of code 0x00. windows: the PLL's and item 3's
// bounds (excluded) and the references' (included).
struct X58Windows {
    int pll[2];
    int item3[2];
    int vref[2];
};
intel_pch::ItemTable X58Items(const std::pair<std::uint8_t, std::uint8_t>& qpi,
                              const std::pair<std::uint8_t, std::uint8_t>& item3, const X58Windows& windows);

class X58Board : public intel_pch::PchBoard {
public:
    std::string GetInfoString(int nIndex) override;
    int DetectBoardVersion() override;
    bool HasOCWispSwitch() override { return m_x58.wispSwitch; }
    bool IsOCWispSwitchReady() override;
    bool IsOCWispButtonOff() override;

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
    std::string GetCpuPhaseCountText() override;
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
    double ReadCpuCurrent() override;
    double ReadCpuVoltage() override;
    double ReadInputVoltage() override;
    double ReadInputCurrent() override;
    double GetEfficiency() override;
    // The saving is the efficiency gained over a reference curve; these
    // boards keep none, so they save nothing to show (not the efficiency itself).
    double GetPowerSavingPercent() override { return 0.0; }
    std::string GetCpuPowerText() override;
    double ReadRailAdc(int nChannel) override;
    int GetMosfetTemperature(int nChip) override;
    void InitPowerMonitor() override;

    // Items.
    // Item 0's default is the core voltage the board runs: the option it holds.
    int TableDefaultIndex(int item, bool& found) override;
    int GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue) override;

    int VrefShift() const { return m_nVrefShift; }
    int PhaseCount() const { return m_nPhaseCount.load(); }

protected:
    X58Board(HardwareIo* pHardwareIo, X58Table table);

    void SetItemHook(int item, int nIndex) override;
    int ReadItemHook(int item) override;
    int TextShift(int item) override;
    void ItemValueRead(int item, int value) override;
    int WindowItemOfKind(int nKind) override;
    std::uint8_t Monitor12VRegister() override { return m_x58.monitor12V; }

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
    // Written by whichever thread reads the DRAM voltage, read by any thread drawing a text.
    std::atomic<int> m_nVrefShift{0};
    // The count the last phase-count read found; any thread that reads it keeps it.
    std::atomic<int> m_nPhaseCount{0};
    bool m_bMaskFilled = false;
};

}  // namespace intel_x58

class QB5134 final : public intel_x58::X58Board {
public:
    explicit QB5134(HardwareIo* pHardwareIo);
};

class QB5104 final : public intel_x58::X58Board {
public:
    explicit QB5104(HardwareIo* pHardwareIo);
};
