// The driver in its own process: the device channel through a real helper
// process (its test mode, on a simulated machine) against the same machine
// served in this process; the helper's lifetime, its instance lock, and what a
// start that fails says.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "machine/MachineSelection.h"
#include "platform/driver/Channel.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/linux/HelperDriverHost.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "support/ScopedEnv.h"
#include "support/LeBytes.h"
#include "support/OtherUser.h"
#include "support/TempFolder.h"

using namespace platform::driver;
using platform::driver::channel::HelloStatus;
using platform::driver::linux_backend::HelperDriverHost;
using platform::driver::linux_backend::HelperLaunch;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr char kBoard[] = "QB5136";

HelperLaunch SimulatedLaunch(const std::string& board, const std::string& lockFolder = {})
{
    HelperLaunch launch{TUNEWRIGHT_DRIVER_HELPER, {"--simulate", board}, true};
    if (!lockFolder.empty()) launch.arguments.insert(launch.arguments.end(), {"--lock-folder", lockFolder});
    return launch;
}

struct Request {
    const char* name;
    std::uint32_t code;
    std::vector<std::uint8_t> input;
    std::uint32_t inputLength;
    std::uint32_t outputLength;
    bool noInput = false;
    bool noOutput = false;
};

struct Outcome {
    bool ok = false;
    std::uint32_t error = 0;
    std::uint32_t returned = 0;
    std::vector<std::uint8_t> output;
    bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& o)
{
    std::ostringstream text;
    text << (o.ok ? "ok" : "failed") << " error " << o.error << " returned " << o.returned << " output";
    for (std::uint8_t byte : o.output) text << ' ' << std::hex << int(byte);
    return text.str();
}

Outcome Send(DeviceChannel& channel, Handle device, const Request& r)
{
    std::vector<std::uint8_t> input = r.input;
    input.resize(std::max<std::size_t>(input.size(), 32) + r.inputLength, 0x5A);
    // Bytes the request does not write must come back as the caller left them.
    std::vector<std::uint8_t> output(std::max<std::uint32_t>(r.outputLength, 32), 0xA5);
    Outcome o;
    SetLastError(0xDEAD);
    o.ok = channel.Control(device, r.code, r.noInput ? nullptr : input.data(), r.inputLength,
                           r.noOutput ? nullptr : output.data(), r.outputLength, o.returned);
    o.error = GetLastError();
    o.output = output;
    return o;
}

