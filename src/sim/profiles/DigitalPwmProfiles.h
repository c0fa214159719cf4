#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/Machine.h"
#include "sim/cmos/CmosRtc.h"
#include "sim/devices/DigitalPwmDevices.h"

// Machine profiles of the Intel P55/H57 boards with a digital PWM controller
// (QB5136, QB5116, QB5114, QB5113, QB5112, QB5109, QB5110, QB5111).
namespace sim {

class F71889;

// An I/O port that reads a fixed byte (board straps, switch inputs); writes
// are ignored.
class StrapPort final : public PortDevice {
public:
    explicit StrapPort(std::uint8_t value) : m_value(value) {}
    std::uint8_t ReadPort(std::uint16_t) override { return m_value; }
    void WritePort(std::uint16_t, std::uint8_t) override {}
    void Set(std::uint8_t value) { m_value = value; }

private:
    std::uint8_t m_value;
};

// Where the BIOS keeps the settings these boards write (CMOS byte, shift,
// width); the profiles place them in CMOS bytes that count whole into the
// upper checksum of every Intel board, except the DRAM timings (and X58's
// item 151), which the program writes without moving a checksum: they lie in
// the BIOS's private bytes kBiosPrivateFirst..kBiosPrivateLast, which no
// Intel board's checksum counts (but 0xCA, whose top bits QB5104's mask
// counts: the BIOSes leave it unused).
inline constexpr int kBiosPrivateFirst = 0xC8;
inline constexpr int kBiosPrivateLast = 0xDF;
struct PwmBiosField {
    int setting;
    int cmosIndex;
    int shift;
    int width;
};
const std::vector<PwmBiosField>& DigitalPwmBiosFields();

// The memory modules a machine carries.
enum class DramModules { Ddr2_800, Ddr3_1333 };
// The DRAM timing settings (13-35, 46, 48, 50) as these BIOSes set them in
// Auto for the modules, in clocks, as the memory-timing page shows them.
std::map<int, int> AutoDramTimings(DramModules modules);

// A CMOS image holding the given BIOS settings (setting -> value) in the
// fields of DigitalPwmBiosFields (or of fields), with both checksums sealed
// (the upper one over 0x40-0xFF but the BIOS's private bytes). A setting the
// fields do not hold is left out.
CmosImage SettingsCmos(const std::map<int, int>& values);
CmosImage SettingsCmos(const std::map<int, int>& values, const std::vector<PwmBiosField>& fields);

// The devices of a built machine, for tests to set values and look at.
struct DigitalPwmMachine {
    std::shared_ptr<PwmControllerDevice> pwm;
    std::shared_ptr<PowerMonitorDevice> powerMonitor;    // null where the board has none
    std::shared_ptr<RailAdcDevice> railAdc;              // null where the board has none
    std::shared_ptr<LedPhaseControllerDevice> leds;      // null where the board has none
    std::shared_ptr<RegisterFileDevice> fanController;   // null where the board has none
    std::map<std::uint8_t, std::shared_ptr<VoltageDacDevice>> dacs;
    std::shared_ptr<F71889> superIo;
    std::shared_ptr<CmosRtc> cmos;
    std::shared_ptr<StrapPort> wispSwitch;   // port 0x50F, bit 0: 1 = switch off
    std::shared_ptr<StrapPort> versionStrap; // port 0x538, bit 6 (QB5112)
};

// Builds the machine of one board class of the family; false when the class
// is not one of them. versionText: the baseboard version text ("" = "1.0");
// on QB5112 a text that begins with "0" clears the version strap (version 0,
// whose automatic phase tables the controller then holds), on QB5113 and
// QB5110 it pulls Super I/O GPIO port 1 pin 0 low (version 0).
bool BuildDigitalPwmMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                            DigitalPwmMachine* parts = nullptr);

// The profile builders for the table of machine profiles.
void BuildQB5136Machine(Machine& machine, const std::string& versionText);
void BuildQB5116Machine(Machine& machine, const std::string& versionText);
void BuildQB5114Machine(Machine& machine, const std::string& versionText);
void BuildQB5113Machine(Machine& machine, const std::string& versionText);
void BuildQB5112Machine(Machine& machine, const std::string& versionText);
void BuildQB5109Machine(Machine& machine, const std::string& versionText);
void BuildQB5110Machine(Machine& machine, const std::string& versionText);
void BuildQB5111Machine(Machine& machine, const std::string& versionText);

// Wires the monitor's core-voltage inputs of a built machine to the PWM
// controller's output: Super I/O input 0x21 (and 0x25 with coreOn0x25) and
// the power monitor's CPU voltage where it has one.
void WirePwmCoreRail(DigitalPwmMachine& built, bool coreOn0x25);

// Maps the BIOS image with the setup-item table of these boards: every
// setting of DigitalPwmBiosFields but leaveOut (e.g. 39, for a BIOS without
// the one-button setting).
void MapDigitalPwmSetupTable(Machine& machine, int leaveOut = -1);
// The same for a table of the given layout tag holding fields.
void MapSetupTable(Machine& machine, std::uint8_t layout, const std::vector<PwmBiosField>& fields,
                   int leaveOut = -1);

// The CMOS checksums of these boards: the standard one over 0x10-0x2D at
// 0x2E/0x2F and the upper one over 0x30-0xFF under the BIOS's mask at
// 0x3E/0x3F. The profiles keep every byte the masks leave out at 0, so the
// image checks out under each board's mask.
bool DigitalPwmCmosValid(const CmosImage& image, const std::array<std::uint8_t, 256>& mask);

}  // namespace sim
