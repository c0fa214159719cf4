/*
 * Exercises the QB5134 through its Mainboard interface on a simulated X58 machine. It covers board
 * texts, the CPU ratio and clocks from an MSR, the profile mask, and the PWM controller's VID,
 * offset and phase control. It also covers GPIO-driven rail phases and LEDs, the power monitor,
 * the rail ADC, and the Super I/O and fan controller readings. Each test builds its own machine,
 * writes raw register values into the simulated devices and checks what the board computes from
 * them. Traced requests are often counted to prove that a write did or did not happen. Faults,
 * debug sinks and random sources are installed for one step and removed afterwards, so later steps
 * see an ordinary machine.
 */
#include <map>

#include "board/BoardText.h"
#include "boards/intel_core2_x58/X58Fixture.h"
#include "boards/shared/BoardHooks.h"
#include "hw/bios/BiosSetupItems.h"

// QB5134 end to end on its machine: frame, PWM controller, phases, LEDs,
// power monitor, monitor and fans, and its adjustable items.
namespace x58_test {
namespace {

using pch_test::AllBefore;
using pch_test::CountOf;
using pch_test::IsCmosWrite;
using pch_test::IsSmbusWrite;

TEST(QB5134Frame, TextsRatioClocksAndSwitch)
{
    X58Machine m("QB5134");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetBoardId(), 5134);
    EXPECT_EQ(b.DetectBoardVersion(), 1);
    // Unlike QB5104, texts 24 and 25 name two more system fans, 27 to 29 name further rails, and
    // text 12 is the IOH.
    const std::map<int, const char*> texts = {
        {0, "INTEL"},          {2, "X58"},           {3, "INTEL"},         {4, "ICH10R"},        {5, "Fintek"},
        {6, "F71889ED"},       {8, "Base Clock"},    {9, "CPU VCore"},     {10, "QPI"},          {11, "CPU PLL"},
        {12, "IOH Voltage"},   {13, "DRAM Voltage"}, {14, "DDR VREF"},     {17, "DDR VREF CA_A"}, {18, "DDR VREF CA_B"},
        {19, "DDR VREF CA_C"}, {21, "CPU Fan"},      {22, "System Fan1"},  {23, "System Fan2"},  {24, "System Fan3"},
        {25, "System Fan4"},   {26, "CPU"},          {27, "DDR"},          {28, "QPI"},          {29, "IOH"},
        {30, "1"},             {31, "1"},            {32, "1"},            {34, "CPU"},          {35, "System"}};
    for (int i = -1; i <= 38; ++i) {
        const auto it = texts.find(i);
        EXPECT_EQ(b.GetInfoString(i), it == texts.end() ? "" : it->second) << i;
    }

    // MSR 0x199 holding 21 gives ratio 21, and at a 133 base clock that is 21 × 133 = 2793.
    m.Machine().SetMsr(0x199, 21);
    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 21.0f);
    EXPECT_EQ(b.GetBaseClock(), 133);
    EXPECT_EQ(b.GetCpuClock(), 2793);
    // A failing read of that MSR yields ratio 0 and clock 0. The faults are cleared afterwards so
    // later steps read normally.
    m.Machine().GetFaults().FailRange(sim::RequestKind::MsrRead, 0x199, 0x199);
    EXPECT_FLOAT_EQ(b.GetCpuRatio(), 0.0f);
    EXPECT_EQ(b.GetCpuClock(), 0);
    m.Machine().GetFaults().Clear();

