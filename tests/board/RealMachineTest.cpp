// SystemInfo and PciDeviceInfo on the machine the tests run on: its own CPUID,
// its DMI tables (where it has them) and its PCI functions, compared with what
// the kernel shows in sysfs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "board/CpuTable.h"
#include "board/PciDeviceInfo.h"
#include "board/SystemInfo.h"
#include "hw/HardwareIo.h"
#include "platform/cpuid/Cpuid.h"
#include "platform/driver/linux/LinuxHardware.h"
#include "platform/wmi/linux/LinuxWmi.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace fs = std::filesystem;

namespace {

// Each entry under this sysfs directory is one PCI function, named domain:bus:dev.fn in hex.
const char* kPciRoot = "/sys/bus/pci/devices";

// Returns false when the file cannot be opened or holds no line at all. Trailing blanks and
// carriage returns are stripped so the text compares equal to SystemInfo's values.
bool ReadLine(const fs::path& path, std::string& text)
{
    std::ifstream in(path);
    if (!in || !std::getline(in, text)) return false;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return true;
}

// The real machine's identity providers, whatever a test before installed.
class RealMachine : public ::testing::Test {
protected:
    // Each provider is declared before its scope object, so the provider is constructed first and
    // outlives the scope that installs it.
    platform::wmi::LinuxWmiProvider m_wmi;
    platform::wmi::ScopedWmiProvider m_wmiScope{m_wmi};
    platform::cpuid::NativeCpuid m_cpuid;
    platform::cpuid::ScopedCpuid m_cpuidScope{m_cpuid};
};

// PCI functions of domain 0 on the buses the PCI page scans.
std::vector<platform::wmi::SysfsPciFunction> PciFunctionsOnBuses0To9()
{
    std::vector<platform::wmi::SysfsPciFunction> functions;
    for (auto& f : platform::wmi::ListSysfsPci(kPciRoot)) {
        unsigned domain = 0, bus = 0, dev = 0, fn = 0;
        // Entries whose names do not parse into all four hex fields are skipped, as are other
        // domains and buses above 9.
        if (std::sscanf(f.name.c_str(), "%x:%x:%x.%x", &domain, &bus, &dev, &fn) == 4 && domain == 0 && bus <= 9)
            functions.push_back(f);
    }
    return functions;
}

// Drops the domain. If the name does not parse, the unread fields stay 0 and the address is that
// of 0:0.0.
std::uint32_t AddressOf(const std::string& name)
{
    unsigned domain = 0, bus = 0, dev = 0, fn = 0;
    std::sscanf(name.c_str(), "%x:%x:%x.%x", &domain, &bus, &dev, &fn);
    return HardwareIo::PciAddress(bus, dev, fn);
}

}  // namespace

TEST_F(RealMachine, CpuSignatureAndBrandAreTheProcessors)
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    char signature[20];
    // The signature is EDX then EAX of leaf 1, each as eight upper-case hex digits, giving sixteen
    // characters plus the terminator.
    std::snprintf(signature, sizeof signature, "%08X%08X", edx, eax);
    std::string brand;
    __cpuid(0x80000000, eax, ebx, ecx, edx);
    // The brand leaves exist only when the highest extended leaf reaches 0x80000004; otherwise the
    // expected brand stays empty.
    if (eax >= 0x80000004) {
        // 48 bytes from three leaves of 16 bytes each, plus a zero at the end, so a brand filling
        // all 48 bytes still terminates.
        char bytes[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            unsigned r[4];
            __cpuid(0x80000002 + leaf, r[0], r[1], r[2], r[3]);
            std::memcpy(bytes + 16 * leaf, r, 16);
        }
        brand = bytes;
    }
    SystemInfo info;
    EXPECT_EQ(info.GetCpuSignature(), signature);
    EXPECT_EQ(info.GetCpuBrandString(), brand);
    const int row = info.CpuRow();
    std::printf("CPU %s \"%s\": row %d\n", signature, brand.c_str(), row);
    // A negative row means the CPU is not in the table, and then every item must be empty.
    if (row < 0) {
        for (int item = 0; item < kCpuItems; ++item) EXPECT_EQ(info.GetCpuInfoItem(item), "") << item;
    } else {
        EXPECT_EQ(info.GetCpuInfoItem(CPU_ITEM_BRAND), brand);
        EXPECT_NE(info.GetCpuInfoItem(CPU_ITEM_CODENAME), "");
    }
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

TEST_F(RealMachine, BaseboardAndBiosFromDmi)
{
    SystemInfo info;
    std::string product, version, biosVersion;
    // Without a readable board_name the machine has no DMI data, and SystemInfo must then give
    // empty texts.
    if (!ReadLine("/sys/class/dmi/id/board_name", product)) {
        EXPECT_EQ(info.GetBaseboardProduct(), "");
        EXPECT_EQ(info.GetBiosVersion(), "");
        GTEST_SKIP() << "this machine has no DMI tables";
    }
    EXPECT_EQ(info.GetBaseboardProduct(), product);
    if (ReadLine("/sys/class/dmi/id/board_version", version)) {
        EXPECT_EQ(info.GetBaseboardVersion(), version);
    }
    if (ReadLine("/sys/class/dmi/id/bios_version", biosVersion)) {
        EXPECT_EQ(info.GetBiosVersion(), biosVersion);
    }
    const std::string date = info.GetBiosReleaseDate();
    std::string dmiDate;
    if (ReadLine("/sys/class/dmi/id/bios_date", dmiDate) && dmiDate.size() == 10) {  // MM/DD/YYYY
        // Reorders MM/DD/YYYY into year, month and day with no separators, which is the form
        // GetBiosReleaseDate returns; dates of any other length are not checked.
        EXPECT_EQ(date, dmiDate.substr(6, 4) + dmiDate.substr(0, 2) + dmiDate.substr(3, 2));
    }
}

