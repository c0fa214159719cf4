/*
 * Checks the QB5138 board class through AmdMachine: item 0's list and window taken from the
 * processor, the devices and codes each voltage item writes and decodes, the recommended windows
 * and BIOS value mapping, monitor scaling, and fan channels that swap with the baseboard version.
 * It also covers the PSI byte phase switch and the path from a filled profile mask to CMOS. Bytes
 * are planted in simulated registers or set through the board, then read back through Mainboard.
 * The request trace total shows which calls reach no hardware.
 */
#include <gtest/gtest.h>

#include <map>

#include "AmdFixture.h"
#include "boards/BoardMasks.h"
#include "boards/amd/QB5138.h"

// QB5138: the 870 board whose item 0 follows the processor's group.
using amd_test::AmdMachine;
using amd_test::WithCpu;

// Item 0's lists and windows by processor group: QB5138_1Test.cpp serves both classes.
TEST(QB5138, Item0WindowFollowsTheProcessor)
{
    // The window follows the processor at each call; the list stays as built.
    AmdMachine m("QB5138", WithCpu(24));
    m.SetPstate(14, 0, 12, 32);
    EXPECT_EQ(m.Board().ItemList(0).values[0], 74800);
    // Options step 2000 here: index 8 is 74800 + 8 × 2000 = 90800, within the flagged range up to
    // 95300, and index 16 is 106800.
    EXPECT_TRUE(m.Main().IsNotRecommended(8, 1));    // 90800 <= 95300
    EXPECT_FALSE(m.Main().IsNotRecommended(16, 1));  // 106800
}

// The fixed lists and defaults: QB5138_1Test.cpp serves both classes.

TEST(QB5138, ItemsOnTheirDevices)
{
    AmdMachine m("QB5138", WithCpu(24));
    Mainboard& b = m.Main();
    // Each case sets an option through SetItem, then checks the raw code on its device, the
    // decoded value in 10 µV units and the index read back.
    struct Case {
        int item;
        int index;
        std::uint8_t address;
        std::uint8_t reg;
        std::uint8_t code;
        int value;
    };
    // The devices differ from QB5130's: item 2 sits at 0x2A, item 3 on 0x20 register 3 and item 8
    // on 0x50 register 1.
    const Case cases[] = {
        {0, 17, 0x20, 2, 0x81, 107800}, {0, 0, 0x20, 2, 0xD0, 74800},  {1, 3, 0x20, 1, 0xC3, 134056},
        {2, 0, 0x2A, 3, 80, 170200},    {3, 79, 0x20, 3, 63, 183000},  {7, 0, 0x62, 3, 0x87, 5000},
        {8, 79, 0x50, 1, 63, 243000},
    };
    for (const Case& c : cases) {
        m.Board().SetItem(c.item, c.index);
        EXPECT_EQ(m.Reg(c.address, c.reg), c.code) << "item " << c.item;
        EXPECT_EQ(m.Board().ReadItemValue(c.item), c.value) << "item " << c.item;
        EXPECT_EQ(m.Board().ItemCurrentIndex(c.item), c.index) << "item " << c.item;
    }
    // Items 7 and 8 read 0x40 as code 0; item 0 knows no code 0x40.
    m.Reg(0x62, 3) = 0x40;
    EXPECT_EQ(b.GetItem7CurrentText(), "0.750 V");
    EXPECT_EQ(b.GetItem7CurrentIndex(), 64);
    m.Reg(0x50, 1) = 0x40;
    EXPECT_EQ(b.ReadItem8Value(), 180000);
    m.Reg(0x20, 2) = 0x40;
    // An unknown code falls to the first option, index 0 at 74800.
    EXPECT_EQ(b.ReadItem0Value(), 74800);
    EXPECT_EQ(b.GetItem0CurrentIndex(), 0);

    b.SetItem4(300);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 300);
    // Same level formula as QB5130: 16666 + 300 × 2000 / 3 = 216666.
    EXPECT_EQ(b.ReadItem4Value(), 216666);
    m.parts.superIo->SetConfigRegister(0x0B, 0xF2, 0xFF);
    m.parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x04);
    // Level 511 is past the list, so the read keeps the 216666 from the previous call.
    EXPECT_EQ(b.ReadItem4Value(), 216666);

    // Item 1's index 17 and items 5, 6, 9 and 10 issue no request.
    const std::uint64_t requests = m.Machine().GetTrace().Total();
    b.SetItem1(17);
    b.SetItem5(0);
    b.SetItem6(0);
    b.SetItem9(0);
    b.SetItem10(0);
    EXPECT_EQ(m.Machine().GetTrace().Total(), requests);
}

