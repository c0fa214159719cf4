/*
 * Keeps a fixed table from board class name to a function that fills in a Machine, and builds a
 * machine from it by name. AllProfiles builds the table once and keeps it for the rest of the
 * program. BuildProfile runs the matching builder first and only then fills in the machine's board
 * class and chip state key, because both depend on values the builder has just set. ProfileNames
 * lists the classes in table order.
 */
#include "sim/Profiles.h"

#include "platform/driver/SmbusUses.h"

#include "sim/profiles/Amd8xxProfiles.h"
#include "sim/profiles/AmdSb7xxProfiles.h"
#include "sim/profiles/AmdRsRdProfiles.h"
#include "sim/profiles/DigitalPwmProfiles.h"
#include "sim/profiles/PchProfiles.h"
#include "sim/profiles/NvidiaProfiles.h"
#include "sim/profiles/Core2Profiles.h"
#include "sim/profiles/X58Profiles.h"

namespace sim {

// One row per board class whose machine is modelled. Profiles live in
// sim/profiles/, one source per family.
const std::vector<ProfileEntry>& AllProfiles()
{
    // A function-local static is built on first call, thread-safely, and outlives every caller's
    // reference. The rows are not sorted. If a name appeared twice, BuildProfile would use the
    // first row.
    static const std::vector<ProfileEntry> profiles = {
        {"QB5107", BuildQB5107Machine},
        {"QB5120_1", BuildQB5120_1Machine},
        {"QB5124_1", BuildQB5124_1Machine},
        {"QB5130_3", BuildQB5130_3Machine},
        {"QB5130_4", BuildQB5130_4Machine},
        {"QB5137", BuildQB5137Machine},
        {"QB5138_1", BuildQB5138_1Machine},
        {"QB5109", BuildQB5109Machine},
        {"QB5110", BuildQB5110Machine},
        {"QB5111", BuildQB5111Machine},
        {"QB5112", BuildQB5112Machine},
        {"QB5113", BuildQB5113Machine},
        {"QB5114", BuildQB5114Machine},
        {"QB5116", BuildQB5116Machine},
        {"QB5136", BuildQB5136Machine},
        {"QB5135", BuildQB5135Machine},
        {"QB5132", BuildQB5132Machine},
        {"QB5128", BuildQB5128Machine},
        {"QB5127", BuildQB5127Machine},
        {"QB5126", BuildQB5126Machine},
        {"QB5125", BuildQB5125Machine},
        {"QB5118", BuildQB5118Machine},
        {"QB5117", BuildQB5117Machine},
        {"QB5115", BuildQB5115Machine},
        {"QB5123", BuildQB5123Machine},
        {"QB5123_2", BuildQB5123_2Machine},
        {"QB5121", BuildQB5121Machine},
        {"QB5121_1", BuildQB5121_1Machine},
        {"QB5121_2", BuildQB5121_2Machine},
        {"QB5108", BuildQB5108Machine},
        {"QB5102", BuildQB5102Machine},
        {"QB5102_2", BuildQB5102_2Machine},
        {"QB5139", BuildQB5139Machine},
        {"QB5119_7", BuildQB5119_7Machine},
        {"QB5103", BuildQB5103Machine},
        {"QB5119", BuildQB5119Machine},
        {"QB5134", BuildQB5134Machine},
        {"QB5104", BuildQB5104Machine},
        {"QB5131", BuildQB5131Machine},
        {"QB5130", BuildQB5130Machine},
        {"QB5138", BuildQB5138Machine},
        {"QB5122_2", BuildQB5122_2Machine},
        {"QB5122", BuildQB5122Machine},
        {"QB5101", BuildQB5101Machine},
        {"QB5105", BuildQB5105Machine},
        {"QB5106", BuildQB5106Machine},
        {"QB5120", BuildQB5120Machine},
        {"QB5124", BuildQB5124Machine},
        {"QB5129", BuildQB5129Machine},
        {"QB5129_3", BuildQB5129_3Machine},
        {"QB5133", BuildQB5133Machine},
    };
    return profiles;
}

bool BuildProfile(const std::string& boardClass, const std::string& versionText, Machine& machine)
{
    for (const ProfileEntry& entry : AllProfiles()) {
        // The match is exact and case-sensitive, so "qb5107" finds no profile.
        if (boardClass == entry.boardClass) {
            entry.build(machine, versionText);
            // This property is read after the builder has run, so it reflects whatever board
            // version the builder set from versionText. Reading it earlier would see a value that
            // is not yet set.
            machine.SetBoardClass(
                platform::driver::ServedBoard(boardClass, machine.Property("Win32_BaseBoard.Version")));
            machine.KeepChipState(boardClass + "@" + versionText);
            return true;
        }
    }
    // When no row matches, the machine is left exactly as passed in.
    return false;
}

std::vector<std::string> ProfileNames()
{
    std::vector<std::string> names;
    // Each call makes fresh std::string copies of the table's names, in table order.
    for (const ProfileEntry& entry : AllProfiles()) names.emplace_back(entry.boardClass);
    return names;
}

}  // namespace sim
