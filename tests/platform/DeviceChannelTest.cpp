// The device channel between the program and the driver helper, both halves
// over a socket pair in this process: how large a request it carries.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/driver/Channel.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "sim/Machine.h"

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
    };
    const auto readRequest = [](int helper, std::size_t length) {
        std::vector<std::uint8_t> request(length);
        return channel::ReceiveAll(helper, request.data(), request.size());
    };
    const Case cases[] = {
        {"never reads", kPortOutput, [](int) {}, channel::Exchanged::Silent},
        {"never reads a request larger than the socket takes", kSixteenMiB, [](int) {}, channel::Exchanged::Silent},
        {"reads the request and never answers", kPortOutput,
         [&](int helper) { EXPECT_TRUE(readRequest(helper, 16 + 2 + kPortOutput)); }, channel::Exchanged::Silent},
        {"answers the header and not the output", kPortOutput,
         [&](int helper) {
             const std::uint8_t header[12] = {1};
             EXPECT_TRUE(readRequest(helper, 16 + 2 + kPortOutput) && channel::SendAll(helper, header, sizeof header));
         },
         channel::Exchanged::Silent},
        {"has gone", kPortOutput, [](int helper) { ::shutdown(helper, SHUT_RDWR); }, channel::Exchanged::Ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        std::thread helper(c.helper, fds[1]);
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
        if (c.expected == channel::Exchanged::Silent) {
            EXPECT_GE(waited, kBound);
        }
        EXPECT_LT(waited, kBound + std::chrono::seconds(2));
    }
}
