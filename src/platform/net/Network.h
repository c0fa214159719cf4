#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The machine's network adapters and name resolution, in place of the system's
// adapter list and of running "ping".
namespace platform::net {

struct AdapterAddress {
    std::string adapter;  // interface name
    std::string address;  // numeric text ("192.168.1.20", "fe80::1")
};

// The IPv4 and IPv6 addresses of every interface that is up, loopback
// interfaces skipped, in the system's order; nothing when the list cannot be had.
std::optional<std::vector<AdapterAddress>> ListAdapterAddresses();

// True when host resolves to at least one address within timeoutMs; false when
// it does not, on time-out, or when cancelled answers true (asked every few ms).
bool ResolveHost(const std::string& host, std::uint32_t timeoutMs, const std::function<bool()>& cancelled = {});

}  // namespace platform::net
