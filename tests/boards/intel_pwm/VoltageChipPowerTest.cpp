/*
 * Tests the power, clock, monitor, fan, phase and LED functions of intel_pwm::DigitalPwmBoard on
 * each board class by driving the simulated parts directly: MSRs, power-monitor and controller
 * registers, Super I/O straps, monitor channels and fan counts, the rail ADC and the LED
 * controller. Where the board uses chance or the clock, the tests inject them through
 * Random().Inject and SetEnergyClock so figures are exact. Each test builds a PwmMachine per
 * class, and trace counts show which calls stay off the hardware.
 */
#include <cmath>

#include "VoltageChipFixture.h"

using chip_test::PwmMachine;
using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

namespace {

// Power-monitor registers 1-4: CPU current, CPU voltage, input voltage, input current.
void Meter(PwmMachine& m, std::uint8_t current, std::uint8_t volts, std::uint8_t inVolts, std::uint8_t inCurrent)
{
    // Load writes the four bytes to consecutive registers from 0x01, so the argument order matches
    // registers 1 to 4.
    m.parts.powerMonitor->Load({current, volts, inVolts, inCurrent}, 0x01);
}

}  // namespace

TEST(VoltageChipPower, RatioAndBaseClock)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        const bool eist = std::string(cls) != "QB5110";
        // 0x1A0 is IA32_MISC_ENABLE and 0x198/0x199 are IA32_PERF_STATUS and IA32_PERF_CTL; both
        // ratios start at 20.
        m.Machine().SetMsr(0x1A0, 0x00000089);
        m.Machine().SetMsr(0x198, 20);
        m.Machine().SetMsr(0x199, 20);
        EXPECT_FLOAT_EQ(m.Board().GetCpuRatio(), 20.0f) << cls;
        m.Board().SetCpuRatio(22);
        std::uint64_t misc = 0;
        m.Machine().PeekMsr(0x1A0, misc);
        // Setting the ratio also sets bit 16 of IA32_MISC_ENABLE, Enhanced SpeedStep enable, on
        // every class but QB5110, which keeps 0x89.
        EXPECT_EQ(misc, eist ? 0x00010089u : 0x00000089u) << cls;
        std::uint64_t control = 0;
        m.Machine().PeekMsr(0x199, control);
        EXPECT_EQ(control, 22u) << cls;
        m.Machine().SetMsr(0x199, 20);  // the processor went back to 20: the ratio set still shows
        EXPECT_FLOAT_EQ(m.Board().GetCpuRatio(), 22.0f) << cls;

        m.Board().SetBaseClock(160);
        // A base clock of 160 is stored as 60 in setting 5.
        EXPECT_EQ(m.Setting(5), 60) << cls;
        EXPECT_EQ(m.Board().GetBaseClock(), 160) << cls;
        // CPU clock is base clock times the ratio: 160 × 22 = 3520.
        EXPECT_EQ(m.Board().GetCpuClock(), 160 * 22) << cls;
    }
}

TEST(VoltageChipPower, MosfetTemperatureCurveByBoardAndVersion)
{
    // (byte, version-1 curve, QB5110 version-0 curve)
    const int points[][3] = {{0, 60, 51}, {20, 77, 68}, {127, 151, 141}, {128, 48, 50}, {255, -107, -119}};
    // version 0 expects the third column, any other version the second; the expected curve drops
    // between bytes 127 and 128.
    for (const chip_test::Variant& v : chip_test::Variants()) {
        PwmMachine m(v.cls, v.versionText);
        for (const auto& p : points) {
            // Chips 0 and 9 read registers 0x11 and 0x1A; both must follow the same curve.
            for (int chip : {0, 9}) {
                m.parts.powerMonitor->Reg(static_cast<std::uint8_t>(0x11 + chip)) = static_cast<std::uint8_t>(p[0]);
                EXPECT_EQ(m.Board().GetMosfetTemperature(chip), v.version == 0 ? p[2] : p[1])
                    << v.cls << " " << v.versionText << " byte " << p[0];
            }
        }
    }
}

