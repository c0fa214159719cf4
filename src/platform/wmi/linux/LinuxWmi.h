#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/wmi/Wmi.h"

namespace platform::wmi {

// Where the real machine describes itself. Tests point these at other folders.
struct SysfsPaths {
    std::string dmi = "/sys/class/dmi/id";
    std::string pci = "/sys/bus/pci/devices";
    std::string modules = "/sys/module";
    // The PCI id database, first one found (optional: without it names are
    // made from the vendor and the device class).
    std::vector<std::string> pciIds = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"};
    // Kernel release, the version of drivers built into the kernel (empty: uname).
    std::string kernelRelease;
};

// The classes on real Linux:
//   Win32_BaseBoard        Product, Version, Manufacturer from the DMI board fields
//   Win32_BIOS             Manufacturer, SMBIOSBIOSVersion, ReleaseDate ("yyyymmdd000000.000000+000")
//   Win32_VideoController  one per PCI display function: Name, DriverVersion, AdapterRAM
//   Win32_SoundDevice      one per PCI audio function: Name
//   Win32_NetworkAdapter   one per PCI network function: Name
// A machine without DMI tables has no baseboard and no BIOS instance.
class LinuxWmiProvider final : public WmiProvider {
public:
    explicit LinuxWmiProvider(SysfsPaths paths = {});
    std::unique_ptr<WmiServices> ConnectServer(const std::string& nameSpace) override;

    // "<vendor> <device>" from the id database, else "<vendor> <device class> [vvvv:dddd]".
    std::string PciName(std::uint16_t vendor, std::uint16_t device, std::uint32_t classCode);
    const SysfsPaths& Paths() const { return m_paths; }

private:
    SysfsPaths m_paths;
    std::mutex m_mutex;
    std::map<std::uint32_t, std::pair<std::string, std::string>> m_idNames;  // vendor<<16|device -> names
};

// A PCI function as sysfs lists it.
struct SysfsPciFunction {
    std::string name;  // "0000:00:1f.3"
    std::uint16_t vendor = 0;
    std::uint16_t device = 0;
    std::uint32_t classCode = 0;  // base << 16 | subclass << 8 | interface
    std::uint8_t revision = 0;
};
// Every function under root, in address order.
std::vector<SysfsPciFunction> ListSysfsPci(const std::string& root);
// The version of the driver bound to the function in functionFolder: the
// module's own version, or the kernel release for a driver that carries none;
// false when no driver is bound.
bool SysfsDriverVersion(const std::string& functionFolder, const SysfsPaths& paths, std::string& version);

}  // namespace platform::wmi
