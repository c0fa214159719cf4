/*
 * Builds version 3 of board model 5129 from the shared RD890 spec with its own mask and texts. It
 * overrides only the base-clock offset and the CPU temperature reading.
 */
#include "boards/amd_rs_rd/QB5129_3.h"

#include "boards/amd_rs_rd/RsRdTables.h"
#include "hw/superio/SuperIO.h"

namespace amd {

namespace {

constexpr int kHalvedFrom = 70;  // CPU temperature readings from here on are twice the temperature

// Unlike QB5129, no DDR LED or DDR phase pin is set here, and texts 10 and 27 are absent.
amd_rs_rd::RsRdSpec Spec5129_3()
{
    // Mask E.
    amd_rs_rd::RsRdSpec rs = amd_rs_rd::Rd890Spec({{0x58, 0x59, 0x00}, {0x5B, 0x5B, 0xFF}, {0x5D, 0x5D, 0xFF},
                                                   {0x5E, 0x5F, 0x00}, {0x6C, 0x6C, 0xFF}, {0x77, 0x77, 0xFF},
                                                   {0x7A, 0x7A, 0xFF}, {0x7E, 0x7E, 0x00}, {0x90, 0x90, 0xFF},
                                                   {0x99, 0x99, 0xFF}, {0xD3, 0xD3, 0x03}, {0xD4, 0xDF, 0x00},
                                                   {0xE4, 0xFA, 0x00}});
    AmdSpec& spec = rs.amd;
    spec.texts = {{0, "AMD"},          {2, "RD890"},          {3, "AMD"},          {4, "SB850"},
                  {5, "Fintek"},       {6, "F71889AD"},       {8, "Base Clock"},   {9, "CPU VCore"},
                  {11, "CPU PLL"},     {12, "CPU DDR-PHY"},   {13, "DRAM Voltage"}, {14, "DDR VREF / NB"},
                  {16, "HT Link Speed"}, {17, "DRAM Vref"},   {18, "NB Voltage"},  {21, "CPU Fan"},
                  {22, "System Fan1"}, {23, "System Fan2"},   {26, "CPU"},         {31, "1"},
                  {32, "1"},           {34, "CPU"},           {35, "System"}};
    return rs;
}

}  // namespace

}  // namespace amd

QB5129_3::QB5129_3(HardwareIo* pHardwareIo) : RsRdBoard(pHardwareIo, amd::Spec5129_3())
{
    Construct(board::BoardClassOf("QB5129_3"), [this] { BuildItem8Options(); });
}

// Same 190 MHz offset as QB5129, so 230 MHz is recorded as 40.
void QB5129_3::SetBaseClock(int nMHz) { RecordBaseClock(nMHz, 190); }

int QB5129_3::GetCpuTemperature()
{
    // The temperature comes straight from Super I/O register 0x72. Readings from 70 up are halved
    // with integer division, so 140 gives 70 and 71 gives 35, while 69 is returned as 69.
    const int t = m_pSuperIO->ReadRegister(0x72);
    return t >= amd::kHalvedFrom ? t / 2 : t;
}
