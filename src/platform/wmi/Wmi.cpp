/*
 * Provides the case-insensitive name matching, the conversion of values to text and the
 * single-property query that every provider's connections are read through, plus the process-wide
 * provider slot. QueryProperty asks a connection for all instances of a class and turns each one's
 * property into text with ValueText. CurrentWmiProvider falls back on a Linux provider built once,
 * on first use.
 */
#include "platform/wmi/Wmi.h"

#include <algorithm>
#include <cctype>

#include "platform/wmi/linux/LinuxWmi.h"

namespace platform::wmi {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    // Names that differ only in case compare equal under this order, so WmiObject's map keeps one
    // entry per name: setting "name" after "Name" replaces its value.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

WmiValue WmiObject::Get(const std::string& property) const
{
    auto it = m_properties.find(property);
    return it == m_properties.end() ? WmiValue{} : it->second;
}

bool IsInt32Property(const std::string& className, const std::string& propertyName)
{
    return EqualNoCase(className, "Win32_VideoController") && EqualNoCase(propertyName, "AdapterRAM");
}

std::string ValueText(const WmiValue& value)
{
    switch (value.type) {
    case WmiValue::Type::String:
        return value.text;
    case WmiValue::Type::Int32: {
        // Taking the bits as unsigned recovers sizes of 2 GB and more. Example: 0x80000000 is
        // stored as a negative int32 and reads as 2147483648 / 1048576 = 2048 MBytes.
        const std::uint32_t megabytes = static_cast<std::uint32_t>(value.number) / 1048576u;
        return std::to_string(megabytes) + " MBytes";
    }
    default:
        return kUnknownValue;
    }
}

bool QueryProperty(WmiServices* services, const std::string& className, const std::string& propertyName,
                   const std::string& filter, std::string& result)
{
    if (!services) return false;
    std::vector<WmiObject> instances;
    if (!services->EnumerateInstances(className, instances)) return false;
    for (const WmiObject& instance : instances) {
        result = ValueText(instance.Get(propertyName));
        // This compares the first filter.size() characters of result. A result shorter than filter
        // never matches.
        if (result.compare(0, filter.size(), filter) == 0) break;
    }
    // The outcome depends only on whether any instance came back. A class with instances but no
    // match still returns true.
    return !instances.empty();
}

namespace {
Installed<WmiProvider> g_provider;
}  // namespace

WmiProvider& CurrentWmiProvider()
{
    // A function-local static is built once, on first call, even when calls race. It is the
    // fallback handed to g_provider.
    static LinuxWmiProvider s_real;
    return g_provider.Current(s_real);
}

WmiProvider* InstallWmiProvider(WmiProvider* provider) { return g_provider.Install(provider); }

}  // namespace platform::wmi
