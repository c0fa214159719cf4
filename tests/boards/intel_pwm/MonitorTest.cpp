/*
 * Checks the digital-PWM boards' monitoring figures against simulated chips. These cover Super I/O
 * voltages, temperatures and fan speeds, power-monitor current, voltage and power, MOSFET
 * temperatures, rail ADC texts, efficiency and power-saving figures, and energy totals. Efficiency
 * and saving take values from the board's random generator, which tests replace through Inject
 * with fixed draws. Energy totals follow a clock supplied through SetEnergyClock. Several tests
 * fix the CPU phase mode first because the efficiency band and the saving curve follow the phase
 * count, and trace totals show whether a call touched hardware at all.
 */
#include "PwmFixture.h"

using pwm_test::PwmMachine;

namespace {

// Fixes the CPU phase count that GetEfficiency's band follows: four fixed phases.
void FourFixedPhases(intel_pwm::DigitalPwmBoard& board)
{
    // An ASSERT inside a void helper returns only from the helper; the failure is still recorded
    // for the test.
    board.SetCpuPhaseMode(4);
    ASSERT_EQ(board.GetCpuPhaseCount(), 4);
}

}  // namespace

TEST(DigitalPwmMonitor, SuperIoReadingsAndFans)
{
    PwmMachine m("QB5136");
    // Speed is 1,500,000 / count: 1500 gives 1000 rpm and 750 gives 2000 rpm. The all-ones 12-bit
    // count 0x0FFF shows 0 rpm.
    m.parts.superIo->SetFanCount(0, 1500);  // 1000 rpm
    m.parts.superIo->SetFanCount(1, 750);
    m.parts.superIo->SetFanCount(2, 0x0FFF);
    EXPECT_FLOAT_EQ(m.Board().GetMonitorVcore(), 1.2f);
    EXPECT_FLOAT_EQ(m.Board().GetMonitor3V3(), 3.296f);
    // The 5 V and 12 V figures scale their raw readings by divider ratios 247/47 and 220/20.
    EXPECT_FLOAT_EQ(m.Board().GetMonitor5V(), static_cast<float>(0.952 * 247 / 47));
    EXPECT_FLOAT_EQ(m.Board().GetMonitor12V(), static_cast<float>(1.088 * 220 / 20));
    EXPECT_EQ(m.Board().GetCpuTemperature(), 40);
    EXPECT_EQ(m.Board().GetSystemTemperature(), 35);
    EXPECT_EQ(m.Board().GetTemperature3(), 0);
    EXPECT_EQ(m.Board().GetCpuFanSpeedText(), "1000 rpm");
    EXPECT_EQ(m.Board().GetSystemFan1SpeedText(), "2000 rpm");
    EXPECT_EQ(m.Board().GetSystemFan2SpeedText(), "0 rpm");
    EXPECT_EQ(m.Board().GetSystemFan3SpeedText(), "1000 rpm");
    EXPECT_EQ(m.Board().GetSystemFan4SpeedText(), "1500 rpm");

    // The other boards' differences.
    PwmMachine p55("QB5114");
    // On QB5114, Vcore register 0x21 reads 8 mV a step, so 140 gives 1.12 V; a temperature reading
    // of 5 shows as -5.
    p55.parts.superIo->Monitor(0x21) = 140;
    p55.parts.superIo->Monitor(0x74) = 5;
    EXPECT_FLOAT_EQ(p55.Board().GetMonitorVcore(), 1.12f);
    EXPECT_EQ(p55.Board().GetCpuTemperature(), -5);
    EXPECT_EQ(p55.Board().GetSystemFan3Speed(), 0);
    EXPECT_EQ(p55.Board().GetSystemFan4SpeedText(), "0 rpm");
    // QB5116 and QB5112 have no third or fourth system fan text and no MOSFET temperature.
    for (const char* cls : {"QB5116", "QB5112"}) {
        PwmMachine m2(cls);
        EXPECT_EQ(m2.Board().GetSystemFan3Speed(), 0) << cls;
        EXPECT_EQ(m2.Board().GetSystemFan3SpeedText(), "") << cls;
        EXPECT_EQ(m2.Board().GetSystemFan4SpeedText(), "") << cls;
        EXPECT_EQ(m2.Board().GetMosfetTemperature(0), 0) << cls;
    }
}

