/*
 * Holds a processor identification table and picks a row of it from a CPUID signature and a brand
 * string. Each of the kCpuTableRows rows in kRows names a model and points into kGroups, whose
 * shared entries give the code name, socket, process, instruction sets and caches; StoredText
 * joins the two when a row is read. MatchRow first masks the leaf 1 EAX taken from the signature's
 * last eight hex digits to catch one processor range directly. Otherwise it scans an ordered key
 * list, chosen by the brand's vendor text, and the first substring hit wins. Entry is the only
 * path into kRows: it turns out-of-range and empty rows into nullptr, so an empty row's group
 * index is never used. ParseHex3 reads a short hex field with the same digit rule as the
 * signature.
 */
#include "board/CpuTable.h"

#include <cstdint>
#include <iterator>

namespace cpu_table {

namespace {

// The texts shared by a run of rows. Items 1-3 and 5-9 of each row come from the group its
// CpuRowEntry::group names. Item 0 comes from the row itself, and item 4 (brand) has no field
// here, so StoredText returns empty for it. An empty text stands for an item with nothing stored,
// as l3 is in several groups.
struct CpuRowGroup {
    const char* codeName;
    const char* socket;
    const char* process;
    // Points at one of the kA or kI texts below. Several groups share one pointer, so changing a
    // text changes every group that uses it.
    const char* isa;
    const char* l1d;
    const char* l1i;
    const char* l2;
    const char* l3;
};

// One row of the table, addressed by its position in kRows. The key tables and
// kCpuRowSixCore/kCpuRowZambezi hold these positions as numbers, so a row cannot be moved or
// removed without renumbering them.
struct CpuRowEntry {
    const char* model;  // nullptr: the row holds nothing
    // Index into kGroups, 0-30 for a row with a model. It is -1 only beside a nullptr model, and
    // Entry rejects such rows before the index is used.
    int group;
};

// Instruction-set texts.
constexpr const char* kA1 = "MMX(+),3DNow!(+),SSE,SSE2,SSE3,SSE4A,x86-64";
constexpr const char* kA2 = "MMX(+),SSE(1, 2, 3S, 4.1, 4.2, 4A), x86-64, AES, AVX, XOP";
// kI1-kI6 serve the Intel groups 0-15, and kA1/kA2 serve the AMD groups 16-30.
constexpr const char* kI1 = "MMX, SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2, EM64T";
constexpr const char* kI2 = "MMX, SSE(1,2,3,3S,4.1,4.2), EM64T, VT-x";
constexpr const char* kI3 = "MMX, SSE(1,2,3,3S,4.1,4.2), EM64T, VT-x, AES";
constexpr const char* kI4 = "MMX, SSE(1,2,3,3S,4.1,4.2), EM64T, VT-x, AES, AVX";
constexpr const char* kI5 = "MMX, SSE(1, 2, 3, 3S), EM64T, VT-x";
constexpr const char* kI6 = "MMX, SSE(1, 2, 3, 3S), EM64T";

// Items 1-3 and 5-9 shared by groups of rows (row 200's caches are computed).
constexpr CpuRowGroup kGroups[] = {
    /*  0: rows 0-6 */ {"Clarkdale", "Socket 1156 LGA", "32 nm", kI1, "2 x 32 KBytes", "2 x 32 KBytes", "2 x 256 KBytes", "4 MBytes"},
    /*  1: rows 7 */ {"Clarkdale", "Socket 1156 LGA", "32 nm", kI1, "2 x 32 KBytes", "2 x 32 KBytes", "2 x 256 KBytes", "3 MBytes"},
    /*  2: rows 8-12 */ {"Lynnfield", "Socket 1156 LGA", "45 nm", kI1, "4 x 32 KBytes", "4 x 32 KBytes", "4 x 256 KBytes", "8 MBytes"},
    /*  3: rows 13-20 */ {"Bloomfield", "Socket 1366 LGA", "45 nm", kI2, "4 x 32 KBytes", "4 x 32 KBytes", "4 x 256 KBytes", "8 MBytes"},
    /*  4: rows 21-22 */ {"Gulftown", "Socket 1366 LGA", "32 nm", kI3, "6 x 32 KBytes", "6 x 32 KBytes", "6 x 256 KBytes", "12 MBytes"},
    /*  5: rows 23 */ {"Culftown", "1366 LGA", "32 nm", kI4, "6 x 32 KBytes", "6 x 32 KBytes", "6 x 256 KBytes", "12 MBytes"},
    /*  6: rows 24-33, 61, 64-65, 67-68 */ {"Wolfdale", "Socket 775 LGA", "45 nm", kI1, "2 x 32 KBytes", "2 x 32 KBytes", "2048 KBytes", ""},
    /*  7: rows 34-42 */ {"Wolfdale", "Socket 775 LGA", "45 nm", kI1, "2 x 32 KBytes", "2 x 32 KBytes", "1024 KBytes", ""},
    /*  8: rows 43-44, 46-48, 72, 74, 76-78 */ {"Yorkdale", "Socket 775 LGA", "45 nm", kI1, "4 x 32 KBytes", "4 x 32 KBytes", "6M     KBytes", ""},
    /*  9: rows 45 */ {"Wolfdale", "Socket 775 LGA", "45 nm", kI1, "2 x 32 KBytes", "2 x 32 KBytes", "6144 KBytes", ""},
    /* 10: rows 49-53 */ {"Wolfdale", "Socket 775 LGA", "45 nm", kI1, "2 x 32 KBytes", "2 x 32 KBytes", "3072 KBytes", ""},
    /* 11: rows 54-57, 59, 62, 73, 79-83 */ {"Yorkdale", "Socket 775 LGA", "45 nm", kI1, "4 x 32 KBytes", "4 x 32 KBytes", "2 x 2048 KBytes", ""},
    /* 12: rows 58, 60 */ {"Conroe", "Socket 775 LGA", "65 nm", kI5, "2 x 32 KBytes", "2 x 32 KBytes", "4096 KBytes", ""},
    /* 13: rows 66 */ {"Conroe", "Socket 775 LGA", "65 nm", kI6, "2 x 32 KBytes", "2 x 32 KBytes", "2048 KBytes", ""},
    /* 14: rows 69-71, 75 */ {"Yorkdale", "Socket 775 LGA", "45 nm", kI1, "4 x 32 KBytes", "4 x 32 KBytes", "12M    KBytes", ""},
    /* 15: rows 84-85 */ {"Yorkdale", "Socket 775 LGA", "45 nm", kI1, "4 x 32 KBytes", "4 x 32 KBytes", "8M     KBytes", ""},
    /* 16: rows 86-88 */ {"Deneb", "Socket AM3 (938)", "45 nm", kA1, "4 x 64 KBytes", "4 x 64 KBytes", "4 x 512 KBytes", "4 MBytes"},
    /* 17: rows 89-91, 93, 95-98 */ {"Deneb", "Socket AM3 (938)", "45 nm", kA1, "4 x 64 KBytes", "4 x 64 KBytes", "4 x 512 KBytes", "6 MBytes"},
    /* 18: rows 92, 94 */ {"Deneb", "Socket AM2+ (940)", "45 nm", kA1, "4 x 64 KBytes", "4 x 64 KBytes", "4 x 512 KBytes", "6 MBytes"},
    /* 19: rows 99-102 */ {"Callisto", "Socket AM3 (938)", "45 nm", kA1, "2 x 64 KBytes", "2 x 64 KBytes", "2 x 512 KBytes", "6 MBytes"},
    /* 20: rows 103-110 */ {"Toliman", "Socket AM2+ (940)", "65 nm", kA1, "3 x 64 KBytes", "3 x 64 KBytes", "3 x 512 KBytes", "2 MBytes"},
    /* 21: rows 111-119 */ {"Propus", "Socket AM3 (938)", "45 nm", kA1, "4 x 64 KBytes", "4 x 64 KBytes", "4 x 512 KBytes", ""},
    /* 22: rows 120-128, 194 */ {"Regor", "Socket AM3 (938)", "45 nm", kA1, "2 x 64 KBytes", "2 x 64 KBytes", "2 x 1024 KBytes", ""},
    /* 23: rows 129-136 */ {"Rana", "Socket AM3 (938)", "45 nm", kA1, "3 x 64 KBytes", "3 x 64 KBytes", "3 x 512 KBytes", ""},
    /* 24: rows 137-142 */ {"Heka", "Socket AM3 (938)", "45 nm", kA1, "3 x 64 KBytes", "3 x 64 KBytes", "3 x 512 KBytes", "6 MBytes"},
    /* 25: rows 143-147 */ {"Kuma", "Socket AM2+ (940)", "65 nm", kA1, "2 x 64 KBytes", "2 x 64 KBytes", "2 x 512 KBytes", "2 MBytes"},
    /* 26: rows 148-158 */ {"Agena", "Socket AM2+ (940)", "45 nm", kA1, "4 x 64 KBytes", "4 x 64 KBytes", "4 x 512 KBytes", "2 MBytes"},
    /* 27: rows 159 */ {"Brisbane", "Socket AM2+ (940)", "65 nm", kA1, "2 x 64 KBytes", "2 x 64 KBytes", "2 x 512 KBytes", ""},
    /* 28: rows 174 */ {"Brisbane", "Socket AM2 (940)", "65 nm", kA1, "2 x 64 KBytes", "2 x 64 KBytes", "2 x 512 KBytes", ""},
    /* 29: rows 182-187 */ {"Thuban", "Socket AM3 (938)", "45 nm", kA1, "6 x 64 KBytes", "6 x 64 KBytes", "6 x 512 KBytes", "6 MBytes"},
    /* 30: rows 200 */ {"Zambezi", "Socket AM3+ (942)", "32 nm", kA2, "", "", "", "8 MBytes"},
};

// Model name and group of every row; nullptr rows hold nothing.
constexpr CpuRowEntry kRows[kCpuTableRows] = {
    /*   0 */ {"Intel Core i3 530", 0},
    /*   1 */ {"Intel Core i3 540", 0},
    /*   2 */ {"Intel Core i5 650", 0},
    /*   3 */ {"Intel Core i5 655", 0},
    /*   4 */ {"Intel Core i5 660", 0},
    /*   5 */ {"Intel Core i5 661", 0},
    /*   6 */ {"Intel Core i5 670", 0},
    /*   7 */ {"Intel Core G6950", 1},
    /*   8 */ {"Intel Core i5 750", 2},
    /*   9 */ {"Intel Core i5 760", 2},
    /*  10 */ {"Intel Core i7 860", 2},
    /*  11 */ {"Intel Core i7 870", 2},
    /*  12 */ {"Intel Core i7 875", 2},
    /*  13 */ {"Intel Core i7 920", 3},
    /*  14 */ {"Intel Core i7 930", 3},
    /*  15 */ {"Intel Core i7 940", 3},
    /*  16 */ {"Intel Core i7 950", 3},
    /*  17 */ {"Intel Core i7 960", 3},
    /*  18 */ {"Intel Core i7 Extreme 965", 3},
    /*  19 */ {"Intel Core i7 Extreme 975", 3},
    /*  20 */ {"Intel Xeon W3520", 3},
    /*  21 */ {"Intel Core i7", 4},
    /*  22 */ {"Intel Core i7 Extreme", 4},
    /*  23 */ {"Intel Core i7 Extreme", 5},
    /*  24 */ {"Intel Pentium E6700", 6},
    /*  25 */ {"Intel Pentium E6600", 6},
    /*  26 */ {"Intel Pentium E6500", 6},
    /*  27 */ {"Intel Pentium E6300", 6},
    /*  28 */ {"Intel Pentium E6000", 6},
    /*  29 */ {"Intel Pentium E5500", 6},
    /*  30 */ {"Intel Pentium E5400", 6},
    /*  31 */ {"Intel Pentium E5300", 6},
    /*  32 */ {"Intel Pentium E5200", 6},
    /*  33 */ {"Intel Pentium E5000", 6},
    /*  34 */ {"Intel Pentium E2220", 7},
    /*  35 */ {"Intel Pentium E2200", 7},
    /*  36 */ {"Intel Pentium E2180", 7},
    /*  37 */ {"Intel Pentium E2160", 7},
    /*  38 */ {"Intel Pentium E2140", 7},
    /*  39 */ {"Intel Pentium E3000", 7},
    /*  40 */ {"Intel Pentium E3200", 7},
    /*  41 */ {"Intel Pentium E3300", 7},
    /*  42 */ {"Intel Pentium E3400", 7},
    /*  43 */ {"Intel Core 2 Duo E8600", 8},
    /*  44 */ {"Intel Core 2 Duo E8500", 8},
    /*  45 */ {"Intel Core 2 Duo E8400", 9},
    /*  46 */ {"Intel Core 2 Duo E8300", 8},
    /*  47 */ {"Intel Core 2 Duo E8200", 8},
    /*  48 */ {"Intel Core 2 Duo E8190", 8},
    /*  49 */ {"Intel Core 2 Duo E7600", 10},
    /*  50 */ {"Intel Core 2 Duo E7500", 10},
    /*  51 */ {"Intel Core 2 Duo E7400", 10},
    /*  52 */ {"Intel Core 2 Duo E7300", 10},
    /*  53 */ {"Intel Core 2 Duo E7200", 10},
    /*  54 */ {"Intel Core 2 Duo E6850", 11},
    /*  55 */ {"Intel Core 2 Duo E6750", 11},
    /*  56 */ {"Intel Core 2 Duo E6700", 11},
    /*  57 */ {"Intel Core 2 Duo E6600", 11},
    /*  58 */ {"Intel Core 2 Duo E6550", 12},
    /*  59 */ {"Intel Core 2 Duo E6540", 11},
    /*  60 */ {"Intel Core 2 Duo E6420", 12},
    /*  61 */ {"Intel Core 2 Duo E6400", 6},
    /*  62 */ {"Intel Core 2 Duo E6320", 11},
    /*  63 */ {nullptr, -1},
    /*  64 */ {"Intel Core 2 Duo E4700", 6},
    /*  65 */ {"Intel Core 2 Duo E4600", 6},
    /*  66 */ {"Intel Core 2 Duo E4500", 13},
    /*  67 */ {"Intel Core 2 Duo E4400", 6},
    /*  68 */ {"Intel Core 2 Duo E4300", 6},
    /*  69 */ {"Intel Core 2 Quad Q9650", 14},
    /*  70 */ {"Intel Core 2 Quad Q9550S", 14},
    /*  71 */ {"Intel Core 2 Quad Q9550", 14},
    /*  72 */ {"Intel Core 2 Quad Q9505S", 8},
    /*  73 */ {"Intel Core 2 Quad Q9505", 11},
    /*  74 */ {"Intel Core 2 Quad Q9500", 8},
    /*  75 */ {"Intel Core 2 Quad Q9450", 14},
    /*  76 */ {"Intel Core 2 Quad Q9400S", 8},
    /*  77 */ {"Intel Core 2 Quad Q9400", 8},
    /*  78 */ {"Intel Core 2 Quad Q9300", 8},
    /*  79 */ {"Intel Core 2 Quad Q8400S", 11},
    /*  80 */ {"Intel Core 2 Quad Q8400", 11},
    /*  81 */ {"Intel Core 2 Quad Q8300", 11},
    /*  82 */ {"Intel Core 2 Quad Q8200S", 11},
    /*  83 */ {"Intel Core 2 Quad Q8200", 11},
    /*  84 */ {"Intel Core 2 Quad Q6700", 15},
    /*  85 */ {"Intel Core 2 Quad Q6600", 15},
    /*  86 */ {"AMD Phenom II X4 805", 16},
    /*  87 */ {"AMD Phenom II X4 810", 16},
    /*  88 */ {"AMD Phenom II X4 820", 16},
    /*  89 */ {"AMD Phenom II X4 900", 17},
    /*  90 */ {"AMD Phenom II X4 905", 17},
    /*  91 */ {"AMD Phenom II X4 910", 17},
    /*  92 */ {"AMD Phenom II X4 920", 18},
    /*  93 */ {"AMD Phenom II X4 925", 17},
    /*  94 */ {"AMD Phenom II X4 940", 18},
    /*  95 */ {"AMD Phenom II X4 945", 17},
    /*  96 */ {"AMD Phenom II X4 955", 17},
    /*  97 */ {"AMD Phenom II X4 960", 17},
    /*  98 */ {"AMD Phenom II X4 965", 17},
    /*  99 */ {"AMD Phenom II X2 545", 19},
    /* 100 */ {"AMD Phenom II X2 550", 19},
    /* 101 */ {"AMD Phenom II X2 555", 19},
    /* 102 */ {"AMD Phenom II X2 560", 19},
    /* 103 */ {"AMD Phenom X3 8250", 20},
    /* 104 */ {"AMD Phenom X3 8400", 20},
    /* 105 */ {"AMD Phenom X3 8450", 20},
    /* 106 */ {"AMD Phenom X3 8550", 20},
    /* 107 */ {"AMD Phenom X3 8600", 20},
    /* 108 */ {"AMD Phenom X3 8650", 20},
    /* 109 */ {"AMD Phenom X3 8750", 20},
    /* 110 */ {"AMD Phenom X3 8850", 20},
    /* 111 */ {"AMD Athlon II X4", 21},
    /* 112 */ {"AMD Athlon II X4 605", 21},
    /* 113 */ {"AMD Athlon II X4 620", 21},
    /* 114 */ {"AMD Athlon II X4 630", 21},
    /* 115 */ {"AMD Athlon II X4 635", 21},
    /* 116 */ {"AMD Athlon II X4 640", 21},
    /* 117 */ {"AMD Athlon II X4 615", 21},
    /* 118 */ {"AMD Athlon II X4 645", 21},
    /* 119 */ {"AMD Athlon II X4 650", 21},
    /* 120 */ {"AMD Athlon II X2 215", 22},
    /* 121 */ {"AMD Athlon II X2 235", 22},
    /* 122 */ {"AMD Athlon II X2 240", 22},
    /* 123 */ {"AMD Athlon II X2 245", 22},
    /* 124 */ {"AMD Athlon II X2 250", 22},
    /* 125 */ {"AMD Athlon II X2 255", 22},
    /* 126 */ {"AMD Athlon II X2 260", 22},
    /* 127 */ {"AMD Athlon II X2 225", 22},
    /* 128 */ {"AMD Athlon II X2 265", 22},
    /* 129 */ {"AMD Athlon II X3", 23},
    /* 130 */ {"AMD Athlon II X3 405", 23},
    /* 131 */ {"AMD Athlon II X3 425", 23},
    /* 132 */ {"AMD Athlon II X3 435", 23},
    /* 133 */ {"AMD Athlon II X3 440", 23},
    /* 134 */ {"AMD Athlon II X3 445", 23},
    /* 135 */ {"AMD Athlon II X3 420", 23},
    /* 136 */ {"AMD Athlon II X3 450", 23},
    /* 137 */ {"AMD Athlon II X3", 24},
    /* 138 */ {"AMD Athlon II X3 705", 24},
    /* 139 */ {"AMD Athlon II X3 710", 24},
    /* 140 */ {"AMD Phenom II X3 715", 24},
    /* 141 */ {"AMD Athlon II X3 720", 24},
    /* 142 */ {"AMD Athlon II X3 740", 24},
    /* 143 */ {"AMD Athlon 6500", 25},
    /* 144 */ {"AMD Athlon 7450", 25},
    /* 145 */ {"AMD Athlon 7550", 25},
    /* 146 */ {"AMD Athlon 7750", 25},
    /* 147 */ {"AMD Athlon 7850", 25},
    /* 148 */ {"AMD Phenom II X4 9100", 26},
    /* 149 */ {"AMD Phenom II X4 9150", 26},
    /* 150 */ {"AMD Phenom II X4 9350", 26},
    /* 151 */ {"AMD Phenom II X4 9450", 26},
    /* 152 */ {"AMD Phenom II X4 9500", 26},
    /* 153 */ {"AMD Phenom II X4 9550", 26},
    /* 154 */ {"AMD Phenom II X4 9600", 26},
    /* 155 */ {"AMD Phenom II X4 9650", 26},
    /* 156 */ {"AMD Phenom II X4 9750", 26},
    /* 157 */ {"AMD Phenom II X4 9850", 26},
    /* 158 */ {"AMD Phenom II X4 9950", 26},
    /* 159 */ {"AMD Athlon 5000", 27},
    /* 160 */ {nullptr, -1},
    /* 161 */ {nullptr, -1},
    /* 162 */ {nullptr, -1},
    /* 163 */ {nullptr, -1},
    /* 164 */ {nullptr, -1},
    /* 165 */ {nullptr, -1},
    /* 166 */ {nullptr, -1},
    /* 167 */ {nullptr, -1},
    /* 168 */ {nullptr, -1},
    /* 169 */ {nullptr, -1},
    /* 170 */ {nullptr, -1},
    /* 171 */ {nullptr, -1},
    /* 172 */ {nullptr, -1},
    /* 173 */ {nullptr, -1},
    /* 174 */ {"AMD Athlon 64 X2 5050e", 28},
    /* 175 */ {nullptr, -1},
    /* 176 */ {nullptr, -1},
    /* 177 */ {nullptr, -1},
    /* 178 */ {nullptr, -1},
    /* 179 */ {nullptr, -1},
    /* 180 */ {nullptr, -1},
    /* 181 */ {nullptr, -1},
    /* 182 */ {"AMD Phenom II X6 1035T", 29},
    /* 183 */ {"AMD Phenom II X6 1055T", 29},
    /* 184 */ {"AMD Phenom II X6 1065T", 29},
    /* 185 */ {"AMD Phenom II X6 1075T", 29},
    /* 186 */ {"AMD Phenom II X6 1090T", 29},
    /* 187 */ {"AMD Phenom II X6 1100T", 29},
    /* 188 */ {nullptr, -1},
    /* 189 */ {nullptr, -1},
    /* 190 */ {nullptr, -1},
    /* 191 */ {nullptr, -1},
    /* 192 */ {nullptr, -1},
    /* 193 */ {nullptr, -1},
    /* 194 */ {"AMD Sempron 145", 22},
    /* 195 */ {nullptr, -1},
    /* 196 */ {nullptr, -1},
    /* 197 */ {nullptr, -1},
    /* 198 */ {nullptr, -1},
    /* 199 */ {nullptr, -1},
    /* 200 */ {"", 30},  // model name computed from the brand string
};

// Intel keys in the order they are tried (77).
constexpr CpuKey kIntelKeys[] = {
    {"2140", 38}, {"2160", 37}, {"2180", 36}, {"2200", 35}, {"2220", 34}, {"3000", 39}, {"3200", 40},
    {"3300", 41}, {"3400", 42}, {"5000", 33}, {"5200", 32}, {"5300", 31}, {"5400", 30}, {"5500", 29},
    {"6000", 28}, {"6300", 27}, {"6500", 26}, {"6600", 25}, {"6700", 24}, {"4300", 68}, {"4400", 67},
    {"4500", 66}, {"4600", 65}, {"4700", 64}, {"6320", 62}, {"6400", 61}, {"6420", 60}, {"6540", 59},
    {"6550", 58}, {"6750", 55}, {"6850", 54}, {"7200", 53}, {"7300", 52}, {"7400", 51}, {"7500", 50},
    {"7600", 49}, {"8190", 48}, {"8200S", 82}, {"8200", 47}, {"8300", 46}, {"E8400", 45}, {"8500", 44},
    {"8600", 43}, {"3520", 20}, {"8400", 80}, {"9300", 78}, {"9400S", 76}, {"9400", 77}, {"9450", 75},
    {"9500", 74}, {"9505S", 72}, {"9505", 73}, {"9550S", 70}, {"9550", 71}, {"9650", 69}, {"750", 8},
    {"760", 9}, {"860", 10}, {"870", 11}, {"875", 12}, {"540", 1}, {"530", 0}, {"650", 2}, {"655", 3},
    {"660", 4}, {"661", 5}, {"670", 6}, {"6950", 7}, {"920", 13}, {"930", 14}, {"940", 15}, {"950", 16},
    {"960", 17}, {"965", 18}, {"975", 19}, {"970", 21}, {"980", 22},
};

// AMD keys in the order they are tried (83).
constexpr CpuKey kAMDKeys[] = {
    {"9650", 155}, {"965", 98}, {"9600", 154}, {"960", 97}, {"9550", 153}, {"955", 96}, {"9450", 151},
    {"945", 95}, {"940", 94}, {"925", 93}, {"920", 92}, {"9100", 148}, {"910", 91}, {"905", 90}, {"900", 89},
    {"820", 88}, {"810", 87}, {"805", 86}, {"545", 99}, {"8550", 106}, {"7550", 145}, {"550", 100},
    {"555", 101}, {"560", 102}, {"8250", 103}, {"8400", 104}, {"8450", 105}, {"8600", 107}, {"8650", 108},
    {"8750", 109}, {"8850", 110}, {"600", 111}, {"605", 112}, {"620", 113}, {"630", 114}, {"635", 115},
    {"640", 116}, {"615", 117}, {"645", 118}, {"6500", 143}, {"650", 119}, {"215", 120}, {"235", 121},
    {"240", 122}, {"245", 123}, {"250", 124}, {"255", 125}, {"260", 126}, {"225", 127}, {"265", 128},
    {"400", 129}, {"405", 130}, {"425", 131}, {"435", 132}, {"440", 133}, {"445", 134}, {"420", 135},
    {"7450", 144}, {"450", 136}, {"700", 137}, {"705", 138}, {"710", 139}, {"715", 140}, {"720", 141},
    {"740", 142}, {"7750", 146}, {"7850", 147}, {"9150", 149}, {"9350", 150}, {"9500", 152}, {"9750", 156},
    {"9850", 157}, {"9950", 158}, {"5000", 159}, {"5050", 174}, {"1035", 182}, {"1055", 183}, {"1065", 184},
    {"1075", 185}, {"1090", 186}, {"1100", 187}, {"145", 194}, {"AMD FX", 200},
};
// The value of a hex digit; any other character counts as 0.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // A non-hex character, including a space or 'x', gives 0 rather than an error, so "1g" still
    // reads as two digits, 0x10.
    return 0;
}

// The single gate to kRows: it returns the row only when row is in 0 to kCpuTableRows-1 and its
// model pointer is set. Row 200, whose model is "" but not nullptr, passes.
const CpuRowEntry* Entry(int row)
{
    if (row < 0 || row >= kCpuTableRows || !kRows[row].model) return nullptr;
    return &kRows[row];
}

// Leaf 1 EAX from the signature text: its last eight characters as hex digits.
std::uint32_t SignatureEax(const std::string& signature)
{
    // Starts eight characters before the end, or at 0 for a shorter text. So "206A7" reads all
    // five characters as 0x000206A7, a twelve-character text is read only for its last eight, and
    // an empty text gives 0.
    const std::size_t first = signature.size() > 8 ? signature.size() - 8 : 0;
    std::uint32_t value = 0;
    for (std::size_t i = first; i < signature.size(); ++i)
        value = value << 4 | static_cast<std::uint32_t>(HexDigit(signature[i]));
    return value;
}

// Case-sensitive substring test; the key may sit anywhere in the text.
bool Contains(const std::string& text, const char* key) { return text.find(key) != std::string::npos; }

// Linear scan that returns the row of the first key whose text occurs in brand, so list order
// settles overlaps. Intel "E8400" is tried before "8400", so "Intel Core 2 Duo E8400" gives row
// 45, not row 80. AMD "9650" is tried before "965", so "AMD Phenom II X4 9650" gives 155 while
// "AMD Phenom II X4 965" gives 98. Returns -1 when no key matches or count is 0.
int FirstKeyFound(const std::string& brand, const CpuKey* keys, int count)
{
    for (int i = 0; i < count; ++i)
        if (Contains(brand, keys[i].key)) return keys[i].row;
    return -1;
}

}  // namespace

