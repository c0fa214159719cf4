/*
 * Drives a simulated QB5104 machine through its Mainboard and X58Board interfaces and checks where
 * it differs from QB5134, the other X58 board. Each test builds its own X58Machine and sets raw
 * registers of the simulated chips through accessors such as Dac, Pwm and the parts members. It
 * then calls board methods and compares the values, texts and traced bus requests they produce.
 * Steps within one test share a machine, so their order matters: the DDR VREF shift, for instance,
 * comes from the last DRAM voltage read. Voltages are integers in units of 10 µV, so 120000 shows
 * as "1.200 V".
 */
#include <map>
#include <vector>

#include "board/BoardText.h"
#include "boards/intel_core2_x58/X58Fixture.h"
#include "sim/identity/BoardIdentity.h"

// QB5104 end to end on its machine: what sets it apart from QB5134.
namespace x58_test {
namespace {

using pch_test::AllBefore;
using pch_test::CountOf;
using pch_test::IsCmosWrite;
using pch_test::IsSmbusWrite;

// The start of one SMBus transaction (the host's control port).
bool IsSmbusStart(const sim::Request& r)
{
    return r.kind == sim::RequestKind::PortWrite && r.address == 0x402;
}

TEST(QB5104Frame, TextsVersionSwitchAndProfiles)
{
    X58Machine m("QB5104");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 5104);
    const std::map<int, const char*> texts = {
        {0, "INTEL"},          {2, "X58"},           {3, "INTEL"},         {4, "ICH10R"},        {5, "Fintek"},
        {6, "F71889ED"},       {8, "Base Clock"},    {9, "CPU VCore"},     {10, "QPI"},          {11, "CPU PLL"},
        {12, "ICH Voltage"},   {13, "DRAM Voltage"}, {14, "DDR VREF"},     {17, "DDR VREF CA_A"}, {18, "DDR VREF CA_B"},
        {19, "DDR VREF CA_C"}, {21, "CPU Fan"},      {22, "System Fan1"},  {23, "System Fan2"},  {26, "CPU"},
        {30, "1"},             {31, "1"},            {32, "1"},            {34, "CPU"},          {35, "System"}};
    // Runs from -1 to 38 so that unlisted indices and indices past either end must return an empty
    // string. Unlike QB5134, this board has no texts 24, 25 or 27 to 29, and text 12 names the ICH
    // rather than the IOH.
    for (int i = -1; i <= 38; ++i) {
        const auto it = texts.find(i);
        EXPECT_EQ(b.GetInfoString(i), it == texts.end() ? "" : it->second) << i;
    }
    EXPECT_EQ(b.GetBoardVersion(), 1);
    EXPECT_FALSE(b.HasOCWispSwitch());
    EXPECT_FALSE(b.IsOCWispSwitchReady());
    // On QB5134 the same 0x01 makes the button report off; this board has no switch and does not.
    m.parts.wispSwitch->Set(0x01);
    EXPECT_FALSE(b.IsOCWispButtonOff());
    // Both lookups return 0 here, whereas QB5134 maps the same BIOS values to options 16 and 79.
    EXPECT_EQ(b.GetIndexOfBiosValue(59, 0x40), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(62, 0x50), 0);
    // The 12 V reading takes Super I/O register 0x25 at 8 mV a count and scales it by 220/20. A
    // count of 150 would give 1.2 V times 11, which is 13.2 V.
    EXPECT_EQ(b.GetMonitor12V(), static_cast<float>(m.SuperIo().Monitor(0x25) * 8 / 1000.0 * 220 / 20));
    EXPECT_EQ(b.GetCpuClock(), 2660);