TEST(VoltageChipPower, MonitorReadings)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        m.parts.superIo->Monitor(0x21) = 140;  // Vcore is channel 0x21 on these boards
        m.parts.superIo->Monitor(0x25) = 100;
        m.parts.superIo->Monitor(0x24) = 136;
        m.parts.superIo->Monitor(0x23) = 125;
        // Vcore scales the channel by 0.008 V: 140 × 0.008 = 1.12 V.
        EXPECT_FLOAT_EQ(m.Board().GetMonitorVcore(), 1.12f) << cls;
        EXPECT_FLOAT_EQ(m.Board().GetMonitor12V(), 11.968f) << cls;
        EXPECT_NEAR(m.Board().GetMonitor5V(), 5.2553f, 1e-4) << cls;
        EXPECT_EQ(m.Board().GetCpuTemperature(), 40) << cls;
        EXPECT_EQ(m.Board().GetSystemTemperature(), 35) << cls;
        EXPECT_EQ(m.Board().GetTemperature3(), 0) << cls;

        // Super I/O fans: only the exact pair 0x0F, 0xFF means stopped; a count of 0 reads 0 rpm.
        const std::pair<std::uint16_t, const char*> superIo[] = {{0x0FFF, "0 rpm"}, {0x0F00, "390 rpm"}, {0, "0 rpm"},
                                                                 {1500, "1000 rpm"}};
        // Super I/O counts give 1,500,000 / count with the fraction dropped: 1500 is 1000 rpm and
        // 0x0F00 (3840) is 390 rpm.
        for (const auto& [count, text] : superIo) {
            m.parts.superIo->SetFanCount(1, count);
            EXPECT_EQ(m.Board().GetSystemFan1SpeedText(), text) << cls << " count " << count;
        }
        // The fan controller: a high byte 0x0F, a low byte 0xFF or a zero pair mean stopped.
        const std::pair<std::array<std::uint8_t, 2>, int> controller[] = {
            {{0x0F, 0x00}, 0}, {{0x12, 0xFF}, 0}, {{0x00, 0x00}, 0}, {{0x00, 0x64}, 15000}};
        // The controller's two bytes form the count high then low on the same scale: 0x0064 is
        // 100, so 1,500,000 / 100 = 15000 rpm.
        for (const auto& [pair, rpm] : controller) {
            m.parts.fanController->Load({pair[0], pair[1]}, 0x18);
            EXPECT_EQ(m.Board().GetSystemFan4Speed(), rpm) << cls;
            EXPECT_EQ(m.Board().GetSystemFan4SpeedText(), std::to_string(rpm) + " rpm") << cls;
        }
        EXPECT_EQ(m.Board().GetSystemFan3SpeedText(), "1000 rpm") << cls;
    }
}

TEST(VoltageChipPower, RailTexts)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        // Registers 0x20-0x23 become 0, 0, 0, 7; channels 32-34 read 0x20-0x22 and show zero
        // power.
        m.parts.railAdc->Load({0, 0, 0, 7}, 0x20);
        EXPECT_EQ(m.Board().GetRailCurrentText(), "1.09 A") << cls;
        for (int channel : {32, 33, 34}) EXPECT_EQ(m.Board().GetRailPowerText(channel), "0.00 W") << cls;
        EXPECT_EQ(m.Board().GetTotalRailPowerText(), "4.39 W") << cls;
        // A channel that is no rail shows its reading as it stands.
        EXPECT_EQ(m.Board().GetRailPowerText(35), "7.00 W") << cls;
        m.parts.railAdc->Reg(0x23) = 0;
        EXPECT_EQ(m.Board().GetRailPowerText(35), "0.00 W") << cls;
        // A raw 100 in register 0x20 shows as 800.00, eight times the byte.
        m.parts.railAdc->Reg(0x20) = 100;
        EXPECT_EQ(m.Board().GetRailAdcText(32), "800.00") << cls;
    }
}