// False for any row Entry rejects; StoredText returns empty for every item of such a row.
bool RowHasEntries(int row) { return Entry(row) != nullptr; }

std::string StoredText(int row, int item)
{
    // An empty or out-of-range row returns before kGroups is indexed, so the -1 group of such rows
    // is never read.
    const CpuRowEntry* entry = Entry(row);
    if (!entry) return {};
    const CpuRowGroup& group = kGroups[entry->group];
    switch (item) {
    case CPU_ITEM_MODEL: return entry->model;
    case CPU_ITEM_CODENAME: return group.codeName;
    case CPU_ITEM_SOCKET: return group.socket;
    case CPU_ITEM_PROCESS: return group.process;
    case CPU_ITEM_ISA: return group.isa;
    case CPU_ITEM_L1D: return group.l1d;
    case CPU_ITEM_L1I: return group.l1i;
    case CPU_ITEM_L2: return group.l2;
    case CPU_ITEM_L3: return group.l3;
    // CPU_ITEM_BRAND and any item outside 0-9 land here and give an empty text.
    default: return {};
    }
}

const CpuKey* IntelKeys(int& count)
{
    // count receives the array length from std::size, so the caller's loop bound follows the array
    // when keys are added. The pointer refers to a static array that lasts for the whole program.
    count = static_cast<int>(std::size(kIntelKeys));
    return kIntelKeys;
}

