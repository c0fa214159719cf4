// The readings the pages draw, on every machine variant: a healthy machine
// gives every one of them without a failed chip read (so a page that keeps
// what it showed after a failed read never freezes on a sound board: no probe
// that expects an unanswered address lies inside them); with every device on
// its SMBus silent, each reading a board makes over the bus counts as failed,
// so no page draws a figure the chips did not give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/MachineVariants.h"
#include "SelectedMachines.h"
#include "hw/HardwareLock.h"
#include "sim/Machine.h"
#include "sim/chips/SmbusHosts.h"

namespace {

struct PageReading {
    const char* what;
    std::function<void(Mainboard&)> read;
};

// What the over-clocking, CPU, power-saving, monitor, MOSFET and LED pages read of the board.
const std::vector<PageReading>& PageReadings()
{
    static const std::vector<PageReading> readings = {
        {"base clock", [](Mainboard& b) { b.GetBaseClock(); }},
        {"CPU ratio", [](Mainboard& b) { b.GetCpuRatio(); }},
        {"board version", [](Mainboard& b) { b.DetectBoardVersion(); }},
        {"items",
         [](Mainboard& b) {
             for (int item = 0; item <= 10; ++item) {
                 ItemCurrentText(b, item);
                 ItemCurrentIndex(b, item);
             }
         }},
        {"phases",
         [](Mainboard& b) {
             b.GetCpuPhaseModeText(b.GetCpuPhaseMode());
             b.GetDdrPhaseModeText(b.GetDdrPhaseMode());
             b.GetPchPhaseModeText(b.GetPchPhaseMode());
             b.GetVttPhaseModeText(b.GetVttPhaseMode());
         }},
        {"fans",
         [](Mainboard& b) {
             b.GetCpuFanSpeed(), b.GetSystemFan1Speed(), b.GetSystemFan2Speed(), b.GetSystemFan3Speed(),
                 b.GetSystemFan4Speed();
             b.GetCpuFanSpeedText(), b.GetSystemFan1SpeedText(), b.GetSystemFan2SpeedText(),
                 b.GetSystemFan3SpeedText(), b.GetSystemFan4SpeedText();
             for (int fan = 0; fan < 5; ++fan) b.GetFanAlarmLimit(fan);
         }},
        {"monitor",
         [](Mainboard& b) {
             const MonitorPass pass(b);
             b.GetCpuTemperature(), b.GetSystemTemperature(), b.GetTemperature3();
             b.GetMonitorVcore(), b.GetMonitor3V3(), b.GetMonitor5V(), b.GetMonitor12V();
             b.GetCpuPower(), b.GetPowerSavingPercent(), b.GetPowerSavingText(), b.GetCpuPowerText(),
                 b.GetEfficiencyText();
             b.GetRailPowerText(32), b.GetRailPowerText(33), b.GetRailPowerText(34);
         }},
        {"MOSFET temperatures",
         [](Mainboard& b) {
             for (int chip = 0; chip < 10; ++chip) b.GetMosfetTemperature(chip);
         }},
        {"LEDs",
         [](Mainboard& b) {
             b.GetCpuPhaseLed(), b.GetVttPhaseLed(), b.GetDdrPhaseLed(), b.GetPchPhaseLed(), b.GetSlotLed(),
                 b.GetHdLed(), b.GetQuickpadSwitch();
         }},
    };
    return readings;
}

class SilentChipReadings : public boards_test::OnSelectedMachine {};

TEST_P(SilentChipReadings, FailOnlyWhileTheChipsAreSilent)
{
    Mainboard& board = Board();
    sim::Machine& machine = *m_selection->SimulatedMachine();
    std::vector<std::string> failedWhenHealthy;
    for (const PageReading& reading : PageReadings()) {
        const std::uint64_t before = hw::FailedChipReads();
        reading.read(board);
        if (hw::FailedChipReads() != before) failedWhenHealthy.push_back(reading.what);
    }
    EXPECT_EQ(failedWhenHealthy, std::vector<std::string>{});

    // Every slave silent: a reading that went over the bus counts.
    for (int slave = 0; slave < 0x100; slave += 2) machine.GetFaults().SilenceSlave(static_cast<std::uint8_t>(slave));
    std::vector<std::string> uncounted;
    for (const PageReading& reading : PageReadings()) {
        const std::uint64_t before = hw::FailedChipReads();
        machine.GetTrace().Clear();
        reading.read(board);
        // A port written on a host controller: a transfer was set up.
        bool overTheBus = false;
        for (const sim::Request& request : machine.GetTrace().Of(sim::RequestKind::PortWrite))
            overTheBus = overTheBus ||
                         dynamic_cast<sim::SmbusHostModel*>(machine.PortDeviceAt(static_cast<std::uint16_t>(request.address)));
        if (overTheBus && hw::FailedChipReads() == before) uncounted.push_back(reading.what);
    }
    machine.GetFaults().Clear();
    EXPECT_EQ(uncounted, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AllMachines, SilentChipReadings, ::testing::ValuesIn(kMachineVariants),
                         [](const ::testing::TestParamInfo<const char*>& info) { return VariantTestName(info.param); });

}  // namespace