TEST(VoltageChipPower, PowerMeterAndEfficiencyBands)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        Meter(m, 0, 150, 250, 0);
        EXPECT_DOUBLE_EQ(m.Board().GetCpuVoltage(), 1.2) << cls;
        // Register 2 scales by 0.008 V (150 to 1.2 V) and register 3 by 0.048 V (250 to 12.0 V).
        EXPECT_DOUBLE_EQ(m.Board().GetInputVoltage(), 12.0) << cls;
        Meter(m, 0, 0, 0, 0);
        // All-zero readings give zero power rather than failing.
        EXPECT_EQ(m.Board().GetCpuPowerText(), "0.000 W") << cls;

        // Eight fixed phases; measured 95.3 % (40 A at 1.144 V of 48 W) and 80 % (32 A at 1.2 V).
        m.Board().SetCpuPhaseMode(8);
        // Phase mode and the controller's active count must both say 8 for the banded figures.
        m.parts.pwm->SetActivePhases(8);
        ASSERT_EQ(m.Board().GetCpuPhaseCount(), 8) << cls;
        struct Band {
            std::uint8_t current;
            std::uint8_t volts;
            int draw;
            double figure;
        };
        // Each measured figure maps to a band one point wide and the injected draw picks its end,
        // 0 the lower and 32767 the upper: 95.3 % gives 94.5-95.5 and 80 % gives 93.5-94.5.
        for (const Band& b : {Band{75, 143, 0, 94.5}, Band{75, 143, 32767, 95.5}, Band{60, 150, 0, 93.5},
                              Band{60, 150, 32767, 94.5}}) {
            Meter(m, b.current, b.volts, 250, 40);
            m.Board().Random().Inject([&b] { return b.draw; });
            EXPECT_NEAR(m.Board().GetEfficiency(), b.figure, 1e-9) << cls << " draw " << b.draw;
        }
        // A meter that reads no input power gives no efficiency, and draws no figure for it.
        Meter(m, 0, 0, 0, 0);
        // Injecting 32767 means any drawn figure would show, so 0.0 proves none was drawn.
        m.Board().Random().Inject([] { return 32767; });
        EXPECT_EQ(m.Board().GetEfficiency(), 0.0) << cls;
        // Outside 1-8 phases the measured figure stands.
        Meter(m, 60, 150, 250, 40);
        m.Board().Random().Inject([] { return 0; });
        for (std::uint8_t count : {0, 9}) {
            m.parts.pwm->SetActivePhases(count);
            // The count is read again after SetActivePhases, ahead of asking for efficiency.
            m.Board().GetCpuPhaseCount();
            EXPECT_NEAR(m.Board().GetEfficiency(), 80.0, 1e-9) << cls << " phases " << int(count);
            EXPECT_EQ(m.Board().GetEfficiencyText(), "80.0 %") << cls;
        }
    }
}

TEST(VoltageChipPower, PowerSavingAgainstTheCurve)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        // Automatic phases with a load of 90: eight phases, and the setting (0) allows a saving.
        m.parts.pwm->SetLoad(90);
        ASSERT_EQ(m.Board().GetCpuPhaseCount(), 8) << cls;
        ASSERT_EQ(m.Board().PhaseMode(), 0) << cls;
        m.Board().Random().Inject([] { return 0; });  // lower band: 93.5 %
        struct Point {
            std::uint8_t current;  // register 1: raw x 8/15 A
            double curve;          // the curve entry that current selects
        };
        // Currents 188 and 255 share the top curve entry, 187 selects the next one down and 0 the
        // lowest; 188 × 8/15 ≈ 100.3 A.
        for (const Point& p : {Point{188, 91.11524}, Point{255, 91.11524}, Point{187, 90.8292}, Point{0, 64.07571}}) {
            Meter(m, p.current, 150, 250, 255);
            EXPECT_NEAR(m.Board().GetPowerSavingPercent(), 93.5 - p.curve, 1e-9) << cls << " " << int(p.current);
        }
        // Below the curve: 2, 1 or 0 by the draw, never a fraction.
        m.parts.pwm->Reg(0x13) = 0x44;
        m.parts.pwm->SetActivePhases(0);
        m.Board().GetCpuPhaseCount();  // no band: the measured 80 %
        Meter(m, 60, 150, 250, 40);
        // Draws 10 and 21 give what 0 and 1 give, and every saving is a whole number.
        for (const auto& [draw, saving] : std::vector<std::pair<int, double>>{{0, 2}, {1, 1}, {2, 0}, {9, 0}, {10, 2}, {21, 1}}) {
            m.Board().Random().Inject([draw = draw] { return draw; });
            EXPECT_EQ(m.Board().GetPowerSavingPercent(), saving) << cls << " draw " << draw;
        }
        // The text uses the still-injected draw of 21, giving 1.0 %.
        EXPECT_EQ(m.Board().GetPowerSavingText(), "1.0 %") << cls;
        // Eight fixed phases save nothing, and the meter is not read.
        m.Board().SetCpuPhaseMode(8);
        m.Trace().Clear();
        EXPECT_EQ(m.Board().GetPowerSavingPercent(), 0.0) << cls;
        EXPECT_EQ(m.Trace().Total(), 0u) << cls;
    }
}

