// Every write operation a board class's code has, called whether or not a
// page reaches it today, is served by the helper's gate for that class: the
// items' Set over their options, the clocks and ratio, switches and LEDs, fan
// levels, phase modes, power-saving and over-clocking modes, the VID latch and
// power monitor, BIOS items and profiles, EIST and the C-state bit, and the
// readings whose code writes too (a pin's output enabled before it is read).
// On every machine variant, through the driver as the board reaches it: no
// refusal.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "boards/BoardOnMachine.h"
#include "platform/MachineRefusals.h"
#include "support/MachineVariants.h"

namespace every_write_served {
namespace {

using boards_test::BoardOnMachine;

struct Item {
    int (Mainboard::*max)();
    void (Mainboard::*set)(int);
};
constexpr Item kItems[] = {
    {&Mainboard::GetItem0MaxIndex, &Mainboard::SetItem0}, {&Mainboard::GetItem1MaxIndex, &Mainboard::SetItem1},
    {&Mainboard::GetItem2MaxIndex, &Mainboard::SetItem2}, {&Mainboard::GetItem3MaxIndex, &Mainboard::SetItem3},
    {&Mainboard::GetItem4MaxIndex, &Mainboard::SetItem4}, {&Mainboard::GetItem5MaxIndex, &Mainboard::SetItem5},
    {&Mainboard::GetItem6MaxIndex, &Mainboard::SetItem6}, {&Mainboard::GetItem7MaxIndex, &Mainboard::SetItem7},
    {&Mainboard::GetItem8MaxIndex, &Mainboard::SetItem8}, {&Mainboard::GetItem9MaxIndex, &Mainboard::SetItem9},
    {&Mainboard::GetItem10MaxIndex, &Mainboard::SetItem10},
};
constexpr void (Mainboard::*kSwitches[])(bool) = {
    &Mainboard::SetCpuPhaseLed, &Mainboard::SetVttPhaseLed,   &Mainboard::SetDdrPhaseLed, &Mainboard::SetPchPhaseLed,
    &Mainboard::SetSlotLed,     &Mainboard::SetHdLed,         &Mainboard::SetQuickpadSwitch,
    &Mainboard::SetClockGenFlag, &Mainboard::SetEist,         &Mainboard::SetMsrE2Bit25,
};
constexpr void (Mainboard::*kLevels[])(int) = {
    &Mainboard::SetCpuFanLevel,   &Mainboard::SetSystemFan1Level, &Mainboard::SetSystemFan2Level,
    &Mainboard::SetSystemFan3Level, &Mainboard::SetSystemFan4Level, &Mainboard::SetCpuPhaseMode,
    &Mainboard::SetDdrPhaseMode,  &Mainboard::SetPchPhaseMode,    &Mainboard::SetVttPhaseMode,
    &Mainboard::SetPowerSavingMode, &Mainboard::SetOCMode,
};

// Reads whose code writes too (an output enabled before it is read, a
// controller's page selected): the LED, switch and phase getters and texts.
constexpr int (Mainboard::*kWritingReads[])() = {
    &Mainboard::GetCpuPhaseLed,  &Mainboard::GetVttPhaseLed,  &Mainboard::GetDdrPhaseLed,   &Mainboard::GetPchPhaseLed,
    &Mainboard::GetSlotLed,      &Mainboard::GetHdLed,        &Mainboard::GetQuickpadSwitch, &Mainboard::GetCpuPhaseMode,
    &Mainboard::GetDdrPhaseMode, &Mainboard::GetPchPhaseMode, &Mainboard::GetVttPhaseMode,  &Mainboard::GetCpuPhaseCount,
    &Mainboard::GetVttPhaseState, &Mainboard::GetDdrPhaseState, &Mainboard::GetPchPhaseState, &Mainboard::IsCpuPhaseAuto,
    &Mainboard::GetCpuFanDuty,   &Mainboard::GetSystemFan1Duty, &Mainboard::GetSystemFan2Duty, &Mainboard::GetSystemFan3Duty,
    &Mainboard::GetSystemFan4Duty,
    // Every other reading the pages make, in case a board's code selects or
    // enables something to take it.
    &Mainboard::GetItem0CurrentIndex, &Mainboard::GetItem1CurrentIndex, &Mainboard::GetItem2CurrentIndex,
    &Mainboard::GetItem3CurrentIndex, &Mainboard::GetItem4CurrentIndex, &Mainboard::GetItem5CurrentIndex,
    &Mainboard::GetItem6CurrentIndex, &Mainboard::GetItem7CurrentIndex, &Mainboard::GetItem8CurrentIndex,
    &Mainboard::GetItem9CurrentIndex, &Mainboard::GetItem10CurrentIndex, &Mainboard::GetCpuTemperature,
    &Mainboard::GetSystemTemperature, &Mainboard::GetTemperature3, &Mainboard::GetCpuFanSpeed,
    &Mainboard::GetSystemFan1Speed, &Mainboard::GetSystemFan2Speed, &Mainboard::GetSystemFan3Speed,
    &Mainboard::GetSystemFan4Speed, &Mainboard::GetVcoreCorrection, &Mainboard::GetCpuVid, &Mainboard::GetVcoreOffset,
    &Mainboard::GetBaseClock, &Mainboard::GetCpuClock, &Mainboard::GetBoardVersion,
};
constexpr std::string (Mainboard::*kReadingTexts[])() = {
    &Mainboard::GetRailCurrentText,  &Mainboard::GetTotalRailPowerText, &Mainboard::GetCpuPowerText,
    &Mainboard::GetEfficiencyText,   &Mainboard::GetPowerSavingText,    &Mainboard::GetCpuFanSpeedText,
    &Mainboard::GetSystemFan1SpeedText, &Mainboard::GetSystemFan2SpeedText, &Mainboard::GetItem0CurrentText,
    &Mainboard::GetItem1CurrentText, &Mainboard::GetItem2CurrentText,   &Mainboard::GetItem3CurrentText,
};
constexpr std::string (Mainboard::*kWritingTexts[])(int) = {
    &Mainboard::GetCpuPhaseModeText, &Mainboard::GetDdrPhaseModeText, &Mainboard::GetPchPhaseModeText,
    &Mainboard::GetVttPhaseModeText,
};

class EveryWriteServed : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryWriteServed, NoWriteOfTheBoardsCodeIsRefused)
{
    BoardOnMachine m;
    ASSERT_NO_FATAL_FAILURE(m.Build(GetParam()));
    Mainboard& board = m.Board();
    const std::size_t before = CountAccessRefusals(m.Machine());

