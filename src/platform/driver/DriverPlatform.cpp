/*
 * Keeps each thread's last error and one global DriverPlatform guarded by a mutex. Installing
 * returns the old platform so that ScopedDriverPlatform can put it back, and readers get a copy of
 * its three pointers. The host's default machine start and folders come from the process module.
 */
#include "platform/driver/DriverPlatform.h"

#include <mutex>

#include "platform/process/Folders.h"
#include "platform/process/StartReferences.h"

namespace platform::driver {

namespace {
// Thread-local, so each thread's service and device calls keep their own last error.
thread_local std::uint32_t t_lastError = kErrorSuccess;
std::mutex g_platformMutex;
DriverPlatform g_platform;
}  // namespace

std::string HostEnvironment::MachineStart() { return process::KernelBootId(); }
std::string HostEnvironment::MachineStartFolder() { return process::StateFolder(); }
std::string HostEnvironment::BoardFolder(const std::string& board) { return process::OwnBoardFolder(board); }

std::uint32_t GetLastError() { return t_lastError; }
void SetLastError(std::uint32_t error) { t_lastError = error; }

DriverPlatform CurrentDriverPlatform()
{
    std::lock_guard lock(g_platformMutex);
    return g_platform;
}

DriverPlatform InstallDriverPlatform(const DriverPlatform& platform)
{
    std::lock_guard lock(g_platformMutex);
    DriverPlatform previous = g_platform;
    g_platform = platform;
    return previous;
}

bool DriverLost()
{
    std::lock_guard lock(g_platformMutex);
    return g_platform.device && g_platform.device->Lost();
}

}  // namespace platform::driver
