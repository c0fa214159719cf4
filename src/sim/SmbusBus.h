#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "sim/Faults.h"
#include "sim/KeptRegisters.h"
#include "sim/Violations.h"

namespace sim {

// A device on the simulated SMBus. Each call is one complete bus transaction;
// false means the device did not acknowledge. Host controller models turn
// their register sequences into these calls.
class SmbusDevice {
public:
    virtual ~SmbusDevice() = default;
    virtual bool WriteByteData(std::uint8_t command, std::uint8_t value) = 0;
    virtual bool ReadByteData(std::uint8_t command, std::uint8_t& value) = 0;
    // Word data: low byte at command, high byte at command + 1 unless overridden.
    virtual bool WriteWordData(std::uint8_t command, std::uint16_t value);
    virtual bool ReadWordData(std::uint8_t command, std::uint16_t& value);
    // Block transfers (count byte on the wire). Devices without them NAK.
    virtual bool WriteBlock(std::uint8_t command, const std::vector<std::uint8_t>& data);
    virtual bool ReadBlock(std::uint8_t command, std::vector<std::uint8_t>& data);
};

// A device made of 256 byte registers, with optional hooks that give a register
// its own behaviour (read side effects, write masks, computed values). The
// registers written over the bus are kept across program runs (read-only
// ones, the device's measurements, are not).
class RegisterFileDevice : public SmbusDevice, public KeptRegisters {
public:
    using ReadHook = std::function<std::uint8_t(std::uint8_t command, std::uint8_t stored)>;
    using WriteHook = std::function<void(std::uint8_t command, std::uint8_t value)>;

    bool WriteByteData(std::uint8_t command, std::uint8_t value) override;
    bool ReadByteData(std::uint8_t command, std::uint8_t& value) override;

    std::uint8_t& Reg(std::uint8_t command) { return m_regs[command]; }
    std::uint8_t Reg(std::uint8_t command) const { return m_regs[command]; }
    void Load(const std::vector<std::uint8_t>& bytes, std::uint8_t first = 0);
    void OnRead(std::uint8_t command, ReadHook hook) { m_readHooks[command] = std::move(hook); }
    void OnWrite(std::uint8_t command, WriteHook hook) { m_writeHooks[command] = std::move(hook); }
    // Writes to a read-only register are acknowledged and ignored.
    void SetReadOnly(std::uint8_t command, bool readOnly = true) { m_readOnly[command] = readOnly; }
    // Every write this device took, in order (command, value).
    const std::vector<std::pair<std::uint8_t, std::uint8_t>>& Writes() const { return m_writes; }

    std::vector<Register> SetRegisters() const override { return m_written.Registers(m_regs); }
    bool CanRestore(const Register& reg) const override;
    void Restore(const Register& reg) override;

private:
    // A write as the device takes it: the register (unless read-only), then its hook.
    void Apply(std::uint8_t command, std::uint8_t value);

    std::array<std::uint8_t, 256> m_regs{};
    WrittenBytes m_written;
    std::array<bool, 256> m_readOnly{};
    std::map<std::uint8_t, ReadHook> m_readHooks;
    std::map<std::uint8_t, WriteHook> m_writeHooks;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> m_writes;
};

// The bus behind the host controllers: devices by 8-bit slave address (7-bit
// address shifted left; the read bit ignored). Flags any write to the SPD
// EEPROM addresses 0xA0-0xAF. Its kept registers are those of its devices,
// numbered slave address << 24 | the device's register.
class SmbusBus final : public KeptRegisters {
public:
    // Write transfers go unacknowledged while faults fail chip writes; every
    // transfer to a slave the faults silence goes unacknowledged.
    explicit SmbusBus(Violations& violations, const Faults* faults = nullptr)
        : m_violations(violations), m_faults(faults)
    {
    }

    void Attach(std::uint8_t address, std::shared_ptr<SmbusDevice> device);
    void Detach(std::uint8_t address);
    SmbusDevice* Find(std::uint8_t address) const;
    template <typename T>
    T* FindAs(std::uint8_t address) const { return dynamic_cast<T*>(Find(address)); }

    // Whether a device acknowledges its address (a quick command).
    bool Acknowledges(std::uint8_t address) const;
    // Transactions; false when no device answers at the address.
    bool WriteByteData(std::uint8_t address, std::uint8_t command, std::uint8_t value);
    bool ReadByteData(std::uint8_t address, std::uint8_t command, std::uint8_t& value);
    bool WriteWordData(std::uint8_t address, std::uint8_t command, std::uint16_t value);
    bool ReadWordData(std::uint8_t address, std::uint8_t command, std::uint16_t& value);
    bool WriteBlock(std::uint8_t address, std::uint8_t command, const std::vector<std::uint8_t>& data);
    bool ReadBlock(std::uint8_t address, std::uint8_t command, std::vector<std::uint8_t>& data);

    std::vector<Register> SetRegisters() const override;
    bool CanRestore(const Register& reg) const override;
    void Restore(const Register& reg) override;
    std::uint64_t Changes() const override;

private:
    void CheckWrite(std::uint8_t address, std::uint8_t command);
    // The device that answers a read transfer: none while it is silent.
    SmbusDevice* ReadTarget(std::uint8_t address) const;
    // The device that takes a write transfer: none while writes fail or it is silent.
    SmbusDevice* WriteTarget(std::uint8_t address) const;
    KeptRegisters* KeptDevice(std::uint32_t address) const;

    Violations& m_violations;
    const Faults* m_faults;
    std::map<std::uint8_t, std::shared_ptr<SmbusDevice>> m_devices;
    std::map<std::uint8_t, KeptRegisters*> m_kept;  // the devices of m_devices that keep registers
};

}  // namespace sim