    for (const Item& item : kItems) {
        const int max = (board.*item.max)();
        // Every option where there are few, else a spread over them and both ends.
        const int step = max > 64 ? max / 32 : 1;
        for (int index = 0; index <= max; index += step) (board.*item.set)(index);
        if (max >= 0) (board.*item.set)(max);
    }
    for (const auto get : kWritingReads) (board.*get)();
    for (const auto text : kWritingTexts)
        for (int mode = 0; mode <= 3; ++mode) (board.*text)(mode);
    (void)board.GetCpuPhaseCountText();
    for (const auto text : kReadingTexts) (void)(board.*text)();
    for (int channel = 0; channel < 4; ++channel) {
        (void)board.GetRailAdcText(channel);
        (void)board.GetRailPowerText(channel);
    }
    (void)board.GetMonitorVcore();
    (void)board.GetMonitor3V3();
    (void)board.GetMonitor5V();
    (void)board.GetMonitor12V();
    (void)board.GetCpuRatio();
    for (const auto set : kSwitches) {
        (board.*set)(true);
        (board.*set)(false);
    }
    for (const auto set : kLevels) {
        for (int level = 0; level <= 3; ++level) {
            (board.*set)(level);
            if (set == &Mainboard::SetPowerSavingMode) board.ApplyPowerSavingMode();
        }
    }
    board.SetBaseClock(board.GetBaseClock());
    board.SetBaseClock(board.GetBaseClock() + 1);
    board.SetCpuRatio(static_cast<int>(board.GetCpuRatio()));
    board.SetCpuRatio(static_cast<int>(board.GetCpuRatio()) - 1);
    board.LatchVIDOpen();
    board.LatchVIDClose();
    board.InitPowerMonitor();
    board.Reserved190(0);
    for (int item = 0; item < 64; ++item) board.SetBiosItem(item, board.GetBiosItem(item) ^ 1, true);
    board.FillProfileMask();
    // The stored profiles, and a record of the caller's own (its CMOS image
    // in the view's second copy, as the profile page passes it).
    for (int profile = 0; profile < 6; ++profile) board.WriteBiosProfile(profile, nullptr);
    std::array<std::uint8_t, 2 * 354> view{};
    board.GetBiosProfile(0, view.data());
    board.WriteBiosProfile(6, view.data() + 354 + 98);

    EXPECT_EQ(CountAccessRefusals(m.Machine()) - before, 0u)
        << ::testing::PrintToString(m.Machine().GetViolations().List());
}

INSTANTIATE_TEST_SUITE_P(AllMachines, EveryWriteServed, ::testing::ValuesIn(kMachineVariants),
                         [](const ::testing::TestParamInfo<const char*>& info) { return VariantTestName(info.param); });

}  // namespace
}  // namespace every_write_served
