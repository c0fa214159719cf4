#pragma once

#include <string>
#include <vector>

#include "sim/Machine.h"

namespace sim {

// Builds the simulated machine of one board class. versionText is the board
// version the machine reports (empty: the profile's usual one).
using ProfileBuilder = void (*)(Machine& machine, const std::string& versionText);

struct ProfileEntry {
    const char* boardClass;
    ProfileBuilder build;
};

// Every machine profile, by board class (the table in Profiles.cpp).
const std::vector<ProfileEntry>& AllProfiles();
// Builds the named profile into machine; false when no profile has that name.
// With a state folder, its chips then keep their registers across runs (see
// Machine::KeepChipState).
bool BuildProfile(const std::string& boardClass, const std::string& versionText, Machine& machine);
std::vector<std::string> ProfileNames();

}  // namespace sim
