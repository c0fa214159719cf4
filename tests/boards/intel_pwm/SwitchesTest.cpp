/*
 * Drives DigitalPwmBoard's switches, phase modes, fan levels and power-saving modes, and checks
 * their effect on the simulated devices: the LED/phase controller (parts.leds), Super I/O GPIO
 * registers, the PWM controller, the fan controller and the DACs. Each case builds a fresh
 * PwmMachine, so registers and write logs start from the simulated defaults. Checks compare
 * register contents, ordered device write logs and trace totals. A total of zero means the call
 * touched no hardware.
 */
#include "PwmFixture.h"

using pwm_test::PwmMachine;
using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

// Each setter must read-modify-write register 0x01: switching on then off has to restore the
// preset byte exactly.
TEST(DigitalPwmSwitches, LedControllerSwitchesKeepTheOtherBits)
{
    struct Case {
        void (intel_pwm::DigitalPwmBoard::*set)(bool);
        int (intel_pwm::DigitalPwmBoard::*get)();
        std::uint8_t bit;
        // Inverted means the getter returns 1 while the bit is clear, so with the preset
        // SetSlotLed's bit 1 clear it already reads 1.
        bool inverted;  // the getter reports 1 = on
    };
    using B = intel_pwm::DigitalPwmBoard;
    const std::vector<Case> cases = {
        {&B::SetVttPhaseLed, &B::GetVttPhaseLed, 7, false}, {&B::SetDdrPhaseLed, &B::GetDdrPhaseLed, 6, false},
        {&B::SetPchPhaseLed, &B::GetPchPhaseLed, 5, false}, {&B::SetHdLed, &B::GetHdLed, 4, false},
        {&B::SetQuickpadSwitch, &B::GetQuickpadSwitch, 2, false}, {&B::SetSlotLed, &B::GetSlotLed, 1, true},
    };
    for (const Case& c : cases) {
        PwmMachine m("QB5136");
        // 0x09 sets bits 0 and 3, which no case uses, so they show whether the other bits survive.
        m.parts.leds->Reg(0x01) = 0x09;
        EXPECT_EQ((m.Board().*c.get)(), c.inverted ? 1 : 0) << int(c.bit);
        (m.Board().*c.set)(true);
        // For the HD LED (bit 4): 0x09 | 0x10 = 0x19.
        EXPECT_EQ(m.parts.leds->Reg(0x01), 0x09 | (1 << c.bit)) << int(c.bit);
        EXPECT_EQ((m.Board().*c.get)(), c.inverted ? 0 : 1) << int(c.bit);
        (m.Board().*c.set)(false);
        EXPECT_EQ(m.parts.leds->Reg(0x01), 0x09) << int(c.bit);
    }
    // A switch whose register cannot be read is left alone.
    PwmMachine m("QB5136");
    // A DeafDevice at 0x32 answers no reads; setters must then write nothing, and the inverted
    // slot getter reports 1.
    auto deaf = std::make_shared<pwm_test::DeafDevice>();
    m.Machine().Smbus().Attach(0x32, deaf);
    m.Board().SetHdLed(true);
    m.Board().SetDdrPhaseMode(1);
    EXPECT_TRUE(deaf->writes.empty());
    EXPECT_EQ(m.Board().GetSlotLed(), 1);
}

