#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Installed.h"

// Our stand-in for the management-instrumentation service: classes of
// instances (baseboard, BIOS, display, sound and network adapters), each
// instance a set of named properties. A provider connects to a namespace; the
// connection enumerates the instances of a class in the service's order.
namespace platform::wmi {

inline constexpr const char* kCimv2Namespace = "root\\cimv2";
inline constexpr const char* kUnknownValue = "Unknown!";

// One property value as the service hands it over: a string, a 32-bit integer
// or anything else (a missing or null property included).
struct WmiValue {
    enum class Type { Null, String, Int32, Other };
    Type type = Type::Null;
    std::string text;
    std::int32_t number = 0;

    static WmiValue String(std::string value) { return {Type::String, std::move(value), 0}; }
    static WmiValue Int32(std::int32_t value) { return {Type::Int32, {}, value}; }
    static WmiValue Other() { return {Type::Other, {}, 0}; }
};

// Class and property names ignore case, as the service's do.
bool EqualNoCase(const std::string& a, const std::string& b);
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// One instance: property name -> value. An absent property reads as Null.
class WmiObject {
public:
    void Set(const std::string& property, WmiValue value) { m_properties[property] = std::move(value); }
    WmiValue Get(const std::string& property) const;
    bool Has(const std::string& property) const { return m_properties.count(property) != 0; }

private:
    std::map<std::string, WmiValue, NoCaseLess> m_properties;
};

// A connection to one namespace.
class WmiServices {
public:
    virtual ~WmiServices() = default;
    // The instances of className in enumeration order; false when the class
    // cannot be enumerated (instances then stays empty).
    virtual bool EnumerateInstances(const std::string& className, std::vector<WmiObject>& instances) = 0;
};

class WmiProvider {
public:
    virtual ~WmiProvider() = default;
    // nullptr when the namespace cannot be reached.
    virtual std::unique_ptr<WmiServices> ConnectServer(const std::string& nameSpace) = 0;
};

// Whether the classes we answer for declare the property a 32-bit integer
// (the display adapter's "AdapterRAM"); every other property is a string.
bool IsInt32Property(const std::string& className, const std::string& propertyName);

// The text a query makes of a value: a string as it is; a 32-bit integer as a
// size in whole megabytes, "%u MBytes" of the value taken as unsigned (adapter
// memory of 2 GB and more arrives with the sign bit set); anything else
// "Unknown!".
std::string ValueText(const WmiValue& value);

// Visits the instances of className in order: result := the text of
// propertyName of each, stopping at the first that begins with filter (an
// empty filter stops at the first instance). Without a match the last
// instance's text remains; without an instance (or without a connection)
// result keeps what it held. Returns false when no instance was visited.
bool QueryProperty(WmiServices* services, const std::string& className, const std::string& propertyName,
                   const std::string& filter, std::string& result);

// The provider in force for the process: the real machine's unless one is
// installed (the simulated machine installs its own).
WmiProvider& CurrentWmiProvider();
// Installs a provider; nullptr restores the real machine's. Returns the previous one.
WmiProvider* InstallWmiProvider(WmiProvider* provider);

using ScopedWmiProvider = ScopedInstall<WmiProvider, &InstallWmiProvider>;

}  // namespace platform::wmi
