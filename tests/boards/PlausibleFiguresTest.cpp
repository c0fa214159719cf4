#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "SelectedMachines.h"
#include "../support/MachineVariants.h"
#include "hw/spd/DDR2SPD.h"
#include "platform/time/Clock.h"
#include "sim/VirtualClock.h"

// Every simulated machine reads like a healthy board of its kind: each figure
// the monitor, power-saving, MOSFET, over-clocking, memory-timing and CPU
// pages show lies in the band a working board shows, and the figures agree
// with each other (the CPU's clock with its brand, the power figures with the
// rails, a fan's speed with its duty). A wrong divider, channel or offset in
// any one board, or a machine that feeds its board nonsense, fails its case.
namespace {

struct Band {
    double low;
    double high;
};

// What a healthy board shows.
constexpr Band kRail3V3{3.3 * 0.97, 3.3 * 1.03};
constexpr Band kRail5V{5.0 * 0.97, 5.0 * 1.03};
constexpr Band kRail12V{12.0 * 0.97, 12.0 * 1.03};
constexpr Band kVcore{0.80, 1.55};
constexpr Band kCpuTemperature{35, 50};
constexpr Band kBoardTemperature{30, 55};  // system and north bridge
constexpr Band kMosfetTemperature{40, 75};
constexpr Band kFanRpm{600, 4000};
constexpr Band kItemVolts{0.50, 2.60};  // CPU, chipset, PLL and memory voltages, memory references
constexpr Band kRailWatts{0.0, 150.0};
constexpr Band kEfficiency{75.0, 95.0};
constexpr Band kSaving{0.0, 15.0};
constexpr Band kSmallRailWatts{0.5, 30.0};  // 3.3 V and 5 V: chipset, memory, drives
constexpr double kOtherTwelveVoltWatts = 40.0;  // 12 V beside the CPU regulator: fans, graphics idle
constexpr double kEfficiencyAgreement = 5.0;    // shown efficiency against CPU power over input power (points)
constexpr double kClockAgreement = 0.02;        // the CPU clock against its brand's frequency
// Memory voltages of the modules' kind (DDR2 1.8 V, DDR3 1.5 V) and the ICH core.
constexpr Band kDdr2Volts{1.75, 1.95};
constexpr Band kDdr3Volts{1.45, 1.65};
constexpr Band kIchVolts{1.45, 1.60};

bool Within(double value, Band band) { return value >= band.low && value <= band.high; }

void ExpectIn(double value, Band band, const std::string& what)
{
    EXPECT_TRUE(Within(value, band)) << what << " reads " << value << ", outside " << band.low << " .. " << band.high;
}

// The number in a page text ("1.200 V", "45.3 %", "12.00 W"); NaN when none.
double Number(const std::string& text)
{
    static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
    std::smatch match;
    if (!std::regex_search(text, match, number)) return std::nan("");
    return std::stod(match.str());
}

bool IsVolts(const std::string& text)
{
    static const std::regex volts(R"(^\s*-?[0-9]+(\.[0-9]+)?\s*V\s*$)");
    return std::regex_match(text, volts);
}

using TextOf = std::string (Mainboard::*)();
using IndexOf = int (Mainboard::*)();
using OptionOf = std::string (Mainboard::*)(int);

struct ItemOps {
    IndexOf max;
    IndexOf current;
    TextOf currentText;
    OptionOf option;
};

const ItemOps kItems[11] = {
    {&Mainboard::GetItem0MaxIndex, &Mainboard::GetItem0CurrentIndex, &Mainboard::GetItem0CurrentText,
     &Mainboard::GetItem0OptionText},
    {&Mainboard::GetItem1MaxIndex, &Mainboard::GetItem1CurrentIndex, &Mainboard::GetItem1CurrentText,
     &Mainboard::GetItem1OptionText},
    {&Mainboard::GetItem2MaxIndex, &Mainboard::GetItem2CurrentIndex, &Mainboard::GetItem2CurrentText,
     &Mainboard::GetItem2OptionText},
    {&Mainboard::GetItem3MaxIndex, &Mainboard::GetItem3CurrentIndex, &Mainboard::GetItem3CurrentText,
     &Mainboard::GetItem3OptionText},
    {&Mainboard::GetItem4MaxIndex, &Mainboard::GetItem4CurrentIndex, &Mainboard::GetItem4CurrentText,
     &Mainboard::GetItem4OptionText},
    {&Mainboard::GetItem5MaxIndex, &Mainboard::GetItem5CurrentIndex, &Mainboard::GetItem5CurrentText,
     &Mainboard::GetItem5OptionText},
    {&Mainboard::GetItem6MaxIndex, &Mainboard::GetItem6CurrentIndex, &Mainboard::GetItem6CurrentText,
     &Mainboard::GetItem6OptionText},
    {&Mainboard::GetItem7MaxIndex, &Mainboard::GetItem7CurrentIndex, &Mainboard::GetItem7CurrentText,
     &Mainboard::GetItem7OptionText},
    {&Mainboard::GetItem8MaxIndex, &Mainboard::GetItem8CurrentIndex, &Mainboard::GetItem8CurrentText,
     &Mainboard::GetItem8OptionText},
    {&Mainboard::GetItem9MaxIndex, &Mainboard::GetItem9CurrentIndex, &Mainboard::GetItem9CurrentText,
     &Mainboard::GetItem9OptionText},
    {&Mainboard::GetItem10MaxIndex, &Mainboard::GetItem10CurrentIndex, &Mainboard::GetItem10CurrentText,
     &Mainboard::GetItem10OptionText},
};

class PlausibleFigures : public boards_test::OnSelectedMachine {
protected:
    PlausibleFigures() : OnSelectedMachine(/*keepRequestTrace=*/false) {}

