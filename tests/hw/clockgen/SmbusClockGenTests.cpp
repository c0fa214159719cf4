/*
 * Drives each SMBus clock-chip driver against a simulated clock chip behind a simulated Intel
 * SMBus host, with one table row per scenario. Each row seeds chip registers, and the test checks
 * the MHz GetClock decodes, which chip bytes it reads and in what order, the exact byte writes
 * SetClock makes, and the readback. Further tests pin the RTM875T605 divider table, that failed
 * reads block all writes, the 11-bit N limit on the Realtek chips and the null-bus fatal path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hw/SimFixture.h"
#include "hw/clockgen/SmbusClockGens.h"
#include "hw/smbus/PortHostSMBus.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/SmbusHosts.h"

namespace {

using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
using Factory = std::function<std::unique_ptr<ClockGen>(SMBus*)>;

// Turns a chip type into a factory, so table rows can name the driver as data and build a fresh
// one over each board's bus.
template <typename Chip>
Factory Make()
{
    return [](SMBus* smbus) { return std::make_unique<Chip>(smbus); };
}

struct ClockBoard : SimFixture {
    std::shared_ptr<sim::PiixSmbusHost> host = sim::AttachIntelSmbusHost(machine);
    IntelSMBus smbus{&io};
    std::shared_ptr<sim::ClockChipDevice> chip;

    explicit ClockBoard(const std::map<int, std::uint8_t>& registers)
    {
        // Registers not named in the map start at 0, and the image is always the full 256 bytes.
        std::vector<std::uint8_t> image(256, 0);
        for (const auto& [reg, value] : registers) image[static_cast<std::size_t>(reg)] = value;
        chip = sim::AttachClockChip(machine, image);
        // Attaching the chip leaves traffic in the trace, and clearing it here means ReadsOfChip
        // sees only what the driver under test does.
        machine.GetTrace().Clear();
    }

    // The chip bytes read since the trace was cleared, in order (from the
    // command written with the read address 0xD3).
    std::vector<int> ReadsOfChip() const
    {
        std::vector<int> reads;
        const auto lines = const_cast<sim::Machine&>(machine).GetTrace().PortLines();
        // Bounding by i + 1 < size keeps lines[i + 1] in range and makes an empty or one-line
        // trace yield no reads.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            unsigned command = 0;
            // A read shows up as the write of 0xD3 to port 0x404 followed by the command write to
            // 0x403, and the hex after 0x is the register number.
            if (lines[i] == "W 0x404<-0xD3" && std::sscanf(lines[i + 1].c_str(), "W 0x403<-0x%X", &command) == 1)
                reads.push_back(static_cast<int>(command));
        }
        return reads;
    }
};

struct ClockCase {
    const char* name;
    Factory make;
    std::map<int, std::uint8_t> registers;
    int clock;                // GetClock from the registers
    std::vector<int> reads;   // chip bytes GetClock reads, in order
    int setTo;                // SetClock argument
    Writes writes;            // chip bytes SetClock writes, in order
    int clockAfter;           // GetClock after SetClock
};

// The Realtek rows fit N = divider × MHz, split into a low byte and a bit field. RTM880N793 at 200
// MHz gives N = 400 = 0x190, so r15 = 0x90 with 1 in r17 bits 4–6; r17 bit 7 and its low nibble
// are kept (0x85 becomes 0x95) and 0x80 is ORed into r31. RTM875T605 with D = 3 at 100 MHz has N =
// 300 = 0x12C, giving r17 = 0x2C and 1 in the r19 high nibble. The ICS rows write each register
// pair twice, to r11/r12 and a mirror pair, and ICS9LRS411X clears r22 before its writes and sets
// 0x08 after.
const ClockCase kCases[] = {
    {"RTM880N793", Make<RTM880N793>(), {{15, 0x90}, {17, 0x10}, {31, 0x01}}, 200, {15, 17},
     210, {{15, 0xA4}, {17, 0x10}, {31, 0x81}}, 210},
    {"RTM880N793 keeps r17 bit 7 and low nibble", Make<RTM880N793>(), {{15, 0x00}, {17, 0x85}}, 0, {15, 17},
     200, {{15, 0x90}, {17, 0x95}, {31, 0x80}}, 200},
    {"RTM875T605 D=3", Make<RTM875T605>(), {{17, 0x2C}, {19, 0x11}, {28, 0x10}}, 100, {14, 17, 19, 28},
     200, {{17, 0x58}, {19, 0x21}, {31, 0x01}}, 200},
    {"RTM875T605 D=8", Make<RTM875T605>(), {{17, 0x40}, {19, 0x30}, {28, 0x40}}, 104, {14, 17, 19, 28},
     133, {{17, 0x28}, {19, 0x40}, {31, 0x01}}, 133},
    {"ICS9LRS411X 333", Make<ICS9LRS411X>(), {{11, 0x0C}, {22, 0x08}, {30, 0x0C}, {31, 25}}, 200,
     {11, 12, 30, 31}, 333, {{22, 0x00}, {11, 0xAC}, {12, 41}, {30, 0xAC}, {31, 41}, {22, 0x08}}, 333},
    {"ICS9LRS411X M=0", Make<ICS9LRS411X>(), {{30, 0xE0}, {31, 25}}, 0, {11, 12, 30, 31},
     266, {{22, 0x00}, {11, 0x40}, {12, 33}, {30, 0x40}, {31, 33}, {22, 0x08}}, 0},
    {"ICS9LRS4105 raises M to 16", Make<ICS9LRS4105>(), {{11, 0x48}, {12, 50}, {33, 0x00}, {1, 0x00}}, 603,
     {11, 12, 33}, 200, {{11, 0x50}, {12, 33}, {1, 0x08}}, 199},
    {"ICS9LRS4105 D=4, r1 bit 3 already set", Make<ICS9LRS4105>(), {{11, 0x14}, {12, 100}, {33, 0x04}, {1, 0x0C}},
     240, {11, 12, 33}, 166, {{11, 0x14}, {12, 69}}, 165},
    {"ICS9LPRS477 N >= 190 reads as N", Make<ICS9LPRS477>(),
     {{16, 0x8A}, {17, 50}, {20, 0x01}, {5, 0x00}, {15, 0x08}, {12, 0x00}}, 202, {32, 33, 16, 17, 20},
     200, {{16, 0x32}, {17, 50}, {32, 0x32}, {33, 50}, {5, 0x10}, {15, 0x00}, {15, 0x08}, {12, 0x80}}, 200},
    {"ICS9LPRS477 N < 190 is N x M / D", Make<ICS9LPRS477>(),
     {{16, 0x04}, {17, 25}, {20, 0x01}, {5, 0x10}, {15, 0x00}, {12, 0x80}}, 133, {32, 33, 16, 17, 20},
     201, {{16, 0x44}, {17, 50}, {32, 0x44}, {33, 50}}, 201},
    {"ICS9LPRS134 falls back to r11/r12 below 100", Make<ICS9LPRS134>(),
     {{23, 0x08}, {24, 5}, {11, 0x28}, {12, 11}, {29, 0x00}, {4, 0x00}, {22, 0x08}}, 133, {23, 24, 11, 12, 29},
     200, {{11, 0xA8}, {12, 16}, {23, 0xA8}, {24, 16}, {4, 0x08}, {22, 0x00}, {22, 0x08}}, 199},
    {"ICS9LPRS134 keeps r23/r24 at exactly 100", Make<ICS9LPRS134>(),
     {{23, 0x46}, {24, 6}, {11, 0x28}, {12, 11}, {29, 0x00}}, 100, {23, 24, 11, 12, 29},
     200, {{11, 0xA8}, {12, 16}, {23, 0xA8}, {24, 16}, {4, 0x08}}, 199},
    {"ICS9LPRS134 divider entry 0", Make<ICS9LPRS134>(), {{23, 0x08}, {24, 50}, {11, 0x08}, {12, 50}, {29, 0x0B}}, 0,
     {23, 24, 11, 12, 29}, 200, {}, 0},
    {"ICS9LPRS113", Make<ICS9LPRS113>(), {{11, 0x50}, {12, 55}, {29, 0x04}, {4, 0x08}, {22, 0x00}}, 165,
     {23, 24, 11, 12, 29}, 166, {{11, 0x50}, {12, 55}, {23, 0x50}, {24, 55}}, 165},
    {"ICS9LPRS113 M is not raised", Make<ICS9LPRS113>(), {{11, 0x08}, {12, 25}, {29, 0x00}}, 300,
     {23, 24, 11, 12, 29}, 200, {{11, 0x88}, {12, 16}, {23, 0x88}, {24, 16}, {4, 0x08}}, 198},
};

// For every row the read order and write list must match exactly, readbacks may land a MHz or two
// under the request, and the bus must record no protocol violations.
TEST(SmbusClockGenTest, GetAndSetAgainstTheChipRegisters)
{
    for (const ClockCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ClockBoard board(c.registers);
        auto clock = c.make(&board.smbus);
        EXPECT_EQ(clock->GetClock(), c.clock);
        EXPECT_EQ(board.ReadsOfChip(), c.reads);

        clock->SetClock(c.setTo);
        EXPECT_EQ(board.chip->Writes(), c.writes);
        EXPECT_EQ(clock->GetClock(), c.clockAfter);
        EXPECT_TRUE(board.machine.GetViolations().Empty());
    }
}

TEST(SmbusClockGenTest, RTM875T605DividerFromR28Bits4To6)
{
    // Bits 4–6 of r28 select the divider, and fields 5–7 give 2. The 0x8F fill sets every other
    // bit, so only the field can change the result.
    const int expected[8] = {2, 3, 4, 6, 8, 2, 2, 2};
    for (int field = 0; field < 8; ++field)
        EXPECT_EQ(RTM875T605::Divider(static_cast<std::uint8_t>(field << 4 | 0x8F)), expected[field]) << field;
}

TEST(SmbusClockGenTest, SetClockWritesNothingWhenAByteItDependsOnCannotBeRead)
{
    struct Case {
        const char* name;
        Factory make;
    };
    for (const Case& c : {Case{"RTM880N793", Make<RTM880N793>()}, Case{"RTM875T605", Make<RTM875T605>()},
                          Case{"ICS9LRS411X", Make<ICS9LRS411X>()}, Case{"ICS9LRS4105", Make<ICS9LRS4105>()},
                          Case{"ICS9LPRS477", Make<ICS9LPRS477>()}, Case{"ICS9LPRS134", Make<ICS9LPRS134>()},
                          Case{"ICS9LPRS113", Make<ICS9LPRS113>()}}) {
        SCOPED_TRACE(c.name);
        ClockBoard board({{11, 0x10}, {28, 0x10}});
        auto clock = c.make(&board.smbus);
        board.host->Timing().stuckStatus = 0x44;  // every transfer fails
        // Every driver reads before it writes, and since those reads fail, SetClock must stop
        // before any write transfer.
        clock->SetClock(200);
        EXPECT_TRUE(board.chip->Writes().empty());
        // No write transfer was even started: only reads went out.
        for (const auto& line : board.machine.GetTrace().PortLines()) EXPECT_NE(line, "W 0x404<-0xD2");
    }
}

TEST(SmbusClockGenTest, RealtekChipsRefuseAClockWhoseNDoesNotFitElevenBits)
{
    struct Case {
        const char* name;
        Factory make;
        std::map<int, std::uint8_t> registers;
        int mhz;  // N = divider x clock
    };
    // 2048 is one past the 11-bit maximum of 2047: it is 1024 × 2 for RTM880N793 and 256 × 8 when
    // r28 selects D = 8. A negative clock is refused as well.
    for (const Case& c : {Case{"RTM880N793 N=2048", Make<RTM880N793>(), {}, 1024},
                          Case{"RTM875T605 D=8 N=2048", Make<RTM875T605>(), {{28, 0x40}}, 256},
                          Case{"negative clock", Make<RTM880N793>(), {}, -5}}) {
        SCOPED_TRACE(c.name);
        ClockBoard board(c.registers);
        auto clock = c.make(&board.smbus);
        clock->SetClock(c.mhz);
        EXPECT_TRUE(board.chip->Writes().empty());
    }
    ClockBoard board(std::map<int, std::uint8_t>{{28, 0x40}});
    RTM875T605 chip(&board.smbus);
    chip.SetClock(255);  // N = 2040 still fits
    EXPECT_FALSE(board.chip->Writes().empty());
}

TEST(SmbusClockGenTest, NullSmbusIsFatal)
{
    sim::SimulatedSystem system;
    RTM880N793 chip(nullptr);
    // Unlike the NVIDIA generators, which fall back to 200, a chip built on a null bus reads 0.
    EXPECT_EQ(system.Host().FatalMessages(), std::vector<std::string>{"SMBus Occurred Error!"});
    EXPECT_EQ(chip.GetClock(), 0);
}

}  // namespace