    m.Trace().Clear();
    b.SetBaseClock(140);
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u) << "no BIOS setting for the base clock";
    EXPECT_EQ(b.GetBaseClock(), 140);
    // The ratio and EIST setters issue no MSR write on this board.
    b.SetCpuRatio(12);
    b.SetEist(false);
    EXPECT_EQ(CountOf(m.Trace().Requests(), [](const sim::Request& r) { return r.kind == sim::RequestKind::MsrWrite; }),
              0u);

    EXPECT_TRUE(b.HasOCWispSwitch());
    EXPECT_TRUE(b.IsOCWispSwitchReady()) << "the BIOS table holds setting 39";
    // 0x01 reports the button off; 0xFE does not.
    m.parts.wispSwitch->Set(0x01);
    EXPECT_TRUE(b.IsOCWispButtonOff());
    m.parts.wispSwitch->Set(0xFE);
    EXPECT_FALSE(b.IsOCWispButtonOff());
}

TEST(QB5134Frame, ProfileMask)
{
    X58Machine m("QB5134");
    // The record is a zeroed 708-byte buffer. Writing profile 6 before the mask is filled sends
    // nothing to CMOS.
    std::uint8_t record[708]{};
    m.Main().WriteBiosProfile(6, record);
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u) << "no profile before the mask is filled";
    ASSERT_TRUE(m.Main().FillProfileMask());
    // Every run of the mask, by its first and last index.
    const std::map<int, int> expected = {
        {0x00, 0x00}, {0x0F, 0x00}, {0x10, 0xFF}, {0x13, 0xFF}, {0x14, 0xCF}, {0x15, 0xFF}, {0x2D, 0xFF},
        {0x2E, 0x00}, {0x36, 0x00}, {0x37, 0xFF}, {0x3D, 0xFF}, {0x3E, 0x00}, {0x3F, 0x00}, {0x40, 0xFF},
        {0x51, 0xFF}, {0x52, 0x00}, {0x53, 0xFF}, {0x54, 0x00}, {0x55, 0xFF}, {0x57, 0xFF}, {0x58, 0x03},
        {0x59, 0xFF}, {0x5D, 0xFF}, {0x5E, 0x00}, {0x61, 0x00}, {0x62, 0xFF}, {0x66, 0xFF}, {0x67, 0x7F},
        {0x68, 0xFF}, {0x69, 0x00}, {0x6A, 0x00}, {0x6B, 0xFF}, {0x7D, 0xFF}, {0x7E, 0x00}, {0x7F, 0xFF},
        {0x87, 0xFF}, {0x88, 0x00}, {0x89, 0x00}, {0x8A, 0xFF}, {0x8D, 0xFF}, {0x8E, 0x00}, {0x8F, 0x00},
        {0x90, 0xFF}, {0x9E, 0xFF}, {0x9F, 0x00}, {0xA0, 0xFF}, {0xC3, 0xFF}, {0xC4, 0x7F}, {0xC5, 0x00},
        {0xDF, 0x00}, {0xE0, 0xFF}, {0xE2, 0xFF}, {0xE3, 0x00}, {0xE4, 0x01}, {0xE5, 0x00}, {0xFF, 0x00}};
    const auto& mask = m.Board().ProfileMask();
    for (const auto& [index, value] : expected) EXPECT_EQ(mask[static_cast<std::size_t>(index)], value) << index;
    // Counting the 0xFF bytes across the whole mask proves there are none outside the listed runs.
    // For example, 0x10 to 0x13 holds 4 and 0xA0 to 0xC3 holds 36, for a total of 155.
    int ones = 0;
    for (std::uint8_t byte : mask) ones += byte == 0xFF ? 1 : 0;
    EXPECT_EQ(ones, 4 + 25 + 7 + 18 + 1 + 3 + 5 + 5 + 1 + 19 + 9 + 4 + 15 + 36 + 3) << "bytes of 0xFF";
}

