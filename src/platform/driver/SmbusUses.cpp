#include "platform/driver/SmbusUses.h"

namespace platform::driver {

namespace {

constexpr std::uint8_t kOnIntel = 1;
constexpr std::uint8_t kOnAmd = 2;
constexpr std::uint8_t kOnNvidia = 4;
constexpr std::uint8_t kOnEvery = kOnIntel | kOnAmd | kOnNvidia;

// The starts the boards' drivers write: PortHostSMBus's control bytes (start
// bit 0x40 with the byte data 0x08 or word data 0x0C protocol), NVidiaSMBus's
// protocol bytes (byte data 0x06, read with bit 0). The NVIDIA driver makes
// no word transfer.
constexpr std::uint8_t kIntelStartByteData = 0x48;
constexpr std::uint8_t kIntelStartWordData = 0x4C;
constexpr std::uint8_t kNvidiaByteData = 0x06;

struct SmbusUse {
    std::uint8_t families;
    std::uint8_t slave;
    bool read;
    bool write;
    SmbusKind kind;
};

constexpr SmbusKind kByte = SmbusKind::ByteData;
constexpr SmbusUse kSmbusUses[] = {
    // SPD EEPROMs, read only (Mainboard::CreateSpdReader, the SPD readers:
    // 0xA0-0xAA in steps of 2).
    {kOnEvery, 0xA0, true, false, kByte},
    {kOnEvery, 0xA2, true, false, kByte},
    {kOnEvery, 0xA4, true, false, kByte},
    {kOnEvery, 0xA6, true, false, kByte},
    {kOnEvery, 0xA8, true, false, kByte},
    {kOnEvery, 0xAA, true, false, kByte},
    // Voltage chips and DACs of the item tables, the VID latch (register
    // 0x17), the PLL/VTT/VREF chips: read-modify-write.
    {kOnEvery, 0x20, true, true, kByte},
    {kOnIntel | kOnAmd, 0x22, true, true, kByte},
    {kOnIntel | kOnAmd, 0x24, true, true, kByte},
    {kOnIntel, 0x26, true, true, kByte},
    {kOnIntel, 0x28, true, true, kByte},
    {kOnIntel | kOnAmd, 0x2A, true, true, kByte},
    {kOnEvery, 0x50, true, true, kByte},
    {kOnEvery, 0x60, true, true, kByte},
    {kOnAmd | kOnNvidia, 0x62, true, true, kByte},
    {kOnAmd | kOnNvidia, 0x64, true, true, kByte},
    {kOnIntel, 0x66, true, true, kByte},
    {kOnIntel, 0x68, true, true, kByte},
    {kOnIntel, 0x6A, true, true, kByte},
    // LED controllers (0x30: X58Board's CPU phase LED, and on the AMD
    // boards; 0x32: the digital-PWM boards); the AMD boards' phase
    // controller at 0x40 (register 0x19).
    {kOnIntel | kOnAmd, 0x30, true, true, kByte},
    {kOnIntel, 0x32, true, true, kByte},
    {kOnAmd, 0x40, true, true, kByte},
    // The rail ADC (0x5A), read only; the fan controller (0x5C).
    {kOnIntel | kOnAmd, 0x5A, true, false, kByte},
    {kOnEvery, 0x5C, true, true, kByte},
    // The PWM controller (0x8C) and the power monitor (0xB4, its
    // configuration register written back on the Intel boards).
    {kOnIntel, 0x8C, true, true, kByte},
    {kOnIntel, 0xB4, true, true, kByte},
    {kOnAmd, 0xB4, true, false, kByte},
    // The clock generator, word transfers only (SmbusClockGen's clock bytes:
    // the count byte in data 0, the register byte in data 1).
    {kOnIntel | kOnAmd, 0xD2, true, true, SmbusKind::WordData},
};

std::uint8_t FamilyBit(SmbusFamily family)
{
    switch (family) {
    case SmbusFamily::Intel: return kOnIntel;
    case SmbusFamily::Amd: return kOnAmd;
    case SmbusFamily::Nvidia: return kOnNvidia;
    }
    return 0;
}

bool AnySmbusUse(SmbusFamily family, std::uint8_t slave, bool read, std::optional<SmbusKind> kind)
{
    for (const SmbusUse& use : kSmbusUses)
        if ((use.families & FamilyBit(family)) && use.slave == slave && (read ? use.read : use.write) &&
            (!kind || use.kind == *kind))
            return true;
    return false;
}

}  // namespace

const char* ToString(SmbusKind kind) { return kind == SmbusKind::WordData ? "word data" : "byte data"; }

std::optional<SmbusKind> SmbusStartKind(SmbusFamily family, std::uint8_t start)
{
    if (family == SmbusFamily::Nvidia) {
        if ((start & 0xFE) == kNvidiaByteData) return SmbusKind::ByteData;
        return std::nullopt;
    }
    if (start == kIntelStartByteData) return SmbusKind::ByteData;
    if (start == kIntelStartWordData) return SmbusKind::WordData;
    return std::nullopt;
}

bool SmbusTransferUsed(SmbusFamily family, std::uint8_t slave, bool read, SmbusKind kind)
{
    return AnySmbusUse(family, slave, read, kind);
}

bool SmbusSlaveUsed(SmbusFamily family, std::uint8_t slave, bool read)
{
    return AnySmbusUse(family, slave, read, std::nullopt);
}

}  // namespace platform::driver
