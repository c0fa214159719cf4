/*
 * Drives the simulated CMOS/RTC through its I/O ports and checks the result through the handle
 * that AttachCmos returns for a Machine. The index port picks a byte and the data port reads or
 * writes it, and Byte, NmiMasked and StateFile show what those port accesses did. A state folder
 * set on the Machine before attaching decides whether contents are carried on disk from one
 * machine to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "sim/Machine.h"
#include "sim/cmos/CmosRtc.h"

namespace {

TEST(CmosRtcTest, BitSevenOfPort70IsTheNmiMaskNotAnAddressBit)
{
    sim::Machine machine;
    sim::CmosImage contents{};
    contents[0x0F] = 0x11;
    contents[0x8F] = 0x99;
    auto cmos = sim::AttachCmos(machine, contents);

    // 0x8F sets bit 7 and leaves index 0x0F, so the read returns byte 0x0F rather than byte 0x8F.
    machine.WritePort(0x70, 0x8F);
    std::uint8_t value = 0;
    machine.ReadPort(0x71, value);
    EXPECT_EQ(value, 0x11);
    EXPECT_TRUE(cmos->NmiMasked());

    machine.WritePort(0x72, 0x8F);  // the upper bank takes all 8 bits
    machine.ReadPort(0x73, value);
    EXPECT_EQ(value, 0x99);
    // The write through 0x73 lands at 0x8F and leaves 0x0F alone, so the two banks address
    // separate bytes.
    machine.WritePort(0x73, 0x42);
    EXPECT_EQ(cmos->Byte(0x8F), 0x42);
    EXPECT_EQ(cmos->Byte(0x0F), 0x11);

    machine.WritePort(0x70, 0x0F);
    EXPECT_FALSE(cmos->NmiMasked());
    machine.ReadPort(0x70, value);
    EXPECT_EQ(value, 0xFF);  // index ports do not read back
    EXPECT_TRUE(machine.GetViolations().Empty());
}

TEST(CmosRtcTest, ContentsSurviveInTheStateFolder)
{
    // The process id keeps concurrent test runs from sharing a folder, and clearing it first stops
    // a leftover cmos.bin from seeding the first machine.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tw-cmos-state-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    sim::CmosImage initial{};
    initial[0x40] = 0x35;
    {
        sim::Machine machine;
        machine.SetStateFolder((folder / "QB5136").string());
        auto cmos = sim::AttachCmos(machine, initial);
        EXPECT_EQ(cmos->Byte(0x40), 0x35);
        machine.WritePort(0x70, 0x40);
        machine.WritePort(0x71, 0x55);
    }
    {
        sim::Machine machine;
        machine.SetStateFolder((folder / "QB5136").string());
        auto cmos = sim::AttachCmos(machine, initial);
        // The second machine loads the 0x55 saved by the first instead of the initial 0x35, and no
        // temporary file may remain beside cmos.bin.
        EXPECT_EQ(cmos->Byte(0x40), 0x55);
        EXPECT_TRUE(std::filesystem::exists(folder / "QB5136" / "cmos.bin"));
        EXPECT_FALSE(std::filesystem::exists(folder / "QB5136" / "cmos.bin.tmp"));
    }
    {
        sim::Machine machine;  // no state folder: memory only
        auto cmos = sim::AttachCmos(machine, initial);
        EXPECT_EQ(cmos->Byte(0x40), 0x35);
        EXPECT_TRUE(cmos->StateFile().empty());
    }
    std::filesystem::remove_all(folder);
}

TEST(CmosRtcTest, ChecksumHelpers)
{
    sim::CmosImage image{};
    for (int i = 0x10; i <= 0x2D; ++i) image[static_cast<std::size_t>(i)] = 0xFF;
    sim::SealStandardChecksum(image);
    EXPECT_EQ(image[0x2E], 0x1D);  // 30 x 0xFF = 0x1DE2
    EXPECT_EQ(image[0x2F], 0xE2);
    EXPECT_EQ(sim::StoredChecksum(image, 0x2E), 0x1DE2);
    std::array<std::uint8_t, 256> mask{};
    mask[0x10] = 0x0F;
    // With only mask[0x10] = 0x0F set, just the low nibble of byte 0x10 counts, so its 0xFF adds
    // 0x0F and the other 29 bytes add nothing.
    EXPECT_EQ(sim::CmosSum(image, 0x10, 0x2D, mask.data()), 0x0F);
}

}  // namespace
