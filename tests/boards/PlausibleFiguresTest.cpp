#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "sim/Machine.h"
#include "sim/VirtualClock.h"
#include "sim/chips/Rails.h"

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

// --- the machine agrees with itself ---

// How far a monitor reading may lie from the rail's setting: the 8 mV step
// of the monitor's ADC, the few millivolts the load drops between regulator
// and sense point, and the millivolt the texts round to.
constexpr double kAdcStepVolts = 0.008;
constexpr double kDroopVolts = 0.010;
constexpr double kTextRounding = 0.001;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Items of some boards.
struct BoardItems {
    const char* board;  // a board class or "<class>@<version>"; a class covers its versions
    std::vector<int> items;
};

bool Covers(const BoardItems& row, const std::string& machine)
{
    const std::string board = row.board;
    if (board.find('@') != std::string::npos) return machine == board;
    return machine == board || StartsWith(machine, (board + "@").c_str());
}

bool Listed(const std::vector<BoardItems>& rows, const std::string& machine, int item)
{
    for (const BoardItems& row : rows)
        if (Covers(row, machine) && std::find(row.items.begin(), row.items.end(), item) != row.items.end())
            return true;
    return false;
}

// The item that sets the core rail: item 0, but item 1 on QB5102 and
// QB5102_2 (the core regulator at controller 0x60 register 2 of these MCP61
// boards), whose item 0 is the DRAM voltage, a mirror of item 4 that their
// monitor does not read.
int CoreItem(const std::string& machine) { return StartsWith(machine, "QB5102") ? 1 : 0; }

// The monitor page shows the core voltage and the current texts of items
// 1-4: what it reads for item n's rail.
double MonitorReading(Mainboard& board, int item, int coreItem)
{
    if (item == coreItem) return board.GetMonitorVcore();
    return Number(ItemCurrentText(board, item));
}

// Two options of an item that a working board may run at: a third and two
// thirds up the list.
std::pair<int, int> TwoOptions(int max) { return {max / 3, 2 * max / 3}; }

// Setting an item the monitor shows to two options in turn: its reading
// follows the rail's setting, and so does the CPU voltage of a board's power
// meter, which measures the core rail too. An absolute option ("1.400 V") is
// read within an ADC step and the load's drop; an offset ("+0.028 V" over the
// CPU's own voltage) moves the reading by its own difference within an ADC step.
TEST_P(PlausibleFigures, MonitorReadsTheRailsTheItemsSet)
{
    Mainboard& board = Board();
    const std::string machine = GetParam();
    const int coreItem = CoreItem(machine);
    for (int item = 0; item <= 4; ++item) {
        const int max = ItemMaxIndex(board, item);
        if (max <= 0) continue;
        // An item the board does not read back (its text reads 0) is not on the monitor.
        if (item != coreItem && Number(ItemCurrentText(board, item)) == 0.0) continue;
        const auto [first, second] = TwoOptions(max);
        const std::string firstText = ItemOptionText(board, item, first);
        const std::string secondText = ItemOptionText(board, item, second);
        if (firstText.find('V') == std::string::npos) continue;  // a clock, not a rail
        SetItem(board, item, first);
        const double firstReading = MonitorReading(board, item, coreItem);
        const double firstMeter = board.GetCpuVoltage();
        SetItem(board, item, second);
        const double secondReading = MonitorReading(board, item, coreItem);
        const double secondMeter = board.GetCpuVoltage();
        SetItem(board, item, ItemDefaultIndex(board, item));
        const std::string what = "item " + std::to_string(item) + " at " + firstText + ", then " + secondText;
        std::vector<std::pair<const char*, std::pair<double, double>>> readings = {
            {"the monitor", {firstReading, secondReading}}};
        // A board without a power meter reads 0 V.
        if (item == coreItem && (firstMeter != 0.0 || secondMeter != 0.0))
            readings.push_back({"the power meter", {firstMeter, secondMeter}});
        for (const auto& [who, pair] : readings) {
            const auto [one, two] = pair;
            EXPECT_NEAR(two - one, Number(secondText) - Number(firstText), kAdcStepVolts + kTextRounding)
                << what << ": " << who << " reads " << one << " V, then " << two << " V";
            if (firstText.find('+') != std::string::npos) continue;
            for (const auto& [text, reading] : {std::pair{firstText, one}, std::pair{secondText, two}})
                EXPECT_NEAR(reading, Number(text), kAdcStepVolts + kDroopVolts + kTextRounding)
                    << what << ": set to " << text << ", " << who << " reads " << reading << " V";
        }
    }
}