    // The mask is filled but reported as no profile support.
    EXPECT_FALSE(b.FillProfileMask());
    // The mask can be read despite the false return; only the listed indices are checked.
    const auto& mask = m.Board().ProfileMask();
    const std::map<int, int> expected = {{15, 0x00}, {16, 0xFF}, {45, 0xFF}, {46, 0x00}, {54, 0x00}, {55, 0xFF},
                                         {61, 0xFF}, {62, 0x00}, {63, 0x00}, {64, 0xFF}, {84, 0xFF}, {85, 0x00},
                                         {86, 0xFF}, {91, 0xFF}, {92, 0x00}, {97, 0x00}, {98, 0xFF}, {117, 0xFF},
                                         {118, 0x00}, {119, 0xFF}, {125, 0xFF}, {126, 0x00}, {127, 0xFF},
                                         {135, 0xFF}, {136, 0x00}, {137, 0x00}, {138, 0xFF}, {141, 0xFF},
                                         {142, 0x00}, {143, 0x00}, {144, 0xFF}, {197, 0xFF}, {198, 0x01},
                                         {199, 0x00}, {201, 0x00}, {202, 0xC0}, {203, 0x00}, {223, 0x00},
                                         {224, 0xFF}, {226, 0xFF}, {227, 0x00}, {255, 0x00}};
    for (const auto& [index, value] : expected) EXPECT_EQ(mask[static_cast<std::size_t>(index)], value) << index;