TEST(QB5134Pwm, VidOffsetAndDisplayOffset)
{
    X58Machine m("QB5134");
    std::vector<std::string> lines;
    // The sink collects one line per VID read, so five reads leave five lines. It is removed
    // before the checks because it captures the local vector.
    boards::SetDebugSink([&](const std::string& line) { lines.push_back(line); });
    struct VidCase {
        std::uint8_t code;
        int vid;
    };
    // Each code after 0x02 lowers the VID by 625 from 160000, so 0xB2 is 160000 - 176 × 625 =
    // 50000. 0xB3 and 0xFF read 0.
    for (const VidCase& c : {VidCase{0x02, 160000}, VidCase{0x03, 159375}, VidCase{0xB2, 50000},
                             VidCase{0xB3, 0}, VidCase{0xFF, 0}}) {
        m.Pwm(0x1B) = c.code;
        EXPECT_EQ(m.Main().GetCpuVid(), c.vid) << int(c.code);
    }
    boards::SetDebugSink({});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "CPU VID => 160000\n");
    // Register 0x09 holds the offset in steps of 625: 9 steps is -5625, and 0x80 set (0x89) makes
    // it +5625.
    m.Pwm(0x09) = 0x09;
    EXPECT_EQ(m.Main().GetVcoreOffset(), -5625);
    m.Pwm(0x09) = 0x89;
    EXPECT_EQ(m.Main().GetVcoreOffset(), 5625);
    EXPECT_EQ(m.Main().GetVcoreCorrection(), 0);
    EXPECT_EQ(m.Main().GetVcoreDisplayOffset(), 0);
    // Strap 2 at 0 brings in a 10000 display offset, while the correction stays 0.
    m.SuperIo().SetStrap(2, 0x00);
    EXPECT_EQ(m.Main().GetVcoreDisplayOffset(), 10000);
}

TEST(QB5134Pwm, PhaseModeAndCount)
{
    X58Machine m("QB5134");
    Mainboard& b = m.Main();
    struct AutoCase {
        std::uint8_t r[4];
        int autoMode;
    };
    // The stored control bytes and an altered variant both read as auto. All zeros reads as fixed,
    // and the mode is 1 minus the auto flag.
    for (const AutoCase& c : {AutoCase{{0x87, 0x65, 0x43, 0x21}, 1}, AutoCase{{0x88, 0x64, 0x43, 0x21}, 1},
                              AutoCase{{0, 0, 0, 0}, 0}}) {
        for (int k = 0; k < 4; ++k) m.Pwm(static_cast<std::uint8_t>(0x13 + k)) = c.r[k];
        EXPECT_EQ(b.IsCpuPhaseAuto(), c.autoMode);
        EXPECT_EQ(b.GetCpuPhaseMode(), 1 - c.autoMode);
    }
    b.SetCpuPhaseMode(0);
    ASSERT_EQ(b.IsCpuPhaseAuto(), 1);
    struct LoadCase {
        std::uint8_t load;
        int phases;
    };
    // Loads are compared with the thresholds written below (0x52, 0x42, 0x3F, 0x39, 0x31, 0x2C,
    // 0x1F, 0x0F). 0x51 meets 0x42 for 7 phases and 0x2C meets itself for 3. Anything under 0x2C,
    // including 0x10 and 0x00, reads 2. The board's PhaseCount holds the same number afterwards.
    for (const LoadCase& c : {LoadCase{0x52, 8}, LoadCase{0x51, 7}, LoadCase{0x42, 7}, LoadCase{0x3F, 6},
                              LoadCase{0x39, 5}, LoadCase{0x31, 4}, LoadCase{0x2C, 3}, LoadCase{0x1F, 2},
                              LoadCase{0x10, 2}, LoadCase{0x00, 2}}) {
        m.Pwm(0x19) = c.load;
        EXPECT_EQ(b.GetCpuPhaseCount(), c.phases) << int(c.load);
        EXPECT_EQ(m.Board().PhaseCount(), c.phases);
    }

    m.Trace().Clear();
    // Mode 3 writes over SMBus and clears both banks but leaves the offset register 0x09 alone.
    // Register 0x1C then gives 1, 6 or 8 phases for 0x00, 0x06 or 0x0C.
    b.SetCpuPhaseMode(3);
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsSmbusWrite) > 0, true);
    for (std::uint8_t reg = 0x01; reg <= 0x08; ++reg) EXPECT_EQ(m.Pwm(reg), 0) << int(reg);
    for (std::uint8_t reg = 0x13; reg <= 0x16; ++reg) EXPECT_EQ(m.Pwm(reg), 0) << int(reg);
    EXPECT_EQ(m.Pwm(0x09), 0) << "the offset registers untouched";
    struct FixedCase {
        std::uint8_t reg;
        int phases;
    };
    for (const FixedCase& c : {FixedCase{0x00, 1}, FixedCase{0x06, 6}, FixedCase{0x0C, 8}}) {
        m.Pwm(0x1C) = c.reg;
        EXPECT_EQ(b.GetCpuPhaseCount(), c.phases) << int(c.reg);
    }
    // Returning to auto writes back the thresholds and control bytes. Unlike QB5104, the phase
    // count text is empty.
    b.SetCpuPhaseMode(0);
    const std::uint8_t thresholds[] = {0x52, 0x42, 0x3F, 0x39, 0x31, 0x2C, 0x1F, 0x0F};
    for (std::uint8_t k = 0; k < 8; ++k) EXPECT_EQ(m.Pwm(static_cast<std::uint8_t>(0x01 + k)), thresholds[k]);
    const std::uint8_t control[] = {0x87, 0x65, 0x43, 0x21};
    for (std::uint8_t k = 0; k < 4; ++k) EXPECT_EQ(m.Pwm(static_cast<std::uint8_t>(0x13 + k)), control[k]);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
    EXPECT_EQ(b.GetCpuPhaseModeText(1), "Disable");
    EXPECT_EQ(b.GetDdrPhaseModeText(2), "Disable");
    EXPECT_EQ(b.GetCpuPhaseCountText(), "");
}

