#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class RequestKind : std::uint8_t {
    ClientCount,
    PortRead,
    PortWrite,
    PciRead,
    PciWrite,
    MemoryRead,
    MemoryWrite,
    MsrRead,
    MsrWrite,
};
inline constexpr std::size_t kRequestKinds = 9;

const char* ToString(RequestKind kind);

// One request as the machine served it.
struct Request {
    RequestKind kind;
    std::uint64_t address = 0;  // port, PCI address, physical address or MSR index
    std::uint32_t reg = 0;      // PCI register
    std::uint32_t size = 0;     // access width or byte count
    std::uint64_t value = 0;    // value read or written (first 8 bytes for memory)
    bool ok = false;
    std::uint64_t timeMicros = 0;
    std::uint32_t thread = 0;   // small per-thread number, see ThreadNumber()
    // A port write of a group served as one request: the group's number
    // (1, 2, ... in the machine's order); 0 for a request of its own.
    std::uint32_t group = 0;

    bool operator==(const Request&) const = default;
    std::string ToString() const;
};

// Small stable number of the calling thread (1, 2, ... in order of first use).
std::uint32_t ThreadNumber();

// Every request in order (while recording) and counters per kind (always).
class Trace {
public:
    void Record(const Request& request);
    void Clear();
    void SetRecording(bool on) { m_recording = on; }
    bool Recording() const { return m_recording; }
    const std::vector<Request>& Requests() const { return m_requests; }
    std::uint64_t Count(RequestKind kind) const { return m_counts[static_cast<std::size_t>(kind)]; }
    std::uint64_t Total() const;
    // Requests of one kind, in order.
    std::vector<Request> Of(RequestKind kind) const;
    // Port requests as "R 0x404=0x00" / "W 0x404<-0xA1" lines (tests compare these).
    std::vector<std::string> PortLines() const;
    // The groups of port writes served as one request each, in order, each
    // as its PortLines.
    std::vector<std::vector<std::string>> GroupLines() const;

private:
    bool m_recording = true;
    std::vector<Request> m_requests;
    std::array<std::uint64_t, kRequestKinds> m_counts{};
};

}  // namespace sim
