/*
 * Tests SystemInfo's texts, taken from class.property values on a simulated machine and from
 * CPUID. Each fixture test starts from a typical P55 board identity and overrides properties with
 * Set before constructing SystemInfo. SetFilter picks which instance of a class answers, and only
 * for the object it was set on. The CPU signature is read once per object, while the brand string
 * is read anew on each call.
 */
#include <gtest/gtest.h>

#include "board/SystemInfo.h"
#include "sim/SimDriver.h"
#include "sim/identity/BoardIdentity.h"

namespace {

class SystemInfoOnSimulatedMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the board product QB5136 and version 1.0, which ReadsTheBoardsIdentity expects;
        // the other expected texts come from the typical P55 identity.
        sim::FillBoardIdentity(Machine(), sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5136", "1.0"));
    }
    sim::Machine& Machine() { return m_system.GetMachine(); }
    // Keys are "Class.Property" for the first instance and "Class[n].Property" for the n-th, as
    // the network test uses them.
    void Set(const std::string& key, const std::string& value) { Machine().SetProperty(key, value); }

    sim::SimulatedSystem m_system;
};

}  // namespace

TEST_F(SystemInfoOnSimulatedMachine, ReadsTheBoardsIdentity)
{
    SystemInfo info;
    EXPECT_EQ(info.GetBaseboardProduct(), "QB5136");
    EXPECT_EQ(info.GetBaseboardVersion(), "1.0");
    EXPECT_EQ(info.GetBiosManufacturer(), "American Megatrends Inc.");
    EXPECT_EQ(info.GetBiosVersion(), "V1.0");
    EXPECT_EQ(info.GetVideoControllerName(), "ATI Radeon HD 5700 Series");
    EXPECT_EQ(info.GetVideoDriverVersion(), "8.723.0.0");
    EXPECT_EQ(info.GetVideoMemory(), "1024 MBytes");
    EXPECT_EQ(info.GetSoundDeviceName(), "Realtek High Definition Audio");
    EXPECT_EQ(info.GetNetworkAdapterName(), "Realtek PCIe GBE Family Controller");
    EXPECT_EQ(info.GetCpuBrandString(), "Intel(R) Core(TM) i5 CPU         750  @ 2.67GHz");
    EXPECT_EQ(info.CpuRow(), 8);
    EXPECT_EQ(info.GetCpuInfoItem(CPU_ITEM_MODEL), "Intel Core i5 750");
}

TEST_F(SystemInfoOnSimulatedMachine, NetworkFilterTakesFirstMatchElseLastAdapter)
{
    Set("Win32_NetworkAdapter.Name", "WAN Miniport (IP)");
    Set("Win32_NetworkAdapter[1].Name", "Intel(R) 82578DC Gigabit Network Connection");
    Set("Win32_NetworkAdapter[2].Name", "Realtek PCIe GBE Family Controller");
    Set("Win32_NetworkAdapter[3].Name", "Atheros AR8131 PCI-E Gigabit Ethernet Controller");
    Set("Win32_NetworkAdapter[4].Name", "RAS Async Adapter");
    SystemInfo info;
    // With no filter set, the first instance answers even when it is a miniport.
    EXPECT_EQ(info.GetNetworkAdapterName(), "WAN Miniport (IP)");
    info.SetFilter("Intel");
    EXPECT_EQ(info.GetNetworkAdapterName(), "Intel(R) 82578DC Gigabit Network Connection");
    info.SetFilter("Atheros");
    EXPECT_EQ(info.GetNetworkAdapterName(), "Atheros AR8131 PCI-E Gigabit Ethernet Controller");
    info.SetFilter("Broadcom");
    // No adapter matches "Broadcom", so the last instance answers.
    EXPECT_EQ(info.GetNetworkAdapterName(), "RAS Async Adapter");
    // The filter stays in force for the object's other queries.
    EXPECT_EQ(info.GetSoundDeviceName(), "Realtek High Definition Audio");
    EXPECT_EQ(info.GetBaseboardProduct(), "QB5136");
    // ... and belongs to that object only.
    EXPECT_EQ(SystemInfo().GetNetworkAdapterName(), "WAN Miniport (IP)");
}

TEST_F(SystemInfoOnSimulatedMachine, ReleaseDateIsCutToTheDate)
{
    struct Case {
        const char* stored;
        const char* date;
    } cases[] = {
        {"20100314000000.000000+000", "20100314"},
        {"20100314", "20100314"},
        {"201003", "201003"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A stored value longer than eight characters is cut to its first eight; shorter values
        // pass through whole.
        Set("Win32_BIOS.ReleaseDate", c.stored);
        SystemInfo info;
        EXPECT_EQ(info.GetBiosReleaseDate(), c.date) << c.stored;
    }
}

TEST_F(SystemInfoOnSimulatedMachine, AdapterMemoryIsWholeMegabytesReadUnsigned)
{
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"268435456", "256 MBytes"},
        {"2147483648", "2048 MBytes"},
        {"4293918720", "4095 MBytes"},
        {"0", "0 MBytes"},
        {"lots", "Unknown!"},
    };
    for (const Case& c : cases) {
        Set("Win32_VideoController.AdapterRAM", c.bytes);
        EXPECT_EQ(SystemInfo().GetVideoMemory(), c.text) << c.bytes;
    }
}

