#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Installed.h"
#include "platform/wmi/linux/LinuxWmi.h"

// The registry, read only: the few keys the program reads, served by a source
// installed for the process. The simulated machine installs a table of its
// values; on real Linux a mapping answers the keys from the running system.
namespace platform::registry {

enum class Root : std::uint32_t { LocalMachine = 0x80000002u, CurrentUser = 0x80000001u };

inline constexpr long kSuccess = 0;
inline constexpr long kFileNotFound = 2;
inline constexpr long kMoreData = 234;

// A key opened for query. Value() gives the stored bytes of a value, or nothing.
class Source {
public:
    virtual ~Source() = default;
    virtual bool KeyExists(Root root, const std::string& subKey) const = 0;
    // The value's data as stored (for strings: UTF-8 text with its terminating zero).
    virtual std::optional<std::string> Value(Root root, const std::string& subKey, const std::string& name) const = 0;
};

// Values held in a table, keyed by "sub-key\value name" (case-insensitive, like the registry).
class TableSource final : public Source {
public:
    void SetString(Root root, const std::string& subKey, const std::string& name, const std::string& text);
    void SetRaw(Root root, const std::string& subKey, const std::string& name, const std::string& bytes);
    void AddKey(Root root, const std::string& subKey);
    bool KeyExists(Root root, const std::string& subKey) const override;
    std::optional<std::string> Value(Root root, const std::string& subKey, const std::string& name) const override;

private:
    std::map<std::string, std::string> m_values;
    std::map<std::string, bool> m_keys;
};

// Values held as a machine's identity properties, keyed
// "Registry.HKLM\<sub-key>\<value name>" (case-insensitive); a key exists when
// any value lies under it. The simulated machine's registry.
class PropertySource final : public Source {
public:
    explicit PropertySource(const std::map<std::string, std::string>& properties) : m_properties(properties) {}
    bool KeyExists(Root root, const std::string& subKey) const override;
    std::optional<std::string> Value(Root root, const std::string& subKey, const std::string& name) const override;
    static std::string PropertyKey(Root root, const std::string& subKey, const std::string& name);

private:
    const std::map<std::string, std::string>& m_properties;
};

// The running Linux system and the program's own installed version. The
// instance keys 0000, 0001, ... of the display, network and media classes are
// the PCI functions of those classes that have a driver bound, in address
// order: "DriverDesc" names the device exactly as the management service's
// Name does (so a look-up by that name finds it), "DriverVersion" is the
// version of the bound driver.
class LinuxSource final : public Source {
public:
    explicit LinuxSource(wmi::SysfsPaths paths = {});
    bool KeyExists(Root root, const std::string& subKey) const override;
    std::optional<std::string> Value(Root root, const std::string& subKey, const std::string& name) const override;

private:
    // The PCI function behind a class instance key, or nothing.
    std::optional<wmi::SysfsPciFunction> Instance(Root root, const std::string& subKey) const;
    // The functions that have a driver bound, listed afresh when the last list
    // is older than a moment (a page reads a few hundred values at once).
    std::vector<wmi::SysfsPciFunction> DriverBoundFunctions() const;

    wmi::SysfsPaths m_paths;
    mutable wmi::LinuxWmiProvider m_names;
    mutable std::mutex m_mutex;
    mutable std::vector<wmi::SysfsPciFunction> m_functions;
    mutable std::chrono::steady_clock::time_point m_listed;
    mutable bool m_hasList = false;
};

// The source in force (the Linux mapping unless one is installed).
const Source& CurrentSource();
// Installs a source (nullptr restores the Linux mapping); returns the previous one.
const Source* InstallSource(const Source* source);

using ScopedSource = platform::ScopedInstall<const Source, InstallSource>;

// RegOpenKeyEx + RegQueryValueEx as the program uses them: kSuccess with the
// data in buffer, kFileNotFound for a missing key or value, kMoreData when the
// data does not fit into capacity bytes.
long QueryValue(Root root, const std::string& subKey, const std::string& name, char* buffer,
                std::uint32_t& size, std::uint32_t capacity);

// The program's version text ("AppVersion" of its own key).
const char* InstalledVersion();

}  // namespace platform::registry
