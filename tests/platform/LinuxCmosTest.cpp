#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/BiosProfileStore.h"
#include "hw/bios/BiosSetupItems.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/linux/LinuxHardware.h"
#include "platform/StandInDevices.h"
#include "sim/bios/BiosImages.h"

namespace fs = std::filesystem;
using namespace platform::driver::linux_backend;

namespace {

using Cmos = std::array<std::uint8_t, 256>;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// "" when equal, else the first offset at which two files differ.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b) return "";
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "differs at offset " + std::to_string(i);
}

std::uint16_t Sum(const Cmos& cmos, int first, int last)
{
    std::uint16_t sum = 0;
    for (int i = first; i <= last; ++i) sum = static_cast<std::uint16_t>(sum + cmos[static_cast<std::size_t>(i)]);
    return sum;
}

// The real-Linux CMOS path on stand-in files: /dev/port (a 64 KB file, the
// upper bank's index and data bytes at 0x72/0x73), /dev/nvram (CMOS 0x0E-0x7F
// at offsets 0-0x71), /dev/mem with the BIOS's setup-item table, and
// /proc/ioports with the RTC driver's claim.
class LinuxCmos : public ::testing::Test {
protected:
    static constexpr std::uint8_t kUpperByte = 0x85;  // item 0: 8 bits in the upper bank
    static constexpr std::uint8_t kLowerByte = 0x40;  // item 1: 3 bits at shift 4

    void SetUp() override
    {
        char pattern[] = "/tmp/tw-cmos-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        paths = StandInPaths(root);

        for (int i = 0x0E; i <= 0xFF; ++i) cmos[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 29 + 5);
        cmos[kLowerByte] = 0x35;
        StoreChecksum(0x2E, Sum(cmos, 0x10, 0x2D));
        StoreChecksum(0x3E, 0);
        StoreChecksum(0x3E, static_cast<std::uint16_t>(Sum(cmos, 0x30, 0xFF)));

        std::string port(0x10000, '\0');
        port[0x72] = static_cast<char>(kUpperByte);
        port[0x73] = static_cast<char>(cmos[kUpperByte]);  // the byte the upper bank shows
        WriteAll(paths.port, port);
        std::string nvram;
        for (int i = 0x0E; i <= 0x7F; ++i) nvram += static_cast<char>(cmos[static_cast<std::size_t>(i)]);
        WriteAll(paths.nvram, nvram);

        sim::SetupItemTable table;
        table.checksumIndex = 0x3E;
        table.items[0] = sim::SetupItemWord(8, kUpperByte, 0);
        table.items[1] = sim::SetupItemWord(3, kLowerByte, 4);
        const std::vector<std::uint8_t> bytes = sim::BuildSetupItemTable(table);
        std::string memory(0x110000, '\0');
        std::copy(bytes.begin(), bytes.end(), memory.begin() + 0xF9E40);
        WriteAll(paths.memory, memory);
        WriteAll(paths.msr, std::string(16, '\0'));
    }
    void TearDown() override { fs::remove_all(root); }

    void StoreChecksum(std::uint8_t high, std::uint16_t value)
    {
        cmos[high] = static_cast<std::uint8_t>(value >> 8);
        cmos[static_cast<std::uint8_t>(high + 1)] = static_cast<std::uint8_t>(value);
    }
    void Claims(const std::string& rtcRange)
    {
        WriteAll(paths.ioports, "0000-0cf7 : PCI Bus 0000:00\n  0070-0077 : pnp 00:02\n    " + rtcRange +
                                    " : rtc0\n");
    }
    // CMOS byte as the nvram stand-in holds it.
    std::uint8_t Nvram(std::uint8_t index) const
    {
        return static_cast<std::uint8_t>(ReadAll(paths.nvram).at(static_cast<std::size_t>(index - 0x0E)));
    }
    std::uint16_t NvramChecksum(std::uint8_t high) const
    {
        return static_cast<std::uint16_t>(Nvram(high) << 8 | Nvram(static_cast<std::uint8_t>(high + 1)));
    }

    fs::path root;
    DevicePaths paths;
    Cmos cmos{};
};

