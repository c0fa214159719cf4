/*
 * Serves hardware accesses from Linux device files: a port is the offset in the port file, an MSR
 * the offset in the msr file, physical memory the offset in the memory file, and PCI configuration
 * goes through each function's config file under the PCI root. LinuxHardware keeps the
 * descriptors, the driver-claimed ports and the access gate under m_mutex. Open builds the gate
 * once; Admits asks it, and served port accesses are reported to it. Ports 0x70/0x71 are emulated
 * from a remembered index, going to the nvram device or to the unclaimed real ports.
 * LinuxDriverHost passes each control request to ServeRequest.
 */
#include "platform/driver/linux/LinuxHardware.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/cpuid/Cpuid.h"
#include "platform/driver/ControlCodes.h"

namespace platform::driver::linux_backend {

namespace {

// A file that cannot be opened yields empty text; for the ioports file that means no claims at
// all.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string OpenError(const std::string& path, int error)
{
    std::string text = "cannot open " + path + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM) text += " (needs root with CAP_SYS_RAWIO; kernel lockdown blocks it)";
    if (error == ENOENT && path.find("/msr") != std::string::npos) text += " (load the msr module: modprobe msr)";
    return text;
}

// Loops because pread may return fewer bytes than asked. EINTR is retried, while end of file (0)
// or any other error fails the whole read. The offset is the address itself: a port number, an MSR
// index, a physical address or a PCI register.
bool PreadAll(int fd, void* data, std::size_t length, off_t offset)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, bytes + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool PwriteAll(int fd, const void* data, std::size_t length, off_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd, bytes + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::uint16_t kCmosIndexPort = 0x70;
constexpr std::uint16_t kCmosDataPort = 0x71;
// The nvram device serves CMOS 0x0E-0x7F; its file offset 0 is CMOS 0x0E.
constexpr std::uint8_t kNvramFirst = 0x0E;
// Bytes 0x00-0x0D never go through nvram. For example, CMOS 0x10 is nvram offset 0x10 - 0x0E = 2.
constexpr std::uint8_t kNvramLast = 0x7F;

}  // namespace

LinuxHardware::LinuxHardware(DevicePaths paths, std::string_view board) : m_paths(std::move(paths)), m_board(board) {}

LinuxHardware::~LinuxHardware() { CloseAll(); }

// Opens the files, then builds the access list by reading the chips through this object, and
// classifies the processor from CPUID leaves 0 and 1. m_mutex is taken only for the emplace:
// ForMachine is handed *this, whose reads lock m_mutex themselves, and std::mutex is not
// recursive. Every call rebuilds the list, but only the first gate is kept.
bool LinuxHardware::Open(std::string& reason)
{
    if (!OpenFiles(reason)) return false;
    // The access list, found on the chips before any request is served, and
    // the processor the helper runs on (the CPUID instruction: the helper
    // installs no other source).
    AccessList list = AccessList::ForMachine(*this);
    const auto leaf = [](std::uint32_t n) {
        const platform::cpuid::CpuidRegisters r = platform::cpuid::Cpuid(n);
        return std::array<std::uint32_t, 4>{r.eax, r.ebx, r.ecx, r.edx};
    };
    const ProcessorKind processor = ProcessorKindOf(leaf(0), leaf(1));
    std::lock_guard lock(m_mutex);
    if (!m_gate) m_gate.emplace(std::move(list), processor, m_board);
    return true;
}

bool LinuxHardware::OpenFiles(std::string& reason)
{
    std::lock_guard lock(m_mutex);
    // The port descriptor also marks the files as open, so a repeat call returns at once. A call
    // after CloseAll reopens everything and reparses the claims.
    if (m_portFd >= 0) return true;
    m_portFd = ::open(m_paths.port.c_str(), O_RDWR | O_CLOEXEC);
    if (m_portFd < 0) {
        reason = OpenError(m_paths.port, errno);
        return false;
    }
    // Memory and MSRs are optional: a machine without them still serves ports and PCI.
    m_memFd = ::open(m_paths.memory.c_str(), O_RDWR | O_CLOEXEC);
    // Read-only is the fallback for memory and MSRs: reads then work, and writes fail in pwrite.
    if (m_memFd < 0) m_memFd = ::open(m_paths.memory.c_str(), O_RDONLY | O_CLOEXEC);
    m_msrFd = ::open(m_paths.msr.c_str(), O_RDWR | O_CLOEXEC);
    if (m_msrFd < 0) m_msrFd = ::open(m_paths.msr.c_str(), O_RDONLY | O_CLOEXEC);
    // Optional too: without it CMOS goes through 0x70/0x71 when no driver owns them.
    m_nvramFd = ::open(m_paths.nvram.c_str(), O_RDWR | O_CLOEXEC);
    // The nvram file gets no read-only retry; if it fails to open, CMOS stays on the ports.
    m_claims = ParseIoPortClaims(ReadWholeFile(m_paths.ioports));
    return true;
}

void LinuxHardware::CloseAll()
{
    std::lock_guard lock(m_mutex);
    // Each descriptor is reset to -1 so the next OpenFiles reopens it. The claims stay until that
    // reopen replaces them, and the gate stays for good.
    for (int* fd : {&m_portFd, &m_memFd, &m_msrFd, &m_nvramFd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

const AccessList& LinuxHardware::GetAccessList() const
{
    std::lock_guard lock(m_mutex);
    // Before Open has built the gate, callers get an empty list.
    static const AccessList kNothing;
    return m_gate ? m_gate->List() : kNothing;
}

// What a register holds now, for the access gate (under the lock already).
class LinuxHardware::PresentFiles final : public PresentValues {
public:
    explicit PresentFiles(LinuxHardware& hardware) : m_hardware(hardware) {}
    // Reads the port file directly, without the lock or the CMOS routing of
    // LinuxHardware::ReadPort. A claimed port here reads as a failure and is not recorded as a
    // refusal.
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override
    {
        return m_hardware.m_portFd >= 0 && !FindClaim(m_hardware.m_claims, port) &&
               PreadAll(m_hardware.m_portFd, &value, 1, port);
    }
    bool ReadMsr(std::uint32_t index, std::uint64_t& value) override
    {
        return m_hardware.m_msrFd >= 0 && PreadAll(m_hardware.m_msrFd, &value, sizeof value, index);
    }
    bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override
    {
        // LinuxHardware::ReadPci takes no lock, so calling it under m_mutex does not deadlock.
        return m_hardware.ReadPci(pciAddress, reg, data, width);
    }

private:
    LinuxHardware& m_hardware;
};

bool LinuxHardware::Admits(const Access& access)
{
    std::lock_guard lock(m_mutex);
    PresentFiles present(*this);
    std::string why;
    const auto verdict = m_gate ? m_gate->Check(access, present, why) : AccessGate::Verdict::OutsideRows;
    if (verdict == AccessGate::Verdict::Served) return true;
    const std::string text = verdict == AccessGate::Verdict::OutsideRows
                                 ? access.ToString() + " is not on the driver's access list"
                                 : access.ToString() + " is not served: " + why;
    Refuse(text);
    if (m_refusals.First(access.kind)) std::cerr << "tunewright: refused: " << text << '\n';
    return false;
}

std::string LinuxHardware::LastRefusal() const
{
    std::lock_guard lock(m_mutex);
    return m_lastRefusal;
}

void LinuxHardware::Refuse(std::string why)
{
    m_lastRefusal = std::move(why);
}

// Callers hold m_mutex. A port inside a claim is refused with text naming the owner and range, for
// example port 0x0071 under rtc0 at 0x0070-0x0077. Standard error gets one line per claim, keyed
// by the claim's first port, however many of its ports are refused.
bool LinuxHardware::PortAllowed(std::uint16_t port)
{
    if (m_portFd < 0) return false;
    const PortClaim* claim = FindClaim(m_claims, port);
    if (!claim) return true;
    char text[160];
    std::snprintf(text, sizeof text, "port 0x%04X belongs to the kernel driver \"%s\" (0x%04X-0x%04X)", port,
                  claim->owner.c_str(), claim->first, claim->last);
    Refuse(text);
    if (m_reportedPorts.insert(claim->first).second) std::cerr << "tunewright: refused: " << text << '\n';
    return false;
}

bool LinuxHardware::ReadPort(std::uint16_t port, std::uint8_t& value)
{
    std::lock_guard lock(m_mutex);
    // The CMOS pair is routed before the claim check, because nvram may serve the byte even when a
    // driver owns those ports.
    if (port == kCmosIndexPort || port == kCmosDataPort) return ReadLowerCmos(port, value);
    if (!PortAllowed(port) || !PreadAll(m_portFd, &value, 1, port)) return false;
    if (m_gate) {
        PresentFiles present(*this);
        // Only a served access is reported to the gate, together with the value that was read.
        m_gate->Served({AccessKind::PortRead, port, 1, 0, value}, present);
    }
    return true;
}

bool LinuxHardware::WritePort(std::uint16_t port, std::uint8_t value)
{
    std::lock_guard lock(m_mutex);
    if (port == kCmosIndexPort || port == kCmosDataPort) return WriteLowerCmos(port, value);
    if (!PortAllowed(port) || !PwriteAll(m_portFd, &value, 1, port)) return false;
    if (m_gate) {
        PresentFiles present(*this);
        m_gate->Served({AccessKind::PortWrite, port, 1, 0, value}, present);
    }
    return true;
}

// Checks the whole group before anything is written, so a refusal lands no byte. The check replays
// the CMOS index through the group starting from m_cmosIndex; each index or data write needs
// either nvram serving the current index or both 0x70 and 0x71 unclaimed. For example, 0x70=0x10
// then 0x71=0x55 passes with nvram open even if a driver owns 0x70. The check has its own scope,
// so m_mutex is not held during HardwarePrimitives::WritePorts.
GroupWrite LinuxHardware::WritePorts(std::span<const PortWrite> writes)
{
    {
        std::lock_guard lock(m_mutex);
        // Without the port file nothing is written, even bytes the nvram device could serve.
        if (m_portFd < 0) return GroupWrite::NoneLanded;
        std::uint8_t index = m_cmosIndex;
        for (const PortWrite& write : writes) {
            if (write.port != kCmosIndexPort && write.port != kCmosDataPort) {
                if (!PortAllowed(write.port)) return GroupWrite::NoneLanded;
                continue;
            }
            if (write.port == kCmosIndexPort) index = static_cast<std::uint8_t>(write.value & 0x7F);
            if (NvramServes(index) || (PortAllowed(kCmosIndexPort) && PortAllowed(kCmosDataPort))) continue;
            RefuseCmosByte(index);
            return GroupWrite::NoneLanded;
        }
    }
    const GroupWrite made = HardwarePrimitives::WritePorts(writes);
    // A group that failed part-way is recorded as the last refusal and printed every time, not
    // only once.
    if (made == GroupWrite::MayBeHalfWritten) {
        const std::string text = std::to_string(writes.size()) +
                                 " CMOS writes in one request failed part-way and could not be put back: the CMOS "
                                 "may be half written";
        std::lock_guard lock(m_mutex);
        Refuse(text);
        std::cerr << "tunewright: " << text << '\n';
    }
    return made;
}

bool LinuxHardware::NvramServes(std::uint8_t index) const
{
    return m_nvramFd >= 0 && index >= kNvramFirst && index <= kNvramLast;
}

// Called after PortAllowed refused the pair, so the last refusal names its owner.
void LinuxHardware::RefuseCmosByte(std::uint8_t index)
{
    // Relies on m_lastRefusal holding PortAllowed's text. For index 0x05 with rtc0 owning 0x70,
    // the result reads "CMOS byte 0x05 is not served by the nvram device and port 0x0070 belongs
    // to ...". "An nvram device" means no nvram file is open; "the nvram device" means the byte
    // lies below its range.
    char text[64];
    std::snprintf(text, sizeof text, "CMOS byte 0x%02X is not served by %s and ", index,
                  index >= kNvramFirst ? "an nvram device" : "the nvram device");
    Refuse(text + m_lastRefusal);
}

// Reading 0x70 gives the real port when it is unclaimed, otherwise the remembered index. Reading
// 0x71 follows the remembered index: nvram at offset index - 0x0E when nvram serves it, else the
// real data port when both ports are unclaimed, else a refusal.
bool LinuxHardware::ReadLowerCmos(std::uint16_t port, std::uint8_t& value)
{
    if (m_portFd < 0) return false;
    if (port == kCmosIndexPort) {
        if (PortAllowed(kCmosIndexPort)) return PreadAll(m_portFd, &value, 1, port);
        value = m_cmosIndex;
        return true;
    }
    if (NvramServes(m_cmosIndex)) return PreadAll(m_nvramFd, &value, 1, m_cmosIndex - kNvramFirst);
    if (PortAllowed(kCmosIndexPort) && PortAllowed(kCmosDataPort)) return PreadAll(m_portFd, &value, 1, port);
    RefuseCmosByte(m_cmosIndex);
    return false;
}

bool LinuxHardware::WriteLowerCmos(std::uint16_t port, std::uint8_t value)
{
    if (m_portFd < 0) return false;
    if (port == kCmosIndexPort) {
        // The index is kept even when refused, so that the data access that
        // follows is refused for the same byte rather than reaching another.
        m_cmosIndex = static_cast<std::uint8_t>(value & 0x7F);
        // An index that nvram serves is only remembered: port 0x70 is not written, and the data
        // access that follows goes to nvram. The remembered index keeps the low seven bits, while
        // a write that reaches the port sends the value unchanged; for example, 0x8E is remembered
        // as 0x0E.
        if (NvramServes(m_cmosIndex)) return true;
        if (PortAllowed(kCmosIndexPort) && PortAllowed(kCmosDataPort)) return PwriteAll(m_portFd, &value, 1, port);
        RefuseCmosByte(m_cmosIndex);
        return false;
    }
    if (NvramServes(m_cmosIndex)) return PwriteAll(m_nvramFd, &value, 1, m_cmosIndex - kNvramFirst);
    if (PortAllowed(kCmosIndexPort) && PortAllowed(kCmosDataPort)) return PwriteAll(m_portFd, &value, 1, port);
    RefuseCmosByte(m_cmosIndex);
    return false;
}

std::string LinuxHardware::PciName(std::uint32_t pciAddress)
{
    // The address packs the bus in bits 8-15, the device in bits 3-7 and the function in bits 0-2,
    // under domain 0000. For example, 0x00FB gives "0000:00:1f.3".
    char name[16];
    std::snprintf(name, sizeof name, "0000:%02x:%02x.%x", (pciAddress >> 8) & 0xFF, (pciAddress >> 3) & 0x1F,
                  pciAddress & 7);
    return name;
}

int LinuxHardware::PciFd(std::uint32_t pciAddress)
{
    // A descriptor is opened for each access and closed by the caller. It is read-write when
    // permitted, otherwise read-only, in which case writes through it fail.
    const std::string path = m_paths.pciRoot + "/" + PciName(pciAddress) + "/config";
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

bool LinuxHardware::ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width)
{
    if (pciAddress > 0xFFFF) return false;
    const int fd = PciFd(pciAddress);
    // Any open failure, not only an absent function, takes this path and reads as all 0xFF with
    // success.
    if (fd < 0) {
        std::memset(data, 0xFF, width);  // no such function: configuration reads float high
        return true;
    }
    const bool ok = PreadAll(fd, data, width, reg);
    ::close(fd);
    return ok;
}

bool LinuxHardware::WritePci(std::uint32_t pciAddress, std::uint32_t reg, const std::uint8_t* data,
                             std::uint32_t width)
{
    if (pciAddress > 0xFFFF) return false;
    const int fd = PciFd(pciAddress);
    if (fd < 0) return true;  // writes to an absent function go nowhere
    const bool ok = PwriteAll(fd, data, width, reg);
    ::close(fd);
    return ok;
}

bool LinuxHardware::ReadMemory(std::uint64_t address, std::uint8_t* data, std::uint32_t unitSize,
                               std::uint32_t unitCount)
{
    std::lock_guard lock(m_mutex);
    if (m_memFd < 0) return false;
    // The count is widened before multiplying, so unitSize * unitCount cannot wrap in 32 bits.
    return PreadAll(m_memFd, data, static_cast<std::size_t>(unitSize) * unitCount, static_cast<off_t>(address));
}

bool LinuxHardware::WriteMemory(std::uint64_t address, const std::uint8_t* data, std::uint32_t unitSize,
                                std::uint32_t unitCount)
{
    std::lock_guard lock(m_mutex);
    if (m_memFd < 0) return false;
    return PwriteAll(m_memFd, data, static_cast<std::size_t>(unitSize) * unitCount, static_cast<off_t>(address));
}

bool LinuxHardware::ReadMsr(std::uint32_t index, std::uint64_t& value)
{
    std::lock_guard lock(m_mutex);
    return m_msrFd >= 0 && PreadAll(m_msrFd, &value, sizeof value, index);
}

bool LinuxHardware::WriteMsr(std::uint32_t index, std::uint64_t value)
{
    std::lock_guard lock(m_mutex);
    return m_msrFd >= 0 && PwriteAll(m_msrFd, &value, sizeof value, index);
}

// ---------------------------------------------------------------- host

bool LinuxHostBase::NativeArchitecture(std::uint16_t& architecture)
{
#if defined(__x86_64__)
    architecture = kArchitectureAmd64;
#else
    architecture = 0;
#endif
    return true;
}

std::string LinuxHostBase::ModuleFileName()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminator, so one byte is kept free for it; a failure falls back to a
    // relative name.
    if (n <= 0) return "./tunewright";
    path[n] = '\0';
    return path;
}

bool LinuxHostBase::IsDriverFile(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name == kDriverFile32 || name == kDriverFile64;
}

bool LinuxHostBase::FindFile(const std::string& path)
{
    // The driver is part of the program; its "file" is always there.
    if (IsDriverFile(path)) return true;
    return ::access(path.c_str(), F_OK) == 0;
}

std::uint32_t LinuxHostBase::DriveType(const std::string& path)
{
    std::string folder = path;
    // Keeps the folder part of the path: "/x" becomes "/", and a path with no slash is checked as
    // given.
    if (const auto slash = folder.find_last_of('/'); slash != std::string::npos) folder.resize(slash ? slash : 1);
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return kDriveFixed;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:      // NFS
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x517BUL:      // SMB
        return kDriveRemote;
    default:
        return kDriveFixed;
    }
}

void LinuxHostBase::Fatal(const std::string& text)
{
    // Appends the load failure when there is one, so both the handler and standard error see why;
    // the process then exits, so this never returns.
    const std::string failure = LoadFailure();
    const std::string shown = failure.empty() ? text : text + "\n" + failure;
    std::cerr << "tunewright: " << shown << '\n';
    if (m_fatal) m_fatal(shown);
    std::exit(kFatalExitStatus);
}

Handle LinuxHostBase::OpenService(Handle, const std::string&)
{
    // The service manager is faked with one flag, which CreateService sets and DeleteService
    // clears; every service handle is 2.
    if (!m_serviceInstalled) {
        SetLastError(kErrorServiceDoesNotExist);
        return kNullHandle;
    }
    return 2;
}

Handle LinuxHostBase::CreateService(Handle, const std::string&, const std::string&, const std::string&,
                                      std::uint32_t)
{
    m_serviceInstalled = true;
    return 2;
}

bool LinuxHostBase::QueryStartType(Handle, std::uint32_t& startType)
{
    startType = kServiceDemandStart;
    return true;
}

bool LinuxHostBase::DeleteService(Handle)
{
    m_serviceInstalled = false;
    return true;
}

// ---------------------------------------------------------------- in-process driver

LinuxDriverHost::LinuxDriverHost(DevicePaths paths, FatalHandler fatal, std::string_view board)
    : LinuxHostBase(fatal), m_hardware(std::move(paths), board)
{
}

Handle LinuxDriverHost::Open(const std::string& devicePath)
{
    // Only the driver's device path opens. A failed hardware open keeps its reason in
    // m_openFailure and reports access denied.
    if (devicePath != kDevicePath) {
        SetLastError(kErrorFileNotFound);
        return kInvalidHandle;
    }
    std::string reason;
    if (!m_hardware.Open(reason)) {
        m_openFailure = reason;
        SetLastError(kErrorAccessDenied);
        return kInvalidHandle;
    }
    m_openFailure.clear();
    // Opens are counted and all share handle 3; each Close undoes one, and the last one closes the
    // files while the gate survives.
    ++m_openCount;
    return 3;
}

bool LinuxDriverHost::Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength,
                              void* output, std::uint32_t outputLength, std::uint32_t& bytesReturned)
{
    if (device != 3 || m_openCount == 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    std::uint32_t error = kErrorSuccess;
    // ServeRequest's error code becomes the last error even on success, so a successful request
    // clears an older error.
    const bool ok = ServeRequest(m_hardware, code, input, inputLength, output, outputLength, bytesReturned, error);
    SetLastError(error);
    return ok;
}

void LinuxDriverHost::Close(Handle device)
{
    if (device == 3 && m_openCount > 0 && --m_openCount == 0) m_hardware.CloseAll();
}

}  // namespace platform::driver::linux_backend
