// The engineering-sample mark of an AMD processor's brand string, shared by the
// AMD and NVIDIA chipset families.
#include <gtest/gtest.h>

#include "boards/shared/AmdCpu.h"

namespace {

TEST(AmdCpuTest, EngineeringSampleMarkCountsOnlyAfterTheFirstCharacter)
{
    struct Case {
        const char* brand;
        bool sample;
    };
    const Case cases[] = {
        {"AMD Engineering Sample", true},
        {"AMD Phenom(tm) II X4 Sample", true},
        {"AMD Athlon(tm) 64 X2 Dual Core Processor 5000+", false},
        {"", false},
        // A brand that begins with a word still counts through its shorter form.
        {"Engineering Sample", true},
        {"Sample", true},
        // Each word is looked for once from the start: the short forms at
        // position 0 do not count, even when they occur again later.
        {"ample X ample", false},
        {"ngineering X ngineering", false},
        {"ngineering", false},
        {"xample", true},
    };
    for (const Case& c : cases) EXPECT_EQ(amd_cpu::IsEngineeringSampleBrand(c.brand), c.sample) << c.brand;
}

TEST(AmdCpuTest, CofvidFields)
{
    // FID 0x10, DID 1: (16 + 16) / 2 / 2 = 8.
    EXPECT_FLOAT_EQ(amd_cpu::CpuRatio(0x0050), 8.0f);
    EXPECT_FLOAT_EQ(amd_cpu::CpuRatio(0x0000), 8.0f);
    EXPECT_FLOAT_EQ(amd_cpu::CpuRatio(0x000E), 15.0f);
    EXPECT_EQ(amd_cpu::CurrentVid(0x0000'3C00u), 0x1E);
    EXPECT_EQ(amd_cpu::NorthBridgeVid(0x3E00'0000u), 0x1F);
}

}  // namespace