// The machine's driver as the program opens it, with the two BIOS objects.
struct Opened {
    explicit Opened(const DevicePaths& paths)
        : host(paths, nullptr, platform::driver::kAnyBoard), scope(host.Platform())
    {
        io = std::make_unique<HardwareIo>();
        items = std::make_unique<BiosSetupItems>(io.get());
        profiles = std::make_unique<BiosProfileStore>(io.get());
    }
    LinuxDriverHost host;
    platform::driver::ScopedDriverPlatform scope;
    std::unique_ptr<HardwareIo> io;
    std::unique_ptr<BiosSetupItems> items;
    std::unique_ptr<BiosProfileStore> profiles;
};

TEST_F(LinuxCmos, ARefusedByteLeavesEveryByteAndBothChecksumsUntouched)
{
    struct Case {
        const char* name;
        const char* rtcRange;
        bool nvram;
    };
    // Without the nvram device the RTC driver's 0x70/0x71 keep the checksums
    // out of reach; with it, a driver owning 0x72/0x73 keeps the upper bank out.
    const Case cases[] = {
        {"RTC owns 0x70-0x71, no nvram device", "0070-0071", false},
        {"RTC owns 0x70-0x73, nvram device present", "0070-0073", true},
    };
    const std::string nvramImage = ReadAll(paths.nvram);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Claims(c.rtcRange);
        WriteAll(paths.nvram, nvramImage);
        if (!c.nvram) fs::remove(paths.nvram);
        Opened m(paths);
        ASSERT_TRUE(m.io->IsLoaded()) << m.host.OpenFailure();
        ASSERT_TRUE(m.items->IsLoaded());
        // From here on (the driver's start has read the Super I/O's configuration).
        const std::string portBefore = ReadAll(paths.port);
        const std::string nvramBefore = ReadAll(paths.nvram);
        EXPECT_FALSE(m.items->WriteItem(0, cmos[kUpperByte] ^ 0x0F, true));
        Cmos image = cmos;
        image[0x20] ^= 0x11;
        image[kUpperByte] ^= 0x0F;
        Cmos mask;
        mask.fill(0xFF);
        EXPECT_FALSE(m.profiles->WriteProfileToCmos(BiosProfileStore::kCallerProfile, image.data(), mask.data()));

        EXPECT_EQ(FirstDifference(ReadAll(paths.port), portBefore), "") << "a port byte was written";
        EXPECT_EQ(FirstDifference(ReadAll(paths.nvram), nvramBefore), "") << "a CMOS byte or checksum was written";
        EXPECT_NE(m.host.Hardware().LastRefusal().find("rtc0"), std::string::npos)
            << m.host.Hardware().LastRefusal();
    }
}

TEST_F(LinuxCmos, WithTheNvramDeviceTheByteAndItsChecksumLand)
{
    Claims("0070-0071");
    Opened m(paths);
    ASSERT_TRUE(m.items->IsLoaded());

    // Upper bank through the free 0x72/0x73, its checksum through nvram.
    const std::uint8_t upperWanted = static_cast<std::uint8_t>(cmos[kUpperByte] ^ 0x0F);
    EXPECT_TRUE(m.items->WriteItem(0, upperWanted, true));
    const std::string port = ReadAll(paths.port);
    EXPECT_EQ(static_cast<std::uint8_t>(port[0x72]), kUpperByte);
    EXPECT_EQ(static_cast<std::uint8_t>(port[0x73]), upperWanted);
    const int delta = upperWanted - cmos[kUpperByte];
    EXPECT_EQ(NvramChecksum(0x3E), static_cast<std::uint16_t>((cmos[0x3E] << 8 | cmos[0x3F]) + delta));

    // A lower-bank byte and its checksum, both through nvram: 3 -> 5 at shift 4.
    EXPECT_EQ(m.items->ReadItem(1), 3);
    const std::uint16_t before = NvramChecksum(0x3E);
    EXPECT_TRUE(m.items->WriteItem(1, 5, true));
    EXPECT_EQ(Nvram(kLowerByte), 0x55);
    EXPECT_EQ(NvramChecksum(0x3E), static_cast<std::uint16_t>(before + 0x20));
    EXPECT_EQ(m.items->ReadItem(1), 5);
    EXPECT_EQ(static_cast<std::uint8_t>(ReadAll(paths.port)[0x70]), 0) << "port 0x70 written past the RTC driver";
}

