#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sim/Machine.h"
#include "sim/cmos/CmosRtc.h"
#include "sim/devices/DigitalPwmDevices.h"
#include "sim/profiles/DigitalPwmProfiles.h"

// Machine profiles of the Intel P55/H55/Q57 boards whose CPU core voltage is
// set through one SMBus voltage chip (QB5135, QB5132, QB5128, QB5127,
// QB5126, QB5125, QB5118, QB5117, QB5115).
namespace sim {

class F71889;
class ClockChipDevice;

// A chipset GPIO byte (port 0x50C): reads what was last written, which it
// keeps across program runs (kept register 0).
class GpioBytePort final : public PortDevice, public KeptRegisters {
public:
    explicit GpioBytePort(std::uint8_t value) : m_value(value) {}
    std::uint8_t ReadPort(std::uint16_t) override { return m_value; }
    void WritePort(std::uint16_t, std::uint8_t value) override
    {
        if (m_written.Note(0, m_value, value)) CountChange();
        m_value = value;
    }
    std::uint8_t Value() const { return m_value; }
    void Set(std::uint8_t value) { m_value = value; }

    std::vector<Register> SetRegisters() const override { return m_written.Registers(&m_value); }
    bool CanRestore(const Register& reg) const override { return reg.address == 0 && reg.value <= 0xFF; }
    void Restore(const Register& reg) override
    {
        if (CanRestore(reg)) WritePort(0, static_cast<std::uint8_t>(reg.value));
    }

private:
    std::uint8_t m_value;
    WrittenBytes m_written{1};
};

// The devices of a built machine, for tests to set values and look at.
struct PchMachine {
    std::map<std::uint8_t, std::shared_ptr<VoltageDacDevice>> chips;  // voltage chips and DACs by address
    std::shared_ptr<F71889> superIo;
    std::shared_ptr<CmosRtc> cmos;
    std::shared_ptr<ClockChipDevice> clock;
    std::shared_ptr<StrapPort> wispSwitch;  // port 0x50F, bit 0: 1 = switch off
    std::shared_ptr<StrapPort> strapA;      // port 0x538, bits 6 and 7
    std::shared_ptr<StrapPort> strapB;      // port 0x53A, bit 0
    std::shared_ptr<GpioBytePort> pchGpio;  // port 0x50C, phase bits 3-5
    std::shared_ptr<RamRegion> gfxClock;    // 0xFED15110, 16 bytes; null where the board has none
};

// Builds the machine of one class of the family; false for another class.
// versionText is the baseboard version text ("" = "1.0"). On the boards that
// read straps its leading number picks them: "0..." the straps of version 0,
// "-1..." those of version -1 (QB5132, QB5126), "11..." those of version 11
// (QB5126); QB5126 takes versions 2 and 3 from the text itself ("2.0", "3.0").
bool BuildPchMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                     PchMachine* parts = nullptr);

// The settings' CMOS places (those of the digital-PWM boards' BIOS).
int PchSettingField(const PchMachine& parts, int setting);

void BuildQB5135Machine(Machine& machine, const std::string& versionText);
void BuildQB5132Machine(Machine& machine, const std::string& versionText);
void BuildQB5128Machine(Machine& machine, const std::string& versionText);
void BuildQB5127Machine(Machine& machine, const std::string& versionText);
void BuildQB5126Machine(Machine& machine, const std::string& versionText);
void BuildQB5125Machine(Machine& machine, const std::string& versionText);
void BuildQB5118Machine(Machine& machine, const std::string& versionText);
void BuildQB5117Machine(Machine& machine, const std::string& versionText);
void BuildQB5115Machine(Machine& machine, const std::string& versionText);

}  // namespace sim
