/*
 * Turns the text of /proc/ioports into a flat list of port ranges that kernel drivers claim, and
 * finds the claim that covers a port. Each line is read on its own, so nesting is lost. Bus,
 * PCI-device, pnp, reserved and PCI conf1 lines are dropped, which leaves the driver lines beneath
 * them standing alone. FindClaim walks the list in file order, so where ranges overlap, the
 * earliest line wins.
 */
#include "platform/driver/linux/IoPortClaims.h"

#include <cctype>
#include <sstream>

namespace platform::driver::linux_backend {

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// "0000:00:1f.3": a PCI device's resource, not a driver.
bool IsPciDeviceName(const std::string& name)
{
    if (name.size() != 12) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool want_colon = i == 4 || i == 7;
        const bool want_dot = i == 10;
        // Positions 4 and 7 must be colons, position 10 a dot, and every other position a hex
        // digit: "0000:00:1f.3" passes, while "0000:00:1f" fails on length.
        if (want_colon ? c != ':' : want_dot ? c != '.' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool IsDriverClaim(const std::string& name)
{
    if (name.empty()) return false;
    if (StartsWith(name, "PCI Bus") || StartsWith(name, "pnp ") || name == "reserved" || name == "PCI conf1")
        return false;
    return !IsPciDeviceName(name);
}

}  // namespace

std::vector<PortClaim> ParseIoPortClaims(const std::string& text)
{
    std::vector<PortClaim> claims;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto dash = line.find('-');
        const auto colon = line.find(" : ");
        // A line needs the form "first-last : owner" with the dash before the separator. Lines
        // whose numbers stoul rejects are skipped through the catch, for example an empty field
        // when the line starts with the dash. For "  0070-0077 : rtc0" the result is first 0x70,
        // last 0x77 and owner "rtc0".
        if (dash == std::string::npos || colon == std::string::npos || dash > colon) continue;
        const auto start = line.find_first_not_of(' ');
        try {
            const unsigned long first = std::stoul(line.substr(start, dash - start), nullptr, 16);
            const unsigned long last = std::stoul(line.substr(dash + 1, colon - dash - 1), nullptr, 16);
            std::string owner = line.substr(colon + 3);
            if (first > 0xFFFF || last > 0xFFFF || first > last || !IsDriverClaim(owner)) continue;
            claims.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last), std::move(owner)});
        } catch (const std::exception&) {
            continue;
        }
    }
    return claims;
}

const PortClaim* FindClaim(const std::vector<PortClaim>& claims, std::uint16_t port)
{
    for (const PortClaim& claim : claims)
        if (port >= claim.first && port <= claim.last) return &claim;
    return nullptr;
}

}  // namespace platform::driver::linux_backend