TEST(DigitalPwmSwitches, CpuLedWiringByBoard)
{
    for (const char* cls : pwm_test::kClasses) {
        PwmMachine m(cls);
        m.Board().SetCpuPhaseLed(true);
        EXPECT_EQ(m.Board().GetCpuPhaseLed(), 1) << cls;
        m.Board().SetCpuPhaseLed(false);
        EXPECT_EQ(m.Board().GetCpuPhaseLed(), 0) << cls;
    }
    PwmMachine qb5113("QB5113");
    // On QB5113 the CPU LED is bit 3 of controller register 0x01: 0x80 | 0x08 = 0x88, with bit 7
    // kept.
    qb5113.parts.leds->Reg(0x01) = 0x80;
    qb5113.Board().SetCpuPhaseLed(true);
    EXPECT_EQ(qb5113.parts.leds->Reg(0x01), 0x88);
    qb5113.parts.leds->Reg(0x00) = 0x00;  // the state register decides
    // The getter reads register 0x00, so clearing it reads 0 even though bit 3 of 0x01 is still
    // set.
    EXPECT_EQ(qb5113.Board().GetCpuPhaseLed(), 0);

    // Each Super I/O switch drives its own pin: output data 0x81 + 16 p, enabled
    // as an output (0x80 + 16 p) when read back.
    struct Pin {
        const char* cls;
        void (intel_pwm::DigitalPwmBoard::*set)(bool);
        int (intel_pwm::DigitalPwmBoard::*get)();
        int port;
        int bit;
    };
    using B = intel_pwm::DigitalPwmBoard;
    const std::vector<Pin> pins = {
        {"QB5136", &B::SetCpuPhaseLed, &B::GetCpuPhaseLed, 5, 6}, {"QB5116", &B::SetCpuPhaseLed, &B::GetCpuPhaseLed, 6, 4},
        {"QB5114", &B::SetCpuPhaseLed, &B::GetCpuPhaseLed, 5, 6}, {"QB5114", &B::SetVttPhaseLed, &B::GetVttPhaseLed, 5, 6},
        {"QB5112", &B::SetCpuPhaseLed, &B::GetCpuPhaseLed, 5, 6},
    };
    for (const Pin& pin : pins) {
        PwmMachine m(pin.cls);
        // Port 5 gives 0xD1, port 6 gives 0xE1; the register just below (0xD0, 0xE0) is the output
        // enable, all in config bank 6.
        const auto output = static_cast<std::uint8_t>(0x81 + 16 * pin.port);
        const std::uint8_t before = m.parts.superIo->ConfigRegister(6, output);
        (m.Board().*pin.set)(true);
        // Only the pin's bit may change; the rest of the data register is kept.
        EXPECT_EQ(m.parts.superIo->ConfigRegister(6, output), before | (1 << pin.bit)) << pin.cls << " port " << pin.port;
        EXPECT_EQ((m.Board().*pin.get)(), 1) << pin.cls;
        // The setter also enables the pin as an output.
        EXPECT_NE(m.parts.superIo->ConfigRegister(6, static_cast<std::uint8_t>(output - 1)) & (1 << pin.bit), 0) << pin.cls;
        EXPECT_TRUE(m.Machine().GetViolations().Empty()) << pin.cls;
    }
    PwmMachine vtt("QB5114");
    vtt.Board().SetVttPhaseMode(1);
    // Mask 0x48 covers bits 6 and 3 of port 5: the mode drives bit 3 and leaves bit 6, the LED pin
    // from the table above, clear.
    EXPECT_EQ(vtt.parts.superIo->ConfigRegister(6, 0xD1) & 0x48, 0x08);
    EXPECT_EQ(vtt.Board().GetVttPhaseMode(), 1);
    EXPECT_NE(vtt.parts.superIo->ConfigRegister(6, 0xD0) & 0x08, 0);

    // QB5114: the VTT LED is the CPU LED's pin.
    PwmMachine qb5114("QB5114");
    qb5114.Board().SetVttPhaseLed(true);
    // Both getters read the same pin, so setting one shows in the other.
    EXPECT_EQ(qb5114.Board().GetCpuPhaseLed(), 1);
    EXPECT_EQ(qb5114.Board().GetVttPhaseLed(), 1);

    // Boards without the LED/phase controller: the other switches do nothing and read 0.
    for (const char* cls : {"QB5116", "QB5112", "QB5114"}) {
        PwmMachine m(cls);
        m.Trace().Clear();
        m.Board().SetDdrPhaseLed(true);
        m.Board().SetPchPhaseLed(true);
        m.Board().SetSlotLed(true);
        m.Board().SetHdLed(true);
        m.Board().SetQuickpadSwitch(true);
        // Zero trace means none of the five setters reached hardware on these classes.
        EXPECT_EQ(m.Trace().Total(), 0u) << cls;
        EXPECT_EQ(m.Board().GetSlotLed() + m.Board().GetHdLed() + m.Board().GetQuickpadSwitch() +
                      m.Board().GetDdrPhaseLed() + m.Board().GetPchPhaseLed(),
                  0)
            << cls;
    }
}