    // A machine built with version string "5.1" reports 5 from both the stored and the detected
    // version, while the default machine reports 1.
    X58Machine v5("QB5104", "5.1");
    EXPECT_EQ(v5.Main().GetBoardVersion(), 5);
    EXPECT_EQ(v5.Main().DetectBoardVersion(), 5);
}

TEST(QB5104Items, ListsReadsAndVrefShift)
{
    X58Machine m("QB5104");
    intel_x58::X58Board& b = m.Board();
    pch_test::ItemOps items = m.Items();
    // Item 0 has 193 offset options and items 5 and 6 have none. Item 4 ends at 157 because its
    // DRAM list holds 30 + 128 options; QB5134 stops at 100.
    const int maxima[11] = {192, 79, 79, 79, 157, 0, 0, 79, 79, 79, 79};
    for (int item = 0; item <= 10; ++item) EXPECT_EQ(items.MaxIndex(item), maxima[item]) << item;

    struct Run {
        int count, code, codeStep, value, valueStep;
    };
    // Each run adds count (value, code) pairs, stepping value and code from their starts. For
    // example, {16, 208, -1, 88000, 2000} gives codes 208 down to 193 for 0.880 V to 1.180 V.
    auto build = [](std::initializer_list<Run> runs) {
        std::vector<std::pair<int, int>> list;
        for (const Run& r : runs)
            for (int k = 0; k < r.count; ++k) list.push_back({r.value + k * r.valueStep, r.code + k * r.codeStep});
        return list;
    };
    std::vector<std::pair<int, int>> dram = build({{30, 158, -1, 120000, 1000}});
    // The upper DRAM codes 0 to 127 spread values from 150000 to 270000 using integer division, so
    // code 1 reads 150944 and code 10 reads 159448.
    for (int c = 0; c <= 127; ++c) dram.push_back({150000 + c * 120000 / 127, c});
    const std::pair<int, std::vector<std::pair<int, int>>> lists[] = {
        {1, build({{16, 208, -1, 88000, 2000}, {1, 0, 0, 120000, 0}, {63, 129, 1, 121000, 1000}})},
        {2, build({{16, 80, -1, 100000, 5000}, {64, 0, 1, 180000, 1000}})},
        {3, build({{16, 80, -1, 70000, 5000}, {64, 0, 1, 150000, 1000}})},
        {4, dram},
        {7, build({{64, 63, -1, 43500, 500}, {16, 65, 1, 77500, 2500}})},
    };
    for (const auto& [item, list] : lists) {
        const intel_pch::OptionTable& table = b.ItemList(item);
        ASSERT_EQ(table.Count(), static_cast<int>(list.size())) << item;
        for (std::size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(table.values[k], list[k].first) << item << " option " << k;
            EXPECT_EQ(table.codes[k], list[k].second) << item << " option " << k;
        }
    }
    // Entry 0 pads the array. Items 1 to 3 default to option 16, the first option of their rising
    // run (code 0; for item 1 that is 1.200 V). Item 4 defaults to option 30, which is code 0 at
    // 1.500 V.
    const int defaults[] = {-1, 16, 16, 16, 30};
    for (int item = 1; item <= 4; ++item) EXPECT_EQ(items.DefaultIndex(item), defaults[item]) << item;
    EXPECT_EQ(m.Main().GetDefaultIndexByLabel(17), 63);
    EXPECT_EQ(items.OptionText(1, 16), "1.200 V");
    // Option 80 is one past item 1's last option, so it has no text.
    EXPECT_EQ(items.OptionText(1, 80), "");

    // Item 1 reads 0x40 as code 0, which is option 16 at 1.200 V.
    m.Dac(0x68, 0x01) = 0x40;
    EXPECT_EQ(items.Read(1), 120000);
    EXPECT_EQ(items.CurrentIndex(1), 16);
    m.Dac(0x24, 0x01) = 0x40;
    // Item 3's list has no code 0x40, so the read falls back to option 0.
    EXPECT_EQ(items.CurrentText(3), "0.700 V") << "item 3 takes 0x40 as read";
    EXPECT_EQ(items.CurrentIndex(3), 0);

    // Item 10 shows the VREF shift alone, and the shift is 0 before any DRAM read.
    EXPECT_EQ(items.CurrentText(10), "0.000 V");
    m.Dac(0x50, 0x01) = 10;
    // Code 10 reads 159448, and the shift is half its distance from 150000: (159448 - 150000) / 2
    // = 4724. Item 7's option 63 moves from 75000 to 79724 ("0.797 V"), and item 10 shows 4724 by
    // itself.
    EXPECT_EQ(items.Read(4), 159448);
    EXPECT_EQ(b.VrefShift(), 4724);
    EXPECT_EQ(items.OptionText(7, 63), "0.797 V");
    EXPECT_EQ(items.CurrentText(10), "0.047 V");
    // Code 158 is DRAM option 0 at 120000, giving a shift of (120000 - 150000) / 2 = -15000. The
    // CurrentIndex call is there only to make the read that updates it.
    m.Dac(0x50, 0x01) = 158;
    items.CurrentIndex(4);
    EXPECT_EQ(b.VrefShift(), -15000);
    EXPECT_EQ(items.CurrentIndex(10), 0);

    m.Trace().Clear();
    // Item 10 has no chip, so setting it sends nothing over SMBus.
    items.Set(10, 5);
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsSmbusWrite), 0u);
    // Option 79 is the last of item 1's third run, code 129 + 62 = 191 (0xBF), and option 0 of
    // item 3 is code 80 (0x50). Neither write records a CMOS setting.
    items.Set(1, 79);
    EXPECT_EQ(m.Dac(0x68, 0x01), 0xBF);
    items.Set(3, 0);
    EXPECT_EQ(m.Dac(0x24, 0x01), 0x50);
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u);
}

