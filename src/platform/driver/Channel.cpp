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

constexpr std::uint32_t kHasInput = 1;
constexpr std::uint32_t kHasOutput = 2;
constexpr std::uint32_t kHelloMagic = 0x48445754;  // "TWDH"
constexpr std::uint32_t kMaxDetail = 4096;

using Clock = std::chrono::steady_clock;

// Sends or receives length bytes, before deadline when there is one.
Exchanged Move(int fd, std::uint8_t* bytes, std::size_t length, bool sending,
               const std::optional<Clock::time_point>& deadline)
{
    while (length > 0) {
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return Exchanged::Silent;
            pollfd ready{fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60'000)));
            if (polled < 0 && errno != EINTR) return Exchanged::Ended;
            if (polled <= 0) continue;
        }
        // Never SIGPIPE: a peer that has gone is a failed send. With a
        // deadline nothing blocks past the poll.
        const int flags = deadline ? MSG_DONTWAIT : 0;
        const ssize_t n = sending ? ::send(fd, bytes, length, MSG_NOSIGNAL | flags) : ::recv(fd, bytes, length, flags);
        if (n < 0 && (errno == EINTR || (deadline && (errno == EAGAIN || errno == EWOULDBLOCK)))) continue;
        if (n <= 0) return Exchanged::Ended;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return Exchanged::Answered;
}

}  // namespace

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
    answer = {};
    if ((input && inputLength > kMaxTransfer) || (output && outputLength > kMaxTransfer)) {
        answer.error = kErrorInvalidParameter;
        return Exchanged::Answered;
    }
    const std::optional<Clock::time_point> deadline = Clock::now() + bound;
    const std::uint32_t flags = (input ? kHasInput : 0) | (output ? kHasOutput : 0);
    std::vector<std::uint8_t> request(16);
    StoreLe32(request.data(), code);
    StoreLe32(request.data() + 4, inputLength);
    StoreLe32(request.data() + 8, outputLength);
    StoreLe32(request.data() + 12, flags);
    if (input) request.insert(request.end(), static_cast<const std::uint8_t*>(input),
                              static_cast<const std::uint8_t*>(input) + inputLength);
    if (output) request.insert(request.end(), static_cast<const std::uint8_t*>(output),
                               static_cast<const std::uint8_t*>(output) + outputLength);
    std::uint8_t header[12];
    Exchanged moved = Move(fd, request.data(), request.size(), true, deadline);
    if (moved == Exchanged::Answered) moved = Move(fd, header, sizeof header, false, deadline);
    if (moved == Exchanged::Answered && output)
        moved = Move(fd, static_cast<std::uint8_t*>(output), outputLength, false, deadline);
    if (moved != Exchanged::Answered) return moved;
    answer.ok = LoadLe32(header) != 0;
    answer.error = LoadLe32(header + 4);
    answer.returned = LoadLe32(header + 8);
    return Exchanged::Answered;
}

void Serve(int fd, HardwarePrimitives& hardware)
{
    std::vector<std::uint8_t> input;
    std::vector<std::uint8_t> output;
    for (;;) {
        std::uint8_t header[16];
        if (!ReceiveAll(fd, header, sizeof header)) return;
        const std::uint32_t code = LoadLe32(header);
        const std::uint32_t inputLength = LoadLe32(header + 4);
        const std::uint32_t outputLength = LoadLe32(header + 8);
        const std::uint32_t flags = LoadLe32(header + 12);
        const bool hasInput = (flags & kHasInput) != 0;
        const bool hasOutput = (flags & kHasOutput) != 0;
        if ((flags & ~(kHasInput | kHasOutput)) != 0 || (hasInput && inputLength > kMaxTransfer) ||
            (hasOutput && outputLength > kMaxTransfer))
            return;
        // At least one byte each, so that a present buffer of length 0 is still a buffer.
        input.assign(hasInput ? inputLength + 1 : 1, 0);
        output.assign(hasOutput ? outputLength + 1 : 1, 0);
        if (hasInput && !ReceiveAll(fd, input.data(), inputLength)) return;
        if (hasOutput && !ReceiveAll(fd, output.data(), outputLength)) return;
        std::uint32_t returned = 0;
        std::uint32_t error = kErrorSuccess;
        const bool ok = ServeRequest(hardware, code, hasInput ? input.data() : nullptr, inputLength,
                                     hasOutput ? output.data() : nullptr, outputLength, returned, error);
        std::uint8_t answer[12];
        StoreLe32(answer, ok ? 1 : 0);
        StoreLe32(answer + 4, error);
        StoreLe32(answer + 8, returned);
        if (!SendAll(fd, answer, sizeof answer)) return;
        if (hasOutput && !SendAll(fd, output.data(), outputLength)) return;
    }
}

bool SendHello(int fd, HelloStatus status, const std::string& detail)
{
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(detail.size(), kMaxDetail));
    std::vector<std::uint8_t> hello(12);
    StoreLe32(hello.data(), kHelloMagic);
    StoreLe32(hello.data() + 4, static_cast<std::uint32_t>(status));
    StoreLe32(hello.data() + 8, length);
    hello.insert(hello.end(), detail.begin(), detail.begin() + length);
    return SendAll(fd, hello.data(), hello.size());
}

bool ReceiveHello(int fd, HelloStatus& status, std::string& detail)
{
    std::uint8_t header[12];
    if (!ReceiveAll(fd, header, sizeof header) || LoadLe32(header) != kHelloMagic) return false;
    const std::uint32_t value = LoadLe32(header + 4);
    const std::uint32_t length = LoadLe32(header + 8);
    if (value > static_cast<std::uint32_t>(HelloStatus::Refused) || length > kMaxDetail) return false;
    detail.assign(length, '\0');
    if (length > 0 && !ReceiveAll(fd, detail.data(), length)) return false;
    status = static_cast<HelloStatus>(value);
    return true;
}

}  // namespace platform::driver::channel
