/*
 * Exercises the Linux hardware backend against plain files at the device paths. Through
 * HardwareIo, with a driver host installed for its scope, it checks ports, PCI configuration, an
 * MSR and physical memory, each at a file offset. Called directly, LinuxHardware refuses ports the
 * ioports file gives to a driver, names that owner, and says which file failed to open. Two
 * further tests use the real machine and skip when sysfs, /dev/port or root access is missing.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hw/HardwareIo.h"
#include "platform/driver/linux/LinuxHardware.h"
#include "platform/StandInDevices.h"

namespace fs = std::filesystem;
using namespace platform::driver::linux_backend;

namespace {

// Stand-in device files in a temporary folder: pread/pwrite at an offset work
// on a plain file exactly as on /dev/port, /dev/mem and the msr device.
class FakeDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so pattern then names the new folder; a null result
        // stops the test.
        char pattern[] = "/tmp/tw-linux-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        paths = StandInPaths(root);  // no nvram file: CMOS only through free ports
        // One byte per port, 64 KB for ports 0 to 0xFFFF, all set to 0x11 so a written byte is
        // easy to tell apart.
        Write(paths.port, std::string(0x10000, '\x11'));
        Write(paths.memory, std::string(0xF0100, '\x22'));  // up to 256 bytes into the BIOS area
        Write(paths.msr, std::string(0x200, '\0'));
        // rtc_cmos owns 0x70-0x71 and i801_smbus owns 0x400-0x41F; 0x4E belongs to no driver.
        Write(paths.ioports, "0000-0cf7 : PCI Bus 0000:00\n  0070-0071 : rtc_cmos\n"
                             "0d00-ffff : PCI Bus 0000:00\n  0400-041f : 0000:00:1f.3\n    0400-041f : i801_smbus\n");
        fs::create_directories(root / "pci" / "0000:00:1f.3");
        std::string config(256, '\0');
        // Bytes 0x86, 0x80 at offset 0 read back little-endian as vendor 0x8086; both functions
        // get the same configuration.
        config[0] = '\x86';
        config[1] = '\x80';
        Write((root / "pci" / "0000:00:1f.3" / "config").string(), config);
        fs::create_directories(root / "pci" / "0000:00:00.0");
        Write((root / "pci" / "0000:00:00.0" / "config").string(), config);
    }
    void TearDown() override { fs::remove_all(root); }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path root;
    DevicePaths paths;
};

TEST_F(FakeDevices, ServesTheRequestsThroughTheDeviceFiles)
{
    // The scope must exist before HardwareIo is built so that io goes through this host;
    // OpenFailure explains a failed load.
    LinuxDriverHost host(paths, nullptr, platform::driver::kAnyBoard);
    platform::driver::ScopedDriverPlatform scope(host.Platform());
    HardwareIo io;
    ASSERT_TRUE(io.IsLoaded()) << host.OpenFailure();

    io.WritePortByte(0x4E, 0x87);
    std::ifstream portFile(paths.port, std::ios::binary);
    portFile.seekg(0x4E);
    // A port write lands at the file offset equal to the port number.
    EXPECT_EQ(portFile.get(), 0x87);
    // The monitor's base register selected as a board selects it; the
    // stand-in file reads what was written to it last.
    io.WritePortByte(0x4E, 0x87);
    io.WritePortByte(0x4E, 0x07);
    io.WritePortByte(0x4F, 0x04);
    io.WritePortByte(0x4E, 0x60);
    EXPECT_EQ(io.ReadPortByte(0x4F), 0x04);

    std::uint16_t vendor = 0;
    // Bus 0, device 0, function 0 maps to the 0000:00:00.0 folder; the two bytes are combined into
    // 0x8086.
    ASSERT_TRUE(io.ReadPciConfig(HardwareIo::PciAddress(0, 0, 0), 0, &vendor, 2));
    EXPECT_EQ(vendor, 0x8086);
    std::uint32_t absent = 0;
    // Bus 0xFF has no folder, yet the read succeeds and gives all ones.
    ASSERT_TRUE(io.ReadPciConfig(HardwareIo::PciAddress(0xFF, 0, 0), 8, &absent, 4));
    EXPECT_EQ(absent, 0xFFFFFFFFu);

    ASSERT_TRUE(io.WriteMsr(0x1A0, 0x00010000, 0));  // EIST on
    std::uint32_t low = 0;
    // high starts at 1 so the check proves the read overwrote it.
    std::uint32_t high = 1;
    ASSERT_TRUE(io.ReadMsr(0x1A0, &low, &high));
    EXPECT_EQ(low, 0x00010000u);
    EXPECT_EQ(high, 0u);

    std::uint8_t bytes[4] = {};
    // 0xF0010 plus 4 is within the 0xF0100-byte file, so all four bytes come back.
    EXPECT_EQ(io.ReadPhysicalMemory(0xF0010, bytes, 4, 1), 4u);
    EXPECT_EQ(bytes[3], 0x22);
    EXPECT_EQ(io.ReadPhysicalMemory(0xF0100, bytes, 4, 1), 0u) << "a read past the end fails";
}

TEST_F(FakeDevices, RefusesPortsThatAKernelDriverOwns)
{
    LinuxHardware hardware(paths);
    std::string reason;
    ASSERT_TRUE(hardware.Open(reason)) << reason;
    std::uint8_t value = 0;
    // 0x404 lies inside 0x400-0x41F, so it is refused.
    EXPECT_FALSE(hardware.ReadPort(0x404, value));
    EXPECT_NE(hardware.LastRefusal().find("i801_smbus"), std::string::npos);
    EXPECT_FALSE(hardware.WritePort(0x70, 0x10));
    EXPECT_NE(hardware.LastRefusal().find("rtc_cmos"), std::string::npos);
    // 0x4E is claimed by no driver, so the read is allowed.
    EXPECT_TRUE(hardware.ReadPort(0x4E, value));
}

TEST_F(FakeDevices, SaysWhichFileCouldNotBeOpened)
{
    paths.port = (root / "missing-port").string();
    LinuxHardware hardware(paths);
    std::string reason;
    EXPECT_FALSE(hardware.Open(reason));
    EXPECT_NE(reason.find("missing-port"), std::string::npos);
    // The reason carries both the path and the system's error text.
    EXPECT_NE(reason.find("No such file"), std::string::npos);
}

// The real machine: every PCI function's vendor id through the backend equals
// the one sysfs shows.
TEST(RealLinux, PciVendorIdsMatchSysfs)
{
    const fs::path devices = "/sys/bus/pci/devices";
    if (!fs::exists(devices) || fs::is_empty(devices)) GTEST_SKIP() << "no PCI functions in sysfs on this machine";
    LinuxHardware hardware;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(devices)) {
        const std::string name = entry.path().filename().string();
        unsigned domain = 0, bus = 0, device = 0, function = 0;
        // Only domain 0 is compared, because the address passed to ReadPci has no domain field:
        // bus << 8 | device << 3 | function.
        if (std::sscanf(name.c_str(), "%x:%x:%x.%x", &domain, &bus, &device, &function) != 4 || domain != 0) continue;
        std::ifstream vendorFile(entry.path() / "vendor");
        std::string text;
        vendorFile >> text;
        if (text.empty()) continue;
        std::uint8_t data[2] = {};
        if (::access((entry.path() / "config").c_str(), R_OK) != 0) continue;
        ASSERT_TRUE(hardware.ReadPci(bus << 8 | device << 3 | function, 0, data, 2)) << name;
        // std::stoi with base 16 accepts the 0x prefix that the sysfs vendor text carries.
        EXPECT_EQ(data[0] | data[1] << 8, std::stoi(text, nullptr, 16)) << name;
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "no readable PCI configuration space";
}

TEST(RealLinux, PortAccessNeedsTheDevicePortFile)
{
    if (!fs::exists("/dev/port")) {
        LinuxHardware hardware;
        std::string reason;
        EXPECT_FALSE(hardware.Open(reason));
        EXPECT_NE(reason.find("/dev/port"), std::string::npos);
        GTEST_SKIP() << "this machine has no /dev/port: " << reason;
    }
    if (::geteuid() != 0) GTEST_SKIP() << "port access needs root";
    LinuxHardware hardware;
    std::string reason;
    ASSERT_TRUE(hardware.Open(reason)) << reason;
    std::uint8_t value = 0;
    // Passes when the read works or when a refusal reason has been recorded.
    EXPECT_TRUE(hardware.ReadPort(0x80, value) || !hardware.LastRefusal().empty());
}

}  // namespace
