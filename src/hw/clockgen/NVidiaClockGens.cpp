/*
 * Drives the NVIDIA chipset clock PLL from a table with one (A, B) row per MHz. The constructor
 * finds the register base in PCI config space, and the PLL word is then read and written through
 * physical memory at that base. GetClock maps the current A and B back to a row. SetClock ramps
 * from that clock toward the target, writing each step's row with WritePllWord and noting each
 * step the driver completed.
 */
#include "hw/clockgen/NVidiaClockGens.h"

#include <cstdlib>
#include <iterator>

#include "hw/ChipFatal.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "platform/time/Clock.h"

namespace {

using PllRow = NVidiaPllClockGen::PllRow;

// (A, B) for 200 + row MHz.
const PllRow kMcp72pTable[] = {
    {16, 64}, {16, 65}, {16, 65}, {16, 66}, {15, 62}, {15, 63}, {14, 59}, {14, 60}, {15, 65}, {16, 70},  // 200
    {15, 66}, {15, 67}, {15, 67}, {15, 68}, {16, 73}, {16, 74}, {16, 74}, {16, 75}, {16, 76}, {16, 76},  // 210
    {15, 72}, {16, 77}, {16, 78}, {15, 74}, {16, 79}, {16, 80}, {16, 81}, {15, 76}, {15, 77}, {15, 77},  // 220
    {15, 78}, {15, 79}, {14, 74}, {14, 74}, {14, 75}, {15, 81}, {16, 87}, {15, 82}, {14, 77}, {14, 78},  // 230
    {15, 84}, {16, 90}, {16, 91}, {15, 86}, {16, 92}, {16, 93}, {15, 88}, {16, 94}, {16, 95}, {16, 95},  // 240
    {16, 96}, {16, 97}, {15, 91}, {16, 98}, {15, 92}, {15, 93}, {14, 87}, {14, 88}, {15, 95}, {16, 102},  // 250
    {15, 96}, {15, 97}, {15, 97}, {15, 98}, {16, 105}, {16, 106}, {16, 106}, {16, 107}, {16, 108}, {16, 108},  // 260
    {15, 102}, {16, 109}, {16, 110}, {15, 104}, {16, 111}, {16, 112}, {16, 113}, {15, 106}, {15, 107}, {15, 107},  // 270
    {15, 108}, {15, 109}, {14, 102}, {14, 102}, {14, 103}, {15, 111}, {16, 119}, {15, 112}, {14, 105}, {14, 106},  // 280
    {15, 114}, {16, 122}, {16, 123}, {15, 116}, {16, 124}, {16, 125}, {15, 118}, {16, 126}, {16, 127}, {16, 127},  // 290
    {16, 128}, {16, 129}, {15, 121}, {16, 130}, {15, 122}, {15, 123}, {14, 115}, {14, 116}, {15, 125}, {16, 134},  // 300
    {15, 126}, {15, 127}, {15, 127}, {15, 128}, {16, 137}, {16, 138}, {16, 138}, {16, 139}, {16, 140}, {16, 140},  // 310
    {15, 132}, {16, 141}, {16, 142}, {15, 134}, {16, 143}, {16, 144}, {16, 145}, {15, 136}, {15, 137}, {15, 137},  // 320
    {15, 138}, {15, 139}, {14, 130}, {14, 130}, {14, 131}, {15, 141}, {16, 151}, {15, 142}, {14, 133}, {14, 134},  // 330
    {15, 144}, {16, 154}, {16, 155}, {15, 146}, {16, 156}, {16, 157}, {15, 148}, {16, 158}, {16, 159}, {16, 159},  // 340
    {16, 160}, {16, 161}, {15, 151}, {16, 162}, {15, 152}, {15, 153}, {14, 143}, {14, 144}, {15, 155}, {16, 166},  // 350
    {15, 156}, {15, 157}, {15, 157}, {15, 158}, {16, 169}, {16, 170}, {16, 170}, {16, 171}, {16, 172}, {16, 172},  // 360
    {15, 162}, {16, 173}, {16, 174}, {15, 164}, {16, 175}, {16, 176}, {16, 177}, {15, 166}, {15, 167}, {15, 167},  // 370
    {15, 168}, {15, 169}, {14, 158}, {14, 158}, {14, 159}, {15, 171}, {16, 183}, {15, 172}, {14, 161}, {14, 162},  // 380
    {15, 174}, {16, 186}, {16, 187}, {15, 176}, {16, 188}, {16, 189}, {15, 178}, {16, 190}, {16, 191}, {16, 191},  // 390
    {16, 192},  // 400
};

// The MCP68 rows: 101 rows, 200 + row MHz, ending at 300.
const PllRow kMcp68Table[] = {
    {33, 34}, {25, 26}, {25, 26}, {20, 21}, {18, 19}, {17, 18}, {16, 17}, {15, 16}, {26, 28}, {25, 27},  // 200
    {23, 25}, {22, 24}, {21, 23}, {20, 22}, {19, 21}, {18, 20}, {17, 19}, {25, 28}, {24, 27}, {30, 34},  // 210
    {30, 34}, {28, 32}, {27, 31}, {27, 31}, {26, 30}, {31, 36}, {30, 35}, {29, 34}, {28, 33}, {27, 32},  // 220
    {32, 38}, {31, 37}, {30, 36}, {30, 36}, {29, 35}, {28, 34}, {28, 34}, {27, 33}, {35, 43}, {34, 42},  // 230
    {34, 42}, {37, 46}, {36, 45}, {31, 39}, {27, 34}, {30, 38}, {30, 38}, {33, 42}, {32, 41}, {35, 45},  // 240
    {34, 44}, {34, 44}, {30, 39}, {36, 47}, {35, 46}, {35, 46}, {25, 33}, {31, 41}, {33, 44}, {33, 44},  // 250
    {35, 47}, {32, 43}, {34, 46}, {36, 49}, {33, 45}, {35, 48}, {35, 48}, {32, 44}, {34, 47}, {31, 43},  // 260
    {33, 46}, {30, 42}, {27, 38}, {27, 38}, {29, 41}, {31, 44}, {33, 47}, {28, 40}, {23, 33}, {25, 36},  // 270
    {18, 26}, {20, 29}, {22, 32}, {26, 38}, {26, 38}, {17, 25}, {21, 31}, {27, 40}, {29, 43}, {16, 24},  // 280
    {16, 24}, {16, 24}, {37, 56}, {37, 56}, {29, 44}, {27, 41}, {36, 55}, {30, 46}, {26, 40}, {24, 37},  // 290
    {20, 31},  // 300
};

}  // namespace