TEST(VoltageChipPower, PowerSavingModes)
{
    struct Case {
        int mode;
        Writes pwm;
        std::uint8_t rails;  // LED/phase controller register 0x11 afterwards, from 0x14
        Writes vtt;          // writes to the CPU VTT register (0x6A register 1)
    };
    // Modes 1 and 2 write the eight phase thresholds to registers 1-8, then the automatic control
    // bytes 0x87, 0x65, 0x43, 0x21, whose sum is 336.
    const Writes automatic = {{1, 82},     {2, 72},     {3, 54},     {4, 46},     {5, 42},     {6, 31},
                              {7, 19},     {8, 11},     {0x13, 0x87}, {0x14, 0x65}, {0x15, 0x43}, {0x16, 0x21}};
    // 0x2A covers bits 1, 3 and 5, the mode bits of the PCH, VTT and DDR rails: mode 0 sets them
    // (0x14 | 0x2A = 0x3E), modes 1 and 2 clear them, mode 3 leaves 0x14. Mode 2 also steps CPU
    // VTT one option below its default, code 0x00 to 0x41.
    const std::vector<Case> cases = {
        {0, {{0x13, 0x88}, {0x14, 0x88}, {0x15, 0x88}, {0x16, 0x88}}, 0x3E, {{1, 0x00}}},
        {1, automatic, 0x14 & ~0x2A, {{1, 0x00}}},
        {2, automatic, 0x14 & ~0x2A, {{1, 0x41}}},
        {3, {}, 0x14, {}},
    };
    for (const char* cls : chip_test::kClasses) {
        for (const Case& c : cases) {
            PwmMachine m(cls);
            // Item1Step 8 is the default option, which the VTT expectations assume.
            ASSERT_EQ(m.Board().Item1Step(), 8) << cls;
            m.parts.leds->Reg(0x11) = 0x14;
            m.Board().SetPowerSavingMode(c.mode);
            EXPECT_EQ(m.Trace().Total(), 0u) << cls << ": storing the mode touches nothing";
            EXPECT_EQ(m.Board().GetPowerSavingMode(), c.mode);
            std::vector<bool> cursor;
            // The wait-cursor hook is static, so it is cleared right after; left set, later calls
            // would push into this case's vector after it is gone.
            intel_pwm::DigitalPwmBoard::SetWaitCursor([&cursor](bool busy) { cursor.push_back(busy); });
            m.Board().ApplyPowerSavingMode();
            intel_pwm::DigitalPwmBoard::SetWaitCursor({});
            // ApplyPowerSavingMode must show the cursor busy once, then clear it.
            EXPECT_EQ(cursor, (std::vector<bool>{true, false})) << cls << " mode " << c.mode;
            EXPECT_EQ(m.parts.pwm->Writes(), c.pwm) << cls << " mode " << c.mode;
            EXPECT_EQ(m.parts.leds->Reg(0x11), c.rails) << cls << " mode " << c.mode;
            EXPECT_EQ(m.parts.dacs.at(0x6A)->Writes(), c.vtt) << cls << " mode " << c.mode;
            if (c.mode < 3) {
                // Mode 0 leaves the CPU in eight fixed phases, modes 1 and 2 in automatic (0).
                EXPECT_EQ(m.Board().PhaseMode(), c.mode == 0 ? 8 : 0) << cls;
            }
        }
        // Starting at the first option, mode 2 stays on it.
        PwmMachine m(cls, "", [](sim::Machine&, sim::DigitalPwmMachine& parts) { parts.dacs.at(0x6A)->Reg(1) = 0x48; });
        ASSERT_EQ(m.Board().Item1Step(), 0) << cls;
        m.Board().SetPowerSavingMode(2);
        m.Board().ApplyPowerSavingMode();
        EXPECT_EQ(m.parts.dacs.at(0x6A)->Writes(), (Writes{{1, 0x48}})) << cls;
    }
}

