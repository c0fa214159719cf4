#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "sim/KeptRegisters.h"
#include "sim/Machine.h"
#include "sim/Violations.h"
#include "sim/chips/Rails.h"

namespace sim {

// What a board wires to its F71889: the monitor's base address (logical
// device 4, registers 0x60/0x61), the levels on the GPIO pins (straps, per
// port), the monitor readings and the three voltage levels at power-on.
struct F71889Setup {
    std::uint16_t monitorBase = 0x0A00;
    std::array<std::uint8_t, 8> straps{};
    std::map<std::uint8_t, std::uint8_t> monitor;  // register -> value, over the defaults
    std::array<int, 3> voltageLevels{};            // 0-511 each
};

// The Fintek F71889 Super I/O. Configuration ports 0x4E/0x4F: 0x87 written
// twice to the index port enters the configuration mode, 0xAA leaves it;
// outside it the data port reads 0xFF and ignores writes. Register 0x07
// selects the logical device; 0x20-0x2F are global (chip id 0x0723, vendor
// 0x1934). Hardware monitor (device 4): index port base+5, data port base+6.
// GPIO (device 6): port p has output enable 0x80+16p, output data 0x81+16p,
// pin status 0x82+16p (an output pin reads its output bit, an input pin its
// strap) and drive enable 0x83+16p. Voltage levels (device 0x0B): high 8 bits
// in 0xF0-0xF2, lowest bits in 0xF3.
//
// Flags index/data pairs interleaved by two threads and any write outside the
// registers the boards use (device select, GPIO port registers, voltage
// levels, fan duties 0xA3/0xB3/0xC3).
//
// Those registers, but the device select, keep what the program set across
// program runs: kept register device << 8 | register for the logical devices'
// registers, 0x10000 | register for the monitor's fan duties.
class F71889 final : public PortDevice, public KeptRegisters {
public:
    F71889(const F71889Setup& setup, Violations& violations);

    std::uint8_t ReadPort(std::uint16_t port) override;
    void WritePort(std::uint16_t port, std::uint8_t value) override;
    // The index port (the configuration keys and the register select), and
    // the data port while it addresses the logical-device select.
    bool SelectsOnly(std::uint16_t port) const override;

    bool InConfigMode() const { return m_configMode; }
    std::uint8_t SelectedDevice() const { return m_global[0x07]; }
    // A register of a logical device (0x00-0x2F are global).
    std::uint8_t ConfigRegister(std::uint8_t device, std::uint8_t reg) const;
    void SetConfigRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t value);
    // A monitor register to set by hand; a voltage input set so no longer
    // measures its rail (see WireInput).
    std::uint8_t& Monitor(std::uint8_t reg)
    {
        UnwireInput(reg);
        return m_monitor[reg];
    }
    // Fan 0-2: the count pair at 0xA0/0xB0/0xC0 (high byte first) at full
    // duty; the count read follows the fan's duty (0xA3/0xB3/0xC3).
    void SetFanCount(int fan, std::uint16_t count);
    // A monitor register as the chip reads it out.
    std::uint8_t ReadMonitor(std::uint8_t reg) const;
    // Voltage input 0x20-0x28 measures a rail from now on (8 mV steps);
    // Setting the register by hand (Monitor) takes it off again.
    void WireInput(std::uint8_t reg, MonitorInput input) { m_inputs[reg] = std::move(input); }
    void UnwireInput(std::uint8_t reg) { m_inputs.erase(reg); }
    bool InputWired(std::uint8_t reg) const { return m_inputs.count(reg) != 0; }
    void SetStrap(int port, std::uint8_t levels) { m_straps.at(static_cast<std::size_t>(port)) = levels; }
    // Level n (0-2) as the chip holds it, 0-511.
    int VoltageLevel(int n) const;
    std::uint16_t MonitorBase() const { return m_monitorBase; }

    // The hardware-monitor ports base .. base+7.
    class MonitorPorts final : public PortDevice {
    public:
        explicit MonitorPorts(F71889& chip) : m_chip(chip) {}
        std::uint8_t ReadPort(std::uint16_t port) override;
        void WritePort(std::uint16_t port, std::uint8_t value) override;
        // The address port (base + 5).
        bool SelectsOnly(std::uint16_t port) const override { return port == m_chip.m_monitorBase + 5; }

    private:
        F71889& m_chip;
    };
    MonitorPorts& MonitorDevice() { return m_monitorPorts; }

    static constexpr std::uint32_t kKeptMonitor = 0x10000;
    std::vector<Register> SetRegisters() const override;
    bool CanRestore(const Register& reg) const override;
    void Restore(const Register& reg) override;

private:
    std::uint8_t* ConfigSlot(std::uint8_t device, std::uint8_t reg);
    std::uint8_t ReadConfig(std::uint8_t reg);
    void WriteConfig(std::uint8_t reg, std::uint8_t value);
    bool BoardWritable(std::uint8_t device, std::uint8_t reg) const;
    bool Kept(std::uint32_t address) const;
    std::uint8_t* KeptSlot(std::uint32_t address);
    // Notes the program's write of value over the kept register at address.
    void NoteSet(std::uint32_t address, std::uint8_t stored, std::uint8_t value);

    Violations& m_violations;
    IndexDataWatch m_configWatch;
    IndexDataWatch m_monitorWatch;
    MonitorPorts m_monitorPorts{*this};
    std::uint16_t m_monitorBase;
    bool m_configMode = false;
    int m_keys = 0;
    std::uint8_t m_index = 0;
    std::uint8_t m_monitorIndex = 0;
    std::array<std::uint8_t, 0x30> m_global{};
    std::map<std::uint8_t, std::array<std::uint8_t, 256>> m_devices;
    std::array<std::uint8_t, 256> m_monitor{};
    std::map<std::uint8_t, MonitorInput> m_inputs;  // voltage inputs wired to rails
    std::array<std::uint8_t, 8> m_straps{};
    std::set<std::uint32_t> m_set;  // kept registers the program has written
};

// Puts an F71889 on ports 0x4E/0x4F and its monitor at setup.monitorBase.
std::shared_ptr<F71889> AttachF71889(Machine& machine, const F71889Setup& setup = {});

}  // namespace sim