TEST(QB5134Pwm, RailPhasesLedsAndPowerSaving)
{
    X58Machine m("QB5134");
    Mainboard& b = m.Main();
    struct Rail {
        void (Mainboard::*set)(int);
        int (Mainboard::*get)();
        int bit;
    };
    // Each rail's mode is one bit of GPIO bank 0. Member pointers pair each setter with its getter
    // so the same checks run for bits 4, 3 and 5.
    const Rail rails[] = {{&Mainboard::SetDdrPhaseMode, &Mainboard::GetDdrPhaseMode, 4},
                          {&Mainboard::SetPchPhaseMode, &Mainboard::GetPchPhaseMode, 3},
                          {&Mainboard::SetVttPhaseMode, &Mainboard::GetVttPhaseMode, 5}};
    for (const Rail& r : rails) {
        EXPECT_EQ((b.*r.get)(), 0) << r.bit;
        (b.*r.set)(1);
        EXPECT_EQ(m.GpioReg(0, 1, r.bit), 1) << r.bit;
        EXPECT_EQ(m.GpioReg(0, 0, r.bit), 1) << r.bit << ": output enabled";
        EXPECT_EQ(m.GpioReg(0, 3, r.bit), 1) << r.bit << ": drive enabled";
        EXPECT_EQ((b.*r.get)(), 1) << r.bit;
        (b.*r.set)(0);
        EXPECT_EQ((b.*r.get)(), 0) << r.bit;
    }
    // All three phase states read 1, even though each rail was set back to mode 0.
    EXPECT_EQ(b.GetDdrPhaseState(), 1);
    EXPECT_EQ(b.GetVttPhaseState(), 1);
    EXPECT_EQ(b.GetPchPhaseState(), 1);

    struct Led {
        void (Mainboard::*set)(bool);
        int (Mainboard::*get)();
        int bit;
    };
    // The LEDs are bits 0, 1, 2 and 4 of GPIO bank 3, register 1.
    const Led leds[] = {{&Mainboard::SetCpuPhaseLed, &Mainboard::GetCpuPhaseLed, 0},
                        {&Mainboard::SetVttPhaseLed, &Mainboard::GetVttPhaseLed, 1},
                        {&Mainboard::SetPchPhaseLed, &Mainboard::GetPchPhaseLed, 2},
                        {&Mainboard::SetDdrPhaseLed, &Mainboard::GetDdrPhaseLed, 4}};
    for (const Led& l : leds) {
        (b.*l.set)(true);
        EXPECT_EQ(m.GpioReg(3, 1, l.bit), 1) << l.bit;
        EXPECT_EQ((b.*l.get)(), 1) << l.bit;
        EXPECT_EQ(m.GpioReg(3, 0, l.bit), 1) << l.bit << ": the read makes the pin an output";
        (b.*l.set)(false);
        EXPECT_EQ((b.*l.get)(), 0) << l.bit;
    }

    // Power saving mode 0 turns CPU auto phases off and sets every rail to mode 1. Mode 2 turns
    // auto back on and sets the rails to 0. Mode 5 writes nothing to SMBus or the Super I/O.
    b.SetPowerSavingMode(0);
    b.ApplyPowerSavingMode();
    EXPECT_EQ(b.IsCpuPhaseAuto(), 0);
    EXPECT_EQ(b.GetDdrPhaseMode() + b.GetPchPhaseMode() + b.GetVttPhaseMode(), 3);
    b.SetPowerSavingMode(2);
    b.ApplyPowerSavingMode();
    EXPECT_EQ(b.IsCpuPhaseAuto(), 1);
    EXPECT_EQ(b.GetDdrPhaseMode() + b.GetPchPhaseMode() + b.GetVttPhaseMode(), 0);
    b.SetPowerSavingMode(5);
    m.Trace().Clear();
    b.ApplyPowerSavingMode();
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsSmbusWrite), 0u);
    EXPECT_EQ(CountOf(m.Trace().Requests(), pch_test::IsSuperIoWrite), 0u);
}

