#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "sim/SmbusBus.h"
#include "sim/chips/Rails.h"

// SMBus devices of the Intel P55/H57 boards with a digital PWM controller:
// the PWM controller, the power monitor, the rail ADC, the LED/phase
// controller and the voltage DACs. Each is a register file with the
// behaviour of its part; tests set the measured values through Reg().
namespace sim {

// Digital PWM controller (SMBus 0x8C). Registers: 0x01-0x08 phase thresholds,
// 0x09-0x10 Vcore offset codes, 0x13-0x16 phase control, 0x17 control (bit 6
// VID latch), 0x19 load reading, 0x1B CPU VID code (VR11), 0x1C active phase
// count. The load reading and the VID code come from the CPU side and ignore
// writes. Setting the four phase-control registers to one fixed count m
// (m * 0x11 each) makes the controller run m phases.
class PwmControllerDevice : public RegisterFileDevice {
public:
    PwmControllerDevice();
    void SetVidCode(std::uint8_t code) { Reg(0x1B) = code; }
    void SetLoad(std::uint8_t load) { Reg(0x19) = load; }
    void SetActivePhases(std::uint8_t count) { Reg(0x1C) = count; }
    bool VidLatched() const { return (Reg(0x17) & 0x40) != 0; }
    // Output voltage in 10 uV: the VR11 VID plus the offset of register 0x09
    // (bit 7 raises, bits 0-6 count 6.25 mV steps).
    int OutputVoltage() const;

private:
    void OnPhaseControlWrite();
};

// The core rail a PWM controller regulates, in volts.
RailOutput PwmCoreRail(std::shared_ptr<PwmControllerDevice> pwm);

// Power monitor (SMBus 0xB4): measurement registers 0x01-0x04 and MOSFET
// temperatures 0x11-0x1A are read-only conversions; 0x1C is the
// configuration register.
class PowerMonitorDevice : public RegisterFileDevice {
public:
    PowerMonitorDevice();
    // Register 0x02 (CPU voltage, 8 mV a count) measures the core rail from
    // now on, at the sense point behind the load's drop.
    void MeasureCore(RailOutput core);
};

// Rail ADC (SMBus 0x5A): read-only conversion channels (0x20 3.3 V, 0x21 5 V,
// 0x22 12 V rail).
class RailAdcDevice : public RegisterFileDevice {
public:
    RailAdcDevice();
};

// LED/phase controller (SMBus 0x32). Output register 0x01 drives the LED
// switches; input register 0x00 reports their state (the same bits). Output
// register 0x11 sets the DDR, PCH and VTT phase modes (bits 5, 1, 3); input
// register 0x10 reports each rail's extra phase (bits 4, 0, 2).
class LedPhaseControllerDevice : public RegisterFileDevice {
public:
    LedPhaseControllerDevice();
};

// Voltage DAC with code registers 1-3. The channels that drive a memory
// reference voltage (bits of referenceChannels: bit n = register n) report
// code 0, their centre point, as 0x40 when read back.
class VoltageDacDevice : public RegisterFileDevice {
public:
    explicit VoltageDacDevice(std::uint8_t referenceChannels = 0);
};

// The voltage DACs of a machine by their SMBus address.
using VoltageDacs = std::map<std::uint8_t, std::shared_ptr<VoltageDacDevice>>;

// A voltage chip or DAC in a machine's table: its address and which of its
// registers 1-3 drive memory reference voltages (bit n = register n).
struct BoardVoltageDac {
    std::uint8_t address;
    std::uint8_t referenceChannels;
};

// Attaches a voltage DAC at address and keeps it in dacs under that address.
void AttachVoltageDac(SmbusBus& bus, VoltageDacs& dacs, std::uint8_t address, std::uint8_t referenceChannels = 0);

}  // namespace sim