// With the fixture's power-monitor defaults, CPU power is 32 A × 1.2 V = 38.4 W and input power is
// 12 V × 3.5 A = 42 W.
TEST(DigitalPwmMonitor, PowerMonitorWorkedNumbers)
{
    PwmMachine m("QB5136");
    EXPECT_DOUBLE_EQ(m.Board().GetCpuCurrent(), 32.0);
    EXPECT_DOUBLE_EQ(m.Board().GetCpuVoltage(), 1.2);
    EXPECT_NEAR(m.Board().GetCpuPower(), 38.4, 1e-9);
    EXPECT_EQ(m.Board().GetCpuPowerText(), "38.400 W");
    EXPECT_DOUBLE_EQ(m.Board().GetInputVoltage(), 12.0);
    EXPECT_DOUBLE_EQ(m.Board().GetInputCurrent(), 3.5);
    EXPECT_NEAR(m.Board().GetInputPower(), 42.0, 1e-9);
}

TEST(DigitalPwmMonitor, MosfetTemperatures)
{
    struct Case {
        const char* cls;
        std::uint8_t port1Strap;  // QB5113's version
        std::uint8_t reading;
        int expected;
    };
    // The QB5136 rows show the same reading mapping to very different temperatures: 0 gives 60,
    // 100 gives 135 and 200 gives -28. On QB5113 the port-1 strap changes the mapping, so 20 gives
    // 68 or 77.
    const std::vector<Case> cases = {
        {"QB5136", 1, 100, 135}, {"QB5136", 1, 200, -28}, {"QB5136", 1, 0, 60}, {"QB5114", 1, 100, 135},
        {"QB5113", 0, 20, 68},   {"QB5113", 1, 20, 77},   {"QB5113", 0, 0x80, 50}, {"QB5113", 1, 0x80, 48},
        {"QB5113", 0, 0, 51},    {"QB5113", 1, 0, 60},
    };
    for (const Case& c : cases) {
        // Strap 1 is set inside the constructor's callback, before the test reads anything from
        // the board.
        PwmMachine m(c.cls, "", [&c](sim::Machine&, sim::DigitalPwmMachine& parts) {
            parts.superIo->SetStrap(1, c.port1Strap);
        });
        m.parts.powerMonitor->Reg(0x14) = c.reading;
        EXPECT_EQ(m.Board().GetMosfetTemperature(3), c.expected) << c.cls << " " << int(c.reading);
    }
}

TEST(DigitalPwmMonitor, RailTexts)
{
    PwmMachine m("QB5136");
    // Worked total on QB5136: 22.78 + 22.83 + 109.02 = 154.63 W, the sum of the three rail powers.
    m.parts.railAdc->Load({40, 30, 100}, 0x20);
    EXPECT_EQ(m.Board().GetRailAdcText(32), "320.00");
    EXPECT_EQ(m.Board().GetRailPowerText(32), "22.78 W");
    EXPECT_EQ(m.Board().GetRailPowerText(33), "22.83 W");
    EXPECT_EQ(m.Board().GetRailPowerText(34), "109.02 W");
    EXPECT_EQ(m.Board().GetRailCurrentText(), "20.55 A");
    EXPECT_EQ(m.Board().GetTotalRailPowerText(), "154.63 W");
    // Zeroing one rail's register makes that rail's power text 0.00 W.
    m.parts.railAdc->Reg(33) = 0;
    EXPECT_EQ(m.Board().GetRailPowerText(33), "0.00 W");

    // QB5116 and QB5112 read 0.00 on the rail ADC, yet still show a nonzero current and total.
    for (const char* cls : {"QB5116", "QB5112"}) {
        PwmMachine zero(cls);
        EXPECT_EQ(zero.Board().GetRailAdcText(32), "0.00") << cls;
        EXPECT_EQ(zero.Board().GetRailPowerText(34), "0.00 W") << cls;
        EXPECT_EQ(zero.Board().GetRailCurrentText(), "1.09 A") << cls;
        EXPECT_EQ(zero.Board().GetTotalRailPowerText(), "4.39 W") << cls;
    }
}