TEST_F(SystemInfoOnSimulatedMachine, MissingPropertyIsUnknownMissingClassIsEmpty)
{
    Set("Win32_SoundDevice.Manufacturer", "Realtek");
    Set("Win32_SoundDevice.Name", "");
    SystemInfo info;
    info.SetFilter("Realtek");
    // With one instance only, its empty name is returned even though it does not match the filter.
    EXPECT_EQ(info.GetSoundDeviceName(), "");  // the only instance, its value kept though it does not match

    sim::SimulatedSystem bare;  // a machine with no identity at all
    SystemInfo fresh;
    EXPECT_EQ(fresh.GetBaseboardProduct(), "");
    bare.GetMachine().SetProperty("Win32_BaseBoard.Version", "2.0");
    // The expectations show that fresh reads from bare and not from the fixture's machine: the
    // product was empty before this property was set.
    EXPECT_EQ(fresh.GetBaseboardVersion(), "2.0");
    // Once the class has an instance, a property that instance lacks reads as "Unknown!", not as
    // empty.
    EXPECT_EQ(fresh.GetBaseboardProduct(), "Unknown!");  // the instance lacks the property
    // A class without instances never shows an earlier query's value.
    EXPECT_EQ(fresh.GetSoundDeviceName(), "");
}

TEST(SystemInfoWithoutService, EveryTextIsEmpty)
{
    struct Unreachable final : platform::wmi::WmiProvider {
        // Connecting always fails, so every WMI-backed text is empty.
        std::unique_ptr<platform::wmi::WmiServices> ConnectServer(const std::string&) override { return nullptr; }
    } unreachable;
    sim::SimulatedSystem system;
    sim::SetCpuIdentity(system.GetMachine(), sim::cpus::PhenomIIX4_955());
    platform::wmi::ScopedWmiProvider scope(unreachable);
    SystemInfo info;
    EXPECT_EQ(info.GetBaseboardProduct(), "");  // not the brand string read while matching the CPU row
    EXPECT_EQ(info.GetVideoMemory(), "");
    // The CPU row is still found from CPUID alone.
    EXPECT_EQ(info.CpuRow(), 96);
}

TEST(SystemInfoCpuid, SignatureIsEdxThenEaxUpperCaseWithZeros)
{
    sim::SimulatedSystem system;
    // The leaf values are EAX, EBX, ECX, EDX, and the signature is "BFEBFBFF" followed by
    // "000206A7".
    system.GetMachine().SetCpuid(1, {0x000206A7, 0x00100800, 0x1FBAE3FF, 0xBFEBFBFF});
    SystemInfo info;
    EXPECT_EQ(info.GetCpuSignature(), "BFEBFBFF000206A7");
    // Read once: the object keeps the signature it saw.
    system.GetMachine().SetCpuid(1, {0x000106E5, 0, 0, 0x0000abcd});
    EXPECT_EQ(info.GetCpuSignature(), "BFEBFBFF000206A7");
    // A new object reads anew. Lower-case abcd in EDX comes out upper case and zero padded, as
    // "0000ABCD".
    EXPECT_EQ(SystemInfo().GetCpuSignature(), "0000ABCD000106E5");
}

TEST(SystemInfoCpuid, BrandStringIsReadAnewAndKeepsLeadingBlanks)
{
    sim::SimulatedSystem system;
    sim::CpuIdentity cpu = sim::cpus::Core2DuoE8400();
    cpu.brand = "     Intel(R) Core(TM)2 Duo CPU E8400 @ 3.00GHz";
    sim::SetCpuIdentity(system.GetMachine(), cpu);
    SystemInfo info;
    EXPECT_EQ(info.GetCpuBrandString(), cpu.brand);
    EXPECT_EQ(info.GetCpuInfoItem(CPU_ITEM_BRAND), cpu.brand);
    cpu.brand = "Intel(R) Core(TM)2 Quad  CPU   Q9550  @ 2.83GHz";
    sim::SetCpuIdentity(system.GetMachine(), cpu);
    EXPECT_EQ(info.GetCpuBrandString(), cpu.brand);
    EXPECT_EQ(info.GetCpuInfoItem(CPU_ITEM_BRAND), cpu.brand);  // live, though the row stays E8400's
    // The model still comes from the row matched at construction, not from the new brand.
    EXPECT_EQ(info.GetCpuInfoItem(CPU_ITEM_MODEL), "Intel Core 2 Duo E8400");
    // A full 48-character brand has no terminator of its own.
    cpu.brand = std::string(48, 'X');
    sim::SetCpuIdentity(system.GetMachine(), cpu);
    EXPECT_EQ(info.GetCpuBrandString(), cpu.brand);
}
