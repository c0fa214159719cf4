/*
 * Builds the QB5134 X58 board: its own QPI, IOH, DRAM and reference lists, texts up to system fan
 * 4, and a profile mask, all passed as an X58Table to X58Board.
 */
#include "boards/intel_core2_x58/X58Board.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_x58 {

using namespace intel_pch;

namespace {

OptionTable Qb5134QpiList()
{
    OptionTable t;
    // Like the QB5104 QPI list, but the upper run stops at 1.60 V on code 0xA8, giving 40 options.
    t.Values({{88000, 2000, 118000}, {120000, 0, 120000}, {121000, 1000, 160000}})
        .Codes({{0xD0, -1, 0xC1}, {0x00, 0, 0x00}, {0x81, 1, 0xA8}});
    return t;
}

OptionTable IohList()
{
    OptionTable t;
    // 16 values from 0.30 V to 1.05 V on codes 0x50 down to 0x41, then 64 values from 1.10 V to
    // 1.73 V on 0x00 to 0x3F.
    t.Values({{30000, 5000, 105000}, {110000, 1000, 173000}}).Codes({{0x50, -1, 0x41}, {0x00, 1, 0x3F}});
    return t;
}

OptionTable Qb5134DramList()
{
    OptionTable t;
    // 30 values from 1.20 V to 1.49 V on 0x9E down to 0x81, then 71 values from 1.50 V to 2.20 V
    // by 10 mV on 0x00 to 0x46.
    t.Values({{120000, 1000, 149000}, {150000, 1000, 220000}}).Codes({{0x9E, -1, 0x81}, {0x00, 1, 0x46}});
    return t;
}

// Codes 0x3F down to 0x00 from 0.514 V to 0.750 V (the steps truncated),
// then 0x41 up to 0x50 from 0.768 V by 18.8 mV.
OptionTable Qb5134VrefList()
{
    OptionTable t;
    for (int code = 0x3F; code >= 0x00; --code) {
        t.codes.push_back(static_cast<std::uint8_t>(code));
        // Worked: 0x3F gives 0.514 V and 0x00 gives 0.750 V. 0x20 gives 51400 + 31 × 23600 / 63 =
        // 63012 after truncation.
        t.values.push_back(51400 + (63 - code) * 23600 / 63);
    }
    for (int code = 0x41; code <= 0x50; ++code) {
        t.codes.push_back(static_cast<std::uint8_t>(code));
        // 0x50, fifteen codes on, gives 1.050 V.
        t.values.push_back(76800 + (code - 0x41) * 1880);
    }
    return t;
}

X58Table Qb5134Table()
{
    X58Table table;
    table.texts = {{0, "INTEL"},         {2, "X58"},           {3, "INTEL"},         {4, "ICH10R"},
                   {5, "Fintek"},        {6, "F71889ED"},      {8, "Base Clock"},    {9, "CPU VCore"},
                   {10, "QPI"},          {11, "CPU PLL"},      {12, "IOH Voltage"},  {13, "DRAM Voltage"},
                   {14, "DDR VREF"},     {17, "DDR VREF CA_A"}, {18, "DDR VREF CA_B"}, {19, "DDR VREF CA_C"},
                   {21, "CPU Fan"},      {22, "System Fan1"},  {23, "System Fan2"},  {24, "System Fan3"},
                   {25, "System Fan4"},  {26, "CPU"},          {27, "DDR"},          {28, "QPI"},
                   {29, "IOH"},          {30, "1"},            {31, "1"},            {32, "1"},
                   {34, "CPU"},          {35, "System"}};
    // The ranges run back to back from 0x00 to 0xFF, each index in exactly one range.
    table.profileMask = {{0x00, 0x0F, 0x00}, {0x10, 0x13, 0xFF}, {0x14, 0x14, 0xCF}, {0x15, 0x2D, 0xFF},
                         {0x2E, 0x36, 0x00}, {0x37, 0x3D, 0xFF}, {0x3E, 0x3F, 0x00}, {0x40, 0x51, 0xFF},
                         {0x52, 0x52, 0x00}, {0x53, 0x53, 0xFF}, {0x54, 0x54, 0x00}, {0x55, 0x57, 0xFF},
                         {0x58, 0x58, 0x03}, {0x59, 0x5D, 0xFF}, {0x5E, 0x61, 0x00}, {0x62, 0x66, 0xFF},
                         {0x67, 0x67, 0x7F}, {0x68, 0x68, 0xFF}, {0x69, 0x6A, 0x00}, {0x6B, 0x7D, 0xFF},
                         {0x7E, 0x7E, 0x00}, {0x7F, 0x87, 0xFF}, {0x88, 0x89, 0x00}, {0x8A, 0x8D, 0xFF},
                         {0x8E, 0x8F, 0x00}, {0x90, 0x9E, 0xFF}, {0x9F, 0x9F, 0x00}, {0xA0, 0xC3, 0xFF},
                         {0xC4, 0xC4, 0x7F}, {0xC5, 0xDF, 0x00}, {0xE0, 0xE2, 0xFF}, {0xE3, 0xE3, 0x00},
                         {0xE4, 0xE4, 0x01}, {0xE5, 0xFF, 0x00}};

    ItemTable& items = table.items;
    // X58Items takes this board's addresses and ranges; the builders set after it replace its
    // lists.
    items = X58Items({0x2A, 0x01}, {0x2A, 0x02}, {{150000, 186000}, {80000, 116000}, {72000, 90000}});
    items.builders = {&X58VcoreList, &Qb5134QpiList, &Pch18List, &IohList, &Qb5134DramList, &Qb5134VrefList};
    return table;
}

}  // namespace

}  // namespace intel_x58

QB5134::QB5134(HardwareIo* pHardwareIo) : X58Board(pHardwareIo, intel_x58::Qb5134Table()) { ConstructBoard("QB5134"); }
