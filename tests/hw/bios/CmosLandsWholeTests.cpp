// CMOS writes that must land together (a BIOS item's byte and the checksum
// over it; a profile's changed bytes and both checksums) reach the driver's
// helper as one request each. A helper that stalls before it carries one out,
// so that the program gives the request up, or a program killed before the
// helper takes it, leaves CMOS as it was: never a byte without its checksum.
// The helper's half of the channel serves a simulated QB5136 in this process,
// so that its CMOS can be read afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hw/HardwareIo.h"
#include "hw/bios/BiosProfileStore.h"
#include "hw/bios/BiosSetupItems.h"
#include "platform/driver/Channel.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/RequestServer.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"

using namespace platform::driver;
using namespace std::chrono_literals;

namespace {

// The wire layouts the program sends CMOS writes in: one port write (port as
// 32 bits, then the byte), and a group of them (that layout repeated).
constexpr std::uint32_t kOnePortWrite = 0xC350A0D8;
constexpr std::uint32_t kPortWriteGroup = 0xC350A0DC;

// QB5136's BIOS: the CAS latency item (14) in the low nibble of 0xC9, the
// DRAM timing switch (36, Auto 0, Manual 1) in the low bits of 0x4A, both
// under the checksum at 0x3E/0x3F; the standard checksum at 0x2E/0x2F.
constexpr int kCasItem = 14;
constexpr int kDramSwitchItem = 36;
constexpr std::uint8_t kUpperChecksum = 0x3E;
constexpr std::uint8_t kLowerChecksum = 0x2E;

using CmosBytes = std::array<std::uint8_t, 256>;

// The machine's CMOS, both banks, read on its own ports.
CmosBytes CmosOf(sim::Machine& machine)
{
    CmosBytes bytes{};
    for (int i = 0; i < 256; ++i) {
        const bool upper = i >= 0x80;
        machine.WritePort(upper ? 0x72 : 0x70, static_cast<std::uint8_t>(i));
        machine.ReadPort(upper ? 0x73 : 0x71, bytes[static_cast<std::size_t>(i)]);
    }
    return bytes;
}

// Follows the CMOS index selected on each pair through port writes, and tells
// the data write of one byte.
class CmosByteWatch {
public:
    explicit CmosByteWatch(std::optional<std::uint8_t> index) : m_index(index) {}
    bool Writes(std::uint16_t port, std::uint8_t value)
    {
        if (port == 0x70) m_lower = value & 0x7F;
        if (port == 0x72) m_upper = value;
        return m_index && ((port == 0x71 && m_lower == *m_index) || (port == 0x73 && m_upper == *m_index));
    }
    // Whether a request (one port write or a group) writes the byte.
    bool WrittenBy(std::uint32_t code, const void* input, std::uint32_t length)
    {
        if ((code != kOnePortWrite && code != kPortWriteGroup) || !input) return false;
        const auto* in = static_cast<const std::uint8_t*>(input);
        bool writes = false;
        for (std::uint32_t at = 0; at + 5 <= length; at += 5)
            writes = Writes(static_cast<std::uint16_t>(LoadLe32(in + at)), in[at + 4]) || writes;
        return writes;
    }

private:
    std::optional<std::uint8_t> m_index;
    std::uint8_t m_lower = 0;
    std::uint8_t m_upper = 0;
};

// The helper's chips: the machine, with a call when a request asks to write
// the watched byte, before the helper carries out anything of that request.
class WatchedChips final : public HardwarePrimitives {
public:
    WatchedChips(sim::Machine& machine, std::optional<std::uint8_t> index, std::function<void()> reached)
        : m_machine(machine), m_watch(index), m_reached(std::move(reached))
    {
    }
    bool Reached() const { return m_wasReached; }