// Every control request, well formed and malformed, in an order that changes
// the machine (so that later reads see what earlier writes did).
std::vector<Request> Requests()
{
    return {
        {"client count", IOCTL_GET_REFCOUNT, {}, 0, 4},
        {"CMOS index 0x0E", IOCTL_WRITE_IO_PORT_BYTE, {0x70, 0, 0, 0, 0x0E}, 5, 0, false, true},
        {"CMOS data 0x5C", IOCTL_WRITE_IO_PORT_BYTE, {0x71, 0, 0, 0, 0x5C}, 5, 0, false, true},
        {"CMOS index 0x0E again", IOCTL_WRITE_IO_PORT_BYTE, {0x70, 0, 0, 0, 0x0E}, 5, 0, false, true},
        {"CMOS data read", IOCTL_READ_IO_PORT_BYTE, {0x71, 0}, 2, 2},
        // A group of port writes, the port write's layout repeated: carried
        // out whole, or refused whole when one write is not served.
        {"CMOS 0x40 and 0x0E in one request", 0xC350A0DC,
         {0x70, 0, 0, 0, 0x40, 0x71, 0, 0, 0, 0x3A, 0x70, 0, 0, 0, 0x0E, 0x71, 0, 0, 0, 0x5C}, 20, 0, false, true},
        {"CMOS 0x40 with a Super I/O key in one request", 0xC350A0DC,
         {0x70, 0, 0, 0, 0x40, 0x71, 0, 0, 0, 0x11, 0x4E, 0, 0, 0, 0x87}, 15, 0, false, true},
        {"CMOS data read after the groups", IOCTL_READ_IO_PORT_BYTE, {0x71, 0}, 2, 2},
        {"group of a write and a half", 0xC350A0DC, {0x70, 0, 0, 0, 0x40, 0x71, 0}, 7, 0, false, true},
        {"pci read 0:0.0 vendor", IOCTL_READ_PCI_CONFIG, Le({0, 0}), 8, 2},
        {"pci read 0:0.0 revision", IOCTL_READ_PCI_CONFIG, Le({0, 0x08}), 8, 4},
        {"pci read absent function byte", IOCTL_READ_PCI_CONFIG, Le({0x09, 0x20}), 8, 1},
        // The AMD northbridge's PSI byte, which this Intel board's code never writes.
        {"pci write absent function", IOCTL_WRITE_PCI_CONFIG, Le({0xC3, 0xA0, 0xFF34}), 12, 2},
        {"pci read absent function back", IOCTL_READ_PCI_CONFIG, Le({0xC3, 0xA0}), 8, 4},
        {"memory read BIOS", IOCTL_READ_MEMORY, Le({0xF0000, 0, 1, 64}), 16, 64},
        {"memory read words", IOCTL_READ_MEMORY, Le({0xF0010, 0, 2, 8}), 16, 16},
        {"msr read 0x198", IOCTL_READ_MSR, Le({0x198}), 4, 8},
        {"msr write 0x199 (the i5-750's ratio, bits 7:0)", IOCTL_WRITE_MSR, Le({0x199, 0x1E, 0}), 12, 4},
        {"msr read back 0x199", IOCTL_READ_MSR, Le({0x199}), 4, 8},
        // Outside the driver's access list: refused with access denied, and
        // told as a protocol violation.
        {"port read of nothing", IOCTL_READ_IO_PORT_BYTE, {0x34, 0x12}, 2, 2},
        {"pci write", IOCTL_WRITE_PCI_CONFIG, Le({0xFB, 0x40, 0x1234}), 12, 2},
        {"pci read back", IOCTL_READ_PCI_CONFIG, Le({0xFB, 0x40}), 8, 4},
        {"memory write", IOCTL_WRITE_MEMORY, Le({0x1000, 0, 1, 4, 0x44332211}), 20, 4},
        {"memory read back", IOCTL_READ_MEMORY, Le({0x1000, 0, 1, 4}), 16, 4},
        {"msr read of nothing", IOCTL_READ_MSR, Le({0xDEAD}), 4, 8},
        // Malformed: the driver refuses them and nothing reaches the chips.
        {"client count with input", IOCTL_GET_REFCOUNT, {1}, 1, 4},
        {"client count short output", IOCTL_GET_REFCOUNT, {}, 0, 2},
        {"client count without output", IOCTL_GET_REFCOUNT, {}, 0, 4, false, true},
        {"port read 4-byte input", IOCTL_READ_IO_PORT_BYTE, {0x71, 0, 0, 0}, 4, 2},
        {"port read 1-byte output", IOCTL_READ_IO_PORT_BYTE, {0x71, 0}, 2, 1},
        {"port read without input", IOCTL_READ_IO_PORT_BYTE, {}, 2, 2, true},
        {"port write 4-byte input", IOCTL_WRITE_IO_PORT_BYTE, {0x70, 0, 0, 0}, 4, 0, false, true},
        {"port write beyond 0xFFFF", IOCTL_WRITE_IO_PORT_BYTE, {0x70, 0, 1, 0, 0x0E}, 5, 0, false, true},
        {"pci read width 3", IOCTL_READ_PCI_CONFIG, Le({0, 0}), 8, 3},
        {"pci read short input", IOCTL_READ_PCI_CONFIG, Le({0}), 4, 4},
        {"pci read without output", IOCTL_READ_PCI_CONFIG, Le({0, 0}), 8, 4, false, true},
        {"pci write short input", IOCTL_WRITE_PCI_CONFIG, Le({0xFB, 0x40}), 8, 4},
        {"memory read length mismatch", IOCTL_READ_MEMORY, Le({0xF0000, 0, 1, 4}), 16, 8},
        {"memory read no units", IOCTL_READ_MEMORY, Le({0xF0000, 0, 1, 0}), 16, 0},
        {"memory read width 8", IOCTL_READ_MEMORY, Le({0xF0000, 0, 8, 1}), 16, 8},
        {"memory write short input", IOCTL_WRITE_MEMORY, Le({0x1000, 0, 1, 4}), 16, 4},
        {"memory write of eight bytes", IOCTL_WRITE_MEMORY, Le({0x1000, 0, 1, 8, 0}), 20, 8},
        {"msr read short output", IOCTL_READ_MSR, Le({0x198}), 4, 4},
        {"msr write short input", IOCTL_WRITE_MSR, Le({0x199, 0}), 8, 4},
        {"msr write without input", IOCTL_WRITE_MSR, {}, 12, 4, true},
        {"unknown code", 0xC3502000, {}, 0, 0},
        {"larger than the channel carries", IOCTL_READ_PCI_CONFIG, Le({0, 0}), channel::kMaxTransfer + 1, 4},
        // The chips are as the well-formed requests left them.
        {"CMOS data read after", IOCTL_READ_IO_PORT_BYTE, {0x71, 0}, 2, 2},
        {"client count after", IOCTL_GET_REFCOUNT, {}, 0, 4},
    };
}

