#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "SelectedMachines.h"
#include "platform/time/Clock.h"
#include "sim/VirtualClock.h"

// Every simulated machine reads like a healthy board of its kind: each figure
// the monitor, power-saving, MOSFET and over-clocking pages show lies in the
// band a working board shows. A wrong divider, channel or offset in any one
// board, or a machine that feeds its board nonsense, fails its case.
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

// The simulated machines: every board class, and the board versions that
// change what a board reads or shows.
const char* const kMachines[] = {
    "QB5101", "QB5102", "QB5102_2", "QB5102_2@2.2", "QB5103", "QB5104", "QB5105", "QB5106", "QB5107", "QB5108",
    "QB5109", "QB5110", "QB5110@0.1", "QB5111", "QB5112", "QB5112@0.2", "QB5113", "QB5113@0.1", "QB5114",
    "QB5115", "QB5115@0", "QB5116", "QB5117", "QB5118", "QB5119", "QB5119_7", "QB5120", "QB5120_1", "QB5121",
    "QB5121_1", "QB5121_1@1.2", "QB5121_2", "QB5122", "QB5122@1.0", "QB5122@2.0", "QB5122@3.0", "QB5122@5.0",
    "QB5122_2", "QB5123", "QB5123@2", "QB5123_2", "QB5124", "QB5124@3.0", "QB5124@4.0", "QB5124_1", "QB5125",
    "QB5126", "QB5126@0", "QB5126@-1", "QB5126@11", "QB5126@2.0", "QB5126@3.0", "QB5127", "QB5128", "QB5129",
    "QB5129_3", "QB5130", "QB5130@1.0", "QB5130_3", "QB5130_4", "QB5130_4@3.1", "QB5131", "QB5132", "QB5132@0",
    "QB5132@-1", "QB5133", "QB5133@2.0", "QB5134", "QB5135", "QB5136", "QB5137", "QB5138", "QB5138@1.0",
    "QB5138@2.0", "QB5138_1", "QB5139",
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
    for (int channel : {32, 33, 34}) {
        const std::string text = board.GetRailPowerText(channel);
        if (!text.empty()) ExpectIn(Number(text), kRailWatts, "rail power " + text);
    }
    // The regulator never puts out more than it takes in.
    if (cpuPower > 0.0 && inputPower > 0.0) {
        EXPECT_LT(cpuPower, inputPower);
    }
    // Efficiency is what the regulator delivers over what it draws: a
    // working regulator under load is 75-95 % efficient. A board without a
    // meter reads 0.
    const double efficiency = board.GetEfficiency();
    if (efficiency != 0.0 || (cpuPower > 0.0 && inputPower > 0.0)) ExpectIn(efficiency, kEfficiency, "efficiency");
    // The saving is the efficiency gained over the board's reference curve,
    // a few per cent at most, and never negative. QB5104, QB5129, QB5129_3
    // and QB5134 keep no curve: their saving is the measured efficiency
    // itself, so the two figures read alike.
    const double saving = board.GetPowerSavingPercent();
    const std::string name = machine;
    if (name == "QB5104" || name == "QB5134" || name == "QB5129" || name == "QB5129_3") {
        EXPECT_DOUBLE_EQ(saving, board.GetEfficiency()) << "saving is the efficiency";
        ExpectIn(saving, kEfficiency, "saving (the efficiency)");
    } else {
        ExpectIn(saving, kSaving, "power saving");
    }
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

void CheckOverclockingVoltages(Mainboard& board, const char* machine)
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
        if (IsVolts(text)) ExpectIn(Number(text), kItemVolts, what + " " + text);
    }
}

// One case per machine: the board is built once for the four pages' figures.
TEST_P(PlausibleFigures, EveryPageShowsHealthyFigures)
{
    Mainboard& board = Board();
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
        CheckOverclockingVoltages(board, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(AllMachines, PlausibleFigures, ::testing::ValuesIn(kMachines),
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