    std::uint32_t ClientCount() override { return m_machine.ClientCount(); }
    bool Admits(const Access& access) override
    {
        if (access.kind == AccessKind::PortWrite && access.address <= 0xFFFF &&
            m_watch.Writes(static_cast<std::uint16_t>(access.address), static_cast<std::uint8_t>(access.value)) &&
            !m_wasReached) {
            m_wasReached = true;
            m_reached();
        }
        return m_machine.Admits(access);
    }
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override { return m_machine.ReadPort(port, value); }
    bool WritePort(std::uint16_t port, std::uint8_t value) override { return m_machine.WritePort(port, value); }
    bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override
    {
        return m_machine.ReadPci(pciAddress, reg, data, width);
    }
    bool WritePci(std::uint32_t pciAddress, std::uint32_t reg, const std::uint8_t* data, std::uint32_t width) override
    {
        return m_machine.WritePci(pciAddress, reg, data, width);
    }
    bool ReadMemory(std::uint64_t address, std::uint8_t* data, std::uint32_t unitSize, std::uint32_t unitCount) override
    {
        return m_machine.ReadMemory(address, data, unitSize, unitCount);
    }
    bool WriteMemory(std::uint64_t address, const std::uint8_t* data, std::uint32_t unitSize,
                     std::uint32_t unitCount) override
    {
        return m_machine.WriteMemory(address, data, unitSize, unitCount);
    }
    bool ReadMsr(std::uint32_t index, std::uint64_t& value) override { return m_machine.ReadMsr(index, value); }
    bool WriteMsr(std::uint32_t index, std::uint64_t value) override { return m_machine.WriteMsr(index, value); }

private:
    sim::Machine& m_machine;
    CmosByteWatch m_watch;
    std::function<void()> m_reached;
    bool m_wasReached = false;
};

// The program's half of the channel on one end of a socket pair, as its
// helper host carries requests: a request that writes the watched byte is
// given up after a short bound (the helper stalls on it), every other one
// waits as long as a loaded machine may need.
class ProgramEnd final : public DeviceChannel {
public:
    ProgramEnd(int fd, std::optional<std::uint8_t> hurried) : m_fd(fd), m_watch(hurried) {}
    std::shared_future<void> GaveUp() const { return m_gaveUp; }

    Handle Open(const std::string&) override { return 1; }
    void Close(Handle) override {}
    bool Lost() const override { return m_lost; }
    bool Control(Handle, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override
    {
        bytesReturned = 0;
        if (m_lost) {
            SetLastError(kErrorGenFailure);
            return false;
        }
        const auto bound = m_watch.WrittenBy(code, input, inputLength) ? 300ms : 120s;
        channel::Answer answer;
        if (channel::Exchange(m_fd, code, input, inputLength, output, outputLength, answer, bound) !=
            channel::Exchanged::Answered) {
            m_lost = true;
            m_gaveUpPromise.set_value();
            SetLastError(kErrorGenFailure);
            return false;
        }
        bytesReturned = answer.returned;
        SetLastError(answer.error);
        return answer.ok;
    }

private:
    int m_fd;
    CmosByteWatch m_watch;
    bool m_lost = false;
    std::promise<void> m_gaveUpPromise;
    std::shared_future<void> m_gaveUp = m_gaveUpPromise.get_future().share();
};

// The driver client over a program end, loaded as the program loads it.
struct ProgramOver {
    sim::Machine unused;
    sim::SimDriverHost host{unused, sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true}};
    ProgramEnd end;
    HardwareIo io{DriverPlatform{&host, &host, &end}};
    ProgramOver(int fd, std::optional<std::uint8_t> hurried) : end(fd, hurried) {}
};

// A machine of QB5136 (its CMOS, BIOS table and checksums as the BIOS left them).
void BuildBoard(sim::Machine& machine) { ASSERT_TRUE(sim::BuildProfile("QB5136", "", machine)); }

// What the OC Wisp page's Apply writes for "CAS +" and "Auto → Manual".
void ApplyCasUpAndManual(HardwareIo& io, bool& casWritten, bool& switchWritten)
{
    BiosSetupItems items(&io);
    ASSERT_TRUE(items.IsLoaded());
    casWritten = items.WriteItem(kCasItem, items.ReadItem(kCasItem) + 1, false);
    switchWritten = items.WriteItem(kDramSwitchItem, 1, true);
}

// An image of the profile page's own: the machine's CMOS with bytes of both
// banks changed, summed through a mask that leaves out the upper checksum.
struct ProfileImage {
    CmosBytes image{};
    CmosBytes mask{};
    explicit ProfileImage(const CmosBytes& cmos) : image(cmos)
    {
        mask.fill(0xFF);
        mask[0x3E] = mask[0x3F] = 0;
        image[0x20] ^= 0x01;
        image[0x41] ^= 0x10;
        image[0x90] ^= 0x02;
    }
};

// The bytes that differ, in index order: "0x4A 0x00->0x01, 0xC9 0x99->0x9A".
std::string Changes(const CmosBytes& before, const CmosBytes& after)
{
    std::string text;
    for (int i = 0; i < 256; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (before[at] == after[at]) continue;
        char change[32];
        std::snprintf(change, sizeof change, "%s0x%02X 0x%02X->0x%02X", text.empty() ? "" : ", ", i, before[at],
                      after[at]);
        text += change;
    }
    return text;
}

std::uint16_t MaskedSum(const CmosBytes& bytes, const CmosBytes& mask, int first, int last)
{
    std::uint16_t sum = 0;
    for (int i = first; i <= last; ++i)
        sum = static_cast<std::uint16_t>(sum + (bytes[static_cast<std::size_t>(i)] & mask[static_cast<std::size_t>(i)]));
    return sum;
}

// The helper's half serves the machine (its chips watched) on one end of a
// socket pair in a thread of its own, until the program's end closes or a
// request is given up.
class BoardOnChannel {
public:
    BoardOnChannel(sim::Machine& machine, std::optional<std::uint8_t> stallAt,
                std::function<void()> reached = [] {})
        : m_chips(machine, stallAt, std::move(reached))
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds), 0);
        m_server = std::thread([this] { m_served = channel::Serve(m_fds[1], m_chips); });
    }
    ~BoardOnChannel() { End(); }
    int Program() const { return m_fds[0]; }
    // Closes the program's end and waits for the helper's half to end.
    const channel::Served& End()
    {
        if (m_server.joinable()) {
            ::shutdown(m_fds[0], SHUT_RDWR);
            m_server.join();
            ::close(m_fds[0]);
            ::close(m_fds[1]);
        }
        return m_served;
    }
    bool Reached() const { return m_chips.Reached(); }