    // The drivers' polls and pauses pass on the virtual clock, at no real cost.
    sim::VirtualClock m_clock;
    platform::ScopedClock m_clockScope{m_clock};
};

void CheckMonitorPage(Mainboard& board)
{
    ExpectIn(board.GetMonitorVcore(), kVcore, "Vcore");
    ExpectIn(board.GetMonitor3V3(), kRail3V3, "3.3 V");
    // A board without a 5 V reading (0) has the row taken off the page.
    const double fiveVolts = board.GetMonitor5V();
    if (fiveVolts != 0.0) ExpectIn(fiveVolts, kRail5V, "5 V");
    ExpectIn(board.GetMonitor12V(), kRail12V, "12 V");

    ExpectIn(board.GetCpuTemperature(), kCpuTemperature, "CPU temperature");
    ExpectIn(board.GetSystemTemperature(), kBoardTemperature, "system temperature");
    // No board measures a third (north-bridge) temperature: it reads 0 and
    // the page takes the row off.
    const int third = board.GetTemperature3();
    if (third != 0) ExpectIn(third, kBoardTemperature, "NB temperature");

    ExpectIn(board.GetCpuFanSpeed(), kFanRpm, "CPU fan");
    // A system fan that is fitted turns; one that is not reads 0.
    const int systemFans[4] = {board.GetSystemFan1Speed(), board.GetSystemFan2Speed(), board.GetSystemFan3Speed(),
                               board.GetSystemFan4Speed()};
    for (int fan = 0; fan < 4; ++fan)
        if (systemFans[fan] != 0) ExpectIn(systemFans[fan], kFanRpm, "system fan " + std::to_string(fan + 1));
}

void CheckPowerFigures(Mainboard& board, const char* machine)
{
    // The power pages read the phase count before the figures.
    board.GetCpuPhaseCount();
    const double cpuPower = board.GetCpuPower();
    const double inputPower = board.GetInputPower();
    EXPECT_GE(cpuPower, 0.0);
    EXPECT_LT(cpuPower, 200.0);
    // A rail the board does not measure has an empty text and stays blank.
    double railWatts[3] = {0, 0, 0};
    for (int channel : {32, 33, 34}) {
        const std::string text = board.GetRailPowerText(channel);
        if (text.empty()) continue;
        railWatts[channel - 32] = Number(text);
        ExpectIn(railWatts[channel - 32], kRailWatts, "rail power " + text);
    }
    // The regulator never puts out more than it takes in.
    if (cpuPower > 0.0 && inputPower > 0.0) {
        EXPECT_LT(cpuPower, inputPower);
    }
    // Efficiency is what the regulator delivers over what it draws: a
    // working regulator under load is 75-95 % efficient, and the figure shown
    // is the measured one within a few points. A board without a meter reads 0.
    const double efficiency = board.GetEfficiency();
    if (efficiency != 0.0 || (cpuPower > 0.0 && inputPower > 0.0)) ExpectIn(efficiency, kEfficiency, "efficiency");
    if (efficiency != 0.0 && cpuPower > 0.0 && inputPower > 0.0) {
        EXPECT_NEAR(efficiency, 100.0 * cpuPower / inputPower, kEfficiencyAgreement)
            << "efficiency shown against " << cpuPower << " W out of " << inputPower << " W";
    }
    // The rails a board measures carry the board: the CPU's regulator draws
    // its input from the 12 V rail beside fans and an idle graphics card; the
    // 3.3 V and 5 V rails carry chipset, memory and drives.
    if (railWatts[2] > 0.0) {
        ExpectIn(railWatts[0], kSmallRailWatts, "3.3 V rail power");
        ExpectIn(railWatts[1], kSmallRailWatts, "5 V rail power");
        if (inputPower > 0.0) {
            ExpectIn(railWatts[2], {inputPower, inputPower + kOtherTwelveVoltWatts},
                     "12 V rail power beside the CPU's input of " + std::to_string(inputPower) + " W");
        }
    }
    // The saving is the efficiency gained over the board's reference curve,
    // a few per cent at most, and never negative. QB5104, QB5129, QB5129_3
    // and QB5134 keep no curve: they save nothing to show.
    const double saving = board.GetPowerSavingPercent();
    const std::string name = machine;
    if (name.rfind("QB5104", 0) == 0 || name == "QB5134" || name == "QB5129" || name == "QB5129_3") {
        EXPECT_EQ(saving, 0.0) << "no reference curve, no saving";
    } else {
        ExpectIn(saving, kSaving, "power saving");
    }
}

// A fan the board drives turns at its duty: at half duty it turns at about
// half the speed it turns at full duty.
void CheckFanFollowsDuty(Mainboard& board)
{
    const int fullSpeed = board.GetCpuFanSpeed();
    const int fullDuty = board.GetCpuFanDuty();
    board.SetCpuFanLevel(0);  // 50 %
    if (board.GetCpuFanDuty() == fullDuty) return;  // the board does not drive its CPU fan
    const int halfSpeed = board.GetCpuFanSpeed();
    ExpectIn(halfSpeed, {0.40 * fullSpeed, 0.60 * fullSpeed},
             "CPU fan at 50 % duty (" + std::to_string(fullSpeed) + " rpm at full duty)");
    board.SetCpuFanLevel(2);  // 100 %
    EXPECT_EQ(board.GetCpuFanSpeed(), fullSpeed) << "CPU fan back at full duty";
}

// The memory modules the board's SPD reader finds.
bool Ddr2Modules(Mainboard& board)
{
    const std::unique_ptr<DDRSPD> spd(board.CreateSpdReader());
    return dynamic_cast<DDR2SPD*>(spd.get()) != nullptr;
}

// The DRAM timings a BIOS sets in Auto, in clocks of the modules' speed
// (DDR2-667..1066, DDR3-1066..1600), by BIOS item: 13 command timing, 14 CL,
// 15 tRCD, 16 tRP, 17 tRAS, 18 tRFC, 19 tWR, 20 tWTR, 21 tRRD, 22 tRTP, 23 tFAW.
struct TimingBand {
    int item;
    const char* name;
    Band ddr2;
    Band ddr3;
};
const TimingBand kTimingBands[] = {
    {13, "Memory Timing", {1, 3}, {1, 3}}, {14, "CAS Latency", {4, 7}, {6, 11}}, {15, "tRCD", {4, 7}, {6, 11}},
    {16, "tRP", {4, 7}, {6, 11}},          {17, "tRAS", {12, 24}, {15, 30}},    {18, "tRFC", {34, 85}, {44, 160}},
    {19, "tWR", {4, 8}, {8, 12}},          {20, "tWTR", {2, 4}, {4, 6}},        {21, "tRRD", {2, 4}, {4, 6}},
    {22, "tRTP", {2, 4}, {4, 6}},          {23, "tFAW", {15, 24}, {16, 32}},
};

// The memory-timing page of the Intel boards shows BIOS items 13-23 as they
// are (the one-button settings page and the profile page read them too).
void CheckMemoryTimings(Mainboard& board, bool ddr2)
{
    const std::string vendor = board.GetInfoString(0);
    if (vendor != "Intel" && vendor != "INTEL") return;  // the AMD page lists the AMD items; NVIDIA boards have none
    for (const TimingBand& timing : kTimingBands)
        ExpectIn(board.GetBiosItem(timing.item), ddr2 ? timing.ddr2 : timing.ddr3,
                 std::string(timing.name) + " (BIOS item " + std::to_string(timing.item) + ")");
}

// The AMD processors' brand strings name no frequency: their models' own.
struct RatedClock {
    const char* model;
    int mhz;
};
constexpr RatedClock kAmdClocks[] = {
    {"Phenom(tm) II X4 955", 3200}, {"Athlon(tm) II X2 250", 3000},
    {"Phenom(tm) II X6 1090T", 3200}, {"FX(tm)-8150", 3600},
};

// The frequency the brand names ("... @ 2.93GHz") or the model's; 0 when neither.
double BrandMHz(const std::string& brand)
{
    static const std::regex ghz(R"(@\s*([0-9]+\.[0-9]+)\s*GHz)");
    std::smatch match;
    if (std::regex_search(brand, match, ghz)) return std::stod(match.str(1)) * 1000.0;
    for (const RatedClock& rated : kAmdClocks)
        if (brand.find(rated.model) != std::string::npos) return rated.mhz;
    return 0.0;
}

// The CPU page: multiplier x bus speed is the processor's own frequency.
void CheckCpuPage(Mainboard& board)
{
    SystemInfo info;
    const std::string brand = info.GetCpuBrandString();
    const double rated = BrandMHz(brand);
    ASSERT_GT(rated, 0.0) << "no frequency known for \"" << brand << "\"";
    const double clock = static_cast<double>(board.GetCpuRatio()) * board.GetBaseClock();
    ExpectIn(clock, {rated * (1 - kClockAgreement), rated * (1 + kClockAgreement)},
             "ratio " + std::to_string(board.GetCpuRatio()) + " x " + std::to_string(board.GetBaseClock()) +
                 " MHz of \"" + brand + "\"");
    ExpectIn(board.GetCpuClock(), {rated * (1 - kClockAgreement), rated * (1 + kClockAgreement)}, "CPU clock");
}

void CheckMosfetPage(Mainboard& board)
{
    // The MOSFET page comes with QB5109, QB5110, QB5111 and QB5113, and its
    // menu entry where a board names it in text entry 33.
    const int id = board.GetBoardId();
    const bool offered = id == 5109 || id == 5110 || id == 5111 || id == 5113 || !board.GetInfoString(33).empty();
    if (!offered) return;  // no MOSFET page
    for (int chip = 0; chip < 10; ++chip)
        ExpectIn(board.GetMosfetTemperature(chip), kMosfetTemperature, "MOSFET " + std::to_string(chip));
}

// The item rows (of items 0-8) that the over-clocking page leaves off: items
// these boards only write (their reading is 0) and whose row has no board text. Every
// other row with options is on the page and reads a healthy figure.
struct HiddenRows {
    const char* board;  // a board class; its versions share its rows
    std::vector<int> items;
};
const HiddenRows kHiddenRows[] = {
    {"QB5108", {7, 8}},
    {"QB5120_1", {7, 8}},
    {"QB5121", {7, 8}},  // also QB5121_1 and QB5121_2
    {"QB5128", {7, 8}},
    {"QB5139", {0, 1, 2, 3, 4, 7, 8}},
};

// The board text that names an item's row: items 0-4 texts 9-13, items 5
// and 6 texts 15 and 16, items 7-10 texts 17-20.
int RowText(int item) { return item <= 4 ? 9 + item : 10 + item; }

std::vector<int> HiddenItems(const std::string& machine)
{
    for (const HiddenRows& rows : kHiddenRows)
        if (machine.rfind(rows.board, 0) == 0) return rows.items;
    return {};
}

void CheckOverclockingVoltages(Mainboard& board, const char* machine, bool ddr2)
{
    const std::vector<int> hidden = HiddenItems(machine);
    // Both pages hide a row by its empty board text, except on the fixed
    // layouts of the boards whose vendor text is exactly "Intel".
    if (!hidden.empty()) {
        EXPECT_NE(board.GetInfoString(0), "Intel");
    }
    // Items 0-8: the CPU, chipset, PLL and memory voltage rows of the
    // over-clocking pages.
    for (int item = 0; item < 9; ++item) {
        const ItemOps& ops = kItems[item];
        const std::string what = "item " + std::to_string(item);
        if (std::find(hidden.begin(), hidden.end(), item) != hidden.end()) {
            EXPECT_EQ(board.GetInfoString(RowText(item)), "") << what << " has a row on the page";
            continue;
        }
        const int max = (board.*ops.max)();
        if (max <= 0) continue;
        const int current = (board.*ops.current)();
        EXPECT_GE(current, 0) << what;
        EXPECT_LE(current, max) << what;
        const std::string text = (board.*ops.currentText)();
        if (!IsVolts(text)) continue;
        ExpectIn(Number(text), kItemVolts, what + " " + text);
        // The memory and ICH rows at the voltage their parts run at.
        const std::string caption = board.GetInfoString(RowText(item));
        std::string upper = caption;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.find("REF") != std::string::npos) continue;  // a memory reference voltage
        if (caption.find("DRAM") != std::string::npos || caption.find("Memory") != std::string::npos)
            ExpectIn(Number(text), ddr2 ? kDdr2Volts : kDdr3Volts, caption + " " + text);
        if (caption.find("ICH") != std::string::npos) ExpectIn(Number(text), kIchVolts, caption + " " + text);
    }
}