// The boards whose core-voltage table is laid out around the processor's own
// voltage: their regulator follows the processor the machine carries. The
// processor's voltage code (bits 19-9 of its COFVID status and of P-state 0;
// the VID is its low 7 bits) and signature are set before the board is
// built; with item 0 at the option named (-1: as the machine powers on), the
// board shows the core voltage its table gives that processor, and the
// monitor, and a power meter that measures the core, read it 3 mV lower at
// the sense point within half an ADC step.
struct ProcessorCase {
    const char* variable;
    int code;
    std::uint32_t signature;  // the low 12 bits of CPUID leaf 1 (0: the machine's own)
    int option;
    double volts;
};
const ProcessorCase kProcessorCases[] = {
    // QB5121_1: the processor's base, 15 mV higher on board version 1 (".1").
    {"QB5121_1", 24, 0, -1, 1.250},       {"QB5121_1", 18, 0, -1, 1.325},       {"QB5121_1@1.0", 24, 0xF53, -1, 1.385},
    {"QB5121_1@1.0", 24, 0xF63, -1, 1.335}, {"QB5121_1@1.2", 44, 0, -1, 1.335}, {"QB5121_1@1.0", 18, 0, -1, 1.310},
    {"QB5121_1@1.0", 10, 0, -1, 1.260},   {"QB5121_1@1.0", 14, 0, -1, 1.260},   {"QB5121_1@1.0", 12, 0, -1, 1.185},
    {"QB5121_1@1.0", 140, 0, -1, 1.185},  {"QB5121_1@1.0", 156, 0, -1, 1.185},  {"QB5121_1@1.2", 544, 0, -1, 1.185},
    {"QB5121_1@1.0", 30, 0, -1, 1.160},   {"QB5121_1@1.0", 32, 0, -1, 1.135},   {"QB5121_1@1.0", 432, 0, -1, 1.135},
    {"QB5121_1@1.0", 24, 0, -1, 1.235},
    // QB5122 version 5 by the processor's group (code 0x80); version 3 from
    // 352 mV under 1.376 V less 12.5 mV a VID step (code 0xD0); the others
    // 1 mV over the VID voltage (code 0x02).
    {"QB5122@5.0", 13, 0, -1, 1.193},     {"QB5122@5.0", 24, 0, -1, 1.068},     {"QB5122@5.0", 33, 0, -1, 1.133},
    {"QB5122@3.0", 12, 0, 0, 0.874},      {"QB5122", 20, 0, 17, 1.301},
    // QB5120_1: 20 mV over the VID voltage.
    {"QB5120_1", 18, 0, -1, 1.345},
    // The VID voltage; QB5106 and QB5124 take 1.350 V as 1.380 V, QB5133 as
    // 1.378 V (its code 0xD0 300 mV under).
    {"QB5129", 20, 0, -1, 1.300},         {"QB5129_3", 28, 0, -1, 1.200},       {"QB5130", 20, 0, -1, 1.300},
    {"QB5124@4.0", 16, 0, -1, 1.380},     {"QB5124", 20, 0, -1, 1.300},         {"QB5106", 16, 0, -1, 1.380},
    {"QB5133@2.0", 16, 0, 0, 1.078},      {"QB5133", 20, 0, 0, 1.000},
};

void SetProcessor(const ProcessorCase& c, sim::Machine& machine)
{
    for (std::uint32_t msr : {0xC0010071u, 0xC0010064u}) {
        std::uint64_t value = 0;
        if (!machine.PeekMsr(msr, value)) continue;
        value = (value & ~(std::uint64_t{0x7FF} << 9)) | static_cast<std::uint64_t>(c.code) << 9;
        machine.SetMsr(msr, value, false);
    }
    std::array<std::uint32_t, 4> leaf1{};
    if (c.signature != 0 && machine.Cpuid(1, leaf1)) {
        leaf1[0] = (leaf1[0] & ~0xFFFu) | c.signature;
        machine.SetCpuid(1, leaf1);
    }
}

TEST(CoreRail, FollowsTheProcessorTheMachineCarries)
{
    sim::VirtualClock clock;
    platform::ScopedClock clockScope{clock};
    boards_test::ForEachSelectedMachine(kProcessorCases, SetProcessor, [](const ProcessorCase& c, Mainboard& board) {
        SCOPED_TRACE(std::string(c.variable) + " with code " + std::to_string(c.code));
        if (c.option >= 0) SetItem(board, 0, c.option);
        EXPECT_NEAR(Number(ItemCurrentText(board, 0)), c.volts, kTextRounding) << "the board's item 0";
        EXPECT_NEAR(board.GetMonitorVcore(), c.volts - sim::kCoreDroopVolts, kAdcStepVolts / 2 + 1e-6)
            << "the monitor";
        const double meter = board.GetCpuVoltage();
        if (meter != 0.0) {
            EXPECT_NEAR(meter, c.volts - sim::kCoreDroopVolts, kAdcStepVolts / 2 + 1e-6) << "the power meter";
        }
    });
}

