/*
 * Sits between the code under test and a real channel, so tests can check the exact requests sent
 * and see how the code copes with a reply one byte short. Open and Close pass straight through.
 * Control logs each request before forwarding it, so failed requests are logged too.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/driver/DriverPlatform.h"

// Wraps a device channel and records every control request as it went on the
// wire: code, input bytes and output length. Can shorten the next reply.
class RecordingChannel final : public platform::driver::DeviceChannel {
public:
    struct Sent {
        std::uint32_t code;
        std::vector<std::uint8_t> input;
        std::uint32_t outputLength;
    };

    explicit RecordingChannel(platform::driver::DeviceChannel& inner) : m_inner(inner) {}

    platform::driver::Handle Open(const std::string& path) override { return m_inner.Open(path); }
    void Close(platform::driver::Handle device) override { m_inner.Close(device); }
    bool Control(platform::driver::Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength,
                 void* output, std::uint32_t outputLength, std::uint32_t& bytesReturned) override
    {
        const auto* in = static_cast<const std::uint8_t*>(input);
        // A null input is logged as empty whatever inputLength says, so the copy never reads
        // through a null pointer.
        sent.push_back({code, in ? std::vector<std::uint8_t>(in, in + inputLength) : std::vector<std::uint8_t>{},
                        outputLength});
        const bool ok = m_inner.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
        if (ok && shortenNextReply) {
            shortenNextReply = false;
            // The shortening takes effect only on a successful reply and is used up by it; a
            // zero-length reply stays zero instead of wrapping.
            bytesReturned = bytesReturned > 0 ? bytesReturned - 1 : 0;
        }
        return ok;
    }

    std::vector<Sent> sent;
    bool shortenNextReply = false;

private:
    platform::driver::DeviceChannel& m_inner;
};
