#include "boards/intel_core2_x58/Core2Board.h"

namespace intel_core2 {

namespace {

// G41 with ICH7: the P45 board's items but for its own Vcore list on
// register 2 and the level offsets; the LED and phase switch on port 0x48C.
// Its 12 V reading is the family's 12 V input 0x24 behind the 12 V divider,
// as QB5119_7's is (the core-voltage channel 0x21 carries the core rail,
// which times the 12 V divider reads no supply).
Core2Table Qb5119Table()
{
    Core2Table table;
    table.texts = {{0, "INTEL"},        {2, "Kelda-4"},    {3, "Intel"},
                   {4, "ICH7"},         {5, "Fintek"},     {6, "F71889ED"},
                   {8, "Base Clock"},   {9, "CPU Voltage (V)"}, {10, "VTT FSB Voltage(V)"},
                   {11, "NB Voltage (V)"}, {13, "DRAM Voltage (V)"}, {21, "CPU Fan"},
                   {22, "System Fan1"}, {23, "System Fan2"}, {26, "CPU"},
                   {34, "CPU"},         {35, "System"}};
    table.monitor5V = 0x23;
    table.monitor12V = 0x24;
    table.cpuTempFloor20 = true;
    table.chipsetLed = true;
    table.items = Core2Items({&G41VcoreList, 0x02, 18, 8, -3, true});
    return table;
}

}  // namespace

}  // namespace intel_core2

QB5119::QB5119(HardwareIo* pHardwareIo) : Core2Board(pHardwareIo, intel_core2::Qb5119Table()) { ConstructBoard("QB5119"); }