NVidiaPllClockGen::NVidiaPllClockGen(HardwareIo* hardwareIo, const PllRow* table, std::size_t rows, bool setsBit31)
    : m_pHardwareIo(hardwareIo), m_table(table), m_rows(rows), m_setsBit31(setsBit31)
{
    // Without a HardwareIo the constructor stops here and m_dwMmioBase keeps 0; ReadPllWord then
    // fails at its null check.
    if (!hw::RequireDependency(hardwareIo, hw::kDriverError)) return;
    std::uint32_t base = 0;
    // The four-byte register 0x80 of bus 0, device 1, function 1 holds the base, kept only when
    // the read succeeds.
    if (m_pHardwareIo->ReadPciConfig(kPciAddress, kMmioBaseRegister, &base, 4)) m_dwMmioBase = base;
}

NVidiaMCP68::NVidiaMCP68(HardwareIo* hardwareIo)
    : NVidiaPllClockGen(hardwareIo, kMcp68Table, std::size(kMcp68Table), true)
{
}

NVidiaMCP72P::NVidiaMCP72P(HardwareIo* hardwareIo)
    : NVidiaPllClockGen(hardwareIo, kMcp72pTable, std::size(kMcp72pTable), false)
{
}

bool NVidiaPllClockGen::ReadPllWord(std::uint32_t& word)
{
    word = 0;
    if (!m_pHardwareIo) return false;
    // The bytes land in a buffer of this call: the page workers and the GUI
    // thread read the clock through one generator.
    std::uint8_t bytes[4]{};
    // Anything but all four bytes counts as failure and leaves word 0.
    if (m_pHardwareIo->ReadPhysicalMemory(m_dwMmioBase + kPllWordOffset, bytes, 4, 1) != 4) return false;
    word = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

int NVidiaPllClockGen::GetClock()
{
    std::uint32_t word = 0;
    ReadPllWord(word);
    // A failed read leaves word 0, and A = 0, B = 0 matches no row, so the search falls through to
    // 200 MHz.
    const std::uint32_t a = word & 0x1FF;
    const std::uint32_t b = (word >> 9) & 0xFF;
    // Linear search, first match wins: rows holding the same pair, such as MCP72 rows 1 and 2
    // ({16, 65}), read back as the lower clock, 201 MHz.
    for (std::size_t row = 0; row < m_rows; ++row)
        if (m_table[row].a == a && m_table[row].b == b) return kLowestClock + static_cast<int>(row);
    return kLowestClock;
}

void NVidiaPllClockGen::WritePllWord(int mhz)
{
    // Out-of-range values write nothing, which keeps the row index below inside the table.
    if (mhz < kLowestClock || mhz > HighestClock()) return;
    // The transaction keeps the read and write of this read-modify-write together, so nothing else
    // changes the chipset's bits between them.
    hw::HardwareTransaction transaction;
    std::uint32_t word = 0;
    if (!ReadPllWord(word)) return;  // never write the chipset's bits back from a failed read
    const PllRow& row = m_table[mhz - kLowestClock];
    // Bits 17-31 come from the read. For example, 250 MHz on the MCP72 is row 50, {16, 96}, so the
    // low bits become 96 << 9 | 16 = 0xC010.
    word = (word & 0xFFFE0000u) | static_cast<std::uint32_t>(row.b) << 9 | row.a;
    if (m_setsBit31) word |= 0x80000000u;
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                   static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    m_pHardwareIo->WritePhysicalMemory(m_dwMmioBase + kPllWordOffset, bytes, 1, 4);
}

void NVidiaPllClockGen::SetClock(int mhz)
{
    if (mhz < kLowestClock || mhz > HighestClock()) return;
    // Each step the driver answered as done is the clock the chip runs at.
    auto step = [this](int clock) {
        // The failure counter is sampled around the write; an unchanged count means no chip
        // request failed, so the step is recorded as landed.
        const std::uint64_t failed = hw::FailedChipRequests();
        WritePllWord(clock);
        if (hw::FailedChipRequests() == failed) NoteLandedStep(clock);
    };
    // The ramp starts from the clock read back, which is 200 when the word is unreadable or not in
    // the table.
    int current = GetClock();
    // From 200 to 212, the loop steps to 205 and 210, pausing 1.5 s after each, then writes 212
    // with no pause after it.
    while (std::abs(mhz - current) > kStepMHz) {
        current += mhz > current ? kStepMHz : -kStepMHz;
        step(current);
        platform::SleepMs(kStepPauseMs);
    }
    // The target is always written, even when it already equals the current clock.
    step(mhz);
}
