/*
 * Answers the service's class queries on Linux from sysfs. Baseboard and BIOS properties come from
 * DMI attribute files, and display, sound and network adapters come from PCI function folders
 * chosen by class code. The provider accepts only the cimv2 namespace and gives each connection a
 * reference to itself, so every connection shares its paths and its cache of names looked up in a
 * pci.ids file. An adapter is named from that file's vendor and device entries where possible,
 * else from a built-in vendor list, a class description and the raw ids. Display adapters also get
 * a driver version and a memory size. A connection must not outlive its provider.
 */
#include "platform/wmi/linux/LinuxWmi.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform::wmi {

namespace fs = std::filesystem;

namespace {

// A sysfs attribute without its trailing newline; false when it cannot be read.
bool ReadAttribute(const fs::path& path, std::string& text)
{
    std::ifstream in(path);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0')) text.pop_back();
    // Only a hard read error (badbit) counts as failure. An attribute that reads empty succeeds
    // with empty text.
    return !in.bad();
}

std::uint64_t ParseNumber(const std::string& text)
{
    try {
        // Base 0 reads "0x10de" as hex, a leading 0 as octal and anything else as decimal. Text
        // that cannot be parsed, or is out of range, yields 0.
        return std::stoull(text, nullptr, 0);
    } catch (...) {
        return 0;
    }
}

// Vendors named when the id database is not installed.
const char* FallbackVendorName(std::uint16_t vendor)
{
    // This list is consulted only when pci.ids gives no vendor name. nullptr makes PciName fall
    // back to "Vendor <id>".
    switch (vendor) {
    case 0x8086: return "Intel Corporation";
    case 0x1022: return "Advanced Micro Devices, Inc. [AMD]";
    case 0x1002: return "Advanced Micro Devices, Inc. [AMD/ATI]";
    case 0x10DE: return "NVIDIA Corporation";
    case 0x10EC: return "Realtek Semiconductor Co., Ltd.";
    case 0x168C: return "Qualcomm Atheros";
    case 0x1969: return "Qualcomm Atheros";
    case 0x14E4: return "Broadcom Inc. and subsidiaries";
    case 0x1106: return "VIA Technologies, Inc.";
    case 0x197B: return "JMicron Technology Corp.";
    case 0x1AF4: return "Red Hat, Inc.";
    case 0x1B36: return "Red Hat, Inc.";
    case 0x15AD: return "VMware";
    case 0x1234: return "QEMU";
    default: return nullptr;
    }
}

const char* ClassDescription(std::uint32_t classCode)
{
    // classCode is class, subclass and interface, one byte each. The match is first on class plus
    // subclass, then on the class byte alone. Example: 0x030000 gives 0x0300, "VGA compatible
    // controller". 0x030100 gives 0x0301, which is unmatched, so 0x03 gives "Display controller".
    switch (classCode >> 8) {
    case 0x0200: return "Ethernet controller";
    case 0x0280: return "Network controller";
    case 0x0300: return "VGA compatible controller";
    case 0x0302: return "3D controller";
    case 0x0380: return "Display controller";
    case 0x0401: return "Multimedia audio controller";
    case 0x0403: return "Audio device";
    default:
        switch (classCode >> 16) {
        case 0x02: return "Network controller";
        case 0x03: return "Display controller";
        case 0x04: return "Multimedia controller";
        default: return "Device";
        }
    }
}

std::string Hex4(std::uint16_t value)
{
    char text[8];
    // Four zero-padded lowercase digits, e.g. 0x10DE gives "10de", match the ids in pci.ids
    // exactly and form the "[vendor:device]" suffix.
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

bool IsHex4(const std::string& line, std::size_t at)
{
    // The length is checked first, so the four characters read below always exist.
    if (line.size() < at + 4) return false;
    return std::all_of(line.begin() + static_cast<std::ptrdiff_t>(at), line.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string NameAfterId(const std::string& line, std::size_t at)
{
    // The name begins after the four-digit id and the spaces following it. An id with nothing
    // after it gives an empty name.
    std::size_t start = line.find_first_not_of(' ', at + 4);
    return start == std::string::npos ? std::string() : line.substr(start);
}

// Vendor and device names of one id pair from a pci.ids file.
std::pair<std::string, std::string> LookUpIds(const std::string& file, std::uint16_t vendor, std::uint16_t device)
{
    std::ifstream in(file);
    std::pair<std::string, std::string> names;
    if (!in) return names;
    const std::string vendorId = Hex4(vendor);
    const std::string deviceId = Hex4(device);
    bool inVendor = false;
    std::string line;
    while (std::getline(in, line)) {
        // Vendor lines are unindented and device lines start with one tab. Lines with two tabs,
        // the subsystem entries, fail the line[1] test below and are skipped.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] != '\t') {
            if (line.rfind("C ", 0) == 0) break;  // the device classes follow the vendors
            // The next unindented line after the matching vendor ends that vendor's devices, so an
            // unlisted device leaves only the vendor name.
            if (inVendor) break;
            if (IsHex4(line, 0) && line.compare(0, 4, vendorId) == 0) {
                names.first = NameAfterId(line, 0);
                inVendor = true;
            }
        } else if (inVendor && line.size() > 1 && line[1] != '\t' && IsHex4(line, 1) &&
                   line.compare(1, 4, deviceId) == 0) {
            // Once the device is found, nothing later in the file is needed.
            names.second = NameAfterId(line, 1);
            break;
        }
    }
    return names;
}

// "MM/DD/YYYY" -> the service's date-time form; empty when the text has another form.
std::string DmiDateToDateTime(const std::string& date)
{
    unsigned month = 0, day = 0, year = 0;
    char tail = 0;
    // sscanf returns 4 when any character follows the year, and fewer than 3 when a field is
    // missing, so both are rejected. Example: "03/15/2019" gives "20190315000000.000000+000".
    if (std::sscanf(date.c_str(), "%2u/%2u/%4u%c", &month, &day, &year, &tail) != 3) return {};
    // The day is not checked against its month. A two-digit year such as "19" is rejected by the
    // year < 1000 test.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1000) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u000000.000000+000", year, month, day);
    return text;
}

// Memory of a display function in bytes: the driver's own figure where it gives
// one, else the largest prefetchable memory window (the frame buffer aperture).
bool AdapterMemory(const fs::path& function, std::uint64_t& bytes)
{
    std::string text;
    // A figure that is zero or cannot be parsed falls through to the resource scan.
    if (ReadAttribute(function / "mem_info_vram_total", text) && ParseNumber(text) != 0) {
        bytes = ParseNumber(text);
        return true;
    }
    // Each line holds start, end and flags. Example: "0xe0000000 0xefffffff 0x14220c" has the
    // memory and prefetch bits set, so its size is 0x10000000 bytes (256 MB). A missing file
    // leaves best at 0, and the result is false.
    std::ifstream in(function / "resource");
    std::uint64_t best = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string start, end, flags;
        if (!(fields >> start >> end >> flags)) continue;
        const std::uint64_t first = ParseNumber(start), last = ParseNumber(end), bits = ParseNumber(flags);
        const bool memory = (bits & 0x200) != 0, prefetch = (bits & 0x2000) != 0;
        if (memory && prefetch && last > first) best = std::max(best, last - first + 1);
    }
    bytes = best;
    return best != 0;
}

class LinuxServices final : public WmiServices {
public:
    explicit LinuxServices(LinuxWmiProvider& provider) : m_provider(provider) {}

    bool EnumerateInstances(const std::string& className, std::vector<WmiObject>& instances) override
    {
        // The list is cleared first, so an unknown class returns false with an empty list, as
        // WmiServices requires.
        instances.clear();
        if (EqualNoCase(className, "Win32_BaseBoard")) {
            AddDmiInstance(instances, {{"Product", "board_name"},
                                       {"Version", "board_version"},
                                       {"Manufacturer", "board_vendor"}});
        } else if (EqualNoCase(className, "Win32_BIOS")) {
            AddDmiInstance(instances, {{"Manufacturer", "bios_vendor"}, {"SMBIOSBIOSVersion", "bios_version"}});
            std::string date;
            // ReleaseDate is set only when the board instance exists and the date parses.
            // Otherwise it stays absent and reads as Null.
            if (!instances.empty() && ReadAttribute(Dmi() / "bios_date", date)) {
                const std::string dateTime = DmiDateToDateTime(date);
                if (!dateTime.empty()) instances.front().Set("ReleaseDate", WmiValue::String(dateTime));
            }
        } else if (EqualNoCase(className, "Win32_VideoController")) {
            // Display adapters take any subclass of class 0x03. Sound takes only the two audio
            // subclasses, and network takes all of class 0x02.
            AddPciInstances(instances, [](std::uint32_t c) { return (c >> 16) == 0x03; }, true);
        } else if (EqualNoCase(className, "Win32_SoundDevice")) {
            AddPciInstances(instances, [](std::uint32_t c) { return (c >> 8) == 0x0401 || (c >> 8) == 0x0403; },
                            false);
        } else if (EqualNoCase(className, "Win32_NetworkAdapter")) {
            AddPciInstances(instances, [](std::uint32_t c) { return (c >> 16) == 0x02; }, false);
        } else {
            return false;
        }
        return true;
    }

private:
    fs::path Dmi() const { return m_provider.Paths().dmi; }

    void AddDmiInstance(std::vector<WmiObject>& instances,
                        std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        std::error_code error;
        // Without a DMI folder no instance is added, so QueryProperty returns false and leaves its
        // result alone. With the folder, one instance is added even if none of its files can be
        // read.
        if (!fs::is_directory(Dmi(), error)) return;
        WmiObject object;
        for (const auto& [property, file] : fields) {
            std::string text;
            if (ReadAttribute(Dmi() / file, text)) object.Set(property, WmiValue::String(text));
        }
        instances.push_back(std::move(object));
    }

    template <typename Select>
    void AddPciInstances(std::vector<WmiObject>& instances, Select select, bool display)
    {
        const SysfsPaths& paths = m_provider.Paths();
        // ListSysfsPci sorts by folder name, so instances come in that order.
        for (const SysfsPciFunction& function : ListSysfsPci(paths.pci)) {
            if (!select(function.classCode)) continue;
            WmiObject object;
            object.Set("Name",
                       WmiValue::String(m_provider.PciName(function.vendor, function.device, function.classCode)));
            const fs::path folder = fs::path(paths.pci) / function.name;
            if (display) {
                std::string version;
                // A function with no bound driver gets no DriverVersion property.
                if (SysfsDriverVersion(folder.string(), paths, version))
                    object.Set("DriverVersion", WmiValue::String(version));
                std::uint64_t bytes = 0;
                if (AdapterMemory(folder, bytes)) {
                    // The property is 32 bits wide: larger memory reads as its maximum.
                    const auto value = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
                    // Sizes of 2 GB and more become negative int32 values here. ValueText takes
                    // them back as unsigned, so 3 GB reads as 3072 MBytes and a clamped size as
                    // 4095 MBytes.
                    object.Set("AdapterRAM", WmiValue::Int32(static_cast<std::int32_t>(value)));
                }
            }
            instances.push_back(std::move(object));
        }
    }

    // This is a reference, so the provider must outlive this connection. PciName's cache lives
    // there.
    LinuxWmiProvider& m_provider;
};

}  // namespace

std::vector<SysfsPciFunction> ListSysfsPci(const std::string& root)
{
    std::vector<SysfsPciFunction> functions;
    std::error_code error;
    // With the error_code overload, a missing root yields no entries instead of throwing. Folders
    // without a readable vendor file are skipped, and device, class and revision are set only
    // where their files can be read.
    for (const auto& entry : fs::directory_iterator(root, error)) {
        SysfsPciFunction function;
        function.name = entry.path().filename().string();
        std::string text;
        if (!ReadAttribute(entry.path() / "vendor", text)) continue;
        function.vendor = static_cast<std::uint16_t>(ParseNumber(text));
        if (ReadAttribute(entry.path() / "device", text))
            function.device = static_cast<std::uint16_t>(ParseNumber(text));
        if (ReadAttribute(entry.path() / "class", text))
            function.classCode = static_cast<std::uint32_t>(ParseNumber(text)) & 0xFFFFFF;
        if (ReadAttribute(entry.path() / "revision", text))
            function.revision = static_cast<std::uint8_t>(ParseNumber(text));
        functions.push_back(std::move(function));
    }
    // Sorting makes the order independent of the directory's own listing order.
    std::sort(functions.begin(), functions.end(),
              [](const SysfsPciFunction& a, const SysfsPciFunction& b) { return a.name < b.name; });
    return functions;
}

// The version of the driver bound to a function: the module's own version, or
// the kernel release for a driver that carries none.
bool SysfsDriverVersion(const std::string& functionFolder, const SysfsPaths& paths, std::string& version)
{
    const fs::path function(functionFolder);
    std::error_code error;
    // No driver link means no driver is bound. The function then gets no version.
    const fs::path driver = fs::read_symlink(function / "driver", error);
    if (error) return false;
    const fs::path module = fs::read_symlink(function / "driver" / "module", error);
    // The module link's last component names the module's folder under paths.modules. A version
    // file that is missing or empty falls through to the kernel release.
    if (!error && ReadAttribute(fs::path(paths.modules) / module.filename() / "version", version) &&
        !version.empty())
        return true;
    // A release given in paths is preferred over uname's.
    if (!paths.kernelRelease.empty()) {
        version = paths.kernelRelease;
        return true;
    }
    utsname host{};
    if (::uname(&host) != 0) return false;
    version = host.release;
    return true;
}

LinuxWmiProvider::LinuxWmiProvider(SysfsPaths paths) : m_paths(std::move(paths)) {}

std::unique_ptr<WmiServices> LinuxWmiProvider::ConnectServer(const std::string& nameSpace)
{
    // The namespace is matched ignoring case. Any other namespace gets nullptr.
    if (!EqualNoCase(nameSpace, kCimv2Namespace)) return nullptr;
    return std::make_unique<LinuxServices>(*this);
}

std::string LinuxWmiProvider::PciName(std::uint16_t vendor, std::uint16_t device, std::uint32_t classCode)
{
    std::pair<std::string, std::string> names;
    {
        // The cache is shared by every connection of this provider. The lock is held across the
        // file lookup. The key puts vendor in the high 16 bits: 0x10DE and 0x0001 give 0x10DE0001.
        std::lock_guard lock(m_mutex);
        const std::uint32_t key = static_cast<std::uint32_t>(vendor) << 16 | device;
        auto it = m_idNames.find(key);
        if (it == m_idNames.end()) {
            // Only the first existing file is searched. An empty result is cached too, so a failed
            // lookup is not repeated for the same pair.
            for (const std::string& file : m_paths.pciIds) {
                std::error_code error;
                if (!fs::exists(file, error)) continue;
                names = LookUpIds(file, vendor, device);
                break;
            }
            it = m_idNames.emplace(key, names).first;
        }
        names = it->second;
    }
    // With both names found the result is "vendor device". Otherwise, for example, vendor 0xABCD
    // (not listed), device 0x0001 and class 0x040300 give "Vendor abcd Audio device [abcd:0001]".
    if (!names.first.empty() && !names.second.empty()) return names.first + " " + names.second;
    std::string vendorName = names.first;
    if (vendorName.empty()) {
        const char* known = FallbackVendorName(vendor);
        vendorName = known ? known : "Vendor " + Hex4(vendor);
    }
    return vendorName + " " + ClassDescription(classCode) + " [" + Hex4(vendor) + ":" + Hex4(device) + "]";
}

}  // namespace platform::wmi
