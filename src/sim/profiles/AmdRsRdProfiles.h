#pragma once

#include <string>

#include "sim/profiles/AmdSb7xxProfiles.h"

// Machine profiles of the AMD RS/RD boards (QB5101 to QB5133): the ATI SMBus
// host at 0xB00 with the voltage controllers, the RTM880N793 and the SPD
// modules on it, the Fintek F71889 with its straps and voltage levels, the
// family-10h processor's MSRs and its D18F0/D18F3 registers, CMOS and the
// BIOS's setup-item table (tag 0x30). The parts of a built machine are those
// of the SB7xx boards.
namespace sim {

// Builds the machine of one board class of the family; false when the class
// is not one of them. versionText: the baseboard version text ("" = the
// class's own).
bool BuildAmdRsRdMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                         AmdSb7xxMachine* parts = nullptr);

void BuildQB5101Machine(Machine& machine, const std::string& versionText);
void BuildQB5105Machine(Machine& machine, const std::string& versionText);
void BuildQB5106Machine(Machine& machine, const std::string& versionText);
void BuildQB5120Machine(Machine& machine, const std::string& versionText);
void BuildQB5124Machine(Machine& machine, const std::string& versionText);
void BuildQB5129Machine(Machine& machine, const std::string& versionText);
void BuildQB5129_3Machine(Machine& machine, const std::string& versionText);
void BuildQB5133Machine(Machine& machine, const std::string& versionText);

}  // namespace sim