// The same board in this process and in the helper: every request gets the
// same answer, byte for byte (success, last error, bytes returned, the whole
// output buffer).
TEST(DriverHelper, EveryRequestIsAnsweredByteForByteAsInProcess)
{
    sim::Machine local;
    ASSERT_TRUE(sim::BuildProfile(kBoard, "", local));
    sim::SimDriverHost inProcess(local, sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    HelperDriverHost helper(SimulatedLaunch(kBoard));
    const Handle near = inProcess.Open(kDevicePath);
    const Handle far = helper.Open(kDevicePath);
    ASSERT_NE(far, kInvalidHandle) << helper.LoadFailure();

    int served = 0;
    int denied = 0;
    for (const Request& r : Requests()) {
        SCOPED_TRACE(r.name);
        const Outcome expected = Send(inProcess, near, r);
        const Outcome got = Send(helper, far, r);
        EXPECT_EQ(got, expected) << "helper: " << Describe(got) << "\nin-process: " << Describe(expected);
        served += got.ok;
        denied += got.error == kErrorAccessDenied;
    }
    EXPECT_GE(served, 12) << "the well-formed requests reach the machine";
    EXPECT_EQ(denied, 8) << "the requests outside the access list, or the board's writes, are denied";
    // Typed: one client, and what was written to CMOS 0x0E reads back.
    const Outcome count = Send(helper, far, {"", IOCTL_GET_REFCOUNT, {}, 0, 4});
    EXPECT_EQ(std::vector<std::uint8_t>(count.output.begin(), count.output.begin() + 4),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));
    const Outcome cmos = Send(helper, far, {"", IOCTL_READ_IO_PORT_BYTE, {0x71, 0}, 2, 2});
    EXPECT_TRUE(cmos.ok);
    EXPECT_EQ(cmos.output[0], 0x5C);
    helper.Stop();
    const std::string outside = " is outside the driver's access list";
    const std::string violation = "tunewright-driver: protocol violation: ";
    EXPECT_EQ(helper.HelperMessages(), (std::vector<std::string>{
                                           violation + "port write 0x004E" + outside +
                                               ": only the CMOS pairs (0x70-0x73) are written in a group",
                                           violation + "PCI write 00:18.3 register 0xA0 (2 bytes)" + outside +
                                               ": PCI 00:18.3 register, which the code of QB5136@1.0 never writes",
                                           violation + "port read 0x1234" + outside,
                                           violation + "PCI write 00:1f.3 register 0x40 (2 bytes)" + outside,
                                           violation + "PCI read 00:1f.3 register 0x40 (4 bytes)" + outside,
                                           violation + "memory write 0x00001000 (4 bytes)" + outside,
                                           violation + "memory read 0x00001000 (4 bytes)" + outside,
                                           violation + "MSR read 0xDEAD" + outside,
                                       }))
        << "no other protocol violation";
}

// Whether process pid has ended (reaped here: this test is its subreaper).
bool EndsWithin(pid_t pid, Clock::duration timeout, int& status)
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// A program that goes away, however it goes (killed here), takes its helper
// with it: the helper ends at the end of its channel; no orphan stays.
TEST(DriverHelper, EndsWhenItsClientGoesAway)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t client = ::fork();
    if (client == 0) {
        ::close(pipeFds[0]);
        HelperDriverHost host(SimulatedLaunch(kBoard));
        const pid_t helperPid = host.Open(kDevicePath) != kInvalidHandle ? host.HelperPid() : -1;
        [[maybe_unused]] auto written = ::write(pipeFds[1], &helperPid, sizeof helperPid);
        ::raise(SIGKILL);
    }
    ::close(pipeFds[1]);
    pid_t helperPid = -1;
    ASSERT_EQ(::read(pipeFds[0], &helperPid, sizeof helperPid), static_cast<ssize_t>(sizeof helperPid));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    EXPECT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(helperPid, 0);
    ASSERT_TRUE(EndsWithin(helperPid, 10s, status)) << "the helper outlived its client";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Whether process pid is gone: ended and waited for (reaped), no zombie.
bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Whether process pid has ended (a zombie not yet waited for, or gone): its
// end of the channel is closed.
bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

