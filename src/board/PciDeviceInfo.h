#pragma once

#include <cstdint>
#include <map>
#include <string>

class HardwareIo;

// Two texts about PCI functions for the information pages: a device name made
// of a vendor name and a device-kind name from two small built-in tables, and
// a chipset revision as two hex digits with the corrections some chipsets and
// boards need.
class PciDeviceInfo {
public:
    // A null driver client is fatal ("Driver Occurred Error!").
    explicit PciDeviceInfo(HardwareIo* pHardwareIo);
    ~PciDeviceInfo();
    PciDeviceInfo(const PciDeviceInfo&) = delete;
    PciDeviceInfo& operator=(const PciDeviceInfo&) = delete;

    // Four bytes of configuration space at reg & 0xFF; 0xFFFFFFFF when the read fails.
    std::uint32_t ReadConfigDword(std::uint32_t pciAddress, std::uint32_t reg);
    // "<vendor> <kind>", "NULL" when no function answers there.
    std::string GetDeviceName(unsigned bus, unsigned device, unsigned function);
    // The revision id as "%.2X", corrected for the current board (g_pBoard):
    // + 0xA0 for a "G4" or "P4" north bridge, A3 on the boards whose chipset
    // reads back another revision than it is sold as.
    std::string GetRevisionText(unsigned bus, unsigned device, unsigned function);

    void BuildVendorNames();
    void BuildClassNames();

private:
    HardwareIo* m_pHardwareIo;
    std::map<unsigned long, std::string> m_mapVendorNames;
    std::map<unsigned long, std::string> m_mapClassNames;
};
