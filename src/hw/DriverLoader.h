#pragma once

#include <cstdint>
#include <string>

#include "platform/driver/DriverPlatform.h"

// Finds the I/O driver file, installs and starts it as a kernel service, opens
// its device and, on shut-down, removes the service again when this program was
// its only client (a service set to start automatically is never touched).
class DriverLoader {
public:
    using Handle = platform::driver::Handle;

    // Load results.
    static constexpr int kLoaded = 0;
    static constexpr int kInstallFailed = 2;
    static constexpr int kFileMissing = 3;
    static constexpr int kFailed = 5;
    static constexpr int kNotNt = 6;

    // Service modes of ManageService.
    static constexpr int kModeInstall = 1;
    static constexpr int kModeRemove = 2;

    DriverLoader();
    explicit DriverLoader(const platform::driver::DriverPlatform& platform);
    ~DriverLoader();
    DriverLoader(const DriverLoader&) = delete;
    DriverLoader& operator=(const DriverLoader&) = delete;

    Handle GetDevice() const { return m_hDriver; }
    std::uint32_t GetRefCount();
    int Load();
    void Unload();

    int SelectDriverFile();
    bool Is64BitWindows();
    int TryLoad();
    bool FileExists(const std::string& path);
    bool IsNetworkPath(const std::string& path);
    bool OpenDevice();
    bool ManageService(const char* serviceName, const char* driverPath, int mode);
    bool CreateDriverService(Handle manager, const std::string& serviceName);
    bool StartDriverService(Handle manager, const std::string& serviceName);
    bool StopService(Handle manager, const std::string& serviceName);
    bool DeleteDriverService(Handle manager, const std::string& serviceName);
    bool IsServiceAutoStart(Handle manager, const std::string& serviceName);

    const std::string& DriverFile() const { return m_szDriverFile; }
    const std::string& DriverPath() const { return m_szDriverPath; }
    bool IsLoaded() const { return m_bLoaded; }

protected:
    platform::driver::DriverPlatform m_platform;
    Handle m_hDriver = platform::driver::kInvalidHandle;
    std::string m_szDriverFile;
    std::string m_szDriverPath;
    bool m_bLoaded = false;
};
