#pragma once

#include <string>
#include <vector>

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

// Where the X58 BIOS keeps its settings. It numbers them in its own
// setup-item layout (tag 0x40): the core voltage is setting 54, the memory
// voltage 57, the 1.8 V rail 58, VTT 59, the base clock 60 and the memory
// references 62-64, with the DRAM timings (13-37) and the one-button switch
// (39) as on the other Intel boards, and setting 151 beside the switch. The
// CMOS bytes are those the other Intel BIOSes use for the same settings, so
// a CMOS kept under the older numbering means the same; setting 151 lies in
// a private byte that no checksum covers (the switch page writes it without
// moving one).
const std::vector<PwmBiosField>& X58BiosFields();
// Maps the BIOS image with the X58 setup-item table: every setting of
// X58BiosFields but leaveOut.
void MapX58SetupTable(Machine& machine, int leaveOut = -1);

void BuildQB5134Machine(Machine& machine, const std::string& versionText);
void BuildQB5104Machine(Machine& machine, const std::string& versionText);

}  // namespace sim