TEST(VoltageChipPower, StoredModesLimitsAndTotals)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        // Fans 0 to 4 start at 1000; sets outside 0-4 are dropped and their gets read 0.
        for (int fan = 0; fan < 5; ++fan) EXPECT_EQ(m.Board().GetFanAlarmLimit(fan), 1000) << cls;
        m.Board().SetFanAlarmLimit(4, 700);
        m.Board().SetFanAlarmLimit(5, 700);
        m.Board().SetFanAlarmLimit(-1, 700);
        EXPECT_EQ(m.Board().GetFanAlarmLimit(4), 700) << cls;
        EXPECT_EQ(m.Board().GetFanAlarmLimit(5), 0) << cls;
        EXPECT_EQ(m.Board().GetFanAlarmLimit(-1), 0) << cls;
        m.Board().SetOCMode(3);
        EXPECT_EQ(m.Board().GetOCMode(), 3) << cls;
        std::uint64_t nowMicros = 0;
        m.Board().SetEnergyClock([&nowMicros] { return nowMicros; });
        m.Board().AddPowerSaving(1.5);
        m.Board().AddPowerConsumption(2.0);
        // Each add weighs its figure by the hours since the previous add: the first pair lands at
        // time 0 and counts nothing, the second counts 0.25 × 2 = 0.5 and 2.0 × 2 = 4.0.
        nowMicros += 7200000000;  // two hours
        m.Board().AddPowerSaving(0.25);
        m.Board().AddPowerConsumption(2.0);
        EXPECT_DOUBLE_EQ(m.Board().GetTotalPowerSaving(), 0.5) << cls;
        EXPECT_DOUBLE_EQ(m.Board().GetTotalPowerConsumption(), 4.0) << cls;
        // Modes, limits and totals are kept in the board object alone.
        EXPECT_EQ(m.Trace().Total(), 0u) << cls;
    }
}

TEST(VoltageChipPower, CpuPhases)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        // The loads below turn these thresholds into a count from 8 down to a floor of 2: 82 gives
        // 8, 81 gives 7, 31 gives 3 and anything lower 2.
        EXPECT_EQ(m.Board().PhaseThresholds(), (std::vector<std::uint8_t>{82, 72, 54, 46, 42, 31, 19, 11})) << cls;
        // Automatic is told by the sum 336 of the control bytes.
        const std::pair<std::array<std::uint8_t, 4>, int> controls[] = {
            {{0x87, 0x65, 0x43, 0x21}, 1}, {{0x54, 0x54, 0x54, 0x54}, 1}, {{0x55, 0x55, 0x55, 0x55}, 0}};
        // 0x54 × 4 = 336 counts as automatic while 0x55 × 4 = 340 does not.
        for (const auto& [bytes, automatic] : controls) {
            for (std::uint8_t i = 0; i < 4; ++i) m.parts.pwm->Reg(static_cast<std::uint8_t>(0x13 + i)) = bytes[i];
            EXPECT_EQ(m.Board().IsCpuPhaseAuto(), automatic) << cls << " " << int(bytes[0]);
        }
        m.Board().SetCpuPhaseMode(0);
        for (const auto& [load, phases] : std::vector<std::pair<int, int>>{
                 {82, 8}, {81, 7}, {72, 7}, {54, 6}, {46, 5}, {42, 4}, {31, 3}, {30, 2}, {0, 2}}) {
            m.parts.pwm->SetLoad(static_cast<std::uint8_t>(load));
            EXPECT_EQ(m.Board().GetCpuPhaseCount(), phases) << cls << " load " << load;
            EXPECT_EQ(m.Board().GetCpuPhaseMode(), 0) << cls;
        }
        m.parts.pwm->SetLoad(50);
        // At load 50 (at least 46) automatic runs five phases, which the mode-0 text shows.
        EXPECT_EQ(m.Board().GetCpuPhaseModeText(0), "Auto (5 Phase)") << cls;
        EXPECT_EQ(m.Board().GetCpuPhaseModeText(6), "6 Phase") << cls;

        const std::size_t before = m.parts.pwm->Writes().size();
        m.Board().SetCpuPhaseMode(3);
        // A fixed mode writes only the four control bytes, 0x33 for three phases as 0x88 is for
        // eight; registers 1 to 8 are not rewritten.
        EXPECT_EQ(Writes(m.parts.pwm->Writes().begin() + static_cast<std::ptrdiff_t>(before), m.parts.pwm->Writes().end()),
                  (Writes{{0x13, 0x33}, {0x14, 0x33}, {0x15, 0x33}, {0x16, 0x33}}))
            << cls << ": the thresholds stay";
        EXPECT_EQ(m.Board().PhaseMode(), 3) << cls;
        m.parts.pwm->SetActivePhases(0x35);
        // The raw active-phase byte 0x35 comes back unchanged from count and mode, while the text
        // shows 5.
        EXPECT_EQ(m.Board().GetCpuPhaseCount(), 0x35) << cls;
        EXPECT_EQ(m.Board().GetCpuPhaseMode(), 0x35) << cls;
        EXPECT_EQ(m.Board().GetCpuPhaseCountText(), "5") << cls;
    }
}