// The settings named when the monitor was found not to follow: the core
// voltage a user sets, by the option's text, and what a working board's
// monitor then reads.
struct CoreSetting {
    const char* machine;
    const char* option;  // the option's text on the over-clocking page
    double volts;
};
const CoreSetting kCoreSettings[] = {
    {"QB5101", "1.287 V", 1.287},   {"QB5107", "1.330 V", 1.330},   {"QB5122_2", "1.344 V", 1.344},
    {"QB5104", "1.400 V", 1.400},   {"QB5134", "1.400 V", 1.400},   {"QB5136", "1.25000 V", 1.250},
    {"QB5109", "1.25000 V", 1.250}, {"QB5129", "1.258 V", 1.258},   {"QB5108", "1.258 V", 1.258},
};

TEST_P(PlausibleFigures, MonitorReadsTheCoreVoltageSet)
{
    const std::string machine = GetParam();
    for (const CoreSetting& setting : kCoreSettings) {
        if (machine != setting.machine) continue;
        Mainboard& board = Board();
        int index = -1;
        for (int k = 0; k <= ItemMaxIndex(board, 0) && index < 0; ++k)
            if (ItemOptionText(board, 0, k) == setting.option) index = k;
        ASSERT_GE(index, 0) << "no option " << setting.option;
        SetItem(board, 0, index);
        EXPECT_NEAR(board.GetMonitorVcore(), setting.volts, kAdcStepVolts + kDroopVolts + kTextRounding)
            << "CPU Vcore set to " << setting.option;
    }
}

// The DRAM voltage each board's own table gives as its default (item 4), by
// machine: what the BIOS sets on a fresh machine, and the kind of module the
// table is made for (DDR3 below 1.7 V, rated 1.5 V; DDR2 from 1.8 V, rated 1.8 V).
struct DramDefault {
    const char* machine;
    double volts;
};
const DramDefault kDramDefaults[] = {
    {"QB5101", 1.800},   {"QB5102", 1.788},       {"QB5102_2", 1.788},     {"QB5102_2@2.2", 1.800},
    {"QB5103", 1.473},   {"QB5104", 1.500},       {"QB5104@5.0", 1.500},   {"QB5105", 1.800},
    {"QB5106", 1.500},   {"QB5107", 1.500},       {"QB5108", 1.490},       {"QB5109", 1.530},
    {"QB5110", 1.500},   {"QB5110@0.1", 1.500},   {"QB5111", 1.530},       {"QB5112", 1.500},
    {"QB5112@0.2", 1.500}, {"QB5113", 1.500},     {"QB5113@0.1", 1.500},   {"QB5114", 1.500},
    {"QB5115", 1.500},   {"QB5115@0", 1.500},     {"QB5116", 1.500},       {"QB5117", 1.500},
    {"QB5118", 1.500},   {"QB5119", 1.473},       {"QB5119_7", 1.475},     {"QB5120", 1.500},
    {"QB5120_1", 1.500}, {"QB5121", 1.600},       {"QB5121_1", 1.600},     {"QB5121_1@1.0", 1.600},
    {"QB5121_1@1.2", 1.600}, {"QB5121_2", 1.600}, {"QB5122", 1.502},       {"QB5122@1.0", 1.502},
    {"QB5122@2.0", 1.550}, {"QB5122@3.0", 1.504}, {"QB5122@5.0", 1.500},   {"QB5122_2", 1.550},
    {"QB5123", 1.900},   {"QB5123@2", 1.500},     {"QB5123_2", 1.500},     {"QB5123_2@1.0", 1.900},
    {"QB5124", 1.500},   {"QB5124@1.0", 1.500},   {"QB5124@3.0", 1.500},   {"QB5124@4.0", 1.500},
    {"QB5124@5.0", 1.500}, {"QB5124_1", 1.500},   {"QB5125", 1.500},       {"QB5126", 1.500},
    {"QB5126@0", 1.500}, {"QB5126@-1", 1.500},    {"QB5126@11", 1.500},    {"QB5126@2.0", 1.500},
    {"QB5126@3.0", 1.500}, {"QB5127", 1.500},     {"QB5128", 1.500},       {"QB5129", 1.500},
    {"QB5129_3", 1.500}, {"QB5130", 1.500},       {"QB5130@1.0", 1.500},   {"QB5130_3", 1.500},
    {"QB5130_4", 1.500}, {"QB5130_4@3.1", 1.500}, {"QB5131", 1.500},       {"QB5132", 1.600},
    {"QB5132@0", 1.600}, {"QB5132@-1", 1.600},    {"QB5133", 1.500},       {"QB5133@2.0", 1.500},
    {"QB5134", 1.500},   {"QB5135", 1.500},       {"QB5136", 1.500},       {"QB5137", 1.500},
    {"QB5138", 1.500},   {"QB5138@1.0", 1.500},   {"QB5138@2.0", 1.500},   {"QB5138_1", 1.500},
    {"QB5139", 1.473},
};

