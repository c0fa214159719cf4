#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// SPD EEPROM images of memory modules, laid out by the JEDEC DDR2 and DDR3 SPD
// standards and the XMP 1.x profile block, with their checksum or CRC. The
// defaults are plausible retail modules; timings are raw SPD values.
namespace sim {

inline constexpr std::size_t kSpdSize = 256;
using SpdImage = std::vector<std::uint8_t>;

struct Ddr2SpdModule {
    int ranks = 2;                                        // byte 5 bits 2-0 = ranks - 1
    std::uint8_t rankDensity = 0x01;                      // byte 31 (0x01 = 1 GB per rank)
    std::uint8_t voltage = 0x05;                          // byte 8 (5 = SSTL 1.8 V)
    std::uint8_t casLatencies = 0x70;                     // byte 18 (bit n = CL n)
    std::array<std::uint8_t, 3> cycleTimes{0x25, 0x30, 0x3D};  // bytes 9, 23, 25: highest CL, one, two below
    std::uint8_t tRP = 0x3C;                              // byte 27, quarter ns
    std::uint8_t tRCD = 0x3C;                             // byte 29, quarter ns
    std::uint8_t tRAS = 45;                               // byte 30, ns
    std::uint8_t tRCFraction = 0x00;                      // byte 40 bits 6-4
    std::uint8_t tRC = 60;                                // byte 41, ns
    int manufacturerBank = 1;                             // continuation codes before the code
    std::uint8_t manufacturerCode = 0x98;                 // with its parity bit (Kingston)
    std::string partNumber = "KVR800D2N6/2G";             // bytes 73-90, blank-padded
    std::uint32_t serial = 0x1A2B3C4D;                    // bytes 95-98, first byte first
    std::uint8_t year = 0x09;                             // byte 93
    std::uint8_t week = 0x15;                             // byte 94
};

// One XMP profile; times in units of the XMP medium time base (defaults:
// DDR3-1600 9-9-9-24 at 1.50 V).
struct Ddr3XmpProfile {
    std::uint8_t voltage = 0x2A;  // bits 6-5 whole volts, 4-0 x 0.05 V (0x2A = 1.50 V)
    std::uint8_t tCK = 10;
    std::uint8_t tAA = 90;
    std::uint16_t casLatencies = 0x00FC;
    std::uint8_t tRP = 90;
    std::uint8_t tRCD = 90;
    std::uint8_t tWR = 120;
    std::uint16_t tRAS = 240;
    std::uint16_t tRC = 330;
    std::uint16_t tRFC = 1280;
    std::uint8_t tRTP = 60;
    std::uint8_t tRRD = 48;
    std::uint16_t tFAW = 240;
    std::uint8_t tWTR = 60;
};

// A DDR3 module; times in units of the medium time base (bytes 10/11).
struct Ddr3SpdModule {
    std::uint8_t mtbDividend = 1;
    std::uint8_t mtbDivisor = 8;
    std::uint8_t voltage = 0x00;          // byte 6 (bit 0 set: not 1.5 V operable, bit 1: 1.35 V)
    std::uint8_t density = 0x03;          // byte 4 (2 Gb, 8 banks)
    int ranks = 2;                        // byte 7 bits 5-3 = ranks - 1
    std::uint8_t tCK = 12;                // byte 12 (1.5 ns: DDR3-1333)
    std::uint16_t casLatencies = 0x007E;  // bytes 14/15 (bit 0 = CL 4)
    std::uint8_t tAA = 108;
    std::uint8_t tWR = 120;
    std::uint8_t tRCD = 108;
    std::uint8_t tRRD = 48;
    std::uint8_t tRP = 108;
    std::uint16_t tRAS = 288;
    std::uint16_t tRC = 396;
    std::uint16_t tRFC = 1280;
    std::uint8_t tWTR = 60;
    std::uint8_t tRTP = 60;
    std::uint16_t tFAW = 240;
    int manufacturerBank = 4;             // continuation codes (G.Skill: 4)
    std::uint8_t manufacturerCode = 0xCD;
    std::string partNumber = "F3-12800CL9D-4GBXL";
    std::uint32_t serial = 0x00C0FFEE;
    std::uint8_t year = 0x10;             // byte 120
    std::uint8_t week = 0x22;             // byte 121
    std::uint8_t xmpDividend = 1;         // bytes 180/181
    std::uint8_t xmpDivisor = 8;
    std::vector<Ddr3XmpProfile> xmp;      // none, one or two profiles
};

SpdImage BuildDdr2Spd(const Ddr2SpdModule& module);
SpdImage BuildDdr3Spd(const Ddr3SpdModule& module);

// DDR2: byte 63 = sum of bytes 0-62. DDR3: CRC-16 (polynomial 0x1021, initial
// 0) over bytes 0-116 when byte 0 bit 7 is set, else 0-125, LSB at byte 126.
std::uint8_t Ddr2Checksum(const SpdImage& image);
std::uint16_t SpdCrc16(const std::uint8_t* data, std::size_t count);
std::uint16_t Ddr3Crc(const SpdImage& image);
// Stores the checksum or CRC an image's type calls for (after edits).
void SealSpd(SpdImage& image);

// A 256-byte SPD image from a file: a binary dump (up to 256 bytes, the rest
// reading 0xFF like an unwritten EEPROM) or a hex-dump text ("00: 92 10 0b ..."
// lines as i2cdump or decode-dimms write them, or bare hex bytes). False with
// error set when the file cannot be read or holds no image.
// A file larger than kSpdFileMaxBytes is not one (a full hex dump is under 2 KiB).
inline constexpr std::uint64_t kSpdFileMaxBytes = 64 * 1024;
bool LoadSpdImage(const std::string& path, SpdImage& image, std::string& error);
bool ParseSpdHexDump(const std::string& text, SpdImage& image, std::string& error);

}  // namespace sim
