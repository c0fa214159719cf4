/*
 * Builds QB5126's table and overrides the board hooks whose wiring depends on the board version.
 * DetectBoardVersion reads the straps and the baseboard version text again on each call. The info
 * strings, mask runs, LED, phase line and item 0 address all follow its result.
 */
#include "board/SystemInfo.h"
#include "boards/intel_pch/PchBoards.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

namespace {

PchBoardTable Qb5126Table()
{
    PchBoardTable table;
    table.capBaseClock = true;
    table.version = VersionRule::Board;
    table.rail3V3 = Rail3V3::DoubledTimes105429;
    table.latchAddress = 0x60;  // at every version

    ItemTable& items = table.items;
    items.builders = {&Vcore83List, &Vtt445List, &Pch18List, &Pch105List, &DramList, &Vref81List};
    items.items[0] = CodeItem(0x60, 0x01, 0);  // 0x20 on a version-11 board (ItemAddress)
    items.items[0].format = TextFormat::Offset;
    items.items[1] = WithWindow(WithDefault(LevelItem(0, 0, -1), 109708), 105500, 134500);
    items.items[2] = WithWindow(WithDefault(CodeItem(0x60, 0x02, 8), 180000), 155000, 204000);
    items.items[3] = WithWindow(WithDefault(LevelItem(1, 0, 7), 105000), 101000, 129800);
    items.items[4] = WithWindow(WithDefault(LevelItem(2, 0, 4), 150000), 144300, 179600);
    static constexpr std::uint8_t kVref[4][2] = {{0x66, 0x01}, {0x66, 0x02}, {0x68, 0x01}, {0x68, 0x02}};
    VrefItems(items, kVref, true, 75000, 72000, 90000);
    return table;
}

const std::vector<MaskRun>& Version2Mask()
{
    // Built once on the first call and copied by MaskRuns, so appending runs for version 3 leaves
    // it unchanged.
    static const std::vector<MaskRun> runs = {
        {0x81, 0x81, 0xBF}, {0x8C, 0x8C, 0xC7}, {0x8D, 0x8D, 0xE7}, {0xA8, 0xA8, 0x83}, {0xB5, 0xB5, 0xDF},
        {0xB6, 0xB6, 0x7F}, {0xBB, 0xBB, 0x07}, {0xE7, 0xE7, 0x3F}, {0xEB, 0xEF, 0xFF}, {0xF1, 0xF1, 0xFF},
        {0xF7, 0xFA, 0xFF}};
    return runs;
}

}  // namespace

}  // namespace intel_pch

QB5126::QB5126(HardwareIo* pHardwareIo) : PchBoard(pHardwareIo, intel_pch::Qb5126Table()) { ConstructBoard("QB5126"); }

// The version text wins over the straps, and "2." is tested before "3.".
int QB5126::DetectBoardVersion()
{
    const Straps s = ReadStraps();
    SystemInfo info;
    const std::string text = info.GetBaseboardVersion();
    if (text.find("2.") != std::string::npos) return 2;
    if (text.find("3.") != std::string::npos) return 3;
    // Straps a6, a7, b0 of 1,1,0 give 0; 0,1,0 give -1; 1,1,1 give 11; any other pattern gives 1.
    if (s.a6 == 1 && s.a7 == 1 && s.b0 == 0) return 0;
    if (s.a6 == 0 && s.a7 == 1 && s.b0 == 0) return -1;
    if (s.a6 == 1 && s.a7 == 1 && s.b0 == 1) return 11;
    return 1;
}

std::string QB5126::GetInfoString(int nIndex)
{
    // Only version 2 changes the chip and Super I/O texts; index 1 and unknown indexes are empty.
    const bool version2 = DetectBoardVersion() == 2;
    switch (nIndex) {
    case 0: return "Intel";
    case 2: return "H55";
    case 3: return "Intel";
    case 4: return version2 ? "H55" : "ID3B06";
    case 5: return "Fintek";
    case 6: return version2 ? "F71889ED" : "F71889F";
    default: return "";
    }
}

std::vector<intel_pch::MaskRun> QB5126::MaskRuns()
{
    // Versions other than 2 and 3 get four runs of their own; version 3 gets version 2's runs plus
    // three more.
    const int version = DetectBoardVersion();
    if (version != 2 && version != 3)
        return {{0x5B, 0x5B, 0x07}, {0x5D, 0x5D, 0x7F}, {0xBB, 0xBB, 0x07}, {0xE7, 0xE7, 0x3F}};
    std::vector<intel_pch::MaskRun> runs = intel_pch::Version2Mask();
    if (version == 3) runs.insert(runs.end(), {{0x5B, 0x5B, 0xFB}, {0x5D, 0x5D, 0x7F}, {0x81, 0x81, 0x8F}});
    return runs;
}

intel_pch::LedWiring QB5126::Led()
{
    // Version 2 has one LED bit, bit 0 on port 3. The other versions drive bits 1-3 on port 5 and
    // read bit 2.
    if (DetectBoardVersion() == 2) return {3, {0}, 0, false};
    return {5, {1, 2, 3}, 2, false};  // as QB5128
}

intel_pch::PhaseLine QB5126::CpuPhaseLine()
{
    switch (DetectBoardVersion()) {
    case 3: return {{3, 0}, false, true, true};
    case 2: return {{3, 0}, true, true, true};
    default:
        // The line is written as (mode == 0) without the enables; it reads
        // back the same way, so the mode read is the mode last set.
        return {{3, 0}, true, true, false};
    }
}

// Version 3 reads 12 V from register 0x26; every other version reads it from 0x24.
std::uint8_t QB5126::Monitor12VRegister() { return GetBoardVersion() == 3 ? 0x26 : 0x24; }

std::uint8_t QB5126::ItemAddress(int item)
{
    // Only item 0 depends on the version: it is at chip 0x20 on version 11 and at 0x60 otherwise.
    if (item == 0) return DetectBoardVersion() == 11 ? 0x20 : 0x60;
    return PchBoard::ItemAddress(item);
}
