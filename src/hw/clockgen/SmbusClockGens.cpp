/*
 * Reads and programs SMBus clock chips at 0xD2, each class turning its own bytes into MHz and
 * back. GetClock reads with Read, which gives 0 for a failed read. SetClock runs under one
 * hardware transaction and mostly reads the bytes its writes depend on with TryRead first,
 * returning before any write when one fails. The shared helpers keep their own read-modify-write
 * steps and PLL latching inside nested transactions.
 */
#include "hw/clockgen/SmbusClockGens.h"

#include "hw/ChipFatal.h"
#include "hw/HardwareLock.h"
#include "hw/smbus/SMBus.h"

namespace {

// Post dividers by the 4-bit code of a chip byte.
constexpr int kDivider4105[16] = {2, 3, 5, 7, 4, 6, 10, 14, 8, 12, 20, 28, 16, 24, 40, 56};
// These tables are indexed like kDivider4105. The 0 at code 11 of kDivider134 means no divider,
// and its callers check for it before dividing.
constexpr int kDivider477[16] = {2, 3, 5, 1, 4, 6, 10, 18, 8, 12, 20, 36, 16, 24, 40, 72};
constexpr int kDivider134[16] = {2, 3, 5, 1, 4, 6, 10, 7, 8, 12, 20, 0, 16, 13, 14, 15};
constexpr int kDivider113[16] = {2, 3, 5, 1, 4, 6, 10, 7, 8, 12, 20, 11, 16, 24, 40, 15};

constexpr std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The ICS chips whose 10-bit PLL N field is r12 x 4 + (r11 >> 6) with M in
// r11 bits 0-5: ((2N x 24) / M) / D, 0 for M = 0.
int ClockFromSixBitM(std::uint8_t r11, std::uint8_t r12, int divider)
{
    // With r11 = 0x50, r12 = 50 and divider 3, M = 16 and N = 201, so (9648 / 16) / 3 = 201 MHz.
    const int m = r11 & 0x3F;
    if (m == 0 || divider == 0) return 0;
    const int n = r12 * 4 + (r11 >> 6);
    return ((2 * n * 24) / m) / divider;
}

// The value those chips take for f MHz: V = ((f x M x D) / 24), 10 bits; the
// byte pair carries bits 1-2 of V in r11 bits 6-7 and bits 3-9 in r12, so
// the N field receives V >> 1.
struct SixBitMPair {
    std::uint8_t r11;
    std::uint8_t r12;
};
SixBitMPair EncodeSixBitM(int mhz, int m, int divider)
{
    // For 200 MHz, M = 16 and D = 2, V = 6400 / 24 = 266, giving r11 = 0x50 (M plus bit 6) and r12
    // = 33; bit 0 of V is not stored.
    const int v = ((mhz * m * divider) / 24) & 0x3FF;
    return {Byte(m | ((v >> 1) & 1) << 6 | ((v >> 2) & 1) << 7), Byte((v >> 3) & 0x7F)};
}

}  // namespace

SmbusClockGen::SmbusClockGen(SMBus* smbus) : m_pSMBus(smbus) { hw::RequireDependency(smbus, hw::kSmbusError); }

std::uint8_t SmbusClockGen::Read(std::uint8_t reg) { return m_pSMBus ? m_pSMBus->ReadClockByte(kAddress, reg) : 0; }

bool SmbusClockGen::TryRead(std::uint8_t reg, std::uint8_t& value)
{
    value = 0;
    return m_pSMBus && m_pSMBus->TryReadClockByte(kAddress, reg, value);
}

void SmbusClockGen::Write(std::uint8_t reg, std::uint8_t value)
{
    if (m_pSMBus) m_pSMBus->WriteClockByte(kAddress, reg, value);
}

void SmbusClockGen::SetBitsIfClear(std::uint8_t reg, std::uint8_t mask)
{
    // The read and the conditional write stay in one transaction; with a multi-bit mask, the write
    // happens only when none of its bits is set.
    hw::HardwareTransaction transaction;
    std::uint8_t value = 0;
    if (TryRead(reg, value) && !(value & mask)) Write(reg, static_cast<std::uint8_t>(value | mask));
}

void SmbusClockGen::PulseBit3(std::uint8_t reg)
{
    hw::HardwareTransaction transaction;
    std::uint8_t value = 0;
    // Nothing is written when the read fails or when bit 3 is already clear.
    if (!TryRead(reg, value) || !(value & 0x08)) return;
    Write(reg, static_cast<std::uint8_t>(value & 0xF7));
    Write(reg, static_cast<std::uint8_t>(value | 0x08));
}

void SmbusClockGen::WritePllPair(std::uint8_t reg, std::uint8_t mirror, std::uint8_t low, std::uint8_t high)
{
    Write(reg, low);
    Write(static_cast<std::uint8_t>(reg + 1), high);
    Write(mirror, low);
    Write(static_cast<std::uint8_t>(mirror + 1), high);
}

void SmbusClockGen::LatchNewPll()
{
    SetBitsIfClear(4, 0x08);
    PulseBit3(22);
}

// ---------------------------------------------------------------- RTM880N793

