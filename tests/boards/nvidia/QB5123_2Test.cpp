/*
 * Checks the QB5123_2 board model on the simulated NVIDIA machine. It covers how the firmware
 * version string chooses between the long DRAM voltage list and the short one, and the recommended
 * windows of the voltage items. It also checks the Super I/O and CMOS writes behind item 4, and
 * the strings, monitor scaling and fan and phase readings. Each test builds an NvMachine from the
 * board name and an optional version, drives the Mainboard it exposes and then inspects the
 * simulated parts directly.
 */
#include <gtest/gtest.h>

#include "boards/nvidia/NvidiaFixture.h"

using nv_test::NvMachine;

TEST(QB5123_2, VersionTwoDramLevelsAndTheirWindow)
{
    NvMachine m("QB5123_2", "2.0");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 51232);
    EXPECT_EQ(b.GetBoardVersion(), 2);
    // List 4 rises by 716 or 717 per step from 6666. Index 200 holds 150000 (1.500 V) and the last
    // index, 270, holds 200166.
    const auto& values = m.Board().List(4).values;
    ASSERT_EQ(values.size(), 271u);
    EXPECT_EQ(values[0], 6666);
    EXPECT_EQ(values[199], 149283);
    EXPECT_EQ(values[200], 150000);
    EXPECT_EQ(values[201], 150716);
    EXPECT_EQ(values[270], 200166);
    for (std::size_t i = 1; i < values.size(); ++i) {
        const int step = values[i] - values[i - 1];
        EXPECT_TRUE(step == 716 || step == 717) << i;
    }
    EXPECT_EQ(b.GetItem4MaxIndex(), 270);
    EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
    EXPECT_EQ(b.GetItem4OptionText(271), "");
    // Kind 5 reports every level outside 200..256, so only 1.500 V up to about 1.901 V count as
    // recommended.
    for (int n = 0; n <= 270; ++n) EXPECT_EQ(b.IsNotRecommended(n, 5), n < 200 || n > 256) << n;

    b.SetItem4(256);
    // The Super I/O takes the full level 256 even though the CMOS byte cannot record it.
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 256);
    // The BIOS keeps the setting in one CMOS byte: a level above 255 is not recorded.
    EXPECT_EQ(m.parts.cmos->Byte(sim::kNvidiaItem4Cmos), 200);
    // Level 201 fits in the byte, so the CMOS value now follows the setting.
    b.SetItem4(201);
    EXPECT_EQ(m.parts.cmos->Byte(sim::kNvidiaItem4Cmos), 201);
    b.SetItem4(256);
    // Level 256 reads back as about 150000 + 56 × 716.7 ≈ 190133, which is shown as 1.901 V.
    EXPECT_EQ(b.GetItem4CurrentText(), "1.901 V");
    // A level beyond the shorter list keeps the last reading.
    m.parts.superIo->SetConfigRegister(0x0B, 0xF2, 0x90);  // level 288
    m.parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x00);
    EXPECT_EQ(b.GetItem4CurrentText(), "1.901 V");
    // The version-two board reports 35 here, where the version-one board in the next test reports
    // 30.
    EXPECT_EQ(b.GetSystemTemperature(), 35);
}

TEST(QB5123_2, VersionOneWithATwoPointKeepsTheNibbleList)
{
    NvMachine m("QB5123_2", "1.2.0");  // contains "2."
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 51232);
    // Although the string contains "2.", the board reads it as version 1 and keeps the 13-option
    // list, indices 0..12.
    EXPECT_EQ(b.GetBoardVersion(), 1);
    EXPECT_EQ(b.GetItem4MaxIndex(), 12);
    // On this short list only option 0 lies inside the kind-5 window.
    for (int n = 0; n <= 12; ++n) EXPECT_EQ(b.IsNotRecommended(n, 5), n != 0) << n;
    EXPECT_EQ(b.GetInfoString(8), "");
    EXPECT_EQ(b.GetInfoString(9), "");
    EXPECT_EQ(b.GetInfoString(10), "");
    EXPECT_EQ(b.GetSystemTemperature(), 30);
}

TEST(QB5123_2, TextsMonitorAndItemThreeWindow)
{
    NvMachine m("QB5123_2");
    Mainboard& b = m.Main();
    const std::pair<int, const char*> texts[] = {
        {0, "Nvidia"}, {1, "AMD7s"}, {2, "MCP61"},  {3, "Nvidia"}, {4, "MCP61"}, {5, "Fintek"},
        {6, "F71889ED"}, {7, ""},    {8, ""},       {9, ""},       {10, ""},     {13, "DRAM Voltage"},
        {21, "CPU Fan"}, {22, "System Fan1"}, {23, "System Fan2"}, {34, "CPU"}, {35, "System"}, {37, ""},
        {-1, ""},
    };
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;

    EXPECT_FLOAT_EQ(b.GetMonitor12V(), static_cast<float>(984.0 / 1000.0 * 244.0 / 20.0));  // register 0x24
    // With register 0x24 at its starting value, the reading is 984 mV scaled by 244/20, that is
    // 12.0048 V. Writing 123 into the register gives the same reading.
    m.parts.superIo->Monitor(0x24) = 123;
    m.parts.superIo->Monitor(0x22) = 0;
    EXPECT_NEAR(b.GetMonitor12V(), 12.0048, 1e-4);
    EXPECT_NEAR(b.GetMonitor5V(), 4.98263, 1e-5);

    // Item 3: 1.500 V up to its last option are recommended; below them only
    // the board's own default, 1.200 V, is not reported.
    const auto& item3 = m.Board().List(3).values;
    // The default index points at 120000 (1.200 V), which lies below the 150000 window yet is
    // exempt from reporting.
    const int item3Default = b.GetItem3DefaultIndex();
    EXPECT_EQ(item3[static_cast<std::size_t>(item3Default)], 120000);
    for (std::size_t n = 0; n < item3.size(); ++n)
        EXPECT_EQ(b.IsNotRecommended(static_cast<int>(n), 4), item3[n] < 150000 && static_cast<int>(n) != item3Default) << n;
    // Kind 15 does not report the default index either.
    EXPECT_FALSE(b.IsNotRecommended(item3Default, 15));
    // Kinds 8, 12 and 20 report nothing for any of the first 80 indices.
    for (int kind : {8, 12, 20})
        for (int n = 0; n < 80; ++n) EXPECT_FALSE(b.IsNotRecommended(n, kind));
    // Everything else as on QB5123: the fan controller behind the second controller, the phase byte.
    EXPECT_EQ(b.GetSystemFan3Speed(), 1500);
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
}
