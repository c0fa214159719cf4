/*
 * Answers read-only registry queries from whichever source is installed, falling back to a mapping
 * of the running Linux system. The table and property sources match key and value names without
 * regard to case by lowering them. The Linux source answers the program's own key with its
 * version. It turns a class instance key into the PCI function that has a driver bound, counted in
 * the order ListSysfsPci gives within that class. QueryValue checks the key, fetches the value and
 * copies it out, and reports the needed size even when the buffer is too small.
 */
#include "platform/registry/Registry.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform::registry {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A key is identified by the root number and the lowered sub-key, so "Software\X" and "SOFTWARE\x"
// under one root are the same key, while one sub-key under the two roots gives two keys.
std::string KeyName(Root root, const std::string& subKey)
{
    return std::to_string(static_cast<std::uint32_t>(root)) + ":" + Lower(subKey);
}

std::string ValueName(Root root, const std::string& subKey, const std::string& name)
{
    return KeyName(root, subKey) + "\\" + Lower(name);
}

// Atomic so a source can be swapped while other threads query; nothing here deletes the pointer,
// so an installed source must outlive its use.
std::atomic<const Source*> g_source{nullptr};

// --- the Linux mapping ---

constexpr const char* kClassPrefix = "system\\controlset001\\control\\class\\";
constexpr const char* kProgramKey = "software\\karvo\\tunewright";

// The device classes whose instance keys the program reads, by the PCI class
// codes of their devices (base << 16 | subclass << 8 | interface).
enum class DeviceClass { None, Display, Network, Media };

// Only these three class keys are mapped; any other class yields None, which makes the key count
// as missing.
DeviceClass ClassOfKey(const std::string& cls)
{
    if (cls == "{4d36e968-e325-11ce-bfc1-08002be10318}") return DeviceClass::Display;
    if (cls == "{4d36e972-e325-11ce-bfc1-08002be10318}") return DeviceClass::Network;
    if (cls == "{4d36e96c-e325-11ce-bfc1-08002be10318}") return DeviceClass::Media;
    return DeviceClass::None;
}

bool InClass(DeviceClass deviceClass, std::uint32_t classCode)
{
    switch (deviceClass) {
    // Display and Network match on the base class alone, whatever the subclass; Media needs base
    // and subclass together, so 0x040300 is Media but 0x040000 is not.
    case DeviceClass::Display: return (classCode >> 16) == 0x03;
    case DeviceClass::Network: return (classCode >> 16) == 0x02;
    case DeviceClass::Media: return (classCode >> 8) == 0x0401 || (classCode >> 8) == 0x0403;
    case DeviceClass::None: break;
    }
    return false;
}

struct ClassInstance {
    DeviceClass deviceClass = DeviceClass::None;
    std::size_t index = 0;
};

// "system\controlset001\control\class\{guid}\0003" (lower case) -> class and 3.
ClassInstance ParseClassKey(const std::string& key)
{
    const std::string prefix = kClassPrefix;
    if (key.rfind(prefix, 0) != 0) return {};
    const std::string rest = key.substr(prefix.size());
    const auto slash = rest.find('\\');
    // After the prefix there must be a class key, one backslash and exactly four digits:
    // "{g}\0003" gives index 3, while "{g}\03", "{g}\00x3" and "{g}\0003\sub" give None.
    if (slash == std::string::npos || rest.size() - slash - 1 != 4) return {};
    const std::string number = rest.substr(slash + 1);
    if (!std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); })) return {};
    return {ClassOfKey(rest.substr(0, slash)), static_cast<std::size_t>(std::stoi(number))};
}

}  // namespace

void TableSource::SetString(Root root, const std::string& subKey, const std::string& name, const std::string& text)
{
    // A stored string carries its terminating zero, so one zero byte is appended to the text.
    SetRaw(root, subKey, name, text + std::string(1, '\0'));
}

void TableSource::SetRaw(Root root, const std::string& subKey, const std::string& name, const std::string& bytes)
{
    // Setting a value also creates its key, so KeyExists is true for any key that holds a value.
    AddKey(root, subKey);
    m_values[ValueName(root, subKey, name)] = bytes;
}

void TableSource::AddKey(Root root, const std::string& subKey)
{
    m_keys[KeyName(root, subKey)] = true;
}

bool TableSource::KeyExists(Root root, const std::string& subKey) const
{
    return m_keys.count(KeyName(root, subKey)) != 0;
}

