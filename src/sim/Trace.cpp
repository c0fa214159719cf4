/*
 * Records the simulated driver requests for inspection. Each Record counts its request by kind,
 * but stores the request only while recording is on. Total therefore covers more requests than Of
 * or the line helpers can show. PortLines and GroupLines turn the stored port reads and writes
 * into short text, and ThreadNumber gives each thread a small id.
 */
#include "sim/Trace.h"

#include <atomic>
#include <cstdio>
#include <numeric>
#include <utility>

namespace sim {

const char* ToString(RequestKind kind)
{
    switch (kind) {
    case RequestKind::ClientCount: return "ClientCount";
    case RequestKind::PortRead: return "PortRead";
    case RequestKind::PortWrite: return "PortWrite";
    case RequestKind::PciRead: return "PciRead";
    case RequestKind::PciWrite: return "PciWrite";
    case RequestKind::MemoryRead: return "MemoryRead";
    case RequestKind::MemoryWrite: return "MemoryWrite";
    case RequestKind::MsrRead: return "MsrRead";
    case RequestKind::MsrWrite: return "MsrWrite";
    }
    // A value outside the listed kinds, such as one cast from an integer, gives "?".
    return "?";
}

std::string Request::ToString() const
{
    char text[160];
    // snprintf cuts off any text longer than the 160-byte buffer.
    std::snprintf(text, sizeof text, "%s addr=0x%llX reg=0x%X size=%u value=0x%llX %s t=%lluus", sim::ToString(kind),
                  static_cast<unsigned long long>(address), reg, size, static_cast<unsigned long long>(value),
                  ok ? "ok" : "failed", static_cast<unsigned long long>(timeMicros));
    return text;
}

std::uint32_t ThreadNumber()
{
    static std::atomic<std::uint32_t> next{1};
    // Numbers are given on a thread's first call, not when the thread starts: the first thread to
    // call gets 1, the next 2.
    thread_local std::uint32_t number = next++;
    return number;
}

void Trace::Record(const Request& request)
{
    // The counts array is indexed by the enum's value, and it counts requests even when they are
    // not stored.
    m_counts[static_cast<std::size_t>(request.kind)] += 1;
    if (m_recording) m_requests.push_back(request);
}

void Trace::Clear()
{
    m_requests.clear();
    // Clearing resets the stored requests and the counts, but leaves the recording switch as it
    // is.
    m_counts.fill(0);
}

std::uint64_t Trace::Total() const { return std::accumulate(m_counts.begin(), m_counts.end(), std::uint64_t{0}); }

std::vector<Request> Trace::Of(RequestKind kind) const
{
    std::vector<Request> result;
    for (const Request& r : m_requests)
        if (r.kind == kind) result.push_back(r);
    return result;
}

namespace {

// "R 0x404=0x00" / "W 0x404<-0xA1"; empty for any other request.
std::string PortLine(const Request& r)
{
    char text[48];
    // %03llX pads the port to three hex digits, so 0x2E prints as "0x02E".
    if (r.kind == RequestKind::PortRead)
        std::snprintf(text, sizeof text, "R 0x%03llX=0x%02llX", static_cast<unsigned long long>(r.address),
                      static_cast<unsigned long long>(r.value));
    else if (r.kind == RequestKind::PortWrite)
        std::snprintf(text, sizeof text, "W 0x%03llX<-0x%02llX", static_cast<unsigned long long>(r.address),
                      static_cast<unsigned long long>(r.value));
    else
        return {};
    return text;
}

}  // namespace

std::vector<std::string> Trace::PortLines() const
{
    std::vector<std::string> lines;
    for (const Request& r : m_requests)
        if (std::string line = PortLine(r); !line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::vector<std::string>> Trace::GroupLines() const
{
    std::vector<std::vector<std::string>> groups;
    std::uint32_t current = 0;
    for (const Request& r : m_requests) {
        // Group 0 marks an ungrouped request and is skipped without ending the current group.
        // Requests in groups 5, 0, 5 land in one group, while groups 5, 7, 5 make three. A grouped
        // request that is not a port access adds an empty line.
        if (r.group == 0) continue;
        if (groups.empty() || r.group != current) groups.emplace_back();
        current = r.group;
        groups.back().push_back(PortLine(r));
    }
    return groups;
}

}  // namespace sim