// Efficiency e is CPU power over input power × 100. At 38.4 W, 3.4 A at 12 V (40.8 W) gives e =
// 94.1, and 4.0 A (48 W) gives e = 80. The injected draw then picks a point within the band row
// chosen by e and the phase count.
TEST(DigitalPwmMonitor, EfficiencyBandsDrawFromTheBoardsGenerator)
{
    struct Case {
        std::uint8_t inputCurrent;  // power-monitor register 0x04: 0.1 A a step at 12 V
        int draw;
        double expected;
    };
    // CPU power 38.4 W: 3.4 A in gives 94.1 % (band 93.0 + 2.0 x draw), 4.0 A in gives 80 % (91.5 + 2.0 x draw).
    const std::vector<Case> cases = {{34, 0, 93.0}, {34, 32767, 95.0}, {40, 0, 91.5}, {40, 32767, 93.5}};
    for (const Case& c : cases) {
        PwmMachine m("QB5136");
        FourFixedPhases(m.Board());
        m.parts.powerMonitor->Reg(0x04) = c.inputCurrent;
        // Inject replaces the generator, so every draw returns the case's value.
        m.Board().Random().Inject([&c] { return c.draw; });
        EXPECT_NEAR(m.Board().GetEfficiency(), c.expected, 1e-9) << int(c.inputCurrent) << " " << c.draw;
    }
    // Without input power there is no efficiency, and nothing is drawn.
    PwmMachine m("QB5136");
    FourFixedPhases(m.Board());
    m.parts.powerMonitor->Reg(0x04) = 0;
    int draws = 0;
    m.Board().Random().Inject([&draws] { return ++draws; });
    // With input current 0, GetEfficiency returns 0 before drawing, so the counter must stay 0.
    EXPECT_EQ(m.Board().GetEfficiency(), 0.0);
    EXPECT_EQ(m.Board().GetEfficiencyText(), "0.0 %");
    EXPECT_EQ(draws, 0);
    // The unseeded generator gives the classic sequence's first figure.
    PwmMachine seeded("QB5136");
    FourFixedPhases(seeded.Board());
    EXPECT_NEAR(seeded.Board().GetEfficiency(), 91.5 + 41 * 2.0 / 32767, 1e-9);
}

// Every row of the band table: with e >= 92 the figure is b + c x draw / 32767,
// below it d + a x draw / 32767; the row follows the stored phase count.
TEST(DigitalPwmMonitor, EveryEfficiencyBandRow)
{
    struct Band {
        int phases;
        double c, b, a, d;
    };
    const Band bands[] = {
        {1, 1, 93.5, 3, 89.5},     {2, 1.4, 93.3, 3, 90},     {3, 1.4, 93.3, 2, 91},   {4, 2, 93, 2, 91.5},
        {5, 2.4, 92.8, 2, 91.5},   {6, 0.6, 94.7, 1, 92.5},   {7, 0.6, 94.7, 1.4, 92.8}, {8, 1, 94.5, 1, 93.5},
    };
    for (const Band& band : bands) {
        // Input current 3.4 A (e 94.1 %) or 4.0 A (e 80 %) at 38.4 W of CPU power.
        for (const std::uint8_t inputCurrent : {34, 40}) {
            for (const int draw : {0, 32767}) {
                PwmMachine m("QB5136");
                m.Board().SetCpuPhaseMode(band.phases);
                ASSERT_EQ(m.Board().GetCpuPhaseCount(), band.phases);
                m.parts.powerMonitor->Reg(0x04) = inputCurrent;
                m.Board().Random().Inject([draw] { return draw; });
                // The 3.4 A case has e ≥ 92 and uses columns b and c; the 4.0 A case has e below
                // 92 and uses d and a.
                const double expected = inputCurrent == 34 ? band.b + band.c * draw / 32767.0
                                                           : band.d + band.a * draw / 32767.0;
                EXPECT_NEAR(m.Board().GetEfficiency(), expected, 1e-9)
                    << band.phases << " phases, " << int(inputCurrent) << " x 0.1 A in, draw " << draw;
            }
        }
    }
}

