/*
 * Builds over-clocking profile records for tests and maps them into the first profile flash
 * window. StoredProfile and StoredProfiles make numbered records that differ in one CMOS byte,
 * BiosStoredProfile makes one whose version carries the board id, and UnusedProfile makes an empty
 * slot.
 */
#include "sim/bios/ProfileFlash.h"

#include "sim/cmos/CmosRtc.h"

namespace sim {

BiosProfileRecord StoredProfile(int k, int boardId, const CmosImage& base)
{
    BiosProfileRecord record;
    record.name = "Profile " + std::to_string(k + 1);
    // The date's last digit cycles 1..9 and the time's 0..9, so each stays one digit. For k = 10
    // this gives 2010/06/02 and 08:30:00.
    record.date = "2010/06/0" + std::to_string(k % 9 + 1);
    record.time = "08:30:0" + std::to_string(k % 10);
    record.version = std::to_string(boardId) + " V1." + std::to_string(k);
    record.remark = "saved in BIOS setup";
    std::copy(base.begin(), base.end(), record.cmos.begin());
    // Byte 0x40 + k grows by k + 1, wrapping at 256. Profile 0 adds 1 at 0x40 and profile 2 adds 3
    // at 0x42.
    record.cmos[static_cast<std::size_t>(0x40 + k)] = static_cast<std::uint8_t>(record.cmos[0x40 + k] + 1 + k);
    return record;
}

std::string BoardBiosVersion(const std::string& boardClass)
{
    std::string id;
    // Only the digits are kept: QB5120_1 gives 51201.
    for (char c : boardClass)
        if (c >= '0' && c <= '9') id += c;
    return id + " V1.0";
}

BiosProfileRecord BiosStoredProfile(const std::string& name, const std::string& date, const std::string& time,
                                    const CmosImage& cmos, const std::string& boardClass)
{
    BiosProfileRecord record;
    record.name = name;
    record.date = date;
    record.time = time;
    record.version = BoardBiosVersion(boardClass);
    record.remark = "stored by the BIOS";
    record.cmos = cmos;
    return record;
}

BiosProfileRecord UnusedProfile()
{
    BiosProfileRecord record;
    record.name = "unused";
    record.unused = true;
    return record;
}

void MapProfileFlash(Machine& machine, const std::vector<BiosProfileRecord>& records)
{
    FlashWindow window = BlankFlashWindow();
    PlaceInWindow(window, 0, ProfileWindowMarker());
    for (std::size_t k = 0; k < records.size(); ++k)
        PlaceInWindow(window, 0x100 + k * 0x200, BuildProfileRecord(records[k]));
    MapFlashWindow(machine, kProfileWindows[0], std::move(window));
}

std::vector<BiosProfileRecord> StoredProfiles(int count, int boardId, const CmosImage& base)
{
    std::vector<BiosProfileRecord> records;
    for (int k = 0; k < count; ++k) records.push_back(StoredProfile(k, boardId, base));
    return records;
}

void PressWispButton(DigitalPwmMachine& parts, bool pressed)
{
    // The button is active-low: pressed writes 0 and released writes 1. A machine without the
    // switch is left alone.
    if (parts.wispSwitch) parts.wispSwitch->Set(pressed ? 0x00 : 0x01);
}

}  // namespace sim
