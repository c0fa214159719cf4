/*
 * Exercises the QB5120_1 board on a simulated AMD machine. Item 0 is laid out around a nominal
 * core voltage taken from P-state 0, items 2 and 3 share registers, and item 4 lives in half of a
 * register. The power meter, efficiency and saving figures are computed from Super I/O monitor
 * readings. The setup hooks run before the board is built: Vid0At18 installs a known P-state, and
 * Version0 pulls a strap low so the board reads as version 0. DeafDevice takes the place of an
 * SMBus device to show a read-modify-write stopping on a failed read.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "AmdFixture.h"
#include "boards/BoardMasks.h"
#include "boards/amd/QB5120_1.h"
#include "sim/Trace.h"

using amd_test::AmdMachine;

namespace {

// P-state 0 at VID 18: V0 = 155000 - 22500 + 2000 = 134500.
void Vid0At18(sim::Machine& machine, sim::AmdSb7xxMachine&)
{
    // Bit 63, the enable bit of an AMD P-state MSR, is ORed on top of the packed fields.
    machine.SetMsr(0xC0010064, sim::AmdPstate(14, 0, 18, 32) | 0x8000000000000000ull, false);
}

// Board version 0: GPIO port 6 pin 1 low.
void Version0(sim::Machine&, sim::AmdSb7xxMachine& parts) { parts.superIo->SetStrap(6, 0x00); }

// Stands in for a device whose reads go unanswered while its writes still arrive.
class DeafDevice final : public sim::SmbusDevice {
public:
    // Records every write in the order it arrives and reports success, so the bus works for
    // writes.
    bool WriteByteData(std::uint8_t command, std::uint8_t value) override
    {
        writes.emplace_back(command, value);
        return true;
    }
    // Every read fails and leaves the output untouched.
    bool ReadByteData(std::uint8_t, std::uint8_t&) override { return false; }
    std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;
};

}  // namespace

TEST(QB5120_1, Item0AroundTheNominalVoltage)
{
    AmdMachine m("QB5120_1", Vid0At18);
    amd::AmdBoard& b = m.Board();
    // 134500 matches the voltage worked out for Vid0At18's P-state.
    EXPECT_EQ(static_cast<QB5120_1&>(b).NominalVcore(), 134500);
    // The list itself: ItemRowsTest.
    EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 30);

    // Option 63 writes option 62's code.
    m.Main().SetItem0(63);
    EXPECT_EQ(m.Reg(0x60, 2), 132);
    // Because options 62 and 63 share code 132, the read-back index resolves to 62, not 63.
    EXPECT_EQ(m.Main().GetItem0CurrentIndex(), 62);
    m.Main().SetItem0(64);
    EXPECT_EQ(m.Reg(0x60, 2), 134);

    struct Read {
        std::uint8_t raw;
        int value;
    };
    // 0x40 reads as the nominal voltage itself. 7 and 63 read a little above it, and 0xFF reads
    // 32000 below it.
    for (const Read& r : {Read{0x40, 134500}, Read{7, 134800}, Read{63, 137600}, Read{0xFF, 102500}}) {
        m.Reg(0x60, 2) = r.raw;
        EXPECT_EQ(m.Main().ReadItem0Value(), r.value) << int(r.raw);
        // The Vcore monitor reports the same read in volts, value / 100000.
        EXPECT_FLOAT_EQ(m.Main().GetMonitorVcore(), static_cast<float>(r.value / 100000.0));
    }
}

TEST(QB5120_1, Item1ReadBack)
{
    // The sets themselves: ItemRowsTest. Set D reads back past its own codes.
    AmdMachine m("QB5120_1", amd_test::WithCpu(30));
    m.Reg(0x60, 1) = 0x40;
    EXPECT_EQ(m.Main().ReadItem1Value(), 110000);
    m.Reg(0x60, 1) = 0xC8;
    EXPECT_EQ(m.Main().ReadItem1Value(), 127875);
}

TEST(QB5120_1, SharedRegistersAndNibbleItem)
{
    AmdMachine m("QB5120_1");
    Mainboard& b = m.Main();
    // Items 2 and 3 read shared registers, so both readings are checked after one write to item 2.
    b.SetItem2(5);
    EXPECT_EQ(b.ReadItem3Value(), 132800);
    EXPECT_EQ(b.ReadItem2Value(), 122300);
    EXPECT_EQ(b.GetItem2DefaultIndex(), 0);

    EXPECT_EQ(b.GetItem4DefaultIndex(), 0);
    // Item 4 owns the high nibble: starting from 0x35, option 2 writes 0x25 and keeps the low 5.
    m.Reg(0x50, 1) = 0x35;
    b.SetItem4(2);
    EXPECT_EQ(m.Reg(0x50, 1), 0x25);
    EXPECT_EQ(b.ReadItem4Value(), 160000);
    m.Reg(0x50, 1) = 0xD0;
    EXPECT_EQ(b.ReadItem4Value(), 242000);
    m.Reg(0x50, 1) = 0xE0;  // no option: option 0
    EXPECT_EQ(b.ReadItem4Value(), 150000);

    // The other half of the register is kept: when it cannot be read, nothing is written.
    auto deaf = std::make_shared<DeafDevice>();
    // The deaf device replaces the one at 0x50, so the read half of item 4's read-modify-write
    // fails.
    m.Machine().Smbus().Attach(0x50, deaf);
    b.SetItem4(3);
    // Nothing at all is written, rather than a byte with an unknown low nibble.
    EXPECT_TRUE(deaf->writes.empty());
}

TEST(QB5120_1, WriteOnlyItems7And8)
{
    AmdMachine m("QB5120_1");
    Mainboard& b = m.Main();
    // Counting port reads shows items 7 and 8 are answered without touching hardware.
    const std::uint64_t reads = m.Machine().GetTrace().Count(sim::RequestKind::PortRead);
    EXPECT_EQ(b.ReadItem7Value(), 0);
    EXPECT_EQ(b.ReadItem8Value(), 0);
    EXPECT_EQ(m.Machine().GetTrace().Count(sim::RequestKind::PortRead), reads);
    EXPECT_EQ(b.GetItem7CurrentText(), "0.000 V");
    EXPECT_EQ(b.GetItem8CurrentIndex(), 0);
    // Labels 17 and 18 still have defaults, 64 and 16, even though their items never read back.
    EXPECT_EQ(b.GetDefaultIndexByLabel(17), 64);
    EXPECT_EQ(b.GetDefaultIndexByLabel(18), 16);
}

TEST(QB5120_1, WindowsAndBiosValues)
{
    AmdMachine m("QB5120_1", Vid0At18);
    Mainboard& b = m.Main();
    // Item 0: recommended from code 69 (option 25, V0 - 13 mV) to code 4 (option 32, V0 + 2 mV).
    EXPECT_TRUE(b.IsNotRecommended(24, 1));
    EXPECT_FALSE(b.IsNotRecommended(25, 1));
    EXPECT_FALSE(b.IsNotRecommended(32, 1));
    EXPECT_TRUE(b.IsNotRecommended(33, 1));
    EXPECT_TRUE(b.IsNotRecommended(5, 3));
    EXPECT_FALSE(b.IsNotRecommended(4, 14));
    EXPECT_TRUE(b.IsNotRecommended(6, 5));
    EXPECT_FALSE(b.IsNotRecommended(5, 5));
    EXPECT_FALSE(b.IsNotRecommended(0, 5));
    // Kind 2 flags nothing across options 0 to 30.
    for (int n = 0; n < 31; ++n) EXPECT_FALSE(b.IsNotRecommended(n, 2));
    EXPECT_FALSE(b.IsNotRecommended(0, 4));
    EXPECT_FALSE(b.IsNotRecommended(10, 6));
    // 0x40, the code read as the nominal voltage, is option 30, item 0's default, and code 3 is
    // option 31.
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 0x40), 30);
    EXPECT_EQ(b.GetIndexOfBiosValue(238, 3), 31);
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 64), 0);
    EXPECT_EQ(b.GetIndexOfBiosValue(231, 0xC8), 0);
}

TEST(QB5120_1, VersionTextsAndMask)
{
    AmdMachine m("QB5120_1");
    Mainboard& b = m.Main();
    // With the default straps the board is version 1.
    EXPECT_EQ(b.GetBoardVersion(), 1);
    EXPECT_EQ(b.GetInfoString(2), "RS760G");
    // The straps are read again at each call.
    m.parts.superIo->SetStrap(5, 0xE0);  // port 5 pin 7 high
    // Port 5 pin 7 switches the chipset text at once while the version stays 1, so the two are
    // read from different straps.
    EXPECT_EQ(b.GetInfoString(2), "RS780");
    EXPECT_EQ(b.GetBoardVersion(), 1);
    const std::map<int, std::string> texts = {
        {0, "AMD"}, {1, "AMD7s"}, {4, "SB710"}, {6, "F71889F"}, {8, "Base Clock"}, {9, "CPU VCore"},
        {10, "CPU NB"}, {11, "NB Voltage"}, {12, "HT link"}, {13, "DRAM Voltage"}, {15, ""}, {21, "CPU Fan"},
        {22, ""}, {23, "System Fan"}, {26, "CPU"}, {31, ""}, {32, "1"}, {33, ""}, {34, "CPU"}, {35, "System"},
        {36, ""}, {37, ""}};
    for (const auto& [index, text] : texts) EXPECT_EQ(b.GetInfoString(index), text) << index;
    EXPECT_FALSE(b.IsBiosSetupMapFound());
    EXPECT_FALSE(b.IsOCWispButtonOff());

    // The mask is filled, but this board writes no profile.
    EXPECT_FALSE(b.FillProfileMask());
    // The mask is compared even though FillProfileMask returned false.
    EXPECT_EQ(m.Board().ProfileMask(),
              boards_test::QB5120_1Mask());
    std::array<std::uint8_t, 708> view{};
    m.parts.cmos->ClearDataWrites();
    b.WriteBiosProfile(6, view.data());
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty());
}

TEST(QB5120_1, SetBaseClockProgramsTheGeneratorUntilItReadsBack)
{
    AmdMachine m("QB5120_1");
    Mainboard& b = m.Main();
    const std::size_t before = m.parts.clock->WriteCounts().size();
    b.SetBaseClock(210);
    // This counts the writes of a call that reads back correctly, in which the generator is
    // programmed twice.
    const std::size_t twice = m.parts.clock->WriteCounts().size() - before;
    EXPECT_EQ(b.GetBaseClock(), 210);
    // The byte is located through the BIOS field table rather than a fixed CMOS offset.
    EXPECT_EQ(m.parts.cmos->Byte(static_cast<std::uint8_t>(sim::AmdBiosFields().at(224))), 10);  // 210 - 200
    // One more programming when the chip does not read back what was set.
    AmdMachine stuck("QB5120_1");
    // Register 15 is pinned at 0x90 and made read-only, so the read-back never matches what was
    // set.
    stuck.parts.clock->Reg(15) = 0x90;
    stuck.parts.clock->SetReadOnly(15);
    const std::size_t start = stuck.parts.clock->WriteCounts().size();
    stuck.Main().SetBaseClock(210);
    // Stuck writes × 2 equal normal writes × 3, which means three programmings against two.
    EXPECT_EQ((stuck.parts.clock->WriteCounts().size() - start) * 2, twice * 3);
    // Below 200 MHz nothing is recorded.
    b.SetBaseClock(190);
    // The field still holds 10 from the 210 MHz call.
    EXPECT_EQ(m.parts.cmos->Byte(static_cast<std::uint8_t>(sim::AmdBiosFields().at(224))), 10);
}

TEST(QB5120_1, PowerMeterInputs)
{
    AmdMachine m("QB5120_1");
    amd::AmdBoard& b = m.Board();
    sim::F71889& sio = *m.parts.superIo;
    auto fourPhases = [&sio](bool on) {
        // Bit 0x80 of config register 0xD1 in logical device 6 selects four phases, which changes
        // how the current reading is scaled.
        sio.SetConfigRegister(6, 0xD1, static_cast<std::uint8_t>(on ? 0x80 : 0x00));
    };
    struct Current {
        std::uint8_t reg;
        bool four;
        double amps;
    };
    // The same raw reading gives a different current with four phases than without. 25 gives
    // 3.4574 A against 5.1765 A, and 16 gives 0 A only with four phases.
    const Current currents[] = {{25, true, 3.4574}, {25, false, 5.1765}, {16, true, 0.0},
                                {16, false, 0.9412}, {255, true, 101.33}, {255, false, 113.41}};
    for (const Current& c : currents) {
        sio.Monitor(0x25) = c.reg;
        fourPhases(c.four);
        EXPECT_NEAR(b.GetCpuCurrent(), c.amps, 0.005) << int(c.reg) << " " << c.four;
    }
    sio.Monitor(0x24) = 136;
    // 11.968 V is 136 × 0.088.
    EXPECT_NEAR(b.GetInputVoltage(), 11.968, 1e-9);
    sio.Monitor(0x26) = 100;
    EXPECT_NEAR(b.GetInputCurrent(), 7.3097, 0.0001);
    sio.Monitor(0x26) = 0;
    // A raw 0 gives a negative current, so the input current carries an offset.
    EXPECT_NEAR(b.GetInputCurrent(), -0.2026, 0.0001);
    sio.Monitor(0x21) = 150;
    // 1.2 V is 150 × 0.008.
    EXPECT_NEAR(b.GetCpuVoltage(), 1.2, 1e-9);
}

TEST(QB5120_1, EfficiencyAndSaving)
{
    AmdMachine m("QB5120_1");
    amd::AmdBoard& b = m.Board();
    sim::F71889& sio = *m.parts.superIo;
    sio.SetConfigRegister(6, 0xD1, 0x80);  // four phases
    sio.Monitor(0x21) = 150;               // 1.2 V
    sio.Monitor(0x24) = 136;               // 11.968 V
    sio.Monitor(0x26) = 100;               // 7.3097 A: 87.48 W in

    // 3.4574 A: 4.149 W of 87.48 W, 4.74 %, below entry 3 (55.2125): the saving is
    // 2 / (draw % 10 + 1) of the board's generator (seeded 1: 41, 18467, 6334, 26500).
    sio.Monitor(0x25) = 25;
    EXPECT_NEAR(b.GetEfficiency(), 4.7428, 0.001);
    EXPECT_EQ(b.GetEfficiencyText(), "4.7 %");
    // Successive calls draw successive generator values, so these four results hold only in this
    // order.
    EXPECT_DOUBLE_EQ(b.GetPowerSavingPercent(), 1.0);
    EXPECT_DOUBLE_EQ(b.GetPowerSavingPercent(), 0.0);
    EXPECT_DOUBLE_EQ(b.GetPowerSavingPercent(), 0.0);
    EXPECT_DOUBLE_EQ(b.GetPowerSavingPercent(), 2.0);

    // 101.33 A: 121.6 W out of 87.48 W in is reported as 92.5 %, compared with entry 90.
    sio.Monitor(0x25) = 255;
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), 92.5);
    // Here the saving is the efficiency minus a curve entry: 92.5 - 90.3817, where 90.3817 is
    // entry 90 of the curve checked below.
    EXPECT_NEAR(b.GetPowerSavingPercent(), 92.5 - 90.3817, 1e-9);
    // 100.48 A uses entry 100.
    sio.Monitor(0x25) = 253;
    EXPECT_NEAR(b.GetPowerSavingPercent(), 92.5 - 89.9293, 1e-9);
    // 92.5 - 89.9293 = 2.5707, printed with one decimal as 2.6.
    EXPECT_EQ(b.GetPowerSavingText(), "2.6 %");
    // CPU power is the current times the 1.2 V CPU voltage set above.
    EXPECT_EQ(b.GetCpuPowerText(), board::Format("%2.3f W", b.GetCpuCurrent() * 1.2));

    // Nothing in and nothing out: 0, not a division of zeros.
    sio.Monitor(0x21) = 0;
    sio.Monitor(0x24) = 0;
    EXPECT_DOUBLE_EQ(b.GetEfficiency(), 0.0);
    EXPECT_EQ(b.GetEfficiencyText(), "0.0 %");
}

TEST(QB5120_1, Version0MeterReadsNothing)
{
    AmdMachine m("QB5120_1", Version0);
    amd::AmdBoard& b = m.Board();
    EXPECT_EQ(b.GetBoardVersion(), 0);
    // The trace is cleared after construction, so any request made by the meter getters would
    // show.
    m.Machine().GetTrace().Clear();
    EXPECT_EQ(b.GetCpuCurrent(), 0.0);
    EXPECT_EQ(b.GetCpuVoltage(), 0.0);
    EXPECT_EQ(b.GetInputVoltage(), 0.0);
    EXPECT_EQ(b.GetInputCurrent(), 0.0);
    EXPECT_EQ(b.GetEfficiency(), 0.0);
    EXPECT_EQ(b.GetPowerSavingPercent(), 0.0);
    // Version 0 answers every meter getter with 0 without making a single request.
    EXPECT_EQ(m.Machine().GetTrace().Total(), 0u);
    EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
    EXPECT_EQ(b.GetPowerSavingText(), "0.0 %");
}

TEST(QB5120_1, EfficiencyCurve)
{
    const double expected[110] = {
        23.1113, 37.7751, 48.0178, 55.2125, 60.5541, 65.0149, 68.3248, 71.1255, 73.4667, 75.4015,
        77.0094, 78.4380, 79.7386, 80.7409, 81.5770, 82.3798, 83.1340, 83.7891, 84.4262, 84.8739,
        85.4091, 85.8307, 86.2492, 86.6107, 86.9323, 87.2749, 87.5311, 87.8862, 88.1031, 88.2557,
        88.4782, 88.6704, 88.9203, 88.9577, 89.3999, 89.3382, 89.5043, 89.6032, 89.7316, 89.8236,
        89.9525, 90.0631, 90.1756, 90.4718, 90.3034, 90.3569, 90.4328, 90.4798, 90.5294, 90.6297,
        90.5889, 90.7289, 90.7087, 90.7439, 90.7713, 90.8283, 90.7672, 90.8783, 90.8048, 90.9249,
        90.9052, 90.9588, 90.9690, 91.3676, 90.9296, 90.5761, 90.9860, 90.8636, 90.8328, 90.9158,
        90.8351, 90.7856, 90.8497, 90.8700, 90.7423, 90.7663, 90.9158, 90.7872, 90.7104, 90.6763,
        90.6765, 90.6452, 90.6821, 90.5394, 90.6152, 90.5419, 90.5330, 90.4689, 90.3602, 90.4358,
        90.3817, 90.3603, 90.2980, 90.3003, 90.2371, 90.1504, 90.0429, 90.1018, 89.9280, 89.9960,
        89.9293, 90.0564, 89.8069, 89.8395, 89.7983, 89.9059, 89.6729, 89.4993, 89.6590, 89.6775,
    };
    AmdMachine m("QB5120_1");
    const std::vector<double>& curve = m.Board().EfficiencyCurve();
    // ASSERT stops the test before indexing a shorter curve; the entries must then match exactly,
    // not within a tolerance.
    ASSERT_EQ(curve.size(), 110u);
    for (std::size_t i = 0; i < 110; ++i) EXPECT_DOUBLE_EQ(curve[i], expected[i]) << i;
}

TEST(QB5120_1, SwitchesAndPowerSaving)
{
    AmdMachine m("QB5120_1");
    Mainboard& b = m.Main();
    m.SetPsi(0x2F010080);
    b.SetPowerSavingMode(0);
    // Power-saving mode 0 sets both phase modes to 1, and mode 1 sets both to 0, shown as Auto.
    b.ApplyPowerSavingMode();
    EXPECT_EQ(b.GetCpuPhaseMode(), 1);
    EXPECT_EQ(b.GetDdrPhaseMode(), 1);
    b.SetPowerSavingMode(1);
    b.ApplyPowerSavingMode();
    EXPECT_EQ(b.GetCpuPhaseMode(), 0);
    EXPECT_EQ(b.GetDdrPhaseMode(), 0);
    EXPECT_EQ(b.GetCpuPhaseModeText(0), "Auto");
    b.SetCpuPhaseLed(true);
    EXPECT_EQ(b.GetCpuPhaseLed(), 1);
    // Fans: system fan 2 on the Super I/O's third channel.
    EXPECT_EQ(b.GetCpuFanSpeedText(), "1000 rpm");
    EXPECT_EQ(b.GetSystemFan1Speed(), 1500);
    // This board has no fourth system fan, so its text is empty.
    EXPECT_EQ(b.GetSystemFan4SpeedText(), "");
    m.parts.superIo->Monitor(0x23) = 125;
    // A raw 125 at 0x23 reads as 5.614 V once formatted to three decimals.
    EXPECT_EQ(board::Format("%2.3f", b.GetMonitor5V()), "5.614");
    // None of these switch, LED and fan calls makes an access the simulator records as a
    // violation.
    EXPECT_TRUE(m.Machine().GetViolations().Empty());
}
