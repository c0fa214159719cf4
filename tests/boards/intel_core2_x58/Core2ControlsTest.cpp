/*
 * Exercises the sensor, fan, phase and power-saving controls of the four Core 2 boards, with each
 * test building a Core2Machine per board class. A test first seeds the simulated Super I/O
 * registers, GPIO outputs, chipset port 0x48C, voltage-chip registers or failure rules. It then
 * checks what the Mainboard getters report, what the setters left in the simulated hardware, and
 * which writes the request trace recorded. Two tests install global hooks, a wait cursor and a
 * debug sink, whose lambdas capture locals, and they reset the hooks before returning.
 */
#include "boards/intel_core2_x58/Core2Fixture.h"
#include "boards/shared/BoardHooks.h"

// Monitor, fans, the phase LED and switch, the phase count, the power-saving
// modes and the constant power-meter and rail texts of the Core 2 boards.
namespace core2_test {
namespace {

// Per-board monitor wiring: the registers that feed the 5 V and 12 V readings, whether the CPU
// temperature is raised to at least 20, and whether system fans 1 and 2 read each other's
// counters.
struct MonitorCase {
    const char* cls;
    std::uint8_t reg5V;
    std::uint8_t reg12V;
    bool floor20;
    bool swappedFans;
};

TEST(Core2Controls, MonitorChannelsOfEachBoard)
{
    const MonitorCase cases[] = {
        {"QB5139", 0x22, 0x25, false, false},
        {"QB5119_7", 0x23, 0x24, true, true},
        {"QB5103", 0x23, 0x24, false, false},
        {"QB5119", 0x23, 0x24, true, false},
    };
    for (const MonitorCase& c : cases) {
        Core2Machine m(c.cls);
        sim::F71889& sio = m.SuperIo();
        const std::uint8_t regs[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x27};
        // Each register gets 100 plus its own address, so an expected value names its source: 0x21
        // holds 133 and 0x27 holds 139.
        for (std::uint8_t r : regs) sio.Monitor(r) = static_cast<std::uint8_t>(100 + r);  // each channel apart
        // Vcore comes from register 0x21 at 8 mV per count: 133 * 0.008 = 1.064 V.
        EXPECT_FLOAT_EQ(m.Main().GetMonitorVcore(), static_cast<float>(133 * 8 / 1000.0)) << c.cls;
        // The 3.3 V reading comes from 0x27, doubled and offset: 139 * 0.008 * 2 + 0.1 = 2.324 V.
        EXPECT_FLOAT_EQ(m.Main().GetMonitor3V3(), static_cast<float>(139 * 8 / 1000.0 * 2 + 0.1)) << c.cls;
        // QB5139 takes 5 V from 0x22 (134 counts, 1.072 V before the 247/47 scaling), and the
        // other boards use 0x23.
        EXPECT_FLOAT_EQ(m.Main().GetMonitor5V(), static_cast<float>((100 + c.reg5V) * 8 / 1000.0 * 247 / 47))
            << c.cls;
        // The 220/20 scale multiplies by 11, so QB5139 reading 0x25 gives 137 * 0.008 * 11 =
        // 12.056 V; the other boards read 0x24.
        EXPECT_FLOAT_EQ(m.Main().GetMonitor12V(), static_cast<float>((100 + c.reg12V) * 8 / 1000.0 * 220 / 20))
            << c.cls;

        // CPU temperature comes from 0x72 and system temperature from 0x74; 12 lies below the
        // floor of the boards marked floor20, which report 20 instead.
        sio.Monitor(0x72) = 12;
        sio.Monitor(0x74) = 31;
        EXPECT_EQ(m.Main().GetCpuTemperature(), c.floor20 ? 20 : 12) << c.cls;
        // 45 is above that floor, so every board reports it unchanged.
        sio.Monitor(0x72) = 45;
        EXPECT_EQ(m.Main().GetCpuTemperature(), 45) << c.cls;
        EXPECT_EQ(m.Main().GetSystemTemperature(), 31) << c.cls;
        EXPECT_EQ(m.Main().GetTemperature3(), 0) << c.cls;

        // The expected speeds fit rpm = 1,500,000 / count: counter 0 (1500) gives 1000 rpm,
        // counter 1 (1200) gives 1250 rpm and counter 2 (1000) gives 1500 rpm.
        sio.SetFanCount(0, 1500);
        sio.SetFanCount(1, 1200);  // the count pair at 0xB0
        sio.SetFanCount(2, 1000);  // at 0xC0
        // The CPU fan reads counter 0 on each board; QB5119_7 swaps the system fans, taking fan 1
        // from counter 2 and fan 2 from counter 1.
        EXPECT_EQ(m.Main().GetCpuFanSpeed(), 1000) << c.cls;
        EXPECT_EQ(m.Main().GetSystemFan1Speed(), c.swappedFans ? 1500 : 1250) << c.cls;
        EXPECT_EQ(m.Main().GetSystemFan2Speed(), c.swappedFans ? 1250 : 1500) << c.cls;
        EXPECT_EQ(m.Main().GetSystemFan1SpeedText(), c.swappedFans ? "1500 rpm" : "1250 rpm") << c.cls;
        // No board has a third system fan, so it reads speed 0 and an empty text.
        EXPECT_EQ(m.Main().GetSystemFan3Speed(), 0) << c.cls;
        EXPECT_EQ(m.Main().GetSystemFan3SpeedText(), "") << c.cls;
    }
}

TEST(Core2Controls, FanLevelsAndDuties)
{
    Core2Machine m("QB5103");
    // Pairs a level setter with its duty getter through member pointers, so one loop covers all
    // three fans.
    struct Case {
        void (Mainboard::*set)(int);
        int (Mainboard::*duty)();
        std::uint8_t reg;
    };
    // Each setter writes its duty register 0xA3, 0xB3 or 0xC3; levels 0, 1 and 2 map to 127, 191
    // and 255, which GetFanLevelText shows as 50, 75 and 100 %.
    const Case cases[] = {{&Mainboard::SetCpuFanLevel, &Mainboard::GetCpuFanDuty, 0xA3},
                          {&Mainboard::SetSystemFan1Level, &Mainboard::GetSystemFan1Duty, 0xB3},
                          {&Mainboard::SetSystemFan2Level, &Mainboard::GetSystemFan2Duty, 0xC3}};
    Mainboard& b = m.Main();
    for (const Case& c : cases) {
        (b.*c.set)(0);
        EXPECT_EQ(m.SuperIo().Monitor(c.reg), 127);
        EXPECT_EQ((b.*c.duty)(), 0);
        (b.*c.set)(1);
        EXPECT_EQ(m.SuperIo().Monitor(c.reg), 191);
        (b.*c.set)(2);
        EXPECT_EQ(m.SuperIo().Monitor(c.reg), 255);
        EXPECT_EQ((b.*c.duty)(), 1);
    }
    EXPECT_EQ(b.GetFanLevelText(0), "50 %");
    EXPECT_EQ(b.GetFanLevelText(1), "75 %");
    EXPECT_EQ(b.GetFanLevelText(2), "100 %");
    // Fans 0 to 4 each start with an alarm limit of 1000, and a set limit reads back.
    for (int fan = 0; fan < 5; ++fan) EXPECT_EQ(b.GetFanAlarmLimit(fan), 1000);
    b.SetFanAlarmLimit(3, 700);
    EXPECT_EQ(b.GetFanAlarmLimit(3), 700);
}

// QB5139 and QB5103 drive the phase LED from Super I/O port 4 bit 1 and phase switching from port
// 4 bit 5, with no write to chipset port 0x48C.
TEST(Core2Controls, LedAndPhaseSwitchOnSuperIoPort4)
{
    for (const char* cls : {"QB5139", "QB5103"}) {
        Core2Machine m(cls);
        m.Main().SetCpuPhaseLed(true);
        EXPECT_EQ(m.GpioOut(4, 1), 1) << cls;
        EXPECT_EQ(m.Main().GetCpuPhaseLed(), 1) << cls;
        m.Main().SetCpuPhaseLed(false);
        EXPECT_EQ(m.GpioOut(4, 1), 0) << cls;
        // Mode 3 sets bit 5 as any nonzero mode does, and the getter reports it as 1.
        m.Main().SetCpuPhaseMode(3);
        EXPECT_EQ(m.GpioOut(4, 5), 1) << cls << ": any nonzero mode disables switching";
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 1) << cls;
        m.Main().SetCpuPhaseMode(0);
        EXPECT_EQ(m.GpioOut(4, 5), 0) << cls;
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 0) << cls;
        EXPECT_EQ(pch_test::CountOf(m.Trace().Requests(), IsPortWrite48C), 0u) << cls;
    }
}