TEST(QB5134Power, MonitorAndRails)
{
    X58Machine m("QB5134");
    Mainboard& b = m.Main();
    sim::PowerMonitorDevice& pm = *m.parts.powerMonitor;
    pm.Reg(0x01) = 60;
    pm.Reg(0x03) = 230;
    pm.Reg(0x04) = 60;
    // The CPU voltage register measures the controller's 1.350 V behind the
    // load's 3 mV drop: 168 counts of 8 mV.
    const double cpuVolts = 168 * 0.008;
    // Worked example: (480 - 32) × 0.2 × 16 / 27 / 1.14 ≈ 46.58 A at 1.344 V, about 62.6 W. The
    // input is 230 × 0.008 × 6.6118 ≈ 12.166 V at (480 + 24) × 0.43 / 20 / 1.78 ≈ 6.09 A, about
    // 74.1 W. The efficiency is about 84.5 %.
    const double cpuCurrent = (60 * 8 - 32) * 0.2 * 16 / 27 / 1.14;
    const double inputVoltage = 230 * 0.008 * 6.6118143459915615;
    const double inputCurrent = (60 * 8 + 24) * 0.43 / 20 / 1.78;
    EXPECT_DOUBLE_EQ(b.GetCpuCurrent(), cpuCurrent);
    EXPECT_DOUBLE_EQ(b.GetCpuVoltage(), cpuVolts);
    EXPECT_NEAR(b.GetInputVoltage(), 12.166, 0.001);
    EXPECT_DOUBLE_EQ(b.GetInputCurrent(), inputCurrent);
    EXPECT_DOUBLE_EQ(b.GetInputPower(), inputVoltage * inputCurrent);
    EXPECT_DOUBLE_EQ(b.GetCpuPower(), cpuCurrent * cpuVolts);
    const double efficiency = cpuCurrent * cpuVolts / (inputVoltage * inputCurrent) * 100;
    ASSERT_LT(efficiency, 100);
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), efficiency);
    EXPECT_EQ(b.GetPowerSavingPercent(), 0.0) << "no reference curve, no saving";
    EXPECT_EQ(b.GetCpuPowerText(), board::Format("%2.3f W", inputVoltage * inputCurrent)) << "the input power";
    EXPECT_EQ(b.GetEfficiencyText(), board::Format("%2.1f", efficiency) + " %");
    // Above 100 % reads 90, CPU power over no input power too; 0 over 0 reads 0.
    pm.Reg(0x01) = 255;
    pm.Reg(0x02) = 255;
    pm.Reg(0x03) = 100;
    pm.Reg(0x04) = 1;
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), 90.0);
    pm.Reg(0x03) = 0;
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), 90.0);
    pm.Reg(0x01) = 4;  // a CPU current of 0
    EXPECT_DOUBLE_EQ(b.GetCpuPower(), 0.0);
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), 0.0);
    EXPECT_EQ(b.GetEfficiencyText(), "0.0 %");
    EXPECT_EQ(b.GetPowerSavingText(), "0.0 %");
    pm.Reg(0x03) = 200;
    pm.Reg(0x01) = 2;  // a negative CPU current
    // 2 × 8 - 32 = -16 counts, a negative current, still gives efficiency 0 rather than a negative
    // figure.
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), 0.0);
    // MOSFET temperature 0 reads 0 on this board.
    EXPECT_EQ(b.GetMosfetTemperature(0), 0);

    sim::RailAdcDevice& adc = *m.parts.railAdc;
    adc.Reg(0x20) = 40;
    adc.Reg(0x21) = 50;
    adc.Reg(0x22) = 60;
    // Worked example: the 3.3 V rail is 320 / 54.214 + 1 ≈ 6.90 A, the 5 V rail 400 / 52.56959 ≈
    // 7.61 A, and the 12 V rail (480 - 80.832) / 88.9467 + 1 ≈ 5.49 A. GetRailAdcText shows the
    // count times 8, which is 400.00 for channel 33.
    const double i32 = 40 * 8 / 54.214 + 1;
    const double i33 = 50 * 8 / 52.56959;
    const double i34 = (60 * 8 - 80.832) / 88.9467 + 1;
    EXPECT_EQ(b.GetRailAdcText(33), "400.00");
    EXPECT_EQ(b.GetRailCurrentText(), board::Format("%2.2f A", i32 + i33 + i34));
    EXPECT_EQ(b.GetRailPowerText(32), board::Format("%2.2f W", i32 * 3.3));
    EXPECT_EQ(b.GetRailPowerText(34), board::Format("%2.2f W", i34 * 12));
    EXPECT_EQ(b.GetTotalRailPowerText(), board::Format("%2.2f W", i32 * 3.3 + i33 * 5 + i34 * 12));
    // A zero reading gives 0.00 W, not the 3.3 W that the +1 in the formula would give.
    adc.Reg(0x20) = 0;
    EXPECT_EQ(b.GetRailPowerText(32), "0.00 W");
    adc.Reg(40) = 7;
    EXPECT_EQ(b.GetRailPowerText(40), "7.00 W") << "another channel: the reading itself";
}

