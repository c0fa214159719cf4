/*
 * Decodes a DDR2 module's SPD bytes into clock, a few timings, voltage and the texts shown for the
 * module. Construction scans the modules, then for each address selects it and appends its JEDEC
 * rows. Selecting builds the CAS list from byte 18, takes index 0 and caches the cycle time that
 * GetFrequency, GetTras and GetTrc divide by. The text getters read a given address through
 * ReadSpdAt, so they leave that selection alone. Part-number characters and manufacturer names
 * come from tables of "0xNN;text;" entries matched on their code.
 */
#include "hw/spd/DDR2SPD.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "hw/spd/Jep106.h"

namespace {

// Fractions of a nanosecond by the low nibble of a cycle-time byte.
constexpr float kCycleFraction[16] = {0.0f, 0.1f, 0.2f,  0.3f,  0.4f,  0.5f, 0.6f, 0.7f,
                                      0.8f, 0.9f, 0.25f, 0.33f, 0.66f, 0.75f, 0.0f, 0.0f};
// Fractions of tRC by bits 4-6 of byte 40.
constexpr float kTrcFraction[8] = {0.0f, 0.25f, 0.33f, 0.5f, 0.66f, 0.75f, 0.0f, 0.0f};
// Supply voltage by byte 8.
constexpr float kVoltage[6] = {0.0f, 0.0f, 1.5f, 3.3f, 2.5f, 1.8f};

struct SpeedName {
    std::uint8_t cycle;
    const char* name;
    const char* clock;
};
constexpr SpeedName kSpeedNames[] = {
    {0x16, "PC2-9600", "(1200Mhz)"}, {0x17, "PC2-9600", "(1200Mhz)"}, {0x18, "PC2-8900", "(1100Mhz)"},
    {0x1E, "PC2-8500", "(1066Mhz)"}, {0x20, "PC2-8000", "(1000Mhz)"}, {0x25, "PC2-6400", "(800Mhz)"},
    {0x30, "PC2-5300", "(667Mhz)"},  {0x3D, "PC2-4200", "(533Mhz)"},  {0x50, "PC2-3200", "(400Mhz)"},
    {0x60, "PC2-2700", "(333Mhz)"},
};

struct RankSize {
    std::uint8_t density;
    int size;
    const char* unit;
};
constexpr RankSize kRankSizes[] = {
    {0x01, 1024, " MB"}, {0x02, 2048, " MB"}, {0x04, 4096, " MB"}, {0x08, 8192, " MB"},
    {0x10, 16, " GB"},   {0x20, 128, " MB"},  {0x40, 256, " MB"},  {0x80, 512, " MB"},
};

constexpr int kPartNumberFirst = 73;
constexpr int kPartNumberLast = 90;
constexpr int kManufacturerFirst = 64;
constexpr int kManufacturerLast = 71;
constexpr std::uint8_t kContinuationCode = 0x7F;

// Characters outside 0-9, A-F and a-f count as 0.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Two uppercase hex digits, so 0x07 gives "07"; the four chars hold them and the terminator.
std::string Hex2(std::uint8_t value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%.2X", value);
    return text;
}

}  // namespace

DDR2SPD::DDR2SPD(SMBus* smbus) : DDRSPD(smbus)
{
    ScanDimms();
    BuildTable();
}

void DDR2SPD::SelectDimm(int nAddress)
{
    m_nDimm = nAddress;
    // The CAS list must exist before SelectCas, whose GetTimeBaseNs takes its largest entry.
    BuildCasList();
    SelectCas(0);
}

void DDR2SPD::SelectCas(int nIndex)
{
    m_nCasIndex = nIndex;
    m_fCycleNs = GetTimeBaseNs();
}

void DDR2SPD::BuildCasList()
{
    m_vecCas.clear();
    const std::uint8_t bitmap = ReadSpd(18);
    // Bits 2 to 6 map to latencies 2 to 6; for example, 0x38 gives 3, 4 and 5.
    for (int cl = 2; cl <= 6; ++cl)
        if (bitmap & (1 << cl)) m_vecCas.push_back(cl);
}