// A fixed mode writes the same byte to 0x13-0x16, with the mode in both nibbles (4 gives 0x44, 6
// gives 0x66); version-0 QB5112 writes 0. Mode 0 first writes a per-board table to registers 1-8.
TEST(DigitalPwmSwitches, CpuPhaseModes)
{
    struct Case {
        const char* cls;
        const char* version;
        int mode;
        Writes expected;
    };
    const std::vector<Case> cases = {
        {"QB5136", "", 4, {{0x13, 0x44}, {0x14, 0x44}, {0x15, 0x44}, {0x16, 0x44}}},
        {"QB5136", "", 0, {{1, 102}, {2, 88}, {3, 74}, {4, 63}, {5, 54}, {6, 42}, {7, 28}, {8, 11},
                           {0x13, 135}, {0x14, 101}, {0x15, 67}, {0x16, 33}}},
        {"QB5113", "", 0, {{1, 82}, {2, 72}, {3, 54}, {4, 46}, {5, 42}, {6, 31}, {7, 19}, {8, 11},
                           {0x13, 135}, {0x14, 101}, {0x15, 67}, {0x16, 33}}},
        {"QB5116", "", 6, {{0x13, 0x66}, {0x14, 0x66}, {0x15, 0x66}, {0x16, 0x66}}},
        {"QB5116", "", 0, {{1, 86}, {2, 86}, {3, 86}, {4, 78}, {5, 66}, {6, 49}, {7, 28}, {8, 11},
                           {0x13, 102}, {0x14, 101}, {0x15, 67}, {0x16, 33}}},
        {"QB5112", "0.1", 4, {{0x13, 0}, {0x14, 0}, {0x15, 0}, {0x16, 0}}},
        {"QB5112", "0.1", 0, {{1, 86}, {2, 86}, {3, 86}, {4, 86}, {5, 86}, {6, 49}, {7, 28}, {8, 11},
                              {0x13, 68}, {0x14, 68}, {0x15, 67}, {0x16, 33}}},
    };
    for (const Case& c : cases) {
        PwmMachine m(c.cls, c.version);
        m.Board().SetCpuPhaseMode(c.mode);
        // Compares the whole ordered write log, so the order of writes matters as well as the
        // values.
        EXPECT_EQ(m.parts.pwm->Writes(), c.expected) << c.cls << " mode " << c.mode;
        EXPECT_EQ(m.Board().PhaseMode(), c.mode);
        // Only mode 0 counts as automatic.
        EXPECT_EQ(m.Board().IsCpuPhaseAuto(), c.mode == 0 ? 1 : 0) << c.cls << " mode " << c.mode;
        if (c.mode == 0) {
            EXPECT_EQ(m.Board().GetCpuPhaseMode(), 0) << c.cls;
        }
    }
    PwmMachine m("QB5136");
    m.Board().SetCpuPhaseMode(4);
    EXPECT_EQ(m.Board().GetCpuPhaseMode(), 4);
    EXPECT_EQ(m.Board().GetCpuPhaseModeText(3), "3 Phase");
    // Mode 0's text names the board's automatic default.
    EXPECT_EQ(m.Board().GetCpuPhaseModeText(0), "Auto (4 Phase)");
    m.parts.pwm->SetActivePhases(0x35);
    // The count text is read from the PWM controller's active-phase register; QB5116 and QB5112
    // report "0" there.
    EXPECT_EQ(m.Board().GetCpuPhaseCountText(), "5");
    for (const char* cls : {"QB5116", "QB5112"}) EXPECT_EQ(PwmMachine(cls).Board().GetCpuPhaseCountText(), "0") << cls;

    // A version-0 QB5112 starts in its own automatic setting.
    PwmMachine v0("QB5112", "0.1");
    // Version-0 QB5112 reports mode 0 with no change, and its automatic text carries no phase
    // count.
    EXPECT_EQ(v0.Board().PhaseMode(), 0);
    EXPECT_EQ(v0.Board().GetCpuPhaseModeText(v0.Board().GetCpuPhaseMode()), "Auto");
}