TEST_P(PlausibleFigures, MemoryModulesAreOfTheKindTheBoardsTableIsMadeFor)
{
    const std::string machine = GetParam();
    const DramDefault* dram = nullptr;
    for (const DramDefault& row : kDramDefaults)
        if (machine == row.machine) dram = &row;
    ASSERT_NE(dram, nullptr) << "no DRAM default typed for " << machine;
    Mainboard& board = Board();
    EXPECT_NEAR(Number(ItemOptionText(board, 4, ItemDefaultIndex(board, 4))), dram->volts, 0.0005)
        << "the board's DRAM default";
    const bool ddr2 = dram->volts >= 1.7;
    const std::unique_ptr<DDRSPD> spd(board.CreateSpdReader());
    ASSERT_NE(spd, nullptr);
    EXPECT_EQ(dynamic_cast<DDR2SPD*>(spd.get()) != nullptr, ddr2) << "modules of the wrong kind";
    spd->ScanDimms();
    const std::vector<int> dimms = spd->GetDimmList();
    ASSERT_FALSE(dimms.empty());
    for (int dimm : dimms) {
        spd->SelectDimm(dimm);
        EXPECT_NEAR(spd->GetVoltage(), ddr2 ? 1.8 : 1.5, 0.001) << "module at " << dimm << " rated";
    }
}

// Items whose default the board does not fix: item 0 of the digital-PWM and
// X58 boards (the live core voltage), item 1 of QB5115, QB5125 and QB5127
// (no default), the AMD boards' HT link speed (item 6: the constant 0), the
// memory clock of QB5122 (item 5, no default code) and the core voltage of
// the boards whose default code lies in no option (QB5130, QB5131, QB5137
// and the QB5130_3/QB5130_4 boards: index 0).
const std::vector<BoardItems> kUnfixedDefaults = {
    {"QB5136", {0}}, {"QB5116", {0}}, {"QB5114", {0}}, {"QB5113", {0}}, {"QB5112", {0}},
    {"QB5109", {0}}, {"QB5110", {0}}, {"QB5111", {0}}, {"QB5104", {0}}, {"QB5134", {0}},
    {"QB5115", {1}}, {"QB5125", {1}}, {"QB5127", {1}},
    {"QB5101", {6}}, {"QB5102", {6}}, {"QB5102_2", {6}}, {"QB5105", {6}}, {"QB5106", {6}}, {"QB5120", {6}},
    {"QB5122", {5, 6}}, {"QB5122_2", {6}}, {"QB5124", {6}}, {"QB5124_1", {6}}, {"QB5129", {6}},
    {"QB5129_3", {6}}, {"QB5133", {6}},
    {"QB5130", {0}}, {"QB5131", {0}}, {"QB5137", {0}}, {"QB5130_3", {0}}, {"QB5130_4", {0}},
};

// A fresh machine powers on at its board's fixed defaults: the Default preset
// (every row at the board's default option) changes no row.
TEST_P(PlausibleFigures, FreshMachineRunsAtTheBoardsDefaults)
{
    Mainboard& board = Board();
    const std::string machine = GetParam();
    for (int item = 0; item <= 10; ++item) {
        if (ItemMaxIndex(board, item) <= 0 || Listed(kUnfixedDefaults, machine, item)) continue;
        const std::string reading = ItemCurrentText(board, item);
        // An item the board only writes reads 0 V: there is no row to compare.
        if (reading.find('V') != std::string::npos && Number(reading) == 0.0) continue;
        const int current = ItemCurrentIndex(board, item);
        const int fixed = ItemDefaultIndex(board, item);
        EXPECT_EQ(ItemOptionText(board, item, current), ItemOptionText(board, item, fixed))
            << "item " << item << " powers on at option " << current << ", its default is option " << fixed;
    }
}

INSTANTIATE_TEST_SUITE_P(AllMachines, PlausibleFigures, ::testing::ValuesIn(kMachineVariants),
                         [](const ::testing::TestParamInfo<const char*>& info) { return VariantTestName(info.param); });

}  // namespace