TEST(QB5104Items, CoreVoltageOffsetAndItsGuards)
{
    struct Case {
        int index;  // option of 1.300, 1.100, 1.200 V
        std::uint8_t code;
    };
    // Item 0's values are 90000 + 625 × index, so these indices mean 1.300, 1.100 and 1.200 V.
    // Against the 1.200 V VID that is +10000, -10000 and 0, which is 16 steps of 625 with 0x80 set
    // for a rise: 144, 16 and 0.
    for (const Case& c : {Case{64, 144}, Case{32, 16}, Case{48, 0}}) {
        X58Machine m("QB5104");
        m.parts.pwm->SetVidCode(0x42);  // 1.200 V
        // 0x77 is preset so that a missing write shows up.
        m.Pwm(0x09) = 0x77;
        m.Items().Set(0, c.index);
        // Every offset register from 0x09 to 0x10 receives the same code.
        for (std::uint8_t reg = 0x09; reg <= 0x10; ++reg) EXPECT_EQ(m.Pwm(reg), c.code) << c.index;
        EXPECT_EQ(m.Main().GetBiosItem(54), c.index) << "setting 54 of the X58 layout";
    }
    // 2.100 V is beyond the controller's reach from 1.200 V; an Extreme
    // Edition CPU takes no offset at all.
    {
        X58Machine m("QB5104");
        m.parts.pwm->SetVidCode(0x42);
        m.Pwm(0x09) = 0x77;
        // Index 192 is 210000, which is +90000 or 144 steps of 625 from the VID. Register 0x09
        // keeps its preset value and no CMOS setting is written.
        m.Items().Set(0, 192);
        EXPECT_EQ(m.Pwm(0x09), 0x77);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u);
    }
    {
        // The setup hook replaces the stock i7 920 brand string with an X 980 one before the board
        // reads the CPU identity.
        X58Machine m("QB5104", "", [](sim::Machine& machine) {
            sim::CpuIdentity cpu = sim::cpus::CoreI7_920();
            cpu.brand = "Intel(R) Core(TM) i7 CPU X 980 @ 3.33GHz";
            sim::SetCpuIdentity(machine, cpu);
        });
        m.parts.pwm->SetVidCode(0x42);
        m.Items().Set(0, 64);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsSmbusWrite), 0u);
        EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u);
    }
}

TEST(QB5104Items, Windows)
{
    X58Machine m("QB5104");
    Mainboard& b = m.Main();
    EXPECT_FALSE(b.IsNotRecommended(88, 1));
    EXPECT_TRUE(b.IsNotRecommended(89, 1));
    // Kinds 6 and 16 flag indices 0 to 51 and 75 to 79, and kind 12 flags none of them.
    for (int n = 0; n <= 79; ++n) {
        const bool flagged = n <= 51 || n >= 75;
        EXPECT_EQ(b.IsNotRecommended(n, 6), flagged) << n;
        EXPECT_EQ(b.IsNotRecommended(n, 16), flagged) << n;
        EXPECT_FALSE(b.IsNotRecommended(n, 12)) << n;
    }
    // Each pair of neighbouring indices straddles a limit, in item values. QPI index 6 is 100000
    // and index 7 is 102000. PLL index 36 is 200000. DRAM index 61 is 179291 and index 62 is
    // 180236.
    struct Case {
        int index, kind;
        bool flagged;
    };
    // QPI 1.000/1.400 V, PLL 1.500/2.000 V, ICH 1.300/1.700 V, DRAM 1.300/1.800 V, ends excluded.
    for (const Case& c : {Case{6, 2, true}, Case{7, 2, false}, Case{35, 10, false}, Case{36, 10, true},
                          Case{10, 3, true}, Case{11, 14, false}, Case{35, 3, false}, Case{36, 14, true},
                          Case{12, 4, true}, Case{13, 11, false}, Case{35, 4, false}, Case{36, 11, true},
                          Case{10, 5, true}, Case{11, 5, false}, Case{62, 5, true}, Case{61, 5, false}})
        EXPECT_EQ(b.IsNotRecommended(c.index, c.kind), c.flagged) << c.index << " " << c.kind;
}

