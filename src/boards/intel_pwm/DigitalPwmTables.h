#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "boards/intel_pwm/DigitalPwmOptions.h"
#include "boards/shared/ProfileMask.h"

// The tables that tell one digital-PWM board class from another. The family
// base (DigitalPwmBoard) runs every operation from these; a board class fills
// one DigitalPwmSpec and overrides only what no table can say.
namespace intel_pwm {

// 8-bit SMBus slave addresses of the family's devices.
inline constexpr std::uint8_t kPwmController = 0x8C;
inline constexpr std::uint8_t kPowerMonitor = 0xB4;
inline constexpr std::uint8_t kRailAdc = 0x5A;
inline constexpr std::uint8_t kLedController = 0x32;
inline constexpr std::uint8_t kFanController = 0x5C;

// One Super I/O GPIO pin (port 0-7, bit 0-7).
struct GpioPin {
    int port = -1;
    int bit = 0;
    bool Valid() const { return port >= 0; }
};

// How an adjustable item reaches its hardware.
enum class ItemHardware {
    None,       // unused item: empty list, nothing written
    PwmOffset,  // item 0: offset code of the PWM controller, worked out from the VID
    SioLevel,   // Super I/O voltage level = option index + levelShift
    SmbusCode,  // code byte of the option to a DAC register
};

struct ItemWiring {
    ItemHardware hardware = ItemHardware::None;
    int sioChannel = 0;        // SioLevel: voltage level 0-2
    int levelShift = 0;        // SioLevel: option n is level n + levelShift
    std::uint8_t address = 0;  // SmbusCode: DAC
    std::uint8_t reg = 0;      // SmbusCode: DAC register
    bool centreAs0x40 = false; // SmbusCode: a read-back 0x40 stands for code 0
    int biosItem = -1;         // BIOS setup item recorded on a set; -1 none
    bool recordsCode = false;  // the BIOS item gets the code byte, not the index
    int defaultValue = 0;      // default option's value (0: the item has no default)
    GpioPin textOffsetPin;     // the current text adds textOffset while this pin reads 1
    int textOffset = 0;
};

// Recommended window of one row of the over-clocking page (nKind), inclusive.
struct Window {
    int kind;
    int item;  // 0-4, or 7 for the list shared by items 7 to 10
    bool hasLow;
    int low;
    int high;
};

// The recommended windows of the reference board.
std::vector<Window> ReferenceWindows();

using MaskRun = boards::MaskRun;

// The mask of the reference board with some runs replaced.
std::vector<MaskRun> ReferenceMask();
using boards::ExpandMask;

enum class VersionSource {
    Constant1,   // always 1
    GpioPort1,   // Super I/O GPIO port 1 pin 0
    Port538Bit6, // I/O port 0x538 AND 0x40
};

// Where a switch lives: an LED group, the Quickpad switch or a rail's phase
// setting. On the LED/phase controller a switch is one bit of an output
// register (read-modify-write) with its state in an input register; on the
// Super I/O it is a GPIO output pin.
enum class SwitchKind { None, LedController, Gpio };
struct SwitchWire {
    SwitchKind kind = SwitchKind::None;
    std::uint8_t setRegister = 0;
    int setBit = 0;
    std::uint8_t stateRegister = 0;
    int stateBit = 0;
    GpioPin pin;
};
// An LED switch of the LED/phase controller: output register 0x01, state 0x00.
SwitchWire LedBit(int bit);
// A rail phase switch of the LED/phase controller: output register 0x11, state 0x10.
SwitchWire RailPhaseBit(int setBit, int stateBit);
SwitchWire GpioSwitch(int port, int bit);

enum class PhaseCountRule {
    Thresholds,         // automatic: load against the thresholds; manual: register 0x1C
    ThresholdsClamped,  // as Thresholds, the manual count clamped to 1..8
    Register,           // register 0x1C in every mode, not stored
};

enum class PowerMeterKind {
    PowerMonitor,  // SMBus power monitor 0xB4
    SuperIo,       // Super I/O voltage channels
};

enum class EfficiencyRule {
    Bands,   // random figure within the band of the stored phase count
    Capped,  // the measured figure, 92.5 when above 100
};

struct DigitalPwmSpec {
    // Frame, identity and BIOS services.
    const char* vendorText = "Intel";      // text 0
    const char* chipsetText = "P55";       // text 2
    bool labels = false;                   // the reference board's labels and markers (texts 8-35)
    VersionSource version = VersionSource::Constant1;
    bool wispNeedsBiosItem = false;        // IsOCWispSwitchReady asks BiosSetupItems::HasWispItem
    std::vector<MaskRun> profileMask;      // empty: no BIOS profiles on this board

