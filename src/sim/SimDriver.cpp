/*
 * Simulates, in memory over one Machine, the host, the service manager and the device channel that
 * the driver loader talks to. Their behaviour comes from LoaderScenario flags, which creating,
 * starting, stopping and deleting the service then change. Every handle comes from one counter
 * starting at 0x100. Manager and service handles share one set, and open devices have another.
 * Each call checks that its handle is in the right set. A device opens only while the service
 * runs, and its requests go to ServeRequest on the machine. SimulatedSystem installs the host and
 * an optional virtual clock process-wide, and puts the previous ones back when it is destroyed.
 */
#include "sim/SimDriver.h"

#include "platform/driver/ControlCodes.h"
#include "platform/driver/RequestServer.h"
#include "sim/identity/SimIdentity.h"

using namespace platform::driver;

namespace sim {

SimDriverHost::SimDriverHost(Machine& machine, LoaderScenario scenario)
    : m_machine(machine), m_scenario(std::move(scenario))
{
    // This runs before any device opens, so from the start the machine reports only the scenario's
    // other clients.
    UpdateClientCount();
}

// This one object serves as host environment, service control and device channel.
DriverPlatform SimDriverHost::Platform() { return DriverPlatform{this, this, this}; }

std::vector<std::string> SimDriverHost::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void SimDriverHost::ClearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

std::vector<std::string> SimDriverHost::FatalMessages() const
{
    std::lock_guard lock(m_mutex);
    return m_fatal;
}

std::size_t SimDriverHost::OpenDevices() const
{
    std::lock_guard lock(m_mutex);
    return m_openDevices.size();
}

void SimDriverHost::Log(std::string call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

void SimDriverHost::UpdateClientCount()
{
    // The count is the open device handles plus the scenario's other clients, for example 2 + 1 =
    // 3. This reads m_openDevices without locking. Open and Close call it while holding m_mutex;
    // the constructor calls it before any other thread can.
    m_machine.SetClientCount(static_cast<std::uint32_t>(m_openDevices.size()) + m_scenario.otherClients);
}

bool SimDriverHost::NativeArchitecture(std::uint16_t& architecture)
{
    // On false, architecture is left untouched.
    if (!m_scenario.hasNativeSystemInfo) return false;
    architecture = m_scenario.architecture;
    return true;
}

bool SimDriverHost::FindFile(const std::string& path)
{
    Log("FindFile " + path);
    return m_scenario.driverFilePresent;
}

std::uint32_t SimDriverHost::DriveType(const std::string&)
{
    // The path is ignored; only the scenario flag decides the answer.
    return m_scenario.networkDrive ? kDriveRemote : kDriveFixed;
}

void SimDriverHost::Fatal(const std::string& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_fatal.push_back(text);
    }
    // The handler runs after the lock is released. A handler that calls FatalMessages or Calls
    // would otherwise deadlock on the non-recursive mutex.
    if (m_fatalHandler) m_fatalHandler(text);
}

Handle SimDriverHost::OpenManager()
{
    Log("OpenManager");
    if (!m_scenario.managerOpens) {
        SetLastError(kErrorAccessDenied);
        return kNullHandle;
    }
    std::lock_guard lock(m_mutex);
    // All handles share this counter. A typical sequence gets manager 0x100, service 0x101 and
    // device 0x102.
    const Handle handle = m_nextHandle++;
    m_serviceHandles.insert(handle);
    return handle;
}

Handle SimDriverHost::OpenService(Handle manager, const std::string& name)
{
    Log("OpenService " + name);
    std::lock_guard lock(m_mutex);
    // Any handle in the shared set is accepted as a manager, including one returned by
    // OpenService.
    if (!m_serviceHandles.count(manager)) {
        SetLastError(kErrorInvalidHandle);
        return kNullHandle;
    }
    // Only kServiceName can exist. Any other name reports does-not-exist even when the service is
    // installed.
    if (!m_scenario.serviceInstalled || name != kServiceName) {
        SetLastError(kErrorServiceDoesNotExist);
        return kNullHandle;
    }
    const Handle handle = m_nextHandle++;
    m_serviceHandles.insert(handle);
    return handle;
}

Handle SimDriverHost::CreateService(Handle manager, const std::string& name, const std::string&,
                                    const std::string& imagePath, std::uint32_t startType)
{
    Log("CreateService " + name + " " + imagePath);
    std::lock_guard lock(m_mutex);
    // createFails is reported as access denied, and it is checked before the already-exists case.
    if (!m_serviceHandles.count(manager) || m_scenario.createFails) {
        SetLastError(kErrorAccessDenied);
        return kNullHandle;
    }
    if (m_scenario.serviceInstalled) {
        SetLastError(kErrorServiceExists);
        return kNullHandle;
    }
    // From now on OpenService finds the service. It stays stopped until StartService.
    m_scenario.serviceInstalled = true;
    m_scenario.serviceStartType = startType;
    const Handle handle = m_nextHandle++;
    m_serviceHandles.insert(handle);
    SetLastError(kErrorSuccess);
    return handle;
}

bool SimDriverHost::StartService(Handle service)
{
    Log("StartService");
    std::lock_guard lock(m_mutex);
    // startFails is checked before already-running, so it wins when both apply.
    if (!m_serviceHandles.count(service) || m_scenario.startFails) {
        SetLastError(kErrorGenFailure);
        return false;
    }
    if (m_scenario.serviceRunning) {
        SetLastError(kErrorServiceAlreadyRunning);
        return false;
    }
    m_scenario.serviceRunning = true;
    SetLastError(kErrorSuccess);
    return true;
}

bool SimDriverHost::StopService(Handle service)
{
    Log("StopService");
    std::lock_guard lock(m_mutex);
    // Stopping a service that is not running fails with a general failure.
    if (!m_serviceHandles.count(service) || !m_scenario.serviceRunning) {
        SetLastError(kErrorGenFailure);
        return false;
    }
    m_scenario.serviceRunning = false;
    return true;
}

bool SimDriverHost::QueryStartType(Handle service, std::uint32_t& startType)
{
    Log("QueryStartType");
    std::lock_guard lock(m_mutex);
    if (!m_serviceHandles.count(service)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    startType = m_scenario.serviceStartType;
    return true;
}

bool SimDriverHost::DeleteService(Handle service)
{
    Log("DeleteService");
    std::lock_guard lock(m_mutex);
    if (!m_serviceHandles.count(service)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    // Deleting also marks the service stopped, so later device opens fail.
    m_scenario.serviceInstalled = false;
    m_scenario.serviceRunning = false;
    return true;
}

void SimDriverHost::CloseServiceHandle(Handle handle)
{
    std::lock_guard lock(m_mutex);
    // Closing an unknown handle does nothing.
    m_serviceHandles.erase(handle);
}

Handle SimDriverHost::Open(const std::string& devicePath)
{
    Log("OpenDevice " + devicePath);
    std::lock_guard lock(m_mutex);
    // Device opens fail with kInvalidHandle, while the service calls fail with kNullHandle;
    // callers must test for the right one.
    if (devicePath != kDevicePath || !m_scenario.serviceRunning) {
        SetLastError(kErrorFileNotFound);
        return kInvalidHandle;
    }
    const Handle handle = m_nextHandle++;
    m_openDevices.insert(handle);
    UpdateClientCount();
    return handle;
}

bool SimDriverHost::Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength,
                            void* output, std::uint32_t outputLength, std::uint32_t& bytesReturned)
{
    // This is zeroed first, so every failed call reports no bytes.
    bytesReturned = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_openDevices.count(device)) {
            SetLastError(kErrorInvalidHandle);
            return false;
        }
    }
    std::uint32_t error = kErrorSuccess;
    // ServeRequest runs outside the host lock. Logging and queries from other threads are not held
    // up while the machine handles a request.
    const bool ok = ServeRequest(m_machine, code, input, inputLength, output, outputLength, bytesReturned, error);
    // The last error is set on every call, to kErrorSuccess unless ServeRequest reported an error.
    SetLastError(error);
    return ok;
}

