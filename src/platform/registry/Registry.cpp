#include "platform/registry/Registry.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace platform::registry {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string KeyName(Root root, const std::string& subKey)
{
    return std::to_string(static_cast<std::uint32_t>(root)) + ":" + Lower(subKey);
}

std::string ValueName(Root root, const std::string& subKey, const std::string& name)
{
    return KeyName(root, subKey) + "\\" + Lower(name);
}

std::atomic<const Source*> g_source{nullptr};

// --- the Linux mapping ---

constexpr const char* kClassPrefix = "system\\controlset001\\control\\class\\";
constexpr const char* kDisplayClass = "{4d36e968-e325-11ce-bfc1-08002be10318}";
constexpr const char* kNetworkClass = "{4d36e972-e325-11ce-bfc1-08002be10318}";
constexpr const char* kProgramKey = "software\\karvo\\tunewright";

std::string ReadLine(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Devices of one sysfs class that have a driver, in name order: what the
// instance keys 0000, 0001, ... of a device class list.
std::vector<std::filesystem::path> ClassDevices(const char* sysClass)
{
    std::vector<std::filesystem::path> devices;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sysClass, error)) {
        const auto device = entry.path() / "device";
        if (std::filesystem::exists(device / "driver", error)) devices.push_back(device);
    }
    std::sort(devices.begin(), devices.end());
    devices.erase(std::unique(devices.begin(), devices.end(),
                              [](const auto& a, const auto& b) {
                                  std::error_code e;
                                  return std::filesystem::equivalent(a, b, e);
                              }),
                  devices.end());
    return devices;
}

std::optional<std::string> DriverValue(const std::filesystem::path& device, const std::string& name)
{
    std::error_code error;
    const auto driver = std::filesystem::read_symlink(device / "driver", error).filename().string();
    if (name == "driverdesc") return driver;
    if (name == "driverversion") {
        const std::string version = ReadLine(device / "driver" / "module" / "version");
        if (!version.empty()) return version;
        return ReadLine("/proc/sys/kernel/osrelease");
    }
    return std::nullopt;
}

struct ClassInstance {
    const char* sysClass = nullptr;
    int index = -1;
};

ClassInstance ParseClassKey(const std::string& key)
{
    const std::string prefix = kClassPrefix;
    if (key.rfind(prefix, 0) != 0) return {};
    const std::string rest = key.substr(prefix.size());
    const auto slash = rest.find('\\');
    if (slash == std::string::npos || rest.size() - slash - 1 != 4) return {};
    const std::string cls = rest.substr(0, slash);
    const std::string number = rest.substr(slash + 1);
    if (!std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); })) return {};
    ClassInstance instance;
    if (cls == kDisplayClass) instance.sysClass = "/sys/class/drm";
    else if (cls == kNetworkClass) instance.sysClass = "/sys/class/net";
    else return {};
    instance.index = std::stoi(number);
    return instance;
}

}  // namespace

void TableSource::SetString(Root root, const std::string& subKey, const std::string& name, const std::string& text)
{
    SetRaw(root, subKey, name, text + std::string(1, '\0'));
}

void TableSource::SetRaw(Root root, const std::string& subKey, const std::string& name, const std::string& bytes)
{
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
    return std::string(root == Root::LocalMachine ? "Registry.HKLM\\" : "Registry.HKCU\\") + subKey + "\\" + name;
}

bool PropertySource::KeyExists(Root root, const std::string& subKey) const
{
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

bool LinuxSource::KeyExists(Root root, const std::string& subKey) const
{
    if (root != Root::LocalMachine) return false;
    const std::string key = Lower(subKey);
    if (key == kProgramKey) return true;
    const ClassInstance instance = ParseClassKey(key);
    if (!instance.sysClass) return false;
    return instance.index < static_cast<int>(ClassDevices(instance.sysClass).size());
}

std::optional<std::string> LinuxSource::Value(Root root, const std::string& subKey, const std::string& name) const
{
    if (!KeyExists(root, subKey)) return std::nullopt;
    const std::string key = Lower(subKey);
    const std::string value = Lower(name);
    std::optional<std::string> text;
    if (key == kProgramKey) {
        if (value == "appversion") text = InstalledVersion();
    } else {
        const ClassInstance instance = ParseClassKey(key);
        text = DriverValue(ClassDevices(instance.sysClass)[static_cast<std::size_t>(instance.index)], value);
    }
    if (!text) return std::nullopt;
    return *text + std::string(1, '\0');
}

const Source& CurrentSource()
{
    static const LinuxSource linuxSource;
    const Source* source = g_source.load();
    return source ? *source : linuxSource;
}

const Source* InstallSource(const Source* source)
{
    return g_source.exchange(source);
}

long QueryValue(Root root, const std::string& subKey, const std::string& name, char* buffer, std::uint32_t& size,
                std::uint32_t capacity)
{
    const Source& source = CurrentSource();
    if (!source.KeyExists(root, subKey)) return kFileNotFound;
    const auto data = source.Value(root, subKey, name);
    if (!data) return kFileNotFound;
    size = static_cast<std::uint32_t>(data->size());
    if (data->size() > capacity) return kMoreData;
    std::memcpy(buffer, data->data(), data->size());
    return kSuccess;
}

}  // namespace platform::registry