// A helper that ends while the program runs, or stops answering (stopped
// while it serves): the request that finds it so fails (one left unanswered
// once the program's own bound has passed, not before) and so does every one
// after it at once (no write is reported as landed), the channel counts as
// lost from then on, and the program is told once. The host's stop ends the
// helper given up on and waits for it: none is left behind. A request the
// helper had in hand (sent whole, never answered) may have been carried out
// and is told apart from one that never reached it.
TEST(DriverHelper, AHelperThatDiesOrStopsAnsweringFailsEveryRequestAndIsToldOnce)
{
    struct Case {
        int signal;
        Clock::duration waited;  // at least, by the request that finds it so
        const char* how;
        std::uint32_t error;     // that request's error
    };
    const Case cases[] = {
        // Ended before the request: it never reached the helper.
        {SIGKILL, 0s, "the driver helper died (signal 9, Killed)", kErrorGenFailure},
        // The program's own bound, five seconds; the request was in its hands.
        {SIGSTOP, 5s, "the driver helper stopped answering", kErrorNoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::strsignal(c.signal));
        HelperDriverHost host(SimulatedLaunch(kBoard));
        std::vector<std::string> told;
        host.SetLostHandler([&](const std::string& text) { told.push_back(text); });
        HardwareIo io(host.Platform());
        ASSERT_TRUE(io.IsLoaded()) << host.LoadFailure();
        ASSERT_TRUE(io.TryWritePortByte(0x70, 0x0E));
        const pid_t helperPid = host.HelperPid();
        ASSERT_EQ(::kill(helperPid, c.signal), 0);
        if (c.signal == SIGKILL) {
            const auto deadline = Clock::now() + 30s;
            while (!Ended(helperPid) && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        }
        EXPECT_FALSE(host.Lost()) << "not until a request finds it so";
        auto start = Clock::now();
        const std::uint64_t unanswered = hw::UnansweredChipRequests();
        EXPECT_FALSE(io.TryWritePortByte(0x71, 0x5C));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(hw::UnansweredChipRequests() - unanswered, c.error == kErrorNoAnswer ? 1u : 0u);
        const auto waited = Clock::now() - start;
        EXPECT_GE(waited, c.waited);
        EXPECT_LT(waited, c.waited + 2s);
        // Lost by the time the request that found it returns.
        EXPECT_TRUE(host.Lost());
        start = Clock::now();
        std::uint8_t value = 0xEE;
        EXPECT_FALSE(io.TryReadPortByte(0x71, value));
        EXPECT_EQ(value, 0);
        EXPECT_EQ(GetLastError(), kErrorGenFailure) << "a request after the loss never reached the helper";
        std::uint32_t low = 0, high = 0;
        EXPECT_FALSE(io.WriteMsr(0x199, 0x0A1E, 0));
        EXPECT_FALSE(io.ReadMsr(0x198, &low, &high));
        std::uint8_t bytes[4] = {1, 2, 3, 4};
        EXPECT_FALSE(io.WritePhysicalMemory(0x1000, bytes, 4, 1));
        EXPECT_EQ(io.GetRefCount(), 0u);
        EXPECT_LT(Clock::now() - start, 1s) << "a later request waited for the helper";
        host.Stop();
        EXPECT_TRUE(Gone(helperPid)) << "the helper given up on was left behind";
        ASSERT_EQ(told.size(), 1u);
        // The helper's first words, if any, follow how it ended.
        EXPECT_EQ(told[0].rfind("The driver has stopped (" + std::string(c.how), 0), 0u) << told[0];
        EXPECT_NE(told[0].find("nothing can be read from or written to the hardware any more."), std::string::npos);
    }
}

// The inode of a file, and the processes /proc/locks says hold a lock on it.
std::vector<pid_t> LockHolders(const std::string& path)
{
    struct stat info {};
    std::vector<pid_t> holders;
    if (::stat(path.c_str(), &info) != 0) return holders;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:2a:5678 0 EOF"
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        pid_t pid = 0;
        if (!(fields >> number >> kind >> mode >> access >> pid >> device)) continue;
        const auto colon = device.rfind(':');
        if (colon != std::string::npos && std::stoull(device.substr(colon + 1)) == info.st_ino) holders.push_back(pid);
    }
    return holders;
}