private:
    WatchedChips m_chips;
    int m_fds[2] = {-1, -1};
    std::thread m_server;
    channel::Served m_served;
};

}  // namespace

// The helper stalls on the request that writes a checksum's high byte, in the
// middle of a BIOS item write and of a BIOS profile (in either bank), until
// the program has given that request up: the helper carries out nothing of it,
// and CMOS holds every byte of that setting and its checksums as before. A
// helper that answers carries the same writes out whole.
TEST(CmosLandsWhole, AHelperThatStallsInTheMiddleOfASettingLeavesItAllOldOrAllNew)
{
    struct Case {
        const char* name;
        std::uint8_t stallAt;  // the checksum byte whose write stalls
        bool profile;
        const char* givenUp;  // the request the helper left undone
    };
    // The switch's byte and the checksum: three index and data pairs. The
    // profile's three bytes and both checksums: seven.
    const Case cases[] = {
        {"OC Wisp Apply: CAS +, Auto -> Manual (checksum 0x3E/0x3F)", kUpperChecksum, false,
         "6 port writes in one request (port write 0x0070 first)"},
        {"a BIOS profile, stalled at the lower bank's checksum 0x2E/0x2F", kLowerChecksum, true,
         "14 port writes in one request (port write 0x0070 first)"},
        {"a BIOS profile, stalled at the upper checksum 0x3E/0x3F", kUpperChecksum, true,
         "14 port writes in one request (port write 0x0070 first)"},
    };
    for (const Case& c : cases) {
        for (const bool stalls : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (stalls ? ", the helper stalls" : ", the helper answers"));
            sim::Machine machine;
            BuildBoard(machine);
            const CmosBytes before = CmosOf(machine);
            const ProfileImage profile(before);
            std::optional<std::uint8_t> stallAt;
            if (stalls) stallAt = c.stallAt;
            std::promise<std::shared_future<void>> programGaveUp;
            auto gaveUp = programGaveUp.get_future().share();
            BoardOnChannel served(machine, stallAt, [&] {
                // The stall lasts until the program has given the request up.
                EXPECT_EQ(gaveUp.get().wait_for(120s), std::future_status::ready);
            });
            {
                ProgramOver program(served.Program(), stallAt);
                programGaveUp.set_value(program.end.GaveUp());
                ASSERT_TRUE(program.io.IsLoaded());
                if (c.profile) {
                    BiosProfileStore store(&program.io);
                    EXPECT_EQ(store.WriteProfileToCmos(BiosProfileStore::kCallerProfile, profile.image.data(),
                                                       profile.mask.data()),
                              !stalls);
                } else {
                    bool cas = false;
                    bool dramSwitch = false;
                    ApplyCasUpAndManual(program.io, cas, dramSwitch);
                    EXPECT_TRUE(cas);
                    EXPECT_EQ(dramSwitch, !stalls);
                }
                EXPECT_EQ(program.end.Lost(), stalls);
            }
            const channel::Served& how = served.End();
            EXPECT_EQ(served.Reached(), stalls);
            EXPECT_EQ(how.gaveUp, stalls);
            EXPECT_EQ(how.request, stalls ? c.givenUp : "");
            const CmosBytes after = CmosOf(machine);
            if (c.profile && stalls) {
                EXPECT_EQ(Changes(before, after), "") << "both banks and both checksums as they were";
            } else if (c.profile) {
                CmosBytes expected = profile.image;
                expected[0x2E] = static_cast<std::uint8_t>(MaskedSum(profile.image, profile.mask, 0x10, 0x2D) >> 8);
                expected[0x2F] = static_cast<std::uint8_t>(MaskedSum(profile.image, profile.mask, 0x10, 0x2D));
                expected[0x3E] = static_cast<std::uint8_t>(MaskedSum(profile.image, profile.mask, 0x30, 0xFF) >> 8);
                expected[0x3F] = static_cast<std::uint8_t>(MaskedSum(profile.image, profile.mask, 0x30, 0xFF));
                EXPECT_EQ(Changes(before, after), Changes(before, expected)) << "the image with both its checksums";
            } else if (stalls) {
                // The CAS item, written before as a setting of its own, in a
                // byte no checksum covers; 0x4A and the checksum as they were.
                EXPECT_EQ(Changes(before, after), "0xC9 0x99->0x9A");
            } else {
                // CAS 9 -> 10 in 0xC9, the DRAM switch Auto -> Manual in 0x4A,
                // and the checksum moved by the switch's step alone (the DRAM
                // timings lie in bytes it does not cover): its high byte 0x03
                // written as it was, its low byte moved.
                EXPECT_EQ(before[kUpperChecksum], 0x03);
                EXPECT_EQ(Changes(before, after), "0x3F 0x79->0x7A, 0x4A 0x00->0x01, 0xC9 0x99->0x9A");
            }
            EXPECT_TRUE(machine.GetViolations().Empty()) << machine.GetViolations().List().front();
        }
    }
}

