/*
 * Builds a sysfs-like tree per test (DMI fields, PCI function folders with driver and module
 * links, resource windows and an id database) and queries the CIMV2 services of LinuxWmiProvider
 * for board, BIOS, network, sound and video instances, checking names, dates, driver versions and
 * memory. The last test checks that the registry's LinuxSource names its class keys the same way
 * the provider names those instances.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/registry/Registry.h"
#include "platform/wmi/linux/LinuxWmi.h"

namespace fs = std::filesystem;
using namespace platform::wmi;

namespace {

// A made-up sysfs: DMI fields, PCI functions with drivers and windows, modules
// and a small id database.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder takes the test's name, and any leftover from an earlier run is removed before
        // use.
        m_root = fs::temp_directory_path() /
                 ("tw-sysfs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        m_paths.dmi = (m_root / "dmi").string();
        m_paths.pci = (m_root / "pci").string();
        m_paths.modules = (m_root / "module").string();
        // The first database path is missing, so names can only come from the second file.
        m_paths.pciIds = {(m_root / "missing.ids").string(), (m_root / "pci.ids").string()};
        // The kernel release is what a driver version shows when its module has no version file.
        m_paths.kernelRelease = "6.1.0-test";
        fs::create_directories(m_paths.pci);
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void Dmi(const std::string& file, const std::string& text) { Write(fs::path(m_paths.dmi) / file, text + "\n"); }
    fs::path Function(const std::string& name, const char* vendor, const char* device, const char* classCode,
                      const char* revision = "0x00")
    {
        const fs::path folder = fs::path(m_paths.pci) / name;
        Write(folder / "vendor", std::string(vendor) + "\n");
        Write(folder / "device", std::string(device) + "\n");
        Write(folder / "class", std::string(classCode) + "\n");
        Write(folder / "revision", std::string(revision) + "\n");
        return folder;
    }
    void BindDriver(const fs::path& function, const std::string& driver, const std::string& module)
    {
        const fs::path driverFolder = m_root / "drivers" / driver;
        fs::create_directories(driverFolder);
        // With an empty module name, no module link is made; the link target need not exist.
        if (!module.empty()) fs::create_directory_symlink(fs::path(m_paths.modules) / module, driverFolder / "module");
        fs::create_directory_symlink(driverFolder, function / "driver");
    }
    // A fresh provider on each call reads the tree as it is now. EXPECT is used because ASSERT
    // cannot be used in a function returning a value, and a failed enumeration comes back as an
    // empty list.
    std::vector<WmiObject> Instances(const std::string& className)
    {
        LinuxWmiProvider provider(m_paths);
        auto services = provider.ConnectServer(kCimv2Namespace);
        std::vector<WmiObject> instances;
        EXPECT_TRUE(services && services->EnumerateInstances(className, instances));
        return instances;
    }
    std::string Text(const WmiObject& object, const char* property) { return ValueText(object.Get(property)); }

    fs::path m_root;
    SysfsPaths m_paths;
};

}  // namespace

TEST_F(FakeSysfs, BaseboardAndBiosFromDmi)
{
    Dmi("board_name", "QB5136");
    Dmi("board_version", "1.0");
    Dmi("board_vendor", "Karvo");
    Dmi("bios_vendor", "American Megatrends Inc.");
    Dmi("bios_version", "V1.4");
    Dmi("bios_date", "03/14/2010");
    // Class names are matched whatever their case: Win32_Baseboard, WIN32_BIOS and Win32_BaseBoard
    // all work.
    auto board = Instances("Win32_Baseboard");
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(Text(board[0], "Product"), "QB5136");
    EXPECT_EQ(Text(board[0], "Version"), "1.0");
    EXPECT_EQ(Text(board[0], "Manufacturer"), "Karvo");
    auto bios = Instances("WIN32_BIOS");
    ASSERT_EQ(bios.size(), 1u);
    EXPECT_EQ(Text(bios[0], "SMBIOSBIOSVersion"), "V1.4");
    EXPECT_EQ(Text(bios[0], "Manufacturer"), "American Megatrends Inc.");
    // 03/14/2010 is read as month, day, year and becomes 20100314 followed by midnight and a +000
    // offset.
    EXPECT_EQ(Text(bios[0], "ReleaseDate"), "20100314000000.000000+000");
}

TEST_F(FakeSysfs, UnreadableDmiFieldsAndOddDatesAreUnknown)
{
    Dmi("board_name", "QB5136");
    Dmi("bios_date", "2010-03-14");
    auto board = Instances("Win32_BaseBoard");
    ASSERT_EQ(board.size(), 1u);
    // The missing board_version file and the year-first date both come out as "Unknown!".
    EXPECT_EQ(Text(board[0], "Version"), "Unknown!");
    auto bios = Instances("Win32_BIOS");
    ASSERT_EQ(bios.size(), 1u);
    EXPECT_EQ(Text(bios[0], "ReleaseDate"), "Unknown!");
}

TEST_F(FakeSysfs, NoDmiTablesMeansNoBoardAndNoBios)
{
    // With no DMI folder there are no instances at all, rather than one holding unknown fields.
    EXPECT_TRUE(Instances("Win32_BaseBoard").empty());
    EXPECT_TRUE(Instances("Win32_BIOS").empty());
}

TEST_F(FakeSysfs, AdaptersFollowPciClassesInAddressOrder)
{
    // Database layout: a vendor line, a tab-indented device line, a double-tab subsystem line, and
    // a class section after "C".
    Write(m_root / "pci.ids",
          "# comment\n10ec  Realtek Semiconductor Co., Ltd.\n\t8168  RTL8111/8168 PCI Express Gigabit Ethernet "
          "controller\n\t\t1043 8432  subsystem line\n8086  Intel Corporation\n\t3b56  5 Series/3400 Series "
          "Chipset High Definition Audio\n\t10d3  82574L Gigabit Network Connection\n1002  ATI\nC 02  Network "
          "controller\n");
    Function("0000:02:00.0", "0x10ec", "0x8168", "0x020000");
    Function("0000:00:19.0", "0x8086", "0x10d3", "0x020000");
    Function("0000:00:1b.0", "0x8086", "0x3b56", "0x040300");
    Function("0000:00:1f.3", "0x8086", "0x3b30", "0x0c0500");
    Function("0000:00:1e.0", "0x8086", "0x244e", "0x060401");
    Function("0000:01:00.1", "0x1002", "0xaa58", "0x040100");  // a legacy audio controller
    // Network is class 0x02xx and sound is 0x0403 or 0x0401; the 0x0c05 and 0x0604 functions join
    // neither list.
    Function("0000:03:00.0", "0x1969", "0x1063", "0x020000");  // named without the database entry

    auto network = Instances("Win32_NetWorkAdapter");
    ASSERT_EQ(network.size(), 3u);
    // Instances come in address order (00:19.0, 02:00.0, 03:00.0), not in creation order.
    EXPECT_EQ(Text(network[0], "Name"), "Intel Corporation 82574L Gigabit Network Connection");
    EXPECT_EQ(Text(network[1], "Name"),
              "Realtek Semiconductor Co., Ltd. RTL8111/8168 PCI Express Gigabit Ethernet controller");
    // The database has no entry for 1969, so the vendor name comes from outside it, followed by
    // the class name and [vendor:device].
    EXPECT_EQ(Text(network[2], "Name"), "Qualcomm Atheros Ethernet controller [1969:1063]");

    auto sound = Instances("Win32_SoundDevice");
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_EQ(Text(sound[0], "Name"), "Intel Corporation 5 Series/3400 Series Chipset High Definition Audio");
    // The vendor is found but the device aa58 is not, so the class name and the ids follow the
    // vendor name.
    EXPECT_EQ(Text(sound[1], "Name"), "ATI Multimedia audio controller [1002:aa58]");
}

TEST_F(FakeSysfs, NamesWithoutTheIdDatabase)
{
    // With no readable database, class 0x0200 is named "Ethernet controller" and 0x0280 "Network
    // controller"; an unknown vendor becomes "Vendor abcd".
    m_paths.pciIds = {(m_root / "none.ids").string()};
    Function("0000:00:03.0", "0x1af4", "0x1041", "0x020000");
    Function("0000:00:04.0", "0xabcd", "0x0001", "0x028000");
    auto network = Instances("Win32_NetworkAdapter");
    ASSERT_EQ(network.size(), 2u);
    EXPECT_EQ(Text(network[0], "Name"), "Red Hat, Inc. Ethernet controller [1af4:1041]");
    EXPECT_EQ(Text(network[1], "Name"), "Vendor abcd Network controller [abcd:0001]");
}

TEST_F(FakeSysfs, DisplayDriverVersionAndMemory)
{
    const fs::path card = Function("0000:01:00.0", "0x1002", "0x68b8", "0x030000");
    // The first window spans 0xd0000000 to 0xdfffffff: 0x10000000 bytes, which is 256 MB.
    Write(card / "resource",
          "0x00000000d0000000 0x00000000dfffffff 0x000000000014220c\n"   // 256 MB prefetchable
          "0x00000000fe9e0000 0x00000000fe9fffff 0x0000000000040200\n"   // registers
          "0x000000000000e000 0x000000000000e0ff 0x0000000000040101\n"); // I/O
    BindDriver(card, "radeon", "radeon");
    Write(fs::path(m_paths.modules) / "radeon" / "version", "2.1.0\n");

    const fs::path igd = Function("0000:00:02.0", "0x8086", "0x0042", "0x030000");
    // 3221225472 / 1048576 = 3072, the expected MBytes.
    Write(igd / "mem_info_vram_total", "3221225472\n");  // 3 GB: the unsigned reading keeps it whole
    BindDriver(igd, "i915", "i915");                       // a module without a version

    // Class 0x0380 is still listed as a video controller.
    Function("0000:00:0d.0", "0x10de", "0x03d0", "0x038000");  // no driver, no windows

    auto video = Instances("Win32_VideoController");
    ASSERT_EQ(video.size(), 3u);
    // In address order 00:02.0 comes first; its module has no version file, so the kernel release
    // is shown.
    EXPECT_EQ(Text(video[0], "DriverVersion"), "6.1.0-test");
    EXPECT_EQ(Text(video[0], "AdapterRAM"), "3072 MBytes");
    EXPECT_EQ(Text(video[1], "DriverVersion"), "Unknown!");
    EXPECT_EQ(Text(video[1], "AdapterRAM"), "Unknown!");
    EXPECT_EQ(Text(video[1], "Name"), "NVIDIA Corporation Display controller [10de:03d0]");
    EXPECT_EQ(Text(video[2], "DriverVersion"), "2.1.0");
    EXPECT_EQ(Text(video[2], "AdapterRAM"), "256 MBytes");
}

TEST_F(FakeSysfs, OnlyTheCimv2NamespaceAndKnownClasses)
{
    LinuxWmiProvider provider(m_paths);
    // Only CIMV2 connects, and it matches whatever the case; an unknown class name makes
    // enumeration return false.
    EXPECT_EQ(provider.ConnectServer("root\\default"), nullptr);
    auto services = provider.ConnectServer("ROOT\\CIMV2");
    ASSERT_NE(services, nullptr);
    std::vector<WmiObject> instances;
    EXPECT_FALSE(services->EnumerateInstances("Win32_Processor", instances));
}

// The system page looks a device's driver up in the class keys by the name the
// management service gives it: both name each device alike.
TEST_F(FakeSysfs, RegistryClassKeysNameTheDevicesAsTheServiceDoesWithTheirDriverVersions)
{
    using platform::registry::LinuxSource;
    using platform::registry::Root;
    Write(m_root / "pci.ids", "8086  Intel Corporation\n\t3b56  HD Audio\n\t10d3  82574L Gigabit Network Connection\n");
    const fs::path card = Function("0000:01:00.0", "0x1002", "0x68b8", "0x030000");
    BindDriver(card, "radeon", "radeon");
    Write(fs::path(m_paths.modules) / "radeon" / "version", "2.1.0\n");
    // Only devices bound to a driver get a class key, so the display class gets key 0000 and no
    // 0001.
    Function("0000:00:0d.0", "0x10de", "0x03d0", "0x038000");  // no driver: no class key
    BindDriver(Function("0000:00:19.0", "0x8086", "0x10d3", "0x020000"), "e1000e", "e1000e");
    BindDriver(Function("0000:00:1b.0", "0x8086", "0x3b56", "0x040300"), "snd_hda_intel", "");
    Function("0000:00:1f.3", "0x8086", "0x3b30", "0x0c0500");

    const LinuxSource source(m_paths);
    const std::string prefix = "SYSTEM\\ControlSet001\\Control\\Class\\";
    auto value = [&](const std::string& classKey, const char* name) {
        return source.Value(Root::LocalMachine, prefix + classKey, name).value_or("(none)");
    };
    const std::string display = "{4D36E968-E325-11CE-BFC1-08002BE10318}\\";
    const std::string network = "{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
    const std::string media = "{4D36E96C-E325-11CE-BFC1-08002BE10318}\\";

    const auto video = Instances("Win32_VideoController");
    ASSERT_EQ(video.size(), 2u);
    // video[1] is the 01:00.0 card, because 00:0d.0 sorts first; registry strings end with a NUL.
    EXPECT_EQ(value(display + "0000", "DriverDesc"), Text(video[1], "Name") + '\0');
    EXPECT_EQ(value(display + "0000", "DriverVersion"), std::string("2.1.0") + '\0');
    EXPECT_FALSE(source.KeyExists(Root::LocalMachine, prefix + display + "0001"));

    const auto adapters = Instances("Win32_NetworkAdapter");
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(value(network + "0000", "DriverDesc"), Text(adapters[0], "Name") + '\0');
    // The e1000e module has no version file, so the kernel release is stored as its version.
    EXPECT_EQ(value(network + "0000", "DriverVersion"), std::string("6.1.0-test") + '\0');

    const auto sound = Instances("Win32_SoundDevice");
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(value(media + "0000", "DriverDesc"), Text(sound[0], "Name") + '\0');
    // value_or turns an absent value into "(none)", and the keys exist only under LocalMachine.
    EXPECT_EQ(value(media + "0000", "Other"), "(none)");
    EXPECT_FALSE(source.KeyExists(Root::CurrentUser, prefix + media + "0000"));
}
