#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/AccessGate.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/driver/RequestServer.h"
#include "platform/driver/linux/IoPortClaims.h"

namespace platform::driver::linux_backend {

// Where the real hardware is reached. Tests point these at other files.
struct DevicePaths {
    std::string port = "/dev/port";
    std::string memory = "/dev/mem";
    std::string msr = "/dev/cpu/0/msr";
    std::string pciRoot = "/sys/bus/pci/devices";
    std::string ioports = "/proc/ioports";
    // The kernel's CMOS RAM device: bytes 0x0E-0x7F at file offsets 0-0x71.
    std::string nvram = "/dev/nvram";
};

// The four primitives on real Linux: ports through /dev/port, PCI configuration
// through sysfs, physical memory through /dev/mem, MSRs through the msr device.
// Port ranges that a kernel driver has claimed are refused: two masters on one
// controller corrupt each other's transfers. A request outside the access list
// (found on the chips when the files open) or outside what its rows serve
// inside (AccessGate: the registers behind a pair, the SMBus slaves, the bits
// of an MSR or the GPIO levels, checked against what they hold now) is
// refused before it touches anything, and told on the standard error once
// per kind of request.
//
// CMOS through 0x70/0x71: the RTC driver owns that pair on most machines, so
// the bytes 0x0E-0x7F go through the kernel's nvram device where it is present
// (serialised with the RTC driver); an index written to 0x70 only selects the
// byte. Bytes the device does not serve go through the ports themselves, and
// only when no driver claims them; otherwise the index write and the data
// access are refused. The upper bank (0x72/0x73) is an ordinary port pair.
class LinuxHardware final : public HardwarePrimitives {
public:
    // board: the board class the machine is, as the helper identified it
    // (kUnknownBoard: one the program does not support); it bounds what the
    // SMBus host serves.
    explicit LinuxHardware(DevicePaths paths = {}, std::string_view board = kUnknownBoard);
    ~LinuxHardware() override;
    LinuxHardware(const LinuxHardware&) = delete;
    LinuxHardware& operator=(const LinuxHardware&) = delete;

    // Opens the files and finds the access list on the chips; on failure
    // returns false and says which file and why.
    bool Open(std::string& reason);
    // What the requests may touch (nothing before Open).
    const AccessList& GetAccessList() const;
    void CloseAll();
    bool IsOpen() const { return m_portFd >= 0; }
    const std::vector<PortClaim>& Claims() const { return m_claims; }
    // Readable text of the last refusal (a claimed port, a missing file).
    std::string LastRefusal() const;

    bool Admits(const Access& access) override;
    std::uint32_t ClientCount() override { return 1; }
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override;
    bool WritePort(std::uint16_t port, std::uint8_t value) override;
    // Made only when every write reaches its port (each CMOS byte through the
    // nvram device or a pair no driver claims); otherwise none is. One that
    // fails part-way is put back (HardwarePrimitives::WritePorts), and one
    // that could not be is told on the standard error.
    GroupWrite WritePorts(std::span<const PortWrite> writes) override;
    bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override;
    bool WritePci(std::uint32_t pciAddress, std::uint32_t reg, const std::uint8_t* data, std::uint32_t width) override;
    bool ReadMemory(std::uint64_t address, std::uint8_t* data, std::uint32_t unitSize,
                    std::uint32_t unitCount) override;
    bool WriteMemory(std::uint64_t address, const std::uint8_t* data, std::uint32_t unitSize,
                     std::uint32_t unitCount) override;
    bool ReadMsr(std::uint32_t index, std::uint64_t& value) override;
    bool WriteMsr(std::uint32_t index, std::uint64_t value) override;

    // sysfs name of a PCI address: "0000:BB:DD.F".
    static std::string PciName(std::uint32_t pciAddress);

private:
    bool OpenFiles(std::string& reason);
    bool PortAllowed(std::uint16_t port);
    class PresentFiles;
    bool NvramServes(std::uint8_t index) const;
    bool ReadLowerCmos(std::uint16_t port, std::uint8_t& value);
    bool WriteLowerCmos(std::uint16_t port, std::uint8_t value);
    void RefuseCmosByte(std::uint8_t index);
    int PciFd(std::uint32_t pciAddress);
    void Refuse(std::string why);

    DevicePaths m_paths;
    std::string m_board;
    int m_portFd = -1;
    int m_memFd = -1;
    int m_msrFd = -1;
    int m_nvramFd = -1;
    // The CMOS index last written to 0x70 (without the NMI bit).
    std::uint8_t m_cmosIndex = 0;
    std::vector<PortClaim> m_claims;
    mutable std::mutex m_mutex;
    std::string m_lastRefusal;
    std::set<std::uint16_t> m_reportedPorts;
    std::optional<AccessGate> m_gate;  // the access list and what it follows inside its rows
    RefusalNotes m_refusals;
};

// The host and service-manager stand-ins of the Linux backends. There is no
// kernel service to install: the "driver" is part of the program (in its own
// process or in a helper), its file is always present and the service calls
// succeed. A fatal start-up message ends the run with a non-zero status; when
// the driver could not be loaded, its second line says why.
class LinuxHostBase : public HostEnvironment, public ServiceControl {
public:
    using FatalHandler = void (*)(const std::string& text);
    explicit LinuxHostBase(FatalHandler fatal) : m_fatal(fatal) {}

    // The exit status of a run that a fatal start-up message ended.
    static constexpr int kFatalExitStatus = 1;

    // Why the driver could not be loaded (empty while nothing failed).
    virtual std::string LoadFailure() const = 0;

    std::uint32_t PlatformId() override { return kPlatformWin32Nt; }
    bool NativeArchitecture(std::uint16_t& architecture) override;
    std::string ModuleFileName() override;
    char PathSeparator() override { return '/'; }
    bool FindFile(const std::string& path) override;
    std::uint32_t DriveType(const std::string& path) override;
    void Fatal(const std::string& text) override;

    Handle OpenManager() override { return 1; }
    Handle OpenService(Handle, const std::string&) override;
    Handle CreateService(Handle, const std::string&, const std::string&, const std::string&, std::uint32_t) override;
    bool StartService(Handle) override { return true; }
    bool StopService(Handle) override { return true; }
    bool QueryStartType(Handle, std::uint32_t& startType) override;
    bool DeleteService(Handle) override;
    void CloseServiceHandle(Handle) override {}

protected:
    // Whether the driver's own file is there (path names it).
    static bool IsDriverFile(const std::string& path);

private:
    FatalHandler m_fatal;
    bool m_serviceInstalled = false;
};

// The driver served in this process over LinuxHardware: opening the device
// opens the hardware files (which needs root).
class LinuxDriverHost final : public LinuxHostBase, public DeviceChannel {
public:
    explicit LinuxDriverHost(DevicePaths paths = {}, FatalHandler fatal = nullptr,
                             std::string_view board = kUnknownBoard);
    DriverPlatform Platform() { return DriverPlatform{this, this, this}; }
    // Why the device could not be opened (empty when it opened).
    const std::string& OpenFailure() const { return m_openFailure; }
    std::string LoadFailure() const override { return m_openFailure; }
    LinuxHardware& Hardware() { return m_hardware; }

    Handle Open(const std::string& devicePath) override;
    bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override;
    void Close(Handle device) override;

private:
    LinuxHardware m_hardware;
    std::string m_openFailure;
    int m_openCount = 0;
};

}  // namespace platform::driver::linux_backend
