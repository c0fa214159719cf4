#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/Machine.h"

// The parts of a BIOS our program reads from physical memory: the setup-item
// table in the image below 1 MB, and the flash windows below 4 GB that hold the
// over-clocking profile records.
namespace sim {

// ---- setup-item table -------------------------------------------------------
//
// "$mGrTcE$", a 10-byte header (or 10 bytes, the value 1 and 3 more), one
// section, "$mGCmCs$" and the CMOS index of the upper checksum's high byte.
// Section: tag, length (a byte, a 16-bit word for tag 0x40), 4 header bytes,
// then one 16-bit item word per slot in the layout's slot order.

inline constexpr std::uint8_t kSetupLayoutIntel = 0x20;
inline constexpr std::uint8_t kSetupLayoutX58 = 0x40;
inline constexpr std::uint8_t kSetupLayoutAmd = 0x30;
inline constexpr std::uint8_t kSetupLayoutP = 0x50;

struct SetupItemTable {
    std::uint8_t tag = kSetupLayoutIntel;    // any other value makes a table of unknown layout
    bool extendedHeader = false;             // byte 10 = 1 and three more header bytes
    std::map<int, std::uint16_t> items;      // setting number -> item word; other slots 0xFFFF
    std::uint8_t checksumIndex = 0x40;
    int sectionLength = -1;                  // the length field; -1: exactly the layout's slots
    int keepBytes = -1;                      // table bytes kept before the end marker; -1: all
    bool endMarker = true;
};

// Item word: width in bits 15-12, CMOS index in bits 10-3, shift in bits 2-0.
std::uint16_t SetupItemWord(int width, int cmosIndex, int shift);
// Section offset (from the tag byte) of a setting's word in a layout; -1 when
// the layout has no slot for it.
int SetupItemOffset(std::uint8_t tag, int setting);
// The table from its start marker to its checksum-index byte.
std::vector<std::uint8_t> BuildSetupItemTable(const SetupItemTable& table);

inline constexpr std::uint32_t kBiosImageBase = 0xF0000;
inline constexpr std::uint32_t kBiosImageSize = 0x10000;
// Maps the 64 KB BIOS image at 0xF0000 with bytes placed at a physical
// address inside it, followed by 64 KB of RAM above 1 MB.
void MapBiosImage(Machine& machine, const std::vector<std::uint8_t>& bytes, std::uint32_t address);

// ---- over-clocking profiles in flash ---------------------------------------

inline constexpr std::uint32_t kProfileWindows[3] = {0xFFECF000, 0xFFCCF000, 0xFFEDF000};
inline constexpr std::size_t kFlashWindowSize = 0x10000;
inline constexpr std::size_t kProfileRecordSize = 354;

// One 354-byte record: "$uS", 3 header bytes, name (20; first byte 0xFF when
// unused), date (11), time (9), BIOS version (20), remark (32), CMOS image
// (256). Texts longer than their field are cut, shorter ones zero-filled.
struct BiosProfileRecord {
    std::string name;
    std::string date;
    std::string time;
    std::string version;
    std::string remark;
    std::array<std::uint8_t, 256> cmos{};
    bool unused = false;
    std::array<std::uint8_t, 3> header{0x01, 0x00, 0x00};
};
std::vector<std::uint8_t> BuildProfileRecord(const BiosProfileRecord& record);

using FlashWindow = std::vector<std::uint8_t>;
// 64 KB of erased flash (0xFF).
FlashWindow BlankFlashWindow();
// Copies bytes to an offset of the window; what passes the window's end is cut.
void PlaceInWindow(FlashWindow& window, std::size_t offset, const std::vector<std::uint8_t>& bytes);
// The marker of the window that holds the profiles.
std::vector<std::uint8_t> ProfileWindowMarker();
void MapFlashWindow(Machine& machine, std::uint32_t base, FlashWindow window);

}  // namespace sim
