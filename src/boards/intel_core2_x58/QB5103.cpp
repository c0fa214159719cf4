/*
 * Builds the QB5103 board, a P45 with ICH10, from a Core2Table of its info texts, monitor
 * registers and the P45 item table, and names it in ConstructBoard.
 */
#include "boards/intel_core2_x58/Core2Board.h"

namespace intel_core2 {

namespace {

// P45 with ICH10: every item reads its hardware back.
Core2Table Qb5103Table()
{
    Core2Table table;
    table.texts = {{0, "INTEL"},        {2, "P45"},        {3, "Intel"},
                   {4, "ICH10"},        {5, "Fintek"},     {6, "F71889ED"},
                   {8, "Base Clock"},   {9, "CPU Voltage (V)"}, {10, "VTT FSB Voltage(V)"},
                   {11, "NB Voltage (V)"}, {12, "ICH Voltage (V)"}, {13, "DRAM Voltage (V)"},
                   {21, "CPU Fan"},     {22, "System Fan1"}, {34, "CPU"},
                   {35, "System"}};
    table.monitor5V = 0x23;
    table.monitor12V = 0x24;
    // P4xVcoreList on register 0x01, level offsets 13, 3 and -4, and read-back on.
    table.items = Core2Items({&P4xVcoreList, 0x01, 13, 3, -4, true});
    return table;
}

}  // namespace

}  // namespace intel_core2

QB5103::QB5103(HardwareIo* pHardwareIo) : Core2Board(pHardwareIo, intel_core2::Qb5103Table()) { ConstructBoard("QB5103"); }
