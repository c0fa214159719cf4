/*
 * Loads the kernel I/O driver on construction and unloads it on destruction. Load picks the driver
 * file for the host's architecture. TryLoad builds the file's path beside the running module and
 * opens the device if it already answers; otherwise it installs and starts a demand-start service
 * through ManageService and opens the device again. Unload removes that service only when the
 * driver's reference count is 1.
 */
#include "hw/DriverLoader.h"

#include "platform/driver/ControlCodes.h"
#include "platform/time/Clock.h"

using namespace platform::driver;

DriverLoader::DriverLoader() : DriverLoader(CurrentDriverPlatform()) {}

DriverLoader::DriverLoader(const DriverPlatform& platform) : m_platform(platform)
{
    // Load returns only kLoaded or kFailed, so every failure to choose or load the file reaches
    // Fatal.
    if (Load() == kFailed) m_platform.host->Fatal("Driver can't Load !");
}

DriverLoader::~DriverLoader() { Unload(); }

std::uint32_t DriverLoader::GetRefCount()
{
    // Without a handle, or when the request fails, the count reads 0, so Unload then removes no
    // service.
    if (m_hDriver == kInvalidHandle) return 0;
    std::uint8_t out[kRefCountOutput] = {};
    std::uint32_t returned = 0;
    if (!m_platform.device->Control(m_hDriver, IOCTL_GET_REFCOUNT, nullptr, 0, out, sizeof out, returned)) return 0;
    return LoadLe32(out);
}

int DriverLoader::Load()
{
    if (SelectDriverFile() != 0) return kFailed;
    // Makes four attempts, pausing 0, 100, 200 and 300 ms after each failed one; every result but
    // kLoaded is retried, a missing file included.
    for (std::uint32_t attempt = 0; attempt < 4; ++attempt) {
        if (TryLoad() == kLoaded) {
            m_bLoaded = true;
            return kLoaded;
        }
        platform::SleepMs(attempt * 100);
    }
    return kFailed;
}

void DriverLoader::Unload()
{
    if (!m_bLoaded) return;
    // A count of 1 is taken to mean this loader's handle is the only one open, so that handle is
    // closed before the service is removed; with any other count only the handle is closed below.
    if (GetRefCount() == 1) {
        m_platform.device->Close(m_hDriver);
        m_hDriver = kInvalidHandle;
        ManageService(kServiceName, m_szDriverPath.c_str(), kModeRemove);
    }
    if (m_hDriver != kInvalidHandle) {
        m_platform.device->Close(m_hDriver);
        m_hDriver = kInvalidHandle;
    }
    m_bLoaded = false;
}

int DriverLoader::SelectDriverFile()
{
    if (m_platform.host->PlatformId() != kPlatformWin32Nt) return kNotNt;
    m_szDriverFile = Is64BitWindows() ? kDriverFile64 : kDriverFile32;
    return 0;
}

bool DriverLoader::Is64BitWindows()
{
    std::uint16_t architecture = 0;
    // An architecture the host cannot report counts as 32-bit, so the 32-bit driver file is
    // chosen.
    if (!m_platform.host->NativeArchitecture(architecture)) return false;
    return architecture == kArchitectureAmd64;
}

int DriverLoader::TryLoad()
{
    HostEnvironment& host = *m_platform.host;
    const char separator = host.PathSeparator();
    std::string folder = host.ModuleFileName();
    // With separator '\' a module name "D:\app\tw.exe" leaves the folder "D:\app", and the driver
    // path is that folder, the separator and the file; a name with no separator is kept whole as
    // the folder.
    if (const auto cut = folder.find_last_of(separator); cut != std::string::npos) folder.resize(cut);
    m_szDriverPath = folder + separator + m_szDriverFile;

    if (!FileExists(m_szDriverPath)) return kFileMissing;
    if (IsNetworkPath(m_szDriverPath)) return kFailed;
    // A device that already opens is loaded without any service being installed.
    if (OpenDevice()) return kLoaded;

    // Removing first (skipped for an auto-start service) means the install creates the service
    // with this path; a failed install is removed again, so no half-made service is left.
    ManageService(kServiceName, m_szDriverPath.c_str(), kModeRemove);
    if (ManageService(kServiceName, m_szDriverPath.c_str(), kModeInstall)) return OpenDevice() ? kLoaded : kInstallFailed;
    ManageService(kServiceName, m_szDriverPath.c_str(), kModeRemove);
    return kInstallFailed;
}

