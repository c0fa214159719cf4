#pragma once

#include <cstdint>
#include <string>

// Stand-ins for the operating-system services the driver loader relies on: the
// host's version and file queries, a service manager for the kernel driver, and
// the device channel that carries control requests as raw bytes.
namespace platform::driver {

using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;
inline constexpr Handle kNullHandle = 0;

// Result codes (the values the loader tests).
inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
// Only part of a request was carried out: a group of writes cut part-way that
// could not be put back (some of its bytes may hold their new values).
inline constexpr std::uint32_t kErrorPartialCopy = 299;
// The request reached the driver and its answer never came (the helper died or
// stopped answering while it had the request in hand): it may have been
// carried out or not.
inline constexpr std::uint32_t kErrorNoAnswer = 121;
inline constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;
inline constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;
inline constexpr std::uint32_t kErrorServiceExists = 1073;

inline constexpr std::uint32_t kPlatformWin32Nt = 2;
inline constexpr std::uint16_t kArchitectureAmd64 = 9;
inline constexpr std::uint32_t kDriveRemote = 4;
inline constexpr std::uint32_t kDriveFixed = 3;
inline constexpr std::uint32_t kServiceAutoStart = 2;
inline constexpr std::uint32_t kServiceDemandStart = 3;

// The calling thread's last error, as set by the service and device calls.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t error);

// What the loader asks of the host: platform, architecture, where the program
// lives, whether a file is there and what kind of drive a path is on. Fatal
// start-up messages go through Fatal (a message box and exit code 0 in the
// program; recorded in tests).
class HostEnvironment {
public:
    virtual ~HostEnvironment() = default;
    virtual std::uint32_t PlatformId() = 0;
    // False when the native-system-information query is not available.
    virtual bool NativeArchitecture(std::uint16_t& architecture) = 0;
    // Full path of the running program.
    virtual std::string ModuleFileName() = 0;
    // Separator between folder and file name in ModuleFileName().
    virtual char PathSeparator() = 0;
    virtual bool FindFile(const std::string& path) = 0;
    // Drive kind of a root like "C:\" (kDriveRemote for a network drive).
    virtual std::uint32_t DriveType(const std::string& root) = 0;
    virtual void Fatal(const std::string& text) = 0;
    // A restart of the computer that the program asked for and that is not
    // performed (a simulated machine records it; the chips it would reset
    // start at power-on next time).
    virtual void RecordReboot() {}
    // The machine start that the values measured at start-up belong to (see
    // platform/process/StartReferences.h): the kernel's boot identity of this
    // computer, a simulated machine's power-on ("" when it cannot be told).
    virtual std::string MachineStart();
    // The folder in which they are kept for the later runs of the machine
    // start: the user's state folder; a simulated machine's own ("" keeps
    // them for the run only).
    virtual std::string MachineStartFolder();
    // The folder of the files board ("<class>@<version>") reads back (see
    // platform/process/Folders.h, BoardFile): on this computer's own hardware
    // the board's folder in the user data folder; a simulated machine's state
    // folder, or process::RunOnlyFolder() when its state folder is refused.
    virtual std::string BoardFolder(const std::string& board);
};

// The service manager of the kernel driver. Handles are opaque; every call
// sets the thread's last error.
class ServiceControl {
public:
    virtual ~ServiceControl() = default;
    virtual Handle OpenManager() = 0;
    virtual Handle OpenService(Handle manager, const std::string& name) = 0;
    virtual Handle CreateService(Handle manager, const std::string& name, const std::string& displayName,
                                 const std::string& imagePath, std::uint32_t startType) = 0;
    virtual bool StartService(Handle service) = 0;
    virtual bool StopService(Handle service) = 0;
    virtual bool QueryStartType(Handle service, std::uint32_t& startType) = 0;
    virtual bool DeleteService(Handle service) = 0;
    virtual void CloseServiceHandle(Handle handle) = 0;
};

// The device channel: one control request as bytes (code, input bytes, output
// length) -> success, output bytes, bytes returned and the thread's last error.
class DeviceChannel {
public:
    virtual ~DeviceChannel() = default;
    virtual Handle Open(const std::string& devicePath) = 0;
    virtual bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength,
                         void* output, std::uint32_t outputLength, std::uint32_t& bytesReturned) = 0;
    virtual void Close(Handle device) = 0;
    // Whether the channel has stopped serving for good (its driver process
    // ended): every request has failed since, and every one will.
    virtual bool Lost() const { return false; }
};

struct DriverPlatform {
    HostEnvironment* host = nullptr;
    ServiceControl* services = nullptr;
    DeviceChannel* device = nullptr;
};

// The platform the next driver loader uses. Set once at start-up (the program's
// machine selection) or by a test fixture.
DriverPlatform CurrentDriverPlatform();
DriverPlatform InstallDriverPlatform(const DriverPlatform& platform);
// Whether the installed device channel is lost (see DeviceChannel::Lost).
// Asked under the platform's lock, so that a channel put out of place (and
// then destroyed) by another thread is never asked.
bool DriverLost();

class ScopedDriverPlatform {
public:
    explicit ScopedDriverPlatform(const DriverPlatform& platform) : m_previous(InstallDriverPlatform(platform)) {}
    ~ScopedDriverPlatform() { InstallDriverPlatform(m_previous); }
    ScopedDriverPlatform(const ScopedDriverPlatform&) = delete;
    ScopedDriverPlatform& operator=(const ScopedDriverPlatform&) = delete;

private:
    DriverPlatform m_previous;
};

}  // namespace platform::driver