TEST_F(RealMachine, AdaptersAreThePciFunctionsOfTheirClass)
{
    // Only when neither id database exists does the test require the names to contain the numeric
    // vendor and device ids.
    const bool idDatabase = fs::exists("/usr/share/misc/pci.ids") || fs::exists("/usr/share/hwdata/pci.ids");
    struct Kind {
        std::string (SystemInfo::*name)();
        bool (*select)(std::uint32_t classCode);
    } kinds[] = {
        {&SystemInfo::GetNetworkAdapterName, [](std::uint32_t c) { return (c >> 16) == 0x02; }},
        {&SystemInfo::GetVideoControllerName, [](std::uint32_t c) { return (c >> 16) == 0x03; }},
        {&SystemInfo::GetSoundDeviceName, [](std::uint32_t c) { return (c >> 8) == 0x0401 || (c >> 8) == 0x0403; }},
    };
    for (const Kind& kind : kinds) {
        std::vector<platform::wmi::SysfsPciFunction> matching;
        for (auto& f : platform::wmi::ListSysfsPci(kPciRoot))
            if (kind.select(f.classCode)) matching.push_back(f);
        SystemInfo info;
        // The first query runs with no filter and must give the first adapter of that class.
        const std::string first = (info.*kind.name)();
        info.SetFilter("\x01");  // no name begins with it: the last adapter's stays
        const std::string last = (info.*kind.name)();
        if (matching.empty()) {
            EXPECT_EQ(first, "");
            EXPECT_EQ(last, "");
            continue;
        }
        EXPECT_FALSE(first.empty());
        if (!idDatabase) {
            // The unfiltered name must belong to the first matching sysfs function, and the
            // filtered one to the last.
            for (auto [text, f] : {std::pair{first, matching.front()}, std::pair{last, matching.back()}}) {
                char ids[16];
                std::snprintf(ids, sizeof ids, "[%04x:%04x]", f.vendor, f.device);
                EXPECT_NE(text.find(ids), std::string::npos) << text;
            }
        }
        std::printf("%zu adapter(s): first \"%s\", last \"%s\"\n", matching.size(), first.c_str(), last.c_str());
    }
}

TEST(RealPci, DeviceNamesAndRevisionsMatchSysfs)
{
    const auto functions = PciFunctionsOnBuses0To9();
    if (functions.empty()) GTEST_SKIP() << "no PCI functions in " << kPciRoot;
    // The real backend for PCI only: no port, memory or MSR access is made here.
    platform::driver::linux_backend::DevicePaths paths;
    paths.port = "/dev/null";
    paths.memory = "/nonexistent/mem";
    paths.msr = "/nonexistent/msr";
    paths.nvram = "/nonexistent/nvram";
    platform::driver::linux_backend::LinuxDriverHost host(paths);
    HardwareIo io(host.Platform());
    PciDeviceInfo info(&io);

    std::set<std::uint32_t> present;
    for (const auto& f : functions) {
        const std::uint32_t address = AddressOf(f.name);
        present.insert(address);
        // Config dword 0 holds the device id in its high 16 bits and the vendor id in its low 16
        // bits.
        EXPECT_EQ(info.ReadConfigDword(address, 0), static_cast<std::uint32_t>(f.device) << 16 | f.vendor) << f.name;
        // Shifting dword 8 right by 8 drops the revision byte and leaves the 24-bit class code
        // that sysfs reports.
        EXPECT_EQ(info.ReadConfigDword(address, 8) >> 8, f.classCode) << f.name;
        char revision[4];
        std::snprintf(revision, sizeof revision, "%02X", f.revision);
        // Splits the address back into bus (bits 8 and up), device (bits 3 to 7) and function
        // (bits 0 to 2).
        EXPECT_EQ(info.GetRevisionText(address >> 8, (address >> 3) & 0x1F, address & 7), revision) << f.name;
    }
    std::size_t named = 0;
    for (unsigned bus = 0; bus <= 9; ++bus)
        for (unsigned dev = 0; dev < 32; ++dev)
            for (unsigned fn = 0; fn < 8; ++fn) {
                const std::string name = info.GetDeviceName(bus, dev, fn);
                const bool there = present.count(HardwareIo::PciAddress(bus, dev, fn)) != 0;
                // Every slot must be named exactly when sysfs lists it, so a spurious name and a
                // missed function both fail here.
                EXPECT_EQ(name != "NULL", there) << bus << ":" << dev << "." << fn << " " << name;
                named += name != "NULL";
            }
    EXPECT_EQ(named, functions.size());
}
