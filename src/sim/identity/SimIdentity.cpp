/*
 * Serves management-service queries and CPUID from the Machine's property and CPUID stores. A
 * query parses every property key into class, instance and property, keeps the class asked for,
 * and builds one object per instance, typing values that are 32-bit integer properties.
 * SimIdentityProviders installs the management and CPUID providers at construction and restores
 * the previous ones in its destructor.
 */
#include "sim/identity/SimIdentity.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace sim {

using platform::wmi::EqualNoCase;
using platform::wmi::WmiObject;
using platform::wmi::WmiValue;

namespace {

// Splits "<class>[<n>].<property>" or "<class>.<property>"; false for other keys.
bool SplitKey(const std::string& key, std::string& className, int& instance, std::string& property)
{
    // rfind means the property is the text after the last dot: "Win32_NetworkAdapter[1].Name"
    // gives property "Name", then the bracket step below gives class "Win32_NetworkAdapter" and
    // instance 1.
    const auto dot = key.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) return false;
    property = key.substr(dot + 1);
    className = key.substr(0, dot);
    instance = 0;
    if (className.back() == ']') {
        const auto open = className.rfind('[');
        if (open == std::string::npos || open == 0) return false;
        const std::string digits = className.substr(open + 1, className.size() - open - 2);
        // At most four digits, so stoi cannot overflow; an empty or non-numeric index rejects the
        // key.
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        instance = std::stoi(digits);
        className.resize(open);
    }
    return true;
}

WmiValue MakeValue(const std::string& className, const std::string& property, const std::string& text)
{
    if (!platform::wmi::IsInt32Property(className, property)) return WmiValue::String(text);
    try {
        std::size_t used = 0;
        // Base 0 accepts decimal, 0x hex and leading-zero octal. Values above INT32_MAX wrap
        // through uint32, so "4294967295" becomes -1; partial parses, out-of-range numbers and
        // non-numbers give Other.
        const long long number = std::stoll(text, &used, 0);
        if (used == text.size() && number >= INT32_MIN && number <= 0xFFFFFFFFLL)
            return WmiValue::Int32(static_cast<std::int32_t>(static_cast<std::uint32_t>(number)));
    } catch (...) {
    }
    return WmiValue::Other();
}

class SimServices final : public platform::wmi::WmiServices {
public:
    explicit SimServices(Machine& machine) : m_machine(machine) {}

    bool EnumerateInstances(const std::string& className, std::vector<WmiObject>& instances) override
    {
        std::map<int, WmiObject> byIndex;
        {
            // The lock covers only the property scan; objects are moved out after it is released.
            std::lock_guard lock(m_machine.Mutex());
            for (const auto& [key, value] : m_machine.Properties()) {
                std::string keyClass, property;
                int instance = 0;
                if (!SplitKey(key, keyClass, instance, property) || !EqualNoCase(keyClass, className)) continue;
                // std::map orders instances by index, and gaps collapse: instances 0 and 2 give a
                // two-element vector.
                byIndex[instance].Set(property, MakeValue(className, property, value));
            }
        }
        instances.clear();
        for (auto& [index, object] : byIndex) instances.push_back(std::move(object));
        return true;
    }

private:
    Machine& m_machine;
};

}  // namespace

std::unique_ptr<platform::wmi::WmiServices> SimWmiProvider::ConnectServer(const std::string& nameSpace)
{
    // Any namespace other than the CIMV2 one, compared ignoring case, yields null.
    if (!EqualNoCase(nameSpace, platform::wmi::kCimv2Namespace)) return nullptr;
    return std::make_unique<SimServices>(m_machine);
}

std::string SimWmiProvider::PropertyKey(const std::string& className, int instance, const std::string& property)
{
    if (instance == 0) return className + "." + property;
    return className + "[" + std::to_string(instance) + "]." + property;
}

platform::cpuid::CpuidRegisters SimCpuid::Execute(std::uint32_t leaf)
{
    std::array<std::uint32_t, 4> regs{};
    // A leaf the machine lacks returns all-zero registers.
    if (!m_machine.Cpuid(leaf, regs)) return {};
    return {regs[0], regs[1], regs[2], regs[3]};
}

// Members initialize in declaration order, so m_wmi and m_cpuid exist before they are installed.
SimIdentityProviders::SimIdentityProviders(Machine& machine)
    : m_wmi(machine),
      m_cpuid(machine),
      m_previousWmi(platform::wmi::InstallWmiProvider(&m_wmi)),
      m_previousCpuid(platform::cpuid::InstallCpuid(&m_cpuid)),
      m_registry(machine.Properties()),
      m_audio(machine.Properties())
{
}

SimIdentityProviders::~SimIdentityProviders()
{
    // Restores in reverse order of installation.
    platform::cpuid::InstallCpuid(m_previousCpuid);
    platform::wmi::InstallWmiProvider(m_previousWmi);
}

}  // namespace sim
