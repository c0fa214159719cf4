/*
 * Builds board model 5129 from the shared RD890 spec, adding this board's profile mask, texts, DDR
 * LED and inverted DDR phase pin. The only behaviour in code is the base-clock offset.
 */
#include "boards/amd_rs_rd/QB5129.h"

#include "boards/amd_rs_rd/RsRdTables.h"

namespace amd {

namespace {

// Mask D goes whole to Rd890Spec, which builds the rest of the spec around it. The texts assigned
// below then replace the spec's text table as a whole.
amd_rs_rd::RsRdSpec Spec5129()
{
    // Mask D.
    amd_rs_rd::RsRdSpec rs = amd_rs_rd::Rd890Spec({{0x58, 0x59, 0x00}, {0x5B, 0x5B, 0xFF}, {0x5D, 0x5D, 0xFF},
                                                   {0x5E, 0x5F, 0x00}, {0x6C, 0x6C, 0xFF}, {0x77, 0x77, 0x00},
                                                   {0x7A, 0x7A, 0xFF}, {0x7E, 0x7E, 0x00}, {0x90, 0x90, 0xFF},
                                                   {0x99, 0x99, 0xFF}, {0xD3, 0xDF, 0xFF}, {0xE4, 0xE7, 0xFF},
                                                   {0xE8, 0xE8, 0x00}, {0xE9, 0xF4, 0xFF}, {0xF5, 0xF5, 0x0F},
                                                   {0xF6, 0xFA, 0x00}});
    AmdSpec& spec = rs.amd;
    spec.texts = {{0, "AMD"},          {2, "RD890"},          {3, "AMD"},          {4, "SB850"},
                  {5, "Fintek"},       {6, "F71889ED"},       {8, "Base Clock"},   {9, "CPU VCore"},
                  {10, "CPU NB"},      {11, "CPU PLL"},       {12, "CPU DDR-PHY"}, {13, "DRAM Voltage"},
                  {14, "DDR VREF / NB"}, {16, "HT Link Speed"}, {17, "DRAM Vref"}, {18, "NB Voltage"},
                  {21, "CPU Fan"},     {22, "System Fan1"},   {23, "System Fan2"}, {26, "CPU"},
                  {27, "DDR"},         {30, "1"},             {31, "1"},           {32, "1"},
                  {34, "CPU"},         {35, "System"}};
    spec.ddrLed = {7, 1};
    spec.ddrPhasePin = {0, 2};
    // Flips the sense of pin 0.2 set on the line above; QB5129_3 leaves both as Rd890Spec makes
    // them.
    spec.ddrPhaseInverted = true;
    return rs;
}

}  // namespace

}  // namespace amd

QB5129::QB5129(HardwareIo* pHardwareIo) : RsRdBoard(pHardwareIo, amd::Spec5129())
{
    Construct(board::BoardClassOf("QB5129"), [this] { BuildItem8Options(); });
}

// Offset 190, so a 230 MHz clock is recorded as 40. This uses the two-argument form, without
// QB5124's extra flag.
void QB5129::SetBaseClock(int nMHz) { RecordBaseClock(nMHz, 190); }
