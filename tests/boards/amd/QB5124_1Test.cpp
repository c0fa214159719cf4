/*
 * Checks the QB5124_1 board class in its two versions, which the board takes from the machine's
 * baseboard product property. The default machine reports version 1, and FirstVersion sets a
 * product text that makes it report 0. Tests cover defaults, read-back of codes by value, the HT
 * link speed read from PCI register 0x88 but never written, and the DRAM voltage on a Super I/O
 * level. They also cover warning windows per version, BIOS lookups, the base clock's CMOS record,
 * monitor scaling, LEDs, phase and power-saving switches, and texts.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "AmdFixture.h"
#include "boards/amd/QB5124_1.h"
#include "sim/identity/SimIdentity.h"

using amd_test::AmdMachine;

namespace {

// Version 0: a product text without "Kelda-3C".
void FirstVersion(sim::Machine& machine, sim::AmdSb7xxMachine&)
{
    // FirstVersion has the shape of AmdMachine::Prepare, as MonitorByVersion's table shows, and it
    // runs while the machine is built.
    machine.SetProperty(sim::SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Product"), "QB5124");
}

}  // namespace

TEST(QB5124_1, DefaultsOfBothVersions)
{
    {
        AmdMachine m("QB5124_1");
        EXPECT_EQ(m.Main().GetBoardVersion(), 1);
        // The lists themselves: ItemRowsTest.
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetItem0DefaultIndex(), 16);
        EXPECT_EQ(b.GetItem1DefaultIndex(), 0);
        EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
        EXPECT_EQ(b.GetItem6DefaultIndex(), 0);
        EXPECT_EQ(b.GetDefaultIndexByLabel(17), 64);
        EXPECT_EQ(b.GetDefaultIndexByLabel(18), 16);
        EXPECT_EQ(b.GetItem5MaxIndex(), 0);
        EXPECT_EQ(b.GetItem6MaxIndex(), 11);
        EXPECT_EQ(b.GetItem6OptionText(0), "200 MHz");
        EXPECT_EQ(b.GetItem6OptionText(11), "2400 MHz");
    }
    AmdMachine m("QB5124_1", FirstVersion);
    EXPECT_EQ(m.Main().GetBoardVersion(), 0);
    EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 16);
}

TEST(QB5124_1, ReadBack)
{
    {
        AmdMachine m("QB5124_1");
        amd::AmdBoard& b = m.Board();
        // Codes 0 and 1 both stand for 1.280 V: the index found by value is the first.
        m.Reg(0x60, 2) = 1;
        EXPECT_EQ(b.ReadItemValue(0), 128000);
        EXPECT_EQ(b.ItemCurrentIndex(0), 16);
        m.Reg(0x60, 2) = 0x40;
        // On version 1, 0x40 reads as 128000, the same as codes 0 and 1.
        EXPECT_EQ(b.ReadItemValue(0), 128000);
        m.Reg(0x60, 1) = 0xC4;  // code 196
        // Code 196 (0xC4) reads as 121412 for item 1.
        EXPECT_EQ(b.ReadItemValue(1), 121412);
        m.Reg(0x22, 3) = 0x40;
        EXPECT_EQ(b.ItemCurrentIndex(7), 64);
        m.Reg(0x24, 2) = 0x40;
        EXPECT_EQ(b.ItemCurrentIndex(8), 16);
        m.Reg(0x20, 3) = 0x40;  // not a code of item 2
        EXPECT_EQ(b.ItemCurrentIndex(2), 0);
    }
    AmdMachine m("QB5124_1", FirstVersion);
    amd::AmdBoard& b = m.Board();
    m.Reg(0x60, 2) = 7;  // odd: the option of code 6
    // Code 7 reads as code 6's 130800, at option 19.
    EXPECT_EQ(b.ReadItemValue(0), 130800);
    EXPECT_EQ(b.ItemCurrentIndex(0), 19);
    m.Reg(0x60, 2) = 0x40;
    // On version 0, 0x40 reads as 130500, not version 1's 128000.
    EXPECT_EQ(b.ReadItemValue(0), 130500);
    m.Reg(0x60, 1) = 0x41;
    EXPECT_EQ(b.ReadItemValue(1), 111733);
    m.Reg(0x60, 1) = 0x40;
    // For item 1, 0x41 reads 111733 and 0x40 reads 110800, which is option 0.
    EXPECT_EQ(b.ReadItemValue(1), 110800);
    EXPECT_EQ(b.ItemCurrentIndex(1), 0);
}

TEST(QB5124_1, HtLinkSpeedIsShownNotWritten)
{
    AmdMachine m("QB5124_1");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.ReadItem6Value(), 2000);  // code 0x0B
    EXPECT_EQ(b.GetItem6CurrentIndex(), 9);
    EXPECT_EQ(b.GetItem6CurrentText(), "2000 MHz");
    // A failed read looks up code 0, never what a buffer last held.
    m.Machine().GetFaults().FailNext(sim::RequestKind::PciRead, 1);
    // FailNext fails only the next PCI read, which yields option 0's 200 MHz.
    EXPECT_EQ(b.ReadItem6Value(), 200);
    // The code is taken from bits 8 upward, so 0x300 is code 3. Code 3 has no option and its text
    // falls back to "200 MHz".
    m.parts.d18f0->SetDword(0x88, 0x00000300);  // code 3: no option
    EXPECT_EQ(b.GetItem6CurrentText(), "200 MHz");
    // Both the PCI write count and the dword itself must be unchanged after SetItem6(5).
    const std::uint64_t writes = m.Machine().GetTrace().Count(sim::RequestKind::PciWrite);
    b.SetItem6(5);
    EXPECT_EQ(m.Machine().GetTrace().Count(sim::RequestKind::PciWrite), writes);
    EXPECT_EQ(m.parts.d18f0->Dword(0x88), 0x00000300u);
}

TEST(QB5124_1, DramOnTheSuperIoLevel)
{
    AmdMachine m("QB5124_1");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.ReadItem4Value(), 150000);
    // Level 350 shows "2.500 V". Level 508 is rejected, and the level stays at 350.
    b.SetItem4(350);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 350);
    EXPECT_EQ(b.GetItem4CurrentText(), "2.500 V");
    b.SetItem4(508);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 350);
}

TEST(QB5124_1, WindowsByVersion)
{
    struct Case {
        int index;
        int kind;
        bool v1;
        bool v0;
    };
    // Item 0 version 1: options 9 (1.261 V) / 10 (1.265 V) and 80 (1.324 V) / 81 (1.335 V);
    // version 0 never warns. Item 1: version 1 warns from 1.151 V (option 8), version 0
    // from 1.13401 V (option 3, 1.136 V). Item 4: version 1 low 1.435 V (option 190,
    // 143333, and 191, 144000), version 0 1.443 V; high 1.905 V (option 261 190666).
    const Case cases[] = {
        {9, 1, true, false},    {10, 1, false, false},  {79, 1, false, false}, {80, 1, false, false},
        {89, 1, false, false},  {90, 1, true, false},
        {7, 2, false, true},    {8, 13, true, true},    {2, 2, false, false},  {3, 2, false, true},
        {190, 5, true, true},   {191, 5, false, true},  {192, 5, false, false}, {260, 5, false, false},
        {261, 5, true, true},   {10, 3, true, true},    {11, 14, false, false}, {69, 16, false, false},
        {70, 6, true, true},    {22, 7, false, false},  {23, 17, true, true},  {0, 18, false, false},
        {0, 19, false, false},
    };
    // One machine at a time: the board asks the machine's identity for its version at each call.
    {
        // The block destroys v1 before v0 is built.
        AmdMachine v1("QB5124_1");
        for (const Case& c : cases)
            EXPECT_EQ(v1.Main().IsNotRecommended(c.index, c.kind), c.v1) << "v1 " << c.index << " kind " << c.kind;
    }
    AmdMachine v0("QB5124_1", FirstVersion);
    for (const Case& c : cases)
        EXPECT_EQ(v0.Main().IsNotRecommended(c.index, c.kind), c.v0) << "v0 " << c.index << " kind " << c.kind;
}

TEST(QB5124_1, BiosValues)
{
    AmdMachine m("QB5124_1", FirstVersion);
    Mainboard& b = m.Main();
    // On version 0, item 238 maps 0x40 to 16 and the odd 7 to 19, the option of code 6, as in
    // ReadBack. 0x70 maps to 0.
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x40), 16);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 7), 19);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x70), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 0xC0), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 66), 2);
    // Every one of the 256 byte values for item 232 yields index 0.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(b.GetIndexOfBiosValue(232, static_cast<std::uint8_t>(v)), 0);
}

TEST(QB5124_1, SetBaseClockRecordsTheBiosItemsWhenTheyFit)
{
    AmdMachine m("QB5124_1");
    Mainboard& b = m.Main();
    // 215 MHz records 215 − 190 = 25 in BIOS field 224's CMOS byte.
    b.SetBaseClock(215);
    EXPECT_EQ(m.parts.cmos->Byte(static_cast<std::uint8_t>(sim::AmdBiosFields().at(224))), 25);
    EXPECT_EQ(b.GetBaseClock(), 215);
    // Below the items' 190 MHz offset nothing is recorded; the clock is still set.
    b.SetBaseClock(180);
    EXPECT_EQ(m.parts.cmos->Byte(static_cast<std::uint8_t>(sim::AmdBiosFields().at(224))), 25);
    EXPECT_EQ(b.GetBaseClock(), 180);
}

TEST(QB5124_1, MonitorByVersion)
{
    struct Case {
        AmdMachine::Prepare prepare;
        const char* fiveVolts;
        float twelveVolts;
        const char* north;
    };
    // Prepare {} leaves version 1. FirstVersion gives version 0, with its own 5 V and 12 V scaling
    // and northbridge text.
    const Case cases[] = {{{}, "5.744", 10.9f, "RS760"}, {FirstVersion, "5.255", 11.0f, "RS740"}};
    for (const Case& c : cases) {
        AmdMachine m("QB5124_1", c.prepare);
        m.parts.superIo->Monitor(0x23) = 125;  // 1000 mV
        m.parts.superIo->Monitor(0x22) = 125;
        EXPECT_EQ(board::Format("%2.3f", m.Main().GetMonitor5V()), c.fiveVolts);
        EXPECT_FLOAT_EQ(m.Main().GetMonitor12V(), c.twelveVolts);
        EXPECT_EQ(m.Main().GetInfoString(2), c.north);
        // A raw 15 is reported as 20, while 33 passes through as 33.
        m.parts.superIo->Monitor(0x72) = 15;
        EXPECT_EQ(m.Main().GetCpuTemperature(), 20);
        m.parts.superIo->Monitor(0x72) = 33;
        EXPECT_EQ(m.Main().GetCpuTemperature(), 33);
    }
}

TEST(QB5124_1, SwitchesLedsAndPowerSaving)
{
    AmdMachine m("QB5124_1");
    Mainboard& b = m.Main();
    sim::F71889& sio = *m.parts.superIo;
    // LEDs: port 5 bit 6 and port 7 bit 1, output enabled before they are read.
    b.SetDdrPhaseLed(true);
    // Setting the DDR LED sets bit 1 of unit 6's register 0xF1. Reading it leaves bit 1 of 0xF0
    // set, and reading the CPU LED leaves bit 6 of 0xD0 set.
    EXPECT_EQ(sio.ConfigRegister(6, 0xF1) & 0x02, 0x02);
    EXPECT_EQ(b.GetDdrPhaseLed(), 1);
    EXPECT_EQ(sio.ConfigRegister(6, 0xF0) & 0x02, 0x02);
    EXPECT_EQ(b.GetCpuPhaseLed(), 0);
    EXPECT_EQ(sio.ConfigRegister(6, 0xD0) & 0x40, 0x40);
    // Phase count from GPIO port 5 output bit 7.
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    // Bit 7 of register 0xD1 set gives a phase count of 4, and clear gives 1.
    sio.SetConfigRegister(6, 0xD1, static_cast<std::uint8_t>(sio.ConfigRegister(6, 0xD1) | 0x80));
    EXPECT_EQ(b.GetCpuPhaseCount(), 4);
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");
    EXPECT_EQ(b.GetDdrPhaseModeText(0), "Auto");
    EXPECT_EQ(b.GetPchPhaseModeText(0), "");

    std::vector<bool> cursor;
    // The wait cursor is static on AmdBoard and the lambda holds cursor by reference. It is
    // cleared at the end of the test, before cursor goes out of scope.
    amd::AmdBoard::SetWaitCursor([&cursor](bool busy) { cursor.push_back(busy); });
    m.SetPsi(0x2F010080);
    // Mode 0 clears the PSI low byte, sets both phase modes to 1, and sets bit 2 of register 0x81.
    b.SetPowerSavingMode(0);
    b.ApplyPowerSavingMode();
    EXPECT_EQ(m.Psi(), 0x2F010000u);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    EXPECT_EQ(b.GetDdrPhaseMode(), 1);
    EXPECT_EQ(sio.ConfigRegister(6, 0x81) & 0x04, 0x04);
    // Mode 2 restores the low byte 0x80 and both phase modes read 0.
    b.SetPowerSavingMode(2);
    b.ApplyPowerSavingMode();
    EXPECT_EQ(m.Psi(), 0x2F010080u);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetDdrPhaseMode(), 0);
    const std::uint64_t requests = m.Machine().GetTrace().Total();
    // Mode 3 makes no request yet still shows and hides the cursor, so each of the three applies
    // records one true/false pair.
    b.SetPowerSavingMode(3);
    b.ApplyPowerSavingMode();
    EXPECT_EQ(m.Machine().GetTrace().Total(), requests);
    amd::AmdBoard::SetWaitCursor({});
    EXPECT_EQ(cursor, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_TRUE(m.Machine().GetViolations().Empty());
}

TEST(QB5124_1, TextsAndFlags)
{
    AmdMachine m("QB5124_1");
    Mainboard& b = m.Main();
    const std::map<int, std::string> texts = {
        {0, "AMD"}, {1, "AMD7s"}, {3, "AMD"}, {4, "SB710"}, {5, "Fintek"}, {6, "F71889F"}, {7, ""},
        {8, "Base Clock"}, {9, "CPU VCore"}, {10, "CPU NB"}, {11, ""}, {12, ""}, {13, "DRAM Voltage"},
        {14, ""}, {15, ""}, {16, ""}, {17, ""}, {21, "CPU Fan"}, {22, "System Fan1"}, {23, ""}, {26, "CPU"},
        {27, ""}, {34, "CPU"}, {35, "System"}, {36, ""}, {37, ""}, {38, ""}};
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
    EXPECT_EQ(b.GetPowerSavingText(), "0 %");
    EXPECT_EQ(b.GetEfficiencyText(), "0.0 %");
    EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
    EXPECT_TRUE(b.IsBiosSetupMapFound());
    EXPECT_FALSE(b.FillProfileMask());
    EXPECT_TRUE(b.IsOCWispButtonOff());
    EXPECT_FALSE(b.HasOCWispSwitch());
    // The efficiency curve holds 110 points.
    EXPECT_EQ(m.Board().EfficiencyCurve().size(), 110u);
    EXPECT_EQ(b.GetSystemFan2SpeedText(), "0 rpm");
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "");
    // Fan 2's level 1 writes 191 to 0xC3, while its speed text reads "0 rpm" and fan 3's text is
    // empty.
    b.SetSystemFan2Level(1);
    EXPECT_EQ(m.parts.superIo->Monitor(0xC3), 191);
}
