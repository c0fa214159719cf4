/*
 * Checks the QB5138_1 board class against a simulated AMD machine, and for its item lists the
 * QB5138 class as well. The tests cover option lists with their defaults and texts per processor,
 * writing and reading each item on its SMBus register or Super I/O voltage level, and the
 * recommended windows. They also cover board versions read from the BIOS text, fans, temperature,
 * the PSI phase byte, and the BIOS value and info-string tables. Each test builds an AmdMachine,
 * with an optional step run on the simulated machine and its parts before the board is built. It
 * then drives the board through Main() and inspects the simulated registers.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "AmdFixture.h"
#include "boards/amd/QB5138_1.h"
#include "sim/identity/SimIdentity.h"

using amd_test::AmdMachine;
using amd_test::WithCpu;

namespace {

// A machine whose BIOS version text is bios (and baseboard version board, when given).
AmdMachine::Prepare WithVersions(const std::string& bios, const std::string& boardVersion = "")
{
    // Both strings are captured by value, so the step stays valid after WithVersions returns. An
    // empty boardVersion leaves the baseboard property as the fixture set it.
    return [bios, boardVersion](sim::Machine& machine, sim::AmdSb7xxMachine&) {
        machine.SetProperty(sim::SimWmiProvider::PropertyKey("Win32_BIOS", 0, "SMBIOSBIOSVersion"), bios);
        if (!boardVersion.empty())
            machine.SetProperty(sim::SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Version"), boardVersion);
    };
}

}  // namespace

TEST(QB5138_1, Item0ListAndWindowByProcessorGroup)
{
    // One processor case: its VID and brand text, the value expected at option 0 of item 0, and
    // the window bounds low and high. An option counts as not recommended when its value is at or
    // below low, or at or above high.
    struct Case {
        const char* name;
        int vid;
        const char* brand;
        int first;
        int base;
        int low;
        int high;
    };
    // Item values count 10 µV, so 74800 is 0.748 V. Both engineering rows give the VID 24 list
    // whatever their VID: VID 30 with an engineering brand matches VID 24, not the other-VID row.
    const Case cases[] = {
        {"engineering sample", 13, "AMD Engineering Sample", 74800, 104800, 82800, 144800},
        {"VID 13", 13, "", 87000, 117300, 95300, 157300},
        {"VID 18", 18, "", 82300, 112300, 90000, 152300},
        {"VID 24", 24, "", 74800, 104800, 82800, 144800},
        {"other VID", 30, "", 81300, 111300, 89300, 151300},
        // "Engineering" at the very start is found through "ngineering".
        {"brand starting with the word", 30, "Engineering Sample", 74800, 104800, 82800, 144800},
    };
    // QB5138 builds the same groups.
    for (const char* boardClass : {"QB5138_1", "QB5138"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(boardClass) + " " + c.name);
            // Each case builds a fresh machine, so every list comes from that case's processor
            // alone.
            AmdMachine m(boardClass, WithCpu(c.vid, c.brand));
            // The list itself: ItemRowsTest; its first value tells the group.
            EXPECT_EQ(m.Board().ItemList(0).values.front(), c.first);
            // Option 16 is the default in every group; only the values of the list change with the
            // processor.
            EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 16);
            const amd::OptionList& list = m.Board().ItemList(0);
            for (int n = 0; n < list.Count(); ++n) {
                const int v = list.values[static_cast<std::size_t>(n)];
                // Kind 1 is item 0's window, and every option of the list is checked. A value
                // equal to low or high is reported.
                EXPECT_EQ(m.Main().IsNotRecommended(n, 1), v <= c.low || v >= c.high) << n;
            }
        }
    }
}

TEST(QB5138_1, DefaultsAndTexts)
{
    // QB5138 builds the same lists.
    for (const char* boardClass : {"QB5138_1", "QB5138"}) {
        SCOPED_TRACE(boardClass);
        AmdMachine m(boardClass);
        // The lists themselves: ItemRowsTest.
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetItem1DefaultIndex(), 0);
        EXPECT_EQ(b.GetItem1OptionText(0), "1.235 V");
        EXPECT_EQ(b.GetItem2DefaultIndex(), 16);
        EXPECT_EQ(b.GetItem3DefaultIndex(), 16);
        // Item 4's shown values fit (index + 25) × 2000/3. Index 0 gives 16666 (0.167 V) and index
        // 200 gives 150000 (1.500 V). Index 508 lies past the list, so its text is empty.
        EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
        EXPECT_EQ(b.GetItem4OptionText(200), "1.500 V");
        EXPECT_EQ(b.GetItem4OptionText(0), "0.167 V");
        EXPECT_EQ(b.GetItem4OptionText(508), "");
        EXPECT_EQ(b.GetDefaultIndexByLabel(17), 64);
        EXPECT_EQ(b.GetDefaultIndexByLabel(18), 16);
        // Items 5 and 6 have no options on this board: last index -1, empty text, current index 0.
        EXPECT_EQ(b.GetItem5MaxIndex(), -1);
        EXPECT_EQ(b.GetItem6MaxIndex(), -1);
        EXPECT_EQ(b.GetItem5OptionText(0), "");
        EXPECT_EQ(b.GetItem6CurrentIndex(), 0);
        // Item 9 has 81 options, last index 80. Item 10's current value reads 0, shown as 0.000 V.
        EXPECT_EQ(b.GetItem9MaxIndex(), 80);
        EXPECT_EQ(b.GetItem2OptionText(16), "2.502 V");
        EXPECT_EQ(b.GetItem3OptionText(16), "1.200 V");
        EXPECT_EQ(b.GetItem7OptionText(64), "0.750 V");
        EXPECT_EQ(b.GetItem8OptionText(16), "1.800 V");
        EXPECT_EQ(b.GetItem10CurrentText(), "0.000 V");
    }
}

TEST(QB5138_1, ItemsOnTheirDevicesAndTheSuperIoLevel)
{
    AmdMachine m("QB5138_1");
    Mainboard& b = m.Main();
    // Option 17 of item 0 lands in register 2 of device 0x20. The same device holds item 1 in
    // register 1 and item 3 in register 3.
    b.SetItem0(17);
    EXPECT_EQ(m.Reg(0x20, 2), 0x81);
    b.SetItem1(3);
    EXPECT_EQ(m.Reg(0x20, 1), 0xC3);
    // Item 2 sits on its own device, 0x2A. Its default option 16 writes code 0x00.
    b.SetItem2(16);
    EXPECT_EQ(m.Reg(0x2A, 3), 0x00);
    // Item 3's option 0 is written as the byte 80.
    b.SetItem3(0);
    EXPECT_EQ(m.Reg(0x20, 3), 80);
    // Option 79 is 63 options past item 8's 1.800 V default at 16. It is written as code 63 and
    // reads back as 180000 + 63 × 1000 = 243000, that is 2.430 V.
    b.SetItem8(79);
    EXPECT_EQ(m.Reg(0x50, 1), 63);
    EXPECT_EQ(b.ReadItem8Value(), 243000);

    // Item 4 is not an SMBus register but output 2's Super I/O level, and the option index is the
    // level itself. Level 300 therefore reads as (300 + 25) × 2000/3 ≈ 216666, shown as 2.167 V.
    b.SetItem4(300);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 300);
    EXPECT_EQ(b.ReadItem4Value(), 216666);
    EXPECT_EQ(b.GetItem4CurrentIndex(), 300);
    EXPECT_EQ(b.GetItem4CurrentText(), "2.167 V");
    // A level beyond the list keeps the last value read within it.
    m.parts.superIo->SetConfigRegister(0x0B, 0xF2, 0xFF);
    m.parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x04);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 511);
    EXPECT_EQ(b.ReadItem4Value(), 216666);
    // Levels outside the list are never written.
    b.SetItem4(508);
    b.SetItem4(-1);
    // 508 is one past the last option and -1 lies before the first, so the level stays 511.
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 511);

    // Item 7 reads code 0x40 from register 3 of device 0x62 as option 64, which is 0.750 V.
    m.Reg(0x62, 3) = 0x40;
    EXPECT_EQ(b.ReadItem7Value(), 75000);
    EXPECT_EQ(b.GetItem7CurrentIndex(), 64);
    m.Reg(0x20, 2) = 0x40;  // not a code of item 0
    // A byte that matches no code reads as option 0, whose value for this processor is 74800.
    EXPECT_EQ(b.GetItem0CurrentIndex(), 0);
    EXPECT_EQ(b.ReadItem0Value(), 74800);
}

TEST(QB5138_1, ConstructorLeavesItem4ValueAtZero)
{
    // The step runs before the board is built, so the first read of item 4 already meets level
    // 511. No in-range value has been read yet, so both the stored value and a fresh read stay 0.
    AmdMachine m("QB5138_1", [](sim::Machine&, sim::AmdSb7xxMachine& parts) {
        parts.superIo->SetConfigRegister(0x0B, 0xF2, 0xFF);
        parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x04);
    });
    EXPECT_EQ(m.Board().Item4Value(), 0);
    EXPECT_EQ(m.Main().ReadItem4Value(), 0);
}

TEST(QB5138_1, Windows)
{
    // index is the option, kind selects the window IsNotRecommended checks, and notRecommended is
    // the expected answer.
    struct Case {
        int index;
        int kind;
        bool notRecommended;
    };
    // Kinds pair up per item as the trailing notes show: 2 and 13 for item 1, 3 and 14 for item 2,
    // 4 and 15 for item 3, 6 and 16 for item 7, 7 and 17 for item 8. The last row's kinds are not
    // reported at option 0.
    const Case cases[] = {
        {9, 2, false},  {10, 2, true},  {16, 13, true}, {0, 13, false},   // item 1: 158687 at 10
        {0, 3, true},   {79, 14, true}, {40, 3, true},                    // item 2: every option
        {10, 4, true},  {11, 4, false}, {37, 15, false}, {38, 15, true},  // item 3: 0.900 / 0.950; 1.410 / 1.420
        {58, 6, true},  {59, 6, false}, {69, 16, false}, {70, 16, true},  // item 7
        {44, 7, false}, {45, 17, true}, {0, 7, false},                    // item 8: 208000 / 209000
        {0, 18, false}, {0, 19, false}, {0, 8, false},  {0, 12, false},
    };
    AmdMachine m("QB5138_1");
    for (const Case& c : cases)
        EXPECT_EQ(m.Main().IsNotRecommended(c.index, c.kind), c.notRecommended) << c.index << " kind " << c.kind;
    // Item 4 on board version 1: option 191 is 144000, 192 144666; 255 is 186666, 256 187333.
    EXPECT_TRUE(m.Main().IsNotRecommended(191, 5));
    // On board version 1 the recommended item 4 options run from 192 through 255. The values
    // 144000 and 187333 themselves fall outside.
    EXPECT_FALSE(m.Main().IsNotRecommended(192, 5));
    EXPECT_FALSE(m.Main().IsNotRecommended(255, 5));
    EXPECT_TRUE(m.Main().IsNotRecommended(256, 5));
}

TEST(QB5138_1, VersionsFromTheBiosText)
{
    {
        // "V2.10" gives board version 1 and "V1.8" gives 0. The version selects the north-bridge
        // text, whether info 8 has a label, the monitor scaling of the 12, 5 and 3.3 V lines, and
        // the item 4 window.
        AmdMachine m("QB5138_1", WithVersions("V2.10"));
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardVersion(), 1);
        EXPECT_EQ(b.GetInfoString(2), "RX781");
        EXPECT_EQ(b.GetInfoString(8), "Base Clock");
        // Each monitor count is 8 mV, so 125 counts are 1000 mV. On version 1 the 12 V line scales
        // that by 11.25.
        m.parts.superIo->Monitor(0x22) = 125;  // 1000 mV
        EXPECT_FLOAT_EQ(b.GetMonitor12V(), 11.25f);
        m.parts.superIo->Monitor(0x23) = 125;
        EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(1000.0 / 1050 * 57 / 10));
        m.parts.superIo->Monitor(0x27) = 125;
        EXPECT_FLOAT_EQ(b.GetMonitor3V3(), static_cast<float>(1000.0 / 980 * 2));
        EXPECT_TRUE(b.IsNotRecommended(191, 5));
        EXPECT_FALSE(b.IsNotRecommended(192, 5));
    }
    {
        AmdMachine m("QB5138_1", WithVersions("V1.8"));
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardVersion(), 0);
        EXPECT_EQ(b.GetInfoString(2), "RX780");
        EXPECT_EQ(b.GetInfoString(8), "");
        m.parts.superIo->Monitor(0x22) = 125;
        // Version 0 scales the same 1000 mV to a 12 V value checked through its printed text,
        // 11.084.
        EXPECT_EQ(board::Format("%2.3f", b.GetMonitor12V()), "11.084");
        m.parts.superIo->Monitor(0x23) = 125;
        EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(1000.0 / 1060 * 57 / 10));
        m.parts.superIo->Monitor(0x27) = 125;
        EXPECT_FLOAT_EQ(b.GetMonitor3V3(), static_cast<float>(1000.0 / 990 * 2));
        // Version 0's DRAM window starts lower: option 172 (131333) is fine, 171 (130666) is not.
        EXPECT_FALSE(b.IsNotRecommended(191, 5));
        EXPECT_FALSE(b.IsNotRecommended(172, 5));
        EXPECT_TRUE(b.IsNotRecommended(171, 5));
        EXPECT_TRUE(b.IsNotRecommended(256, 5));
    }
}

TEST(QB5138_1, SystemFansSwapOnBaseboardVersion2)
{
    {
        AmdMachine m("QB5138_1");  // baseboard "1.0"
        // Count 1000 at 0xB0 gives 1500000 / 1000 = 1500 rpm, while the stopped 0xC0 input reads
        // 0.
        EXPECT_EQ(m.Main().GetSystemFan1Speed(), 1500);  // 0xB0 count 1000
        EXPECT_EQ(m.Main().GetSystemFan2Speed(), 0);     // 0xC0 stopped
    }
    // Baseboard version "1.2.0" swaps the readings: system fan 1 now reads the stopped 0xC0 input
    // and system fan 2 reads the 0xB0 one.
    AmdMachine m("QB5138_1", WithVersions("V2.10", "1.2.0"));
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetSystemFan1Speed(), 0);
    EXPECT_EQ(b.GetSystemFan2Speed(), 1500);
    EXPECT_EQ(b.GetSystemFan2SpeedText(), "1500 rpm");
    // System fan 3 has no reading on this board, so its text is empty.
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "");
    // The drive registers do not swap with the readings: fan 1 still writes 0xB3 and fan 2 writes
    // 0xC3. Levels 0 and 1 write 127 and 191.
    b.SetSystemFan1Level(0);
    EXPECT_EQ(m.parts.superIo->Monitor(0xB3), 127);
    b.SetSystemFan2Level(1);
    EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 191);
    EXPECT_EQ(b.GetSystemFan2Duty(), 0);
}

TEST(QB5138_1, LowCpuTemperatureIsDrawnFromTheBoardsGenerator)
{
    AmdMachine m("QB5138_1");
    Mainboard& b = m.Main();
    // A reading of 21 passes through unchanged.
    m.parts.superIo->Monitor(0x72) = 21;
    EXPECT_EQ(b.GetCpuTemperature(), 21);
    // At 20 the remainders are 41 % 3 = 2, 18467 % 3 = 2 and 6334 % 3 = 1, giving 22, 22 and 21.
    m.parts.superIo->Monitor(0x72) = 20;
    // The generator seeded with 1 draws 41, 18467, 6334: 20 + draw % 3.
    EXPECT_EQ(b.GetCpuTemperature(), 22);
    EXPECT_EQ(b.GetCpuTemperature(), 22);
    EXPECT_EQ(b.GetCpuTemperature(), 21);
    // Sixty further draws hit every remainder, so exactly 20, 21 and 22 appear.
    std::set<int> seen;
    for (int k = 0; k < 60; ++k) seen.insert(b.GetCpuTemperature());
    EXPECT_EQ(seen, (std::set<int>{20, 21, 22}));
}

TEST(QB5138_1, PhaseFormAWithItsPsiByte)
{
    AmdMachine m("QB5138_1");
    Mainboard& b = m.Main();
    // A low PSI byte of 0x00 reads as mode 1.
    m.SetPsi(0x2F010000);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    // Mode 0 writes 0xAD into the whole low byte and keeps the upper bytes 0x2F0100. Mode 1 sets
    // that byte back to 0x00.
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Psi(), 0x2F0100ADu);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    // The phase count reads 0 in mode 0 and 1 in mode 1.
    EXPECT_EQ(b.GetCpuPhaseCount(), 0);
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(m.Psi(), 0x2F010000u);
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");
    b.SetCpuPhaseLed(true);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
}

TEST(QB5138_1, BiosValuesTextsAndFlags)
{
    AmdMachine m("QB5138_1");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x80), 16);
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 0xC4), 4);
    EXPECT_EQ(b.GetIndexOfBiosValue(236, 0), 16);
    EXPECT_EQ(b.GetIndexOfBiosValue(232, 65), 15);
    EXPECT_EQ(b.GetIndexOfBiosValue(234, 1), 17);
    // BIOS items 235 and 233 have no list on this board: all 256 bytes map to option 0.
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(b.GetIndexOfBiosValue(235, static_cast<std::uint8_t>(v)), 0);
        EXPECT_EQ(b.GetIndexOfBiosValue(233, static_cast<std::uint8_t>(v)), 0);
    }
    const std::map<int, std::string> texts = {
        {0, "AMD"},  {1, "AMD7s"}, {3, "AMD"},  {4, "SB710"}, {5, "Fintek"}, {6, "F71889ED"}, {7, ""},
        {9, ""},     {13, "DRAM Voltage"}, {17, ""}, {21, "CPU Fan"}, {22, "System Fan1"}, {23, "System Fan2"},
        {24, ""},    {33, ""}, {34, "CPU"}, {35, "System"}, {36, ""}, {37, ""}};
    // Only the mapped indices are compared, and 7, 9, 17, 24, 33, 36 and 37 must be empty.
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
    EXPECT_TRUE(b.IsBiosSetupMapFound());
    EXPECT_FALSE(b.FillProfileMask());
    EXPECT_FALSE(b.HasOCWispSwitch());
    EXPECT_FALSE(b.IsOCWispButtonOff());
    // The rail texts equal those of the RS780L boards and QB5101 below: ADC 0.00, 1.09 A and 4.39
    // W.
    EXPECT_EQ(b.GetRailAdcText(33), "0.00");
    EXPECT_EQ(b.GetRailCurrentText(), "1.09 A");
    EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W");
}