float DDR2SPD::DecodeCycleTime(std::uint8_t value)
{
    // For example, 0x3D gives 3 + kCycleFraction[13] = 3.75 ns.
    return static_cast<float>(value >> 4) + kCycleFraction[value & 0x0F];
}

// The SPD holds the cycle times of the highest CAS latency and of the two
// below it; a lower latency has none, and its rows are left out.
float DDR2SPD::GetTimeBaseNs()
{
    const int cas = GetCasLatency();
    if (cas == 0) return 0.0f;
    static constexpr int kCycleByte[3] = {9, 23, 25};
    // How far the chosen latency lies below the highest one picks byte 9, 23 or 25. For example,
    // list 3, 4, 5 with latency 4 gives 1, so byte 23.
    const int below = *std::max_element(m_vecCas.begin(), m_vecCas.end()) - cas;
    if (below < 0 || below > 2) return 0.0f;
    return DecodeCycleTime(ReadSpd(kCycleByte[below]));
}

// For example, a 3.75 ns cycle gives 1000 / 3.75 ≈ 266.7 before TruncWhole.
int DDR2SPD::GetFrequency() { return TruncWhole(Quotient(1000.0f, m_fCycleNs)); }

// Byte 30 holds tRAS in whole ns; for example, 45 / 3.75 = 12 clocks.
int DDR2SPD::GetTras() { return CeilWhole(Quotient(ReadSpd(30), m_fCycleNs)); }

int DDR2SPD::GetTrc()
{
    // Bits 4-6 of byte 40 add a fraction to byte 41. For example, 0x30 selects 0.5, so 55 becomes
    // 55.5 ns before dividing.
    const float fraction = kTrcFraction[(ReadSpd(40) >> 4) & 0x07];
    return CeilWhole(Quotient(ReadSpd(41) + fraction, m_fCycleNs));
}

float DDR2SPD::GetVoltage()
{
    const std::uint8_t level = ReadSpd(8);
    // Only codes 0-5 are in the table; any other code gives 0.
    return level < std::size(kVoltage) ? kVoltage[level] : 0.0f;
}

void DDR2SPD::BuildTable()
{
    for (int address : GetDimmList()) {
        SelectDimm(address);
        AppendJedecRows(static_cast<std::uint8_t>(address));
    }
}

std::string DDR2SPD::GetSpeedName(std::uint8_t address)
{
    // Byte 9 must match exactly; an unlisted value gives an empty text.
    const std::uint8_t cycle = ReadSpdAt(address, 9);
    for (const SpeedName& speed : kSpeedNames)
        if (speed.cycle == cycle) return std::string(speed.name) + speed.clock;
    return {};
}

std::string DDR2SPD::GetModuleSize(std::uint8_t address)
{
    // The low nibble of byte 5 is the rank count minus one. For example, 0x61 with density 0x80
    // gives 2 × 512 = "1024 MB".
    const int ranks = (ReadSpdAt(address, 5) & 0x0F) + 1;
    const std::uint8_t density = ReadSpdAt(address, 31);
    for (const RankSize& rank : kRankSizes)
        if (rank.density == density) return std::to_string(ranks * rank.size) + rank.unit;
    return {};
}

std::string DDR2SPD::GetManufactureDate(std::uint8_t address)
{
    const std::uint8_t week = ReadSpdAt(address, 94);
    const std::uint8_t year = ReadSpdAt(address, 93);
    // The raw bytes are shown as hex, week first.
    return Hex2(week) + " / " + Hex2(year);
}

std::string DDR2SPD::GetSerialNumber(std::uint8_t address)
{
    std::string serial;
    // Bytes 95-98 give eight hex digits.
    for (int offset = 95; offset <= 98; ++offset) serial += Hex2(ReadSpdAt(address, offset));
    return serial;
}

