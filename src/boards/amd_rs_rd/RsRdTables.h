#pragma once

#include "boards/amd_rs_rd/RsRdBoard.h"

// Lists and board parts that several RS/RD boards share.
namespace amd_rs_rd {

// Item 0 around the VID voltage v (QB5101, QB5105; 109 options): codes
// 0xD0-0xC3 from v - 191 mV by 12 mV, 0x50-0x41 from v - 23 mV by 1 and 2 mV
// in turn, 0x00 at v, eighteen fine codes by 1 mV, 0x84-0xBF by 6 mV.
void AddVcoreAround(amd::OptionList& list, int v);

// Item 2 of QB5101 and QB5105: codes 0x00-0x0A from 1.204 V by 26 mV on 0x50/2.
amd::ItemSpec ElevenStepItem2();
// Item 7 on every board: the DRAM reference on 0x22/3, a byte of 0x40 read as code 0x00.
amd::ItemSpec ReferenceItem();
// Item 8's 80-option list (1.000-1.750 V, then 1.800-2.430 V) on address/register 2,
// a byte of 0x40 read as code 0x00.
amd::ItemSpec NorthBridgeItem8(std::uint8_t address);

// The RS710/RS880 boards on an SB710 with the Super I/O meter (QB5101, QB5105):
// monitor dividers, fans (system fan 1 counted at 0xC0, driven at 0xB3, read
// back at 0xC3; system fan 2 driven at 0xC3 only), the PSI bit for the CPU
// phases (0 phases while GPIO 5.7 is set, else 1), CPU LEDs on GPIO 3.2, DDR
// LEDs and switch on GPIO 7.1 and 0.2, the efficiency curve and mask A
// (profiles not supported); items 2, 6, 7 and 8.
RsRdSpec Sb710MeterSpec();

// What QB5106 and QB5120 share: the 80-option PLL list on 0x20/3 (item 2),
// the DDR-PHY list on 0x24/1 (item 3), item 8 on 0x24/2, the ten HT link
// speeds, the DRAM reference, their windows, mask B (profiles not
// supported), board version 0 with the Super I/O meter switched off by it.
RsRdSpec Rs8xxSpec();

// Item 0 of QB5106 and QB5124 (48 options) around W, the VID voltage with 1.350 V taken as 1.380 V:
// codes 0x50-0x41 from W - 45 mV by 2.8 mV, then 0x00-0x3E by 0.5 mV a code; a byte of 0x40 is code 0x00.
amd::ItemSpec VcoreAroundW(std::uint8_t address, std::uint8_t command);

// The Super I/O's 508-level north-bridge list on voltage output 0: level = option
// index, 1.097 V at level 200 and 5.3 mV a level.
void AddNorthBridgeLevels(amd::OptionList& list);

// The two RD890 boards (QB5129, QB5129_3): items 0 and 1 around the processor's
// VIDs on 0x20, PLL and DDR-PHY on 0x20/3 and 0x24/1, DRAM and north-bridge
// voltages as Super I/O levels (outputs 2 and 0, one last value each), twelve
// HT link speeds; the power monitor at 0xB4 and the rail ADC at 0x5A; the CPU
// phases in register 0x19 of 0x40 and their count and LEDs on GPIO 5.7;
// board version 1. mask: mask D or E.
RsRdSpec Rd890Spec(std::vector<amd::MaskRange> mask);

}  // namespace amd_rs_rd