TEST(VoltageChipPower, RailPhasesLedsAndButton)
{
    using B = intel_pwm::DigitalPwmBoard;
    // setBit is the register 0x11 bit a nonzero mode sets; stateBit is the register 0x10 bit that
    // reads as two phases.
    struct Rail {
        void (B::*set)(int);
        int (B::*mode)();
        int (B::*state)();
        std::string (B::*text)(int);
        int setBit;
        int stateBit;
    };
    const Rail rails[] = {
        {&B::SetDdrPhaseMode, &B::GetDdrPhaseMode, &B::GetDdrPhaseState, &B::GetDdrPhaseModeText, 5, 4},
        {&B::SetPchPhaseMode, &B::GetPchPhaseMode, &B::GetPchPhaseState, &B::GetPchPhaseModeText, 1, 0},
        {&B::SetVttPhaseMode, &B::GetVttPhaseMode, &B::GetVttPhaseState, &B::GetVttPhaseModeText, 3, 2},
    };
    struct Led {
        void (B::*set)(bool);
        int (B::*get)();
        int bit;
        bool inverted;  // the get reports 1 = on
    };
    const Led leds[] = {
        {&B::SetCpuPhaseLed, &B::GetCpuPhaseLed, 3, false}, {&B::SetVttPhaseLed, &B::GetVttPhaseLed, 7, false},
        {&B::SetDdrPhaseLed, &B::GetDdrPhaseLed, 6, false}, {&B::SetPchPhaseLed, &B::GetPchPhaseLed, 5, false},
        {&B::SetSlotLed, &B::GetSlotLed, 1, true},          {&B::SetHdLed, &B::GetHdLed, 4, false},
        {&B::SetQuickpadSwitch, &B::GetQuickpadSwitch, 2, false},
    };
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        B& board = m.Board();
        for (const Rail& r : rails) {
            m.parts.leds->Reg(0x11) = 0x40;
            (board.*r.set)(7);
            // A nonzero mode, here 7, sets only the rail's bit and keeps the others, such as 0x40.
            EXPECT_EQ(m.parts.leds->Reg(0x11), 0x40 | (1 << r.setBit)) << cls << " bit " << r.setBit;
            (board.*r.set)(0);
            EXPECT_EQ(m.parts.leds->Reg(0x11), 0x40) << cls;
            for (bool two : {true, false}) {
                m.parts.leds->Reg(0x10) = static_cast<std::uint8_t>(two ? 1 << r.stateBit : ~(1 << r.stateBit));
                EXPECT_EQ((board.*r.mode)(), two ? 1 : 0) << cls;
                EXPECT_EQ((board.*r.state)(), two ? 1 : 0) << cls;
                // Mode text 0 follows the live state; text 1 is fixed.
                EXPECT_EQ((board.*r.text)(0), two ? "Auto (2 Phase)" : "Auto (1 Phase)") << cls;
                EXPECT_EQ((board.*r.text)(1), "2 Phase") << cls;
            }
        }
        for (const Led& l : leds) {
            // Both registers start as 0x0A with the LED's bit clear; the setters must change only
            // that bit in register 0x01.
            m.parts.leds->Reg(0x01) = m.parts.leds->Reg(0x00) = 0x0A & ~(1 << l.bit);
            // The slot LED is inverted: a clear bit reads as 1.
            EXPECT_EQ((board.*l.get)(), l.inverted ? 1 : 0) << cls << " bit " << l.bit;
            (board.*l.set)(true);
            EXPECT_EQ(m.parts.leds->Reg(0x01), (0x0A & ~(1 << l.bit)) | (1 << l.bit)) << cls << " bit " << l.bit;
            EXPECT_EQ((board.*l.get)(), l.inverted ? 0 : 1) << cls << " bit " << l.bit;
            (board.*l.set)(false);
            EXPECT_EQ(m.parts.leds->Reg(0x01), 0x0A & ~(1 << l.bit)) << cls << " bit " << l.bit;
        }
        // The CPU LED is on the controller here: the Super I/O GPIO pins are not written.
        m.Trace().Clear();
        board.SetCpuPhaseLed(true);
        // Any port write to 0x4E, the Super I/O configuration port, would mean the GPIO path ran.
        for (const sim::Request& r : m.Trace().Of(sim::RequestKind::PortWrite)) EXPECT_NE(r.address, 0x4Eu) << cls;
    }
}

