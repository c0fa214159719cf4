/*
 * Builds a table of option-list cases and checks each one whole on every board that shares it. A
 * ListCase holds an item number, the processor it needs, the expected rows (code and value per
 * option), the expected row count, spot-check literals and its OnBoard entries. ExpectListCase
 * first checks the rows against the count and the literals. Then, for each board entry, it builds
 * a fresh AmdMachine with the case's processor and the entry's version, product and straps. It
 * gives an ItemCheck a way to read or place the code that the entry's Hold names, and hands both
 * to ExpectItemRows. The gtest suite spreads the whole case vector over eight parameterised
 * shards.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../ItemRows.h"
#include "AmdFixture.h"
#include "sim/identity/SimIdentity.h"

// Every option list of the AMD boards (SB7xx and 8xx; items 0 and 1 of the
// RS/RD boards, whose lists follow the processor and the board version, and their items 2-8 at each board's
// register), whole, through the operations the
// pages use: the option texts, and for every option the code that reaches the
// item's register (and the value read back). A list that several boards share
// is one case over all of them, each board with its own register.
using amd_test::AmdMachine;
using boards_test::ExpectItemRows;
using boards_test::ExpectRowsAgree;
using boards_test::ItemCheck;
using boards_test::Row;
using boards_test::Rows;
using boards_test::RunShard;

namespace {

// Where the item's code ends up.
enum class Hold {
    Byte,    // an SMBus register byte
    High,    // the high half of an SMBus register byte
    Low,     // the low half of an SMBus register byte
    // The check reads parts.superIo->VoltageLevel(0) after each write, so the rows' codes must be
    // the level numbers themselves, not register bytes.
    Level0,  // the Super I/O's voltage level 0 (the rows' codes are the levels)
    Level2,  // the Super I/O's voltage level 2 (the rows' codes are the levels)
    // Made by ReadFrom. The check gets a placeCode that stores each code into the byte before the
    // item is read, and gets no chipCode.
    Placed,  // read only: an SMBus register byte the item reads, never writes
    // The check gets a placeCode that rewrites only those eight bits and keeps the rest of the
    // dword.
    Link,    // read only: the HT link speed, bits 8-15 of D18F0 register 0x88
    None,    // nowhere this check can see: texts only
};

// Pairs a Hold with an SMBus device address and a register. The address is the key into the
// machine's devices map, which AmdMachine::Device looks up with at(), so an address no device has
// throws std::out_of_range.
struct Where {
    Hold hold = Hold::Byte;
    std::uint8_t address = 0;
    std::uint8_t reg = 0;
};
// At, HighHalf, LowHalf and ReadFrom differ only in the Hold they set. The address and register
// stay exactly as given.
Where At(std::uint8_t address, std::uint8_t reg) { return {Hold::Byte, address, reg}; }
Where HighHalf(std::uint8_t address, std::uint8_t reg) { return {Hold::High, address, reg}; }
Where LowHalf(std::uint8_t address, std::uint8_t reg) { return {Hold::Low, address, reg}; }
Where ReadFrom(std::uint8_t address, std::uint8_t reg) { return {Hold::Placed, address, reg}; }
// Level0, Level2, Link and None leave address and register at zero, because their branches in
// ExpectListCase never read them.
const Where kLevel0{Hold::Level0};
const Where kLevel2{Hold::Level2};
const Where kLink{Hold::Link};
const Where kTextsOnly{Hold::None};

// The processor and board version a list is built for.
struct Cpu {
    // These defaults (core VID 32, north-bridge VID 40) are what every case built from a plain
    // Cpu{} runs with.
    int vid = 32;
    int nbVid = 40;
    // An empty brand leaves the simulated processor's identity untouched. Any other brand replaces
    // it through WithCpu.
    const char* brand = "";
    int pstate0Vid = -1;  // P-state 0's VID (MSR 0xC0010064), where the list reads it
};
// Used for the processor-group cases and the QB5122/QB5120_1 item-1 sets that follow the brand
// instead of the VID.
const Cpu kEngineeringSample{13, 40, "AMD Engineering Sample"};  // the brand wins over VID 13

// Case entries are aggregate-initialised by position, so a brace list such as {"QB5122", At(0x50,
// 1), "5.0", nullptr, false, 8} sets versionText, productText, readBack and item in this field
// order. Reordering the fields would silently change the meaning of every such entry.
struct OnBoard {
    // Passed to AmdMachine, which tries the SB7xx, 8xx and RS/RD machine builders in turn with it.
    const char* boardClass;
    Where where;
    const char* versionText = "";       // the baseboard version ("": the machine's own)
    const char* productText = nullptr;  // the baseboard product, where a board version needs another
    bool readBack = true;               // false: the item's read gives no value back (written only, or its code)
    int item = -1;                      // the board's item for the list (-1: the case's)
    bool optionTexts = true;            // false: every option text is the current option's
    // Runs last in Prepare, so straps or properties it sets override whatever the processor and
    // product steps set before it.
    AmdMachine::Prepare variant = {};   // what else the board version needs (straps)
    const char* currentFormat = nullptr;  // the current text's format, where it is not the options'
};

// Each case is checked once for its own rows, then once per entry in boards.
struct ListCase {
    std::string name;
    int item;
    Cpu cpu;
    Rows rows;
    // The number of rows the list must have; ExpectRowsAgree checks rows against it.
    int count;
    // Entries with negative indices count from the end. In QB5122_2Item0's 153 rows, -61 is row 92
    // (code 0x3F) and -60 is row 93 (0x84).
    std::vector<Row> literals;  // typed as the description gives them
    std::vector<OnBoard> boards;
    // Only the codes in a copy of rows are changed; the values and texts stay. For {63, 62} on
    // QB5120's item 0, option 63 (code 0x85) is expected to write option 62's code 0x84.
    std::map<int, int> writesCodeOf = {};  // option -> the option whose code its set writes
    // When true, ExpectListCase formats the expected option texts as "%2.0f MHz" instead of
    // leaving the check's default text.
    bool mhz = false;
};

// Wraps the case's processor, the entry's product text and its variant into one
// AmdMachine::Prepare. The machine is already built when this runs, and the board is created
// afterwards from the values set here.
AmdMachine::Prepare Prepare(const Cpu& cpu, const char* productText, const AmdMachine::Prepare& variant)
{
    // Captures cpu, the product pointer and variant by value. The pointer only ever points at
    // string literals or kQB5124_1Version0, which outlive the machine.
    return [cpu, productText, variant](sim::Machine& machine, sim::AmdSb7xxMachine& parts) {
        // First sets the COFVID status MSR through WithCpu, and the brand if one is given.
        amd_test::WithCpu(cpu.vid, cpu.brand, cpu.nbVid)(machine, parts);
        // Only cases that give pstate0Vid write P-state 0, with its top bit set. QB5120_1Item0
        // uses 18, so V0 = 155000 - 1250 x 18 + 2000 = 134500.
        if (cpu.pstate0Vid >= 0)
            machine.SetMsr(0xC0010064, sim::AmdPstate(14, 0, cpu.pstate0Vid, 32) | 0x8000000000000000ull, false);
        // This replaces the baseboard product that SystemInfo reports to the factory. The version
        // text travels separately, through the machine builders.
        if (productText)
            machine.SetProperty(sim::SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Product"), productText);
        // The variant comes last, so QB5124's straps and version property are in place before the
        // factory reads them.
        if (variant) variant(machine, parts);
    };
}

// --- the lists, as the boards' descriptions give them ---

// Two runs: codes 80 down to 65 from coarse in 50 mV steps, codes 0-63 from fine in 10 mV steps.
Rows TwoRuns(int coarse, int fine)
{
    // Gives 16 + 64 = 80 rows. With TwoRuns(170200, 250200), code 80 gives 170200, code 65 gives
    // 170200 + 5000 x 15 = 245200 (row 15), code 0 gives 250200 (row 16) and code 63 gives 313200.
    return Rows()
        .Run(80, 65, 1, [coarse](int, int code) { return coarse + 5000 * (80 - code); })
        .Run(0, 63, 1, [fine](int, int code) { return fine + 1000 * code; });
}

// Item 7, the memory reference: 5000-35000 on codes 135-132, 75000 - 500 x code on codes 60-0,
// 77500 + 2500 x (code - 65) on codes 65-80.
Rows ReferenceRows()
{
    // Gives 4 + 61 + 16 = 81 rows: codes 135-132 give 5000-35000, code 60 (row 4) gives 45000,
    // code 0 (row 64) gives 75000, code 65 gives 77500 and code 80 gives 115000. The RS/RD case
    // writes the same codes in hex (0x87, 0x3C, 0x41, 0x50).
    return Rows()
        .Run(135, 132, 1, [](int, int code) { return 5000 + 10000 * (135 - code); })
        .Run(60, 0, 1, [](int, int code) { return 75000 - 500 * code; })
        .Run(65, 80, 1, [](int, int code) { return 77500 + 2500 * (code - 65); });
}

// The DRAM voltage as Super I/O level n = 0-507: (2000 x n + 50000) / 3.
Rows DramLevelRows()
{
    // Integer division truncates: n = 0 gives 16666, n = 1 gives 17333, n = 200 gives 150000 and n
    // = 507 gives 354666, over 508 rows.
    return Rows().Run(0, 507, 1, [](int, int n) { return (2000 * n + 50000) / 3; });
}

// Item 0 around the core VID's voltage B: codes 80-64 from B - 6928 by 4.33 mV, odd codes 1-63
// at B + 100 + 6100 x (code - 1) / 62.
Rows VidRows(int b)
{
    // With B = 115000, code 80 gives 108072 and code 64 gives 108072 + 433 x 16 = 115000. Odd
    // codes 1-63 add 32 rows from 115100 to 121200, for 49 in all.
    return Rows()
        .Run(80, 64, 1, [b](int, int code) { return b - 6928 + 433 * (80 - code); })
        .Run(1, 63, 2, [b](int, int code) { return b + 100 + 6100 * (code - 1) / 62; });
}

// Item 0 of the processor-group boards: codes 0xD0-0xC1 from x by 20 mV, 0x80 at y + 2000,
// 0x81-0xBF from y + 3000 by 10 mV.
Rows GroupRows(int x, int y)
{
    // Gives 16 + 1 + 63 = 80 rows. Code 0xC1 sits at x + 30000, and code 0x80 (y + 2000) sits 1000
    // below 0x81, so values do not rise across the list.
    return Rows()
        .Run(0xD0, 0xC1, 1, [x](int, int code) { return x + 2000 * (0xD0 - code); })
        .Pair(0x80, y + 2000)
        .Run(0x81, 0xBF, 1, [y](int, int code) { return y + 3000 + 1000 * (code - 0x81); });
}

// QB5120_1's item 1 sets A-C: the pair code 64 / pair, codes 65-80 from b by 3 mV, 195-208 from c by 22 mV.
Rows Item1Set(int pair, int b, int c)
{
    // Gives 1 + 16 + 14 = 31 rows. With (118900, 120500, 126400), code 80 gives 125000 and code
    // 208 gives 126400 + 2200 x 13 = 155000.
    return Rows()
        .Pair(64, pair)
        .Run(65, 80, 1, [b](int, int code) { return b + 300 * (code - 65); })
        .Run(195, 208, 1, [c](int, int code) { return c + 2200 * (code - 195); });
}

// QB5120_1's item 0 around V0.
Rows NominalRows(int v0)
{
    // The 16 offsets below V0 for codes 80 down to 65, indexed by the row's position k within that
    // run.
    const int alternating[16] = {-4000, -3800, -3500, -3300, -3000, -2800, -2500, -2300,
                                 -2000, -1800, -1500, -1300, -1000, -800,  -500,  -300};
    // Gives 14 + 16 + 1 + 31 + 60 = 122 rows. With V0 = 134500, code 208 gives 102500, code 195
    // gives 128500, code 80 gives 130500, code 65 gives 134200, code 2 gives 134600, code 62 gives
    // 137600, code 132 gives 138500 and code 191 gives 197500.
    return Rows()
        .Run(208, 195, 1, [v0](int, int code) { return v0 - 32000 + 2000 * (208 - code); })
        .Run(80, 65, 1, [v0, &alternating](int k, int) { return v0 + alternating[k]; })
        .Pair(0, v0)
        .Run(2, 62, 2, [v0](int, int code) { return v0 + 100 + 50 * (code - 2); })
        .Run(132, 191, 1, [v0](int, int code) { return v0 + 4000 + 1000 * (code - 132); });
}

// --- RS/RD boards ---

// A run that goes alternately +a and +b from first (a for its second code, b for its third ...).
template <typename Codes>
Rows& Alternating(Rows& rows, Codes codes, int first, int a, int b)
{
    // The first code gets first itself. After that, odd steps k add a and even ones add b, so 16
    // codes end at first + 8a + 7b.
    int value = first;
    int k = 0;
    for (int code : codes) {
        // With first 127700, a 100 and b 200, the values run 127700, 127800, 128000 and so on,
        // reaching 129900 at code 0x41.
        if (k > 0) value += k % 2 == 1 ? a : b;
        rows.Pair(code, value);
        ++k;
    }
    // The rows are changed in place. The returned reference is only a convenience, and the callers
    // here ignore it.
    return rows;
}
// Lists from down to to, both included, one by one. When from is below to the list is empty.
std::vector<int> Down(int from, int to)
{
    std::vector<int> codes;
    for (int c = from; c >= to; --c) codes.push_back(c);
    return codes;
}

// QB5101 and QB5105: the 109-option item-0 list relative to V.
Rows RelativeToV(int v)
{
    // Gives 14 + 16 + 1 + 18 + 60 = 109 rows. With V = 130000, code 0xD0 gives 110900, code 0xC3
    // gives 126500, code 0x50 gives 127700, code 0x00 gives 130000, code 0x06 gives 130200 and
    // code 0xBF gives 130000 + 2500 + 600 x 59 = 167900.
    Rows rows = Rows().Run(0xD0, 0xC3, 1, [v](int k, int) { return v - 19100 + 1200 * k; });
    Alternating(rows, Down(0x50, 0x41), v - 2300, 100, 200);
    return rows.Pair(0x00, v)
        .Codes({0x06, 0x07, 0x0D, 0x10, 0x13, 0x17, 0x1A, 0x1D, 0x21, 0x22, 0x27, 0x2B, 0x2E, 0x31, 0x35, 0x38, 0x3B, 0x3F},
               [v](int k, int) { return v + 200 + 100 * k; })
        .Run(0x84, 0xBF, 1, [v](int k, int) { return v + 2500 + 600 * k; });
}

// QB5101's fixed item-0 lists (VID 10 and 24): the 16 alternating codes from a, code 0 at zero, the five
// codes 0x03-0x0B from five, 0x0D-0x3F in twos from odd, 0x84 at top, then seven runs of 1000 per code.
Rows Qb5101Fixed(int a, int zero, int five, int odd, int top, const int (&runs)[7])
{
    // Gives 16 + 1 + 5 + 26 + 1 rows before the seven runs.
    Rows rows;
    Alternating(rows, Down(0x50, 0x41), a, 200, 300);
    rows.Pair(0x00, zero)
        .Codes({0x03, 0x05, 0x07, 0x08, 0x0B}, [five](int k, int) { return five + 100 * k; })
        .Run(0x0D, 0x3F, 2, [odd](int k, int) { return odd + 100 * k; })
        .Pair(0x84, top);
    // The first six runs cover five codes each. The seventh covers 0xA3-0xBF, 29 codes, for 108
    // rows in all. With runs10 the last code gives 181200 + 28000 = 209200.
    const int firstCodes[7] = {0x85, 0x8A, 0x8F, 0x94, 0x99, 0x9E, 0xA3};
    for (int r = 0; r < 7; ++r) {
        const int first = runs[r];
        // Each run restarts at its own first value instead of continuing the previous run. In
        // runs10 each start is 5100 above the one before, while a five-code run itself climbs only
        // 4000.
        rows.Run(firstCodes[r], r < 6 ? firstCodes[r] + 4 : 0xBF, 1, [first](int k, int) { return first + 1000 * k; });
    }
    return rows;
}

// QB5120's item 0: five runs from A, B, C, D, E.
Rows Qb5120Item0(int a, int b, int c, int d, int e)
{
    // Gives 14 + 16 + 1 + 31 + 60 = 122 rows. The alternating steps 200/300 put code 0x41 at b +
    // 3700, and code 0xBF sits at e + 59000.
    Rows rows = Rows().Run(0xD0, 0xC3, 1, [a](int k, int) { return a + 2000 * k; });
    Alternating(rows, Down(0x50, 0x41), b, 200, 300);
    return rows.Pair(0x00, c)
        .Run(0x02, 0x3E, 2, [d](int k, int) { return d + 100 * k; })
        .Run(0x84, 0xBF, 1, [e](int k, int) { return e + 1000 * k; });
}

// QB5106 and QB5124: 48 options around W.
Rows EvenCodes(int w)
{
    // Gives 16 + 32 = 48 rows. With W = 130000, code 0x41 gives 129700 and code 0x3E gives 130000
    // + 50 x 62 = 133100.
    return Rows()
        .Run(0x50, 0x41, 1, [w](int k, int) { return w - 4500 + 280 * k; })
        .Run(0x00, 0x3E, 2, [w](int, int code) { return w + 50 * code; });
}

// QB5133: 80 options around W.
Rows Qb5133Item0(int w)
{
    // Code 0x80 is fixed at 137800 whatever W is. Truncation makes code 0xCF give 100000 + 28000 /
    // 15 = 101866, and code 0xBF gives W + 62000.
    return Rows()
        .Run(0xD0, 0xC1, 1, [w](int k, int) { return w - 30000 + k * 28000 / 15; })
        .Pair(0x80, 137800)
        .Run(0x81, 0xBF, 1, [w](int, int code) { return w + 1000 + (code - 0x81) * 61000 / 62; });
}

// QB5101 and QB5120's 17-option item-1 lists: 0x40 at first, 0x41-0x50 from second by step.
Rows Item1Of17(int first, int second, int step)
{
    // Gives 17 rows. With (124000, 127700, 300), code 0x50 gives 127700 + 300 x 15 = 132200.
    return Rows().Pair(0x40, first).Run(0x41, 0x50, 1, [second, step](int k, int) { return second + step * k; });
}

// QB5124's versions: the version text and the straps (port 6 bits 0-1, port 5 bits 2-5 and 7) that give each.
struct Qb5124Version {
    int version;
    const char* text;
    std::uint8_t port6;
    std::uint8_t port5;
};
// Twelve entries. Several share a version text and differ only in straps; version 6 and version 7
// have the same straps and differ only in the text.
const Qb5124Version kQb5124Versions[] = {
    {0, "2.0", 0x01, 0x10}, {1, "2.0", 0x00, 0x14}, {2, "2.0", 0x00, 0x08}, {3, "2.0", 0x00, 0x18},
    {4, "2.0", 0x00, 0x0C}, {5, "2.0", 0x00, 0x04}, {6, "2.0", 0x00, 0x00}, {7, "3.0", 0x00, 0x00},
    {8, "3.0", 0x00, 0x20}, {9, "3.0", 0x00, 0x80}, {10, "4.0", 0x02, 0x20}, {19, "5.0", 0x00, 0x04},
};
AmdMachine::Prepare Qb5124At(const Qb5124Version& v)
{
    return [v](sim::Machine& machine, sim::AmdSb7xxMachine& parts) {
        machine.SetProperty(sim::SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Version"), v.text);
        parts.superIo->SetStrap(6, v.port6);
        parts.superIo->SetStrap(5, v.port5);
    };
}
// Items 0 and 1 of QB5124 use the controller at 0x20 in versions 6, 10 and 19, else 0x60.
std::uint8_t Qb5124Controller(int version) { return version == 6 || version == 10 || version == 19 ? 0x20 : 0x60; }

// Appends the RS/RD cases. Cases() calls it last, so these follow the SB7xx and 8xx ones in the
// vector.
void AddRsRdCases(std::vector<ListCase>& cases)
{
    const Cpu vid20{20, 28};  // V = 130000; north-bridge B = 120000
    // The same VIDs with the brand that turns QB5101's item 0 into the one-option list below.
    const Cpu esVid20{20, 28, "AMD Engineering Sample"};
    const Cpu vid16{16, 28};  // V = 135000: W = 138000 (QB5106, QB5124), 137800 (QB5133)

    // One list shared by QB5101 and QB5105, both at device 0x60 register 2.
    cases.push_back({"QB5101RelativeToV", 0, vid20, RelativeToV(130000), 109,
                     {{0, 0xD0, 110900}, {13, 0xC3, 126500}, {14, 0x50, 127700}, {15, 0x4F, 127800}, {16, 0x4E, 128000},
                      {29, 0x41, 129900}, {30, 0x00, 130000}, {31, 0x06, 130200}, {48, 0x3F, 131900}, {49, 0x84, 132500},
                      {-1, 0xBF, 167900}},
                     {{"QB5101", At(0x60, 0x02)}, {"QB5105", At(0x60, 0x02)}}});
    // With the brand set, item 0 on both boards has the single option 0x00 at 127000.
    cases.push_back({"QB5101EngineeringSample", 0, esVid20, Rows().Pair(0x00, 127000), 1, {{0, 0x00, 127000}},
                     {{"QB5101", At(0x60, 0x02)}, {"QB5105", At(0x60, 0x02)}}});
    // The starts of the seven 1000-per-code runs of QB5101's VID-10 list.
    const int runs10[7] = {150600, 155700, 160800, 165900, 171000, 176100, 181200};
    // Only QB5101 uses this fixed list. QB5105 at VID 10 gets the 109-row list below.
    cases.push_back({"QB5101Vid10", 0, {10, 28}, Qb5101Fixed(141400, 145500, 145600, 146100, 149500, runs10), 108,
                     {{0, 0x50, 141400}, {15, 0x41, 145100}, {16, 0x00, 145500}, {17, 0x03, 145600}, {21, 0x0B, 146000},
                      {22, 0x0D, 146100}, {47, 0x3F, 148600}, {48, 0x84, 149500}, {49, 0x85, 150600}, {-1, 0xBF, 209200}},
                     {{"QB5101", At(0x60, 0x02)}}});
    // The run starts for VID 24, again 5100 apart.
    const int runs24[7] = {133100, 138200, 143300, 148400, 153500, 158600, 163700};
    cases.push_back({"QB5101Vid24", 0, {24, 28}, Qb5101Fixed(123500, 127700, 128000, 128500, 132000, runs24), 108,
                     {{0, 0x50, 123500}, {15, 0x41, 127200}, {16, 0x00, 127700}, {47, 0x3F, 131000}, {48, 0x84, 132000},
                      {-1, 0xBF, 191700}},
                     {{"QB5101", At(0x60, 0x02)}}});
    {
        // These values equal RelativeToV(145400), written out: 145400 - 19100 = 126300, 145400 -
        // 2300 = 143100, 145400 + 200 = 145600 and 145400 + 2500 = 147900.
        Rows rows = Rows().Run(0xD0, 0xC3, 1, [](int k, int) { return 126300 + 1200 * k; });
        Alternating(rows, Down(0x50, 0x41), 143100, 100, 200);
        rows.Pair(0x00, 145400)
            .Codes({0x06, 0x07, 0x0D, 0x10, 0x13, 0x17, 0x1A, 0x1D, 0x21, 0x22, 0x27, 0x2B, 0x2E, 0x31, 0x35, 0x38, 0x3B, 0x3F},
                   [](int k, int) { return 145600 + 100 * k; })
            .Run(0x84, 0xBF, 1, [](int k, int) { return 147900 + 600 * k; });
        cases.push_back({"QB5105Vid10", 0, {10, 28}, rows, 109,
                         {{0, 0xD0, 126300}, {13, 0xC3, 141900}, {14, 0x50, 143100}, {29, 0x41, 145300}, {30, 0x00, 145400},
                          {48, 0x3F, 147300}, {-1, 0xBF, 183300}},
                         {{"QB5105", At(0x60, 0x02)}}});
    }
    // The five starts that Qb5120Item0 takes for each processor.
    struct Qb5120Set {
        const char* name;
        Cpu cpu;
        int a, b, c, d, e;
    };
    // The same VID 13 gives different starts with and without the brand.
    const Qb5120Set sets[] = {
        {"QB5120EngineeringSample", {13, 28, "AMD Engineering Sample"}, 92000, 120000, 124000, 124100, 128000},
        {"QB5120Vid13", {13, 28}, 107000, 135000, 139000, 139100, 143000},
        {"QB5120Vid24", {24, 28}, 95000, 123000, 127000, 127100, 131000},
        {"QB5120OtherVid", {20, 28}, 85000, 110500, 114400, 114600, 119500},
    };
    // Every set uses {63, 62}: row 62 is code 0x84, the first of the last run, so setting option
    // 63 (code 0x85) must write 0x84.
    for (const Qb5120Set& q : sets)
        cases.push_back({q.name, 0, q.cpu, Qb5120Item0(q.a, q.b, q.c, q.d, q.e), 122,
                         {{0, 0xD0, q.a}, {13, 0xC3, q.a + 26000}, {14, 0x50, q.b}, {29, 0x41, q.b + 3700}, {30, 0x00, q.c},
                          {31, 0x02, q.d}, {61, 0x3E, q.d + 3000}, {62, 0x84, q.e}, {-1, 0xBF, q.e + 59000}},
                         {{"QB5120", At(0x60, 0x02)}},
                         {{63, 62}}});
    // Gives 17 + 62 = 79 rows. Truncating (code - 2) x 6000 / 61 makes code 3 give 130198 and code
    // 4 give 130296, and code 0x3F reaches 136100.
    cases.push_back({"QB5129Item0", 0, vid20,
                     Rows()
                         .Run(0x50, 0x40, 1, [](int k, int) { return 130000 - 6928 + 433 * k; })
                         .Run(0x02, 0x3F, 1, [](int, int code) { return 130000 + 100 + (code - 0x02) * 6000 / 61; }),
                     79, {{0, 0x50, 123072}, {16, 0x40, 130000}, {17, 0x02, 130100}, {18, 0x03, 130198}, {19, 0x04, 130296},
                          {-1, 0x3F, 136100}},
                     {{"QB5129", At(0x20, 0x01)}, {"QB5129_3", At(0x20, 0x01)}}});
    // EvenCodes(130000) on QB5106 at device 0x60 register 1.
    cases.push_back({"QB5106Item0", 0, vid20, EvenCodes(130000), 48,
                     {{0, 0x50, 125500}, {15, 0x41, 129700}, {16, 0x00, 130000}, {-1, 0x3E, 133100}},
                     {{"QB5106", At(0x60, 0x01)}}});
    // VID 16 moves W to 138000, so code 0x50 gives 133500.
    cases.push_back({"QB5106Item0Vid16", 0, vid16, EvenCodes(138000), 48, {{0, 0x50, 133500}, {16, 0x00, 138000}},
                     {{"QB5106", At(0x60, 0x01)}}});
    // QB5133's version text picks the register: version 1.0 uses register 1 of device 0x20,
    // versions 2.0 and 3.0 use register 2.
    cases.push_back({"QB5133Item0", 0, vid20, Qb5133Item0(130000), 80,
                     {{0, 0xD0, 100000}, {1, 0xCF, 101866}, {15, 0xC1, 128000}, {16, 0x80, 137800}, {17, 0x81, 131000},
                      {-1, 0xBF, 192000}},
                     {{"QB5133", At(0x20, 0x01), "1.0"}, {"QB5133", At(0x20, 0x02), "2.0"}, {"QB5133", At(0x20, 0x02), "3.0"}}});
    // With VID 16, W = 137800, the same value code 0x80 always has.
    cases.push_back({"QB5133Item0Vid16", 0, vid16, Qb5133Item0(137800), 80, {{0, 0xD0, 107800}, {17, 0x81, 138800}},
                     {{"QB5133", At(0x20, 0x01), "1.0"}}});

    // Item 1.
    cases.push_back({"QB5101Item1EngineeringSample", 1, esVid20, Item1Of17(124000, 127700, 300), 17,
                     {{0, 0x40, 124000}, {1, 0x41, 127700}, {-1, 0x50, 132200}}, {{"QB5101", At(0x60, 0x01)}}});
    // VID 10 gives a 200 step instead of the brand's 300.
    cases.push_back({"QB5101Item1Vid10", 1, {10, 28}, Item1Of17(119300, 119500, 200), 17,
                     {{0, 0x40, 119300}, {-1, 0x50, 122500}}, {{"QB5101", At(0x60, 0x01)}}});
    // VID 13's list.
    cases.push_back({"QB5101Item1Vid13", 1, {13, 28}, Item1Of17(118900, 120500, 300), 17,
                     {{0, 0x40, 118900}, {-1, 0x50, 125000}}, {{"QB5101", At(0x60, 0x01)}}});
    // VID 24's list.
    cases.push_back({"QB5101Item1Vid24", 1, {24, 28}, Item1Of17(126900, 127100, 200), 17,
                     {{0, 0x40, 126900}, {-1, 0x50, 130100}}, {{"QB5101", At(0x60, 0x01)}}});
    // Gives 16 + 10 = 26 rows. The second run steps 1515, so code 0x59 gives 119800 + 1515 x 9 =
    // 133435.
    cases.push_back({"QB5101Item1Vid30", 1, {30, 28},
                     Rows()
                         .Run(0x40, 0x4F, 1, [](int, int code) { return 116700 + 200 * (code - 0x40); })
                         .Run(0x50, 0x59, 1, [](int, int code) { return 119800 + 1515 * (code - 0x50); }),
                     26, {{0, 0x40, 116700}, {15, 0x4F, 119700}, {16, 0x50, 119800}, {-1, 0x59, 133435}},
                     {{"QB5101", At(0x60, 0x01)}}});
    // VID 20, with no brand, falls under no listed VID and gets this list.
    cases.push_back({"QB5101Item1OtherVid", 1, vid20, Item1Of17(110000, 110200, 300), 17,
                     {{0, 0x40, 110000}, {-1, 0x50, 114700}}, {{"QB5101", At(0x60, 0x01)}}});
    // Gives 31 codes, 0x41-0x5F, in 250 steps.
    cases.push_back({"QB5105Item1", 1, vid20, Rows().Run(0x41, 0x5F, 1, [](int, int code) { return 120000 + 250 * (code - 0x41); }),
                     31, {{0, 0x41, 120000}, {-1, 0x5F, 127500}}, {{"QB5105", At(0x60, 0x01)}}});
    // Gives 16 + 4 + 29 = 49 rows. Code 0x07 repeats code 0x00's 132800, and truncation makes code
    // 0x09 give 132800 + 148600 / 56 = 135453.
    cases.push_back({"QB5106Item1", 1, vid20,
                     Rows()
                         .Run(0x50, 0x41, 1, [](int, int code) { return 95000 + 2500 * (0x50 - code); })
                         .Pair(0x00, 132800)
                         .Pair(0x03, 132900)
                         .Pair(0x04, 133000)
                         .Pair(0x06, 134000)
                         .Run(0x07, 0x3F, 2, [](int, int code) { return 132800 + 74300 * (code - 0x07) / 56; }),
                     49, {{0, 0x50, 95000}, {15, 0x41, 132500}, {16, 0x00, 132800}, {20, 0x07, 132800}, {21, 0x09, 135453},
                          {-1, 0x3F, 207100}},
                     {{"QB5106", At(0x60, 0x02)}}});
    // VID 24 on QB5120 shares QB5101's engineering-sample list.
    cases.push_back({"QB5120Item1SetB", 1, {24, 28}, Item1Of17(124000, 127700, 300), 17,
                     {{0, 0x40, 124000}, {-1, 0x50, 132200}}, {{"QB5120", At(0x60, 0x01)}}});
    // The brand with VID 13 also gives that list.
    cases.push_back({"QB5120Item1EngineeringSample", 1, {13, 28, "AMD Engineering Sample"}, Item1Of17(124000, 127700, 300), 17,
                     {{0, 0x40, 124000}, {-1, 0x50, 132200}}, {{"QB5120", At(0x60, 0x01)}}});
    // VID 13 without the brand gives QB5101's VID-13 list.
    cases.push_back({"QB5120Item1Vid13", 1, {13, 28}, Item1Of17(118900, 120500, 300), 17,
                     {{0, 0x40, 118900}, {-1, 0x50, 125000}}, {{"QB5120", At(0x60, 0x01)}}});
    // VID 20 gives QB5101's list for other VIDs.
    cases.push_back({"QB5120Item1OtherVid", 1, vid20, Item1Of17(110000, 110200, 300), 17,
                     {{0, 0x40, 110000}, {-1, 0x50, 114700}}, {{"QB5120", At(0x60, 0x01)}}});
    // Gives 16 + 32 + 60 = 108 rows. Code 0x02 gives 120100 + 6000 / 62 = 120196.
    cases.push_back({"QB5129Item1", 1, vid20,
                     Rows()
                         .Run(0x50, 0x41, 1, [](int, int code) { return 120000 - 433 * (code - 0x41); })
                         .Run(0x00, 0x3E, 2, [](int, int code) { return 120000 + 100 + 3000 * code / 62; })
                         .Run(0x84, 0xBF, 1, [](int, int code) { return 124000 + 1000 * (code - 0x84); }),
                     108, {{0, 0x50, 113505}, {15, 0x41, 120000}, {16, 0x00, 120100}, {17, 0x02, 120196}, {47, 0x3E, 123100},
                           {48, 0x84, 124000}, {-1, 0xBF, 183000}},
                     {{"QB5129", At(0x20, 0x02)}, {"QB5129_3", At(0x20, 0x02)}}});
    // Codes 0xC1 and 0x80 both give 114300, so two options share a value.
    cases.push_back({"QB5133Item1Version1", 1, vid20,
                     Rows()
                         .Run(0xD0, 0xC1, 1, [](int, int code) { return 82300 + 32000 * (0xD0 - code) / 15; })
                         .Run(0x80, 0xBF, 1, [](int, int code) { return 114300 + 1000 * (code - 0x80); }),
                     80, {{0, 0xD0, 82300}, {1, 0xCF, 84433}, {15, 0xC1, 114300}, {16, 0x80, 114300}, {-1, 0xBF, 177300}},
                     {{"QB5133", At(0x20, 0x02), "1.0"}}});
    // Versions 2.0 and 3.0 get this 16-row list at register 1 instead of version 1.0's.
    cases.push_back({"QB5133Item1OtherVersions", 1, vid20,
                     Rows().Run(0xC0, 0xCF, 1, [](int, int code) { return 113500 + 56300 * (code - 0xC0) / 15; }), 16,
                     {{0, 0xC0, 113500}, {-1, 0xCF, 169800}},
                     {{"QB5133", At(0x20, 0x01), "2.0"}, {"QB5133", At(0x20, 0x01), "3.0"}}});

    // QB5124: item 0's one list and item 1's two, on the controller of every version.
    const Cpu qb5124Cpu{24, 28};  // V = 125000, B = 120000
    // Its boards are left empty here; the loop below fills them with one entry per QB5124 version.
    ListCase item0{"QB5124Item0EveryVersion", 0, qb5124Cpu, EvenCodes(125000), 48,
                   {{0, 0x50, 120500}, {15, 0x41, 124700}, {16, 0x00, 125000}, {-1, 0x3E, 128100}}, {}};
    // Truncation makes code 0x41 give 110800 + 22400 / 24 = 111733.
    ListCase item1{"QB5124Item1EveryVersionBut19", 1, qb5124Cpu,
                   Rows().Run(0x40, 0x58, 1, [](int, int code) { return 110800 + 22400 * (code - 0x40) / 24; }), 25,
                   {{0, 0x40, 110800}, {1, 0x41, 111733}, {-1, 0x58, 133200}}, {}};
    // Gives 60 + 37 + 16 + 14 = 127 rows. Its second run falls from 0x24 (116400) to 0x00 (120000)
    // in value order, and code 0x80 (121700) lies below code 0x50 (124200).
    ListCase item1At19{"QB5124Item1Version19", 1, qb5124Cpu,
                       Rows()
                           .Run(0xBF, 0x84, 1, [](int, int code) { return 44400 + 66100 * (0xBF - code) / 59; })
                           .Run(0x24, 0x00, 1, [](int, int code) { return 120000 - 100 * code; })
                           .Run(0x41, 0x50, 1, [](int, int code) { return 120000 + 280 + 3920 * (code - 0x41) / 15; })
                           .Run(0x80, 0x8D, 1, [](int, int code) { return 121700 + 29100 * (code - 0x80) / 13; }),
                       127,
                       {{0, 0xBF, 44400}, {59, 0x84, 110500}, {60, 0x24, 116400}, {96, 0x00, 120000}, {97, 0x41, 120280},
                        {112, 0x50, 124200}, {113, 0x80, 121700}, {-1, 0x8D, 150800}},
                       {}};
    // Each version adds one item-0 entry and one item-1 entry. Version 19 goes to item1At19 and
    // the others to item1.
    for (const Qb5124Version& v : kQb5124Versions) {
        const std::uint8_t controller = Qb5124Controller(v.version);
        const AmdMachine::Prepare at = Qb5124At(v);
        // The empty versionText leaves the version to Qb5124At's property. The other positional
        // fields repeat the defaults up to variant.
        item0.boards.push_back({"QB5124", At(controller, 0x02), "", nullptr, true, -1, true, at});
        (v.version == 19 ? item1At19 : item1).boards.push_back({"QB5124", At(controller, 0x01), "", nullptr, true, -1, true, at});
    }
    // push_back copies each case, so the three are added only after the loop has filled their
    // boards.
    cases.push_back(item0);
    cases.push_back(item1);
    cases.push_back(item1At19);

    // Items 2-8: fixed lists (neither processor nor version, but QB5133's registers), each board at its register.
    const Cpu cpu;
    // Gives 11 codes, 0x00-0x0A, in 2600 steps.
    cases.push_back({"RsRdItem2Of11", 2, cpu, Rows().Run(0x00, 0x0A, 1, [](int k, int) { return 120400 + 2600 * k; }), 11,
                     {{0, 0x00, 120400}, {5, 0x05, 133400}, {-1, 0x0A, 146400}},
                     {{"QB5101", At(0x50, 0x02)}, {"QB5105", At(0x50, 0x02)}}});
    // TwoRuns with hex literals: row 11 is code 0x45 at 170200 + 5000 x 11 = 225200.
    cases.push_back({"RsRdItem2Of80", 2, cpu, TwoRuns(170200, 250200), 80,
                     {{0, 0x50, 170200}, {11, 0x45, 225200}, {15, 0x41, 245200}, {16, 0x00, 250200}, {-1, 0x3F, 313200}},
                     {{"QB5106", At(0x20, 0x03)}, {"QB5120", At(0x20, 0x03)}, {"QB5124", At(0x20, 0x03)},
                      {"QB5129", At(0x20, 0x03)}, {"QB5129_3", At(0x20, 0x03)}}});
    // Only versions 1.0 and 2.0 of QB5133 are checked here, both at device 0x22 register 3.
    cases.push_back({"QB5133Item2", 2, cpu, TwoRuns(172000, 252000), 80,
                     {{0, 0x50, 172000}, {15, 0x41, 247000}, {16, 0x00, 252000}, {-1, 0x3F, 315000}},
                     {{"QB5133", At(0x22, 0x03), "1.0"}, {"QB5133", At(0x22, 0x03), "2.0"}}});

    // Levels 200-507 give 308 rows, so row 200 is level 400 at 240000.
    cases.push_back({"QB5101Item3", 3, cpu, Rows().Run(200, 507, 1, [](int, int level) { return 600 * level; }), 308,
                     {{0, 200, 120000}, {200, 400, 240000}, {-1, 507, 304200}}, {{"QB5101", kLevel0}}});
    // Only the low four bits of device 0x50 register 1 carry the code.
    cases.push_back({"QB5105Item3", 3, cpu, Rows().Run(0x00, 0x0B, 1, [](int k, int) { return 110900 + 2300 * k; }), 12,
                     {{0, 0x00, 110900}, {7, 0x07, 127000}, {-1, 0x0B, 136200}}, {{"QB5105", LowHalf(0x50, 0x01)}}});
    // TwoRuns(40000, 120000) at device 0x24 register 1 on five boards.
    cases.push_back({"RsRdItem3Of80", 3, cpu, TwoRuns(40000, 120000), 80,
                     {{0, 0x50, 40000}, {15, 0x41, 115000}, {16, 0x00, 120000}, {-1, 0x3F, 183000}},
                     {{"QB5106", At(0x24, 0x01)}, {"QB5120", At(0x24, 0x01)}, {"QB5124", At(0x24, 0x01)},
                      {"QB5129", At(0x24, 0x01)}, {"QB5129_3", At(0x24, 0x01)}}});
    // Gives 10 + 64 = 74 rows. Version 1.0 keeps device 0x24 register 1, while versions 2.0 and
    // 3.0 move to device 0x20 register 3.
    cases.push_back({"QB5133Item3", 3, cpu,
                     Rows()
                         .Run(0x4A, 0x41, 1, [](int k, int) { return 70000 + 5000 * k; })
                         .Run(0x00, 0x3F, 1, [](int k, int) { return 120000 + 1000 * k; }),
                     74, {{0, 0x4A, 70000}, {9, 0x41, 115000}, {10, 0x00, 120000}, {-1, 0x3F, 183000}},
                     {{"QB5133", At(0x24, 0x01), "1.0"}, {"QB5133", At(0x20, 0x03), "2.0"}, {"QB5133", At(0x20, 0x03), "3.0"}}});

    // Level 2 at 900 per level: level 205 gives 184500.
    cases.push_back({"QB5101Item4", 4, cpu, Rows().Run(200, 507, 1, [](int, int level) { return 900 * level; }), 308,
                     {{0, 200, 180000}, {5, 205, 184500}, {200, 400, 360000}, {-1, 507, 456300}}, {{"QB5101", kLevel2}}});
    // The high four bits of device 0x50 register 1. Code 0x0C jumps to 240000 after 0x0B's 235000.
    cases.push_back({"QB5105Item4", 4, cpu,
                     Rows().Run(0x00, 0x0B, 1, [](int k, int) { return 180000 + 5000 * k; }).Pair(0x0C, 240000), 13,
                     {{0, 0x00, 180000}, {11, 0x0B, 235000}, {-1, 0x0C, 240000}}, {{"QB5105", HighHalf(0x50, 0x01)}}});
    // Fourteen DRAM values, taken by position k in the two cases below.
    const int dram14[14] = {150000, 155000, 160000, 163000, 167000, 171000, 176000,
                            184000, 192000, 200000, 209000, 216000, 226000, 242000};
    // Codes 0x00-0x0D in the high half of the register.
    cases.push_back({"QB5120Item4", 4, cpu, Rows().Run(0x00, 0x0D, 1, [&dram14](int k, int) { return dram14[k]; }), 14,
                     {{0, 0x00, 150000}, {10, 0x0A, 209000}, {-1, 0x0D, 242000}}, {{"QB5120", HighHalf(0x50, 0x01)}}});
    // The code steps by 0x10 across the whole byte, so code 0x20 is k = 2 (160000) and code 0xD0
    // is k = 13.
    cases.push_back({"QB5106Item4", 4, cpu, Rows().Run(0x00, 0xD0, 0x10, [&dram14](int k, int) { return dram14[k]; }), 14,
                     {{0, 0x00, 150000}, {2, 0x20, 160000}, {-1, 0xD0, 242000}}, {{"QB5106", At(0x50, 0x01)}}});
    // The same levels as the 8xx SuperIoDramItem4, on four RS/RD boards.
    cases.push_back({"RsRdSuperIoDramItem4", 4, cpu, DramLevelRows(), 508,
                     {{0, 0, 16666}, {200, 200, 150000}, {201, 201, 150666}, {-1, 507, 354666}},
                     {{"QB5124", kLevel2}, {"QB5129", kLevel2}, {"QB5129_3", kLevel2}, {"QB5133", kLevel2}}});

    // Item 6, read from the link register: the ten-option list and the twelve-option one. QB5120 shows its
    // current speed in "Mhz".
    auto linkRows = [](int last) {
        // Codes 0, 2 and 4 give 200, 400 and 600, and codes from 5 up give 200 x (code - 1), so 5
        // gives 800. Codes 1 and 3 never appear: last 0x0B gives 3 + 7 = 10 rows and 0x0D gives
        // 12.
        return Rows().Codes({0x00, 0x02, 0x04}, [](int k, int) { return 200 * (k + 1); }).Run(0x05, last, 1, [](int, int code) {
            return 200 * (code - 1);
        });
    };
    // Texts use "MHz". QB5120 overrides only its current text with "Mhz".
    cases.push_back({"RsRdLinkItem6Of10", 6, cpu, linkRows(0x0B), 10,
                     {{0, 0x00, 200}, {1, 0x02, 400}, {2, 0x04, 600}, {3, 0x05, 800}, {-1, 0x0B, 2000}},
                     {{"QB5101", kLink}, {"QB5105", kLink}, {"QB5106", kLink}, {"QB5120", kLink, "", nullptr, true, -1, true, {}, "%2.0f Mhz"}}, {}, true});
    // The 12-option link list, with 0x0D at 2400.
    cases.push_back({"RsRdLinkItem6Of12", 6, cpu, linkRows(0x0D), 12,
                     {{0, 0x00, 200}, {3, 0x05, 800}, {9, 0x0B, 2000}, {-1, 0x0D, 2400}},
                     {{"QB5124", kLink}, {"QB5129", kLink}, {"QB5129_3", kLink}, {"QB5133", kLink}}, {}, true});

    // ReferenceRows again, all eight boards at device 0x22 register 3.
    cases.push_back({"RsRdReferenceItem7", 7, cpu, ReferenceRows(), 81,
                     {{0, 0x87, 5000}, {3, 0x84, 35000}, {4, 0x3C, 45000}, {64, 0x00, 75000}, {65, 0x41, 77500},
                      {-1, 0x50, 115000}},
                     {{"QB5101", At(0x22, 0x03)}, {"QB5105", At(0x22, 0x03)}, {"QB5106", At(0x22, 0x03)},
                      {"QB5120", At(0x22, 0x03)}, {"QB5124", At(0x22, 0x03)}, {"QB5129", At(0x22, 0x03)},
                      {"QB5129_3", At(0x22, 0x03)}, {"QB5133", At(0x22, 0x03)}}});

    // TwoRuns(100000, 180000). QB5101 and QB5105 read it at device 0x50 register 2, the others at
    // device 0x24 register 2.
    cases.push_back({"RsRdItem8Of80", 8, cpu, TwoRuns(100000, 180000), 80,
                     {{0, 0x50, 100000}, {15, 0x41, 175000}, {16, 0x00, 180000}, {-1, 0x3F, 243000}},
                     {{"QB5101", At(0x50, 0x02)}, {"QB5105", At(0x50, 0x02)}, {"QB5106", At(0x24, 0x02)},
                      {"QB5120", At(0x24, 0x02)}, {"QB5124", At(0x24, 0x02)}}});
    // Level 0 gives 109700 - 106000 = 3700 and level 507 gives 109700 + 530 x 307 = 272410.
    cases.push_back({"RsRdSuperIoItem8", 8, cpu, Rows().Run(0, 507, 1, [](int, int level) { return 109700 + 530 * (level - 200); }),
                     508, {{0, 0, 3700}, {200, 200, 109700}, {-1, 507, 272410}},
                     {{"QB5129", kLevel0}, {"QB5129_3", kLevel0}, {"QB5133", kLevel0, "1.0"}}});
    // Truncation of k x 35000 / 9 gives the uneven 3888/3889 steps the literals list.
    cases.push_back({"QB5133Item8OtherVersions", 8, cpu,
                     Rows()
                         .Run(0x4A, 0x41, 1, [](int k, int) { return 70100 + k * 35000 / 9; })
                         .Run(0x00, 0x3F, 1, [](int k, int) { return 110100 + 1000 * k; }),
                     74,
                     {{0, 0x4A, 70100}, {1, 0x49, 73988}, {2, 0x48, 77877}, {3, 0x47, 81766}, {4, 0x46, 85655},
                      {5, 0x45, 89544}, {6, 0x44, 93433}, {7, 0x43, 97322}, {8, 0x42, 101211}, {9, 0x41, 105100},
                      {10, 0x00, 110100}, {-1, 0x3F, 173100}},
                     {{"QB5133", At(0x2A, 0x03), "2.0"}, {"QB5133", At(0x2A, 0x03), "3.0"}}});
}

// Prepare puts this in place of the baseboard product for the version-0 cases, so the factory sees
// a product without the version-1 marker.
const char* const kQB5124_1Version0 = "QB5124";  // a product text without "Kelda-3C"

// Rebuilt on each call, so every shard constructs the whole vector before RunShard picks its
// share.
std::vector<ListCase> Cases()
{
    const Cpu cpu;  // core VID 32 (1.150 V), north-bridge VID 40 (1.050 V)
    // SB7xx and 8xx boards. Entries with a version text or product text pick a board version, and
    // readBack false marks items whose read gives no value back.
    std::vector<ListCase> cases = {
        {"Vid32Item0", 0, cpu, VidRows(115000), 49, {{0, 80, 108072}, {16, 64, 115000}, {17, 1, 115100}, {-1, 63, 121200}},
         {{"QB5130_3", At(0x20, 2)}, {"QB5130_4", At(0x20, 2)}, {"QB5137", At(0x20, 2)}, {"QB5130", At(0x20, 2)},
          {"QB5131", At(0x20, 2)}}},
        {"Vid16Item0", 0, {16, 24}, VidRows(135000), 49, {{0, 80, 128072}, {16, 64, 135000}, {-1, 63, 141200}},
         {{"QB5131", At(0x20, 2)}}},
        {"NorthBridgeVidItem1", 1, cpu, Rows().Run(65, 95, 1, [](int, int code) { return 105000 + 250 * (code - 65); }),
         31, {{0, 65, 105000}, {-1, 95, 112500}},
         {{"QB5130_3", At(0x20, 1)}, {"QB5130_4", At(0x20, 1)}, {"QB5137", At(0x20, 1)}, {"QB5130", At(0x20, 1)},
          {"QB5131", At(0x20, 1)}}},
        {"CpuPllItem2", 2, cpu, TwoRuns(170200, 250200), 80,
         {{0, 80, 170200}, {15, 65, 245200}, {16, 0, 250200}, {-1, 63, 313200}},
         {{"QB5130_3", At(0x60, 3)}, {"QB5130_4", At(0x60, 3)}, {"QB5137", At(0x60, 3)}, {"QB5130", At(0x60, 3)},
          {"QB5131", At(0x60, 3)}, {"QB5124_1", At(0x20, 3)}, {"QB5138_1", At(0x2A, 3)}, {"QB5138", At(0x2A, 3)},
          {"QB5122", At(0x60, 3)}, {"QB5122", At(0x60, 3), "1.0"}}},
        {"CpuPllItem8", 8, cpu, TwoRuns(170200, 250200), 80,
         {{0, 80, 170200}, {15, 65, 245200}, {16, 0, 250200}, {-1, 63, 313200}},
         {{"QB5120_1", At(0x20, 3), "", nullptr, false}}},
        {"DdrPhyItem3", 3, cpu, TwoRuns(40000, 120000), 80,
         {{0, 80, 40000}, {15, 65, 115000}, {16, 0, 120000}, {-1, 63, 183000}},
         {{"QB5130_3", At(0x64, 1)}, {"QB5130_4", At(0x64, 1)}, {"QB5137", At(0x64, 1)}, {"QB5130", At(0x64, 1)},
          {"QB5131", At(0x64, 1)}, {"QB5124_1", At(0x24, 1)}, {"QB5138_1", At(0x20, 3)}, {"QB5138", At(0x20, 3)},
          {"QB5122", At(0x64, 1)}, {"QB5122", At(0x64, 1), "1.0"}}},
        {"ChipsetItem8", 8, cpu, TwoRuns(100000, 180000), 80,
         {{0, 80, 100000}, {15, 65, 175000}, {16, 0, 180000}, {-1, 63, 243000}},
         {{"QB5130_3", At(0x64, 2)}, {"QB5130_4", At(0x64, 2)}, {"QB5137", At(0x64, 2)}, {"QB5130", At(0x64, 2)},
          {"QB5131", At(0x64, 2)}, {"QB5124_1", At(0x24, 2)}, {"QB5138_1", At(0x50, 1)}, {"QB5138", At(0x50, 1)}}},
        {"SmbusDramItem4", 4, cpu,
         Rows()
             .Run(143, 129, 1, [](int, int code) { return 135000 + 1000 * (143 - code); })
             .Run(0, 90, 1, [](int, int code) { return 150000 + 1000 * code; }),
         106, {{0, 143, 135000}, {14, 129, 149000}, {15, 0, 150000}, {-1, 90, 240000}},
         {{"QB5130_3", At(0x50, 1)}, {"QB5130_4", At(0x50, 1)}, {"QB5137", At(0x50, 1)}}},
        {"SuperIoDramItem4", 4, cpu, DramLevelRows(), 508, {{0, 0, 16666}, {1, 1, 17333}, {200, 200, 150000}, {-1, 507, 354666}},
         {{"QB5130", kLevel2}, {"QB5131", kLevel2}, {"QB5124_1", kLevel2}, {"QB5138_1", kLevel2}, {"QB5138", kLevel2},
          {"QB5122", kLevel2, "5.0"}}},
        {"ReferenceItem7", 7, cpu, ReferenceRows(), 81,
         {{0, 135, 5000}, {3, 132, 35000}, {4, 60, 45000}, {63, 1, 74500}, {64, 0, 75000}, {65, 65, 77500},
          {-1, 80, 115000}},
         {{"QB5130_3", At(0x62, 3)}, {"QB5130_4", At(0x62, 3)}, {"QB5137", At(0x62, 3)}, {"QB5130", At(0x62, 3)},
          {"QB5131", At(0x62, 3)}, {"QB5124_1", At(0x22, 3)}, {"QB5138_1", At(0x62, 3)}, {"QB5138", At(0x62, 3)},
          {"QB5120_1", At(0x22, 3), "", nullptr, false}, {"QB5122_2", At(0x62, 3)},
          {"QB5122", At(0x62, 3), "5.0", nullptr, false}, {"QB5122", At(0x62, 3), "3.0", nullptr, false},
          {"QB5122", At(0x62, 3), "", nullptr, false}}},
        {"HtLinkSpeedItem6", 6, cpu,
         Rows().Codes({0, 2, 4}, [](int k, int) { return 200 * (k + 1); }).Run(5, 13, 1, [](int, int code) {
             // Equal to 200 x (code - 1): code 5 gives 800 and code 13 gives 2400.
             return 800 + 200 * (code - 5);
         }),
         12, {{0, 0, 200}, {2, 4, 600}, {3, 5, 800}, {-1, 13, 2400}},
         {{"QB5124_1", kLink}, {"QB5122_2", kLink}, {"QB5122", kLink, "1.0"}, {"QB5122", kLink}}, {}, true},

        // QB5124_1: version 1 ("Kelda-3C" in the product text) and version 0.
        {"QB5124_1Version1Item0", 0, cpu,
         Rows()
             .Run(80, 65, 1, [](int, int code) { return 123600 + 275 * (80 - code); })
             .Run(0, 63, 1, [](int, int code) { return 128000 + 100 * (55 * code / 100); })
             .Run(132, 191, 1, [](int, int code) { return 132400 + 1100 * (code - 132); }),
         140, {{0, 80, 123600}, {15, 65, 127725}, {16, 0, 128000}, {79, 63, 131400}, {80, 132, 132400}, {-1, 191, 197300}},
         {{"QB5124_1", At(0x60, 2)}}},
        {"QB5124_1Version0Item0", 0, cpu,
         Rows()
             .Run(80, 65, 1, [](int, int code) { return 126000 + 280 * (80 - code); })
             .Run(0, 62, 2, [](int, int code) { return 130500 + 50 * code; }),
         48, {{0, 80, 126000}, {15, 65, 130200}, {16, 0, 130500}, {-1, 62, 133600}},
         {{"QB5124_1", At(0x60, 2), "", kQB5124_1Version0}}},
        {"QB5124_1Version1Item1", 1, cpu,
         Rows()
             .Run(64, 80, 1, [](int, int code) { return 113300 + 250 * (code - 64); })
             .Run(195, 203, 1, [](int, int code) { return 119400 + 16100 * (code - 195) / 8; }),
         26,
         {{0, 64, 113300}, {16, 80, 117300}, {17, 195, 119400}, {18, 196, 121412}, {19, 197, 123425},
          {20, 198, 125437}, {21, 199, 127450}, {22, 200, 129462}, {23, 201, 131475}, {24, 202, 133487},
          {25, 203, 135500}},
         {{"QB5124_1", At(0x60, 1)}}},
        {"QB5124_1Version0Item1", 1, cpu, Rows().Run(64, 88, 1, [](int, int code) { return 110800 + 22400 * (code - 64) / 24; }),
         25, {{0, 64, 110800}, {1, 65, 111733}, {-1, 88, 133200}}, {{"QB5124_1", At(0x60, 1), "", kQB5124_1Version0}}},

        // QB5120_1: item 0 around V0 = 155000 - 1250 x VID0 + 2000 (P-state 0's VID 18: 134500).
        {"QB5120_1Item0", 0, {32, 40, "", 18}, NominalRows(134500), 122,
         {{0, 208, 102500}, {13, 195, 128500}, {14, 80, 130500}, {29, 65, 134200}, {30, 0, 134500}, {31, 2, 134600},
          {61, 62, 137600}, {62, 132, 138500}, {-1, 191, 197500}},
         {{"QB5120_1", At(0x60, 2)}},
         {{63, 62}}},
        {"QB5120_1Item1SetA", 1, {13, 40}, Item1Set(118900, 120500, 126400), 31,
         {{0, 64, 118900}, {1, 65, 120500}, {16, 80, 125000}, {17, 195, 126400}, {-1, 208, 155000}},
         {{"QB5120_1", At(0x60, 1)}}},
        {"QB5120_1Item1SetB", 1, {24, 40}, Item1Set(124000, 127700, 134200), 31,
         {{0, 64, 124000}, {16, 80, 132200}, {17, 195, 134200}, {-1, 208, 162800}}, {{"QB5120_1", At(0x60, 1)}}},
        {"QB5120_1Item1SetBEngineeringSample", 1, kEngineeringSample, Item1Set(124000, 127700, 134200), 31,
         {{0, 64, 124000}, {-1, 208, 162800}}, {{"QB5120_1", At(0x60, 1)}}},
        {"QB5120_1Item1SetC", 1, {33, 40}, Item1Set(110000, 110200, 116700), 31,
         {{0, 64, 110000}, {16, 80, 114700}, {17, 195, 116700}, {-1, 208, 145300}}, {{"QB5120_1", At(0x60, 1)}}},
        {"QB5120_1Item1SetD", 1, {30, 40},
         Rows()
             .Run(64, 80, 1, [](int, int code) { return 110000 + 275 * (code - 64); })
             .Run(195, 208, 1, [](int, int code) { return 116700 + 2235 * (code - 195); }),
         31, {{0, 64, 110000}, {16, 80, 114400}, {17, 195, 116700}, {-1, 208, 145755}}, {{"QB5120_1", At(0x60, 1)}}},
        {"QB5120_1Item2", 2, cpu, Rows().Run(0, 10, 1, [](int, int code) { return 110800 + 2300 * code; }), 11,
         {{0, 0, 110800}, {-1, 10, 133800}}, {{"QB5120_1", At(0x50, 2)}}},
        {"QB5120_1Item3", 3, cpu, Rows().Run(0, 10, 1, [](int, int code) { return 120200 + 2520 * code; }), 11,
         {{0, 0, 120200}, {-1, 10, 145400}}, {{"QB5120_1", At(0x50, 2)}}},
        {"QB5120_1Item4", 4, cpu,
         Rows().Codes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, [](int k, int) {
             // The same fourteen values as dram14, kept local to this lambda.
             const int values[14] = {150000, 155000, 160000, 163000, 167000, 171000, 176000,
                                     184000, 192000, 200000, 209000, 216000, 226000, 242000};
             return values[k];
         }),
         14, {{0, 0, 150000}, {-1, 13, 242000}}, {{"QB5120_1", HighHalf(0x50, 1)}}},
        {"QB5138Item1", 1, cpu, Rows().Run(0xC0, 0xD0, 1, [](int, int code) { return 123500 + 56300 * (code - 0xC0) / 16; }),
         17,
         {{0, 0xC0, 123500}, {1, 0xC1, 127018}, {2, 0xC2, 130537}, {3, 0xC3, 134056}, {4, 0xC4, 137575},
          {5, 0xC5, 141093}, {6, 0xC6, 144612}, {7, 0xC7, 148131}, {8, 0xC8, 151650}, {9, 0xC9, 155168},
          {10, 0xCA, 158687}, {11, 0xCB, 162206}, {12, 0xCC, 165725}, {13, 0xCD, 169243}, {14, 0xCE, 172762},
          {15, 0xCF, 176281}, {16, 0xD0, 179800}},
         {{"QB5138_1", At(0x20, 1)}, {"QB5138", At(0x20, 1)}}},
    };

    // QB5138_1 and QB5138: item 0 by the processor's group (X, Y).
    struct Group {
        // X starts the 20 mV run at 0xD0, and Y places 0x80 and the 10 mV run.
        const char* name;
        Cpu cpu;
        int x;
        int y;
    };
    // VID 24 and the brand share the same X and Y.
    const Group groups[] = {
        {"QB5138GroupEngineeringSample", kEngineeringSample, 74800, 104800},
        {"QB5138GroupVid13", {13, 40}, 87000, 117300},
        {"QB5138GroupVid18", {18, 40}, 82300, 112300},
        {"QB5138GroupVid24", {24, 40}, 74800, 104800},
        {"QB5138GroupOtherVid", {32, 40}, 81300, 111300},
    };
    // Both QB5138 classes read item 0 at device 0x20 register 2.
    for (const Group& g : groups)
        cases.push_back({g.name, 0, g.cpu, GroupRows(g.x, g.y), 80,
                         {{0, 0xD0, g.x}, {15, 0xC1, g.x + 30000}, {16, 0x80, g.y + 2000}, {17, 0x81, g.y + 3000},
                          {-1, 0xBF, g.y + 65000}},
                         {{"QB5138_1", At(0x20, 2)}, {"QB5138", At(0x20, 2)}}});

    // QB5122_2, and the north-bridge list it shares with QB5122's item 8.
    cases.push_back({"NorthBridge16", 2, cpu,
                     Rows().Run(0, 14, 1, [](int, int code) { return 110300 + 2300 * code; }).Pair(15, 146800), 16,
                     {{0, 0, 110300}, {14, 14, 142500}, {15, 15, 146800}},
                     {{"QB5122_2", At(0x50, 2)},
                      {"QB5122_2", At(0x50, 1), "", nullptr, true, 8},
                      {"QB5122", At(0x50, 1), "5.0", nullptr, false, 8},
                      {"QB5122", At(0x50, 1), "3.0", nullptr, false, 8},
                      {"QB5122", At(0x50, 1), "", nullptr, false, 8}}});
    // Gives 14 + 16 + 1 + 62 + 60 = 153 rows. 11 x code / 20 truncates, so codes 2 and 3 both give
    // 134100, code 0x0A gives 134500 and code 0x3F gives 137400.
    cases.push_back({"QB5122_2Item0", 0, cpu,
                     Rows()
                         .Run(0xD0, 0xC3, 1, [](int, int code) { return 98800 + 2200 * (0xD0 - code); })
                         .Run(0x50, 0x41, 1, [](int, int code) { return 129600 + 275 * (0x50 - code); })
                         .Pair(0x00, 134000)
                         .Run(0x02, 0x3F, 1, [](int, int code) { return 134000 + 100 * (11 * code / 20); })
                         .Run(0x84, 0xBF, 1, [](int, int code) { return 138400 + (code - 0x84) * 64600 / 59; }),
                     153,
                     {{0, 0xD0, 98800}, {13, 0xC3, 127400}, {14, 0x50, 129600}, {29, 0x41, 133725}, {30, 0x00, 134000},
                      {31, 0x02, 134100}, {32, 0x03, 134100}, {39, 0x0A, 134500}, {-61, 0x3F, 137400},
                      {-60, 0x84, 138400}, {-1, 0xBF, 203000}},
                     {{"QB5122_2", At(0x60, 2)}}});
    // Gives 12 + 9 = 21 rows. (code - 0x45) x 4500 / 11 puts code 0x50 at 130600.
    cases.push_back({"QB5122_2Item1", 1, cpu,
                     Rows()
                         .Run(0x45, 0x50, 1, [](int, int code) { return 126100 + (code - 0x45) * 4500 / 11; })
                         .Run(0xC3, 0xCB, 1, [](int, int code) { return 134200 + 3400 * (code - 0xC3); }),
                     21, {{0, 0x45, 126100}, {11, 0x50, 130600}, {12, 0xC3, 134200}, {-1, 0xCB, 161400}},
                     {{"QB5122_2", At(0x60, 1)}}});
    // The low half of device 0x50 register 1, with code 15 at 159300.
    cases.push_back({"QB5122_2Item3", 3, cpu,
                     Rows().Run(0, 14, 1, [](int, int code) { return 119600 + 2500 * code; }).Pair(15, 159300), 16,
                     {{0, 0, 119600}, {14, 14, 154600}, {15, 15, 159300}}, {{"QB5122_2", LowHalf(0x50, 1)}}});
    // The high half of the same register, in 4000 and then 8800 steps.
    cases.push_back({"QB5122_2Item4", 4, cpu,
                     Rows()
                         .Pair(0, 150000)
                         .Run(1, 6, 1, [](int, int code) { return 155000 + 4000 * (code - 1); })
                         .Run(7, 12, 1, [](int, int code) { return 184000 + 8800 * (code - 7); })
                         .Pair(13, 242000),
                     14, {{0, 0, 150000}, {1, 1, 155000}, {6, 6, 175000}, {7, 7, 184000}, {12, 12, 228000}, {13, 13, 242000}},
                     {{"QB5122_2", HighHalf(0x50, 1)}}});
    // The item only reads device 0x50 register 2, so the check places each code there, and
    // optionTexts false expects each option text to be the current one's.
    cases.push_back({"QB5122_2Item5", 5, cpu,
                     Rows()
                         .Run(0, 9, 1, [](int, int code) { return 121400 + 2500 * code; })
                         .Pair(10, 146900)
                         .Run(11, 14, 1, [](int, int code) { return 148900 + 2500 * (code - 11); })
                         .Pair(15, 161700),
                     16, {{0, 0, 121400}, {9, 9, 143900}, {10, 10, 146900}, {11, 11, 148900}, {14, 14, 156400}, {15, 15, 161700}},
                     {{"QB5122_2", ReadFrom(0x50, 2), "", nullptr, true, -1, false}}});

    // QB5122 version 5: items 0 and 1 by the processor's set.
    struct Set5 {
        // A starts the 0xD0 run, P is code 0x80, F starts the 0x81 run and Y is item 1's base.
        const char* name;
        Cpu cpu;
        int a;
        int p;
        int f;
        int y;
    };
    // VID 33 and the other-VID 28 share set B's numbers, and VID 24 and the brand share set A's.
    const Set5 sets5[] = {
        {"QB5122Version5SetAVid24", {24, 40}, 74800, 106800, 107800, 131000},
        {"QB5122Version5SetAEngineeringSample", kEngineeringSample, 74800, 106800, 107800, 131000},
        {"QB5122Version5SetBVid33", {33, 40}, 81300, 113300, 114300, 113500},
        {"QB5122Version5SetBOtherVid", {28, 40}, 81300, 113300, 114300, 113500},
        {"QB5122Version5SetCVid13", {13, 40}, 87000, 119300, 120300, 121000},
    };
    // Each set adds an item-0 case and an item-1 case, both for version 5.0.
    for (const Set5& set : sets5) {
        // Code 0xBF is k = 62, so it gives F + 62000.
        cases.push_back({set.name, 0, set.cpu,
                         Rows()
                             .Run(0xD0, 0xC1, 1, [&set](int k, int) { return set.a + 2000 * k; })
                             .Pair(0x80, set.p)
                             .Run(0x81, 0xBF, 1, [&set](int k, int) { return set.f + 1000 * k; }),
                         80, {{0, 0xD0, set.a}, {15, 0xC1, set.a + 30000}, {16, 0x80, set.p}, {-1, 0xBF, set.f + 62000}},
                         {{"QB5122", At(0x20, 2), "5.0"}}});
        // Code 0xC0 gives Y and code 0xC1 gives Y + 3500, so code 0xCF (k = 14) gives Y + 52500.
        cases.push_back({std::string(set.name) + "Item1", 1, set.cpu,
                         Rows().Pair(0xC0, set.y).Run(0xC1, 0xCF, 1, [&set](int k, int) { return set.y + 3500 + 3500 * k; }),
                         16, {{0, 0xC0, set.y}, {-1, 0xCF, set.y + 52500}}, {{"QB5122", At(0x20, 1), "5.0"}}});
    }
    // Three runs: codes top down to 0x41 from coarse by 50 mV, code 0 at nominal, 0x01-0x3F from nominal + 10 mV.
    auto threeRuns = [](int top, int coarse, int nominal) {
        // Rows number (top - 0x41 + 1) + 1 + 63: top 0x48 gives 72 and top 0x46 gives 70.
        return Rows()
            .Run(top, 0x41, 1, [coarse](int k, int) { return coarse + 5000 * k; })
            .Pair(0x00, nominal)
            .Run(0x01, 0x3F, 1, [nominal](int k, int) { return nominal + 1000 + 1000 * k; });
    };
    // threeRuns(0x48, ...) at device 0x2A register 3.
    cases.push_back({"QB5122Version5Item2", 2, cpu, threeRuns(0x48, 70100, 110100), 72,
                     {{0, 0x48, 70100}, {7, 0x41, 105100}, {8, 0x00, 110100}, {-1, 0x3F, 173100}},
                     {{"QB5122", At(0x2A, 3), "5.0"}}});
    // Top 0x46 gives 70 rows.
    cases.push_back({"QB5122Version5Item3", 3, cpu, threeRuns(0x46, 79600, 119600), 70,
                     {{0, 0x46, 79600}, {5, 0x41, 104600}, {6, 0x00, 119600}, {-1, 0x3F, 182600}},
                     {{"QB5122", At(0x20, 3), "5.0"}}});
    // Device 0x2A register 2.
    cases.push_back({"QB5122Version5Item5", 5, cpu, threeRuns(0x48, 82800, 122800), 72,
                     {{0, 0x48, 82800}, {8, 0x00, 122800}, {-1, 0x3F, 185800}}, {{"QB5122", At(0x2A, 2), "5.0"}}});
    // Device 0x2A register 1, write only.
    cases.push_back({"QB5122Version5Item6", 6, cpu, threeRuns(0x46, 93000, 123000), 70,
                     {{0, 0x46, 93000}, {5, 0x41, 118000}, {6, 0x00, 123000}, {-1, 0x3F, 186000}},
                     {{"QB5122", At(0x2A, 1), "5.0", nullptr, false}}});

    // QB5122 version 3, around B3 = 137600 - 1250 x P-state 0's VID (24 on its machine: 107600).
    const int b3 = 107600;
    // Each value with the codes that share it, covering codes 0 and 2-63 (63 codes). The pairs are
    // added in this order, so the rows follow it.
    const std::vector<std::pair<int, std::vector<int>>> fixed = {
        {122600, {0}},      {122700, {2, 3}},   {122800, {4, 5}},   {122900, {6, 7}},   {123000, {8, 9}},
        {123100, {10, 11}}, {123200, {12, 13}}, {123300, {14, 15}}, {123400, {16, 17}}, {123500, {18}},
        {123600, {19, 20}}, {123700, {21, 22}}, {123800, {23, 24}}, {123900, {25}},     {124000, {26, 27}},
        {124100, {28, 29}}, {124200, {30}},     {124300, {31, 32}}, {124400, {33, 34}}, {124500, {35, 36}},
        {124600, {37, 38}}, {124700, {39, 40}}, {124800, {41, 42}}, {124900, {43, 44}}, {125000, {45}},
        {125100, {46, 47}}, {125200, {48, 49}}, {125300, {50}},     {125400, {51, 52}}, {125500, {53, 54}},
        {125600, {55, 56}}, {125700, {57, 58}}, {125800, {59}},     {125900, {60, 61}}, {126000, {62, 63}}};
    // Code 0x4F gives b3 - 4400 = 103200, and truncated 4100 x k / 14 gives 103492 next. Code 0x41
    // gives 107300.
    Rows v30 = Rows()
                   .Run(0xD0, 0xC3, 1, [b3](int k, int) { return b3 - 35200 + 2200 * k; })
                   .Run(0x4F, 0x41, 1, [b3](int k, int) { return b3 - 4400 + 4100 * k / 14; });
    // Rows 29-91 come from this loop: row 29 is code 0 at 122600 and row 91 is code 0x3F at
    // 126000.
    for (const auto& [value, codes] : fixed)
        for (int code : codes) v30.Pair(code, value);
    // Code 0x84 (row 92) drops back to b3 + 4400 = 112000, and code 0xBF gives 176900, for 152
    // rows.
    v30.Run(0x84, 0xBF, 1, [b3](int k, int) { return b3 + 4400 + 1100 * k; });
    cases.push_back({"QB5122Version3Item0", 0, cpu, v30, 152,
                     {{0, 0xD0, 72400}, {13, 0xC3, 101000}, {14, 0x4F, 103200}, {15, 0x4E, 103492}, {28, 0x41, 107300},
                      {29, 0x00, 122600}, {30, 0x02, 122700}, {31, 0x03, 122700}, {91, 0x3F, 126000},
                      {92, 0x84, 112000}, {-1, 0xBF, 176900}},
                     {{"QB5122", At(0x20, 2), "3.0"}}});
    // The values for codes 0x8A down to 0x84.
    const int coarse1[7] = {99100, 100900, 102600, 104300, 106000, 107700, 109400};
    // Gives 7 + 55 + 18 + 14 = 94 rows. Code 0x00 and code 0x41 both give 116200.
    cases.push_back({"QB5122Version3Item1", 1, cpu,
                     Rows()
                         .Run(0x8A, 0x84, 1, [&coarse1](int k, int) { return coarse1[k]; })
                         .Run(0x36, 0x00, 1, [](int k, int) { return 110800 + 100 * k; })
                         .Run(0x41, 0x52, 1, [](int k, int) { return 116200 + 400 * k; })
                         .Run(0xC3, 0xD0, 1, [](int k, int) { return 126400 + 3400 * k; }),
                     94,
                     {{0, 0x8A, 99100}, {6, 0x84, 109400}, {7, 0x36, 110800}, {61, 0x00, 116200}, {62, 0x41, 116200},
                      {79, 0x52, 123000}, {80, 0xC3, 126400}, {-1, 0xD0, 170600}},
                     {{"QB5122", At(0x20, 1), "3.0"}}});
    // Truncation makes code 1 give 109400 + 31900 / 15 = 111526.
    cases.push_back({"QB5122Version3Item2", 2, cpu, Rows().Run(0, 15, 1, [](int, int code) { return 109400 + 31900 * code / 15; }),
                     16, {{0, 0, 109400}, {1, 1, 111526}, {7, 7, 124286}, {-1, 15, 141300}},
                     {{"QB5122", At(0x50, 2), "3.0"}}});
    // Sixteen values for codes 0-15, taken by position.
    const int v33[16] = {109500, 111500, 113800, 116000, 118300, 120500, 122600, 125000,
                         127000, 129300, 131400, 133700, 136000, 138300, 140400, 142500};
    // The low half of device 0x50 register 1.
    cases.push_back({"QB5122Version3Item3", 3, cpu, Rows().Run(0, 15, 1, [&v33](int k, int) { return v33[k]; }), 16,
                     {{0, 0, 109500}, {-1, 15, 142500}}, {{"QB5122", LowHalf(0x50, 1), "3.0"}}});
    // Gives 4 + 1 + 35 = 40 rows. Code 0x43 gives 84300 + 47200 / 3 = 100033, and code 0x02 gives
    // 150400 + 107100 / 34 = 153550.
    cases.push_back({"QB5122Version3Item4", 4, cpu,
                     Rows()
                         .Run(0x44, 0x41, 1, [](int k, int) { return 84300 + 47200 * k / 3; })
                         .Pair(0x00, 147300)
                         .Run(0x01, 0x23, 1, [](int k, int) { return 150400 + 107100 * k / 34; }),
                     40,
                     {{0, 0x44, 84300}, {1, 0x43, 100033}, {2, 0x42, 115766}, {3, 0x41, 131500}, {4, 0x00, 147300},
                      {5, 0x01, 150400}, {6, 0x02, 153550}, {-1, 0x23, 257500}},
                     {{"QB5122", At(0x20, 3), "3.0"}}});
    // Device 0x50 register 2, write only, with code 1 at 121093.
    cases.push_back({"QB5122Version3Item6", 6, cpu, Rows().Run(0, 15, 1, [](int, int code) { return 118600 + 37400 * code / 15; }),
                     16, {{0, 0, 118600}, {1, 1, 121093}, {-1, 15, 156000}},
                     {{"QB5122", At(0x50, 2), "3.0", nullptr, false}}});
    // F-5 (versions 3, 1 and other), MHz: 100 x M / (3 x 2^D) to the nearest MHz; the rows' codes are M.
    auto mhz = [](int m, int d) { return (200 * m / (3 << d) + 1) / 2; };
    // Gives 1 + 5 + 9 + 22 = 37 rows. M values repeat across the runs (20 appears three times), so
    // this list is checked only through its texts.
    Rows f5 = Rows().Pair(32, mhz(32, 3));
    f5.Run(20, 36, 4, [&mhz](int, int m) { return mhz(m, 2); });
    f5.Run(20, 36, 2, [&mhz](int, int m) { return mhz(m, 1); });
    f5.Run(19, 40, 1, [&mhz](int, int m) { return mhz(m, 0); });
    // Row 6 is M 20 at D 1, (4000 / 6 + 1) / 2 = 333. The last row, M 40 at D 0, gives 1333.
    cases.push_back({"QB5122FrequencyItem5", 5, cpu, f5, 37,
                     {{0, 32, 133}, {1, 20, 167}, {5, 36, 300}, {6, 20, 333}, {14, 36, 600}, {15, 19, 633}, {-1, 40, 1333}},
                     {{"QB5122", kTextsOnly, "3.0"}, {"QB5122", kTextsOnly}}, {}, true});

    // QB5122 version 1 and other, around B1 = 155000 - 1250 x the core VID (32: 115000).
    cases.push_back({"QB5122OtherItem0", 0, cpu,
                     Rows()
                         .Run(0x50, 0x40, 1, [](int k, int) { return 115000 - 7200 + 450 * k; })
                         .Run(0x02, 0x3F, 1, [](int k, int) { return 115000 + 100 + 6000 * k / 61; }),
                     79, {{0, 0x50, 107800}, {16, 0x40, 115000}, {17, 0x02, 115100}, {18, 0x03, 115198}, {-1, 0x3F, 121100}},
                     {{"QB5122", At(0x20, 2)}, {"QB5122", At(0x20, 2), "1.0"}}});
    // Truncation makes code 0x4F give 116000 + 3700 / 15 = 116246.
    cases.push_back({"QB5122OtherItem1", 1, cpu,
                     Rows()
                         .Run(0x50, 0x41, 1, [](int k, int) { return 116000 + 3700 * k / 15; })
                         .Run(0x00, 0x3E, 2, [](int k, int) { return 120000 + 100 * k; })
                         .Run(0x84, 0xBF, 1, [](int k, int) { return 124000 + 1000 * k; }),
                     108,
                     {{0, 0x50, 116000}, {1, 0x4F, 116246}, {15, 0x41, 119700}, {16, 0x00, 120000}, {17, 0x02, 120100},
                      {47, 0x3E, 123100}, {48, 0x84, 124000}, {-1, 0xBF, 183000}},
                     {{"QB5122", At(0x60, 2)}, {"QB5122", At(0x60, 2), "1.0"}}});
    // Codes 1-34 give 34 rows; code 2 gives 150200 + 100300 / 33 = 153239.
    cases.push_back({"QB5122OtherItem4", 4, cpu,
                     Rows().Run(1, 34, 1, [](int, int code) { return 150200 + 100300 * (code - 1) / 33; }), 34,
                     {{0, 1, 150200}, {1, 2, 153239}, {-1, 34, 250500}},
                     {{"QB5122", At(0x20, 3)}, {"QB5122", At(0x20, 3), "1.0"}}});
    // The RS/RD cases are appended last.
    AddRsRdCases(cases);
    return cases;
}

// One failure in a case does not stop the other boards, because each board runs under its own
// SCOPED_TRACE label.
void ExpectListCase(const ListCase& c)
{
    ExpectRowsAgree(c.rows, c.count, c.literals, c.name);
    for (const OnBoard& on : c.boards) {
        const std::string what = std::string(on.boardClass) + "@" + on.versionText;
        SCOPED_TRACE(what);
        // A fresh machine per board entry. Its constructor clears the trace after the board is
        // built, so only the check's own operations are recorded.
        AmdMachine m(on.boardClass, Prepare(c.cpu, on.productText, on.variant), on.versionText);
        ItemCheck check;
        check.readBack = on.readBack;
        check.optionTexts = on.optionTexts;
        // Overrides the expected option texts for mhz cases only. Cases without it keep
        // ItemCheck's default.
        if (c.mhz) check.text = [](int value) { return board::Format("%2.0f MHz", static_cast<double>(value)); };
        // Changes only the expected current-option text.
        if (on.currentFormat)
            check.currentText = [format = on.currentFormat](int value) {
                return board::Format(format, static_cast<double>(value));
            };
        // Copied by value so the lambdas below keep their own Where.
        const Where w = on.where;
        switch (w.hold) {
        // The chipCode lambdas capture m by reference. The check must only be used inside this
        // loop iteration, while m lives.
        case Hold::Byte: check.chipCode = [&m, w] { return int{m.Reg(w.address, w.reg)}; }; break;
        // The high nibble: a byte 0xA3 reads back as code 10.
        case Hold::High: check.chipCode = [&m, w] { return m.Reg(w.address, w.reg) >> 4; }; break;
        // The low nibble: a byte 0xA3 reads back as code 3.
        case Hold::Low: check.chipCode = [&m, w] { return m.Reg(w.address, w.reg) & 0x0F; }; break;
        case Hold::Level0: check.chipCode = [&m] { return m.parts.superIo->VoltageLevel(0); }; break;
        case Hold::Level2: check.chipCode = [&m] { return m.parts.superIo->VoltageLevel(2); }; break;
        // Places the code before the read, because the item never writes this byte.
        case Hold::Placed:
            check.placeCode = [&m, w](int code) { m.Reg(w.address, w.reg) = static_cast<std::uint8_t>(code); };
            break;
        case Hold::Link:
            check.placeCode = [&m](int code) {
                const std::uint32_t link = m.parts.d18f0->Dword(0x88);
                // Keeps every bit but 8-15. With a dword 0x12345678 and code 0x0B, it stores
                // 0x12340B78.
                m.parts.d18f0->SetDword(0x88, (link & ~0xFF00u) | static_cast<std::uint32_t>(code) << 8);
            };
            break;
        // Neither chipCode nor placeCode is set, so only texts are compared.
        case Hold::None: break;
        }
        // Only the codes in the copy change; c.rows stays as it is for the next board.
        Rows written = c.rows;
        for (const auto& [option, codeOf] : c.writesCodeOf)
            written.codes[static_cast<std::size_t>(option)] = c.rows.codes[static_cast<std::size_t>(codeOf)];
        // An entry's own item (such as QB5122's item 8 for NorthBridge16) replaces the case's
        // item.
        ExpectItemRows(m.Main(), on.item < 0 ? c.item : on.item, written, check, what);
    }
}

// The number of test instances; each takes its share of Cases() by index.
constexpr int kAmdShards = 8;
class AmdItemRows : public testing::TestWithParam<int> {};

}  // namespace

// Hands RunShard the full case vector, this instance's index, the shard count and ExpectListCase
// as the check for each case.
TEST_P(AmdItemRows, WholeListOnEveryBoard)
{
    RunShard(Cases(), GetParam(), kAmdShards, ExpectListCase);
}

// testing::Range excludes its end, so the instances get parameters 0 to 7.
INSTANTIATE_TEST_SUITE_P(Shards, AmdItemRows, testing::Range(0, kAmdShards));
