#include "boards/intel_core2_x58/Core2Board.h"
#include "boards/intel_pch/PchLists.h"

namespace intel_core2 {

using namespace intel_pch;

namespace {

// Super I/O level lists of this G41 variant: option i stands for
// (i - 200) x step + base, before the rail's divider.
OptionTable Vtt470List()
{
    OptionTable t;
    for (int i = 0; i < 274; ++i)
        t.values.push_back(static_cast<int>(static_cast<double>((i - 200) * 470 + 90000) * 1.218978102189781));
    return t;
}

OptionTable Nb450List()
{
    OptionTable t;
    for (int i = 0; i < 265; ++i) t.values.push_back(((i - 200) * 450 + 90500) * 21 / 18);
    return t;
}

OptionTable Dram460List()
{
    OptionTable t;
    for (int i = 0; i < 259; ++i) t.values.push_back(((i - 200) * 460 + 97250) * 5 / 3);
    return t;
}

// The usual defaults of these rails (1.168 V, 1.064 V, 1.473 V) are no
// option here: each item starts from the option nearest to its usual value.
Core2Table Qb5119_7Table()
{
    Core2Table table;
    table.texts = {{0, "INTEL"},    {2, "Kelda-4"},         {3, "Intel"},          {4, "ICH7"},
                   {5, "Fintek"},   {6, "F71889F"},         {8, "Base Clock"},     {10, "CPU VTT"},
                   {11, "NB Voltage (V)"}, {13, "DRAM Voltage (V)"}, {21, "CPU Fan"}, {22, "System Fan1"},
                   {23, "System Fan2"}, {26, "CPU"},        {34, "CPU"},           {35, "System"}};
    table.monitor5V = 0x23;
    table.monitor12V = 0x24;
    table.swappedSystemFans = true;
    table.cpuTempFloor20 = true;
    table.chipsetLed = true;

    ItemTable& items = table.items;
    items = Core2Items({&G41VcoreList, 0x02, 18, 8, -3, true});
    items.builders = {&G41VcoreList, &Vtt470List, &Nb450List, &IchVoltageList, &Dram460List, &Vref81List};
    items.items[1] = WithWindow(WithDefault(LevelItem(0, 18, -1), 116583), 115400, 151800);
    items.items[2] = WithWindow(WithDefault(LevelItem(1, 8, -1), 106633), 105800, 139200);
    items.items[4] = WithWindow(WithDefault(LevelItem(2, -3, 4), 147516), 153900, 202400);
    return table;
}

}  // namespace

}  // namespace intel_core2

QB5119_7::QB5119_7(HardwareIo* pHardwareIo) : Core2Board(pHardwareIo, intel_core2::Qb5119_7Table())
{
    ConstructBoard("QB5119_7");
}
