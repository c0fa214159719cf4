#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/Machine.h"
#include "sim/cmos/CmosRtc.h"
#include "sim/identity/BoardIdentity.h"

// Machine profiles of the AMD SB7xx boards (QB5107, QB5120_1, QB5124_1,
// QB5130_3, QB5130_4, QB5137, QB5138_1): the SB7xx SMBus host at 0xB00 with
// the voltage devices, clock generator and SPD modules on it, the Fintek
// F71889 with its straps and levels, the family-10h processor's MSRs and its
// D18F0/D18F3 configuration registers, a time-stamp counter, CMOS and the
// BIOS's setup-item table.
namespace sim {

class F71889;
class ClockChipDevice;
class RegisterFileDevice;


// Where these BIOSes keep the settings (setup-item number -> CMOS byte, whole
// byte): those written with their checksum in bytes every AMD board's mask
// counts, those written without from kAmdUncounted on, which no AMD board's
// checksum counts.
inline constexpr int kAmdUncounted = 0xFE;
const std::map<int, int>& AmdBiosFields();

// The "AMD7s" BIOSes (QB5122 version 2, QB5122_2, QB5124 version 10, QB5133
// version 2, QB5137) number their settings in the layout of items 152-223:
// the base clock as item 152 and the one-button switch as item 206, in the
// bytes the other AMD BIOSes give items 224 and 278, and item 221 where they
// keep 291. MapAmd7sSetupTable maps that table in place of the usual one.
const std::map<int, int>& Amd7sBiosFields();
void MapAmd7sSetupTable(Machine& machine);

// The devices of a built machine, for tests to set values and look at.
struct AmdSb7xxMachine {
    std::map<std::uint8_t, std::shared_ptr<RegisterFileDevice>> devices;  // voltage devices by address
    std::shared_ptr<RegisterFileDevice> fanController;                    // null where the board has none
    std::shared_ptr<ClockChipDevice> clock;
    std::shared_ptr<F71889> superIo;
    std::shared_ptr<CmosRtc> cmos;
    PciFunction* d18f0 = nullptr;  // HT link register 0x88
    PciFunction* d18f3 = nullptr;  // PSI register 0xA0
};

// A voltage device and the codes its registers hold at power-on.
struct AmdVoltageDevice {
    std::uint8_t address;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> registers;
};

// One AMD board's machine: its chipset, identity texts and parts.
struct AmdBoardRow {
    const char* boardClass;
    Chipset chipset;
    const char* version;      // baseboard version text
    const char* biosVersion;  // SMBIOS BIOS version text
    bool ics477;              // ICS9LPRS477 in place of the RTM880N793
    bool fanController;
    std::vector<AmdVoltageDevice> devices;
    std::uint8_t psiLow;  // low byte of D18F3 register 0xA0 at power-on
    bool flashProfiles;
    const char* product = nullptr;                 // baseboard product text (null: the class name)
    std::array<std::uint8_t, 8> straps;            // Super I/O GPIO pin levels
    std::map<std::uint8_t, std::uint8_t> monitor;  // monitor readings over the usual ones
    // The DRAM voltage setting (235) the BIOS stores in its profiles: the code
    // of the voltage it set, or on the boards that record the option index,
    // the index of 1.500 V (200).
    int profileDramSetting = 0;
};

// GPIO port 0 pin 0 and port 5 pin 6 high (phase switch input, LED off).
inline constexpr std::array<std::uint8_t, 8> kAmdUsualStraps = {0x01, 0, 0, 0, 0, 0x40, 0, 0};

// Builds the machine of one row. versionText: the baseboard version text
// ("" = the row's own).
void BuildAmdBoardMachine(Machine& machine, const AmdBoardRow& row, const std::string& versionText,
                          AmdSb7xxMachine* parts = nullptr);

// Builds the machine of one board class of the family; false when the class
// is not one of them. versionText: the baseboard version text ("" = the
// class's own, e.g. "4.0" for QB5130_4).
bool BuildAmdSb7xxMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                          AmdSb7xxMachine* parts = nullptr);

// Wires the monitor's core-voltage input (Super I/O 0x21) of a built AMD
// machine, and the CPU voltage of its power monitor where it has one, to the
// voltage device that sets the core rail on its board, through the board's
// table of that device for the board version its baseboard version text
// (versionText, not empty) names and the processor the machine carries.
void WireAmdCoreRail(Machine& machine, const std::string& boardClass, const std::string& versionText,
                     AmdSb7xxMachine& built);

// COFVID status of a processor running FID fid, DID did at core VID vid and
// north-bridge VID nbVid.
std::uint64_t AmdPstate(int fid, int did, int vid, int nbVid);

void BuildQB5107Machine(Machine& machine, const std::string& versionText);
void BuildQB5120_1Machine(Machine& machine, const std::string& versionText);
void BuildQB5124_1Machine(Machine& machine, const std::string& versionText);
void BuildQB5130_3Machine(Machine& machine, const std::string& versionText);
void BuildQB5130_4Machine(Machine& machine, const std::string& versionText);
void BuildQB5137Machine(Machine& machine, const std::string& versionText);
void BuildQB5138_1Machine(Machine& machine, const std::string& versionText);

}  // namespace sim
