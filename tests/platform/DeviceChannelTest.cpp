// The device channel between the program and the driver helper, both halves
// over a socket pair in this process: how large a request it carries, how long
// the program waits for an answer, and that the helper carries out nothing the
// program has given up on.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/driver/Channel.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"

using namespace platform::driver;

namespace {

constexpr std::uint32_t kBiosArea = 0xE0000;
constexpr std::uint32_t kBiosAreaSize = 128 * 1024;
constexpr std::uint32_t kLarge = 0x1000000;
constexpr std::uint32_t kSixteenMiB = 16 * 1024 * 1024;

std::vector<std::uint8_t> ChannelPattern(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9) + seed);
    return bytes;
}

// A memory read request: address, unit size, unit count.
std::vector<std::uint8_t> MemoryReadRequest(std::uint64_t address, std::uint32_t unitSize, std::uint32_t unitCount)
{
    std::vector<std::uint8_t> input(kReadMemoryInput);
    StoreLe64(input.data(), address);
    StoreLe32(input.data() + 8, unitSize);
    StoreLe32(input.data() + 12, unitCount);
    return input;
}

// The helper's half serving a simulated machine on one end of a socket pair.
class ChannelPair {
public:
    explicit ChannelPair(sim::Machine& machine)
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds), 0);
        m_server = std::thread([this, &machine] {
            channel::Serve(m_fds[1], machine);
            ::shutdown(m_fds[1], SHUT_RDWR);
        });
    }
    ~ChannelPair()
    {
        ::shutdown(m_fds[0], SHUT_RDWR);
        m_server.join();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    int Client() const { return m_fds[0]; }

private:
    int m_fds[2] = {-1, -1};
    std::thread m_server;
};

// The 128 KiB BIOS area and a request of 16 MiB, the most the channel
// carries, are served whole; one byte more is refused before it is sent, and
// the channel serves on.
TEST(DeviceChannel, CarriesRequestsUpToSixteenMiB)
{
    sim::Machine machine;
    const std::vector<std::uint8_t> bios = ChannelPattern(kBiosAreaSize, 1);
    const std::vector<std::uint8_t> large = ChannelPattern(kSixteenMiB, 2);
    machine.MapMemory(kBiosArea, std::make_shared<sim::RamRegion>(bios, false));
    machine.MapMemory(kLarge, std::make_shared<sim::RamRegion>(large, false));
    // The channel's bound is under test here, not the driver's access list.
    machine.SetDriverAccessList(platform::driver::AccessList({
        {platform::driver::AccessKind::MemoryRead, kBiosArea, kBiosArea + kBiosAreaSize - 1, 0, "BIOS area"},
        {platform::driver::AccessKind::MemoryRead, kLarge, kLarge + kSixteenMiB, 0, "16 MiB and a byte"},
    }));
    ChannelPair pair(machine);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> input;
        std::uint32_t outputLength;
        const std::vector<std::uint8_t>* expected;  // nullptr: refused as malformed
    };
    const Case cases[] = {
        {"the 128 KiB BIOS area", MemoryReadRequest(kBiosArea, 1, kBiosAreaSize), kBiosAreaSize, &bios},
        {"16 MiB in double words", MemoryReadRequest(kLarge, 4, kSixteenMiB / 4), kSixteenMiB, &large},
        {"16 MiB and one byte", MemoryReadRequest(kLarge, 1, kSixteenMiB + 1), kSixteenMiB + 1, nullptr},
        {"the BIOS area again", MemoryReadRequest(kBiosArea, 1, kBiosAreaSize), kBiosAreaSize, &bios},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine.GetTrace().Clear();
        std::vector<std::uint8_t> output(c.outputLength, 0xA5);
        channel::Answer answer;
        ASSERT_EQ(channel::Exchange(pair.Client(), IOCTL_READ_MEMORY, c.input.data(),
                                    static_cast<std::uint32_t>(c.input.size()), output.data(), c.outputLength, answer,
                                    std::chrono::seconds(60)),
                  channel::Exchanged::Answered)
            << "the channel failed";
        if (c.expected) {
            EXPECT_TRUE(answer.ok);
            EXPECT_EQ(answer.error, kErrorSuccess);
            EXPECT_EQ(answer.returned, c.outputLength);
            EXPECT_TRUE(output == *c.expected) << "the bytes read";
            EXPECT_EQ(machine.GetTrace().Count(sim::RequestKind::MemoryRead), 1u);
        } else {
            EXPECT_FALSE(answer.ok);
            EXPECT_EQ(answer.error, kErrorInvalidParameter);
            EXPECT_EQ(machine.GetTrace().Total(), 0u) << "nothing reached the machine";
        }
    }
}