int RTM880N793::GetClock()
{
    const std::uint8_t r15 = Read(15);
    const std::uint8_t r17 = Read(17);
    // N is r17 bits 4-6 times 256 plus r15, halved: r17 = 0x10 and r15 = 0x90 give (256 + 144) / 2
    // = 200 MHz.
    return (((r17 >> 4) & 7) * 256 + r15) / 2;
}

namespace {
// The two Realtek chips hold N in eleven bits (a byte and bits 4-6 of another);
// a larger N would spill into the neighbouring bit and program a different clock.
bool FitsElevenBits(int n) { return n >= 0 && n <= 0x7FF; }
}  // namespace

void RTM880N793::SetClock(int mhz)
{
    hw::HardwareTransaction transaction;
    // N is twice the MHz, so only 0-1023 MHz pass; 200 MHz gives N = 0x190.
    const int n = 2 * mhz;
    if (!FitsElevenBits(n)) return;
    std::uint8_t r17 = 0;
    std::uint8_t r31 = 0;
    if (!TryRead(17, r17) || !TryRead(31, r31)) return;
    Write(15, Byte(n));
    // Mask 0x8F keeps bit 7 and bits 0-3 of r17; N bits 8-10 replace bits 4-6.
    Write(17, Byte((r17 & 0x8F) | ((n >> 8) << 4)));
    Write(31, Byte(r31 | 0x80));
}

// ---------------------------------------------------------------- RTM875T605

int RTM875T605::Divider(std::uint8_t r28)
{
    switch ((r28 >> 4) & 7) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 6;
    case 4: return 8;
    default: return 2;
    }
}

int RTM875T605::GetClock()
{
    Read(14);
    const std::uint8_t r17 = Read(17);
    const std::uint8_t r19 = Read(19);
    const int divider = Divider(Read(28));
    // With r19 = 0x30, r17 = 0x20 and D = 4, N = 800, giving 800 / 4 = 200 MHz.
    return (((r19 >> 4) & 7) * 256 + r17) / divider;
}

void RTM875T605::SetClock(int mhz)
{
    hw::HardwareTransaction transaction;
    std::uint8_t r28 = 0;
    std::uint8_t r19 = 0;
    std::uint8_t r31 = 0;
    // r28 is read first because D sets N = D x MHz, which must then fit eleven bits; 200 MHz with
    // D = 4 gives 800.
    if (!TryRead(28, r28)) return;
    const int n = Divider(r28) * mhz;
    if (!FitsElevenBits(n)) return;
    if (!TryRead(19, r19) || !TryRead(31, r31)) return;
    Write(17, Byte(n));
    Write(19, Byte((r19 & 0x8F) | ((n >> 8) << 4)));
    Write(31, Byte(r31 | 0x01));
}

// ---------------------------------------------------------------- ICS9LRS411X

int ICS9LRS411X::GetClock()
{
    Read(11);
    Read(12);
    const std::uint8_t r30 = Read(30);
    const std::uint8_t r31 = Read(31);
    // This reads the r30/r31 copy that SetClock writes with r11/r12. M is 5 bits and N = r31 x 8 +
    // r30 bits 5-7, so r30 = 0x18 and r31 = 25 give 200 x 24 / 48 = 100 MHz.
    const int m = r30 & 0x1F;
    if (m == 0) return 0;
    const int n = r31 * 8 + (r30 >> 5);
    return (n * 24) / (2 * m);
}

void ICS9LRS411X::SetClock(int mhz)
{
    hw::HardwareTransaction transaction;
    // The r22 flag is cleared before the PLL bytes change and set again afterwards, even when
    // reading r11 fails.
    SetFlag(false);
    std::uint8_t r11 = 0;
    if (TryRead(11, r11)) {
        const int v = mhz & 0x3FF;  // the MHz value itself is the PLL N
        // r11 keeps bits 0-4 and takes MHz bits 0-2 in bits 5-7; r12 takes bits 3-9, so 200 MHz
        // gives bits 5-7 = 0 and r12 = 25.
        const std::uint8_t new11 = Byte((r11 & 0x1F) | (v & 7) << 5);
        const std::uint8_t new12 = Byte((v >> 3) & 0x7F);
        WritePllPair(11, 30, new11, new12);
    }
    SetFlag(true);
}

void ICS9LRS411X::SetFlag(bool flag)
{
    hw::HardwareTransaction transaction;
    std::uint8_t r22 = 0;
    if (!TryRead(22, r22)) return;
    Write(22, Byte(flag ? (r22 | 0x08) : (r22 & 0xF7)));
}

// ---------------------------------------------------------------- ICS9LRS4105

int ICS9LRS4105::Divider(std::uint8_t code) { return kDivider4105[code & 0x0F]; }

int ICS9LRS4105::GetClock()
{
    const std::uint8_t r11 = Read(11);
    const std::uint8_t r12 = Read(12);
    const std::uint8_t r33 = Read(33);
    return ClockFromSixBitM(r11, r12, Divider(r33));
}

