/*
 * Checks VoltageStepTable's code-to-value lookups and its reverse offset search at each table's
 * ends and just past them, where every out-of-range code reads 0.
 */
#include <gtest/gtest.h>

#include "hw/voltage/VoltageStepTable.h"

namespace {

TEST(VoltageStepTableTest, VidTableEndsAndOutside)
{
    const VoltageStepTable table;
    // Codes 0 and 1 read 0. From code 2 (160000), each code lowers the value by 625, so 178 gives
    // 160000 - 176*625 = 50000.
    const std::pair<int, int> cases[] = {{0, 0},     {1, 0},      {2, 160000}, {3, 159375}, {178, 50000},
                                         {177, 50625}, {179, 0}, {-1, 0},      {100000, 0}};
    for (const auto& [code, value] : cases) EXPECT_EQ(table.GetVidVoltage(code), value) << code;
}

TEST(VoltageStepTableTest, OffsetTableEndsAndOutside)
{
    const VoltageStepTable table;
    // Codes 1-127 step down by 625 and 129-255 step up by 625. Code 128 reads 0, like code 0.
    const std::pair<int, int> cases[] = {{0, 0},       {1, -625},    {127, -79375}, {128, 0}, {129, 625},
                                         {255, 79375}, {256, 0},     {-5, 0}};
    for (const auto& [code, value] : cases) EXPECT_EQ(table.GetOffset(code), value) << code;
}

TEST(VoltageStepTableTest, FindOffset)
{
    const VoltageStepTable table;
    // A value with no exact code, such as 700 or 80000, returns 256, one past the last code.
    const std::pair<int, int> cases[] = {{0, 0},       {-1250, 2},  {1250, 130}, {700, 256},
                                         {-79375, 127}, {79375, 255}, {80000, 256}};
    for (const auto& [value, code] : cases) EXPECT_EQ(table.FindOffset(value), code) << value;
    // Every offset but 0 has exactly one code, and it maps back.
    for (int code = 1; code < 256; ++code) {
        // Code 128 also reads 0, but FindOffset(0) returns 0, so 128 cannot map back.
        if (code == 128) continue;
        EXPECT_EQ(table.FindOffset(table.GetOffset(code)), code);
    }
}

}  // namespace
