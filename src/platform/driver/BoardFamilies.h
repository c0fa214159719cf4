#pragma once

// The board classes by the family code they share, for the tables of what
// each board's code writes (SmbusUses, BoardWrites): string literals of class
// names separated by spaces, to be joined into a row's board list.
#define TW_PCH_BOARDS "QB5115 QB5117 QB5118 QB5125 QB5126 QB5127 QB5128 QB5132 QB5135"
#define TW_CORE2_BOARDS "QB5103 QB5119 QB5119_7 QB5139"
#define TW_X58_BOARDS "QB5104 QB5134"
#define TW_PWM_BOARDS "QB5109 QB5110 QB5111 QB5112 QB5113 QB5114 QB5116 QB5136"
#define TW_AMD_BOARDS                                                                                  \
    "QB5107 QB5120_1 QB5122 QB5122_2 QB5124_1 QB5130 QB5130_3 QB5130_4 QB5131 QB5137 QB5138 QB5138_1"
#define TW_RSRD_BOARDS "QB5101 QB5105 QB5106 QB5120 QB5124 QB5129 QB5129_3 QB5133"
#define TW_NVIDIA_BOARDS "QB5102 QB5102_2 QB5108 QB5121 QB5121_1 QB5121_2 QB5123 QB5123_2"
// PchBoard's code, and the Core 2 and X58 boards built on it.
#define TW_PCH_CODE_BOARDS TW_PCH_BOARDS " " TW_CORE2_BOARDS " " TW_X58_BOARDS
// AmdBoard's code, and the RS/RD boards built on it.
#define TW_AMD_CODE_BOARDS TW_AMD_BOARDS " " TW_RSRD_BOARDS
#define TW_EVERY_BOARD TW_PCH_CODE_BOARDS " " TW_PWM_BOARDS " " TW_AMD_CODE_BOARDS " " TW_NVIDIA_BOARDS
