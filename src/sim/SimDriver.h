#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/driver/DriverPlatform.h"
#include "platform/process/Folders.h"
#include "sim/Machine.h"
#include "sim/VirtualClock.h"

namespace sim {

class SimIdentityProviders;

// How the simulated host and its service manager behave for the driver loader.
struct LoaderScenario {
    std::uint32_t platformId = platform::driver::kPlatformWin32Nt;
    bool hasNativeSystemInfo = true;
    std::uint16_t architecture = platform::driver::kArchitectureAmd64;
    std::string moduleFile = "/opt/tunewright/tunewright";
    char pathSeparator = '/';
    bool driverFilePresent = true;
    bool networkDrive = false;
    bool managerOpens = true;
    bool serviceInstalled = false;  // a service of the driver's name exists already
    bool serviceRunning = false;    // ... and runs, so the device opens at once
    std::uint32_t serviceStartType = platform::driver::kServiceDemandStart;
    bool createFails = false;
    bool startFails = false;
    std::uint32_t otherClients = 0;  // other programs holding the device open
};

// The simulated host, service manager and device channel over one machine.
// Every call is logged ("OpenManager", "CreateService Harbix_1_0_1", ...), and
// fatal messages are recorded instead of ending the process.
class SimDriverHost final : public platform::driver::HostEnvironment,
                            public platform::driver::ServiceControl,
                            public platform::driver::DeviceChannel {
public:
    explicit SimDriverHost(Machine& machine, LoaderScenario scenario = {});

    platform::driver::DriverPlatform Platform();
    LoaderScenario& Scenario() { return m_scenario; }
    std::vector<std::string> Calls() const;
    void ClearCalls();
    std::vector<std::string> FatalMessages() const;
    bool ServiceInstalled() const { return m_scenario.serviceInstalled; }
    bool ServiceRunning() const { return m_scenario.serviceRunning; }
    std::size_t OpenDevices() const;
    // Called after a fatal message is recorded (the program shows it and ends).
    void SetFatalHandler(void (*handler)(const std::string& text)) { m_fatalHandler = handler; }

    // HostEnvironment
    std::uint32_t PlatformId() override { return m_scenario.platformId; }
    bool NativeArchitecture(std::uint16_t& architecture) override;
    std::string ModuleFileName() override { return m_scenario.moduleFile; }
    char PathSeparator() override { return m_scenario.pathSeparator; }
    bool FindFile(const std::string& path) override;
    std::uint32_t DriveType(const std::string& path) override;
    void Fatal(const std::string& text) override;
    void RecordReboot() override { m_machine.RecordReboot(); }
    std::string MachineStart() override { return m_machine.PowerOnIdentity(); }
    std::string MachineStartFolder() override { return m_machine.StateFolder(); }
    // Beside the chips; for the run only on a machine that keeps its state so;
    // a machine set up with no state folder has its board's folder as on real hardware.
    std::string BoardFolder(const std::string& board) override
    {
        if (!m_machine.StateFolder().empty()) return m_machine.StateFolder();
        if (m_machine.KeepsStateForTheRunOnly()) return platform::process::RunOnlyFolder();
        return HostEnvironment::BoardFolder(board);
    }

    // ServiceControl
    platform::driver::Handle OpenManager() override;
    platform::driver::Handle OpenService(platform::driver::Handle manager, const std::string& name) override;
    platform::driver::Handle CreateService(platform::driver::Handle manager, const std::string& name,
                                           const std::string& displayName, const std::string& imagePath,
                                           std::uint32_t startType) override;
    bool StartService(platform::driver::Handle service) override;
    bool StopService(platform::driver::Handle service) override;
    bool QueryStartType(platform::driver::Handle service, std::uint32_t& startType) override;
    bool DeleteService(platform::driver::Handle service) override;
    void CloseServiceHandle(platform::driver::Handle handle) override;

    // DeviceChannel
    platform::driver::Handle Open(const std::string& devicePath) override;
    bool Control(platform::driver::Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength,
                 void* output, std::uint32_t outputLength, std::uint32_t& bytesReturned) override;
    void Close(platform::driver::Handle device) override;

private:
    void Log(std::string call);
    void UpdateClientCount();

    Machine& m_machine;
    LoaderScenario m_scenario;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_fatal;
    std::set<platform::driver::Handle> m_openDevices;
    std::set<platform::driver::Handle> m_serviceHandles;
    platform::driver::Handle m_nextHandle = 0x100;
    void (*m_fatalHandler)(const std::string& text) = nullptr;
};

// A whole simulated system: a machine, its host and (optionally) a virtual
// clock, installed as the process's driver platform and clock while it lives,
// together with the machine's identity (management classes and CPUID).
class SimulatedSystem {
public:
    enum class Time { Virtual, Real };
    explicit SimulatedSystem(Time time = Time::Virtual, LoaderScenario scenario = {});
    ~SimulatedSystem();
    SimulatedSystem(const SimulatedSystem&) = delete;
    SimulatedSystem& operator=(const SimulatedSystem&) = delete;

    Machine& GetMachine() { return *m_machine; }
    SimDriverHost& Host() { return *m_host; }
    VirtualClock& Clock() { return m_clock; }

private:
    std::unique_ptr<Machine> m_machine;
    std::unique_ptr<SimDriverHost> m_host;
    VirtualClock m_clock;
    bool m_virtualTime;
    platform::Clock* m_previousClock = nullptr;
    platform::driver::DriverPlatform m_previousPlatform;
    std::unique_ptr<SimIdentityProviders> m_identity;
};

}  // namespace sim
