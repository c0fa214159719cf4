/*
 * Drives each PCH board class, built on its simulated machine, through its Mainboard controls and
 * checks what reaches the simulated chips. Tests cover monitor readings, fan speeds and levels,
 * CPU phase LEDs and phase modes on Super I/O or PCH GPIO bits, power-saving modes, rail texts and
 * the VID latch. Injected port, MSR and SMBus read failures check that read-modify-write steps
 * write nothing once their read fails. Every case builds a fresh PchMachine, and each boards::
 * hook that a test installs is cleared again at its end.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "boards/intel_pch/PchFixture.h"
#include "boards/shared/BoardHooks.h"
#include "boards/DeafDevice.h"

// Monitor and fans, LEDs, CPU phases, power-saving modes, rail texts and the
// VID latch of each board on its machine.
namespace pch_test {
namespace {

// Expected 3.3 V rail, 12 V rail and CPU temperature for one class and version; the remaining
// readings are the same for every case.
struct MonitorCase {
    const char* boardClass;
    const char* version;
    float v3v3;
    float v12;
    int cpuTemperature;
};

TEST(PchControls, MonitorReadsTheSuperIo)
{
    // Registers: 0x21 = 140, 0x27 = 0x20 = 206 (0x27 = 200 on QB5135 and QB5128,
    // 196 on QB5126), 0x23 = 120, 0x24 = 136, 0x26 = 137, 0x72 = 45, 0x74 = 55.
    const MonitorCase cases[] = {
        {"QB5135", "", 3.3f, 11.968f, 45}, {"QB5132", "", 3.296f, 11.968f, 45},
        {"QB5128", "", 3.3f, 11.968f, 45}, {"QB5127", "", 3.296f, 11.968f, 47},
        {"QB5126", "1.0", 3.136f * 1.05429f, 11.968f, 45}, {"QB5126", "3.0", 3.136f * 1.05429f, 12.056f, 45},
        {"QB5125", "", 3.296f, 11.968f, 47}, {"QB5118", "", 3.296f, 11.968f, 47},
        {"QB5117", "", 3.296f, 11.968f, 47}, {"QB5115", "", 3.296f, 11.968f, 47},
    };
    // A fresh machine per case keeps register changes from leaking between classes.
    for (const MonitorCase& c : cases) {
        PchMachine m(c.boardClass, c.version);
        // The processor's 1.12 V, the chip's offset 0, behind the load's 3 mV drop.
        EXPECT_FLOAT_EQ(m.Main().GetMonitorVcore(), 1.12f) << c.boardClass;
        // Tolerances are used because scaled rails come from float products, such as 3.136 *
        // 1.05429 on QB5126 version 1.0.
        EXPECT_NEAR(m.Main().GetMonitor3V3(), c.v3v3, 1e-4) << c.boardClass;
        EXPECT_NEAR(m.Main().GetMonitor5V(), 5.0451f, 1e-4) << c.boardClass;
        EXPECT_NEAR(m.Main().GetMonitor12V(), c.v12, 1e-4) << c.boardClass << "@" << c.version;
        EXPECT_EQ(m.Main().GetCpuTemperature(), c.cpuTemperature) << c.boardClass;
        EXPECT_EQ(m.Main().GetSystemTemperature(), 35) << c.boardClass;
        // Temperature3 and the MOSFET temperature read 0 on every class here.
        EXPECT_EQ(m.Main().GetTemperature3(), 0);
        EXPECT_EQ(m.Main().GetMosfetTemperature(1), 0);
    }
    // QB5118 shows register 0x20 as its 3.3 V rail, not 0x27.
    PchMachine m("QB5118");
    // Moving 0x27 leaves QB5118's 3.3 V reading at 3.296, which shows that the value comes from
    // another register.
    m.SuperIo().Monitor(0x27) = 100;
    EXPECT_NEAR(m.Main().GetMonitor3V3(), 3.296f, 1e-4);
    // A raw 5 reads as -3: the same drop of 8 that turns the default 55 into 47 on this class, so
    // the result can go below zero.
    m.SuperIo().Monitor(0x74) = 5;
    EXPECT_EQ(m.Main().GetCpuTemperature(), -3);
}

TEST(PchControls, FansLevelsAndAlarmLimits)
{
    PchMachine m("QB5132");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetCpuFanSpeed(), 1000);
    EXPECT_EQ(b.GetCpuFanSpeedText(), "1000 rpm");
    EXPECT_EQ(b.GetSystemFan1Speed(), 1250);
    // An unconnected fan reads 0 with the text "0 rpm", while fans 3 and 4 give an empty text
    // instead.
    EXPECT_EQ(b.GetSystemFan2Speed(), 0) << "0x0F, 0xFF: no fan";
    EXPECT_EQ(b.GetSystemFan2SpeedText(), "0 rpm");
    EXPECT_EQ(b.GetSystemFan3Speed(), 0);
    EXPECT_EQ(b.GetSystemFan3SpeedText(), "");
    EXPECT_EQ(b.GetSystemFan4SpeedText(), "");
    // Each row pairs a level setter and a duty getter with the Super I/O register that the level
    // lands in; the loop calls them through member pointers.
    const struct {
        void (Mainboard::*set)(int);
        int (Mainboard::*duty)();
        std::uint8_t reg;
    } fans[] = {{&Mainboard::SetCpuFanLevel, &Mainboard::GetCpuFanDuty, 0xA3},
                {&Mainboard::SetSystemFan1Level, &Mainboard::GetSystemFan1Duty, 0xB3},
                {&Mainboard::SetSystemFan2Level, &Mainboard::GetSystemFan2Duty, 0xC3}};
    for (const auto& fan : fans) {
        // Levels 0, 1 and 2 write 127, 191 and 255, and only level 2 reports a duty of 1.
        const int expected[3] = {127, 191, 255};
        for (int level = 0; level < 3; ++level) {
            (b.*fan.set)(level);
            EXPECT_EQ(m.SuperIo().Monitor(fan.reg), expected[level]);
            EXPECT_EQ((b.*fan.duty)(), level == 2 ? 1 : 0);
        }
    }
    EXPECT_EQ(b.GetFanLevelText(0), "50 %");
    EXPECT_EQ(b.GetFanLevelText(2), "100 %");
    // The text table reaches level 3 ("125 %") even though SetCpuFanLevel(3) makes no request, as
    // the last test shows.
    EXPECT_EQ(b.GetFanLevelText(3), "125 %");
    // All five alarm limits start at 1000, and setting one leaves the others unchanged.
    for (int fan = 0; fan < 5; ++fan) EXPECT_EQ(b.GetFanAlarmLimit(fan), 1000);
    b.SetFanAlarmLimit(2, 1500);
    EXPECT_EQ(b.GetFanAlarmLimit(2), 1500);
    EXPECT_EQ(b.GetFanAlarmLimit(1), 1000);
}

// The Super I/O GPIO port and the output bits that carry one class's CPU phase LED; some classes
// use three bits.
struct LedCase {
    const char* boardClass;
    const char* version;
    int port;
    std::vector<int> bits;
};

TEST(PchControls, CpuPhaseLeds)
{
    const LedCase cases[] = {
        {"QB5135", "", 4, {1}},       {"QB5132", "", 7, {1}},         {"QB5127", "", 7, {1}},
        {"QB5125", "", 7, {1}},       {"QB5118", "", 7, {1}},         {"QB5128", "", 5, {1, 2, 3}},
        {"QB5126", "2.0", 3, {0}},    {"QB5126", "1.0", 5, {1, 2, 3}}, {"QB5117", "", 5, {6}},
        {"QB5115", "", 5, {6}},
    };
    for (const LedCase& c : cases) {
        PchMachine m(c.boardClass, c.version);
        // Passing true turns the LEDs off and drives every listed bit high; false drives them low,
        // and the getter reports the same 1 or 0.
        for (bool off : {true, false}) {
            m.Main().SetCpuPhaseLed(off);
            for (int bit : c.bits) EXPECT_EQ(m.GpioOut(c.port, bit), off ? 1 : 0) << c.boardClass << " bit " << bit;
            EXPECT_EQ(m.Main().GetCpuPhaseLed(), off ? 1 : 0) << c.boardClass;
        }
        // No class here has a VTT phase LED or DDR phase mode texts.
        EXPECT_EQ(m.Main().GetVttPhaseLed(), 0);
        EXPECT_EQ(m.Main().GetDdrPhaseModeText(0), "");
    }
}

struct LineCase {
    const char* boardClass;
    const char* version;
    int port;
    int bit;
    bool activeLow;
};

TEST(PchControls, SuperIoPhaseLineFollowsTheModeSet)
{
    const LineCase cases[] = {
        {"QB5135", "", 4, 5, false}, {"QB5132", "", 5, 7, true},     {"QB5128", "", 3, 0, false},
        {"QB5126", "3.0", 3, 0, false}, {"QB5126", "2.0", 3, 0, true}, {"QB5126", "1.0", 3, 0, true},
        {"QB5126", "11.0", 3, 0, true},
    };
    for (const LineCase& c : cases) {
        PchMachine m(c.boardClass, c.version);
        Mainboard& b = m.Main();
        for (int mode : {0, 1, 3, 0}) {
            b.SetCpuPhaseMode(mode);
            // Active-low lines are high only in mode 0, and the others are high in any nonzero
            // mode; for example, QB5132 in mode 3 gives 0. The getter folds every nonzero mode to
            // 1.
            const int line = c.activeLow ? (mode == 0) : (mode != 0);
            EXPECT_EQ(m.GpioOut(c.port, c.bit), line) << c.boardClass << "@" << c.version << " mode " << mode;
            EXPECT_EQ(b.GetCpuPhaseMode(), mode == 0 ? 0 : 1) << c.boardClass << "@" << c.version << " mode " << mode;
        }
        EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
        EXPECT_EQ(b.GetCpuPhaseModeText(2), "Disable");
        EXPECT_EQ(b.GetCpuPhaseCountText(), "");
        EXPECT_EQ(b.IsCpuPhaseAuto(), 0);
        // Port 5 output bits 2, 1, 0: 2, 3 or 4 phases, none set 3.
        const int expected[4][4] = {{1, 0, 0, 2}, {0, 1, 1, 3}, {0, 0, 1, 4}, {0, 0, 0, 3}};
        // The count always comes from port 5 output bits, even on classes whose mode line is on
        // port 3 or 4.
        for (const auto& row : expected) {
            m.SetGpioOut(5, 2, row[0]);
            m.SetGpioOut(5, 1, row[1]);
            m.SetGpioOut(5, 0, row[2]);
            EXPECT_EQ(b.GetCpuPhaseCount(), row[3]) << c.boardClass;
        }
    }
}

TEST(PchControls, PchPhaseBitsOfTheTwoSettingBoards)
{
    for (const char* cls : {"QB5127", "QB5125", "QB5118", "QB5115"}) {
        PchMachine m(cls);
        Mainboard& b = m.Main();
        b.SetCpuPhaseLed(true);  // QB5118 names its phases only while its LEDs are off
        // 0xC7 leaves bits 3-5 clear, so mode 0 setting all three gives 0xFF, and mode 1 clears
        // them back to 0xC7 without touching the other bits.
        m.parts.pchGpio->Set(0xC7);
        b.SetCpuPhaseMode(0);
        EXPECT_EQ(m.parts.pchGpio->Value(), 0xFF) << cls << ": only bits 3-5 change";
        EXPECT_EQ(b.IsCpuPhaseAuto(), 1);
        EXPECT_EQ(b.GetCpuPhaseMode(), 0);
        b.SetCpuPhaseMode(1);
        EXPECT_EQ(m.parts.pchGpio->Value(), 0xC7) << cls;
        EXPECT_EQ(b.IsCpuPhaseAuto(), 0);
        m.Trace().Clear();
        // Only modes 0 and 1 write anything on these classes.
        b.SetCpuPhaseMode(2);
        EXPECT_EQ(m.Trace().Total(), 0u) << cls << ": another mode touches nothing";
        // These classes give a count text of "0", while the Super I/O-line classes above give an
        // empty one.
        EXPECT_EQ(b.GetCpuPhaseCountText(), "0");
        EXPECT_EQ(b.GetCpuPhaseModeText(1), "4 Phase") << cls;
    }
    {
        PchMachine m("QB5127");
        m.Main().SetCpuPhaseMode(1);
        EXPECT_EQ(m.Main().GetCpuPhaseCount(), 4);
        // On QB5127 the mode getter returns the phase count, 4, instead of folding it to 1.
        EXPECT_EQ(m.Main().GetCpuPhaseMode(), 4);
        EXPECT_EQ(m.Main().GetCpuPhaseModeText(4), "4 Phase");
        // 0x08 sets only bit 3 of bits 3-5, which reads as one phase, and the automatic text shows
        // that count.
        m.parts.pchGpio->Set(0x08);
        EXPECT_EQ(m.Main().GetCpuPhaseCount(), 1);
        EXPECT_EQ(m.Main().GetCpuPhaseModeText(0), "Auto (1 Phase)");
    }
    {
        // Pins 5.2, 5.1, 5.0.
        PchMachine m("QB5125");
        // Pairs of a port 5 strap value and its expected count; both 0x05 and 0x00 read as one
        // phase.
        const int pins[5][2] = {{0x07, 4}, {0x06, 3}, {0x04, 2}, {0x05, 1}, {0x00, 1}};
        for (const auto& p : pins) {
            m.SuperIo().SetStrap(5, static_cast<std::uint8_t>(p[0]));
            EXPECT_EQ(m.Main().GetCpuPhaseCount(), p[1]) << "pins " << p[0];
        }
        EXPECT_EQ(m.Main().GetCpuPhaseModeText(0), "Auto (1 Phase)");
    }
    {
        // QB5118: "Auto"/"Disable" while the LEDs are on.
        PchMachine m("QB5118");
        // QB5118's mode text switches between the plain and the counted form according to the LED
        // state.
        m.Main().SetCpuPhaseLed(false);
        EXPECT_EQ(m.Main().GetCpuPhaseModeText(0), "Auto");
        EXPECT_EQ(m.Main().GetCpuPhaseModeText(1), "Disable");
        m.Main().SetCpuPhaseLed(true);
        EXPECT_EQ(m.Main().GetCpuPhaseModeText(0), "Auto (1 Phase)");
        m.Main().SetCpuPhaseMode(1);
        EXPECT_EQ(m.Main().GetCpuPhaseCount(), 4);
    }
}

TEST(PchControls, PhaseBitsAreNotWrittenAfterAFailedRead)
{
    // Port 0x50C also carries GPIO lines that are not the phases': a write
    // built from a failed read (0) would clear them.
    for (const char* cls : {"QB5127", "QB5125", "QB5118", "QB5117", "QB5115"}) {
        PchMachine m(cls);
        // Presetting bits outside 3-5 makes any write built from a zero read show up as cleared
        // bits.
        m.parts.pchGpio->Set(0xC7);
        m.Trace().Clear();
        // Every port read of 0x50C fails from here on, for this machine only.
        m.Machine().GetFaults().FailRange(sim::RequestKind::PortRead, 0x50C, 0x50C);
        m.Main().SetCpuPhaseMode(0);
        m.Main().SetCpuPhaseMode(1);
        // Only writes to 0x50C are counted; other requests may still occur.
        const auto writes = std::count_if(m.Trace().Requests().begin(), m.Trace().Requests().end(), [](const auto& r) {
            return r.kind == sim::RequestKind::PortWrite && r.address == 0x50C;
        });
        EXPECT_EQ(writes, 0) << cls;
        EXPECT_EQ(m.parts.pchGpio->Value(), 0xC7) << cls;
    }
}

TEST(PchControls, QB5117FourSettingsReadBackAsTheModeSet)
{
    PchMachine m("QB5117");
    Mainboard& b = m.Main();
    // Bits 5, 4, 3 per mode: 111, 001, 011, 000.
    const std::uint8_t bytes[4] = {0x38, 0x08, 0x18, 0x00};
    for (int mode = 0; mode < 4; ++mode) {
        // 0x81 sets bits 0 and 7, so each check shows that the write keeps bits outside 3-5.
        m.parts.pchGpio->Set(0x81);
        b.SetCpuPhaseMode(mode);
        EXPECT_EQ(m.parts.pchGpio->Value(), 0x81 | bytes[mode]) << mode;
        // Reading back searches the four patterns and returns the mode whose pattern matches the
        // byte.
        EXPECT_EQ(b.GetCpuPhaseMode(), mode) << "the mode whose pattern is found";
    }
    m.Trace().Clear();
    // Mode 4 has no pattern and makes no request.
    b.SetCpuPhaseMode(4);
    EXPECT_EQ(m.Trace().Total(), 0u);
    // 0x20 sets only bit 5, which matches none of the four patterns.
    m.parts.pchGpio->Set(0x20);
    EXPECT_EQ(b.GetCpuPhaseMode(), 0) << "an unknown pattern reads as automatic";
    EXPECT_EQ(b.GetCpuPhaseModeText(2), "3 Phase");
    // Port 5 bits 2 and 1 at 0 and 1 give a count of 3, which the automatic text then shows.
    m.SetGpioOut(5, 2, 0);
    m.SetGpioOut(5, 1, 1);
    EXPECT_EQ(b.GetCpuPhaseCount(), 3);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto (4 Phase)");
    EXPECT_EQ(b.IsCpuPhaseAuto(), 0);
    EXPECT_EQ(b.GetCpuPhaseCountText(), "0");
}

TEST(PchControls, PowerSavingModes)
{
    std::vector<bool> cursor;
    // Records each wait-cursor call; each apply posts true and then false, even in mode 3, which
    // makes no request.
    boards::SetWaitCursor([&cursor](bool busy) { cursor.push_back(busy); });
    {
        // Item 1 back to its start-up option (200 at level 200), one below in mode 2.
        PchMachine m("QB5135");
        ASSERT_EQ(m.Board().Item1Step(), 200);
        // Item 1 is moved off its start-up level first, so mode 0 has to write it back to 200, and
        // mode 2 writes one step below, 199.
        m.SetLevel(0, 300);
        m.Main().SetPowerSavingMode(0);
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(m.GpioOut(4, 5), 1) << "fixed phases";
        EXPECT_EQ(m.SuperIo().VoltageLevel(0), 200);
        m.Main().SetPowerSavingMode(2);
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(m.GpioOut(4, 5), 0);
        EXPECT_EQ(m.SuperIo().VoltageLevel(0), 199);
        m.Main().SetPowerSavingMode(1);
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(m.SuperIo().VoltageLevel(0), 200);
        m.Main().SetPowerSavingMode(3);
        // Clearing just before the apply isolates mode 3's requests, of which there are none.
        m.Trace().Clear();
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(m.Trace().Total(), 0u);
        EXPECT_EQ(m.Main().GetPowerSavingMode(), 3);
    }
    // Four pairs, one for each apply on QB5135.
    EXPECT_EQ(cursor, (std::vector<bool>{true, false, true, false, true, false, true, false}));
    {
        // QB5118's mode 0 sets phase mode 1.
        PchMachine m("QB5118");
        m.Main().SetPowerSavingMode(0);
        m.Main().ApplyPowerSavingMode();
        // On QB5118, mode 0 clears PCH GPIO bits 3-5.
        EXPECT_EQ(m.parts.pchGpio->Value() & 0x38, 0);
    }
    {
        // QB5127, QB5125, QB5115: MSR 0xE2 bit 25 in place of item 1.
        PchMachine m("QB5115");
        m.Main().SetPowerSavingMode(2);
        m.Main().ApplyPowerSavingMode();
        std::uint64_t value = 0;
        ASSERT_TRUE(m.Machine().PeekMsr(0xE2, value));
        // Bit 25 is 0x2000000; mode 2 sets it and mode 0 clears it, while bits 3-5 follow the
        // phase mode.
        EXPECT_EQ(value & (1u << 25), 1u << 25);
        EXPECT_EQ(m.parts.pchGpio->Value() & 0x38, 0x38);
        EXPECT_EQ(m.SuperIo().VoltageLevel(0), 201) << "item 1 untouched";
        m.Main().SetPowerSavingMode(0);
        m.Main().ApplyPowerSavingMode();
        ASSERT_TRUE(m.Machine().PeekMsr(0xE2, value));
        EXPECT_EQ(value & (1u << 25), 0u);
        EXPECT_EQ(m.parts.pchGpio->Value() & 0x38, 0);
    }
    boards::SetWaitCursor({});
}

TEST(PchControls, PowerSavingNeverDrivesItem1FromAStartUpReadOutsideItsList)
{
    // Level 0 is outside QB5127's item-1 list (option n is level n + 1).
    PchMachine m("QB5132", "", [](sim::Machine&, sim::PchMachine& parts) {
        // These writes give a start-up level of 509, which makes the board's start-up read of item
        // 1 fail.
        parts.superIo->SetConfigRegister(0x0B, 0xF0, 0xFE);  // level 0 at 509: outside the list
        parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x01);
    });
    EXPECT_FALSE(m.Board().Item1StepRead());
    // With no start-up step known, no mode moves item 1 away from 509.
    for (int mode : {0, 1, 2}) {
        m.Main().SetPowerSavingMode(mode);
        m.Main().ApplyPowerSavingMode();
        EXPECT_EQ(m.SuperIo().VoltageLevel(0), 509) << "mode " << mode;
    }
    // A start-up step of 0: mode 2 has no option below it and keeps option 0.
    PchMachine low("QB5135", "", [](sim::Machine&, sim::PchMachine& parts) {
        parts.superIo->SetConfigRegister(0x0B, 0xF0, 0x00);
        parts.superIo->SetConfigRegister(0x0B, 0xF3, 0x00);
    });
    ASSERT_TRUE(low.Board().Item1StepRead());
    ASSERT_EQ(low.Board().Item1Step(), 0);
    // Raising the level to 300 first means that ending at 0 shows mode 2 wrote option 0, not that
    // it wrote nothing.
    low.SetLevel(0, 300);
    low.Main().SetPowerSavingMode(2);
    low.Main().ApplyPowerSavingMode();
    EXPECT_EQ(low.SuperIo().VoltageLevel(0), 0);
}

TEST(PchControls, PowerMeterAnswersZeroAndRailTextsComeFromZero)
{
    // kClasses comes from the fixture and covers every PCH class.
    for (const char* cls : kClasses) {
        PchMachine m(cls);
        Mainboard& b = m.Main();
        // QB5117 alone returns empty rail texts.
        const bool texts = std::string(cls) != "QB5117";
        EXPECT_EQ(b.GetCpuPowerText(), "0.000 W") << cls;
        EXPECT_EQ(b.GetEfficiencyText(), "0.0 %") << cls;
        EXPECT_EQ(b.GetPowerSavingText(), "0.0 %") << cls;
        EXPECT_EQ(b.GetEfficiency(), 0.0);
        EXPECT_EQ(b.GetCpuVid(), 0);
        EXPECT_EQ(b.GetRailAdcText(32), texts ? "0.00" : "") << cls;
        // With all readings at zero, the current and total power texts still show the fixed values
        // "1.09 A" and "4.39 W".
        EXPECT_EQ(b.GetRailCurrentText(), texts ? "1.09 A" : "") << cls;
        EXPECT_EQ(b.GetRailPowerText(33), texts ? "0.00 W" : "") << cls;
        EXPECT_EQ(b.GetRailPowerText(34), texts ? "0.00 W" : "") << cls;
        EXPECT_EQ(b.GetTotalRailPowerText(), texts ? "4.39 W" : "") << cls;
    }
}

TEST(PchControls, VidLatchOnTheVoltageChip)
{
    const struct {
        const char* cls;
        std::uint8_t address;
    } cases[] = {{"QB5135", 0x20}, {"QB5132", 0x20}, {"QB5128", 0x20}, {"QB5118", 0x20}, {"QB5126", 0x60},
                 {"QB5117", 0x60}, {"QB5127", 0x6A}, {"QB5125", 0x6A}, {"QB5115", 0x66}};
    std::vector<std::string> lines;
    boards::SetDebugSink([&lines](const std::string& line) { lines.push_back(line); });
    for (const auto& c : cases) {
        PchMachine m(c.cls);
        // With 0x85 preset, open sets bit 6 (0x85 | 0x40 = 0xC5) and close clears it again.
        m.Reg(c.address, 0x17) = 0x85;
        lines.clear();
        m.Main().LatchVIDOpen();
        EXPECT_EQ(m.Reg(c.address, 0x17), 0xC5) << c.cls;
        m.Main().LatchVIDClose();
        EXPECT_EQ(m.Reg(c.address, 0x17), 0x85) << c.cls;
        // The debug sink logs the register before and after each step, four lines per open and
        // close pair.
        EXPECT_EQ(lines, (std::vector<std::string>{"LatchVID(open) => 85\n", "LatchVID(open) => C5\n",
                                                    "LatchVID(close) => C5\n", "LatchVID(close) => 85\n"}));
    }
    boards::SetDebugSink({});
}

using DeafChip = boards_test::DeafDevice;

TEST(PchControls, ReadModifyWritesWriteNothingAfterAFailedRead)
{
    PchMachine m("QB5127");
    auto deaf = std::make_shared<DeafChip>();
    // A device attached at the latch chip's address gives failed reads, and its writes list
    // records anything written to it.
    m.Machine().Smbus().Attach(0x6A, deaf);
    m.Main().LatchVIDOpen();
    m.Main().LatchVIDClose();
    EXPECT_TRUE(deaf->writes.empty()) << "the latch register is not rewritten from a failed read";

    // With reads of MSR 0xE2 and 0x1A0 failing, neither SetMsrE2Bit25 nor SetEist may write an
    // MSR.
    m.Machine().GetFaults().FailRange(sim::RequestKind::MsrRead, 0xE2, 0xE2);
    m.Machine().GetFaults().FailRange(sim::RequestKind::MsrRead, 0x1A0, 0x1A0);
    m.Trace().Clear();
    m.Main().SetMsrE2Bit25(true);
    m.Main().SetEist(false);
    EXPECT_EQ(m.Trace().Count(sim::RequestKind::MsrWrite), 0u);

    // Fan levels outside 0-2 have no duty.
    m.Trace().Clear();
    // Level 3 and level -1 make no request at all.
    m.Main().SetCpuFanLevel(3);
    m.Main().SetSystemFan1Level(-1);
    EXPECT_EQ(m.Trace().Total(), 0u);
}

}  // namespace
}  // namespace pch_test
