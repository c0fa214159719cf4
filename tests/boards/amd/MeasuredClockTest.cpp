#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AmdFixture.h"
#include "boards/amd/QB5130_4.h"

// QB5130_4 measures its base clock from the time-stamp counter (MSR 0x10)
// against the monotonic clock; here both run on the machine's virtual clock.
using amd_test::AmdMachine;

namespace {

class MeasuredClock : public ::testing::Test {
protected:
    MeasuredClock() : m("QB5130_4")
    {
        // The counter is what the test says it is.
        m.Machine().OnMsrRead(0x10, [this](std::uint64_t) { return tsc.load(); });
    }
    QB5130_4& Board() { return static_cast<QB5130_4&>(m.Board()); }
    // Lets ms pass while the counter runs at rateMHz (negative: backwards).
    void Run(std::uint64_t ms, double rateMHz)
    {
        m.system.Clock().Advance(ms * 1000);
        tsc = static_cast<std::uint64_t>(static_cast<double>(tsc.load()) + rateMHz * static_cast<double>(ms) * 1000.0);
    }

    AmdMachine m;
    std::atomic<std::uint64_t> tsc{1000000000};
};

}  // namespace

TEST_F(MeasuredClock, FirstAnswerIs200)
{
    EXPECT_EQ(Board().GetBaseClock(), 200);
    EXPECT_EQ(Board().LastBaseClock(), 200.0);
    // Never the clock generator.
    for (const sim::Request& request : m.Machine().GetTrace().Requests())
        EXPECT_TRUE(request.kind != sim::RequestKind::PortWrite || request.address < 0xB00 || request.address > 0xB0F);
}

TEST_F(MeasuredClock, FilterOfTheMeasuredRate)
{
    struct Step {
        std::uint64_t ms;
        double rate;
        int answer;
        double tscMHz;
    };
    // Ratio 15 (FID 14, DID 0) from MSR 0xC0010070.
    const Step steps[] = {
        {0, 0, 200, 0.0},           // starts the interval
        {499, 3000, 200, 0.0},      // not yet 500 ms
        {1, 3000, 200, 3000.0},     // 200.0 MHz, t = 200.5: accepted, answer 200
        {500, 3007.5, 201, 3007.5}, // 200.5 MHz, t = 201.0
        {500, 3090, 201, 3090.0},   // 206.0 MHz, t = 206.5: outside 196-206, rejected
        {500, 3060, 204, 3060.0},   // 204.0 MHz, t = 204.5: accepted
        {500, 2700, 204, 2700.0},   // 180 MHz: below the floor, the last accepted stays
    };
    for (const Step& step : steps) {
        Run(step.ms, step.rate);
        EXPECT_EQ(Board().GetBaseClock(), step.answer) << step.ms << " ms at " << step.rate;
        EXPECT_DOUBLE_EQ(Board().TscMHz(), step.tscMHz);
    }
    EXPECT_DOUBLE_EQ(Board().LastBaseClock(), 204.5);
    EXPECT_EQ(Board().GetCpuClock(), 3060);  // 204 x 15
}

TEST_F(MeasuredClock, CounterGoingBackwardsKeepsTheLastClock)
{
    Board().GetBaseClock();
    Run(500, 3000);
    EXPECT_EQ(Board().GetBaseClock(), 200);
    Run(500, -1);
    EXPECT_EQ(Board().GetBaseClock(), 200);
    EXPECT_LT(Board().TscMHz(), 0.0);
    EXPECT_DOUBLE_EQ(Board().LastBaseClock(), 200.5);
}

TEST_F(MeasuredClock, ProductOutOfRangeIsRejected)
{
    Board().GetBaseClock();
    Run(500, 1e12);  // 6.7e10 MHz: (t + 0.5) x 10 fits no int
    EXPECT_EQ(Board().GetBaseClock(), 200);
    EXPECT_DOUBLE_EQ(Board().LastBaseClock(), 200.0);
}

TEST_F(MeasuredClock, RequestedRatioDividesTheRate)
{
    m.SetPstate(16, 1, 24, 32);  // ratio 8
    Board().GetBaseClock();
    Run(500, 1600);
    EXPECT_EQ(Board().GetBaseClock(), 200);
    Run(500, 1624);  // 203 MHz
    EXPECT_EQ(Board().GetBaseClock(), 203);
    // A failed read of MSR 0xC0010070 counts as ratio 8 too.
    m.Machine().GetFaults().FailRange(sim::RequestKind::MsrRead, 0xC0010070, 0xC0010070);
    m.SetPstate(14, 0, 24, 32);
    Run(500, 1624);
    EXPECT_EQ(Board().GetBaseClock(), 203);
}

TEST_F(MeasuredClock, SetBaseClockStillProgramsTheGenerator)
{
    Board().SetBaseClock(210);
    EXPECT_EQ(m.parts.clock->Reg(15), 0xA4);  // N = 420
    EXPECT_EQ(Board().GetBaseClock(), 200);
}

TEST_F(MeasuredClock, ManyThreadsShareOneMeasurement)
{
    Board().GetBaseClock();
    Run(500, 3000);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < 50; ++k)
                if (Board().GetBaseClock() != 200) ++wrong;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_DOUBLE_EQ(Board().TscMHz(), 3000.0);
}

TEST_F(MeasuredClock, OnTheMachinesOwnCounter)
{
    AmdMachine own("QB5130_4");
    QB5130_4& board = static_cast<QB5130_4&>(own.Board());
    board.GetBaseClock();
    own.system.Clock().Advance(600000);
    EXPECT_EQ(board.GetBaseClock(), 200);
    EXPECT_DOUBLE_EQ(board.TscMHz(), 3000.0);  // the Athlon II X2 250's 15 x 200 MHz
}
