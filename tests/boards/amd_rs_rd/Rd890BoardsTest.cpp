/*
 * Checks the two RD890 boards, QB5129 and QB5129_3, on simulated machines built by RsRdMachine,
 * some with the processor at chosen core and north-bridge VIDs. Each test drives the board through
 * Mainboard calls, or plants register values, and checks the result in SMBus device registers,
 * Super I/O configuration and monitor registers, processor PCI dwords or the CMOS image. The two
 * boards share most texts, lists and windows. QB5129_3 differs in its Super I/O name, its
 * temperature scaling and a DDR phase switch that writes nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "RsRdFixture.h"
#include "boards/BoardTexts.h"
#include "sim/cmos/CmosRtc.h"

using amd_test::ExpectList;
using rsrd_test::RsRdMachine;

namespace {

// A machine whose processor runs at core VID vid and north-bridge VID nbVid.
RsRdMachine::Prepare WithVids(int vid, int nbVid)
{
    // Runs after the machine is built and before the board is created, so the board sees these
    // VIDs when it builds its item lists.
    return [vid, nbVid](sim::Machine& machine, sim::AmdSb7xxMachine&) {
        machine.SetMsr(0xC0010071, sim::AmdPstate(14, 0, vid, nbVid), false);
    };
}

}  // namespace

TEST(Rd890Boards, IdentityAndFlags)
{
    // These are the texts, by info-string index, that both boards share. std::map::insert keeps an
    // existing key, so a board's own entry can add a text but never replace a shared one.
    const std::map<int, std::string> common = {
        {0, "AMD"},          {2, "RD890"},        {3, "AMD"},         {4, "SB850"},       {5, "Fintek"},
        {8, "Base Clock"},   {9, "CPU VCore"},    {11, "CPU PLL"},    {12, "CPU DDR-PHY"}, {13, "DRAM Voltage"},
        {14, "DDR VREF / NB"}, {16, "HT Link Speed"}, {17, "DRAM Vref"}, {18, "NB Voltage"}, {21, "CPU Fan"},
        {22, "System Fan1"}, {23, "System Fan2"}, {26, "CPU"},        {31, "1"},          {32, "1"},
        {34, "CPU"},         {35, "System"}};
    const struct {
        const char* boardClass;
        int id;
        std::map<int, std::string> own;
    } boards[] = {{"QB5129", 5129, {{6, "F71889ED"}, {10, "CPU NB"}, {27, "DDR"}, {30, "1"}}},
                  {"QB5129_3", 51293, {{6, "F71889AD"}}}};
    for (const auto& board : boards) {
        RsRdMachine m(board.boardClass);
        Mainboard& b = m.Main();
        // Both boards resolve to version 1 without any version text, and QB5129_3 reports 51293 as
        // its id.
        EXPECT_EQ(b.GetBoardId(), board.id);
        EXPECT_EQ(b.GetBoardVersion(), 1);
        std::map<int, std::string> texts = common;
        texts.insert(board.own.begin(), board.own.end());
        boards_test::ExpectBoardTexts(b, texts, std::string(board.boardClass) + " ");
        EXPECT_TRUE(b.HasOCWispSwitch());
        EXPECT_TRUE(b.IsOCWispSwitchReady());
        EXPECT_TRUE(b.IsBiosSetupMapFound());
        EXPECT_TRUE(b.IsOCWispButtonOff());
        EXPECT_TRUE(b.FillProfileMask());
        // Neither board has a reference efficiency curve, which is why the power-saving percent
        // stays 0 in PowerMonitorAndRailAdc.
        EXPECT_TRUE(m.Board().EfficiencyCurve().empty());
    }
}

TEST(Rd890Boards, Items0And1AroundTheVids)
{
    RsRdMachine m("QB5129", WithVids(20, 28));
    Mainboard& b = m.Main();
    // The lists themselves: ItemRowsTest.
    // The option of code 0x40 (V) is the default; a byte of 0 reads as it.
    EXPECT_EQ(b.GetItem0DefaultIndex(), 16);
    // On QB5133 version 1 a byte of 0x00 falls to option 0, but here it reads as the default 16.
    // Option 78 writes 0x3F.
    m.Reg(0x20, 0x01) = 0x00;
    EXPECT_EQ(b.GetItem0CurrentIndex(), 16);
    b.SetItem0(78);
    EXPECT_EQ(m.Reg(0x20, 0x01), 0x3F);

    EXPECT_EQ(b.GetItem1DefaultIndex(), 16);
    const struct {
        int byte;
        int index;
        const char* text;
    } reads[] = {{0x03, 17, "1.202 V"}, {0xC0, 107, "1.830 V"}, {0x40, 16, "1.201 V"}};
    for (const auto& r : reads) {
        m.Reg(0x20, 0x02) = static_cast<std::uint8_t>(r.byte);
        EXPECT_EQ(b.GetItem1CurrentIndex(), r.index) << r.byte;
        EXPECT_EQ(b.GetItem1CurrentText(), r.text) << r.byte;
    }
    const struct {
        int kind;
        int index;
        bool notRecommended;
    } windows[] = {{2, 0, true}, {2, 15, false}, {13, 16, false}, {2, 48, true}, {1, 0, false}};
    for (const auto& w : windows) EXPECT_EQ(b.IsNotRecommended(w.index, w.kind), w.notRecommended) << w.kind << "/" << w.index;
}

// CPU NB's default (option 16, B + 100 from the processor's NB VID) against the
// fixed window 1.160 V to 1.215 V: wherever the VID puts it, the default is
// never reported, while its neighbours keep the window.
TEST(Rd890Boards, TheCpuNbDefaultIsRecommendedAtEveryNbVid)
{
    for (const char* boardClass : {"QB5129", "QB5129_3"}) {
        for (int nbVid = 20; nbVid <= 40; ++nbVid) {
            RsRdMachine m(boardClass, WithVids(20, nbVid));
            Mainboard& b = m.Main();
            // The ASSERT stops a run whose default moved off option 16. The two window checks
            // below would otherwise test an option other than the default.
            ASSERT_EQ(b.GetItem1DefaultIndex(), 16);
            EXPECT_FALSE(b.IsNotRecommended(16, 2)) << boardClass << " NB VID " << nbVid;
            EXPECT_FALSE(b.IsNotRecommended(16, 13)) << boardClass << " NB VID " << nbVid;
        }
    }
    // NB VID 32: B = 1.150 V. Option 15 (B) and option 17 (B + 196) lie below the window.
    RsRdMachine m("QB5129", WithVids(20, 32));
    EXPECT_EQ(m.Main().GetItem1OptionText(16), "1.151 V");
    EXPECT_TRUE(m.Main().IsNotRecommended(15, 2));
    EXPECT_TRUE(m.Main().IsNotRecommended(17, 2));
}

TEST(Rd890Boards, SmbusItems2And3)
{
    RsRdMachine m("QB5129");
    Mainboard& b = m.Main();
    // Both lists start with sixteen codes from 0x50 down to 0x41 and continue with 0x00 to 0x3F.
    // So 0x45, eleven below 0x50, is option 11; 0x00 is option 16; and 0x3F is 16 + 63 = 79. Codes
    // 0x40 and 0x51 match neither run and read as option 0.
    ExpectList(m.Board(), 2, {amd_test::Run{0x50, 0x41, 170200, 5000}, amd_test::Run{0x00, 0x3F, 250200, 1000}});
    ExpectList(m.Board(), 3, {amd_test::Run{0x50, 0x41, 40000, 5000}, amd_test::Run{0x00, 0x3F, 120000, 1000}});
    const struct {
        int byte;
        int index2;
        int index3;
    } reads[] = {{0x45, 11, 11}, {0x00, 16, 16}, {0x40, 0, 0}, {0x51, 0, 0}, {0x3F, 79, 79}};
    for (const auto& r : reads) {
        // Item 2 reads from device 0x20 register 0x03 and item 3 from device 0x24 register 0x01,
        // so the same byte planted in both gives the same index.
        m.Reg(0x20, 0x03) = static_cast<std::uint8_t>(r.byte);
        m.Reg(0x24, 0x01) = static_cast<std::uint8_t>(r.byte);
        EXPECT_EQ(b.GetItem2CurrentIndex(), r.index2) << r.byte;
        EXPECT_EQ(b.GetItem3CurrentIndex(), r.index3) << r.byte;
    }
    b.SetItem2(0);
    EXPECT_EQ(m.Reg(0x20, 0x03), 0x50);
    b.SetItem3(79);
    EXPECT_EQ(m.Reg(0x24, 0x01), 0x3F);
    // Item 6 ends at index 11. Nibble 0xD at bits 8 to 11 of dword 0x88 reads as 2400 MHz.
    EXPECT_EQ(b.GetItem6MaxIndex(), 11);
    m.parts.d18f0->SetDword(0x88, 0x00000D00);
    EXPECT_EQ(b.GetItem6CurrentText(), "2400 MHz");
}

TEST(Rd890Boards, DramAndNorthBridgeLevelsKeepTheirOwnValues)
{
    RsRdMachine m("QB5129");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetItem4MaxIndex(), 507);
    EXPECT_EQ(b.GetItem8MaxIndex(), 507);
    // Item 4 (Super I/O output 2) and item 8 (output 0) share the 0 to 507 level range and the
    // default 200 but scale differently. Level 200 reads 1.500 V against 1.097 V, and level 0
    // reads 0.167 V against 0.037 V.
    EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
    EXPECT_EQ(b.GetDefaultIndexByLabel(18), 200);
    EXPECT_EQ(b.GetDefaultIndexByLabel(17), 64);
    const struct {
        int level;
        const char* dram;
        const char* northBridge;
    } levels[] = {{200, "1.500 V", "1.097 V"}, {0, "0.167 V", "0.037 V"}, {507, "3.547 V", "2.724 V"}};
    for (const auto& l : levels) {
        m.SetLevel(2, l.level);
        m.SetLevel(0, l.level);
        EXPECT_EQ(b.GetItem4CurrentIndex(), l.level);
        EXPECT_EQ(b.GetItem4CurrentText(), l.dram) << l.level;
        EXPECT_EQ(b.GetItem8CurrentIndex(), l.level);
        EXPECT_EQ(b.GetItem8CurrentText(), l.northBridge) << l.level;
    }
    // Level 201 is split as SetLevel splits it: 201 >> 1 = 100 goes into 0xF2, and the odd bit
    // sets bit 0x04 of 0xF3. Item 4 then reads 150666, shown as 1.507 V.
    b.SetItem4(201);
    EXPECT_EQ(m.SuperIo().ConfigRegister(0x0B, 0xF2), 100);
    EXPECT_EQ(m.SuperIo().ConfigRegister(0x0B, 0xF3) & 0x04, 0x04);
    EXPECT_EQ(b.GetItem4CurrentText(), "1.507 V");
    b.SetItem8(200);
    EXPECT_EQ(m.SuperIo().VoltageLevel(0), 200);
    EXPECT_EQ(b.ReadItem8Value(), 109700);
    // Beyond the lists: item 4 keeps its own last value, not item 8's.
    m.SetLevel(2, 510);
    m.SetLevel(0, 511);
    EXPECT_EQ(b.ReadItem8Value(), 109700);
    EXPECT_EQ(b.ReadItem4Value(), 150666);
    m.Machine().GetTrace().Clear();
    // Index 508 and index -1 are both outside the lists, and neither call writes to a port or PCI
    // register.
    b.SetItem4(508);
    b.SetItem8(-1);
    EXPECT_EQ(m.Writes(), 0u);
    const struct {
        int kind;
        int index;
        bool notRecommended;
    } windows[] = {{5, 191, true}, {5, 192, false}, {5, 260, false}, {5, 261, true}, {7, 175, true},
                   {7, 176, false}, {17, 239, false}, {7, 240, true}, {6, 64, false}, {4, 9, true}, {3, 22, true}};
    for (const auto& w : windows) EXPECT_EQ(b.IsNotRecommended(w.index, w.kind), w.notRecommended) << w.kind << "/" << w.index;
}

TEST(Rd890Boards, BiosValues)
{
    RsRdMachine m("QB5129", WithVids(20, 28));
    Mainboard& b = m.Main();
    const struct {
        int item;
        int value;
        int index;
    } cases[] = {{238, 0x00, 16}, {238, 0x05, 20}, {238, 0x01, 0}, {231, 0x40, 16}, {231, 0x03, 17},
                 {231, 0xC0, 107}, {232, 0x45, 11}, {233, 0x40, 64}, {233, 0x41, 65}, {234, 0x00, 16},
                 {236, 0x40, 0},  {235, 0x05, 0},  {237, 0x05, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(b.GetIndexOfBiosValue(c.item, static_cast<std::uint8_t>(c.value)), c.index) << c.item << "/" << c.value;
}

TEST(Rd890Boards, PowerMonitorAndRailAdc)
{
    RsRdMachine m("QB5129");
    Mainboard& b = m.Main();
    // Registers 1, 3 and 4: 22, 250, 48; register 2 the core rail, 1.250 V
    // (the VID-24 processor's) less 3 mV at the sense point: 156 counts.
    m.Reg(0xB4, 0x04) = 48;
    // CPU current is (22 × 8 − 48) × 0.2 × 4 / 12 / 0.81 and input current is 48 × 8 × 0.43 / 20 /
    // 1.65. Efficiency is CPU power (current × 1.248 V) over input power (12 V × input current),
    // in percent.
    const double cpuAmps = (22 * 8 - 48) * 0.2 * 4 / 12 / 0.81;
    const double inputAmps = 48 * 8 * 0.43 / 20 / 1.65;
    EXPECT_NEAR(b.GetCpuCurrent(), cpuAmps, 1e-9);
    EXPECT_NEAR(b.GetCpuVoltage(), 1.248, 1e-9);
    EXPECT_NEAR(b.GetInputVoltage(), 12.0, 1e-9);
    EXPECT_NEAR(b.GetInputCurrent(), inputAmps, 1e-9);
    const double efficiency = cpuAmps * 1.248 / (12.0 * inputAmps) * 100;
    EXPECT_NEAR(b.GetEfficiency(), efficiency, 1e-9);
    EXPECT_EQ(b.GetPowerSavingPercent(), 0.0) << "no reference curve, no saving";
    // The power text shows the input power.
    EXPECT_EQ(b.GetCpuPowerText(), board::Format("%2.3f W", 12.0 * inputAmps));
    // Register 1 below 6: a negative current and efficiency, still no saving.
    m.Reg(0xB4, 0x01) = 5;
    EXPECT_NEAR(b.GetCpuCurrent(), -8 * 0.2 * 4 / 12 / 0.81, 1e-9);
    EXPECT_LT(b.GetEfficiency(), 0.0);
    // Even with the random source forced to return 1, the saving stays 0 while the efficiency is
    // negative.
    m.Board().Random().Inject([] { return 1; });
    EXPECT_EQ(b.GetPowerSavingPercent(), 0.0);
    // At 6 the reading cancels exactly: 6 × 8 − 48 = 0.
    m.Reg(0xB4, 0x01) = 6;
    EXPECT_EQ(b.GetCpuCurrent(), 0.0);
    // Above 100 %: 90.
    m.Reg(0xB4, 0x01) = 22;
    // Register 4 at 1 shrinks the input current so far that CPU power exceeds input power.
    m.Reg(0xB4, 0x04) = 1;
    EXPECT_EQ(b.GetEfficiency(), 90.0);
    EXPECT_EQ(b.GetEfficiencyText(), "90.0 %");
    // No input power: 0, not a division by zero.
    m.Reg(0xB4, 0x03) = 0;
    EXPECT_EQ(b.GetEfficiency(), 0.0);

    // Rail ADC channels 32-34 read 20, 30, 40.
    EXPECT_EQ(b.ReadRailAdc(32), 20.0);
    // ReadRailAdc returns the raw count, while the ADC text shows the count times 8, so 30 gives
    // 240.00.
    EXPECT_EQ(b.GetRailAdcText(33), "240.00");
    // Each rail current has its own offset and divisor. Channels 32, 33 and 34 are weighed at 3.3
    // V, 5 V and 12 V for the power texts, and the current text sums all three rails.
    const double i32 = 20 * 8 / 54.214 + 1;
    const double i33 = 30 * 8 / 52.56959;
    const double i34 = (40 * 8 - 80.832) / 88.9467 + 1;
    EXPECT_EQ(b.GetRailPowerText(32), board::Format("%2.2f W", i32 * 3.3));
    EXPECT_EQ(b.GetRailCurrentText(), board::Format("%2.2f A", i32 + i33 + i34));
    EXPECT_EQ(b.GetTotalRailPowerText(), board::Format("%2.2f W", i32 * 3.3 + i33 * 5 + i34 * 12));
}

TEST(Rd890Boards, MonitorAndTemperatures)
{
    RsRdMachine m("QB5129_3");
    Mainboard& b = m.Main();
    m.SuperIo().Monitor(0x20) = 206;
    m.SuperIo().Monitor(0x23) = 120;
    m.SuperIo().Monitor(0x24) = 136;
    // 3.3 V reads 0.016 V per count (206 gives 3.296), and 5 V reads about 0.042 V per count (120
    // gives 5.045).
    EXPECT_EQ(board::Format("%1.3f", b.GetMonitor3V3()), "3.296");
    EXPECT_EQ(board::Format("%1.3f", b.GetMonitor5V()), "5.045");
    EXPECT_EQ(board::Format("%1.3f", b.GetMonitor12V()), "11.968");
    const struct {
        int reading;
        int shown;
    } temperatures[] = {{69, 69}, {70, 35}, {71, 35}, {200, 100}, {255, 127}};
    for (const auto& t : temperatures) {
        m.SuperIo().Monitor(0x72) = static_cast<std::uint8_t>(t.reading);
        EXPECT_EQ(b.GetCpuTemperature(), t.shown) << t.reading;
    }
    RsRdMachine plain("QB5129");
    plain.SuperIo().Monitor(0x72) = 200;
    EXPECT_EQ(plain.Main().GetCpuTemperature(), 200);
    // With no fan count planted, System Fan2 reads 0 rpm.
    EXPECT_EQ(plain.Main().GetSystemFan2SpeedText(), "0 rpm");
}

TEST(Rd890Boards, PhasesAndLeds)
{
    RsRdMachine m("QB5129");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    // Mode 3 acts as mode 1: it writes 0x00 and reads back 1. Mode 0 writes 0x40 here where QB5133
    // writes 0x44, and a planted 0x44 still reads as mode 0.
    b.SetCpuPhaseMode(3);
    EXPECT_EQ(m.Reg(0x40, 0x19), 0x00);
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Reg(0x40, 0x19), 0x40);
    m.Reg(0x40, 0x19) = 0x44;
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    // The DDR switch reads 1 for "Auto".
    b.SetDdrPhaseMode(0);
    // Mode 0 sets bit 0x04 of Super I/O register 0x06/0x81 and reads back 0.
    EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0x81) & 0x04, 0x04);
    EXPECT_EQ(b.GetDdrPhaseMode(), 0);
    b.SetDdrPhaseMode(1);
    EXPECT_EQ(b.GetDdrPhaseMode(), 1);
    // The CPU LEDs and the phase count share GPIO 5.7.
    b.SetCpuPhaseLed(true);
    EXPECT_EQ(b.GetCpuPhaseCount(), 4);
    b.SetCpuPhaseLed(false);
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    b.SetDdrPhaseLed(true);
    EXPECT_EQ(b.GetDdrPhaseLed(), 1);
    // Power-saving mode 0: phases and the DDR switch "Disable".
    b.SetPowerSavingMode(0);
    // After ApplyPowerSavingMode the phase byte holds 0x00 and the DDR mode reads 1.
    b.ApplyPowerSavingMode();
    EXPECT_EQ(m.Reg(0x40, 0x19), 0x00);
    EXPECT_EQ(b.GetDdrPhaseMode(), 1);

    RsRdMachine v3("QB5129_3");
    Mainboard& b3 = v3.Main();
    // On QB5129_3 the DDR mode text is empty, the DDR mode and LED calls write nothing, and the
    // LED reads 0. Power-saving mode 0 still clears the CPU phase byte.
    EXPECT_EQ(b3.GetDdrPhaseModeText(0), "");
    v3.Machine().GetTrace().Clear();
    b3.SetDdrPhaseMode(1);
    b3.SetDdrPhaseLed(true);
    EXPECT_EQ(v3.Writes(), 0u);
    EXPECT_EQ(b3.GetDdrPhaseLed(), 0);
    b3.SetPowerSavingMode(0);
    b3.ApplyPowerSavingMode();
    EXPECT_EQ(v3.Reg(0x40, 0x19), 0x00);
}

TEST(Rd890Boards, BaseClockRecordedLess190)
{
    for (const char* boardClass : {"QB5129", "QB5129_3"}) {
        RsRdMachine m(boardClass);
        Mainboard& b = m.Main();
        b.SetBaseClock(230);
        EXPECT_EQ(b.GetBaseClock(), 230) << boardClass;
        // The stored value is the clock less 190, so 230 gives 40. The CMOS checksum at 0x3E still
        // matches the sum over 0x40 to 0xFF after the write.
        EXPECT_EQ(b.GetBiosItem(224), 40) << boardClass;
        const sim::CmosImage cmos = m.parts.cmos->Bytes();
        EXPECT_EQ(sim::StoredChecksum(cmos, 0x3E), sim::CmosSum(cmos, 0x40, 0xFF)) << boardClass;
    }
}
