#pragma once

#include <map>
#include <string>

#include "sim/Machine.h"
#include "sim/profiles/PchProfiles.h"

// Machine profiles of the Intel Core 2 boards: QB5139 (P43) and QB5103 (P45)
// with ICH10, QB5119_7 and QB5119 (G41) with ICH7. Their devices are those of
// the one-voltage-chip boards' machines (the voltage chip at 0x20, the DACs
// at 0x66 and 0x68, the F71889, CMOS and the BIOS setup table); the ICH7
// boards' LED and phase switch sit on the chipset GPIO byte at port 0x48C
// (pchGpio of the parts).
namespace sim {


// Builds the machine of one Core 2 class; false for another class.
// versionText "" gives the class's usual baseboard version ("7.0" on
// QB5119_7, "1.0" on the others).
bool BuildCore2Machine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                       PchMachine* parts = nullptr);

void BuildQB5139Machine(Machine& machine, const std::string& versionText);
void BuildQB5119_7Machine(Machine& machine, const std::string& versionText);
void BuildQB5103Machine(Machine& machine, const std::string& versionText);
void BuildQB5119Machine(Machine& machine, const std::string& versionText);

}  // namespace sim
