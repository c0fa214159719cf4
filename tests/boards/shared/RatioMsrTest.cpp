// The boards' own ratio writes to the performance control MSR (0x199) on
// every processor kind the boards set a ratio on: the ratio lands in the
// processor's field, and every other bit (set by the firmware or the kernel)
// stays as it was, so the driver never refuses the boards' own write. A
// failed read of the MSR writes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "boards/BoardOnMachine.h"

namespace {

TEST(RatioMsr, TheBoardsRatioLandsAndForeignBitsStay)
{
    const struct {
        const char* board;  // and its processor
        std::uint64_t held;
        int ratio;
        std::uint64_t expected;
        std::uint64_t field;  // the ratio's bits on the processor
    } cases[] = {
        // Lynnfield i5-750, the PCH board: the ratio in bits 7:0; bits 15:8,
        // 16 and 32 (turbo disengage) held.
        {"QB5135", 0x0000000100011A14ull, 22, 0x0000000100011A16ull, 0xFF},
        {"QB5135", 0xFFFFFFFFFFFFFF00ull, 20, 0xFFFFFFFFFFFFFF14ull, 0xFF},
        // Lynnfield on a digital-PWM board.
        {"QB5136", 0x0000000100011A14ull, 21, 0x0000000100011A15ull, 0xFF},
        // Clarkdale i3-530 on a digital-PWM board.
        {"QB5116", 0x8000000000000816ull, 18, 0x8000000000000812ull, 0xFF},
        // Core 2 (E8400 and the Core 2 board's own): the ratio in bits 15:8,
        // the VID in bits 7:0 and the rest kept.
        {"QB5103", 0x0000000500010920ull, 10, 0x0000000500010A20ull, 0xFF00},
        {"QB5119", 0xFFFF0000FFFF0920ull, 7, 0xFFFF0000FFFF0720ull, 0xFF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.board) + " ratio " + std::to_string(c.ratio));
        boards_test::BoardOnMachine m;
        m.Build(c.board);
        m.Machine().SetMsr(0x199, c.held);
        m.Board().SetCpuRatio(c.ratio);
        std::uint64_t msr = 0;
        ASSERT_TRUE(m.Machine().PeekMsr(0x199, msr));
        EXPECT_EQ(msr, c.expected) << std::hex << msr;
        EXPECT_EQ(m.Machine().GetViolations().List(), std::vector<std::string>{});

        // A failed read: nothing written (were it written, the ratio would
        // land, as the MSR holds its field alone).
        m.Machine().SetMsr(0x199, c.held & c.field);
        m.Machine().GetFaults().FailRange(sim::RequestKind::MsrRead, 0x199, 0x199);
        m.Board().SetCpuRatio(c.ratio);
        m.Machine().GetFaults().Clear();
        ASSERT_TRUE(m.Machine().PeekMsr(0x199, msr));
        EXPECT_EQ(msr, c.held & c.field) << std::hex << msr;
        EXPECT_EQ(m.Machine().GetViolations().List(), std::vector<std::string>{});
    }
}

}  // namespace