// In automatic mode the count follows the load register 0x19 through per-board thresholds: on
// QB5136 a load of 42 gives 3 phases and 41 gives 2.
TEST(DigitalPwmSwitches, PhaseCounts)
{
    struct Case {
        const char* cls;
        bool automatic;
        std::uint8_t load;    // register 0x19
        std::uint8_t active;  // register 0x1C
        int count;
        int mode;
    };
    const std::vector<Case> cases = {
        {"QB5136", true, 102, 3, 8, 0}, {"QB5136", true, 42, 3, 3, 0},  {"QB5136", true, 41, 3, 2, 0},
        {"QB5136", true, 0, 3, 2, 0},   {"QB5136", false, 0, 6, 6, 6},  {"QB5113", true, 82, 3, 8, 0},
        {"QB5113", true, 72, 3, 7, 0},  {"QB5113", true, 46, 3, 5, 0},  {"QB5113", true, 42, 3, 4, 0},
        {"QB5113", true, 30, 3, 2, 0},  {"QB5114", true, 54, 3, 6, 0},  {"QB5114", true, 53, 3, 5, 0},
        {"QB5114", true, 31, 3, 3, 0},  {"QB5114", false, 0, 12, 8, 12}, {"QB5114", false, 0, 0, 1, 0},
        {"QB5116", true, 102, 3, 3, 0}, {"QB5116", false, 0, 12, 12, 12}, {"QB5112", false, 0, 7, 7, 7},
    };
    for (const Case& c : cases) {
        PwmMachine m(c.cls);
        // Manual mode is selected with 2, but the mode read back comes from register 0x1C: 6 reads
        // 6 and 12 reads 12.
        m.Board().SetCpuPhaseMode(c.automatic ? 0 : 2);
        m.parts.pwm->SetLoad(c.load);
        m.parts.pwm->SetActivePhases(c.active);
        // QB5114 caps its manual count at 8 (active 12) and reports 1 phase in mode 0 when active
        // is 0.
        EXPECT_EQ(m.Board().GetCpuPhaseCount(), c.count) << c.cls << " load " << int(c.load) << " active " << int(c.active);
        EXPECT_EQ(m.Board().GetCpuPhaseMode(), c.mode) << c.cls << " load " << int(c.load) << " active " << int(c.active);
    }
}

TEST(DigitalPwmSwitches, RailPhases)
{
    PwmMachine m("QB5136");
    m.Board().SetDdrPhaseMode(1);
    m.Board().SetVttPhaseMode(7);
    // DDR 1 and VTT 7 give 0x28. Then PCH 1 and DDR 0 give 0x0A: VTT keeps bit 3, DDR's bit 5
    // clears and PCH adds bit 1.
    EXPECT_EQ(m.parts.leds->Reg(0x11), 0x28);
    EXPECT_EQ(m.Board().GetDdrPhaseState(), 1);
    EXPECT_EQ(m.Board().GetDdrPhaseMode(), 1);
    EXPECT_EQ(m.Board().GetPchPhaseState(), 0);
    // The VTT mode set as 7 reads back as 1.
    EXPECT_EQ(m.Board().GetVttPhaseMode(), 1);
    EXPECT_EQ(m.Board().GetDdrPhaseModeText(0), "Auto (2 Phase)");
    EXPECT_EQ(m.Board().GetPchPhaseModeText(0), "Auto (1 Phase)");
    EXPECT_EQ(m.Board().GetVttPhaseModeText(1), "2 Phase");
    m.Board().SetPchPhaseMode(1);
    m.Board().SetDdrPhaseMode(0);
    EXPECT_EQ(m.parts.leds->Reg(0x11), 0x0A);

    PwmMachine p55("QB5114");
    p55.Board().SetVttPhaseMode(1);
    EXPECT_EQ(p55.Board().GetVttPhaseState(), 1);
    EXPECT_EQ(p55.Board().GetVttPhaseModeText(0), "Auto (2 Phase)");
    // QB5114 has no DDR rail text; it offers only VTT.
    EXPECT_EQ(p55.Board().GetDdrPhaseModeText(0), "");
    for (const char* cls : {"QB5116", "QB5112"}) {
        PwmMachine none(cls);
        EXPECT_EQ(none.Board().GetVttPhaseModeText(0), "") << cls;
        none.Trace().Clear();
        none.Board().SetVttPhaseMode(1);
        // Classes without a VTT rail give an empty text and make no hardware access.
        EXPECT_EQ(none.Trace().Total(), 0u) << cls;
    }
}

