#pragma once

#include <memory>
#include <string>

#include "platform/audio/HdAudio.h"
#include "platform/cpuid/Cpuid.h"
#include "platform/registry/Registry.h"
#include "platform/wmi/Wmi.h"
#include "sim/Machine.h"

namespace sim {

// The simulated machine's identity as the management service shows it. Machine
// properties are keyed "<class>.<property>" for the first instance of a class
// and "<class>[<n>].<property>" for instance n (0, 1, ...); instances are
// enumerated in index order, class and property names ignore case.
//   machine.SetProperty("Win32_BaseBoard.Product", "QB5136");
//   machine.SetProperty("Win32_NetworkAdapter[1].Name", "Realtek PCIe GBE Family Controller");
// "Win32_VideoController.AdapterRAM" holds a decimal byte count (a 32-bit integer property).
class SimWmiProvider final : public platform::wmi::WmiProvider {
public:
    explicit SimWmiProvider(Machine& machine) : m_machine(machine) {}
    std::unique_ptr<platform::wmi::WmiServices> ConnectServer(const std::string& nameSpace) override;

    // "Win32_NetworkAdapter", 1, "Name" -> "Win32_NetworkAdapter[1].Name" (instance 0 without index).
    static std::string PropertyKey(const std::string& className, int instance, const std::string& property);

private:
    Machine& m_machine;
};

// CPUID leaves from the machine; a leaf it does not define reads as zeros.
class SimCpuid final : public platform::cpuid::CpuidSource {
public:
    explicit SimCpuid(Machine& machine) : m_machine(machine) {}
    platform::cpuid::CpuidRegisters Execute(std::uint32_t leaf) override;

private:
    Machine& m_machine;
};

// The identity stand-ins (management service, CPUID, registry) over one machine, installed as the process's while
// the object lives.
class SimIdentityProviders {
public:
    explicit SimIdentityProviders(Machine& machine);
    ~SimIdentityProviders();
    SimIdentityProviders(const SimIdentityProviders&) = delete;
    SimIdentityProviders& operator=(const SimIdentityProviders&) = delete;

private:
    SimWmiProvider m_wmi;
    SimCpuid m_cpuid;
    platform::wmi::WmiProvider* m_previousWmi;
    platform::cpuid::CpuidSource* m_previousCpuid;
    platform::registry::PropertySource m_registry;
    platform::registry::ScopedSource m_registryScope{m_registry};
    // The HD-audio codecs of the machine's profile.
    platform::audio::PropertySource m_audio;
    platform::audio::ScopedSource m_audioScope{m_audio};
};

}  // namespace sim
