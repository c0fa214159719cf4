#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::driver::linux_backend {

// An I/O port range that a kernel driver has claimed, from /proc/ioports.
struct PortClaim {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    std::string owner;
};

// Parses /proc/ioports text and keeps the ranges owned by drivers. Entries that
// only describe where a bus or device sits ("PCI Bus 0000:00", "0000:00:1f.3",
// "pnp 00:05", "reserved") are not claims; the driver entries nested under them
// ("i801_smbus", "rtc0", "f71882fg") are.
std::vector<PortClaim> ParseIoPortClaims(const std::string& text);

// The claim covering port, or nullptr.
const PortClaim* FindClaim(const std::vector<PortClaim>& claims, std::uint16_t port);

}  // namespace platform::driver::linux_backend