// Saving is the band efficiency minus a reference-curve entry chosen from the CPU current. The
// register reads 8/15 A a step, so 188 is 100.27 A. Input is fixed at 105, that is 10.5 A at 12 V.
TEST(DigitalPwmMonitor, PowerSavingAgainstTheReferenceCurve)
{
    struct Case {
        std::uint8_t cpuCurrent;  // 0x01: 8/15 A a step
        int draw;
        double expected;
    };
    // 12 V at 10.5 A in; at 1.2 V the CPU side is 95 % or so: the band gives 93.0 at draw 0.
    const std::vector<Case> cases = {
        {188, 0, 93.0 - 91.11524},  // 100.27 A: entry 90
        {187, 0, 93.0 - 90.8292},   // 99.73 A: entry 99
    };
    for (const Case& c : cases) {
        PwmMachine m("QB5136");
        FourFixedPhases(m.Board());
        m.parts.powerMonitor->Reg(0x01) = c.cpuCurrent;
        m.parts.powerMonitor->Reg(0x04) = 105;
        m.Board().Random().Inject([&c] { return c.draw; });
        EXPECT_NEAR(m.Board().GetPowerSavingPercent(), c.expected, 1e-9) << int(c.cpuCurrent);
    }
    // Below the curve: 2 %, 1 % or 0 % by chance.
    for (const auto& [draw, saving] : std::vector<std::pair<int, double>>{{0, 2.0}, {10, 2.0}, {11, 1.0}, {15, 0.0}}) {
        PwmMachine m("QB5136");
        FourFixedPhases(m.Board());  // 32 A, 80 %: below entry 32
        int call = 0;
        // Only the first draw is pinned to 0; later draws return the case's value, which decides
        // between 2, 1 and 0 %.
        m.Board().Random().Inject([&call, draw = draw] { return call++ == 0 ? 0 : draw; });
        EXPECT_EQ(m.Board().GetPowerSavingPercent(), saving) << draw;
    }
    // Eight fixed phases: no saving, and no reading.
    PwmMachine m("QB5136");
    // At eight fixed phases, saving is 0 without any port request, as the cleared trace shows.
    m.Board().SetCpuPhaseMode(8);
    m.Trace().Clear();
    EXPECT_EQ(m.Board().GetPowerSavingPercent(), 0.0);
    EXPECT_EQ(m.Trace().Total(), 0u);
    EXPECT_EQ(m.Board().GetPowerSavingText(), "0.0 %");
}

TEST(DigitalPwmMonitor, NoSavingFromTheFullPowerPhaseSettingUp)
{
    // The highest fixed CPU phase setting that is still measured against the curve.
    const std::vector<std::pair<const char*, int>> cases = {
        {"QB5136", 7}, {"QB5114", 7}, {"QB5113", 7}, {"QB5116", 5}, {"QB5112", 5}};
    // The same machine is reused for both modes, with the trace cleared before each call. The last
    // measured mode must touch hardware; the next mode must not, and must give 0.
    for (const auto& [cls, lastMeasured] : cases) {
        PwmMachine m(cls);
        for (int mode : {lastMeasured, lastMeasured + 1}) {
            m.Board().SetCpuPhaseMode(mode);
            m.Trace().Clear();
            const double saving = m.Board().GetPowerSavingPercent();
            EXPECT_EQ(m.Trace().Total() > 0, mode == lastMeasured) << cls << " phases " << mode;
            if (mode > lastMeasured) {
                EXPECT_EQ(saving, 0.0) << cls;
            }
        }
    }
}