TEST(QB5138, WindowsAndBiosValues)
{
    struct Case {
        int index;
        int kind;
        bool notRecommended;
    };
    // Kinds pair as on QB5130 for items 2, 3, 7, 8 and 4; here kinds 2 and 13 are item 1's edges,
    // item 2 flags every option and item 4 flags none.
    const Case cases[] = {
        {9, 2, false},   {10, 2, true},   {16, 13, true},  {0, 13, false},  // item 1: 158687 at 10
        {0, 3, true},    {79, 14, true},  {40, 3, true},                      // item 2: every option
        {10, 4, true},   {11, 4, false},  {37, 15, false}, {38, 15, true},    // item 3
        {58, 6, true},   {59, 6, false},  {69, 16, false}, {70, 16, true},    // item 7
        {44, 7, false},  {45, 17, true},  {0, 7, false},                      // item 8: 208000 / 209000
        {0, 5, false},   {191, 5, false}, {507, 5, false},                    // item 4: never
        {0, 18, false},  {0, 19, false},  {0, 8, false},   {0, 12, false},
    };
    AmdMachine m("QB5138");
    for (const Case& c : cases)
        EXPECT_EQ(m.Main().IsNotRecommended(c.index, c.kind), c.notRecommended) << c.index << " kind " << c.kind;

    struct BiosCase {
        int biosItem;
        std::uint8_t value;
        int index;
    };
    // BIOS item 238 takes item 0's codes (0x40 unknown, so 0), 231 item 1's (0xC3 is index 3, as
    // SetItem1 writes) and 236 item 2's (80 is index 0); 233, 235 and 237 give 0 for these values.
    const BiosCase bios[] = {
        {238, 0x80, 16}, {238, 0xC1, 15}, {238, 0x40, 0}, {231, 0xC3, 3}, {232, 0x00, 16}, {236, 0x00, 16},
        {236, 80, 0},    {234, 0x3F, 79}, {235, 0x00, 0}, {235, 200, 0},  {233, 0x00, 0},  {237, 0x00, 0},
    };
    for (const BiosCase& c : bios)
        EXPECT_EQ(m.Main().GetIndexOfBiosValue(c.biosItem, c.value), c.index) << c.biosItem << " " << +c.value;
}

TEST(QB5138, MonitorFansAndLed)
{
    {
        AmdMachine m("QB5138");
        Mainboard& b = m.Main();
        m.parts.superIo->Monitor(0x22) = 125;  // 1000 mV
        // 125 × 8 mV = 1 V, scaled by 11.25 for 12 V on this board.
        EXPECT_FLOAT_EQ(b.GetMonitor12V(), 11.25f);
        m.parts.superIo->Monitor(0x23) = 125;
        // 1 V on 0x23 reads 5.48 V here, against 5.255 V on QB5130.
        EXPECT_EQ(board::Format("%2.2f", b.GetMonitor5V()), "5.48");
        m.parts.superIo->Monitor(0x27) = 206;  // 1648 mV
        EXPECT_FLOAT_EQ(b.GetMonitor3V3(), static_cast<float>(1648.0 / 990 * 2));
        // The core rail at its power-on 1.068 V (code 0x80) behind the load's drop.
        EXPECT_FLOAT_EQ(b.GetMonitorVcore(), 1.064f);
        m.parts.superIo->Monitor(0x72) = 15;
        // The CPU temperature is the raw 0x72 value.
        EXPECT_EQ(b.GetCpuTemperature(), 15);
        EXPECT_EQ(b.GetSystemTemperature(), 35);

        // Baseboard "3.0": system fan 1 on 0xB0, fan 2 on 0xC0.
        EXPECT_EQ(b.GetCpuFanSpeedText(), "1000 rpm");
        EXPECT_EQ(b.GetSystemFan1Speed(), 1500);
        EXPECT_EQ(b.GetSystemFan2Speed(), 0);
        // Fan 2 is present but stopped, giving "0 rpm"; fan 3 is absent and gives an empty text.
        EXPECT_EQ(b.GetSystemFan2SpeedText(), "0 rpm");
        EXPECT_EQ(b.GetSystemFan3SpeedText(), "");

        b.SetCpuPhaseLed(true);
        // Unlike QB5130, the phase LED reads back what was set.
        EXPECT_EQ(b.GetCpuPhaseLed(), 1);
        b.SetCpuPhaseLed(false);
        EXPECT_EQ(b.GetCpuPhaseLed(), 0);
        EXPECT_EQ(b.GetDdrPhaseLed(), 0);
    }
    AmdMachine swapped("QB5138", {}, "2.0");
    Mainboard& s = swapped.Main();
    // With baseboard "2.0" fan 2 shows the 1500 rpm that fan 1 showed under the default version.
    EXPECT_EQ(s.GetSystemFan1Speed(), 0);
    EXPECT_EQ(s.GetSystemFan2Speed(), 1500);
    // The levels and duties do not follow the swap.
    s.SetSystemFan1Level(0);
    EXPECT_EQ(swapped.parts.superIo->Monitor(0xB3), 127);
    EXPECT_EQ(s.GetSystemFan1Duty(), 0);
    s.SetSystemFan2Level(2);
    // Fan 1's level still writes 0xB3 and fan 2's 0xC3: level 0 writes 127, level 2 writes 255.
    EXPECT_EQ(swapped.parts.superIo->Monitor(0xC3), 255);
    EXPECT_EQ(s.GetSystemFan2Duty(), 1);
    const std::uint64_t requests = swapped.Machine().GetTrace().Total();
    // Fans 3 and 4 issue no request.
    s.SetSystemFan3Level(0);
    s.SetSystemFan4Level(0);
    EXPECT_EQ(swapped.Machine().GetTrace().Total(), requests);
}

