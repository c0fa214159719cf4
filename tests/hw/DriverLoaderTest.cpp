/*
 * Checks how HardwareIo installs, starts, reuses and removes its driver service on a simulated
 * system running on virtual time. Each scenario sets what the simulated service manager, file
 * system and platform report. The tests then inspect the host's call log, its fatal messages, the
 * virtual clock and the device handle. Constructing HardwareIo performs the load. Destroying it or
 * calling Unload performs the shutdown, which removes the service only when no other client
 * remains.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hw/HardwareIo.h"
#include "sim/SimDriver.h"

namespace {

// rfind with position 0 matches only at the start, so each entry counts only when its text begins
// with the given prefix.
int CountCalls(const std::vector<std::string>& calls, const std::string& prefix)
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

struct LoaderCase {
    const char* name;
    sim::LoaderScenario scenario;
    bool loads;
    std::uint64_t pausedMs;  // virtual time the loader slept
    int creates;             // CreateService calls
    int deletes;             // DeleteService calls
    int managerOpens;        // OpenManager calls
};

TEST(DriverLoader, LoadScenarios)
{
    // Each failing row leaves 600 ms of virtual time on the clock, except the non-NT row, which
    // gives up at once. When the service never starts, the install cycle runs four times: four
    // creates, four deletes and twelve manager opens, three per attempt against two for a single
    // fresh install.
    const std::vector<LoaderCase> cases = {
        {"fresh install", {}, true, 0, 1, 0, 2},
        {"driver left running is reused", {.serviceInstalled = true, .serviceRunning = true}, true, 0, 0, 0, 0},
        {"stale stopped service is removed, then installed",
         {.serviceInstalled = true}, true, 0, 1, 1, 2},
        {"auto-start service is never stopped or deleted",
         {.serviceInstalled = true, .serviceStartType = platform::driver::kServiceAutoStart}, true, 0, 1, 0, 2},
        {"driver file missing", {.driverFilePresent = false}, false, 600, 0, 0, 0},
        {"network drive", {.networkDrive = true}, false, 600, 0, 0, 0},
        {"UNC path", {.moduleFile = "\\\\server\\share\\Tunewright.exe", .pathSeparator = '\\'}, false, 600, 0, 0, 0},
        {"service does not start", {.startFails = true}, false, 600, 4, 4, 12},
        {"service manager refuses", {.managerOpens = false}, false, 600, 0, 0, 12},
        {"not an NT platform", {.platformId = 1}, false, 0, 0, 0, 0},
    };
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulated system for each row, so the call log and the clock start empty.
        sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual, c.scenario);
        {
            // Scoped to the inner block, so io is destroyed before the auto-start checks below and
            // they see what shutdown did.
            HardwareIo io;
            const auto calls = system.Host().Calls();
            EXPECT_EQ(io.IsLoaded(), c.loads);
            EXPECT_EQ(system.Clock().NowMs(), c.pausedMs);
            EXPECT_EQ(CountCalls(calls, "CreateService"), c.creates);
            EXPECT_EQ(CountCalls(calls, "DeleteService"), c.deletes);
            EXPECT_EQ(CountCalls(calls, "OpenManager"), c.managerOpens);
            if (c.loads) {
                EXPECT_TRUE(system.Host().FatalMessages().empty());
                EXPECT_NE(io.GetDevice(), platform::driver::kInvalidHandle);
            } else {
                EXPECT_EQ(system.Host().FatalMessages(), std::vector<std::string>{"Driver can't Load !"});
                EXPECT_EQ(io.GetDevice(), platform::driver::kInvalidHandle);
            }
        }
        // An auto-start service must be neither stopped nor deleted, by the load or by the
        // shutdown.
        if (c.scenario.serviceStartType == platform::driver::kServiceAutoStart) {
            EXPECT_EQ(CountCalls(system.Host().Calls(), "StopService"), 0);
            EXPECT_EQ(CountCalls(system.Host().Calls(), "DeleteService"), 0);
            EXPECT_TRUE(system.Host().ServiceInstalled());
        }
    }
}

// The 64-bit file is chosen only when native system info is available and reports that
// architecture; without native info the plain file is used even on a 64-bit machine. The path is
// the module file's directory followed by the chosen name.
TEST(DriverLoader, ChoosesTheDriverFileByArchitecture)
{
    struct Case {
        bool hasNativeInfo;
        std::uint16_t architecture;
        const char* file;
    };
    for (const Case& c : {Case{true, platform::driver::kArchitectureAmd64, "Harbix_X64.sys"},
                          Case{true, 0, "Harbix.sys"}, Case{false, platform::driver::kArchitectureAmd64, "Harbix.sys"}}) {
        sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                    {.hasNativeSystemInfo = c.hasNativeInfo, .architecture = c.architecture,
                                     .moduleFile = "/opt/tw/bin/tunewright"});
        HardwareIo io;
        EXPECT_EQ(io.DriverFile(), c.file);
        EXPECT_EQ(io.DriverPath(), std::string("/opt/tw/bin/") + c.file);
    }
}

// The sole client removes the service and closes the device. With one other client the count reads
// 2, and the service keeps running while only our handle closes. A second Unload makes no host
// calls at all.
TEST(DriverLoader, ShutDownRemovesTheServiceOnlyForTheLastClient)
{
    {
        sim::SimulatedSystem system;
        auto io = std::make_unique<HardwareIo>();
        ASSERT_TRUE(system.Host().ServiceRunning());
        EXPECT_EQ(io->GetRefCount(), 1u);
        io.reset();
        EXPECT_FALSE(system.Host().ServiceInstalled()) << "the only client removes the service";
        EXPECT_EQ(system.Host().OpenDevices(), 0u);
    }
    {
        sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual, {.otherClients = 1});
        auto io = std::make_unique<HardwareIo>();
        EXPECT_EQ(io->GetRefCount(), 2u);
        io.reset();
        EXPECT_TRUE(system.Host().ServiceRunning()) << "another client keeps the service";
        EXPECT_EQ(system.Host().OpenDevices(), 0u) << "but our handle is closed";
    }
    {
        sim::SimulatedSystem system;
        HardwareIo io;
        io.Unload();
        system.Host().ClearCalls();
        io.Unload();
        EXPECT_TRUE(system.Host().Calls().empty()) << "a second unload does nothing";
        EXPECT_FALSE(io.IsLoaded());
    }
}

// Null names are refused before any call reaches the host; mode 7 lies outside the known modes and
// is refused too.
TEST(DriverLoader, ManageServiceRefusesMissingNamesAndUnknownModes)
{
    sim::SimulatedSystem system;
    HardwareIo io;
    system.Host().ClearCalls();
    EXPECT_FALSE(io.ManageService(nullptr, "x", DriverLoader::kModeInstall));
    EXPECT_FALSE(io.ManageService("Harbix_1_0_1", nullptr, DriverLoader::kModeInstall));
    EXPECT_TRUE(system.Host().Calls().empty());
    EXPECT_FALSE(io.ManageService("Harbix_1_0_1", "x", 7));
}

}  // namespace