TEST_F(LinuxCmos, WithTheNvramDeviceAProfileImageLandsWithBothChecksums)
{
    Claims("0070-0071");
    Opened m(paths);
    Cmos image = cmos;
    for (int i = 0x10; i <= 0xFF; ++i) image[static_cast<std::size_t>(i)] ^= 0x21;
    Cmos mask;
    mask.fill(0xFF);
    mask[0x31] = 0x0F;  // the board's mask: only the low bits of 0x31 count
    EXPECT_TRUE(m.profiles->WriteProfileToCmos(BiosProfileStore::kCallerProfile, image.data(), mask.data()));

    std::uint16_t lower = 0;
    for (int i = 0x10; i <= 0x2D; ++i) lower = static_cast<std::uint16_t>(lower + image[static_cast<std::size_t>(i)]);
    std::uint16_t upper = 0;
    for (int i = 0x30; i <= 0xFF; ++i)
        upper = static_cast<std::uint16_t>(upper + (image[static_cast<std::size_t>(i)] & mask[static_cast<std::size_t>(i)]));
    EXPECT_EQ(NvramChecksum(0x2E), lower);
    EXPECT_EQ(NvramChecksum(0x3E), upper);
    for (int i = 0x10; i <= 0x2D; ++i) EXPECT_EQ(Nvram(static_cast<std::uint8_t>(i)), image[static_cast<std::size_t>(i)]) << i;
    for (int i = 0x30; i <= 0x3D; ++i) EXPECT_EQ(Nvram(static_cast<std::uint8_t>(i)), image[static_cast<std::size_t>(i)]) << i;
    for (int i = 0x40; i <= 0x7F; ++i) EXPECT_EQ(Nvram(static_cast<std::uint8_t>(i)), image[static_cast<std::size_t>(i)]) << i;
    const std::string port = ReadAll(paths.port);
    EXPECT_EQ(static_cast<std::uint8_t>(port[0x72]), 0xFF) << "the upper bank's last byte went through 0x72/0x73";
    EXPECT_EQ(static_cast<std::uint8_t>(port[0x73]), image[0xFF]);
}

TEST_F(LinuxCmos, WithoutAClaimOrDeviceThePortsServeCmos)
{
    WriteAll(paths.ioports, "0000-0cf7 : PCI Bus 0000:00\n");
    fs::remove(paths.nvram);
    LinuxHardware hardware(paths);
    std::string reason;
    ASSERT_TRUE(hardware.Open(reason)) << reason;
    EXPECT_TRUE(hardware.WritePort(0x70, 0x20));
    EXPECT_TRUE(hardware.WritePort(0x71, 0x5A));
    const std::string port = ReadAll(paths.port);
    EXPECT_EQ(port[0x70], 0x20);
    EXPECT_EQ(port[0x71], 0x5A);
}

// A group of CMOS writes is made only when every byte of it can be reached:
// with the RTC driver owning 0x70-0x73, the nvram device reaches the lower
// bank but nothing reaches the upper one, so a group that writes a byte of
// each (the lower one first) writes neither.
TEST_F(LinuxCmos, AGroupWithAByteOutOfReachWritesNone)
{
    Claims("0070-0073");
    LinuxHardware hardware(paths, platform::driver::kAnyBoard);
    std::string reason;
    ASSERT_TRUE(hardware.Open(reason)) << reason;
    const std::string portBefore = ReadAll(paths.port);
    const std::string nvramBefore = ReadAll(paths.nvram);
    const platform::driver::PortWrite lowerAndUpper[] = {
        {0x70, kLowerByte}, {0x71, 0x11}, {0x72, kUpperByte}, {0x73, 0x22}};
    EXPECT_EQ(hardware.WritePorts(lowerAndUpper), platform::driver::GroupWrite::NoneLanded);
    EXPECT_EQ(FirstDifference(ReadAll(paths.nvram), nvramBefore), "") << "the lower byte was written";
    EXPECT_EQ(FirstDifference(ReadAll(paths.port), portBefore), "") << "a port byte was written";
    EXPECT_NE(hardware.LastRefusal().find("rtc0"), std::string::npos) << hardware.LastRefusal();

    const platform::driver::PortWrite lowerOnly[] = {
        {0x70, kLowerByte}, {0x71, 0x11}, {0x70, 0x3E}, {0x71, 0x33}};
    EXPECT_EQ(hardware.WritePorts(lowerOnly), platform::driver::GroupWrite::Landed);
    EXPECT_EQ(Nvram(kLowerByte), 0x11);
    EXPECT_EQ(Nvram(0x3E), 0x33);
}