bool DriverLoader::FileExists(const std::string& path) { return m_platform.host->FindFile(path); }

bool DriverLoader::IsNetworkPath(const std::string& path)
{
    if (path.empty()) return false;
    if (path[0] == '\\') return true;
    return m_platform.host->DriveType(path) == kDriveRemote;
}

bool DriverLoader::OpenDevice()
{
    m_hDriver = m_platform.device->Open(kDevicePath);
    return m_hDriver != kInvalidHandle;
}

bool DriverLoader::ManageService(const char* serviceName, const char* driverPath, int mode)
{
    // Null names, an unopened manager or an unknown mode give false; the manager is closed on
    // every path past its open.
    if (!serviceName || !driverPath) return false;
    ServiceControl& services = *m_platform.services;
    const Handle manager = services.OpenManager();
    if (manager == kNullHandle) return false;

    bool result = false;
    if (mode == kModeInstall) {
        if (CreateDriverService(manager, serviceName)) result = StartDriverService(manager, serviceName);
    } else if (mode == kModeRemove) {
        // An auto-start service is left alone, and removal reports false; a service that cannot be
        // opened is not auto-start, and its deletion reports true.
        if (!IsServiceAutoStart(manager, serviceName)) {
            StopService(manager, serviceName);
            result = DeleteDriverService(manager, serviceName);
        }
    }
    services.CloseServiceHandle(manager);
    return result;
}

bool DriverLoader::CreateDriverService(Handle manager, const std::string& serviceName)
{
    ServiceControl& services = *m_platform.services;
    const Handle service =
        services.CreateService(manager, serviceName, serviceName, m_szDriverPath, kServiceDemandStart);
    // A service that already exists counts as created and is started as it stands.
    if (service == kNullHandle) return GetLastError() == kErrorServiceExists;
    services.CloseServiceHandle(service);
    return true;
}

bool DriverLoader::StartDriverService(Handle manager, const std::string& serviceName)
{
    ServiceControl& services = *m_platform.services;
    const Handle service = services.OpenService(manager, serviceName);
    if (service == kNullHandle) return false;
    bool started = services.StartService(service);
    if (!started && GetLastError() == kErrorServiceAlreadyRunning) started = true;
    services.CloseServiceHandle(service);
    return started;
}

bool DriverLoader::StopService(Handle manager, const std::string& serviceName)
{
    ServiceControl& services = *m_platform.services;
    const Handle service = services.OpenService(manager, serviceName);
    if (service == kNullHandle) return false;
    const bool stopped = services.StopService(service);
    services.CloseServiceHandle(service);
    return stopped;
}

bool DriverLoader::DeleteDriverService(Handle manager, const std::string& serviceName)
{
    ServiceControl& services = *m_platform.services;
    const Handle service = services.OpenService(manager, serviceName);
    if (service == kNullHandle) return true;
    const bool deleted = services.DeleteService(service);
    services.CloseServiceHandle(service);
    return deleted;
}

bool DriverLoader::IsServiceAutoStart(Handle manager, const std::string& serviceName)
{
    ServiceControl& services = *m_platform.services;
    const Handle service = services.OpenService(manager, serviceName);
    if (service == kNullHandle) return false;
    std::uint32_t startType = 0;
    const bool known = services.QueryStartType(service, startType);
    services.CloseServiceHandle(service);
    // A start type that cannot be queried counts as not auto-start.
    return known && startType == kServiceAutoStart;
}