const CpuKey* AmdKeys(int& count)
{
    // Same contract as IntelKeys, over the AMD list.
    count = static_cast<int>(std::size(kAMDKeys));
    return kAMDKeys;
}

int MatchRow(const std::string& signature, const std::string& brand)
{
    // Family, model and stepping with the extended family and model (the
    // processor type bits left out): 0x206A2-0x206A7 and 0x206C0 are 32 nm
    // parts. The low twelve bits alone would also take the 45 nm 0x106Ax
    // processors, which their brand keys name.
    const std::uint32_t id = SignatureEax(signature) & 0x0FFF0FFFu;
    // Example: a signature ending "000206A7" masks to 0x000206A7, which is inside the range, so
    // row 23 (kCpuRowSixCore) is returned before the brand is looked at. 0x000106A5 is below the
    // range and falls through to the keys.
    if ((id >= 0x000206A2u && id <= 0x000206A7u) || id == 0x000206C0u) return kCpuRowSixCore;
    int count = 0;
    // The vendor test is a case-sensitive substring search. Any brand with neither text, including
    // an empty one, is matched against the AMD keys.
    const CpuKey* keys = (Contains(brand, "ntel") || Contains(brand, "entium")) ? IntelKeys(count) : AmdKeys(count);
    // Returns -1 when no key occurs; RowHasEntries and StoredText treat -1 as an empty row.
    return FirstKeyFound(brand, keys, count);
}

}  // namespace cpu_table

int ParseHex3(const std::string& text)
{
    // Works on a copy, so text is unchanged. Only lowercase "0x" is removed, wherever it occurs,
    // so "0x1F4" becomes "1F4".
    std::string digits = text;
    for (auto at = digits.find("0x"); at != std::string::npos; at = digits.find("0x")) digits.erase(at, 2);
    int value = 0;
    // Always reads three digits, most significant first: "1F4" gives 1*256 + 15*16 + 4 = 500. A
    // shorter "A" is padded on the right and gives 0xA00 = 2560. Characters past the third are
    // ignored.
    for (std::size_t i = 0; i < 3; ++i) {
        value = value * 16 + (i < digits.size() ? cpu_table::HexDigit(digits[i]) : 0);
    }
    return value;
}