// The helper's half ends a channel whose request says it carries more than
// 16 MiB, without reading it.
TEST(DeviceChannel, TheHelperEndsAChannelThatAnnouncesMoreThanSixteenMiB)
{
    sim::Machine machine;
    ChannelPair pair(machine);
    std::uint8_t header[16] = {};
    StoreLe32(header, IOCTL_READ_MEMORY);
    StoreLe32(header + 4, kReadMemoryInput);
    StoreLe32(header + 8, kSixteenMiB + 1);
    StoreLe32(header + 12, 3);  // input and output buffers
    ASSERT_TRUE(channel::SendAll(pair.Client(), header, sizeof header));
    std::uint8_t answer[12];
    EXPECT_FALSE(channel::ReceiveAll(pair.Client(), answer, sizeof answer)) << "answered instead of ended";
    EXPECT_EQ(machine.GetTrace().Total(), 0u);
}

}  // namespace

// A helper that stops answering, at any point of an exchange: the request
// comes back as Silent once its bound has passed, not before and not much
// after, including a request larger than the socket takes that the helper
// never reads. A helper that has gone is told as Ended at once.
TEST(DeviceChannel, ARequestWaitsForItsAnswerOnlyForItsBound)
{
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kBound{300};
    constexpr std::uint32_t kPortOutput = 2;  // a port read: two bytes in (port, width), two out
    struct Case {
        const char* name;
        std::uint32_t outputLength;
        // What the helper's end does with the request (in a thread of its own).
        std::function<void(int helper)> helper;
        channel::Exchanged expected;
        // The request reached the helper's end whole: without an answer it may
        // have been carried out.
        bool sent;
        // Done before the request is sent: a helper gone is told at once
        // however late a loaded machine would run the thread.
        bool before = false;
    };
    const auto readRequest = [](int helper, std::size_t length) {
        std::vector<std::uint8_t> request(length);
        return channel::ReceiveAll(helper, request.data(), request.size());
    };
    const Case cases[] = {
        {"never reads", kPortOutput, [](int) {}, channel::Exchanged::Silent, true},
        {"never reads a request larger than the socket takes", kSixteenMiB, [](int) {}, channel::Exchanged::Silent,
         false},
        {"reads the request and never answers", kPortOutput,
         [&](int helper) { EXPECT_TRUE(readRequest(helper, 16 + 2 + kPortOutput)); }, channel::Exchanged::Silent, true},
        {"answers the header and not the output", kPortOutput,
         [&](int helper) {
             const std::uint8_t header[12] = {1};
             EXPECT_TRUE(readRequest(helper, 16 + 2 + kPortOutput) && channel::SendAll(helper, header, sizeof header));
         },
         channel::Exchanged::Silent, true},
        {"has gone", kPortOutput, [](int helper) { ::shutdown(helper, SHUT_RDWR); }, channel::Exchanged::Ended, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        if (c.before) c.helper(fds[1]);
        std::thread helper(c.before ? std::function<void(int)>([](int) {}) : c.helper, fds[1]);
        const std::uint8_t input[2] = {0x71, 0};
        std::vector<std::uint8_t> output(c.outputLength);
        channel::Answer answer;
        const auto start = Clock::now();
        const channel::Exchanged exchanged = channel::Exchange(fds[0], IOCTL_READ_IO_PORT_BYTE, input, sizeof input,
                                                               output.data(), c.outputLength, answer, kBound);
        const auto waited = Clock::now() - start;
        helper.join();
        ::close(fds[0]);
        ::close(fds[1]);
        EXPECT_EQ(exchanged, c.expected);
        EXPECT_EQ(answer.sent, c.sent);
        if (c.expected == channel::Exchanged::Silent) {
            EXPECT_GE(waited, kBound);
        }
        EXPECT_LT(waited, kBound + std::chrono::seconds(2));
    }
}

namespace {

// Bytes waiting to be read on fd.
int QueuedBytes(int fd)
{
    int queued = 0;
    return ::ioctl(fd, FIONREAD, &queued) == 0 ? queued : -1;
}

// Sends a port write on the program's end, from a thread of its own that then
// waits for the answer up to bound, and returns once the request waits whole
// on the helper's end (one small send lands at once).
std::thread SendPortWrite(int program, int helper, std::uint16_t port, std::uint8_t value,
                          std::chrono::milliseconds bound, channel::Exchanged& exchanged)
{
    const int before = QueuedBytes(helper);
    std::thread sender([=, &exchanged] {
        const std::uint8_t input[5] = {static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8), 0, 0,
                                       value};
        channel::Answer answer;
        exchanged = channel::Exchange(program, IOCTL_WRITE_IO_PORT_BYTE, input, sizeof input, nullptr, 0, answer,
                                      bound);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (QueuedBytes(helper) <= before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return sender;
}

}  // namespace

// A request is carried out only while the program still waits for it: not
// once the program has closed its end of the channel (the request, and any
// behind it, waiting there unread), nor once the time it was wanted by has
// passed though the program's end is open. The helper's half then ends by
// itself, naming the request it left undone. One still waited for is carried
// out and answered.
TEST(DeviceChannel, ARequestTheProgramGaveUpOnIsNeverCarriedOut)
{
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;  // port, value, in order
        std::chrono::milliseconds bound;
        bool closed;  // the program closes its end before the helper reads
        bool carriedOut;
    };
    const Case cases[] = {
        {"CMOS index waiting when the program closed its end", {{0x72, 0x55}}, 30s, true, false},
        {"Super I/O key waiting when the program closed its end", {{0x4E, 0x87}}, 30s, true, false},
        {"two requests waiting when the program closed its end", {{0x72, 0x55}, {0x4E, 0x87}}, 30s, true, false},
        {"its time passed, the program's end still open", {{0x72, 0x55}}, 200ms, false, false},
        {"still waited for", {{0x72, 0x55}}, 30s, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Machine machine;
        ASSERT_TRUE(sim::BuildProfile("QB5136", "", machine));
        machine.GetTrace().Clear();
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        const int program = fds[0];
        const int helper = fds[1];
        std::vector<channel::Exchanged> exchanged(c.writes.size(), channel::Exchanged::Answered);
        std::vector<std::thread> senders;
        for (std::size_t i = 0; i < c.writes.size(); ++i)
            senders.push_back(
                SendPortWrite(program, helper, c.writes[i].first, c.writes[i].second, c.bound, exchanged[i]));
        if (c.closed) ::shutdown(program, SHUT_RDWR);
        if (!c.closed && !c.carriedOut) {
            for (std::thread& sender : senders) sender.join();
            senders.clear();
            EXPECT_EQ(exchanged[0], channel::Exchanged::Silent) << "the program gave the request up";
        }

        std::promise<channel::Served> served;
        std::future<channel::Served> result = served.get_future();
        std::thread server([&] { served.set_value(channel::Serve(helper, machine)); });
        if (c.carriedOut) {
            for (std::thread& sender : senders) sender.join();
            senders.clear();
            EXPECT_EQ(exchanged[0], channel::Exchanged::Answered);
            ::shutdown(program, SHUT_RDWR);
        }
        const bool ended = result.wait_for(10s) == std::future_status::ready;
        EXPECT_TRUE(ended) << "the helper's half served on after a request given up";
        if (!ended) ::shutdown(program, SHUT_RDWR);
        server.join();
        for (std::thread& sender : senders) sender.join();
        const channel::Served how = result.get();
        ::close(program);
        ::close(helper);

        std::vector<std::string> expected;
        if (c.carriedOut) expected.push_back("W 0x072<-0x55");
        EXPECT_EQ(machine.GetTrace().PortLines(), expected);
        EXPECT_EQ(how.gaveUp, !c.carriedOut);
        char first[32];
        std::snprintf(first, sizeof first, "port write 0x%04X", c.writes.front().first);
        EXPECT_EQ(how.request, c.carriedOut ? "" : first);
    }
}

namespace {

// A channel that is lost from its start.
class LostChannel final : public DeviceChannel {
public:
    Handle Open(const std::string&) override { return kInvalidHandle; }
    bool Control(Handle, std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t, std::uint32_t& returned) override
    {
        returned = 0;
        return false;
    }
    void Close(Handle) override {}
    bool Lost() const override { return true; }
};

}  // namespace

// A page's worker asks whether the driver is lost while the channel in place
// is put out of it and destroyed (a test's machine going, the program's end):
// it asks the channel in place, never one already gone.
TEST(DeviceChannel, TheLossIsAskedOfTheChannelInPlaceWhileAnotherThreadReplacesIt)
{
    std::atomic<bool> done{false};
    std::atomic<long> lost{0};
    std::thread asker([&] {
        while (!done.load())
            if (DriverLost()) ++lost;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 2000 || (lost.load() == 0 && std::chrono::steady_clock::now() < until); ++round) {
        auto channel = std::make_unique<LostChannel>();
        ScopedDriverPlatform scope({nullptr, nullptr, channel.get()});
        std::this_thread::yield();
    }
    done = true;
    asker.join();
    EXPECT_FALSE(DriverLost());
    EXPECT_GT(lost.load(), 0) << "the asker never saw a channel in place";
}
