#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SelectedMachines.h"
#include "sim/Machine.h"

// Within a monitor pass a board reads its power meter once: the pass's later
// readings make no requests and show the same figures as fresh reads. Outside
// its pass (before, after, in another thread) and after a chip write every
// reading goes to the chips.
namespace {

class MonitorPassMeter : public boards_test::OnSelectedMachine {
protected:
    void SetUp() override
    {
        OnSelectedMachine::SetUp();
        if (HasFatalFailure()) return;
        m_machine = m_selection->SimulatedMachine();
        ASSERT_NE(m_machine, nullptr);
    }

    // The power figures a monitor or power-saving pass shows.
    std::vector<double> Figures()
    {
        Mainboard& b = Board();
        return {b.GetCpuPower(),     b.GetInputPower(),   b.GetCpuCurrent(), b.GetCpuVoltage(),
                b.GetInputVoltage(), b.GetInputCurrent(), b.GetCpuPower(),   b.GetInputPower()};
    }

    template <class Fn>
    std::size_t RequestsOf(Fn fn)
    {
        m_machine->GetTrace().Clear();
        fn();
        return m_machine->GetTrace().Requests().size();
    }

    sim::Machine* m_machine = nullptr;
};

TEST_P(MonitorPassMeter, OneMeterReadingServesThePassWithTheSameFigures)
{
    std::vector<double> fresh;
    const std::size_t outside = RequestsOf([&] { fresh = Figures(); });
    std::vector<double> inPass;
    std::size_t inside = 0;
    std::size_t again = 0;
    {
        const MonitorPass pass(Board());
        inside = RequestsOf([&] { inPass = Figures(); });
        again = RequestsOf([&] { Figures(); });
    }
    EXPECT_EQ(inPass, fresh);
    EXPECT_GT(inside, 0u);
    EXPECT_LT(inside, outside);
    EXPECT_EQ(again, 0u) << "the pass's later readings come from its one reading";
    EXPECT_NE(fresh[4], 0.0) << "the machine's meter reads";
}

TEST_P(MonitorPassMeter, NoReadingOutlivesItsPassOrCrossesThreads)
{
    Mainboard& b = Board();
    const double reading = b.GetInputVoltage();
    ASSERT_NE(reading, 0.0);
    sim::Faults& faults = m_machine->GetFaults();
    {
        const MonitorPass pass(b);
        EXPECT_EQ(b.GetInputVoltage(), reading);
        // The chips read 0 from here on: the pass keeps its reading ...
        faults.FailRange(sim::RequestKind::PortRead, 0, 0xFFFF);
        EXPECT_EQ(b.GetInputVoltage(), reading);
        // ... but another thread's reading goes to the chips.
        double other = reading;
        std::thread([&] { other = b.GetInputVoltage(); }).join();
        EXPECT_NE(other, reading);
    }
    // After the pass, and in the next one, the chips are read again.
    EXPECT_NE(b.GetInputVoltage(), reading);
    {
        const MonitorPass pass(b);
        EXPECT_NE(b.GetInputVoltage(), reading);
    }
    faults.Clear();
    {
        const MonitorPass pass(b);
        EXPECT_EQ(b.GetInputVoltage(), reading);
    }
}

TEST_P(MonitorPassMeter, AChipWriteWithinThePassMakesItReadTheMeterAgain)
{
    Mainboard& b = Board();
    const MonitorPass pass(b);
    EXPECT_GT(RequestsOf([&] { b.GetCpuPower(); }), 0u);
    EXPECT_EQ(RequestsOf([&] { b.GetCpuPower(); }), 0u);
    // The CPU voltage set again to the option in effect.
    b.SetItem0(b.GetItem0CurrentIndex());
    EXPECT_GT(RequestsOf([&] { b.GetCpuPower(); }), 0u);
    EXPECT_EQ(RequestsOf([&] { b.GetCpuPower(); }), 0u);
}

// One machine of each power meter: the digital-PWM power monitor and Super I/O
// meter, the X58 power monitor, the RD890 power monitor, the RS/RD and AMD
// template Super I/O meters.
INSTANTIATE_TEST_SUITE_P(Meters, MonitorPassMeter,
                         ::testing::Values("QB5109", "QB5112", "QB5134", "QB5104", "QB5129", "QB5101", "QB5120_1"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
