/*
 * Reads PCI configuration space through the HardwareIo client and turns it into display text. The
 * constructor requires the client and copies the two constant tables into maps, so both lookups
 * are filled before any name is asked for. GetDeviceName and GetRevisionText read configuration
 * dwords through ReadConfigDword, which turns a failed read into all ones. GetRevisionText also
 * consults the global board object g_pBoard, so its text depends on whether a board exists yet and
 * which one it is.
 */
#include "board/PciDeviceInfo.h"

#include <cstdio>

#include "board/Mainboard.h"
#include "hw/ChipFatal.h"
#include "hw/HardwareIo.h"

namespace {

// Boards whose chipset reads back a revision other than the one it is sold as.
constexpr int kRevisionA3Boards[] = {5121, 51211, 51212, 5102, 51022, 5123, 51232};

// One row of either constant table; each row is copied into the matching map at construction.
struct IdName {
    unsigned long id;
    const char* name;
};

// Vendor ids and 24-bit class codes (base class, subclass, programming interface).
constexpr IdName kVendorNames[] = {
    {0x10DE, "NVidia Corporation"}, {0x1002, "ATI Technologies Inc."}, {0x10EC, "Realtek Semiconductor"},
    {0x1106, "VIA Technology"},     {0x197B, "Jmicron Technology"},    {0x8086, "Intel Corporation"},
};
constexpr IdName kClassNames[] = {
    {0x01018F, "IDE Device"},
    {0x010185, "IDE Device"},
    {0x020000, "Ethernet Controller"},
    {0x030000, "VGA Controller"},
    {0x038000, "Display Controller"},
    {0x040300, "HD Audio Device"},
    {0x060000, "Host Bridge"},
    {0x060100, "ISA Bridge"},
    {0x060400, "PCI-to-PCI Bridge"},
    {0x060401, "PCI-to-PCI Bridge"},
    {0x080000, "Interrrupt Device"},
    {0x0C0010, "IEEE 1394 (OpenHCI) Controller"},
    {0x0C0300, "UHCI USB Device"},
    {0x0C0320, "EHCI USB Device"},
    {0x0C0500, "SMBus Device"},
};

}  // namespace

PciDeviceInfo::PciDeviceInfo(HardwareIo* pHardwareIo) : m_pHardwareIo(pHardwareIo)
{
    hw::RequireDependency(m_pHardwareIo, hw::kDriverError);
    BuildVendorNames();
    BuildClassNames();
}

PciDeviceInfo::~PciDeviceInfo()
{
    m_mapClassNames.clear();
    m_mapVendorNames.clear();
}

void PciDeviceInfo::BuildVendorNames()
{
    for (const auto& [id, name] : kVendorNames) m_mapVendorNames[id] = name;
}

void PciDeviceInfo::BuildClassNames()
{
    for (const auto& [code, name] : kClassNames) m_mapClassNames[code] = name;
}

std::uint32_t PciDeviceInfo::ReadConfigDword(std::uint32_t pciAddress, std::uint32_t reg)
{
    std::uint32_t value = 0;
    // reg & 0xFF keeps the offset inside the 256-byte configuration space, e.g. reg 0x108 reads
    // offset 0x08; a failed read returns all ones, the same value an empty slot reads back, so
    // callers need only one test.
    if (!m_pHardwareIo || !m_pHardwareIo->ReadPciConfig(pciAddress, reg & 0xFF, &value, 4)) return 0xFFFFFFFF;
    return value;
}

std::string PciDeviceInfo::GetDeviceName(unsigned bus, unsigned device, unsigned function)
{
    const std::uint32_t address = HardwareIo::PciAddress(bus, device, function);
    const std::uint32_t id = ReadConfigDword(address, 0);
    // Offset 8 holds the revision id in its low byte and the 24-bit class code in the three bytes
    // above it.
    const std::uint32_t classRevision = ReadConfigDword(address, 8);
    const std::uint32_t vendor = id & 0xFFFF;
    // 0xFFFF covers both a failed read and a slot with no function.
    if (vendor == 0xFFFF || vendor == 0) return "NULL";
    // Shifting off the revision byte gives the class key, e.g. 0x03000012 >> 8 = 0x030000, "VGA
    // Controller"; an id missing from either map becomes an empty part (operator[] inserts it), so
    // an unknown vendor yields " VGA Controller".
    return m_mapVendorNames[vendor] + " " + m_mapClassNames[classRevision >> 8];
}

std::string PciDeviceInfo::GetRevisionText(unsigned bus, unsigned device, unsigned function)
{
    std::uint32_t revision = ReadConfigDword(HardwareIo::PciAddress(bus, device, function), 8) & 0xFF;
    // Before a board exists there is nothing to correct for.
    if (g_pBoard) {
        // The +0xA0 step and the A3 override are independent, and the board-id check runs last, so
        // a listed board always shows A3; e.g. revision 0x02 on a "G4" board gives 0xA2, text
        // "A2".
        if (g_pBoard->GetInfoString(2).find("G4") != std::string::npos ||
            g_pBoard->GetInfoString(2).find("P4") != std::string::npos)
            revision += 0xA0;
        const int boardId = g_pBoard->GetBoardId();
        for (int id : kRevisionA3Boards)
            if (boardId == id) revision = 0xA3;
    }
    char text[16];
    // %.2X pads to two upper-case digits, so revision 5 prints "05".
    std::snprintf(text, sizeof text, "%.2X", revision);
    return text;
}