void ICS9LRS4105::SetClock(int mhz)
{
    hw::HardwareTransaction transaction;
    std::uint8_t r11 = 0;
    std::uint8_t r33 = 0;
    if (!TryRead(11, r11) || !TryRead(33, r33)) return;
    int m = r11 & 0x3F;
    // An M below 16 is raised to 16 and written with the new N; only r11/r12 are written, with no
    // mirror pair.
    if (m < 16) m = 16;
    const SixBitMPair pair = EncodeSixBitM(mhz, m, Divider(r33));
    Write(11, pair.r11);
    Write(12, pair.r12);
    SetBitsIfClear(1, 0x08);
}

// ---------------------------------------------------------------- ICS9LPRS477

int ICS9LPRS477::Divider(std::uint8_t code) { return kDivider477[code & 0x0F]; }

int ICS9LPRS477::GetClock()
{
    Read(32);
    Read(33);
    const std::uint8_t r16 = Read(16);
    const std::uint8_t r17 = Read(17);
    const std::uint8_t r20 = Read(20);
    const int m = r16 & 0x3F;
    if (m == 0) return 0;
    const int n = r17 * 4 + (r16 >> 6);
    // An N of 190 or more is the MHz itself. SetClock at 200 MHz writes r17 = 50 with r16 bits 6-7
    // clear, which reads back as N = 200.
    if (n >= 190) return n;
    return (n * m) / Divider(r20);
}

void ICS9LPRS477::SetClock(int mhz)
{
    hw::HardwareTransaction transaction;
    std::uint8_t r16 = 0;
    if (!TryRead(16, r16)) return;
    Read(20);  // the divider plays no part here
    int m = r16 & 0x3F;
    if (m == 10) m = 50;
    const int v = mhz & 0x3FF;  // the MHz value itself is the PLL N
    // MHz bit 0 goes to r16 bit 6 and bit 1 to bit 7; r17 takes bits 2-9.
    const std::uint8_t new16 = Byte(m | (v & 1) << 6 | ((v >> 1) & 1) << 7);
    const std::uint8_t new17 = Byte(v >> 2);
    WritePllPair(16, 32, new16, new17);
    SetBitsIfClear(5, 0x10);
    PulseBit3(15);
    SetBitsIfClear(12, 0x80);
}

// ---------------------------------------------------------------- ICS9LPRS134

int ICS9LPRS134::Divider(std::uint8_t code) { return kDivider134[code & 0x0F]; }

int ICS9LPRS134::GetClock()
{
    const std::uint8_t r23 = Read(23);
    const std::uint8_t r24 = Read(24);
    const std::uint8_t r11 = Read(11);
    const std::uint8_t r12 = Read(12);
    const int divider = Divider(Read(29));
    const int m1 = r11 & 0x1F;
    const int n1 = r12 * 8 + (r11 >> 5);
    const int m2 = r23 & 0x1F;
    const int n2 = r24 * 8 + (r23 >> 5);
    // The r23/r24 pair is tried first, and r11/r12 is used when that gives below 100 MHz; any zero
    // M or divider returns 0 before dividing.
    if (m1 == 0 || m2 == 0 || divider == 0) return 0;
    int clock = ((n2 * 24) / m2) / divider;
    if (clock < 100) clock = ((n1 * 24) / m1) / divider;
    return clock;
}

void ICS9LPRS134::SetClock(int mhz)
{
    hw::HardwareTransaction transaction;
    std::uint8_t r11 = 0;
    std::uint8_t r29 = 0;
    if (!TryRead(11, r11) || !TryRead(29, r29)) return;
    const int divider = Divider(r29);
    if (divider == 0) return;  // unknown post divider: never program N = 0
    const int m = r11 & 0x1F;
    // With M = 12, D = 3 and 200 MHz, N = 300, so r11 = 0x8C and r12 = 37, which GetClock reads
    // back as 200 MHz.
    const int v = ((mhz * m * divider) / 24) & 0x3FF;
    const std::uint8_t new11 = Byte(m | (v & 7) << 5);
    const std::uint8_t new12 = Byte((v >> 3) & 0x7F);
    WritePllPair(11, 23, new11, new12);
    LatchNewPll();
}

// ---------------------------------------------------------------- ICS9LPRS113

int ICS9LPRS113::Divider(std::uint8_t code) { return kDivider113[code & 0x0F]; }

int ICS9LPRS113::GetClock()
{
    Read(23);
    Read(24);
    const std::uint8_t r11 = Read(11);
    const std::uint8_t r12 = Read(12);
    const std::uint8_t r29 = Read(29);
    return ClockFromSixBitM(r11, r12, Divider(r29));
}

void ICS9LPRS113::SetClock(int mhz)
{
    hw::HardwareTransaction transaction;
    std::uint8_t r11 = 0;
    std::uint8_t r29 = 0;
    if (!TryRead(11, r11) || !TryRead(29, r29)) return;
    // The current 6-bit M and divider are kept and only N changes, written to both pairs before
    // latching.
    const SixBitMPair pair = EncodeSixBitM(mhz, r11 & 0x3F, Divider(r29));
    WritePllPair(11, 23, pair.r11, pair.r12);
    LatchNewPll();
}
