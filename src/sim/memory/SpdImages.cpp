/*
 * Builds 256-byte DDR2 and DDR3 SPD images from module descriptions, stores their checksum or CRC,
 * and loads images from files. Each builder fills a zeroed image through small helpers for text,
 * big-endian serials, parity and XMP profiles. It then calls SealSpd last, so the check value
 * covers the finished bytes. LoadSpdImage hands printable files to ParseSpdHexDump and copies any
 * other file as raw bytes.
 */
#include "sim/memory/SpdImages.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/process/UserFile.h"

namespace sim {
namespace {

constexpr std::uint8_t kTypeDdr2 = 0x08;
constexpr std::uint8_t kTypeDdr3 = 0x0B;
constexpr std::uint8_t kContinuation = 0x7F;

// Writes exactly length bytes: longer text is cut and shorter text is padded with spaces, so "AB"
// in a 4-byte field becomes 'A','B',' ',' '.
void PutSpdText(SpdImage& image, std::size_t first, std::size_t length, const std::string& text)
{
    for (std::size_t i = 0; i < length; ++i) image[first + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

// Most significant byte first: 0x1A2B3C4D lands as 1A 2B 3C 4D.
void PutBigEndian32(SpdImage& image, std::size_t first, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) image[first + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Keeps the low 7 bits and sets bit 7 only when they hold an even count of ones, making the total
// odd; 0x04 stays 0x04 and 0x00 becomes 0x80.
std::uint8_t WithOddParity(std::uint8_t value)
{
    const int ones = __builtin_popcount(value & 0x7F);
    return static_cast<std::uint8_t>((value & 0x7F) | (ones % 2 == 0 ? 0x80 : 0x00));
}

// Offsets 5, 12 and 13 are not written. Byte 9 packs the bits above 8 of tRAS (low nibble) and tRC
// (high nibble): the defaults 240 and 330 give 0x10, then 0xF0 and 0x4A.
void PutXmpProfile(SpdImage& image, std::size_t at, const Ddr3XmpProfile& profile)
{
    image[at + 0] = profile.voltage;
    image[at + 1] = profile.tCK;
    image[at + 2] = profile.tAA;
    image[at + 3] = static_cast<std::uint8_t>(profile.casLatencies);
    image[at + 4] = static_cast<std::uint8_t>(profile.casLatencies >> 8);
    image[at + 6] = profile.tRP;
    image[at + 7] = profile.tRCD;
    image[at + 8] = profile.tWR;
    image[at + 9] = static_cast<std::uint8_t>((profile.tRAS >> 8 & 0x0F) | (profile.tRC >> 8 & 0x0F) << 4);
    image[at + 10] = static_cast<std::uint8_t>(profile.tRAS);
    image[at + 11] = static_cast<std::uint8_t>(profile.tRC);
    image[at + 14] = static_cast<std::uint8_t>(profile.tRFC);
    image[at + 15] = static_cast<std::uint8_t>(profile.tRFC >> 8);
    image[at + 16] = profile.tRTP;
    image[at + 17] = profile.tRRD;
    image[at + 18] = static_cast<std::uint8_t>(profile.tFAW >> 8 & 0x0F);
    image[at + 19] = static_cast<std::uint8_t>(profile.tFAW);
    image[at + 20] = profile.tWTR;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True only for exactly two hex digits, so "0x12" and "1" are rejected.
bool IsHexByte(const std::string& token)
{
    return token.size() == 2 && HexValue(token[0]) >= 0 && HexValue(token[1]) >= 0;
}

}  // namespace

SpdImage BuildDdr2Spd(const Ddr2SpdModule& module)
{
    SpdImage image(kSpdSize, 0x00);
    image[0] = 0x80;  // bytes written by the module maker
    image[1] = 0x08;  // 256-byte EEPROM
    image[2] = kTypeDdr2;
    image[3] = 0x0E;
    image[4] = 0x0A;
    // Stores ranks - 1 in the low three bits, so 2 ranks give 0x61.
    image[5] = static_cast<std::uint8_t>(0x60 | ((module.ranks - 1) & 0x07));
    image[6] = 0x40;
    image[8] = module.voltage;
    image[9] = module.cycleTimes[0];
    image[10] = 0x40;
    image[12] = 0x82;
    image[13] = 0x08;
    image[16] = 0x0C;
    image[17] = 0x08;
    image[18] = module.casLatencies;
    image[20] = 0x02;
    image[22] = 0x03;
    image[23] = module.cycleTimes[1];
    image[24] = 0x45;
    image[25] = module.cycleTimes[2];
    image[26] = 0x50;
    image[27] = module.tRP;
    image[28] = 0x1E;
    image[29] = module.tRCD;
    image[30] = module.tRAS;
    image[31] = module.rankDensity;
    image[40] = static_cast<std::uint8_t>((module.tRCFraction & 0x07) << 4);
    image[41] = module.tRC;
    image[42] = 0x7F;
    image[62] = 0x12;
    // Bank n puts n continuation bytes from 64 on, then the code; the default bank 1 gives 7F 98.
    // A bank of 8 or more leaves only continuation bytes.
    for (int i = 0; i < 8; ++i) {
        if (i < module.manufacturerBank) image[64 + i] = kContinuation;
        else if (i == module.manufacturerBank) image[64 + i] = module.manufacturerCode;
    }
    PutSpdText(image, 73, 18, module.partNumber);
    image[93] = module.year;
    image[94] = module.week;
    PutBigEndian32(image, 95, module.serial);
    // The checksum covers only bytes 0-62, so this fill does not change it.
    std::fill(image.begin() + 128, image.end(), 0xFF);
    SealSpd(image);
    return image;
}

SpdImage BuildDdr3Spd(const Ddr3SpdModule& module)
{
    SpdImage image(kSpdSize, 0x00);
    image[0] = 0x92;  // CRC over 0-116, 176 bytes used, 256 in all
    image[1] = 0x10;
    image[2] = kTypeDdr3;
    image[3] = 0x02;
    image[4] = module.density;
    image[5] = 0x19;
    image[6] = module.voltage;
    // Ranks - 1 goes into bits 5-3 with bit 0 set, so 2 ranks give 0x09.
    image[7] = static_cast<std::uint8_t>(((module.ranks - 1) & 0x07) << 3 | 0x01);
    image[8] = 0x03;
    image[9] = 0x52;
    image[10] = module.mtbDividend;
    image[11] = module.mtbDivisor;
    image[12] = module.tCK;
    image[14] = static_cast<std::uint8_t>(module.casLatencies);
    image[15] = static_cast<std::uint8_t>(module.casLatencies >> 8);
    image[16] = module.tAA;
    image[17] = module.tWR;
    image[18] = module.tRCD;
    image[19] = module.tRRD;
    image[20] = module.tRP;
    // Same packing as XMP byte 9: the defaults 288 and 396 give 0x11, then 0x20 and 0x8C.
    image[21] = static_cast<std::uint8_t>((module.tRAS >> 8 & 0x0F) | (module.tRC >> 8 & 0x0F) << 4);
    image[22] = static_cast<std::uint8_t>(module.tRAS);
    image[23] = static_cast<std::uint8_t>(module.tRC);
    image[24] = static_cast<std::uint8_t>(module.tRFC);
    image[25] = static_cast<std::uint8_t>(module.tRFC >> 8);
    image[26] = module.tWTR;
    image[27] = module.tRTP;
    image[28] = static_cast<std::uint8_t>(module.tFAW >> 8 & 0x0F);
    image[29] = static_cast<std::uint8_t>(module.tFAW);
    image[30] = 0x83;
    image[31] = 0x05;
    image[60] = 0x11;
    image[61] = 0x11;
    image[117] = WithOddParity(static_cast<std::uint8_t>(module.manufacturerBank));
    image[118] = module.manufacturerCode;
    image[119] = 0x00;
    image[120] = module.year;
    image[121] = module.week;
    PutBigEndian32(image, 122, module.serial);
    PutSpdText(image, 128, 18, module.partNumber);
    // Bytes 148-149 repeat 117-118, so they must be written after them.
    image[148] = image[117];
    image[149] = image[118];
    // Only two profiles are written; the second goes 35 bytes after the first, at 220.
    if (!module.xmp.empty()) {
        image[176] = 0x0C;
        image[177] = 0x4A;
        image[178] = module.xmp.size() > 1 ? 0x03 : 0x01;  // bit 0 profile 1, bit 1 profile 2 enabled; one DIMM per channel
        image[179] = 0x12;
        image[180] = module.xmpDividend;
        image[181] = module.xmpDivisor;
        image[182] = module.xmpDividend;
        image[183] = module.xmpDivisor;
        PutXmpProfile(image, 185, module.xmp[0]);
        if (module.xmp.size() > 1) PutXmpProfile(image, 220, module.xmp[1]);
    }
    SealSpd(image);
    return image;
}

// Sums bytes 0-62 and keeps the low 8 bits; a shorter image sums only what it holds.
std::uint8_t Ddr2Checksum(const SpdImage& image)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < 63 && i < image.size(); ++i) sum += image[i];
    return static_cast<std::uint8_t>(sum);
}

// Each byte is XORed into the high half, since << binds tighter than ^. Then each of eight steps
// shifts left and XORs 0x1021 when the bit shifted out was set.
std::uint16_t SpdCrc16(const std::uint8_t* data, std::size_t count)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

std::uint16_t Ddr3Crc(const SpdImage& image)
{
    // The builder's byte 0 of 0x92 has bit 7 set, giving 117 bytes. The count is clamped to the
    // image size, and at(0) throws on an empty image.
    const std::size_t count = image.at(0) & 0x80 ? 117 : 126;
    return SpdCrc16(image.data(), std::min(count, image.size()));
}

void SealSpd(SpdImage& image)
{
    // Short images and types other than the two are left unchanged; the CRC is then stored low
    // byte first.
    if (image.size() < kSpdSize) return;
    if (image[2] == kTypeDdr2) {
        image[63] = Ddr2Checksum(image);
    } else if (image[2] == kTypeDdr3) {
        const std::uint16_t crc = Ddr3Crc(image);
        image[126] = static_cast<std::uint8_t>(crc);
        image[127] = static_cast<std::uint8_t>(crc >> 8);
    }
}

bool ParseSpdHexDump(const std::string& text, SpdImage& image, std::string& error)
{
    // Unset bytes read like unwritten EEPROM; the image is overwritten even when parsing fails.
    image.assign(kSpdSize, 0xFF);
    std::istringstream lines(text);
    std::string line;
    std::size_t position = 0;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        // Lines without a colon continue at the current position and may supply up to 256 bytes.
        line = line.substr(0, line.find('#'));
        std::size_t perLine = kSpdSize;
        if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
            std::string offset = line.substr(0, colon);
            offset.erase(std::remove_if(offset.begin(), offset.end(), [](unsigned char c) { return std::isspace(c); }),
                         offset.end());
            if (offset.rfind("0x", 0) == 0 || offset.rfind("0X", 0) == 0) offset.erase(0, 2);
            // A line whose offset is not 1-4 hex digits after an optional 0x is skipped whole,
            // which also keeps stoul from throwing.
            if (offset.empty() || offset.size() > 4 ||
                !std::all_of(offset.begin(), offset.end(), [](char c) { return HexValue(c) >= 0; }))
                continue;
            position = std::stoul(offset, nullptr, 16);
            line.erase(0, colon + 1);
            perLine = 16;  // a dump line's ASCII column follows its 16 bytes
        }
        std::istringstream tokens(line);
        std::string token;
        // Stops at the first token that is not two hex digits, so a header of single-digit column
        // numbers yields nothing. A repeated offset overwrites earlier bytes.
        for (std::size_t taken = 0; taken < perLine && tokens >> token && IsHexByte(token); ++taken) {
            if (position >= kSpdSize) {
                error = "more than 256 bytes";
                return false;
            }
            image[position++] = static_cast<std::uint8_t>(HexValue(token[0]) << 4 | HexValue(token[1]));
            ++count;
        }
    }
    if (count == 0) {
        error = "no SPD bytes found";
        return false;
    }
    return true;
}

bool LoadSpdImage(const std::string& path, SpdImage& image, std::string& error)
{
    const auto read = platform::process::ReadUserFile(path, kSpdFileMaxBytes);
    if (!read) {
        error = "cannot read " + path;
        return false;
    }
    const std::string& bytes = *read;
    // An empty file is not text and fails in the binary check below.
    const bool text = !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) {
        return std::isprint(c) || std::isspace(c);
    });
    if (text) return ParseSpdHexDump(bytes, image, error);
    if (bytes.empty() || bytes.size() > kSpdSize) {
        error = path + ": a binary SPD image holds 1 to 256 bytes";
        return false;
    }
    // Bytes are copied from offset 0 and the rest stays 0xFF; neither path verifies the checksum.
    image.assign(kSpdSize, 0xFF);
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return true;
}

}  // namespace sim