// The program killed (SIGKILL) in the middle of the OC Wisp Apply, as the
// helper is about to take the request that writes the checksum: the helper
// takes nothing of it, and CMOS keeps the DRAM switch and its checksum as
// they were; the CAS item, a setting of its own written before, has landed.
TEST(CmosLandsWhole, AProgramKilledInTheMiddleOfAnApplyLeavesAValidChecksum)
{
    sim::Machine machine;
    BuildBoard(machine);
    const CmosBytes before = CmosOf(machine);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::close(fds[1]);
        {
            ProgramOver over(fds[0], std::nullopt);
            bool cas = false;
            bool dramSwitch = false;
            ApplyCasUpAndManual(over.io, cas, dramSwitch);
        }
        ::_exit(0);
    }
    ::close(fds[0]);
    int status = 0;
    WatchedChips chips(machine, kUpperChecksum, [&] {
        ::kill(program, SIGKILL);
        EXPECT_EQ(::waitpid(program, &status, 0), program);
    });
    const channel::Served how = channel::Serve(fds[1], chips);
    ::close(fds[1]);
    if (!chips.Reached()) ::waitpid(program, &status, 0);
    ASSERT_TRUE(chips.Reached());
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(how.gaveUp);
    EXPECT_EQ(how.request, "6 port writes in one request (port write 0x0070 first)");
    EXPECT_EQ(Changes(before, CmosOf(machine)), "0xC9 0x99->0x9A") << "0x4A and the checksum 0x3E/0x3F as they were";
}
