#pragma once

#include <string>
#include <vector>

#include "sim/Machine.h"
#include "sim/bios/BiosImages.h"
#include "sim/cmos/CmosRtc.h"
#include "sim/profiles/DigitalPwmProfiles.h"

// Flash contents for the over-clocking profile scenarios: a profile window
// with any number of records (0, 1, 6), unused slots, names that fill their
// field, and BIOS version texts that carry the board's id.
namespace sim {

// Profile k of a board: name "Profile <k+1>", BIOS version "<boardId> V1.<k>"
// (the id the profile page checks a loaded profile against), CMOS image base
// with byte 0x40 + k changed so the profiles differ.
BiosProfileRecord StoredProfile(int k, int boardId, const CmosImage& base = {});

// A profile as the board's BIOS stored it itself: the BIOS version names the
// board ("5117 V1.0" on QB5117, "51201 V1.0" on QB5120_1), remark "stored by
// the BIOS".
BiosProfileRecord BiosStoredProfile(const std::string& name, const std::string& date, const std::string& time,
                                    const CmosImage& cmos, const std::string& boardClass);

// The BIOS version text of a board class's BIOS: its board id, then "V1.0".
std::string BoardBiosVersion(const std::string& boardClass);

// A record whose name begins with 0xFF: a slot the BIOS has not used.
BiosProfileRecord UnusedProfile();

// A name of exactly 20 non-zero bytes: no zero ends it inside its field.
inline const std::string kFullFieldName = "ABCDEFGHIJKLMNOPQRST";

// Maps the first profile window with the marker and the records, 0x200 apart,
// in place of whatever the profile had there.
void MapProfileFlash(Machine& machine, const std::vector<BiosProfileRecord>& records);

// The first count stored profiles of a board.
std::vector<BiosProfileRecord> StoredProfiles(int count, int boardId, const CmosImage& base = {});

// The board's one-button over-clocking button (port 0x50F bit 0, low while
// pressed): pressed or released.
void PressWispButton(DigitalPwmMachine& parts, bool pressed);

}  // namespace sim
