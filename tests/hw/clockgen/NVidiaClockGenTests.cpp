/*
 * Checks the NVIDIA MCP68 and MCP72P clock generators against a simulated MMIO PLL word. Each
 * board seeds the word, GetClock maps it to MHz through the chip's table, and the region records
 * every word SetClock writes along with its simulated time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hw/SimFixture.h"
#include "hw/clockgen/NVidiaClockGens.h"
#include "sim/chips/ClockChips.h"

namespace {

constexpr std::uint32_t kMmioBase = 0xFEC80000;

// Shift binds tighter than |, so a fills the low bits, b starts at bit 9 and chipset is ORed over
// the top: Word(33, 34) is 34 × 512 + 33 = 17441.
constexpr std::uint32_t Word(std::uint32_t a, std::uint32_t b, std::uint32_t chipset = 0)
{
    return chipset | b << 9 | a;
}

struct PllBoard : SimFixture {
    std::shared_ptr<sim::NvidiaPllRegion> pll;
    explicit PllBoard(std::uint32_t word) : pll(sim::AttachNvidiaPll(machine, kMmioBase, word)) {}
};

TEST(NVidiaClockGenTest, GetClockFindsTheFirstMatchingRow)
{
    struct Case {
        const char* name;
        bool mcp72;
        std::uint32_t word;
        int clock;
    };
    // A word listed for two clocks reads back as the first one, so 233 reads as 232. Rows still
    // match with high chipset bits set, and an MCP68 word that matches no row reads as 200.
    const Case cases[] = {
        {"MCP68 200", false, Word(33, 34), 200},
        {"MCP68 300", false, Word(20, 31, 0x80000000), 300},
        {"MCP68 repeated pair reads the first", false, Word(16, 24), 289},
        {"MCP68 no row", false, Word(1, 1), 200},
        {"MCP72P 233 repeats 232", true, Word(14, 74), 232},
        {"MCP72P 400", true, Word(16, 192, 0x7FFE0000), 400},
        {"MCP72P 2xx vs 3xx", true, Word(15, 126), 310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PllBoard board(c.word);
        std::unique_ptr<ClockGen> clock;
        if (c.mcp72)
            clock = std::make_unique<NVidiaMCP72P>(&board.io);
        else
            clock = std::make_unique<NVidiaMCP68>(&board.io);
        EXPECT_EQ(clock->GetClock(), c.clock);
    }
}

TEST(NVidiaClockGenTest, MCP72PRampsInFiveMHzStepsOnePointFiveSecondsApart)
{
    PllBoard board(Word(16, 64, 0x00060000));  // 200 MHz, chipset bits set
    NVidiaMCP72P clock(&board.io);
    EXPECT_EQ(clock.MmioBase(), kMmioBase);
    const std::uint64_t start = board.system.Clock().NowMicros();

    // From 200 the ramp writes 205, 210, ..., 230. That is six words, the first at once and each
    // next one 1.5 s after the previous, all keeping the chipset bits.
    clock.SetClock(230);

    const struct {
        std::uint32_t a, b;
    } expected[] = {{15, 63}, {15, 66}, {16, 74}, {15, 72}, {16, 80}, {15, 78}};  // 205 ... 230
    const auto& writes = board.pll->Writes();
    ASSERT_EQ(writes.size(), std::size(expected));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i].word, Word(expected[i].a, expected[i].b, 0x00060000));
        EXPECT_EQ(writes[i].timeMicros - start, i * 1500000u);
    }
    EXPECT_EQ(clock.GetClock(), 230);
    EXPECT_EQ(board.machine.GetTrace().Of(sim::RequestKind::MemoryWrite).front().size, 4u);
}

TEST(NVidiaClockGenTest, RampDownEndsWithAShortStep)
{
    PllBoard board(Word(15, 78));  // 230 on the MCP72P
    NVidiaMCP72P clock(&board.io);
    // Going down, 230 steps to 225 and then, with only 4 MHz left, straight to 221. One 1.5 s wait
    // sits between the two writes and none follows the last.
    clock.SetClock(221);
    ASSERT_EQ(board.pll->Writes().size(), 2u);
    EXPECT_EQ(board.pll->Writes()[0].word, Word(16, 80));  // 225
    EXPECT_EQ(board.pll->Writes()[1].word, Word(16, 77));  // 221
    EXPECT_EQ(board.system.Clock().NowMs(), 1500u);
}

TEST(NVidiaClockGenTest, MCP68SetsBit31AndKeepsTheChipsetBits)
{
    PllBoard board(Word(33, 34, 0x12340000));
    NVidiaMCP68 clock(&board.io);
    // 0x12340000 becomes 0x92340000: bit 31 is ORed in while the other upper bits stay.
    clock.SetClock(203);
    EXPECT_EQ(board.pll->Word(), Word(20, 21, 0x92340000));
    EXPECT_EQ(clock.GetClock(), 203);
}

TEST(NVidiaClockGenTest, ClocksOutsideTheTableAreIgnored)
{
    struct Case {
        bool mcp72;
        int mhz;
    };
    // 310 and 199 fall outside the MCP68 range, and 401 and 150 outside the MCP72P one. Each is
    // dropped with no write and no wait.
    for (const Case c : {Case{false, 310}, Case{false, 199}, Case{true, 401}, Case{true, 150}}) {
        SCOPED_TRACE(c.mhz);
        PllBoard board(Word(16, 64));
        std::unique_ptr<ClockGen> clock;
        if (c.mcp72)
            clock = std::make_unique<NVidiaMCP72P>(&board.io);
        else
            clock = std::make_unique<NVidiaMCP68>(&board.io);
        clock->SetClock(c.mhz);
        EXPECT_TRUE(board.pll->Writes().empty());
        EXPECT_EQ(board.system.Clock().NowMs(), 0u);
    }
}

TEST(NVidiaClockGenTest, FailedPllReadWritesNothing)
{
    PllBoard board(Word(16, 64, 0x7FFE0000));
    NVidiaMCP72P clock(&board.io);
    // Reads of the PLL page fail, so the current word cannot be fetched and nothing is written.
    board.machine.GetFaults().FailRange(sim::RequestKind::MemoryRead, kMmioBase, kMmioBase + 0xFF);
    clock.WritePllWord(250);
    EXPECT_TRUE(board.pll->Writes().empty());
    EXPECT_EQ(clock.GetClock(), 200);
}

TEST(NVidiaClockGenTest, NullDriverIsFatal)
{
    sim::SimulatedSystem system;
    // The null driver is reported through this system's host, and GetClock falls back to 200.
    NVidiaMCP68 clock(nullptr);
    EXPECT_EQ(system.Host().FatalMessages(), std::vector<std::string>{"Driver Occurred Error!"});
    EXPECT_EQ(clock.GetClock(), 200);
}

}  // namespace