// Only the helper takes the instance lock of its chips, root's alone: a second
// helper on the same chips is told another instance runs, and the lock goes
// with the helper.
TEST(DriverHelper, OnlyTheHelperTakesTheInstanceLock)
{
    TempFolder folder;
    const std::string lock = folder.File("Tunewright.lock");
    {
        HelperDriverHost first(SimulatedLaunch(kBoard, folder.Path()));
        std::string detail;
        ASSERT_EQ(machine::DriverLockResult(first, detail), platform::process::SingleInstance::Result::First)
            << first.LoadFailure();
        EXPECT_EQ(LockHolders(lock), std::vector<pid_t>{first.HelperPid()});
        struct stat info {};
        ASSERT_EQ(::stat(lock.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);

        HelperDriverHost second(SimulatedLaunch("QB5110", folder.Path()));
        EXPECT_EQ(machine::DriverLockResult(second, detail), platform::process::SingleInstance::Result::AlreadyRunning);
        EXPECT_EQ(second.Status(), HelloStatus::AlreadyRunning);
        EXPECT_EQ(second.Open(kDevicePath), kInvalidHandle) << "a refused helper serves nothing";
    }
    // The helpers end at the end of their channels; on a loaded machine an
    // instrumented helper's exit can outlast the host's own wait, so the lock
    // is given the time the exit takes.
    const auto deadline = Clock::now() + 60s;
    while (!LockHolders(lock).empty() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(LockHolders(lock), std::vector<pid_t>{});
    HelperDriverHost next(SimulatedLaunch(kBoard, folder.Path()));
    EXPECT_TRUE(next.Start()) << next.LoadFailure();

    // A lock the helper cannot take says where and why.
    TempFolder shared;
    ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);
    HelperDriverHost refused(SimulatedLaunch(kBoard, shared.Path()));
    std::string detail;
    EXPECT_EQ(machine::DriverLockResult(refused, detail), platform::process::SingleInstance::Result::CannotCreate);
    EXPECT_EQ(detail, shared.Path() + " is writable by others (mode 1777)");
}

// The issue of a stopped helper, as the program meets it: the helper is
// stopped with a write waiting in its channel; the program gives the write up
// after its bound (a failed write, the helper lost and told once) and closes
// its end. Stopped and left so, the helper keeps its chips' lock: another start
// is told another instance runs. Once it runs again it ends at once, without
// carrying the write out, and the chips are free for the next start.
TEST(DriverHelper, AStoppedHelperNeverCarriesOutAWriteItsProgramGaveUpOn)
{
    const struct {
        const char* name;
        std::uint16_t port;
        std::uint8_t value;
        const char* request;
    } cases[] = {
        {"CMOS index 0x72 <- 0x55", 0x72, 0x55, "port write 0x0072"},
        {"Super I/O key 0x4E <- 0x87", 0x4E, 0x87, "port write 0x004E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        HelperDriverHost host(SimulatedLaunch(kBoard, folder.Path()));
        std::vector<std::string> told;
        host.SetLostHandler([&](const std::string& text) { told.push_back(text); });
        HardwareIo io(host.Platform());
        ASSERT_TRUE(io.IsLoaded()) << host.LoadFailure();
        // Only the write given up on waits the shorter time.
        host.SetAnswerBound(500ms);
        const pid_t helperPid = host.HelperPid();
        ASSERT_EQ(::kill(helperPid, SIGSTOP), 0);
        EXPECT_FALSE(io.TryWritePortByte(c.port, c.value)) << "the write counts as failed";
        EXPECT_TRUE(host.Lost());
        EXPECT_EQ(told.size(), 1u);

        {
            HelperDriverHost second(SimulatedLaunch(kBoard, folder.Path()));
            std::string detail;
            EXPECT_EQ(machine::DriverLockResult(second, detail),
                      platform::process::SingleInstance::Result::AlreadyRunning);
        }

        ASSERT_EQ(::kill(helperPid, SIGCONT), 0);
        const auto deadline = Clock::now() + 30s;
        while ((host.HelperMessages().empty() || !LockHolders(folder.File("Tunewright.lock")).empty()) &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(host.HelperMessages(),
                  (std::vector<std::string>{"tunewright-driver: the program no longer waits for its request (" +
                                            std::string(c.request) + "): not carried out"}));
        EXPECT_EQ(LockHolders(folder.File("Tunewright.lock")), std::vector<pid_t>{}) << "the helper runs on";
        HelperDriverHost next(SimulatedLaunch(kBoard, folder.Path()));
        EXPECT_TRUE(next.Start()) << next.LoadFailure();
    }
}

// Two threads' requests that find the helper gone together both fail, each
// returning with the helper counted lost, and the loss is told once. Each
// request that has found the loss is held there until the other has found it
// too (or has returned without finding it), so that neither is told or
// counted before both have found it.
TEST(DriverHelper, ALostHelperIsToldOnceWhenTwoRequestsFindItSoAtOnce)
{
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(::strsignal(signal));
        HelperDriverHost host(SimulatedLaunch(kBoard));
        std::mutex mutex;
        std::condition_variable changed;
        int told = 0;
        int found = 0;
        int returnedCount = 0;
        host.SetLostHandler([&](const std::string&) {
            std::lock_guard lock(mutex);
            ++told;
        });
        host.SetOnLossFound([&] {
            std::unique_lock lock(mutex);
            ++found;
            changed.notify_all();
            changed.wait(lock, [&] { return found + returnedCount >= 2; });
        });
        const Handle device = host.Open(kDevicePath);
        ASSERT_NE(device, kInvalidHandle) << host.LoadFailure();
        host.SetAnswerBound(500ms);
        ASSERT_EQ(::kill(host.HelperPid(), signal), 0);
        std::latch together(2);
        bool served[2] = {true, true};
        std::uint32_t errors[2] = {};
        bool lostOnReturn[2] = {};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                const std::uint8_t input[5] = {0x70, 0, 0, 0, static_cast<std::uint8_t>(0x0E + i)};
                std::uint32_t returned = 0;
                together.arrive_and_wait();
                served[i] = host.Control(device, IOCTL_WRITE_IO_PORT_BYTE, input, sizeof input, nullptr, 0, returned);
                errors[i] = GetLastError();
                lostOnReturn[i] = host.Lost();
                std::lock_guard lock(mutex);
                ++returnedCount;
                changed.notify_all();
            });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(found, 2) << "a request failed without finding the loss";
        int unanswered = 0;
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(served[i]);
            // Refused, or (one at most) in the helper's hands when it went.
            EXPECT_TRUE(errors[i] == kErrorGenFailure || errors[i] == kErrorNoAnswer) << errors[i];
            unanswered += errors[i] == kErrorNoAnswer;
            EXPECT_TRUE(lostOnReturn[i]) << "a failed request returned before the helper counted as lost";
        }
        // The stopped helper had the first request in hand; the other found
        // the channel closed. A killed one may have gone before either came.
        if (signal == SIGSTOP) {
            EXPECT_EQ(unanswered, 1);
        } else {
            EXPECT_LE(unanswered, 1);
        }
        host.Stop();
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(Gone(host.HelperPid())) << "the helper given up on was left behind";
    }
}

// A script on a private PATH.
void Script(const TempFolder& folder, const std::string& name, const std::string& body)
{
    folder.Write(name, "#!/bin/sh\n" + body);
    ASSERT_EQ(::chmod(folder.File(name).c_str(), 0755), 0);
}