TEST(DigitalPwmMonitor, SuperIoPowerMeter)
{
    struct CurrentCase {
        std::uint8_t phases;
        std::uint8_t reading;  // 8 mV a step
        double amperes;
    };
    // QB5116 and QB5112 compute current as (reading × 8 mV − offset) / slope, with both chosen by
    // the active phase count. For example, 4 phases at reading 40 give (0.32 − 0.135) / 0.0188 ≈
    // 9.84 A. Rows whose reading falls below the offset, such as 2 phases at 13 (0.104 V < 0.118
    // V), give 0.
    const std::vector<CurrentCase> currents = {
        {2, 40, (0.32 - 0.118) / 0.018}, {3, 40, (0.32 - 0.12) / 0.0185}, {4, 40, (0.32 - 0.135) / 0.0188},
        {5, 40, (0.32 - 0.15) / 0.018},  {6, 40, (0.32 - 0.16) / 0.0178},
        {8, 40, (0.32 - 0.112) / 0.017}, {0, 14, 0.0},  {2, 13, 0.0},  {4, 45, (0.36 - 0.135) / 0.0188},
    };
    for (const char* cls : {"QB5116", "QB5112"}) {
        for (const CurrentCase& c : currents) {
            PwmMachine m(cls);
            m.parts.pwm->SetActivePhases(c.phases);
            m.parts.superIo->Monitor(0x25) = c.reading;
            EXPECT_NEAR(m.Board().GetCpuCurrent(), c.amperes, 1e-9) << cls << " " << int(c.phases);
        }
    }
    PwmMachine h57("QB5116");
    h57.parts.superIo->Monitor(0x26) = 125;
    // Input current is (reading × 8 mV − 0.05) / 0.0107 × 0.1 + 0.454, so 125 gives about 9.33 A.
    // At reading 0 the slope used is 0.0105, not 0.0107.
    EXPECT_NEAR(h57.Board().GetInputCurrent(), (1.0 - 0.05) / 0.0107 * 0.1 + 0.454, 1e-9);
    EXPECT_NEAR(h57.Board().GetInputCurrent(), 9.33, 0.005);
    h57.parts.superIo->Monitor(0x26) = 0;
    EXPECT_NEAR(h57.Board().GetInputCurrent(), -0.05 / 0.0105 * 0.1 + 0.454, 1e-9);
    EXPECT_DOUBLE_EQ(h57.Board().GetCpuVoltage(), 1.2);

    PwmMachine p55("QB5112");
    p55.parts.superIo->Monitor(0x26) = 100;
    p55.parts.superIo->Monitor(0x24) = 125;
    // QB5112 also reads input voltage from the Super I/O and reports 11.0 V here.
    EXPECT_NEAR(p55.Board().GetInputCurrent(), 7.3097, 5e-5);
    EXPECT_DOUBLE_EQ(p55.Board().GetInputVoltage(), 11.0);
}

TEST(DigitalPwmMonitor, SuperIoEfficiencyIsCappedAndSavingUsesTheLongCurve)
{
    // At eight active phases, reading 227 gives (1.816 − 0.112) / 0.017 ≈ 100.2 A. CPU power then
    // exceeds input power, so efficiency is capped at 92.5.
    PwmMachine m("QB5116");
    m.parts.pwm->SetActivePhases(8);
    // 0.1 V a step above 0.112 V makes the current (reading x 8 mV - 0.112) / 0.017.
    m.parts.superIo->Monitor(0x25) = 227;  // 100.2 A
    const double cpu = m.Board().GetCpuPower();
    const double in = m.Board().GetInputPower();
    ASSERT_GT(cpu, in);
    EXPECT_EQ(m.Board().GetEfficiency(), 92.5);
    m.Board().SetCpuPhaseMode(0);  // automatic: the controller keeps its eight phases
    // These boards use the 110-entry curve, so saving looks up entries beyond 99. Phase mode 6
    // lies past their last measured mode, 5, and gives 0.
    EXPECT_NEAR(m.Board().GetPowerSavingPercent(), 92.5 - 89.9293, 1e-9);  // entry 100
    m.parts.superIo->Monitor(0x25) = 238;                                   // 105.4 A
    EXPECT_NEAR(m.Board().GetPowerSavingPercent(), 92.5 - 90.3817, 1e-9);  // entry 90
    m.Board().SetCpuPhaseMode(6);
    EXPECT_EQ(m.Board().GetPowerSavingPercent(), 0.0);

    // Below the cap the figure is the measured one.
    m.parts.superIo->Monitor(0x25) = 40;
    // Below the cap, efficiency is exactly the measured ratio.
    const double e = m.Board().GetCpuPower() / m.Board().GetInputPower() * 100;
    EXPECT_NEAR(m.Board().GetEfficiency(), e, 1e-9);
}

