/*
 * Carries the driver channel between the program and the helper over one stream socket, with Move
 * as the single loop that sends or receives a run of bytes, with or without a deadline. Exchange
 * builds a request, sends it and reads the answer within a bound. Serve reads requests one at a
 * time, runs each through ServeRequest on a WhileWanted wrapper and writes the answer back.
 * WhileWanted checks before each hardware access that the program's end is still open and its
 * wanted-by time has not passed; once that check fails it latches, the rest of the request touches
 * nothing, and Serve ends. A hello travels before any of this.
 */
#include "platform/driver/Channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"

namespace platform::driver::channel {

namespace {

// Flag bits of the request header's fourth word; Serve ends the channel when any other bit is set.
constexpr std::uint32_t kHasInput = 1;
constexpr std::uint32_t kHasOutput = 2;
constexpr std::uint32_t kHasDeadline = 4;
// Leads every hello; ReceiveHelloBy reads a hello without it as the channel carrying something
// else and returns Ended.
constexpr std::uint32_t kHelloMagic = 0x48445754;  // "TWDH"
// The longest hello detail: SendHello cuts a longer one to this many bytes and ReceiveHelloBy
// rejects a length above it, so both ends agree.
constexpr std::uint32_t kMaxDetail = 4096;

// std::chrono::steady_clock is CLOCK_MONOTONIC, one clock for every process
// of the computer: a time sent over the channel means the same at both ends.
using Clock = std::chrono::steady_clock;

// Sends or receives length bytes, before deadline when there is one.
Exchanged Move(int fd, std::uint8_t* bytes, std::size_t length, bool sending,
               const std::optional<Clock::time_point>& deadline)
{
    // Loops because send and recv may move fewer bytes than asked. It returns Answered only once
    // all length bytes have moved, Ended on a closed or failed socket, and Silent when the
    // deadline passes first.
    while (length > 0) {
        if (deadline) {
            // Rounded up so that a remainder under a millisecond still gives a 1 ms poll instead
            // of counting as expired; for example, 0.3 ms left gives 1.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return Exchanged::Silent;
            pollfd ready{fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
            // The wait is capped at 60 seconds. After a cap or an EINTR, the loop works out again
            // what is left, so a long deadline is reached over several polls.
            const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60'000)));
            if (polled < 0 && errno != EINTR) return Exchanged::Ended;
            // Zero means the poll timed out, so the next turn checks the deadline again.
            if (polled <= 0) continue;
        }
        // Never SIGPIPE: a peer that has gone is a failed send. With a
        // deadline nothing blocks past the poll.
        const int flags = deadline ? MSG_DONTWAIT : 0;
        const ssize_t n = sending ? ::send(fd, bytes, length, MSG_NOSIGNAL | flags) : ::recv(fd, bytes, length, flags);
        // An interrupted call is retried. With a deadline, the non-blocking call may find nothing
        // ready after all, which sends the loop back to poll.
        if (n < 0 && (errno == EINTR || (deadline && (errno == EAGAIN || errno == EWOULDBLOCK)))) continue;
        // A recv that returns 0 is the peer's orderly close.
        if (n <= 0) return Exchanged::Ended;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return Exchanged::Answered;
}

// Whether the program still waits for the request it sent on fd: its end of
// the channel open both ways, and the time it wants the request by not passed.
bool StillWanted(int fd, const std::optional<Clock::time_point>& wantedBy)
{
    // POLLRDHUP asks whether the peer has shut down its sending side; POLLHUP, POLLERR and
    // POLLNVAL come back whether asked for or not. The zero timeout makes this a check, never a
    // wait.
    pollfd end{fd, POLLRDHUP, 0};
    int polled;
    do polled = ::poll(&end, 1, 0);
    while (polled < 0 && errno == EINTR);
    // Data waiting in the socket does not count against the request: only an end or an error does.
    if (polled < 0 || (end.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
    // Without a wanted-by time, only the open channel is required.
    return !wantedBy || Clock::now() < *wantedBy;
}

// The hardware behind one request, touched only while the program still waits
// for the request: checked right before each access. Once a check fails, no
// access is made.
class WhileWanted final : public HardwarePrimitives {
public:
    // Built fresh for each request, so the latch and the recorded request start clear every time.
    WhileWanted(HardwarePrimitives& hardware, int fd, std::optional<Clock::time_point> wantedBy)
        : m_hardware(hardware), m_fd(fd), m_wantedBy(wantedBy)
    {
    }

    bool GaveUp() const { return m_gaveUp; }
    // The request as the access list names it ("port write 0x0072"); a group
    // of writes by its size and its first write.
    std::string Request() const
    {
        if (m_groupSize == 0) return m_access.ToString();
        Access first{AccessKind::PortWrite, m_firstOfGroup, 1};
        return std::to_string(m_groupSize) + " port writes in one request (" + first.ToString() + " first)";
    }

    // Not checked: reading the client count is not a hardware access.
    std::uint32_t ClientCount() override { return m_hardware.ClientCount(); }
    // Admission is not checked either. The access is recorded so that Request can name it if a
    // later check fails. For a group, ServeRequest admits every write, so m_access ends as the
    // last of them; that is why Request names a group by its first write instead.
    bool Admits(const Access& access) override
    {
        m_access = access;
        return m_hardware.Admits(access);
    }
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override
    {
        return Wanted() && m_hardware.ReadPort(port, value);
    }
    bool WritePort(std::uint16_t port, std::uint8_t value) override
    {
        return Wanted() && m_hardware.WritePort(port, value);
    }
    // Checked once, before the first write: from then on the group is carried
    // out whole, however long the program waits.
    GroupWrite WritePorts(std::span<const PortWrite> writes) override
    {
        m_groupSize = writes.size();
        m_firstOfGroup = writes.empty() ? 0 : writes.front().port;
        // The inner hardware's WritePorts makes its reads and writes on the inner object, not
        // through this wrapper, so a group passes this check once and is never cut part-way by it.
        return Wanted() ? m_hardware.WritePorts(writes) : GroupWrite::NoneLanded;
    }
    bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override
    {
        return Wanted() && m_hardware.ReadPci(pciAddress, reg, data, width);
    }
    bool WritePci(std::uint32_t pciAddress, std::uint32_t reg, const std::uint8_t* data, std::uint32_t width) override
    {
        return Wanted() && m_hardware.WritePci(pciAddress, reg, data, width);
    }
    bool ReadMemory(std::uint64_t address, std::uint8_t* data, std::uint32_t unitSize, std::uint32_t unitCount) override
    {
        return Wanted() && m_hardware.ReadMemory(address, data, unitSize, unitCount);
    }
    bool WriteMemory(std::uint64_t address, const std::uint8_t* data, std::uint32_t unitSize,
                     std::uint32_t unitCount) override
    {
        return Wanted() && m_hardware.WriteMemory(address, data, unitSize, unitCount);
    }
    bool ReadMsr(std::uint32_t index, std::uint64_t& value) override
    {
        return Wanted() && m_hardware.ReadMsr(index, value);
    }
    bool WriteMsr(std::uint32_t index, std::uint64_t value) override
    {
        return Wanted() && m_hardware.WriteMsr(index, value);
    }

private:
    // Latches: after the first failed check it never asks again and every later access fails, so a
    // request cannot resume part-way even if a later check would pass.
    bool Wanted()
    {
        if (!m_gaveUp && !StillWanted(m_fd, m_wantedBy)) m_gaveUp = true;
        return !m_gaveUp;
    }

    HardwarePrimitives& m_hardware;
    const int m_fd;
    const std::optional<Clock::time_point> m_wantedBy;
    Access m_access;
    // Stays zero until WritePorts is called; a nonzero value marks the request as a group for
    // Request.
    std::size_t m_groupSize = 0;
    std::uint16_t m_firstOfGroup = 0;
    bool m_gaveUp = false;
};

}  // namespace

// Blocks until every byte has gone or the channel ends. Move only reads the buffer when sending,
// so dropping const here leaves data unwritten.
bool SendAll(int fd, const void* data, std::size_t length)
{
    auto* bytes = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(data));
    return Move(fd, bytes, length, true, std::nullopt) == Exchanged::Answered;
}

bool ReceiveAll(int fd, void* data, std::size_t length)
{
    return Move(fd, static_cast<std::uint8_t*>(data), length, false, std::nullopt) == Exchanged::Answered;
}

Exchanged Exchange(int fd, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                   std::uint32_t outputLength, Answer& answer, std::chrono::milliseconds bound)
{
    // Cleared first, so a refusal or failure leaves no values from an earlier exchange.
    answer = {};
    // Checked before anything is sent, so an oversize request never puts the channel out of step;
    // Serve would end the channel on it.
    if ((input && inputLength > kMaxTransfer) || (output && outputLength > kMaxTransfer)) {
        answer.error = kErrorInvalidParameter;
        return Exchanged::Answered;
    }
    const std::optional<Clock::time_point> deadline = Clock::now() + bound;
    // The helper is asked to start work no later than a tenth of the bound before the deadline,
    // leaving that tenth for the answer. A 1000 ms bound puts the deadline 1000 ms out and the
    // wanted-by time 900 ms out.
    const Clock::time_point wantedBy = *deadline - bound / 10;
    // This side always sets the deadline flag.
    const std::uint32_t flags = (input ? kHasInput : 0) | (output ? kHasOutput : 0) | kHasDeadline;
    std::vector<std::uint8_t> request(24);
    StoreLe32(request.data(), code);
    StoreLe32(request.data() + 4, inputLength);
    StoreLe32(request.data() + 8, outputLength);
    StoreLe32(request.data() + 12, flags);
    // The steady clock's count in nanoseconds since its epoch, which Serve turns back into a time
    // point on the same clock.
    StoreLe64(request.data() + 16,
              static_cast<std::uint64_t>(
                  std::chrono::duration_cast<std::chrono::nanoseconds>(wantedBy.time_since_epoch()).count()));
    if (input) request.insert(request.end(), static_cast<const std::uint8_t*>(input),
                              static_cast<const std::uint8_t*>(input) + inputLength);
    // The output buffer is sent as the caller holds it, so the server starts from the same bytes
    // an in-process call would.
    if (output) request.insert(request.end(), static_cast<const std::uint8_t*>(output),
                               static_cast<const std::uint8_t*>(output) + outputLength);
    std::uint8_t header[12];
    Exchanged moved = Move(fd, request.data(), request.size(), true, deadline);
    // Set once the request is fully sent. If the answer then fails to arrive, sent stays true and
    // tells the caller the helper may have carried the request out.
    answer.sent = moved == Exchanged::Answered;
    if (moved == Exchanged::Answered) moved = Move(fd, header, sizeof header, false, deadline);
    if (moved == Exchanged::Answered && output)
        moved = Move(fd, static_cast<std::uint8_t*>(output), outputLength, false, deadline);
    // Ended or Silent part-way leaves every answer field except sent at its cleared value, and
    // output may hold part of the returned buffer.
    if (moved != Exchanged::Answered) return moved;
    answer.ok = LoadLe32(header) != 0;
    answer.error = LoadLe32(header + 4);
    answer.sent = true;
    answer.returned = LoadLe32(header + 8);
    return Exchanged::Answered;
}

Served Serve(int fd, HardwarePrimitives& hardware)
{
    std::vector<std::uint8_t> input;
    std::vector<std::uint8_t> output;
    for (;;) {
        std::uint8_t header[16];
        // An end of the stream between requests is the client's normal close; Serve then returns
        // with gaveUp false.
        if (!ReceiveAll(fd, header, sizeof header)) return {};
        const std::uint32_t code = LoadLe32(header);
        const std::uint32_t inputLength = LoadLe32(header + 4);
        const std::uint32_t outputLength = LoadLe32(header + 8);
        const std::uint32_t flags = LoadLe32(header + 12);
        const bool hasInput = (flags & kHasInput) != 0;
        const bool hasOutput = (flags & kHasOutput) != 0;
        // Unknown flag bits or an oversize buffer end the channel instead of being answered, since
        // the bytes after them cannot be read as a request.
        if ((flags & ~(kHasInput | kHasOutput | kHasDeadline)) != 0 || (hasInput && inputLength > kMaxTransfer) ||
            (hasOutput && outputLength > kMaxTransfer))
            return {};
        // Without the deadline flag the request has no wanted-by time, and only the channel's end
        // limits it.
        std::optional<Clock::time_point> wantedBy;
        if ((flags & kHasDeadline) != 0) {
            std::uint8_t time[8];
            if (!ReceiveAll(fd, time, sizeof time)) return {};
            // The nanosecond count becomes a steady-clock time point again, matching what Exchange
            // stored.
            wantedBy = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
                std::chrono::nanoseconds(static_cast<std::int64_t>(LoadLe64(time)))));
        }
        // At least one byte each, so that a present buffer of length 0 is still a buffer.
        input.assign(hasInput ? inputLength + 1 : 1, 0);
        output.assign(hasOutput ? outputLength + 1 : 1, 0);
        // The output buffer arrives before the request is served, so it starts as the client held
        // it.
        if (hasInput && !ReceiveAll(fd, input.data(), inputLength)) return {};
        if (hasOutput && !ReceiveAll(fd, output.data(), outputLength)) return {};
        std::uint32_t returned = 0;
        std::uint32_t error = kErrorSuccess;
        // Each request gets its own wrapper, checked against its own wanted-by time.
        WhileWanted wanted(hardware, fd, wantedBy);
        const bool ok = ServeRequest(wanted, code, hasInput ? input.data() : nullptr, inputLength,
                                     hasOutput ? output.data() : nullptr, outputLength, returned, error);
        // The program has given this request up: it counts it as failed, and
        // the channel is out of step. Nothing behind it is served either.
        if (wanted.GaveUp()) return Served{true, wanted.Request()};
        std::uint8_t answer[12];
        StoreLe32(answer, ok ? 1 : 0);
        StoreLe32(answer + 4, error);
        StoreLe32(answer + 8, returned);
        if (!SendAll(fd, answer, sizeof answer)) return {};
        // The output buffer goes back whole, whatever returned says.
        if (hasOutput && !SendAll(fd, output.data(), outputLength)) return {};
    }
}

bool SendHello(int fd, HelloStatus status, const std::string& detail)
{
    // A detail longer than kMaxDetail is cut: a 5000-byte detail sends only its first 4096 bytes.
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(detail.size(), kMaxDetail));
    std::vector<std::uint8_t> hello(12);
    StoreLe32(hello.data(), kHelloMagic);
    StoreLe32(hello.data() + 4, static_cast<std::uint32_t>(status));
    StoreLe32(hello.data() + 8, length);
    hello.insert(hello.end(), detail.begin(), detail.begin() + length);
    return SendAll(fd, hello.data(), hello.size());
}

namespace {

Exchanged ReceiveHelloBy(int fd, HelloStatus& status, std::string& detail,
                         const std::optional<Clock::time_point>& deadline)
{
    std::uint8_t header[12];
    Exchanged moved = Move(fd, header, sizeof header, false, deadline);
    if (moved != Exchanged::Answered) return moved;
    const std::uint32_t value = LoadLe32(header + 4);
    const std::uint32_t length = LoadLe32(header + 8);
    // A status beyond Refused, the highest HelloStatus, or too long a detail is read as something
    // other than a hello.
    if (LoadLe32(header) != kHelloMagic || value > static_cast<std::uint32_t>(HelloStatus::Refused) ||
        length > kMaxDetail)
        return Exchanged::Ended;
    // Status is written only once the whole hello has arrived; after a failure, detail may hold
    // part of it.
    detail.assign(length, '\0');
    moved = Move(fd, reinterpret_cast<std::uint8_t*>(detail.data()), length, false, deadline);
    if (moved != Exchanged::Answered) return moved;
    status = static_cast<HelloStatus>(value);
    return Exchanged::Answered;
}

}  // namespace

bool ReceiveHello(int fd, HelloStatus& status, std::string& detail)
{
    // Without a deadline this waits as long as the channel stays open.
    return ReceiveHelloBy(fd, status, detail, std::nullopt) == Exchanged::Answered;
}

Exchanged ReceiveHello(int fd, HelloStatus& status, std::string& detail, Clock::time_point deadline)
{
    return ReceiveHelloBy(fd, status, detail, deadline);
}

}  // namespace platform::driver::channel
