#include "boards/intel_core2_x58/Core2Board.h"

namespace intel_core2 {

namespace {

// P43 with ICH10: no item reads its hardware back, and no item has a label.
Core2Table Qb5139Table()
{
    Core2Table table;
    table.texts = {{0, "INTEL"},  {2, "P43"},      {3, "Intel"},        {4, "ICH10"}, {5, "Fintek"},
                   {6, "F71889ED"}, {21, "CPU Fan"}, {22, "System Fan1"}, {34, "CPU"},  {35, "System"}};
    table.monitor5V = 0x22;
    table.monitor12V = 0x25;
    table.items = Core2Items({&P4xVcoreList, 0x01, 13, 3, -4, false});
    return table;
}

}  // namespace

}  // namespace intel_core2

QB5139::QB5139(HardwareIo* pHardwareIo) : Core2Board(pHardwareIo, intel_core2::Qb5139Table()) { ConstructBoard("QB5139"); }