// One case per machine: the board is built once for every page's figures.
TEST_P(PlausibleFigures, EveryPageShowsHealthyFigures)
{
    Mainboard& board = Board();
    const bool ddr2 = Ddr2Modules(board);
    {
        SCOPED_TRACE("monitor page");
        CheckMonitorPage(board);
    }
    {
        SCOPED_TRACE("power figures");
        CheckPowerFigures(board, GetParam());
    }
    {
        SCOPED_TRACE("MOSFET page");
        CheckMosfetPage(board);
    }
    {
        SCOPED_TRACE("over-clocking page");
        CheckOverclockingVoltages(board, GetParam(), ddr2);
    }
    {
        SCOPED_TRACE("memory-timing page");
        CheckMemoryTimings(board, ddr2);
    }
    {
        SCOPED_TRACE("CPU page");
        CheckCpuPage(board);
    }
    {
        SCOPED_TRACE("fan control");
        CheckFanFollowsDuty(board);
    }
}

INSTANTIATE_TEST_SUITE_P(AllMachines, PlausibleFigures, ::testing::ValuesIn(kMachineVariants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 if (*c == '@') name += "_at_";
                                 else if (*c == '-') name += "minus";
                                 else name += *c == '.' ? '_' : *c;
                             }
                             return name;
                         });

}  // namespace