TEST(QB5138, PhaseSwitchWithItsPsiByte)
{
    AmdMachine m("QB5138");
    Mainboard& b = m.Main();
    m.SetPsi(0x2F010000);
    // A zero PSI low byte reads as mode 1 (Disable) with one phase.
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    b.SetCpuPhaseMode(0);
    // Auto ORs 0xAD into the low byte: 0x00 becomes 0xAD, and later 0x52 | 0xAD = 0xFF; the phase
    // count then reads 0.
    EXPECT_EQ(m.Psi(), 0x2F0100ADu);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetCpuPhaseCount(), 0);
    m.SetPsi(0x2F010052);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Psi(), 0x2F0100FFu);
    b.SetCpuPhaseMode(1);
    // Disable clears the whole low byte, 0xFF back to 0x00.
    EXPECT_EQ(m.Psi(), 0x2F010000u);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");
    EXPECT_EQ(b.GetCpuPhaseCountText(), "");
    EXPECT_EQ(b.GetDdrPhaseModeText(0), "");
}

TEST(QB5138, TextsFlagsAndProfiles)
{
    AmdMachine m("QB5138");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 5138);
    EXPECT_EQ(b.GetBoardVersion(), 1);
    const std::map<int, std::string> texts = {
        {0, "AMD"},      {1, ""},          {2, "870"},   {3, "AMD"},    {4, "SB850"},         {5, "Fintek"},
        {6, "F71889ED"}, {7, ""},          {8, "Base Clock"}, {9, ""},  {12, ""},             {13, "DRAM Voltage"},
        {14, ""},        {17, ""},         {20, ""},     {21, "CPU Fan"}, {22, "System Fan1"}, {23, "System Fan2"},
        {24, ""},        {25, ""},         {26, "CPU"},  {27, ""},      {33, ""},             {34, "CPU"},
        {35, "System"},  {36, ""},         {37, ""}};
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
    // Unlike QB5130, this class reports a setup map, no OC Wisp switch and a false button-off
    // flag.
    EXPECT_TRUE(b.IsBiosSetupMapFound());
    EXPECT_FALSE(b.HasOCWispSwitch());
    EXPECT_FALSE(b.IsOCWispSwitchReady());
    EXPECT_FALSE(b.IsOCWispButtonOff());
    EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
    EXPECT_EQ(b.GetRailCurrentText(), "1.09 A");
    EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W");

    std::array<std::uint8_t, 354 * 2> view{};
    // Before the mask is filled nothing reaches CMOS.
    m.parts.cmos->ClearDataWrites();
    // While the mask is unfilled WriteBiosProfile returns 0 and writes nothing.
    EXPECT_EQ(b.WriteBiosProfile(0, view.data()), 0);
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty());

    // The mask FillProfileMask builds must equal the reference from BoardMasks.h.
    ASSERT_TRUE(b.FillProfileMask());
    EXPECT_EQ(m.Board().ProfileMask(),
              boards_test::QB5138Mask());

    // Through the filled mask the profile reaches CMOS.
    ASSERT_EQ(b.GetBiosProfileText(1, 0), "Bench");
    b.GetBiosProfile(1, view.data());
    const sim::CmosImage before = m.parts.cmos->Bytes();
    // CMOS the platform cannot reach: the board says so, and nothing lands.
    m.Machine().GetFaults().FailRange(sim::RequestKind::PortRead, 0x73, 0x73);
    // A failing read of port 0x73 makes the write return 0 and leaves every CMOS byte as it was.
    EXPECT_EQ(b.WriteBiosProfile(1, view.data()), 0);
    EXPECT_EQ(m.parts.cmos->Bytes(), before);
    m.Machine().GetFaults().Clear();
    // With the fault cleared the same view is written and the call returns 1; byte 0x62 then holds
    // the Bench profile's 0x82.
    EXPECT_EQ(b.WriteBiosProfile(1, view.data()), 1);
    EXPECT_EQ(m.parts.cmos->Byte(0x62), 0x82);  // the "Bench" profile's CPU NB code
}