std::optional<std::string> TableSource::Value(Root root, const std::string& subKey, const std::string& name) const
{
    const auto it = m_values.find(ValueName(root, subKey, name));
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

std::string PropertySource::PropertyKey(Root root, const std::string& subKey, const std::string& name)
{
    // Any root other than LocalMachine maps to HKCU; the sub-key is used as given, and case is
    // folded where the result is matched.
    return std::string(root == Root::LocalMachine ? "Registry.HKLM\\" : "Registry.HKCU\\") + subKey + "\\" + name;
}

bool PropertySource::KeyExists(Root root, const std::string& subKey) const
{
    // The trailing backslash from the empty name keeps key "a\b" from matching properties of
    // "a\bc"; every property key is lowered on every call.
    const std::string prefix = Lower(PropertyKey(root, subKey, ""));
    for (const auto& [key, value] : m_properties)
        if (Lower(key).rfind(prefix, 0) == 0) return true;
    return false;
}

std::optional<std::string> PropertySource::Value(Root root, const std::string& subKey, const std::string& name) const
{
    const std::string wanted = Lower(PropertyKey(root, subKey, name));
    for (const auto& [key, value] : m_properties)
        if (Lower(key) == wanted) return value + std::string(1, '\0');
    return std::nullopt;
}

const char* InstalledVersion()
{
    return "1.0.0";
}

// m_paths copies paths before m_names takes the moved original; this holds because m_paths is
// declared before m_names.
LinuxSource::LinuxSource(wmi::SysfsPaths paths) : m_paths(paths), m_names(std::move(paths)) {}

std::optional<wmi::SysfsPciFunction> LinuxSource::Instance(Root root, const std::string& subKey) const
{
    if (root != Root::LocalMachine) return std::nullopt;
    const ClassInstance instance = ParseClassKey(Lower(subKey));
    if (instance.deviceClass == DeviceClass::None) return std::nullopt;
    std::size_t index = 0;
    for (const wmi::SysfsPciFunction& function : DriverBoundFunctions()) {
        if (!InClass(instance.deviceClass, function.classCode)) continue;
        // The index counts only bound functions of the same class: with display functions A and B
        // bound and a network function between them, "\0001" of the display class is B.
        if (index++ == instance.index) return function;
    }
    return std::nullopt;
}

std::vector<wmi::SysfsPciFunction> LinuxSource::DriverBoundFunctions() const
{
    constexpr auto kFresh = std::chrono::seconds(2);
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // The list is rebuilt only when it is older than two seconds, so a page reading hundreds of
    // values walks the PCI folder about once; a copy is returned so callers use it outside the
    // lock.
    if (!m_hasList || now - m_listed > kFresh) {
        m_functions.clear();
        for (const wmi::SysfsPciFunction& function : wmi::ListSysfsPci(m_paths.pci)) {
            std::error_code error;
            // A function counts when its folder has a "driver" entry; an error while checking
            // leaves the function out.
            if (std::filesystem::exists(std::filesystem::path(m_paths.pci) / function.name / "driver", error))
                m_functions.push_back(function);
        }
        m_listed = now;
        m_hasList = true;
    }
    return m_functions;
}

bool LinuxSource::KeyExists(Root root, const std::string& subKey) const
{
    // The program's own key always exists, whatever value is asked for under it.
    if (root == Root::LocalMachine && Lower(subKey) == kProgramKey) return true;
    return Instance(root, subKey).has_value();
}

std::optional<std::string> LinuxSource::Value(Root root, const std::string& subKey, const std::string& name) const
{
    const std::string value = Lower(name);
    std::optional<std::string> text;
    if (root == Root::LocalMachine && Lower(subKey) == kProgramKey) {
        if (value == "appversion") text = InstalledVersion();
    } else if (const auto function = Instance(root, subKey)) {
        if (value == "driverdesc") {
            // The name comes from m_names, looked up by vendor, device and class code.
            text = m_names.PciName(function->vendor, function->device, function->classCode);
        } else if (value == "driverversion") {
            std::string version;
            const std::string folder = (std::filesystem::path(m_paths.pci) / function->name).string();
            // A driver version that cannot be read leaves the value missing rather than empty.
            if (wmi::SysfsDriverVersion(folder, m_paths, version)) text = version;
        }
    }
    if (!text) return std::nullopt;
    return *text + std::string(1, '\0');
}

const Source& CurrentSource()
{
    // The Linux mapping is built on first use with default paths and kept for the rest of the
    // process.
    static const LinuxSource linuxSource;
    const Source* source = g_source.load();
    return source ? *source : linuxSource;
}

const Source* InstallSource(const Source* source)
{
    // Returns the previous source so the caller can put it back.
    return g_source.exchange(source);
}

long QueryValue(Root root, const std::string& subKey, const std::string& name, char* buffer, std::uint32_t& size,
                std::uint32_t capacity)
{
    const Source& source = CurrentSource();
    if (!source.KeyExists(root, subKey)) return kFileNotFound;
    const auto data = source.Value(root, subKey, name);
    if (!data) return kFileNotFound;
    // size is set to the full length before the capacity test, so a caller told kMoreData knows
    // how much room to give: 10 bytes of data with capacity 8 leaves size 10 and the buffer
    // untouched.
    size = static_cast<std::uint32_t>(data->size());
    if (data->size() > capacity) return kMoreData;
    std::memcpy(buffer, data->data(), data->size());
    return kSuccess;
}

}  // namespace platform::registry
