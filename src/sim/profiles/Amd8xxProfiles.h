#pragma once

#include <string>

#include "sim/Machine.h"
#include "sim/profiles/AmdSb7xxProfiles.h"

// Machine profiles of the AMD 870/770 and 880G/890GX boards (QB5122,
// QB5122_2, QB5130, QB5131, QB5138) on the AMD boards' machine.
namespace sim {

// Builds the machine of one board class of the family; false when the class
// is not one of them. versionText: the baseboard version text ("" = the
// class's own).
bool BuildAmd8xxMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                        AmdSb7xxMachine* parts = nullptr);

void BuildQB5130Machine(Machine& machine, const std::string& versionText);
void BuildQB5131Machine(Machine& machine, const std::string& versionText);
void BuildQB5138Machine(Machine& machine, const std::string& versionText);
void BuildQB5122_2Machine(Machine& machine, const std::string& versionText);
// QB5122 in its versions: the baseboard version text "5.0", "3.0", "1.0" or
// any other (its own: "4.0").
void BuildQB5122Machine(Machine& machine, const std::string& versionText);

// QB5122's memory-clock registers at physical address 0xFED15110: byte 1
// holds the divider exponent in bits 4-7, byte 2 the multiplier in bits 0-6.
inline constexpr std::uint64_t kQB5122FrequencyRegisters = 0xFED15110;

}  // namespace sim
