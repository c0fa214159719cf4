#pragma once

#include <string>

#include "sim/Machine.h"
#include "sim/profiles/DigitalPwmProfiles.h"

// Machine profiles of the X58 boards: the digital PWM controller at 0x8C, the
// power monitor at 0xB4, the rail ADC at 0x5A, the fan controller at 0x5C,
// the item chips (and QB5104's LED controller at 0x30, in dacs), the F71889,
// CMOS with the BIOS setup table.
namespace sim {

// Builds the machine of one X58 class; false for another class.
bool BuildX58Machine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                     DigitalPwmMachine* parts = nullptr);

void BuildQB5134Machine(Machine& machine, const std::string& versionText);
void BuildQB5104Machine(Machine& machine, const std::string& versionText);

}  // namespace sim