// The nvram device failing every write (here the kernel's full device, which
// reads zeros and takes no write): an upper-bank item and the checksum over it
// go as one group of six writes, the byte through the free 0x72/0x73 first.
// The byte lands, the checksum's write fails: the group is put back before it
// is answered, so the upper bank holds its byte as before and the request is
// refused, as the helper answers it and as the item's writer sees it.
TEST_F(LinuxCmos, AGroupCutPartWayIsPutBackBeforeItIsRefused)
{
    Claims("0070-0071");
    paths.nvram = "/dev/full";
    const std::string portBefore = ReadAll(paths.port);
    const std::uint8_t changed = static_cast<std::uint8_t>(cmos[kUpperByte] ^ 0x0F);
    {
        LinuxHardware hardware(paths, platform::driver::kAnyBoard);
        std::string reason;
        ASSERT_TRUE(hardware.Open(reason)) << reason;
        const std::vector<std::uint8_t> group = {0x72, 0, 0, 0, 0x90, 0x73, 0, 0, 0, changed,
                                                 0x70, 0, 0, 0, 0x3E, 0x71, 0, 0, 0, 0x12,
                                                 0x70, 0, 0, 0, 0x3F, 0x71, 0, 0, 0, 0x34};
        std::uint32_t returned = 77;
        std::uint32_t error = 0;
        EXPECT_FALSE(platform::driver::ServeRequest(hardware, 0xC350A0DC, group.data(),
                                                    static_cast<std::uint32_t>(group.size()), nullptr, 0, returned,
                                                    error));
        EXPECT_EQ(error, platform::driver::kErrorGenFailure) << "refused, nothing of it left";
        const std::string port = ReadAll(paths.port);
        EXPECT_EQ(static_cast<std::uint8_t>(port[0x73]), cmos[kUpperByte]) << "the byte stayed without its checksum";
        EXPECT_EQ(static_cast<std::uint8_t>(port[0x72]), 0x90) << "the byte was put back through its own index";
    }
    WriteAll(paths.port, portBefore);
    Opened m(paths);
    ASSERT_TRUE(m.items->IsLoaded());
    EXPECT_FALSE(m.items->WriteItem(0, changed, true));
    EXPECT_EQ(FirstDifference(ReadAll(paths.port).substr(0x73, 1), portBefore.substr(0x73, 1)), "")
        << "the item's byte stayed without its checksum";
    EXPECT_FALSE(hw::TakeHalfWrittenCmos()) << "put back whole, the CMOS is not half written";
}

// An item written without its checksum needs only its own byte: it lands
// where the checksum cannot be read at all (the RTC driver holding 0x70/0x71,
// no nvram device, the item in the upper bank through the free 0x72/0x73),
// while the same item with its checksum writes nothing there.
TEST_F(LinuxCmos, AnItemWithoutItsChecksumIsWrittenWhereTheChecksumCannotBeRead)
{
    Claims("0070-0071");
    fs::remove(paths.nvram);
    Opened m(paths);
    ASSERT_TRUE(m.items->IsLoaded());
    const std::uint8_t withChecksum = static_cast<std::uint8_t>(cmos[kUpperByte] ^ 0x0F);
    EXPECT_FALSE(m.items->WriteItem(0, withChecksum, true));
    EXPECT_EQ(static_cast<std::uint8_t>(ReadAll(paths.port)[0x73]), cmos[kUpperByte]);
    const std::uint8_t without = static_cast<std::uint8_t>(cmos[kUpperByte] ^ 0xF0);
    EXPECT_TRUE(m.items->WriteItem(0, without, false));
    const std::string port = ReadAll(paths.port);
    EXPECT_EQ(static_cast<std::uint8_t>(port[0x72]), kUpperByte);
    EXPECT_EQ(static_cast<std::uint8_t>(port[0x73]), without);
}

}  // namespace
