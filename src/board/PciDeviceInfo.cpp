#include "board/PciDeviceInfo.h"

#include <atomic>
#include <cstdio>

#include "hw/HardwareIo.h"
#include "platform/driver/DriverPlatform.h"

namespace {

std::atomic<PciDeviceInfo::BoardFactsSource> g_boardFacts{nullptr};

// Boards whose chipset reads back a revision other than the one it is sold as.
constexpr int kRevisionA3Boards[] = {5121, 51211, 51212, 5102, 51022, 5123, 51232};

}  // namespace

PciDeviceInfo::PciDeviceInfo(HardwareIo* pHardwareIo) : m_pHardwareIo(pHardwareIo)
{
    if (!m_pHardwareIo) {
        if (auto* host = platform::driver::CurrentDriverPlatform().host) host->Fatal("Driver Occurred Error!");
    }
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
    m_mapVendorNames[0x10DE] = "NVidia Corporation";
    m_mapVendorNames[0x1002] = "ATI Technologies Inc.";
    m_mapVendorNames[0x10EC] = "Realtek Semiconductor";
    m_mapVendorNames[0x1106] = "VIA Technology";
    m_mapVendorNames[0x197B] = "Jmicron Technology";
    m_mapVendorNames[0x8086] = "Intel Corporation";
}

void PciDeviceInfo::BuildClassNames()
{
    m_mapClassNames[0x01018F] = "IDE Device";
    m_mapClassNames[0x010185] = "IDE Device";
    m_mapClassNames[0x020000] = "Ethernet Controller";
    m_mapClassNames[0x030000] = "VGA Controller";
    m_mapClassNames[0x038000] = "Display Controller";
    m_mapClassNames[0x040300] = "HD Audio Device";
    m_mapClassNames[0x060000] = "Host Bridge";
    m_mapClassNames[0x060100] = "ISA Bridge";
    m_mapClassNames[0x060400] = "PCI-to-PCI Bridge";
    m_mapClassNames[0x060401] = "PCI-to-PCI Bridge";
    m_mapClassNames[0x080000] = "Interrrupt Device";
    m_mapClassNames[0x0C0010] = "IEEE 1394 (OpenHCI) Controller";
    m_mapClassNames[0x0C0300] = "UHCI USB Device";
    m_mapClassNames[0x0C0320] = "EHCI USB Device";
    m_mapClassNames[0x0C0500] = "SMBus Device";
}

std::uint32_t PciDeviceInfo::ReadConfigDword(std::uint32_t pciAddress, std::uint32_t reg)
{
    std::uint32_t value = 0;
    if (!m_pHardwareIo || !m_pHardwareIo->ReadPciConfig(pciAddress, reg & 0xFF, &value, 4)) return 0xFFFFFFFF;
    return value;
}

std::string PciDeviceInfo::GetDeviceName(unsigned bus, unsigned device, unsigned function)
{
    const std::uint32_t address = HardwareIo::PciAddress(bus, device, function);
    const std::uint32_t id = ReadConfigDword(address, 0);
    const std::uint32_t classRevision = ReadConfigDword(address, 8);
    const std::uint32_t vendor = id & 0xFFFF;
    if (vendor == 0xFFFF || vendor == 0) return "NULL";
    return m_mapVendorNames[vendor] + " " + m_mapClassNames[classRevision >> 8];
}

std::string PciDeviceInfo::GetRevisionText(unsigned bus, unsigned device, unsigned function)
{
    const std::uint32_t revision = ReadConfigDword(HardwareIo::PciAddress(bus, device, function), 8) & 0xFF;
    const BoardFactsSource source = g_boardFacts.load(std::memory_order_acquire);
    return RevisionText(revision, source ? source() : BoardFacts{});
}

std::string PciDeviceInfo::RevisionText(std::uint32_t revision, const BoardFacts& board)
{
    if (board.northBridge.find("G4") != std::string::npos || board.northBridge.find("P4") != std::string::npos)
        revision += 0xA0;
    for (int id : kRevisionA3Boards)
        if (board.boardId == id) revision = 0xA3;
    char text[16];
    std::snprintf(text, sizeof text, "%.2X", revision);
    return text;
}

PciDeviceInfo::BoardFactsSource PciDeviceInfo::InstallBoardFactsSource(BoardFactsSource source)
{
    return g_boardFacts.exchange(source, std::memory_order_acq_rel);
}