// A start that fails says why (the second line of "Driver can't Load !"):
// without pkexec, a cancelled or refused authentication, a helper that dies.
TEST(DriverHelper, AStartThatFailsSaysWhy)
{
    struct Case {
        const char* name;
        bool asRoot;
        const char* pkexec;  // the body of a pkexec script on PATH; nullptr: none
        const char* helper;  // the body of a helper script; nullptr: the real helper
        const char* reason;
    };
    const Case cases[] = {
        {"no pkexec", false, nullptr, nullptr,
         "pkexec was not found: it starts the driver helper as root (install polkit's pkexec, or start Tunewright as "
         "root)"},
        {"authentication dismissed", false, "exit 126\n", nullptr, "the authentication was cancelled"},
        {"not authorised", false,
         "echo 'Error executing command as another user: Not authorized' >&2\necho >&2\n"
         "echo 'This incident has been reported.' >&2\nexit 127\n",
         nullptr,
         "the authentication was refused, or no authentication agent could ask for it (pkexec): Error executing "
         "command as another user: Not authorized"},
        {"no agent", false, "echo 'Error executing command as another user: No authentication agent found.' >&2\nexit 127\n",
         nullptr,
         "the authentication was refused, or no authentication agent could ask for it (pkexec): Error executing "
         "command as another user: No authentication agent found."},
        {"helper ends at once", true, nullptr, "echo 'cannot open /dev/port' >&2\nexit 3\n",
         "the driver helper ended with status 3: cannot open /dev/port"},
        {"helper dies", true, nullptr, "kill -9 $$\n", "the driver helper died (signal 9, Killed)"},
        {"through pkexec, the helper dies", false, "shift 0\nexec \"$@\"\n", "kill -9 $$\n",
         "the driver helper died (signal 9, Killed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder bin;
        if (c.pkexec) Script(bin, "pkexec", c.pkexec);
        if (c.helper) Script(bin, "helper", c.helper);
        ScopedEnv path("PATH", bin.Path().c_str());
        HelperLaunch launch{c.helper ? bin.File("helper") : TUNEWRIGHT_DRIVER_HELPER, {}, c.asRoot};
        HelperDriverHost host(launch);
        EXPECT_FALSE(host.Start());
        EXPECT_EQ(host.LoadFailure(), c.reason);
        EXPECT_EQ(host.Open(kDevicePath), kInvalidHandle);
        EXPECT_FALSE(host.Start()) << "asked once per run";
    }
    // The real hardware needs root: the helper refuses to serve without it.
    // (Root's helper opens the real files: this computer has no /dev/port.)
}

// Start-up waits for the helper's hello within the hello bound where no
// password is asked (root starts the helper itself), and for the rest of a
// hello within the bound once its first bytes came; through pkexec the first
// bytes wait for the user's password as long as it takes. A helper that does
// not say its hello in time is a start that fails: given up, it is ended
// (stopped too) and waited for before the start returns. A shorter bound for
// the answers leaves the hello the program's own.
TEST(DriverHelper, AHelloComesWithinTheBoundUnlessAPasswordIsAsked)
{
    const std::string real = TUNEWRIGHT_DRIVER_HELPER;
    const std::string halfHello = "printf TWDH >&0\nexec /bin/sleep 60\n";
    struct Case {
        const char* name;
        bool asRoot;
        const char* pkexec;  // the body of a pkexec script on PATH; nullptr: none
        std::string helper;  // the body of a helper script; empty: the real helper
        std::optional<std::chrono::milliseconds> bound;  // the launch's hello bound; none: the program's own
        Clock::duration waited;                           // at least
        const char* reason;                               // nullptr: it serves
        std::optional<std::chrono::milliseconds> answers = std::nullopt;  // a shorter bound for the answers
    };
    const Case cases[] = {
        {"root's helper stopped before its hello", true, nullptr, "kill -STOP $$\nexec " + real + " \"$@\"\n",
         std::nullopt, 5s, "the driver helper stopped answering: no hello within 5 s"},
        {"root's helper sends half a hello", true, nullptr, halfHello, 1000ms, 1s,
         "the driver helper stopped answering: no hello within 1 s"},
        {"through pkexec, the helper sends half a hello", false, "exec \"$@\"\n", halfHello, 1000ms, 1s,
         "the driver helper stopped answering: no hello within 1 s"},
        {"through pkexec, the password takes longer than the bound", false, "/bin/sleep 2\nexec \"$@\"\n", "",
         1000ms, 2s, nullptr},
        {"root's helper stopped before its hello, the answers' bound shortened", true, nullptr,
         "kill -STOP $$\nexec " + real + " \"$@\"\n", std::nullopt, 5s,
         "the driver helper stopped answering: no hello within 5 s", 1000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder bin;
        if (c.pkexec) Script(bin, "pkexec", c.pkexec);
        if (!c.helper.empty()) Script(bin, "helper", c.helper);
        ScopedEnv path("PATH", bin.Path().c_str());
        HelperLaunch launch{c.helper.empty() ? real : bin.File("helper"), {"--simulate", kBoard}, c.asRoot};
        if (c.bound) launch.helloBound = *c.bound;
        HelperDriverHost host(launch);
        if (c.answers) host.SetAnswerBound(*c.answers);
        const auto start = Clock::now();
        const bool serves = host.Start();
        const auto waited = Clock::now() - start;
        EXPECT_GE(waited, c.waited);
        // A start that fails is not waited for beyond its bound (and the
        // helper's end); one that serves takes what the helper's start takes.
        if (c.reason) {
            EXPECT_LT(waited, c.waited + 2s);
        }
        EXPECT_EQ(serves, c.reason == nullptr) << host.LoadFailure();
        EXPECT_EQ(host.LoadFailure(), c.reason ? c.reason : "");
        if (c.reason) {
            EXPECT_TRUE(Gone(host.HelperPid())) << "the helper given up on was left behind";
        }
    }
}

// How a helper started with arguments ended: its hello and its exit status.
struct HelperEnd {
    HelloStatus status = HelloStatus::Ready;
    std::string detail;
    int exitStatus = -1;
};

// asUser: the helper (a copy that user may run) runs as that user (and group)
// instead of this one's.
HelperEnd RunHelper(const std::vector<std::string>& arguments, const std::string& helper = TUNEWRIGHT_DRIVER_HELPER,
                    const std::optional<uid_t>& asUser = std::nullopt)
{
    HelperEnd end;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return end;
    std::vector<char*> argv{const_cast<char*>(helper.c_str())};
    for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asUser && !BecomeUser(*asUser, *asUser)) ::_exit(126);
        ::dup2(ends[1], STDIN_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    if (!channel::ReceiveHello(ends[0], end.status, end.detail)) end.detail = "(no hello)";
    ::close(ends[0]);  // a helper that serves ends here
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
    return end;
}

// Arguments the helper cannot serve are refused with a message and status 2,
// as the window refuses a malformed machine variable; a test mode that names no
// machine never means the real hardware.
TEST(DriverHelper, RefusesMalformedArgumentsWithAMessage)
{
    const std::string longVersion(70000, 'x');
    const struct {
        std::vector<std::string> arguments;
        const char* detail;
    } cases[] = {
        {{"--simulate", ""}, "--simulate names no machine"},
        {{"--simulate", "QB5136", "--simulate", "QB5110"}, "--simulate is given twice"},
        {{"--simulate", "QB5136", "--lock-folder", "locks"}, "--lock-folder \"locks\" is not an absolute folder"},
        {{"--simulate", "QB5136", "--lock-folder", "./locks"}, "--lock-folder \"./locks\" is not an absolute folder"},
        {{"--simulate", "QB5136", "--lock-folder", "/tmp/a", "--lock-folder", "/tmp/b"},
         "--lock-folder is given twice"},
        {{"--lock-folder", "/tmp/a"}, "--lock-folder is for the test mode only"},
        {{"--simulate", "QB5136@" + longVersion},
         "the board version text is 70000 bytes long; a simulated QB5136 takes one of at most 65528 bytes"},
        {{"--simulate"}, "unknown argument \"--simulate\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        const HelperEnd end = RunHelper(c.arguments);
        EXPECT_EQ(end.status, HelloStatus::Refused);
        EXPECT_EQ(end.detail, c.detail);
        EXPECT_EQ(end.exitStatus, 2);
    }
    // The longest version text the chips' state holds is no error of the arguments.
    const HelperEnd longest = RunHelper({"--simulate", "QB5136@" + std::string(65528, 'x')});
    EXPECT_EQ(longest.detail.find("bytes long"), std::string::npos) << longest.detail.substr(0, 200);
}

// pkexec gives root to whoever its policy admits: the helper it starts
// refuses its test mode (which would make and lock a file in a folder its
// caller names), however the test mode is asked for, and touches nothing.
// pkexec says who called it in PKEXEC_UID.
TEST(DriverHelper, RefusesItsTestModeThroughPkexec)
{
    TempFolder folder;
    const std::string refused = "the test mode is not served through pkexec";
    {
        ScopedEnv caller("PKEXEC_UID", "1000");
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--simulate", kBoard},
              std::vector<std::string>{"--simulate", std::string(kBoard) + "@2.0", "--lock-folder", folder.File("locks")}}) {
            SCOPED_TRACE(arguments.size());
            const HelperEnd end = RunHelper(arguments);
            EXPECT_EQ(end.status, HelloStatus::Refused);
            EXPECT_EQ(end.detail, refused);
            EXPECT_EQ(end.exitStatus, 2);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "a folder made or a lock taken";

    // As the program meets it: pkexec (here a stand-in that says who called
    // it, as pkexec does) starts the helper in its test mode.
    TempFolder bin;
    Script(bin, "pkexec", "PKEXEC_UID=$(id -u) exec \"$@\"\n");
    ScopedEnv path("PATH", (bin.Path() + ":/usr/bin:/bin").c_str());
    HelperDriverHost host(HelperLaunch{TUNEWRIGHT_DRIVER_HELPER, {"--simulate", kBoard}, false});
    EXPECT_FALSE(host.Start());
    EXPECT_EQ(host.LoadFailure(), refused);
}

// The test mode's lock is its caller's, wherever the folder rule lets that
// user keep it: a user who is not root takes it in a folder of his own (made
// when missing), and is refused one that others may write, with the rule's
// reason. The real hardware's lock stays root's.
TEST(DriverHelper, TheTestModesLockIsTakenByAUserInAFolderOfHisOwn)
{
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();  // root's tests run it as nobody
    const std::optional<uid_t> as = ::geteuid() == 0 ? std::optional<uid_t>(user) : std::nullopt;
    std::optional<ProgramCopy> copy;
    if (as) {
        copy.emplace(TUNEWRIGHT_DRIVER_HELPER, user, user);
        ASSERT_EQ(copy->Error(), "");
    }
    const std::string helper = copy ? copy->Program() : TUNEWRIGHT_DRIVER_HELPER;
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string own = folder.File("own");
    const std::string open = folder.File("open");
    for (const std::string& made : {own, open}) {
        ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
        ASSERT_EQ(::chown(made.c_str(), user, user), 0);
    }
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        HelloStatus status;
        std::string detail;
        int exitStatus;
        std::string lock;  // the lock file the helper leaves, "" none
    } cases[] = {
        {"a folder of his own", {"--simulate", kBoard, "--lock-folder", own}, HelloStatus::Ready, "", 0,
         own + "/Tunewright.lock"},
        {"a missing folder in it", {"--simulate", kBoard, "--lock-folder", own + "/run"}, HelloStatus::Ready, "", 0,
         own + "/run/Tunewright.lock"},
        {"a folder others may write", {"--simulate", kBoard, "--lock-folder", open}, HelloStatus::LockFailed,
         open + " is writable by others (mode 0777)", 1, ""},
        {"the real hardware", {}, HelloStatus::HardwareFailed, "the driver helper needs root to reach the hardware", 1,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HelperEnd end = RunHelper(c.arguments, helper, as);
        EXPECT_EQ(end.status, c.status);
        EXPECT_EQ(end.detail, c.detail);
        EXPECT_EQ(end.exitStatus, c.exitStatus);
        if (c.lock.empty()) continue;
        struct stat info {};
        ASSERT_EQ(::lstat(c.lock.c_str(), &info), 0) << "no lock file";
        EXPECT_EQ(info.st_uid, user);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        ASSERT_EQ(::stat(c.lock.substr(0, c.lock.rfind('/')).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, user);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(open)) << "nothing made in a refused folder";
}

// Root's helper leads a process group of its own, so that what a terminal
// sends the program's job (an interrupt, a stop, a hang-up) reaches the
// program and never the helper amid a request; pkexec (here a stand-in that
// starts the helper as it is) stays in the program's group, where it may ask
// for the password on the terminal.
TEST(DriverHelper, RootsHelperLeadsAProcessGroupOfItsOwn)
{
    TempFolder bin;
    Script(bin, "pkexec", "exec \"$@\"\n");
    ScopedEnv path("PATH", bin.Path().c_str());
    for (const bool asRoot : {true, false}) {
        SCOPED_TRACE(asRoot ? "root's helper" : "through pkexec");
        HelperDriverHost host(HelperLaunch{TUNEWRIGHT_DRIVER_HELPER, {"--simulate", kBoard}, asRoot});
        ASSERT_TRUE(host.Start()) << host.LoadFailure();
        const pid_t pid = host.HelperPid();
        EXPECT_EQ(::getpgid(pid), asRoot ? pid : ::getpgrp());
    }
}

// A helper stopped when the run ends (by a signal meant for it, or a
// debugger) is let run before the program waits for it: it meets its closed
// channel and ends by itself, at once, rather than being killed once the
// wait's bound has passed (or, made root by pkexec and so out of the
// program's reach, staying stopped with its chips' lock).
TEST(DriverHelper, AHelperStoppedAtTheRunsEndIsLetRunAndEndsByItself)
{
    TempFolder bin;
    Script(bin, "pkexec", "exec \"$@\"\n");
    ScopedEnv path("PATH", bin.Path().c_str());
    constexpr auto kBound = 30s;
    for (const bool asRoot : {true, false}) {
        SCOPED_TRACE(asRoot ? "root's helper" : "through pkexec");
        HelperDriverHost host(HelperLaunch{TUNEWRIGHT_DRIVER_HELPER, {"--simulate", kBoard}, asRoot});
        ASSERT_TRUE(host.Start()) << host.LoadFailure();
        host.SetAnswerBound(kBound);  // the wait before a kill
        const pid_t pid = host.HelperPid();
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        siginfo_t stopped{};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &stopped, WSTOPPED | WNOWAIT), 0);
        ASSERT_EQ(stopped.si_code, CLD_STOPPED);
        const auto start = Clock::now();
        host.Stop();
        EXPECT_LT(Clock::now() - start, kBound) << "the stopped helper was waited for until the bound";
        EXPECT_EQ(host.Ending(), "the driver helper ended with status 0");
        EXPECT_TRUE(Gone(pid));
    }
}

// The driver load that fails ends the run: "Driver can't Load !", the reason on
// its second line, and a non-zero status.
TEST(DriverHelperDeathTest, ADriverThatCannotLoadEndsTheRunWithTheReason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder bin;
    ScopedEnv path("PATH", bin.Path().c_str());
    EXPECT_EXIT(
        {
            HelperDriverHost host(HelperLaunch{TUNEWRIGHT_DRIVER_HELPER, {}, false});
            HardwareIo io(host.Platform());
        },
        ::testing::ExitedWithCode(1),
        "tunewright: Driver can't Load !\npkexec was not found: it starts the driver helper as root");
}

}  // namespace