// Characters a part number may hold: A-Z, 0-9 and "-".
constexpr const char* kPartNumberCharacters[] = {
    "0x41;A;", "0x42;B;", "0x43;C;", "0x44;D;", "0x45;E;", "0x46;F;", "0x47;G;", "0x48;H;",
    "0x49;I;", "0x4A;J;", "0x4B;K;", "0x4C;L;", "0x4D;M;", "0x4E;N;", "0x4F;O;", "0x50;P;",
    "0x51;Q;", "0x52;R;", "0x53;S;", "0x54;T;", "0x55;U;", "0x56;V;", "0x57;W;", "0x58;X;",
    "0x59;Y;", "0x5A;Z;", "0x30;0;", "0x31;1;", "0x32;2;", "0x33;3;", "0x34;4;", "0x35;5;",
    "0x36;6;", "0x37;7;", "0x38;8;", "0x39;9;", "0x2D;-;",
};

std::span<const char* const> DDR2SPD::PartNumberCharacters() { return kPartNumberCharacters; }

std::string DDR2SPD::GetPartNumber(std::uint8_t address)
{
    std::string part;
    // A byte with no entry, such as a space, adds nothing, so the text may be shorter than the 18
    // bytes read.
    for (int offset = kPartNumberFirst; offset <= kPartNumberLast; ++offset)
        part += LookupEntry(PartNumberCharacters(), ReadSpdAt(address, offset));
    return part;
}

std::string DDR2SPD::GetManufacturer(std::uint8_t address)
{
    // Each 0x7F moves to the next bank; for example, 0x7F, 0x7F, 0x9E names code 0x9E of bank 2.
    // Eight 0x7F bytes give an empty name.
    for (int offset = kManufacturerFirst; offset <= kManufacturerLast; ++offset) {
        const std::uint8_t code = ReadSpdAt(address, offset);
        if (code != kContinuationCode) return ManufacturerName(offset - kManufacturerFirst, code);
    }
    return {};
}

std::string DDR2SPD::ManufacturerName(int bank, std::uint8_t code)
{
    return LookupEntry(hw::spd::Jep106Bank(bank), code);
}

std::string DDR2SPD::LookupEntry(std::span<const char* const> entries, std::uint8_t code)
{
    for (const char* text : entries) {
        std::string entry = text;
        // entry is a copy. The first SplitEntry takes the code ("0x41") off it, and the second
        // returns the text ("A").
        if (ParseHexByte(SplitEntry(entry)) == code) return SplitEntry(entry);
    }
    return {};
}

std::string DDR2SPD::SplitEntry(std::string& entry)
{
    char buffer[256];
    // The buffer cuts the head at 255 characters.
    std::strncpy(buffer, entry.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    if (char* separator = std::strchr(buffer, ';')) *separator = '\0';
    const std::string head = buffer;

    const std::size_t cut = entry.find(';');
    // Without a ";" the whole entry is consumed and entry ends up empty.
    entry.erase(0, cut == std::string::npos ? entry.size() : cut + 1);
    static constexpr const char* kBlank = " \t\r\n";
    const std::size_t first = entry.find_first_not_of(kBlank);
    const std::size_t last = entry.find_last_not_of(kBlank);
    entry = first == std::string::npos ? std::string() : entry.substr(first, last - first + 1);
    return head;
}

std::uint8_t DDR2SPD::ParseHexByte(std::string text)
{
    // "0x41" becomes "41"; only the first two remaining characters count.
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x"))
        text.erase(at, 2);
    if (text.empty()) return 0;
    const int high = HexDigit(text[0]);
    const int low = text.size() > 1 ? HexDigit(text[1]) : 0;
    // "41" gives 4 << 4 | 1 = 0x41. A lone digit becomes the high nibble, so "A" gives 0xA0.
    return static_cast<std::uint8_t>(high << 4 | low);
}