TEST(DigitalPwmSwitches, FanLevels)
{
    PwmMachine m("QB5136");
    m.Board().SetSystemFan3Level(0);
    m.Board().SetSystemFan4Level(1);
    // Fan 3 level 0 lands in fan controller register 0x75 as duty 127. Levels 0/1/2 give duties
    // 127/191/255, shown as 50/75/100 %.
    EXPECT_EQ(m.parts.fanController->Reg(0x75), 127);
    EXPECT_EQ(m.Board().GetSystemFan3Duty(), 127);
    EXPECT_EQ(m.Board().GetSystemFan4Duty(), 191);
    m.Board().SetCpuFanLevel(2);
    // The CPU fan and system fan 2 read back 1 for level 2 and 0 for level 1.
    EXPECT_EQ(m.Board().GetCpuFanDuty(), 1);
    m.Board().SetCpuFanLevel(1);
    EXPECT_EQ(m.Board().GetCpuFanDuty(), 0);
    m.Board().SetSystemFan2Level(2);
    EXPECT_EQ(m.Board().GetSystemFan2Duty(), 1);
    EXPECT_EQ(m.Board().GetFanLevelText(0), "50 %");
    EXPECT_EQ(m.Board().GetFanLevelText(1), "75 %");
    EXPECT_EQ(m.Board().GetFanLevelText(2), "100 %");
    m.Trace().Clear();
    for (int level : {-1, 3}) {
        m.Board().SetCpuFanLevel(level);
        m.Board().SetSystemFan3Level(level);
    }
    // Levels -1 and 3 are rejected before any hardware access.
    EXPECT_EQ(m.Trace().Total(), 0u);

    // QB5114 reads no speeds from the fan controller but still sets its duties.
    PwmMachine p55("QB5114");
    p55.Board().SetSystemFan3Level(2);
    p55.Board().SetSystemFan4Level(0);
    // On QB5114, fan 3 uses register 0x75 and fan 4 uses 0x85.
    EXPECT_EQ(p55.parts.fanController->Reg(0x75), 255);
    EXPECT_EQ(p55.parts.fanController->Reg(0x85), 127);
    EXPECT_EQ(p55.Board().GetSystemFan3Duty(), 255);

    PwmMachine h57("QB5116");
    h57.Trace().Clear();
    h57.Board().SetSystemFan3Level(0);
    EXPECT_EQ(h57.Trace().Total(), 0u);
    EXPECT_EQ(h57.Board().GetSystemFan4Duty(), 0);
    // QB5116 writes no fan levels and reads duty 0, yet still reports an alarm limit of 1000 for
    // fan 4.
    EXPECT_EQ(h57.Board().GetFanAlarmLimit(4), 1000);
}

TEST(DigitalPwmSwitches, PowerSavingModes)
{
    struct Case {
        const char* cls;
        const char* version;
        int mode;
        int phaseMode;        // m_nPhaseMode afterwards
        std::uint8_t rails;   // LED/phase controller register 0x11 afterwards (boards that have it)
        int level;            // Super I/O level 0 afterwards
    };
    // Start-up: the board's default VTT option, Super I/O level 200 (QB5136,
    // QB5112), 201 (QB5114: option 200, options shifted by one) or 207
    // (QB5116: option 206); mode 2 one level below.
    const std::vector<Case> cases = {
        {"QB5136", "", 0, 8, 0x2A, 200}, {"QB5136", "", 1, 0, 0x00, 200}, {"QB5136", "", 2, 0, 0x00, 199},
        {"QB5116", "", 0, 6, 0, 207},    {"QB5116", "", 2, 0, 0, 206},    {"QB5114", "", 0, 8, 0, 201},
        {"QB5114", "", 2, 0, 0, 200},    {"QB5112", "", 0, 6, 0, 200},    {"QB5112", "0.1", 0, 4, 0, 200},
        {"QB5116", "", 1, 0, 0, 207},    {"QB5112", "0.1", 2, 0, 0, 199},
    };
    for (const Case& c : cases) {
        PwmMachine m(c.cls, c.version);
        // 0x14 is preset so the check below can show that the bits outside the rail switches
        // survive.
        if (m.parts.leds) m.parts.leds->Reg(0x11) = 0x14;
        m.Board().SetPowerSavingMode(c.mode);
        m.Board().ApplyPowerSavingMode();
        EXPECT_EQ(m.Board().PhaseMode(), c.phaseMode) << c.cls << " mode " << c.mode;
        if (m.parts.leds) {
            // Mode 0 sets the rails (0x2A on QB5136); modes 1 and 2 clear them, leaving only the
            // preset.
            EXPECT_EQ(m.parts.leds->Reg(0x11), c.rails | 0x14) << c.cls << " mode " << c.mode;
        }
        // Mode 2 lowers level 0 by one; modes 0 and 1 keep the start-up level.
        EXPECT_EQ(m.parts.superIo->VoltageLevel(0), c.level) << c.cls << " mode " << c.mode;
    }
    // QB5113 sets item 1 on its DAC (0x6A register 1; start-up option 8, code
    // 0x00): mode 2 goes to option 7, code 0x41.
    for (const auto& [mode, code] : std::vector<std::pair<int, std::uint8_t>>{{0, 0x00}, {1, 0x00}, {2, 0x41}}) {
        PwmMachine m("QB5113");
        m.Board().SetPowerSavingMode(mode);
        m.Board().ApplyPowerSavingMode();
        EXPECT_EQ(m.Board().PhaseMode(), mode == 0 ? 8 : 0) << mode;
        EXPECT_EQ(m.parts.leds->Reg(0x11), mode == 0 ? 0x2A : 0x00) << mode;
        // Exactly one write, to register 1 of the DAC at 0x6A.
        EXPECT_EQ(m.parts.dacs.at(0x6A)->Writes(), (Writes{{1, code}})) << mode;
    }

    // QB5114 drives its VTT phase switch on GPIO port 5 pin 3.
    PwmMachine p55("QB5114");
    p55.Board().SetPowerSavingMode(0);
    p55.Board().ApplyPowerSavingMode();
    // Mode 0 leaves the QB5114 VTT switch on.
    EXPECT_EQ(p55.Board().GetVttPhaseMode(), 1);

    // Any other mode changes nothing but the cursor; QB5112 shows none.
    std::vector<bool> cursor;
    // The callback is static and captures the local cursor by reference, so it must be reset
    // before cursor goes out of scope.
    intel_pwm::DigitalPwmBoard::SetWaitCursor([&cursor](bool busy) { cursor.push_back(busy); });
    PwmMachine m("QB5136");
    m.Board().SetPowerSavingMode(3);
    m.Trace().Clear();
    m.Board().ApplyPowerSavingMode();
    EXPECT_EQ(m.Trace().Total(), 0u);
    // Mode 3 touches no hardware but still shows and hides the busy cursor, in that order.
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    PwmMachine qb5112("QB5112");
    qb5112.Board().ApplyPowerSavingMode();
    // QB5112 adds no cursor calls.
    EXPECT_EQ(cursor.size(), 2u);
    PwmMachine qb5116("QB5116");
    qb5116.Board().ApplyPowerSavingMode();
    EXPECT_EQ(cursor, (std::vector<bool>{true, false, true, false}));
    // Clears the static callback so later tests do not call into a dead vector.
    intel_pwm::DigitalPwmBoard::SetWaitCursor({});
}

