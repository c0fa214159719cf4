#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sim/Machine.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/cmos/CmosRtc.h"

// Machine profiles of the boards on NVIDIA MCP61/MCP68/MCP72 chipsets with an
// AMD processor (QB5123, QB5123_2, QB5121, QB5121_1, QB5121_2, QB5108,
// QB5102, QB5102_2).
namespace sim {

class F71889;

// Changes a test can make to a machine before it is built.
struct NvidiaMachineOptions {
    bool cofvidPresent = true;           // false: MSR 0xC0010071 cannot be read
    // Its low half; unset: VID 24 at the processor's own ratio (DID 0).
    std::optional<std::uint32_t> cofvidLow;
};

// The devices of a built machine, for tests to set values and look at.
struct NvidiaMachine {
    std::shared_ptr<NvidiaSmbusHost> smbus;
    std::map<std::uint8_t, std::shared_ptr<RegisterFileDevice>> controllers;  // voltage controllers by address
    std::shared_ptr<RegisterFileDevice> fanController;  // on the second SMBus controller; null where none
    std::shared_ptr<NvidiaPllRegion> pll;
    std::shared_ptr<F71889> superIo;
    std::shared_ptr<CmosRtc> cmos;
    std::shared_ptr<PciFunction> link;          // 0:18.0 (register 0x88)
    std::shared_ptr<PciFunction> powerControl;  // 0:18.3 (register 0xA0)
};

// Port 5 levels of the version straps a board reads: QB5121_1 pins 3, 4, 5, 7
// and QB5102_2 pins 2-5.
std::uint8_t Qb5121StrapLevels(int version);  // 0, 1 or 2
std::uint8_t Qb5102StrapLevels(int version);  // 1 or 2

// Where the BIOS of these boards keeps setup item 4 (the DRAM voltage level
// of QB5123 version 2): CMOS byte 0x41.
inline constexpr int kNvidiaItem4Cmos = 0x41;

// Builds the machine of one board class of the family; false when the class
// is not one of them. versionText: the baseboard version text (empty: the
// class's usual one). On QB5121_1 the digit after "1." is the strap version
// (0, 1 or 2; usual "1.1"); on QB5102_2 a text "2.2" gives strap version 2
// (usual "2.1", version 1).
bool BuildNvidiaMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                        NvidiaMachine* parts = nullptr, const NvidiaMachineOptions& options = {});

void BuildQB5123Machine(Machine& machine, const std::string& versionText);
void BuildQB5123_2Machine(Machine& machine, const std::string& versionText);
void BuildQB5121Machine(Machine& machine, const std::string& versionText);
void BuildQB5121_1Machine(Machine& machine, const std::string& versionText);
void BuildQB5121_2Machine(Machine& machine, const std::string& versionText);
void BuildQB5108Machine(Machine& machine, const std::string& versionText);
void BuildQB5102Machine(Machine& machine, const std::string& versionText);
void BuildQB5102_2Machine(Machine& machine, const std::string& versionText);

}  // namespace sim