TEST(QB5134Monitor, VoltagesTemperaturesAndFans)
{
    X58Machine m("QB5134");
    Mainboard& b = m.Main();
    // Counts are 8 mV each. 0x24 at 150 gives a 1.2 V Vcore, and the 12 V reading is 1200 mV times
    // 11, or 13.2 V. 0x23 at 120 gives 960 mV for the 5 V rail, and 0x27 at 206 gives 1648 mV for
    // 3.3 V.
    m.SuperIo().Monitor(0x21) = 150;
    m.SuperIo().Monitor(0x23) = 120;
    m.SuperIo().Monitor(0x24) = 150;  // 1200 mV
    m.SuperIo().Monitor(0x27) = 206;  // 1648 mV
    EXPECT_FLOAT_EQ(b.GetMonitorVcore(), 1.2f);
    EXPECT_FLOAT_EQ(b.GetMonitor12V(), 13.2f);
    EXPECT_FLOAT_EQ(b.GetMonitor3V3(), static_cast<float>(1648 / 1000.0 * 2 * 1.03));
    EXPECT_FLOAT_EQ(b.GetMonitor5V(), static_cast<float>(960 / 1000.0 * 247 / 47));
    m.SuperIo().Monitor(0x72) = 48;
    m.SuperIo().Monitor(0x76) = 36;
    EXPECT_EQ(b.GetCpuTemperature(), 48);
    EXPECT_EQ(b.GetSystemTemperature(), 36);
    EXPECT_EQ(b.GetTemperature3(), 0);

    // Fan 3 on the controller: count 750 -> 2000 rpm, read twice.
    sim::RegisterFileDevice& fans = *m.parts.fanController;
    // Writes a 16-bit count with the high byte at reg and the low byte at reg + 1.
    auto setCount = [&](std::uint8_t reg, int count) {
        fans.Reg(reg) = static_cast<std::uint8_t>(count >> 8);
        fans.Reg(static_cast<std::uint8_t>(reg + 1)) = static_cast<std::uint8_t>(count & 0xFF);
    };
    struct FanCase {
        int count;  // 1500000 / rpm
        int rpm;
    };
    // Counts map to rpm as 1500000 / count. Readings of 1000 rpm or less, 12000 or more, and the
    // 5905 and 11111 cases read 0. So 1499 (1000 rpm) is dropped and 126 (11904) is kept.
    for (const FanCase& c : {FanCase{750, 2000}, FanCase{254, 5905}, FanCase{135, 11111}, FanCase{1500, 0},
                             FanCase{1499, 1000}, FanCase{125, 0}, FanCase{126, 11904}}) {
        setCount(0x16, c.count);
        setCount(0x18, c.count);
        const int expected = c.rpm == 5905 || c.rpm == 11111 || c.rpm <= 1000 || c.rpm >= 12000 ? 0 : c.rpm;
        EXPECT_EQ(b.GetSystemFan3Speed(), expected) << c.count;
        EXPECT_EQ(b.GetSystemFan4Speed(), expected) << c.count;
    }
    setCount(0x16, 750);
    m.Trace().Clear();
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "2000 rpm");
    // 5905 rpm reads 0 without a second reading.
    setCount(0x16, 254);
    m.Trace().Clear();
    EXPECT_EQ(b.GetSystemFan3Speed(), 0);
    const std::size_t oneReading = m.Trace().Requests().size();
    setCount(0x16, 750);
    m.Trace().Clear();
    EXPECT_EQ(b.GetSystemFan3Speed(), 2000);
    // The accepted 2000 rpm takes twice the requests of the rejected 5905 reading.
    EXPECT_EQ(m.Trace().Requests().size(), 2 * oneReading);

    // Levels 0, 1 and 2 write duties 127, 191 and 255: to 0x85 for fan 4, 0x75 for fan 3, and
    // Super I/O 0xA3 for the CPU fan. The duty read back stays 0, and level 1's text is 75 %.
    b.SetSystemFan4Level(0);
    EXPECT_EQ(fans.Reg(0x85), 127);
    b.SetSystemFan3Level(2);
    EXPECT_EQ(fans.Reg(0x75), 255);
    b.SetSystemFan3Level(1);
    EXPECT_EQ(fans.Reg(0x75), 191);
    EXPECT_EQ(b.GetSystemFan3Duty(), 0);
    b.SetCpuFanLevel(0);
    EXPECT_EQ(m.SuperIo().Monitor(0xA3), 127);
    EXPECT_EQ(b.GetFanLevelText(1), "75 %");
    // Fans 0 to 4 each report an alarm limit of 1000.
    for (int fan = 0; fan < 5; ++fan) EXPECT_EQ(b.GetFanAlarmLimit(fan), 1000);
}

}  // namespace
}  // namespace x58_test