TEST(DigitalPwmSwitches, ModeTwoAtTheFirstOptionStaysOnIt)
{
    // Item 1 starts at its first option: mode 2 keeps it there rather than
    // programming a level below the list.
    {
        PwmMachine m("QB5136", "", [](sim::Machine&, sim::DigitalPwmMachine& parts) {
            // Zeroing config registers 0xF0 and 0xF3 in bank 0x0B puts item 1 at its first option.
            parts.superIo->SetConfigRegister(0x0B, 0xF0, 0);
            parts.superIo->SetConfigRegister(0x0B, 0xF3, 0);
        });
        ASSERT_EQ(m.Board().Item1Step(), 0);
        m.Board().SetPowerSavingMode(2);
        m.Board().ApplyPowerSavingMode();
        EXPECT_EQ(m.parts.superIo->VoltageLevel(0), 0);
    }
    {
        PwmMachine m("QB5114", "", [](sim::Machine&, sim::DigitalPwmMachine& parts) {
            parts.superIo->SetConfigRegister(0x0B, 0xF0, 0);
            // On QB5114 level 1 is option 0, the same one-option offset as in the start-up levels
            // above.
            parts.superIo->SetConfigRegister(0x0B, 0xF3, 1);  // level 1: option 0
        });
        ASSERT_EQ(m.Board().Item1Step(), 0);
        m.Board().SetPowerSavingMode(2);
        m.Board().ApplyPowerSavingMode();
        EXPECT_EQ(m.parts.superIo->VoltageLevel(0), 1);
    }
    PwmMachine m("QB5113", "", [](sim::Machine&, sim::DigitalPwmMachine& parts) {
        parts.dacs.at(0x6A)->Reg(1) = 0x48;
    });
    ASSERT_EQ(m.Board().Item1Step(), 0);
    m.Board().SetPowerSavingMode(2);
    m.Board().ApplyPowerSavingMode();
    // The DAC gets its own start-up code written back once, not a lower one.
    EXPECT_EQ(m.parts.dacs.at(0x6A)->Writes(), (Writes{{1, 0x48}}));
}