// QB5119_7 and QB5119 keep both controls in the byte at chipset port 0x48C: the LED setting in bit
// 2 and the phase mode in bit 3, where a set bit 3 reads as mode 0.
TEST(Core2Controls, LedAndPhaseSwitchOnChipsetPort48C)
{
    for (const char* cls : {"QB5119_7", "QB5119"}) {
        Core2Machine m(cls);
        // 0x0C sets bits 2 and 3.
        m.parts.pchGpio->Set(0x0C);
        EXPECT_EQ(m.Main().GetCpuPhaseLed(), 1) << cls << ": bit 2 set, LED off";
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 0) << cls << ": bit 3 set, automatic";
        // Mode 1 clears bit 3, so 0x0C becomes 0x04.
        m.Main().SetCpuPhaseMode(1);
        EXPECT_EQ(m.parts.pchGpio->Value(), 0x04) << cls;
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 1) << cls;
        // 0xF3 has bits 2 and 3 clear. Mode 0 sets bit 3 (giving 0xFB), and the LED setter then
        // sets or clears bit 2; each setter does a read-modify-write of the byte.
        m.parts.pchGpio->Set(0xF3);
        m.Main().SetCpuPhaseMode(0);
        EXPECT_EQ(m.parts.pchGpio->Value(), 0xFB) << cls << ": other bits kept";
        m.Main().SetCpuPhaseLed(true);
        EXPECT_EQ(m.parts.pchGpio->Value(), 0xFF) << cls;
        m.Main().SetCpuPhaseLed(false);
        EXPECT_EQ(m.parts.pchGpio->Value(), 0xFB) << cls;
        EXPECT_EQ(m.GpioOut(4, 1), 0) << cls << ": the Super I/O port 4 is not this board's";

        // A failed read of the byte writes nothing back.
        m.Trace().Clear();
        // With every read of port 0x48C failing, both setters stop before writing, so the byte
        // keeps 0xFB. The getters treat the failed read as 0, so a clear bit 3 reports mode 1.
        m.Machine().GetFaults().FailRange(sim::RequestKind::PortRead, 0x48C, 0x48C);
        m.Main().SetCpuPhaseLed(true);
        m.Main().SetCpuPhaseMode(1);
        EXPECT_EQ(pch_test::CountOf(m.Trace().Requests(), IsPortWrite48C), 0u) << cls;
        EXPECT_EQ(m.parts.pchGpio->Value(), 0xFB) << cls;
        EXPECT_EQ(m.Main().GetCpuPhaseLed(), 0) << cls << ": a failed read counts as 0";
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 1) << cls;
    }
}

