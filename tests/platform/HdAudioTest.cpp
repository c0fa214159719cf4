// The HD-audio codec probe: codecs from the sound class in sysfs and from a
// simulated machine's properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/audio/HdAudio.h"
#include "support/TempFolder.h"

namespace {

using platform::audio::HdaCodec;

// Parent folders are made first so an entry can go into a folder that does not exist yet. The
// temporary stream closes at the end of the statement, so the text is on disk before the source
// reads it.
void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(HdAudio, SysfsListsTheCodecEntriesWithTheirIds)
{
    TempFolder folder;
    const std::filesystem::path root(folder.Path());
    // hwC0D2 is written before hwC0D0, yet the checks below expect D0 first, so the listing order
    // does not follow creation order.
    WriteFile(root / "hwC0D2" / "vendor_id", "0x10ec0889\n");
    WriteFile(root / "hwC0D2" / "subsystem_id", "0x3a9c4132\n");
    WriteFile(root / "hwC0D0" / "vendor_id", "0x80862805\n");  // HDMI codec, no subsystem file
    WriteFile(root / "controlC0" / "vendor_id", "0x10ec0889\n");  // not a codec
    WriteFile(root / "hwC1D0" / "vendor_id", "garbage\n");        // unreadable: left out
    // A card folder with no vendor_id adds nothing: only the two readable hw entries are counted.
    std::filesystem::create_directories(root / "card0");

    const auto codecs = platform::audio::SysfsSource(root.string()).Codecs();
    ASSERT_EQ(codecs.size(), 2u);
    EXPECT_EQ(codecs[0].vendorId, 0x80862805u);
    // With no subsystem_id file, the subsystem id reads as 0.
    EXPECT_EQ(codecs[0].subsystemId, 0u);
    EXPECT_EQ(codecs[1].vendorId, 0x10EC0889u);
    EXPECT_EQ(codecs[1].subsystemId, 0x3A9C4132u);

    // CodecPresent takes no source, so these checks depend on the scope made here. A match needs
    // both ids: the same vendor with another subsystem is absent.
    platform::audio::SysfsSource source(root.string());
    platform::audio::ScopedSource scope(source);
    EXPECT_TRUE(platform::audio::CodecPresent(0x10EC0889u, 0x3A9C4132u));
    EXPECT_FALSE(platform::audio::CodecPresent(0x10EC0889u, 0x10438445u));
    // A root that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(platform::audio::SysfsSource((root / "missing").string()).Codecs().empty());
}

TEST(HdAudio, MachinePropertiesListCodecsUpToTheFirstGap)
{
    // Keys match whatever their case, and a value may omit the 0x prefix. Index 2 is missing, so
    // the listing stops after index 1 and index 3 is never read.
    std::map<std::string, std::string> properties = {
        {"HDAudio[0].VendorId", "0x10EC0889"}, {"hdaudio[0].subsystemid", "3a9c4132"},
        {"HDAudio[1].VendorId", "0x11060397"},
        {"HDAudio[3].VendorId", "0x10ec0662"},  // after the gap at 2: not listed
    };
    const auto codecs = platform::audio::PropertySource(properties).Codecs();
    ASSERT_EQ(codecs.size(), 2u);
    EXPECT_EQ(codecs[0].vendorId, 0x10EC0889u);
    EXPECT_EQ(codecs[0].subsystemId, 0x3A9C4132u);
    EXPECT_EQ(codecs[1].vendorId, 0x11060397u);
}

TEST(HdAudio, HexIds)
{
    std::uint32_t value = 0;
    // Surrounding whitespace and an optional 0x are accepted, and hex digits may be either case.
    EXPECT_TRUE(platform::audio::ParseHexId(" 0x3a9c4132\n", value));
    EXPECT_EQ(value, 0x3A9C4132u);
    EXPECT_TRUE(platform::audio::ParseHexId("10EC0889", value));
    EXPECT_EQ(value, 0x10EC0889u);
    // Rejected: nothing, a prefix alone, nine digits (over 32 bits), a non-hex digit, a sign, and
    // a space after the prefix. The value after a failed parse is not checked.
    for (const char* bad : {"", "0x", "0x123456789", "12g4", "-1", "0x 12"})
        EXPECT_FALSE(platform::audio::ParseHexId(bad, value)) << bad;
}

}  // namespace
