#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/driver/RequestServer.h"

// The device channel between the program and the driver helper: one stream
// socket, one request at a time, each answered before the next is sent.
//
//   request  code, input length, output length, flags (1: input buffer, 2: output
//            buffer, 4: a time it is wanted by) as four little-endian 32-bit
//            words, then that time (64 bits: nanoseconds of CLOCK_MONOTONIC,
//            the clock both ends share), then the input bytes, then the output
//            buffer as the caller holds it
//   answer   success, last error, bytes returned as three 32-bit words, then the
//            output buffer as the server left it
//
// Buffers travel whole both ways, so a request is answered byte for byte as the
// in-process server answers it, a missing buffer included. The helper first
// sends one hello: whether it serves, and if not, why.
//
// The helper carries out a request only while the program still waits for it:
// right before each access it checks that the program's end of the channel is
// still open and that the time the request is wanted by has not passed. A
// request the program has given up on (its end closed, or the time passed) is
// never carried out, nor is any request behind it: the helper ends. A group of
// port writes is checked once, before its first write, and then carried out
// whole: a program that gives it up before then finds none of it made.
namespace platform::driver::channel {

// The largest input or output a request may carry (the BIOS area is 128 KiB).
inline constexpr std::uint32_t kMaxTransfer = 16u << 20;

enum class HelloStatus : std::uint32_t {
    Ready = 0,           // serving requests
    AlreadyRunning = 1,  // another instance holds this set of chips
    LockFailed = 2,      // the instance lock could not be taken (detail: where and why)
    HardwareFailed = 3,  // the hardware could not be opened (detail: which file and why)
    Refused = 4,         // the helper was started wrongly (detail: how)
};

struct Answer {
    bool ok = false;
    std::uint32_t error = 0;
    std::uint32_t returned = 0;
    // The whole request reached the helper (so that, without an answer, it
    // may have been carried out).
    bool sent = false;
};

bool SendAll(int fd, const void* data, std::size_t length);
// False at the end of the stream or on an error.
bool ReceiveAll(int fd, void* data, std::size_t length);

// How a request went on the channel.
enum class Exchanged {
    Answered,  // answer and output hold the helper's answer
    Ended,     // the channel ended or failed: the helper has gone
    Silent,    // the whole exchange did not fit in its bound: the helper stopped answering
};

// The client's half: sends one request and reads its answer into answer and
// output, all of it within bound. After Ended or Silent the channel is out of
// step and carries nothing more. A request too large for the channel is
// refused here as malformed (Answered), without being sent. The request is
// wanted by the bound less a tenth of it, the time its answer has to come
// back: the helper does not start what it could not answer in time.
Exchanged Exchange(int fd, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                   std::uint32_t outputLength, Answer& answer, std::chrono::milliseconds bound);

// How the helper's half ended.
struct Served {
    // A request came that the program no longer waited for, and was left
    // undone; request names it as the access list does ("port write 0x0072";
    // a group: "6 port writes in one request (port write 0x0070 first)").
    bool gaveUp = false;
    std::string request;
};

// The helper's half: serves requests on hardware until the client's end closes
// (or sends something that is no request, or gives a request up), one request
// at a time.
Served Serve(int fd, HardwarePrimitives& hardware);

bool SendHello(int fd, HelloStatus status, const std::string& detail);
// False when the channel ended (or carried something else) before a hello.
bool ReceiveHello(int fd, HelloStatus& status, std::string& detail);
// The same, all of it by deadline: Silent when it did not come whole by then,
// Ended when the channel ended or carried something else.
Exchanged ReceiveHello(int fd, HelloStatus& status, std::string& detail, std::chrono::steady_clock::time_point deadline);

}  // namespace platform::driver::channel