// Port 5 output bits 2, 1 and 0 select the reported phase count: 111 gives 2, 011 gives 3, 001
// gives 4, and 000 gives 3 again.
TEST(Core2Controls, PhaseCountFromPort5Outputs)
{
    struct Case {
        int bit2, bit1, bit0, phases;
    };
    const Case cases[] = {{1, 1, 1, 2}, {0, 1, 1, 3}, {0, 0, 1, 4}, {0, 0, 0, 3}};
    for (const char* cls : kCore2Classes) {
        Core2Machine m(cls);
        for (const Case& c : cases) {
            m.SetGpioOut(5, 2, c.bit2);
            m.SetGpioOut(5, 1, c.bit1);
            m.SetGpioOut(5, 0, c.bit0);
            EXPECT_EQ(m.Main().GetCpuPhaseCount(), c.phases) << cls << " " << c.bit2 << c.bit1 << c.bit0;
        }
        // The mode texts, the empty count text and an IsCpuPhaseAuto of 0 are the same on all four
        // boards.
        EXPECT_EQ(m.Main().GetCpuPhaseModeText(0), "Auto") << cls;
        EXPECT_EQ(m.Main().GetCpuPhaseModeText(2), "Disable") << cls;
        EXPECT_EQ(m.Main().GetCpuPhaseCountText(), "") << cls;
        EXPECT_EQ(m.Main().IsCpuPhaseAuto(), 0) << cls;
    }
}