    // Clocks and ratio.
    bool remembersRatio = true;            // GetCpuRatio never reports less than the last ratio set
    bool ratioEnablesEist = false;         // SetCpuRatio enables EIST first
    GpioPin vcoreDisplayPin;               // +0.1 V on the Vcore texts while this input reads 0 (none: never)

    // Adjustable items 0-4 and 7-10 (5 and 6 are unused on this family).
    std::array<ItemWiring, 11> items{};
    std::array<OptionList (*)(), 6> lists{};   // builders of items 0-4 and of the shared list 7-10
    int item0CurrentDecimals = 5;
    bool item0CurrentAddsDisplay = true;
    std::vector<Window> windows = ReferenceWindows();

    // Hardware monitor and power meter.
    std::uint8_t vcoreMonitorRegister = 0x25;
    std::uint8_t cpuTemperatureRegister = 0x72;
    int cpuTemperatureOffset = 0;
    bool fanControllerSpeeds = true;       // fans 3 and 4 read from the fan controller
    bool fan34Texts = true;                // "%d rpm" texts for fans 3 and 4 (else empty)
    bool mosfets = true;                   // MOSFET temperatures from the power monitor
    bool mosfetsByVersion = false;         // board version 0 carries MOSFETs of another curve
    bool railAdc = true;
    PowerMeterKind meter = PowerMeterKind::PowerMonitor;
    bool meterOffOnVersion0 = false;       // board version 0 has no power meter
    double inputCurrentOffset = 0.0;       // Super I/O meter: (x - offset) / (x 0.0002 + 0.0105) 0.1 + base
    double inputCurrentBase = 0.0;
    EfficiencyRule efficiency = EfficiencyRule::Bands;
    int savingPhaseBound = 8;              // no saving while the CPU phase setting is at least this
    int curveCapAbove = 99;                // a current above this many amperes reads curve entry 90
    std::vector<double> (*curve)() = nullptr;

    // LEDs, phases, fans and power-saving modes.
    SwitchWire cpuLed, vttLed, ddrLed, pchLed, slotLed, hdLed, quickpad;
    SwitchWire ddrPhase, pchPhase, vttPhase;
    PhaseCountRule phaseCount = PhaseCountRule::Thresholds;
    bool phaseModeFromCount = true;        // GetCpuPhaseMode reports GetCpuPhaseCount (else register 0x1C)
    bool phaseCountText = true;            // "%d" of register 0x1C (else always "0")
    int fullPowerPhases = 8;               // power-saving mode 0
    bool modesSwitchRailPhases = true;     // power-saving modes set the DDR, PCH and VTT phases too
    bool modesShowWaitCursor = true;       // the wait cursor is shown while a mode is applied
};

// Efficiency reference curves.
std::vector<double> ReferenceCurve();  // 100 points of the reference board
std::vector<double> SuperIoCurve();    // 110 points of the Super I/O power-meter boards

}  // namespace intel_pwm

namespace intel_pwm {

// The wiring of an item set through a Super I/O voltage level.
ItemWiring LevelItem(int channel, int levelShift, int biosItem, int defaultValue);
// The wiring of an item set through a DAC code byte.
ItemWiring CodeItem(std::uint8_t address, std::uint8_t reg, int biosItem, int defaultValue);
// The four memory reference-voltage items 7-10 on their DAC registers
// ({address, register} for items 7, 8, 9, 10), BIOS items 9-12, default 0.750 V.
void WireReferenceItems(DigitalPwmSpec& spec, const std::array<std::array<std::uint8_t, 2>, 4>& registers);

// The reference board of the family (QB5136); the other classes start from it.
DigitalPwmSpec ReferenceSpec();

// The Vcore list that starts at 0.9 V (all boards but the reference board).
OptionList Vcore900();
// The two-run CPU PLL list from 1.0 V to 2.43 V.
OptionList Pll1000To2430();

}  // namespace intel_pwm
