#pragma once

#include "boards/amd/AmdBoard.h"

// Option lists and item tables that several AMD boards share.
namespace amd {

// Item 0 around the processor's core VID voltage base (155000 - 1250 x VID):
// codes 80 down to 64 in 4.33 mV steps up to base, then the odd codes 1-63
// from base + 1 mV to base + 62 mV (49 options).
void AddVidRuns(OptionList& list, int base);
// Item 1 above the north-bridge VID voltage base: codes 65-95 in 2.5 mV steps.
void AddNorthBridgeRuns(OptionList& list, int base);
// The voltage of a VID on these processors.
inline int VidBase(int vid) { return 155000 - 1250 * vid; }

// Two-run lists: codes 80 down to 65 in 50 mV steps from first, then codes
// 0-63 in 10 mV steps from fine.
void AddTwoRuns(OptionList& list, int first, int fine);
// CPU PLL: 1.702 V-2.452 V, then 2.502 V-3.132 V.
void AddPllRuns(OptionList& list);
// CPU DDR-PHY: 0.400 V-1.150 V, then 1.200 V-1.830 V.
void AddDdrPhyRuns(OptionList& list);
// Chipset: 1.000 V-1.750 V, then 1.800 V-2.430 V.
void AddChipsetRuns(OptionList& list);
// DRAM: codes 143 down to 129 from 1.350 V, then codes 0-90 from 1.500 V (106 options).
void AddDramRuns(OptionList& list);
// Memory reference: codes 135-132 from 0.050 V in 0.1 V steps, codes 60 down
// to 0 from 0.450 V in 5 mV steps, codes 65-80 from 0.775 V in 25 mV steps (81 options).
void AddReferenceRuns(OptionList& list);

// An SMBus item whose default is its code-0 option.
ItemSpec SmbusItem(std::uint8_t address, std::uint8_t command, std::function<void(AmdBoard&, OptionList&)> build);

// Three fans on the Super I/O: CPU 0xA0/0xA3, system fans 1 and 2 0xB0/0xB3 and 0xC0/0xC3.
void UseThreeSuperIoFans(AmdSpec& spec);

// The SB710 boards with CPU and DDR phase switches (QB5120_1, QB5124_1): three
// Super I/O fans, CPU and DDR phase LEDs (GPIO 5.6, 7.1, output enabled before
// a read), PSI form B with the count from GPIO 5.7, the DDR switch on GPIO
// 0.2, both applied by the power-saving modes, and the efficiency curve.
void UsePhaseSwitches(AmdSpec& spec);

// The RS780L/SB710 boards (QB5130_3, QB5130_4, QB5137): items 0-4, 7 and 8
// on devices 0x20, 0x50, 0x60, 0x62 and 0x64, the CPU fan and one system fan,
// PSI form B with the phase-count texts. northBridge etc. fill the texts.
AmdSpec Rs780lSpec(const char* superIo);

// The DRAM voltage as the Super I/O's voltage level 2: levels 0-507 at
// (2000 x level + 50000) / 3 (1.500 V at level 200, the default).
ItemSpec SioDramItem();

// The HT link speed as a read-only item: bits 8-15 of D18F0 register 0x88;
// codes 0, 2, 4 at 200-600 MHz, codes 5-13 at 800-2400 MHz. The first
// `options` speeds: twelve (to 2400 MHz) or ten (to 2000 MHz).
ItemSpec HtLinkSpeedItem(int options = 12);

// The 14-option DRAM list, 1.500-2.420 V, on codes 0, codeStep, 2 x codeStep ...
void AddDram14Runs(OptionList& list, int codeStep);

// Model 5122's north-bridge list: codes 0-14 from 1.103 V in 23 mV steps,
// code 15 at 1.468 V.
void AddNorthBridge5122Runs(OptionList& list);

// The 880G/890GX boards around the processor's VIDs (QB5130, QB5131): the
// RS780L items with the DRAM voltage on the Super I/O's level 2, the 5 V rail
// on channel 0x23, the CPU temperature without offset and System Fan1 on the
// third fan input. No platform tag; the chipset texts are the caller's.
AmdSpec VidBoardSpec(const char* northBridge, const char* southBridge);

// The 770/870 boards whose item 0 follows the processor's group (QB5138_1,
// QB5138): the group's first value X of the coarse run, its base Y and item
// 0's window (low, high).
struct CpuGroupRow {
    int first;
    int base;
    int low;
    int high;
};
// The row of the processor now: engineering sample, VID 12-14, VID 18, VID
// 24, any other VID.
const CpuGroupRow& CpuGroupRowOf(AmdBoard& board);
// Items 0-4, 7 and 8 on devices 0x20, 0x2A, 0x50 and 0x62 and the Super I/O's
// level 2, item 0 by the processor's group; the item windows (item 0's by
// group, the caller's ComputedWindow), the BIOS values, three Super I/O fans,
// the CPU phase LED and PSI form A with 0xAD. No platform tag or chipset texts.
AmdSpec CpuGroupSpec();

}  // namespace amd
