/*
 * Checks the SPD image helpers. The builders lay out DDR2 and DDR3 module contents together with
 * their checksum or CRC, and SealSpd recomputes that after an edit. The loaders read binary files
 * or hex-dump text and leave any byte they do not cover at 0xFF.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "sim/memory/SpdImages.h"

namespace {

TEST(SpdImagesTest, ChecksumAndCrcFollowTheJedecDefinitions)
{
    const char check[] = "123456789";
    EXPECT_EQ(sim::SpdCrc16(reinterpret_cast<const std::uint8_t*>(check), 9), 0x31C3);  // CRC-16/XMODEM

    sim::SpdImage ddr2 = sim::BuildDdr2Spd({});
    unsigned sum = 0;
    // DDR2 byte 63 holds the low byte of the sum of bytes 0 to 62.
    for (int i = 0; i < 63; ++i) sum += ddr2[static_cast<std::size_t>(i)];
    EXPECT_EQ(ddr2[63], static_cast<std::uint8_t>(sum));

    sim::SpdImage ddr3 = sim::BuildDdr3Spd({});
    ASSERT_TRUE(ddr3[0] & 0x80);  // the CRC covers bytes 0-116
    const std::uint16_t crc = sim::SpdCrc16(ddr3.data(), 117);
    // The CRC is stored low byte first at 126, with the high byte at 127.
    EXPECT_EQ(ddr3[126], static_cast<std::uint8_t>(crc));
    EXPECT_EQ(ddr3[127], static_cast<std::uint8_t>(crc >> 8));
    ddr3[0] &= 0x7F;  // now over 0-125
    // After bit 7 is cleared, the stored CRC is stale until SealSpd recomputes it over the wider
    // range.
    sim::SealSpd(ddr3);
    EXPECT_EQ(ddr3[126] | ddr3[127] << 8, sim::SpdCrc16(ddr3.data(), 126));
}

TEST(SpdImagesTest, Ddr3LayoutOfTheXmpBlock)
{
    sim::Ddr3SpdModule module;
    sim::Ddr3XmpProfile second;
    second.voltage = 0x2D;
    second.tCK = 9;
    // The first profile is default-constructed, so 185 to 187 show its defaults, while the second
    // profile's edited voltage and tCK appear at 220 and 221.
    module.xmp = {sim::Ddr3XmpProfile{}, second};
    const sim::SpdImage image = sim::BuildDdr3Spd(module);
    EXPECT_EQ(image[176], 0x0C);
    EXPECT_EQ(image[177], 0x4A);
    EXPECT_EQ(image[178], 0x03);  // both profiles enabled, one DIMM per channel
    module.xmp.resize(1);
    EXPECT_EQ(sim::BuildDdr3Spd(module)[178], 0x01);  // profile 1 only
    EXPECT_EQ(image[185], 0x2A);  // profile 1 voltage, tCK, tAA at 185-187
    EXPECT_EQ(image[186], 10);
    EXPECT_EQ(image[187], 90);
    // Profile 2 starts 35 bytes after profile 1, which is why its counterpart of byte 194 is read
    // at 194 + 35.
    EXPECT_EQ(image[220], 0x2D);  // profile 2 from 220
    EXPECT_EQ(image[221], 9);
    EXPECT_EQ(image[194 + 35], 0x10 | 0x00);  // tRC 330 and tRAS 240: upper nibbles
    EXPECT_EQ(image[117], 0x04);              // four continuation codes, odd parity
    // The default module's 18-character part number fills bytes 128 to 145.
    EXPECT_EQ(std::string(image.begin() + 128, image.begin() + 146), "F3-12800CL9D-4GBXL");
}

TEST(SpdImagesTest, HexDumpsOfCommonToolsParse)
{
    const std::string i2cdump =
        "No size specified (using byte-data access)\n"
        "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
        "00: 92 10 0b 02 03 19 00 09 03 52 01 08 0c 00 7e 00    ?????.?????.?.~.\n"
        "80: 46 33 2d 31 32 38 30 30 43 4c 39 44 2d 34 47 42    F3-12800CL9D-4GB\n";
    sim::SpdImage image;
    std::string error;
    // Rows are placed by their hex offset, and the header line and the text column after the
    // sixteen bytes are skipped.
    ASSERT_TRUE(sim::ParseSpdHexDump(i2cdump, image, error)) << error;
    EXPECT_EQ(image[0], 0x92);
    EXPECT_EQ(image[15], 0x00);
    EXPECT_EQ(image[16], 0xFF);  // not in the dump
    EXPECT_EQ(image[0x80], 0x46);
    EXPECT_EQ(image[0x8F], 0x42);

    // Lines without an offset fill from byte 0 in order, so 0x61 is the sixth byte; text after #
    // is ignored.
    ASSERT_TRUE(sim::ParseSpdHexDump("80 08 08 0e\n0a 61 40 00 # bare bytes\n", image, error)) << error;
    EXPECT_EQ(image[5], 0x61);

    EXPECT_FALSE(sim::ParseSpdHexDump("nothing here\n", image, error));
    // Input with no bytes fails, and so does a row addressed at 0x100.
    EXPECT_FALSE(sim::ParseSpdHexDump("f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n100: 00\n", image, error));
}

TEST(SpdImagesTest, LoadsBinaryAndTextFiles)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tw-spd-images-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const sim::SpdImage built = sim::BuildDdr2Spd({});
    {
        std::ofstream binary(folder / "module.bin", std::ios::binary);
        // Only the first 128 bytes are written, so the rest of the loaded image must come back as
        // 0xFF.
        binary.write(reinterpret_cast<const char*>(built.data()), 128);
    }
    sim::SpdImage image;
    std::string error;
    ASSERT_TRUE(sim::LoadSpdImage((folder / "module.bin").string(), image, error)) << error;
    EXPECT_TRUE(std::equal(built.begin(), built.begin() + 128, image.begin()));
    EXPECT_EQ(image[200], 0xFF);
    EXPECT_FALSE(sim::LoadSpdImage((folder / "missing.bin").string(), image, error));
    std::filesystem::remove_all(folder);
}

// The sample dumps under tests/data/spd (inputs for the spd_decode tool) are the
// builders' modules in i2cdump layout.
TEST(SpdImagesTest, SampleDumpsMatchTheBuilders)
{
    // TUNEWRIGHT_TEST_DATA_DIR must be defined at build time as the folder holding the sample
    // data.
    const std::filesystem::path data = std::filesystem::path(TUNEWRIGHT_TEST_DATA_DIR) / "spd";
    sim::SpdImage image;
    std::string error;
    ASSERT_TRUE(sim::LoadSpdImage((data / "ddr2-800-2g.txt").string(), image, error)) << error;
    EXPECT_EQ(image, sim::BuildDdr2Spd({}));
    ASSERT_TRUE(sim::LoadSpdImage((data / "ddr3-1333-xmp.txt").string(), image, error)) << error;
    EXPECT_EQ(image[2], 0x0B);
    EXPECT_EQ(image[176], 0x0C);
    // Ddr3Crc must agree with the CRC the sample stores, low byte at 126.
    EXPECT_EQ(image[126] | image[127] << 8, sim::Ddr3Crc(image));
}

}  // namespace