TEST(DigitalPwmMonitor, QB5112Version0HasNoPowerMeter)
{
    // Version 0.1 of QB5112 reports no power meter: every figure is 0 and no port request is made.
    PwmMachine m("QB5112", "0.1");
    m.Board().SetCpuPhaseMode(0);
    m.Trace().Clear();
    EXPECT_EQ(m.Board().GetCpuCurrent(), 0.0);
    EXPECT_EQ(m.Board().GetCpuVoltage(), 0.0);
    EXPECT_EQ(m.Board().GetInputVoltage(), 0.0);
    EXPECT_EQ(m.Board().GetInputCurrent(), 0.0);
    EXPECT_EQ(m.Board().GetEfficiency(), 0.0);
    EXPECT_EQ(m.Board().GetPowerSavingPercent(), 0.0);
    EXPECT_EQ(m.Board().GetEfficiencyText(), "0.0 %");
    EXPECT_EQ(m.Trace().Total(), 0u);
}

TEST(DigitalPwmMonitor, InitPowerMonitor)
{
    // InitPowerMonitor writes register 0x1C only when it finds 0x10 there, and then writes 0xFE.
    // On QB5116 it makes no request at all.
    PwmMachine m("QB5136");
    m.Board().InitPowerMonitor();
    EXPECT_TRUE(m.parts.powerMonitor->Writes().empty());
    m.parts.powerMonitor->Reg(0x1C) = 0x10;
    m.Board().InitPowerMonitor();
    EXPECT_EQ(m.parts.powerMonitor->Writes(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0x1C, 0xFE}}));
    PwmMachine h57("QB5116");
    h57.Board().InitPowerMonitor();
    EXPECT_EQ(h57.Trace().Total(), 0u);
}

TEST(DigitalPwmMonitor, EfficiencyCurves)
{
    // QB5136's curve has 100 entries, with flat runs at both ends (entries 0–2 and 96–99). QB5116
    // and QB5112 use a 110-entry curve.
    PwmMachine ref("QB5136");
    const std::vector<double>& curve = ref.Board().EfficiencyCurve();
    ASSERT_EQ(curve.size(), 100u);
    EXPECT_EQ(curve[0], 64.07571);
    EXPECT_EQ(curve[2], 64.07571);
    EXPECT_EQ(curve[3], 77.3359);
    EXPECT_EQ(curve[95], 90.96551);
    EXPECT_EQ(curve[96], 90.8292);
    EXPECT_EQ(curve[99], 90.8292);
    for (const char* cls : {"QB5116", "QB5112"}) {
        PwmMachine m(cls);
        ASSERT_EQ(m.Board().EfficiencyCurve().size(), 110u) << cls;
        EXPECT_EQ(m.Board().EfficiencyCurve()[0], 23.1113) << cls;
        EXPECT_EQ(m.Board().EfficiencyCurve()[109], 89.6775) << cls;
    }
}

// Each sample adds its watts × seconds since the previous sample of the same series / 3600.
// Consumption: 60 W × 90 s = 1.5 Wh, then 120 W × 30 s = 1.0 Wh. Saving has its own series: 6 W ×
// 90 s = 0.15 Wh.
TEST(DigitalPwmMonitor, EnergyTotals)
{
    // Watts sampled at uneven intervals become watt-hours: 60 W for 90 s,
    // then 120 W for 30 s is 1.5 + 1.0 Wh; a clock that does not advance adds nothing.
    PwmMachine m("QB5116");
    std::uint64_t nowMicros = 5000000;
    // The injected clock returns microseconds, so the test can advance time exactly between
    // samples.
    m.Board().SetEnergyClock([&nowMicros] { return nowMicros; });
    EXPECT_EQ(m.Board().GetTotalPowerSaving(), 0.0);
    m.Board().AddPowerConsumption(60.0);
    m.Board().AddPowerSaving(6.0);
    EXPECT_EQ(m.Board().GetTotalPowerConsumption(), 0.0);  // the first sample only starts the count
    nowMicros += 90000000;
    m.Board().AddPowerConsumption(60.0);
    m.Board().AddPowerSaving(6.0);
    m.Board().AddPowerSaving(6.0);  // no time has passed
    nowMicros += 30000000;
    m.Board().AddPowerConsumption(120.0);
    EXPECT_DOUBLE_EQ(m.Board().GetTotalPowerConsumption(), 2.5);
    EXPECT_DOUBLE_EQ(m.Board().GetTotalPowerSaving(), 0.15);
}