void SimDriverHost::Close(Handle device)
{
    Log("CloseDevice");
    std::lock_guard lock(m_mutex);
    m_openDevices.erase(device);
    UpdateClientCount();
}

// Members initialise in declaration order, so m_machine exists before m_host takes a reference to
// it.
SimulatedSystem::SimulatedSystem(Time time, LoaderScenario scenario)
    : m_machine(std::make_unique<Machine>()),
      m_host(std::make_unique<SimDriverHost>(*m_machine, std::move(scenario))),
      m_virtualTime(time == Time::Virtual)
{
    // The previous clock is saved only when virtual time replaces it. The destructor checks the
    // same flag before putting it back.
    if (m_virtualTime) m_previousClock = platform::InstallClock(&m_clock);
    m_previousPlatform = InstallDriverPlatform(m_host->Platform());
    // The identity providers are created last, after the host is installed as the driver platform.
    m_identity = std::make_unique<SimIdentityProviders>(*m_machine);
}

SimulatedSystem::~SimulatedSystem()
{
    // Teardown runs in reverse of construction. The platform and clock are put back before the
    // host and machine members are destroyed, after this body.
    m_identity.reset();
    InstallDriverPlatform(m_previousPlatform);
    if (m_virtualTime) platform::InstallClock(m_previousClock);
}

}  // namespace sim
