/*
 * Builds the QB5104 X58 board. Four lists of its own give each code its value, and Qb5104Table
 * combines them with the shared Vcore and PLL lists, the texts, the profile mask and the board
 * flags. The constructor passes that table to X58Board.
 */
#include "boards/intel_core2_x58/X58Board.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_x58 {

using namespace intel_pch;

namespace {

OptionTable Qb5104QpiList()
{
    OptionTable t;
    // 16 values from 0.88 V to 1.18 V on codes 0xD0 down to 0xC1, then 1.20 V alone on code 0x00,
    // then 63 values from 1.21 V to 1.83 V on 0x81 to 0xBF. Each value run matches its code run in
    // length.
    t.Values({{88000, 2000, 118000}, {120000, 0, 120000}, {121000, 1000, 183000}})
        .Codes({{0xD0, -1, 0xC1}, {0x00, 0, 0x00}, {0x81, 1, 0xBF}});
    return t;
}

OptionTable IchList()
{
    OptionTable t;
    // 16 values from 0.70 V to 1.45 V on codes 0x50 down to 0x41, then 64 values from 1.50 V to
    // 2.13 V on 0x00 to 0x3F.
    t.Values({{70000, 5000, 145000}, {150000, 1000, 213000}}).Codes({{0x50, -1, 0x41}, {0x00, 1, 0x3F}});
    return t;
}

// 1.200-1.490 V by 10 mV over the codes 0x9E down to 0x81, then 1.500 V to
// 2.700 V in 127 equal steps (truncated) over the codes 0 to 127.
OptionTable Qb5104DramList()
{
    OptionTable t;
    t.Values({{120000, 1000, 149000}}).Codes({{0x9E, -1, 0x81}});
    for (int code = 0; code <= 127; ++code) {
        t.codes.push_back(static_cast<std::uint8_t>(code));
        // Multiplying before dividing keeps each value within one unit. Code 1 gives 150944 and
        // code 127 gives exactly 270000.
        t.values.push_back(150000 + code * 120000 / 127);
    }
    return t;
}

OptionTable Qb5104VrefList()
{
    OptionTable t;
    // 64 values from 0.435 V to 0.750 V on 0x3F down to 0x00, then 16 values from 0.775 V to 1.150
    // V on 0x41 to 0x50.
    t.Values({{43500, 500, 75000}, {77500, 2500, 115000}}).Codes({{0x3F, -1, 0x00}, {0x41, 1, 0x50}});
    return t;
}

X58Table Qb5104Table()
{
    X58Table table;
    table.texts = {{0, "INTEL"},         {2, "X58"},           {3, "INTEL"},         {4, "ICH10R"},
                   {5, "Fintek"},        {6, "F71889ED"},      {8, "Base Clock"},    {9, "CPU VCore"},
                   {10, "QPI"},          {11, "CPU PLL"},      {12, "ICH Voltage"},  {13, "DRAM Voltage"},
                   {14, "DDR VREF"},     {17, "DDR VREF CA_A"}, {18, "DDR VREF CA_B"}, {19, "DDR VREF CA_C"},
                   {21, "CPU Fan"},      {22, "System Fan1"},  {23, "System Fan2"},  {26, "CPU"},
                   {30, "1"},            {31, "1"},            {32, "1"},            {34, "CPU"},
                   {35, "System"}};
    // The ranges run back to back from 0 to 255, each index in exactly one range.
    table.profileMask = {{0, 15, 0x00},    {16, 45, 0xFF},   {46, 54, 0x00},   {55, 61, 0xFF},
                         {62, 63, 0x00},   {64, 84, 0xFF},   {85, 85, 0x00},   {86, 91, 0xFF},
                         {92, 97, 0x00},   {98, 117, 0xFF},  {118, 118, 0x00}, {119, 125, 0xFF},
                         {126, 126, 0x00}, {127, 135, 0xFF}, {136, 137, 0x00}, {138, 141, 0xFF},
                         {142, 143, 0x00}, {144, 197, 0xFF}, {198, 198, 0x01}, {199, 201, 0x00},
                         {202, 202, 0xC0}, {203, 223, 0x00}, {224, 226, 0xFF}, {227, 255, 0x00}};
    table.offersProfiles = false;
    table.wispSwitch = false;
    table.versionFromBaseboard = true;
    table.biosValueLookup = false;
    table.extremeCpuGuard = true;
    table.cpuLedOnController = true;
    table.mosfets = true;
    table.initPowerMonitor = true;
    table.railAdc = false;
    table.randomLowLoadCount = true;
    table.monitor12V = 0x25;
    table.autoPhases = AutoPhaseRule::Register17;
    table.power = {0, {8, 30, 0.8}, 6, 0, 1.72};
    // The one-button and BIOS-profile rows ask these kinds too.
    table.extraWindowKinds = {{10, 1}, {14, 2}, {11, 3}, {16, 7}};
    table.items = X58Items({0x68, 0x01}, {0x24, 0x01}, {{150000, 200000}, {130000, 170000}, {69500, 102500}});
    // Assigned after X58Items returns, so these six lists replace whatever builders it set.
    table.items.builders = {&X58VcoreList, &Qb5104QpiList, &Pch18List, &IchList, &Qb5104DramList, &Qb5104VrefList};
    return table;
}

}  // namespace

}  // namespace intel_x58

QB5104::QB5104(HardwareIo* pHardwareIo) : X58Board(pHardwareIo, intel_x58::Qb5104Table()) { ConstructBoard("QB5104"); }