TEST(Core2Controls, PowerSavingModesReturnItem1ToItsStartUpOption)
{
    // Counts only the busy calls of the wait cursor hook; the hook is global and captures this
    // local, so it is cleared at the end.
    int cursorShows = 0;
    boards::SetWaitCursor([&](bool busy) { cursorShows += busy ? 1 : 0; });
    // QB5103 starts at level 201: option 214.
    {
        // The prepare hook sets registers 0xF0 and 0xF3 of Super I/O logical device 0x0B before
        // the board is created, so the board's start-up read finds them.
        Core2Machine m("QB5103", [](sim::Machine&, sim::PchMachine& parts) {
            parts.superIo->SetConfigRegister(0x0B, 0xF0, 100);
            parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x01);
        });
        EXPECT_EQ(m.Board().Item1Step(), 214);
        // Mode 2 drops item 1 one option below start-up (option 213, level 200) and sets phase
        // mode 0. Mode 0 returns to level 201 with phase mode 1, and mode 1 keeps level 201 with
        // phase mode 0.
        m.Main().SetPowerSavingMode(2);
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(m.Level(0), 200) << "option 213";
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 0);
        m.Main().SetPowerSavingMode(0);
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(m.Level(0), 201);
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 1);
        m.Main().SetPowerSavingMode(1);
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(m.Level(0), 201);
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 0);
        // Mode 5 is none of those modes, so applying it writes nothing to the Super I/O.
        m.Main().SetPowerSavingMode(5);
        m.Trace().Clear();
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(pch_test::CountOf(m.Trace().Requests(), pch_test::IsSuperIoWrite), 0u) << "mode 5: nothing";
    }
    // Four busy calls follow the block's four ApplyPowerSavingMode calls, mode 5's included.
    EXPECT_EQ(cursorShows, 4);
    // QB5139 reads no item back, so its start-up option is 0, whose level
    // (-13) does not exist: the modes leave item 1 alone.
    {
        Core2Machine m("QB5139");
        EXPECT_EQ(m.Board().Item1Step(), 0);
        // Level 0 stays at 200 for each of modes 0, 1 and 2.
        for (int mode : {0, 1, 2}) {
            m.Main().SetPowerSavingMode(mode);
            m.Main().ApplyPowerSavingMode();
            EXPECT_EQ(m.Level(0), 200) << mode;
        }
    }
    // QB5119_7 starting on a level of no option (item 1's options 0-17 sit
    // below level 0) skips item 1 too.
    {
        Core2Machine m("QB5119_7", [](sim::Machine&, sim::PchMachine& parts) {
            // Setting register 0xF0 to 0xFF leaves no start-up option, which Item1StepRead reports
            // as false.
            parts.superIo->SetConfigRegister(0x0B, 0xF0, 0xFF);
            parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x01);
        });
        EXPECT_FALSE(m.Board().Item1StepRead());
        m.Main().SetPowerSavingMode(2);
        m.Main().ApplyPowerSavingMode();
        // Level 0 keeps 511, while the phase mode is still set to 0.
        EXPECT_EQ(m.Level(0), 511);
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 0);
    }
    // Clears the hook before cursorShows goes out of scope.
    boards::SetWaitCursor({});
}

// The Core 2 boards have no power meter: power, efficiency, MOSFET temperature and VID read 0,
// while the rail current and total rail power texts are fixed nonzero strings even from zero
// readings.
TEST(Core2Controls, NoPowerMeterAndRailTextsFromZero)
{
    for (const char* cls : kCore2Classes) {
        Core2Machine m(cls);
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetCpuPower(), 0.0) << cls;
        EXPECT_EQ(b.GetEfficiency(), 0.0) << cls;
        EXPECT_EQ(b.GetMosfetTemperature(0), 0) << cls;
        EXPECT_EQ(b.GetCpuVid(), 0) << cls;
        EXPECT_EQ(b.GetCpuPowerText(), "0.000 W") << cls;
        EXPECT_EQ(b.GetEfficiencyText(), "0.0 %") << cls;
        EXPECT_EQ(b.GetRailAdcText(32), "0.00") << cls;
        EXPECT_EQ(b.GetRailCurrentText(), "1.09 A") << cls;
        EXPECT_EQ(b.GetRailPowerText(34), "0.00 W") << cls;
        EXPECT_EQ(b.GetTotalRailPowerText(), "4.39 W") << cls;
    }
}

// LatchVIDOpen sets bit 6 of register 0x17 in the chip at SMBus address 0x20, and LatchVIDClose
// clears it; each logs the register before and after its write.
TEST(Core2Controls, VidLatchTogglesBit6OfTheVoltageChip)
{
    std::vector<std::string> lines;
    boards::SetDebugSink([&](const std::string& line) { lines.push_back(line); });
    Core2Machine m("QB5119");
    m.Reg(0x20, 0x17) = 0x05;
    m.Main().LatchVIDOpen();
    EXPECT_EQ(m.Reg(0x20, 0x17), 0x45);
    m.Main().LatchVIDClose();
    EXPECT_EQ(m.Reg(0x20, 0x17), 0x05);
    // Resets the sink before the check, since it captures the local vector.
    boards::SetDebugSink({});
    // Values print as bare hex, so 0x05 appears as 5 and 0x45 as 45.
    const std::vector<std::string> expected = {"LatchVID(open) => 5\n", "LatchVID(open) => 45\n",
                                               "LatchVID(close) => 45\n", "LatchVID(close) => 5\n"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace core2_test
