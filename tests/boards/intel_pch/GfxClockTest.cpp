#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "boards/intel_pch/PchFixture.h"

// The graphics core clock of QB5135 and QB5128 (item 2, in MHz) in the
// chipset registers at 0xFED15111/0xFED15112, and the label that gates it.
namespace pch_test {
namespace {

bool IsMemoryWrite(const sim::Request& r) { return r.kind == sim::RequestKind::MemoryWrite; }
bool IsMemoryRead(const sim::Request& r) { return r.kind == sim::RequestKind::MemoryRead; }

std::uint8_t& GfxByte(PchMachine& m, std::size_t index) { return m.parts.gfxClock->Bytes()[index]; }

PchMachine::Prepare WithoutGraphics()
{
    return [](sim::Machine& machine, sim::PchMachine&) { sim::SetCpuIdentity(machine, sim::cpus::CoreI5_750()); };
}

class GfxClock : public ::testing::TestWithParam<const char*> {};

TEST_P(GfxClock, OptionWritesItsCodesAndKeepsTheOtherBits)
{
    PchMachine m(GetParam());
    // Power-on: the BIOS's default 700 MHz, option 17.
    EXPECT_EQ(m.Main().GetItem2CurrentText(), "700 MHz");
    EXPECT_EQ(m.Main().GetItem2CurrentIndex(), 17);
    m.Trace().Clear();
    m.Main().SetItem2(18);
    EXPECT_EQ(GfxByte(m, 1), 0x05) << "divider code 0, low nibble kept";
    EXPECT_EQ(GfxByte(m, 2), 0x80 | 22) << "ratio code 22, bit 7 kept";
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u) << "no BIOS setting for the clock";
    EXPECT_EQ(m.Main().GetItem2CurrentText(), "733 MHz");
    EXPECT_EQ(m.Main().GetItem2CurrentIndex(), 18);
    m.Main().SetItem2(0);
    EXPECT_EQ(GfxByte(m, 1), 0x35);
    EXPECT_EQ(GfxByte(m, 2), 0x80 | 32);
    EXPECT_EQ(m.Main().ReadItem2Value(), 133);
}

TEST_P(GfxClock, CodePairsReadAsTheirOptionOrZero)
{
    PchMachine m(GetParam());
    GfxByte(m, 1) = 0x1A;  // divider 1
    GfxByte(m, 2) = 24;
    EXPECT_EQ(m.Main().ReadItem2Value(), 400);
    EXPECT_EQ(m.Main().GetItem2CurrentIndex(), 8);
    GfxByte(m, 1) = 0x10;
    GfxByte(m, 2) = 0x80 | 19;  // divider 1 has no ratio 19
    EXPECT_EQ(m.Main().ReadItem2Value(), 0);
    EXPECT_EQ(m.Main().GetItem2CurrentIndex(), 0);
    EXPECT_EQ(m.Main().GetItem2CurrentText(), " 0 MHz") << "\"%2.0f MHz\" of 0";
    EXPECT_EQ(m.Board().GfxClockRegs()[1], 0x01) << "the copy keeps the divider code";
    EXPECT_EQ(m.Board().GfxClockRegs()[2], 19) << "and the ratio code";
}

TEST_P(GfxClock, WrittenOnlyWhenTheLabelGateHoldsAndTheReadSucceeded)
{
    {
        // Both clock bytes zero: no label, and no write.
        PchMachine m(GetParam());
        GfxByte(m, 1) = 0;
        GfxByte(m, 2) = 0;
        EXPECT_EQ(m.Main().GetInfoString(11), "");
        m.Trace().Clear();
        m.Main().SetItem2(18);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsMemoryRead), 1u);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsMemoryWrite), 0u);
        EXPECT_EQ(GfxByte(m, 2), 0);
    }
    {
        // A processor without the graphics core: the label is empty and the
        // clock is left alone, while the read still works.
        PchMachine m(GetParam(), "", WithoutGraphics());
        EXPECT_EQ(m.Main().GetInfoString(11), "");
        EXPECT_EQ(m.Main().GetItem2CurrentText(), "700 MHz");
        m.Trace().Clear();
        m.Main().SetItem2(18);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsMemoryWrite), 0u);
        EXPECT_EQ(GfxByte(m, 2), 0x80 | 21);
    }
    {
        // A failed read: nothing written, and the clock reads 0.
        PchMachine m(GetParam());
        EXPECT_EQ(m.Main().GetInfoString(11), "iGPU Frequency");
        m.Machine().GetFaults().FailRange(sim::RequestKind::MemoryRead, 0xFED15110, 0xFED1511F);
        m.Trace().Clear();
        m.Main().SetItem2(18);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsMemoryWrite), 0u);
        EXPECT_EQ(GfxByte(m, 2), 0x80 | 21);
        EXPECT_EQ(m.Main().ReadItem2Value(), 0);
        EXPECT_EQ(m.Main().GetInfoString(11), "");
    }
}

// The monitor page's layout asks for the label on the GUI thread while the
// page's worker reads the clock: neither may see the other's copy of the
// registers (the worker's codes or the label's raw bytes).
TEST_P(GfxClock, TheLabelOnTheGuiThreadAndTheWorkersReadsKeepTheirOwnCopies)
{
    PchMachine m(GetParam());
    m.Machine().GetTrace().SetRecording(false);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    int wrongValues = 0;
    std::thread worker([&] {
        while (!stop.load()) {
            if (m.Main().ReadItem2Value() != 700) ++wrongValues;
            ++reads;
        }
    });
    int hidden = 0;
    for (int i = 0; i < 20000 || reads.load() < 1000; ++i)
        if (m.Main().GetInfoString(11) != "iGPU Frequency") ++hidden;
    stop = true;
    worker.join();
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(wrongValues, 0);
}

INSTANTIATE_TEST_SUITE_P(Clarkdale, GfxClock, ::testing::Values("QB5135", "QB5128"));

}  // namespace
}  // namespace pch_test
