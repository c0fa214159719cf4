/*
 * Lists the machine's HD-audio codecs and says whether one with given ids is present.
 * CurrentSource picks the source installed through InstallSource, else a function-static sysfs
 * reader, and CodecPresent asks it afresh at each call. Both sources turn their hex text into ids
 * through ParseHexId, and an unreadable subsystem id becomes 0.
 */
#include "platform/audio/HdAudio.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace platform::audio {

namespace {

// Null means the sysfs source is in force.
std::atomic<const Source*> g_installed{nullptr};

// False when the file cannot be opened or its whole text is not hex.
bool ReadHexFile(const std::filesystem::path& path, std::uint32_t& value)
{
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    return ParseHexId(text.str(), value);
}

// Used so that property keys match whatever their case.
std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool ParseHexId(const std::string& text, std::uint32_t& value)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    // Empty or all-blank text has no first character, so it fails here.
    if (first == std::string::npos) return false;
    std::string digits = text.substr(first, last - first + 1);
    // The prefix goes only when something follows it; "0x" alone keeps its 'x', which then fails
    // the digit check.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
    // Nine or more digits would overflow 32 bits.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t result = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        // Example: "10EC" gives 1, 0, 14, 12, shifted in as 0x10EC.
        const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        result = result << 4 | static_cast<std::uint32_t>(nibble);
    }
    value = result;
    return true;
}

std::vector<HdaCodec> SysfsSource::Codecs() const
{
    std::vector<std::pair<std::string, HdaCodec>> found;
    std::error_code error;
    static const std::regex codecName("hwC[0-9]+D[0-9]+");
    // With the error code, a missing directory ends the loop at once instead of throwing, and the
    // list comes back empty.
    for (const auto& entry : std::filesystem::directory_iterator(m_root, error)) {
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, codecName)) continue;
        HdaCodec codec;
        if (!ReadHexFile(entry.path() / "vendor_id", codec.vendorId)) continue;
        if (!ReadHexFile(entry.path() / "subsystem_id", codec.subsystemId)) codec.subsystemId = 0;
        found.emplace_back(name, codec);
    }
    // Sorted by entry name as text, so "hwC0D10" comes before "hwC0D2".
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HdaCodec> codecs;
    for (const auto& item : found) codecs.push_back(item.second);
    return codecs;
}

std::string PropertySource::VendorKey(int n) { return "HDAudio[" + std::to_string(n) + "].VendorId"; }
std::string PropertySource::SubsystemKey(int n) { return "HDAudio[" + std::to_string(n) + "].SubsystemId"; }

std::vector<HdaCodec> PropertySource::Codecs() const
{
    auto find = [this](const std::string& key) -> const std::string* {
        const std::string wanted = Lower(key);
        for (const auto& [name, value] : m_properties)
            if (Lower(name) == wanted) return &value;
        return nullptr;
    };
    std::vector<HdaCodec> codecs;
    // Counts up until the first missing or unparsable vendor id, so a gap in n ends the list.
    for (int n = 0;; ++n) {
        const std::string* vendor = find(VendorKey(n));
        HdaCodec codec;
        if (!vendor || !ParseHexId(*vendor, codec.vendorId)) break;
        const std::string* subsystem = find(SubsystemKey(n));
        if (!subsystem || !ParseHexId(*subsystem, codec.subsystemId)) codec.subsystemId = 0;
        codecs.push_back(codec);
    }
    return codecs;
}

const Source& CurrentSource()
{
    static const SysfsSource linuxSystem;
    const Source* installed = g_installed.load();
    return installed ? *installed : linuxSystem;
}

const Source* InstallSource(const Source* source) { return g_installed.exchange(source); }

bool CodecPresent(std::uint32_t vendorId, std::uint32_t subsystemId)
{
    for (const HdaCodec& codec : CurrentSource().Codecs())
        if (codec.vendorId == vendorId && codec.subsystemId == subsystemId) return true;
    return false;
}

}  // namespace platform::audio