TEST(VoltageChipPower, FanLevels)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        using B = intel_pwm::DigitalPwmBoard;
        void (B::*superIo[3])(int) = {&B::SetCpuFanLevel, &B::SetSystemFan1Level, &B::SetSystemFan2Level};
        int (B::*superIoDuty[3])() = {&B::GetCpuFanDuty, &B::GetSystemFan1Duty, &B::GetSystemFan2Duty};
        const std::uint8_t superIoRegs[3] = {0xA3, 0xB3, 0xC3};
        B& board = m.Board();
        for (int level = 0; level <= 2; ++level) {
            // Levels 0, 1 and 2 map to duty bytes 127, 191 and 255, the 50 %, 75 % and 100 % of
            // GetFanLevelText.
            const int duty = level == 0 ? 127 : level == 1 ? 191 : 255;
            for (int fan = 0; fan < 3; ++fan) {
                (board.*superIo[fan])(level);
                EXPECT_EQ(m.parts.superIo->Monitor(superIoRegs[fan]), duty) << cls << " fan " << fan;
                // The Super I/O fans' duty getter reports 1 only at full duty, while the
                // controller fans return the byte itself.
                EXPECT_EQ((board.*superIoDuty[fan])(), level == 2 ? 1 : 0) << cls << " fan " << fan;
            }
            board.SetSystemFan3Level(level);
            board.SetSystemFan4Level(level);
            EXPECT_EQ(m.parts.fanController->Reg(0x75), duty) << cls;
            EXPECT_EQ(m.parts.fanController->Reg(0x85), duty) << cls;
            EXPECT_EQ(board.GetSystemFan3Duty(), duty) << cls;
            EXPECT_EQ(board.GetSystemFan4Duty(), duty) << cls;
        }
        EXPECT_EQ(board.GetFanLevelText(0), "50 %");
        EXPECT_EQ(board.GetFanLevelText(1), "75 %");
        EXPECT_EQ(board.GetFanLevelText(2), "100 %");
        m.Trace().Clear();
        // Levels outside 0-2 are dropped without any request.
        for (int level : {-1, 3, 100}) {
            for (auto set : superIo) (board.*set)(level);
            board.SetSystemFan3Level(level);
            board.SetSystemFan4Level(level);
        }
        EXPECT_EQ(m.Trace().Total(), 0u) << cls;
    }
}
