#pragma once

#include <optional>
#include <string>

#include "sim/Machine.h"
#include "sim/cmos/CmosRule.h"

namespace sim {

// The checksum rule of a board's BIOS: the mask its BIOS counts under (the
// board's own, for its version where that decides it), or, for a board
// without one, the range of its setup items; nothing for a class no machine
// profile has. versionText: the baseboard version the machine reports (the
// profile's usual one when empty).
std::optional<CmosRule> BoardCmosRule(const std::string& boardClass, const std::string& versionText);
// Gives a built machine's CMOS the BIOS of boardClass at the version the
// machine reports (InstallCmosBios); false when there is none.
bool InstallBoardBios(Machine& machine, const std::string& boardClass);

}  // namespace sim
