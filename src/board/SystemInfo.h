#pragma once

#include <memory>
#include <string>

#include "board/CpuTable.h"
#include "platform/wmi/Wmi.h"

// What the program knows of the machine without the driver: the baseboard
// product and version (which select the board class), the BIOS, the display,
// sound and network adapters from the management service, and the processor's
// CPUID signature and brand string with its row of the CPU identification
// table. The application keeps one; boards and pages build short-lived ones to
// read a single value, each with its own connection and filter.
class SystemInfo {
public:
    SystemInfo();
    ~SystemInfo();
    SystemInfo(const SystemInfo&) = delete;
    SystemInfo& operator=(const SystemInfo&) = delete;

    std::string GetBaseboardProduct();
    std::string GetBaseboardVersion();
    std::string GetBiosVersion();
    // The release date cut to its first eight characters (yyyymmdd).
    std::string GetBiosReleaseDate();
    std::string GetBiosManufacturer();
    std::string GetVideoControllerName();
    std::string GetVideoDriverVersion();
    // "<n> MBytes".
    std::string GetVideoMemory();
    std::string GetSoundDeviceName();
    std::string GetNetworkAdapterName();
    // CPUID leaf 1 as sixteen upper-case hex digits, EDX then EAX; read once.
    std::string GetCpuSignature();
    // CPUID leaves 0x80000002-0x80000004, read anew at each call.
    std::string GetCpuBrandString();

    // Later queries stop at the first instance whose value begins with prefix.
    void SetFilter(const std::string& prefix) { m_strFilter = prefix; }

    void ConnectWmi();
    // Fills the last result with the property (see platform::wmi::QueryProperty).
    void QueryWmiProperty(const std::string& className, const std::string& propertyName);

    // The CPU identification table (CpuTable.h): the row of this processor,
    // or -1, and item nItem (0-9) of that row; nReserved is not read.
    int MatchCpuRow();
    std::string& GetCpuInfoItem(std::string& out, int nItem, int nReserved);
    std::string GetCpuInfoItem(int nItem, int nReserved = -1);
    int CpuRow() const { return m_nCpuRow; }

private:
    std::string QueryText(const char* className, const char* propertyName);
    std::string ZambeziItem(int nItem);

    int m_nCpuRow = -1;
    std::string m_strFilter;
    std::string m_strSignature;
    bool m_hr = false;  // the last service call succeeded; kept, never examined
    std::unique_ptr<platform::wmi::WmiServices> m_pServices;
    std::string m_strResult;
};