TEST(QB5104Controls, PhasesLedMosfetsAndMeter)
{
    X58Machine m("QB5104");
    Mainboard& b = m.Main();
    ASSERT_EQ(b.IsCpuPhaseAuto(), 1) << "register 0x17 at 0x80";
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    struct LoadCase {
        std::uint8_t load;
        int phases;
    };
    // Each load is compared with the thresholds that SetCpuPhaseMode(0) writes below: 44, 38, 30,
    // 24, 19, 14, 7 and 3. The first threshold met from the top gives 8 phases minus its position,
    // so 43 meets 38 for 7 phases and 14 meets 14 for 3.
    for (const LoadCase& c : {LoadCase{44, 8}, LoadCase{43, 7}, LoadCase{30, 6}, LoadCase{14, 3}, LoadCase{7, 2}}) {
        m.Pwm(0x19) = c.load;
        EXPECT_EQ(b.GetCpuPhaseCount(), c.phases) << int(c.load);
    }
    // At a load of 6 the count comes from the injected random source as 5 + draw % 3. Draws 0, 1,
    // 2, 3 and 32767 therefore give 5, 6, 7, 5 and 6.
    m.Pwm(0x19) = 6;
    for (int draw : {0, 1, 2, 3, 32767}) {
        m.Board().Random().Inject([draw] { return draw; });
        EXPECT_EQ(b.GetCpuPhaseCount(), 5 + draw % 3) << draw;
    }
    m.Board().Random().Inject({});

    m.Trace().Clear();
    // Mode 3 clears both threshold banks and sets 0x17 to 0x20, which IsCpuPhaseAuto reads as 0.
    b.SetCpuPhaseMode(3);
    for (std::uint8_t reg = 0x01; reg <= 0x08; ++reg) EXPECT_EQ(m.Pwm(reg), 0);
    for (std::uint8_t reg = 0x13; reg <= 0x16; ++reg) EXPECT_EQ(m.Pwm(reg), 0);
    EXPECT_EQ(m.Pwm(0x17), 0x20);
    EXPECT_EQ(b.IsCpuPhaseAuto(), 0);
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");
    struct FixedCase {
        std::uint8_t reg;
        int phases;
        const char* text;
        int mode;
    };
    // In the fixed mode, register 0x1C drives the count, its text and the mode. 0x16 yields text
    // and mode 6 yet 8 phases, and 0x00 yields 1 phase.
    for (const FixedCase& c : {FixedCase{0x00, 1, "0", 0}, FixedCase{0x0C, 8, "12", 12}, FixedCase{0x16, 8, "6", 6}}) {
        m.Pwm(0x1C) = c.reg;
        EXPECT_EQ(b.GetCpuPhaseCount(), c.phases) << int(c.reg);
        EXPECT_EQ(b.GetCpuPhaseCountText(), c.text) << int(c.reg);
        EXPECT_EQ(b.GetCpuPhaseMode(), c.mode) << int(c.reg);
    }
    // Back in auto mode, 0x00 holds 3, the eight thresholds and four control bytes are written,
    // and 0x17 returns to 0x80.
    b.SetCpuPhaseMode(0);
    EXPECT_EQ(m.Pwm(0x00), 3);
    const std::uint8_t thresholds[] = {44, 38, 30, 24, 19, 14, 7, 3};
    for (std::uint8_t k = 0; k < 8; ++k) EXPECT_EQ(m.Pwm(static_cast<std::uint8_t>(0x01 + k)), thresholds[k]);
    const std::uint8_t control[] = {7, 101, 67, 33};
    for (std::uint8_t k = 0; k < 4; ++k) EXPECT_EQ(m.Pwm(static_cast<std::uint8_t>(0x13 + k)), control[k]);
    EXPECT_EQ(m.Pwm(0x17), 0x80);

    // The CPU LED is register 0x11 of the chip at 0x30; the DDR LED is GPIO bank 3, register 1,
    // bit 4.
    b.SetCpuPhaseLed(true);
    EXPECT_EQ(m.Dac(0x30, 0x11), 1);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    b.SetCpuPhaseLed(false);
    EXPECT_EQ(b.GetCpuPhaseLed(), 0);
    b.SetDdrPhaseLed(true);
    EXPECT_EQ(m.GpioReg(3, 1, 4), 1);

    struct MosfetCase {
        std::uint8_t raw;
        int celsius;
    };
    // Raw 127 and 128 sit on either side of a jump (151 down to 48), and 255 reads below zero. The
    // conversion is therefore not one straight line across the byte.
    for (const MosfetCase& c : {MosfetCase{0, 60}, MosfetCase{127, 151}, MosfetCase{128, 48}, MosfetCase{255, -107}}) {
        m.parts.powerMonitor->Reg(0x13) = c.raw;
        EXPECT_EQ(b.GetMosfetTemperature(2), c.celsius) << int(c.raw);
    }
    // InitPowerMonitor writes 0xFE to register 0x1C when the register holds something else. A
    // second call finds 0xFE already there.
    m.parts.powerMonitor->Reg(0x1C) = 0x00;
    b.InitPowerMonitor();
    EXPECT_EQ(m.parts.powerMonitor->Reg(0x1C), 0xFE);
    m.Trace().Clear();
    b.InitPowerMonitor();
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsSmbusStart), 1u) << "already 0xFE: the read alone";

    sim::PowerMonitorDevice& pm = *m.parts.powerMonitor;
    // Worked example: the CPU current is 800 × 0.2 × 8 / 30 / 0.8 = 53.33 A. The input is 9.6 V at
    // 720 × 0.43 / 20 / 1.72 = 9.0 A, so 86.4 W goes in. 53.33 A at 1.344 V is 71.68 W, about 83
    // %.
    pm.Reg(0x01) = 100;
    pm.Reg(0x03) = 200;
    pm.Reg(0x04) = 90;
    EXPECT_DOUBLE_EQ(b.GetCpuCurrent(), (100 * 8) * 0.2 * 8 / 30 / 0.8);
    EXPECT_DOUBLE_EQ(b.GetInputVoltage(), 200 * 0.008 * 6);
    EXPECT_DOUBLE_EQ(b.GetInputCurrent(), (90 * 8) * 0.43 / 20 / 1.72);
    // The CPU voltage register measures the controller's 1.350 V behind the
    // load's 3 mV drop: 168 counts of 8 mV.
    const double efficiency = (100 * 8) * 0.2 * 8 / 30 / 0.8 * (168 * 0.008) / (200 * 0.008 * 6 * ((90 * 8) * 0.43 / 20 / 1.72)) * 100;
    ASSERT_LT(efficiency, 100);
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), efficiency);
    pm.Reg(0x04) = 0;
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), 90.0) << "CPU power over no input power";
    pm.Reg(0x01) = 0;
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), 0.0) << "0 over 0";

    // Register 0x20 is set as on QB5134, where 40 gives about 6.90 A on the 3.3 V rail; the texts
    // here do not follow it.
    m.parts.railAdc->Reg(0x20) = 40;
    EXPECT_EQ(b.GetRailCurrentText(), "1.09 A") << "no rail ADC on this board";
    EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W");
    EXPECT_EQ(b.GetRailPowerText(34), "0.00 W");
    EXPECT_EQ(b.GetFanLevelText(2), "100 %");
}

// Both X58 boards power on with the advanced DRAM configuration (BIOS item 36)
// at Auto, which the X58 BIOS codes 1 (Manual 2; 0 is no value of it): the
// memory-timing page shows Auto, and writing Auto back changes nothing.
TEST(QB5104Frame, PowerOnDramConfigurationIsAutoAsX58CodesIt)
{
    // SCOPED_TRACE labels any failure with the board name, since both boards run the same checks.
    for (const char* boardClass : {"QB5104", "QB5134"}) {
        SCOPED_TRACE(boardClass);
        X58Machine m(boardClass);
        EXPECT_EQ(m.Main().GetBiosItem(36), 1);
        EXPECT_FALSE(DramConfigManual(m.Main()));
        EXPECT_EQ(DramConfigBiosValue(m.Main(), false), 1);
        EXPECT_EQ(DramConfigBiosValue(m.Main(), true), 2);
    }
}

}  // namespace
}  // namespace x58_test
