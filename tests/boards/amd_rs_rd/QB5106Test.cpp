/*
 * Tests the QB5106 board: identity and flags, and item 0 and item 1 read-back from device 0x60. It
 * also covers the lists and register writes of items 2 to 8, the not-recommended windows, the
 * phase and LED bits kept on SMBus device 0x30, and the system fan speeds and levels on the Super
 * I/O monitor. Each test builds its own RsRdMachine. Results are checked through the board's
 * getters or through the raw bytes held by the simulated devices. The refusal cases attach devices
 * that fail reads at an address and confirm that nothing reached them.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "RsRdFixture.h"
#include "boards/BoardTexts.h"

using amd_test::ExpectList;
using rsrd_test::RsRdMachine;
using rsrd_test::WithRsRdCpu;

// Unlike QB5105, the OC switch here is present but not ready, and the BIOS setup map is reported
// as not found.
TEST(QB5106, IdentityAndFlags)
{
    RsRdMachine m("QB5106");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 5106);
    EXPECT_EQ(b.GetBoardVersion(), 0);
    const std::map<int, std::string> texts = {
        {0, "AMD"},     {2, "RS785G"},      {3, "AMD"},        {4, "SB750"},       {5, "Fintek"},
        {6, "F71889F"}, {8, "Base Clock"},  {9, "CPU VCore"},  {10, "CPU NB"},     {13, "DRAM Voltage"},
        {14, "DDR VREF / NB"}, {16, "HT Link Speed"}, {21, "CPU Fan"}, {22, "System Fan1"}, {23, "System Fan2"},
        {26, "CPU"},    {31, "1"},          {32, "1"},         {34, "CPU"},        {35, "System"}};
    boards_test::ExpectBoardTexts(b, texts);
    EXPECT_TRUE(b.HasOCWispSwitch());
    EXPECT_FALSE(b.IsOCWispSwitchReady());
    EXPECT_FALSE(b.IsBiosSetupMapFound());  // although the machine's BIOS has the map
    EXPECT_TRUE(b.IsOCWispButtonOff());
    EXPECT_EQ(b.GetEfficiency(), 0.0);
    EXPECT_FALSE(b.FillProfileMask());
    // 3.3 V: the millivolts divided by 950 (1568 mV on the machine).
    EXPECT_EQ(board::Format("%1.3f", b.GetMonitor3V3()), "3.301");
}

// SetItem0(47) stores code 0x3E in register 0x01 of device 0x60. On read-back, byte 0x3F resolves
// to the same index 47. Byte 0x40 lands on index 16, which is the default index.
TEST(QB5106, Item0ReadBack)
{
    {
        // VID 24: W = 1.250 V.
        RsRdMachine m("QB5106");
        Mainboard& b = m.Main();
        // The lists themselves: ItemRowsTest.
        EXPECT_EQ(b.GetItem0DefaultIndex(), 16);
        b.SetItem0(47);
        EXPECT_EQ(m.Reg(0x60, 0x01), 0x3E);
        m.Reg(0x60, 0x01) = 0x3F;  // read as 0x3E
        EXPECT_EQ(b.GetItem0CurrentIndex(), 47);
        m.Reg(0x60, 0x01) = 0x40;  // read as 0x00
        EXPECT_EQ(b.GetItem0CurrentIndex(), 16);
    }
}

// Each row pairs a raw byte in register 0x02 of device 0x60 with the index expected from it. Bytes
// 0x01, 0x08 and 0x40 all land on the default 16, while 0x02 gives 0 and 0x0A gives 21. A failure
// prints the byte.
TEST(QB5106, Item1ReadBack)
{
    RsRdMachine m("QB5106");
    Mainboard& b = m.Main();
    // The list itself: ItemRowsTest.
    EXPECT_EQ(b.GetItem1DefaultIndex(), 16);
    const struct {
        int byte;
        int index;
    } reads[] = {{0x01, 16}, {0x08, 16}, {0x02, 0}, {0x40, 16}, {0x0A, 21}};
    for (const auto& r : reads) {
        m.Reg(0x60, 0x02) = static_cast<std::uint8_t>(r.byte);
        EXPECT_EQ(b.GetItem1CurrentIndex(), r.index) << r.byte;
    }
}

// Items 2, 3 and 8 each hold 80 options in two runs. The first is 16 codes from 0x50 down to 0x41
// in steps of 5000; the second is 64 codes from 0x00 to 0x3F in steps of 1000. Index 0 is
// therefore code 0x50, index 16 (the default) is code 0x00, index 17 is code 0x01 and index 79 is
// code 0x3F. For item 2, index 16 is 250200.
TEST(QB5106, Items2To8AndWindows)
{
    RsRdMachine m("QB5106");
    Mainboard& b = m.Main();
    ExpectList(m.Board(), 2, {amd_test::Run{0x50, 0x41, 170200, 5000}, amd_test::Run{0x00, 0x3F, 250200, 1000}});
    ExpectList(m.Board(), 3, {amd_test::Run{0x50, 0x41, 40000, 5000}, amd_test::Run{0x00, 0x3F, 120000, 1000}});
    ExpectList(m.Board(), 8, {amd_test::Run{0x50, 0x41, 100000, 5000}, amd_test::Run{0x00, 0x3F, 180000, 1000}});
    const std::vector<int> dram = {150000, 155000, 160000, 163000, 167000, 171000, 176000,
                                   184000, 192000, 200000, 209000, 216000, 226000, 242000};
    EXPECT_EQ(m.Board().ItemList(4).values, dram);
    EXPECT_EQ(b.GetItem2DefaultIndex(), 16);
    EXPECT_EQ(b.GetItem3DefaultIndex(), 16);
    EXPECT_EQ(b.GetItem4DefaultIndex(), 0);
    EXPECT_EQ(b.GetDefaultIndexByLabel(18), 16);
    b.SetItem2(0);
    // Each item has its own place: item 2 is register 0x03 of device 0x20, item 3 is register 0x01
    // of device 0x24, and item 8 is register 0x02 of device 0x24.
    EXPECT_EQ(m.Reg(0x20, 0x03), 0x50);
    b.SetItem3(79);
    EXPECT_EQ(m.Reg(0x24, 0x01), 0x3F);
    b.SetItem8(17);
    EXPECT_EQ(m.Reg(0x24, 0x02), 0x01);
    // Item 4: the whole byte, code 0x10 x index.
    m.Reg(0x50, 0x01) = 0x07;
    b.SetItem4(13);
    // The earlier 0x07 is overwritten entirely: index 13 × 0x10 gives 0xD0.
    EXPECT_EQ(m.Reg(0x50, 0x01), 0xD0);
    m.Reg(0x50, 0x01) = 0x20;
    // 0x20 is code 2 × 0x10, which is index 2 of the DRAM list, 160000.
    EXPECT_EQ(b.GetItem4CurrentText(), "1.600 V");
    m.Reg(0x50, 0x01) = 0x25;
    // 0x25 is not a multiple of 0x10, so no entry matches and the index is 0.
    EXPECT_EQ(b.GetItem4CurrentIndex(), 0);
    EXPECT_EQ(b.GetItem6MaxIndex(), 9);

    const struct {
        int kind;
        int index;
        bool notRecommended;
    } cases[] = {{3, 10, true}, {3, 11, false}, {14, 21, false}, {3, 22, true},  {4, 9, true},  {4, 10, false},
                 {15, 22, false}, {4, 23, true}, {5, 0, false},  {5, 5, false}, {5, 6, true},  {2, 48, false},
                 {1, 0, false},  {6, 70, true},  {7, 10, true}};
    for (const auto& c : cases) EXPECT_EQ(b.IsNotRecommended(c.index, c.kind), c.notRecommended) << c.kind << "/" << c.index;
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x40), 16);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x3F), 47);
    EXPECT_EQ(b.GetIndexOfBiosValue(234, 0x00), 0);
}

// Phase mode and LED live in registers 0x10 and 0x11 of device 0x30. From 0xA0, mode 1 sets the
// low nibble of 0x10 to 0xF and writes 0x08 to 0x11, and the phase count rises from 2 to 4. The
// LED adds 0x20 to 0x11. Mode 0 clears 0x08 from 0x11 and the low nibble from 0x10 but keeps the
// LED bit.
TEST(QB5106, PhasesAndLedsOnTheSmbusController)
{
    RsRdMachine m("QB5106");
    Mainboard& b = m.Main();
    m.Reg(0x30, 0x10) = 0xA0;
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetCpuPhaseCount(), 2);
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(m.Reg(0x30, 0x11), 0x08);
    EXPECT_EQ(m.Reg(0x30, 0x10), 0xAF);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    EXPECT_EQ(b.GetCpuPhaseCount(), 4);
    b.SetCpuPhaseLed(true);
    EXPECT_EQ(m.Reg(0x30, 0x11), 0x28);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Reg(0x30, 0x11), 0x20);
    EXPECT_EQ(m.Reg(0x30, 0x10), 0xA0);
    b.SetCpuPhaseLed(false);
    EXPECT_EQ(b.GetCpuPhaseLed(), 0);
    // Power-saving mode 0 fixes the phases and the DDR switch.
    b.SetPowerSavingMode(0);
    // The mode is applied in two steps: SetPowerSavingMode records it, and ApplyPowerSavingMode
    // moves both phase modes to 1.
    b.ApplyPowerSavingMode();
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    EXPECT_EQ(b.GetDdrPhaseMode(), 1);

    // A controller that cannot be read is not written.
    auto deaf = std::make_shared<rsrd_test::DeafDevice>();
    m.Machine().Smbus().Attach(0x30, deaf);
    b.SetCpuPhaseMode(0);
    b.SetCpuPhaseLed(true);
    EXPECT_TRUE(deaf->writes.empty());
    // Nor is it written when only its second register, 0x10, fails to read.
    class SecondRegisterDeaf final : public sim::SmbusDevice {
    public:
        bool WriteByteData(std::uint8_t command, std::uint8_t value) override
        {
            writes.emplace_back(command, value);
            return true;
        }
        bool ReadByteData(std::uint8_t command, std::uint8_t& value) override
        {
            value = 0x20;
            return command != 0x10;
        }
        std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;
    };
    // Both phase modes are tried, each on a fresh device. Neither writes anything, so the setter
    // must read both registers before writing either one.
    for (int mode : {0, 1}) {
        auto half = std::make_shared<SecondRegisterDeaf>();
        m.Machine().Smbus().Attach(0x30, half);
        b.SetCpuPhaseMode(mode);
        EXPECT_TRUE(half->writes.empty()) << "mode " << mode;
    }
}

// SetSystemFan1Level(2) writes 255 to monitor register 0xB3, and the duty then reads 1. Level 0 on
// fan 2 writes 127 to 0xC3, and the duty reads 0.
TEST(QB5106, Fans)
{
    RsRdMachine m("QB5106");
    Mainboard& b = m.Main();
    // System fan 1 is counted at 0xC0 (stopped), system fan 2 at 0xB0 (1500 rpm).
    EXPECT_EQ(b.GetSystemFan1SpeedText(), "0 rpm");
    EXPECT_EQ(b.GetSystemFan2Speed(), 1500);
    b.SetSystemFan1Level(2);
    EXPECT_EQ(m.SuperIo().Monitor(0xB3), 255);
    EXPECT_EQ(b.GetSystemFan1Duty(), 1);
    b.SetSystemFan2Level(0);
    EXPECT_EQ(m.SuperIo().Monitor(0xC3), 127);
    EXPECT_EQ(b.GetSystemFan2Duty(), 0);
}
