// The simulated machine's driver is asked from every thread of the program
// at once (the GUI thread, each page's worker), as the helper would be. A
// write of an MSR is checked by the access gate against what the register
// holds now (only the bits the boards change may change), while another
// thread's write changes that register. Under ThreadSanitizer a check made
// outside the machine's lock is reported; on every build each write is served.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "hw/HardwareIo.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "sim/profiles/PchProfiles.h"

namespace {

// The performance control MSR: an LGA1156 processor (QB5135's) takes the
// ratio in bits 7:0, the only bits the boards change there.
constexpr std::uint32_t kPerfControl = 0x199;

TEST(GateThreads, RatioWritesOfTwoThreadsAreEachCheckedAndServed)
{
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    sim::PchMachine parts;
    ASSERT_TRUE(sim::BuildPchMachine(system.GetMachine(), "QB5135", "", &parts));
    system.GetMachine().GetTrace().SetRecording(false);
    HardwareIo io;
    ASSERT_TRUE(io.WriteMsr(kPerfControl, 0x14, 0));

    // The worker writes ratio 20, the GUI thread ratio 22, each many times.
    constexpr int kTurns = 2000;
    std::atomic<int> workerTurns{0};
    std::atomic<bool> guiDone{false};
    int workerRefused = 0;
    std::thread worker([&] {
        while (workerTurns.load() < kTurns || !guiDone.load()) {
            if (!io.WriteMsr(kPerfControl, 0x14, 0)) ++workerRefused;
            ++workerTurns;
        }
    });
    int guiRefused = 0;
    for (int i = 0; i < kTurns || workerTurns.load() < kTurns; ++i)
        if (!io.WriteMsr(kPerfControl, 0x16, 0)) ++guiRefused;
    guiDone = true;
    worker.join();
    EXPECT_EQ(workerRefused, 0);
    EXPECT_EQ(guiRefused, 0);
    EXPECT_EQ(system.GetMachine().GetViolations().List(), std::vector<std::string>{});
    std::uint64_t ratio = 0;
    system.GetMachine().PeekMsr(kPerfControl, ratio);
    EXPECT_TRUE(ratio == 0x14 || ratio == 0x16) << ratio;
}

}  // namespace
