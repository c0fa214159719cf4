#include <gtest/gtest.h>

#include <string>

#include "sim/Machine.h"
#include "sim/cmos/CmosRtc.h"
#include "sim/cmos/CmosRule.h"

namespace {

// A BIOS that counts only the low nibble of 0x50 and all of 0x10 and 0x60.
sim::CmosRule NibbleRule()
{
    return {"test rule", sim::MaskOfRuns({{0x10, 0x10, 0xFF}, {0x50, 0x50, 0x0F}, {0x60, 0x60, 0xFF}}), 0x3E};
}

// The verdict names the checksum that is bad, with both its figures, and
// counts only the bits the mask names.
TEST(CmosRuleTest, VerdictNamesTheBadChecksum)
{
    sim::CmosImage image{};
    image[0x10] = 3;
    image[0x50] = 0xF2;  // counts as 2
    image[0x60] = 5;
    image[0x70] = 9;     // not counted
    sim::SealCmos(image, NibbleRule());
    EXPECT_EQ(image[0x2F], 3);
    EXPECT_EQ(image[0x3F], 7);
    EXPECT_TRUE(sim::JudgeCmos(image, NibbleRule()).Valid());

    sim::CmosImage lower = image;
    ++lower[0x10];
    EXPECT_EQ(sim::JudgeCmos(lower, NibbleRule()).Text(), "standard checksum bad (stored 0x0003, counted 0x0004)");
    sim::CmosImage upper = image;
    upper[0x50] = 0x03;
    EXPECT_EQ(sim::JudgeCmos(upper, NibbleRule()).Text(), "upper checksum bad (stored 0x0007, counted 0x0008)");
    sim::CmosImage both = lower;
    both[0x50] = 0x03;
    EXPECT_EQ(sim::JudgeCmos(both, NibbleRule()).Text(),
              "standard checksum bad (stored 0x0003, counted 0x0004), upper checksum bad (stored 0x0007, counted 0x0008)");
    upper[0x50] = 0xA2;  // only uncounted bits moved
    EXPECT_TRUE(sim::JudgeCmos(upper, NibbleRule()).Valid());
}

// A machine without a state folder has no next start: its BIOS runs at the
// restart's record, loading its defaults where a checksum is bad.
TEST(CmosRuleTest, RestartWithoutStateFolderChecksAtTheRecord)
{
    for (bool spoil : {false, true}) {
        sim::Machine machine;
        sim::CmosImage defaults{};
        defaults[0x60] = 5;
        auto cmos = sim::AttachCmos(machine, defaults);
        ASSERT_TRUE(sim::InstallCmosBios(machine, NibbleRule()));
        ASSERT_TRUE(sim::InstallCmosBios(machine, NibbleRule()));  // again: still one check
        EXPECT_TRUE(cmos->Judge().Valid()) << "power-on sealed by the rule";
        EXPECT_TRUE(cmos->SetByte(0x60, 6));
        EXPECT_TRUE(cmos->SetByte(0x3F, spoil ? 5 : 6));
        machine.RecordReboot();
        EXPECT_EQ(cmos->Byte(0x60), spoil ? 5 : 6) << spoil;
        EXPECT_EQ(machine.GetViolations().List().size(), spoil ? 1u : 0u) << spoil;
    }
}

}  // namespace
