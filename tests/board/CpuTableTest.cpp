/*
 * Checks the processor table lookup: a CPUID signature and brand string select a table row, and
 * SystemInfo serves that row's stored texts as item texts. Processor sets a simulated CPU identity
 * and builds a SystemInfo on it, so each case reads the row and items as the program would. The
 * other tests call the cpu_table functions directly. They check the order and length of the key
 * lists, the row every key gives, chosen stored texts, which rows are empty, the row-200 texts
 * that follow live CPUID values, and how ParseHex3 reads hex digits.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/CpuTable.h"
#include "board/SystemInfo.h"
#include "sim/SimDriver.h"
#include "sim/identity/BoardIdentity.h"

namespace {

// A simulated processor with the given CPUID leaf 1 EAX, brand string and
// cache/core leaves, and a SystemInfo that identifies it.
struct Processor {
    // Each Processor owns its own SimulatedSystem, so the identity set here belongs to this
    // instance only. The SystemInfo is made after SetCpuIdentity, so anything it reads during
    // construction already sees the new signature and brand.
    explicit Processor(std::uint32_t eax, const std::string& brand, std::uint32_t l2Ecx = 0, std::uint32_t coresEcx = 0)
    {
        // The vendor flag comes only from whether the brand contains the searched text, never from
        // the signature. l2Ecx and coresEcx default to 0 for cases that do not look at caches.
        sim::SetCpuIdentity(system.GetMachine(), {eax, brand, l2Ecx, coresEcx, brand.find("AMD") != std::string::npos});
        info = std::make_unique<SystemInfo>();
    }
    // Shorthand for SystemInfo's text for one item; with no matched row every item gives "", as
    // EmptyRowsAndItemsOutsideTheTable checks.
    std::string Item(int item) { return info->GetCpuInfoItem(item, -1); }
    // Declared before info, so it is destroyed after info, because members are destroyed in
    // reverse declaration order.
    sim::SimulatedSystem system;
    std::unique_ptr<SystemInfo> info;
};

}  // namespace

TEST(CpuTableMatch, RowsForSignatureAndBrand)
{
    // A row of -1 means no row matched, and the expected model is then "".
    struct Case {
        std::uint32_t eax;
        const char* brand;
        int row;
        const char* model;
    } cases[] = {
        // The 32 nm signatures 206A2-206A7 and 206C0 pick the six-core row whatever the brand says.
        {0x000206A7, "Intel(R) Core(TM) i7-2600K CPU @ 3.40GHz", 23, "Intel Core i7 Extreme"},
        {0x000206A2, "AMD Phenom(tm) II X4 955 Processor", 23, "Intel Core i7 Extreme"},
        {0x000206C0, "anything", 23, "Intel Core i7 Extreme"},
        // The 45 nm Bloomfield parts (106Ax) and other extended models end the
        // same way but are found by their brand.
        {0x000106A5, "Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz", 13, "Intel Core i7 920"},
        {0x000106A2, "AMD Phenom(tm) II X4 955 Processor", 96, "AMD Phenom II X4 955"},
        {0x000306A9, "Intel(R) Core(TM) i7-3770 CPU @ 3.40GHz", -1, ""},
        {0x010206C0, "Intel(R) Core(TM) i7 CPU         960  @ 3.20GHz", 17, "Intel Core i7 960"},
        {0x000206C2, "Intel(R) Core(TM) i7 CPU         980  @ 3.33GHz", 22, "Intel Core i7 Extreme"},
        {0x000106A8, "Intel(R) Xeon(R) CPU           W3520  @ 2.67GHz", 20, "Intel Xeon W3520"},
        {0x000106E5, "Intel(R) Core(TM) i5 CPU         750  @ 2.67GHz", 8, "Intel Core i5 750"},
        {0x000106E5, "Intel(R) Core(TM) i7 CPU         870  @ 2.93GHz", 11, "Intel Core i7 870"},
        {0x00020652, "Intel(R) Core(TM) i3 CPU         530  @ 2.93GHz", 0, "Intel Core i3 530"},
        {0x00020655, "Intel(R) Core(TM) i5 CPU         661  @ 3.33GHz", 5, "Intel Core i5 661"},
        {0x00020652, "Intel(R) Pentium(R) CPU        G6950  @ 2.80GHz", 7, "Intel Core G6950"},
        {0x0001067A, "Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz", 45, "Intel Core 2 Duo E8400"},
        {0x0001067A, "Intel(R) Core(TM)2 Quad  CPU   Q8200S @ 2.33GHz", 82, "Intel Core 2 Quad Q8200S"},
        {0x0001067A, "Intel(R) Core(TM)2 Quad  CPU   Q8200  @ 2.33GHz", 47, "Intel Core 2 Duo E8200"},
        {0x0001067A, "Intel(R) Core(TM)2 Quad  CPU   Q9550  @ 2.83GHz", 71, "Intel Core 2 Quad Q9550"},
        {0x0001067A, "Intel(R) Core(TM)2 Quad  CPU   Q9400S @ 2.66GHz", 76, "Intel Core 2 Quad Q9400S"},
        {0x00010676, "Pentium(R) Dual-Core  CPU      E5200  @ 2.50GHz", 32, "Intel Pentium E5200"},
        {0x000006FD, "Intel(R) Core(TM)2 CPU          6600  @ 2.40GHz", 25, "Intel Pentium E6600"},
        {0x00000000, "Intel(R) Atom(TM) CPU N270   @ 1.60GHz", -1, ""},  // an Intel brand never tries AMD keys
        {0x00100F42, "AMD Phenom(tm) II X4 955 Processor", 96, "AMD Phenom II X4 955"},
        {0x00100F42, "AMD Phenom(tm) II X4 965 Processor", 98, "AMD Phenom II X4 965"},
        {0x00100F42, "AMD Phenom(tm) II X4 9650 Quad-Core", 155, "AMD Phenom II X4 9650"},
        {0x00100F23, "AMD Phenom(tm) 8550 Triple-Core Processor", 106, "AMD Phenom X3 8550"},
        {0x00100F62, "AMD Athlon(tm) II X2 250 Processor", 124, "AMD Athlon II X2 250"},
        {0x00100FA0, "AMD Phenom(tm) II X6 1090T Processor", 186, "AMD Phenom II X6 1090T"},
        {0x00100F62, "AMD Sempron(tm) 145 Processor", 194, "AMD Sempron 145"},
        {0x00060FB2, "AMD Athlon(tm) Dual Core Processor 5050e", 174, "AMD Athlon 64 X2 5050e"},
        {0x00600F12, "AMD FX(tm)-8150 Eight-Core Processor", 200, "AMD FX-8150 Eight-Core Processor"},
        {0x00600F12, "AMD Opteron(tm) Processor 6134", -1, ""},
        // This machine's processor as its CPUID showed it when the table was checked.
        {0x00B00F21, "Oxide Virtual Turin-like Processor             ", -1, ""},
    };
    // A fresh Processor per case keeps one case's identity from leaking into the next.
    for (const Case& c : cases) {
        Processor cpu(c.eax, c.brand);
        EXPECT_EQ(cpu.info->CpuRow(), c.row) << c.brand;
        // Row 200 is compared with a fixed text instead of its listed model, because that row's
        // model is built from the live brand, as ZambeziModelNameFromTheLiveBrand checks.
        EXPECT_EQ(cpu.Item(CPU_ITEM_MODEL), c.row == 200 ? "AMD FX" : c.model) << c.brand;
    }
}

TEST(CpuTableMatch, KeysAreTriedBeforeTheShorterKeysTheyContain)
{
    for (bool intel : {true, false}) {
        int count = 0;
        // Each call returns its list and writes the list's length into count.
        const CpuKey* keys = intel ? cpu_table::IntelKeys(count) : cpu_table::AmdKeys(count);
        // These counts fix the list lengths, so adding or removing a key means updating them
        // together with the matching case in EveryKeyGivesItsRow.
        EXPECT_EQ(count, intel ? 77 : 83);
        std::set<std::string> seen;
        for (int i = 0; i < count; ++i) {
            // A key may appear only once in its list, and the row it names must have stored
            // entries.
            EXPECT_TRUE(seen.insert(keys[i].key).second) << keys[i].key;
            EXPECT_TRUE(cpu_table::RowHasEntries(keys[i].row)) << keys[i].key;
            // An earlier key found inside a later one would hide it. "8200S" must come before
            // "8200": a brand ending "8200S" contains both, and EveryKeyGivesItsRow expects row 82
            // for it, not row 47.
            for (int j = 0; j < i; ++j)
                EXPECT_EQ(std::string(keys[i].key).find(keys[j].key), std::string::npos)
                    << keys[j].key << " hides " << keys[i].key;
        }
    }
}

// Every key of both lists, in the order they are tried, with the row it gives
// and that row's model and code name: a key pointing at any other row fails.
TEST(CpuTableMatch, EveryKeyGivesItsRow)
{
    // Each case puts the key alone into a brand string, so the key's row is tested without help
    // from the signature.
    struct KeyCase {
        const char* key;
        int row;
        const char* model;  // nullptr: worked out from the brand string
        const char* codeName;
    };
    // Listed in the order the keys are tried. "E8400" gives row 45 while plain "8400" gives row
    // 80, so only a brand with the E before the number reaches 45.
    const KeyCase intel[] = {
        {"2140", 38, "Intel Pentium E2140", "Wolfdale"},
        {"2160", 37, "Intel Pentium E2160", "Wolfdale"},
        {"2180", 36, "Intel Pentium E2180", "Wolfdale"},
        {"2200", 35, "Intel Pentium E2200", "Wolfdale"},
        {"2220", 34, "Intel Pentium E2220", "Wolfdale"},
        {"3000", 39, "Intel Pentium E3000", "Wolfdale"},
        {"3200", 40, "Intel Pentium E3200", "Wolfdale"},
        {"3300", 41, "Intel Pentium E3300", "Wolfdale"},
        {"3400", 42, "Intel Pentium E3400", "Wolfdale"},
        {"5000", 33, "Intel Pentium E5000", "Wolfdale"},
        {"5200", 32, "Intel Pentium E5200", "Wolfdale"},
        {"5300", 31, "Intel Pentium E5300", "Wolfdale"},
        {"5400", 30, "Intel Pentium E5400", "Wolfdale"},
        {"5500", 29, "Intel Pentium E5500", "Wolfdale"},
        {"6000", 28, "Intel Pentium E6000", "Wolfdale"},
        {"6300", 27, "Intel Pentium E6300", "Wolfdale"},
        {"6500", 26, "Intel Pentium E6500", "Wolfdale"},
        {"6600", 25, "Intel Pentium E6600", "Wolfdale"},
        {"6700", 24, "Intel Pentium E6700", "Wolfdale"},
        {"4300", 68, "Intel Core 2 Duo E4300", "Wolfdale"},
        {"4400", 67, "Intel Core 2 Duo E4400", "Wolfdale"},
        {"4500", 66, "Intel Core 2 Duo E4500", "Conroe"},
        {"4600", 65, "Intel Core 2 Duo E4600", "Wolfdale"},
        {"4700", 64, "Intel Core 2 Duo E4700", "Wolfdale"},
        {"6320", 62, "Intel Core 2 Duo E6320", "Yorkdale"},
        {"6400", 61, "Intel Core 2 Duo E6400", "Wolfdale"},
        {"6420", 60, "Intel Core 2 Duo E6420", "Conroe"},
        {"6540", 59, "Intel Core 2 Duo E6540", "Yorkdale"},
        {"6550", 58, "Intel Core 2 Duo E6550", "Conroe"},
        {"6750", 55, "Intel Core 2 Duo E6750", "Yorkdale"},
        {"6850", 54, "Intel Core 2 Duo E6850", "Yorkdale"},
        {"7200", 53, "Intel Core 2 Duo E7200", "Wolfdale"},
        {"7300", 52, "Intel Core 2 Duo E7300", "Wolfdale"},
        {"7400", 51, "Intel Core 2 Duo E7400", "Wolfdale"},
        {"7500", 50, "Intel Core 2 Duo E7500", "Wolfdale"},
        {"7600", 49, "Intel Core 2 Duo E7600", "Wolfdale"},
        {"8190", 48, "Intel Core 2 Duo E8190", "Yorkdale"},
        {"8200S", 82, "Intel Core 2 Quad Q8200S", "Yorkdale"},
        {"8200", 47, "Intel Core 2 Duo E8200", "Yorkdale"},
        {"8300", 46, "Intel Core 2 Duo E8300", "Yorkdale"},
        {"E8400", 45, "Intel Core 2 Duo E8400", "Wolfdale"},
        {"8500", 44, "Intel Core 2 Duo E8500", "Yorkdale"},
        {"8600", 43, "Intel Core 2 Duo E8600", "Yorkdale"},
        {"3520", 20, "Intel Xeon W3520", "Bloomfield"},
        {"8400", 80, "Intel Core 2 Quad Q8400", "Yorkdale"},
        {"9300", 78, "Intel Core 2 Quad Q9300", "Yorkdale"},
        {"9400S", 76, "Intel Core 2 Quad Q9400S", "Yorkdale"},
        {"9400", 77, "Intel Core 2 Quad Q9400", "Yorkdale"},
        {"9450", 75, "Intel Core 2 Quad Q9450", "Yorkdale"},
        {"9500", 74, "Intel Core 2 Quad Q9500", "Yorkdale"},
        {"9505S", 72, "Intel Core 2 Quad Q9505S", "Yorkdale"},
        {"9505", 73, "Intel Core 2 Quad Q9505", "Yorkdale"},
        {"9550S", 70, "Intel Core 2 Quad Q9550S", "Yorkdale"},
        {"9550", 71, "Intel Core 2 Quad Q9550", "Yorkdale"},
        {"9650", 69, "Intel Core 2 Quad Q9650", "Yorkdale"},
        {"750", 8, "Intel Core i5 750", "Lynnfield"},
        {"760", 9, "Intel Core i5 760", "Lynnfield"},
        {"860", 10, "Intel Core i7 860", "Lynnfield"},
        {"870", 11, "Intel Core i7 870", "Lynnfield"},
        {"875", 12, "Intel Core i7 875", "Lynnfield"},
        {"540", 1, "Intel Core i3 540", "Clarkdale"},
        {"530", 0, "Intel Core i3 530", "Clarkdale"},
        {"650", 2, "Intel Core i5 650", "Clarkdale"},
        {"655", 3, "Intel Core i5 655", "Clarkdale"},
        {"660", 4, "Intel Core i5 660", "Clarkdale"},
        {"661", 5, "Intel Core i5 661", "Clarkdale"},
        {"670", 6, "Intel Core i5 670", "Clarkdale"},
        {"6950", 7, "Intel Core G6950", "Clarkdale"},
        {"920", 13, "Intel Core i7 920", "Bloomfield"},
        {"930", 14, "Intel Core i7 930", "Bloomfield"},
        {"940", 15, "Intel Core i7 940", "Bloomfield"},
        {"950", 16, "Intel Core i7 950", "Bloomfield"},
        {"960", 17, "Intel Core i7 960", "Bloomfield"},
        {"965", 18, "Intel Core i7 Extreme 965", "Bloomfield"},
        {"975", 19, "Intel Core i7 Extreme 975", "Bloomfield"},
        {"970", 21, "Intel Core i7", "Gulftown"},
        {"980", 22, "Intel Core i7 Extreme", "Gulftown"},
    };
    // A longer key again precedes the shorter one it contains: "9650" comes before "965", so a
    // brand ending "9650" gives row 155 and not 98.
    const KeyCase amd[] = {
        {"9650", 155, "AMD Phenom II X4 9650", "Agena"},
        {"965", 98, "AMD Phenom II X4 965", "Deneb"},
        {"9600", 154, "AMD Phenom II X4 9600", "Agena"},
        {"960", 97, "AMD Phenom II X4 960", "Deneb"},
        {"9550", 153, "AMD Phenom II X4 9550", "Agena"},
        {"955", 96, "AMD Phenom II X4 955", "Deneb"},
        {"9450", 151, "AMD Phenom II X4 9450", "Agena"},
        {"945", 95, "AMD Phenom II X4 945", "Deneb"},
        {"940", 94, "AMD Phenom II X4 940", "Deneb"},
        {"925", 93, "AMD Phenom II X4 925", "Deneb"},
        {"920", 92, "AMD Phenom II X4 920", "Deneb"},
        {"9100", 148, "AMD Phenom II X4 9100", "Agena"},
        {"910", 91, "AMD Phenom II X4 910", "Deneb"},
        {"905", 90, "AMD Phenom II X4 905", "Deneb"},
        {"900", 89, "AMD Phenom II X4 900", "Deneb"},
        {"820", 88, "AMD Phenom II X4 820", "Deneb"},
        {"810", 87, "AMD Phenom II X4 810", "Deneb"},
        {"805", 86, "AMD Phenom II X4 805", "Deneb"},
        {"545", 99, "AMD Phenom II X2 545", "Callisto"},
        {"8550", 106, "AMD Phenom X3 8550", "Toliman"},
        {"7550", 145, "AMD Athlon 7550", "Kuma"},
        {"550", 100, "AMD Phenom II X2 550", "Callisto"},
        {"555", 101, "AMD Phenom II X2 555", "Callisto"},
        {"560", 102, "AMD Phenom II X2 560", "Callisto"},
        {"8250", 103, "AMD Phenom X3 8250", "Toliman"},
        {"8400", 104, "AMD Phenom X3 8400", "Toliman"},
        {"8450", 105, "AMD Phenom X3 8450", "Toliman"},
        {"8600", 107, "AMD Phenom X3 8600", "Toliman"},
        {"8650", 108, "AMD Phenom X3 8650", "Toliman"},
        {"8750", 109, "AMD Phenom X3 8750", "Toliman"},
        {"8850", 110, "AMD Phenom X3 8850", "Toliman"},
        {"600", 111, "AMD Athlon II X4", "Propus"},
        {"605", 112, "AMD Athlon II X4 605", "Propus"},
        {"620", 113, "AMD Athlon II X4 620", "Propus"},
        {"630", 114, "AMD Athlon II X4 630", "Propus"},
        {"635", 115, "AMD Athlon II X4 635", "Propus"},
        {"640", 116, "AMD Athlon II X4 640", "Propus"},
        {"615", 117, "AMD Athlon II X4 615", "Propus"},
        {"645", 118, "AMD Athlon II X4 645", "Propus"},
        {"6500", 143, "AMD Athlon 6500", "Kuma"},
        {"650", 119, "AMD Athlon II X4 650", "Propus"},
        {"215", 120, "AMD Athlon II X2 215", "Regor"},
        {"235", 121, "AMD Athlon II X2 235", "Regor"},
        {"240", 122, "AMD Athlon II X2 240", "Regor"},
        {"245", 123, "AMD Athlon II X2 245", "Regor"},
        {"250", 124, "AMD Athlon II X2 250", "Regor"},
        {"255", 125, "AMD Athlon II X2 255", "Regor"},
        {"260", 126, "AMD Athlon II X2 260", "Regor"},
        {"225", 127, "AMD Athlon II X2 225", "Regor"},
        {"265", 128, "AMD Athlon II X2 265", "Regor"},
        {"400", 129, "AMD Athlon II X3", "Rana"},
        {"405", 130, "AMD Athlon II X3 405", "Rana"},
        {"425", 131, "AMD Athlon II X3 425", "Rana"},
        {"435", 132, "AMD Athlon II X3 435", "Rana"},
        {"440", 133, "AMD Athlon II X3 440", "Rana"},
        {"445", 134, "AMD Athlon II X3 445", "Rana"},
        {"420", 135, "AMD Athlon II X3 420", "Rana"},
        {"7450", 144, "AMD Athlon 7450", "Kuma"},
        {"450", 136, "AMD Athlon II X3 450", "Rana"},
        {"700", 137, "AMD Athlon II X3", "Heka"},
        {"705", 138, "AMD Athlon II X3 705", "Heka"},
        {"710", 139, "AMD Athlon II X3 710", "Heka"},
        {"715", 140, "AMD Phenom II X3 715", "Heka"},
        {"720", 141, "AMD Athlon II X3 720", "Heka"},
        {"740", 142, "AMD Athlon II X3 740", "Heka"},
        {"7750", 146, "AMD Athlon 7750", "Kuma"},
        {"7850", 147, "AMD Athlon 7850", "Kuma"},
        {"9150", 149, "AMD Phenom II X4 9150", "Agena"},
        {"9350", 150, "AMD Phenom II X4 9350", "Agena"},
        {"9500", 152, "AMD Phenom II X4 9500", "Agena"},
        {"9750", 156, "AMD Phenom II X4 9750", "Agena"},
        {"9850", 157, "AMD Phenom II X4 9850", "Agena"},
        {"9950", 158, "AMD Phenom II X4 9950", "Agena"},
        {"5000", 159, "AMD Athlon 5000", "Brisbane"},
        {"5050", 174, "AMD Athlon 64 X2 5050e", "Brisbane"},
        {"1035", 182, "AMD Phenom II X6 1035T", "Thuban"},
        {"1055", 183, "AMD Phenom II X6 1055T", "Thuban"},
        {"1065", 184, "AMD Phenom II X6 1065T", "Thuban"},
        {"1075", 185, "AMD Phenom II X6 1075T", "Thuban"},
        {"1090", 186, "AMD Phenom II X6 1090T", "Thuban"},
        {"1100", 187, "AMD Phenom II X6 1100T", "Thuban"},
        {"145", 194, "AMD Sempron 145", "Regor"},
        {"AMD FX", 200, nullptr, "Zambezi"},
    };
    // A signature whose low bits pick no row of their own: the brand decides.
    const std::string signature = "BFEBFBFF00000000";
    // No SystemInfo is built here: MatchRow gets the signature and brand directly, and StoredText
    // reads the row's texts as stored.
    const auto check = [&](const KeyCase& c, const std::string& brand) {
        const int row = cpu_table::MatchRow(signature, brand);
        EXPECT_EQ(row, c.row) << brand;
        // Skipped only for the key that selects row 200, whose listed model is null.
        if (c.model) {
            EXPECT_EQ(cpu_table::StoredText(row, CPU_ITEM_MODEL), c.model) << brand;
        }
        EXPECT_EQ(cpu_table::StoredText(row, CPU_ITEM_CODENAME), c.codeName) << brand;
    };
    // The prefix puts each key into a brand of its own vendor, so each list is searched for its
    // own keys. The prefixes contain no digits, so only the key itself can match.
    for (const KeyCase& c : intel) check(c, std::string("Intel(R) CPU ") + c.key);
    for (const KeyCase& c : amd) check(c, std::string("AMD Processor ") + c.key);
}

// Texts are compared exactly as stored, including inner spacing such as "6M     KBytes", so a
// stored cell cannot be reformatted without updating these cases.
TEST(CpuTableItems, RowsAsStored)
{
    struct Case {
        int row;
        int item;
        const char* text;
    } cases[] = {
        {0, CPU_ITEM_CODENAME, "Clarkdale"},
        {6, CPU_ITEM_L3, "4 MBytes"},
        {7, CPU_ITEM_L3, "3 MBytes"},
        {8, CPU_ITEM_ISA, "MMX, SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2, EM64T"},
        {13, CPU_ITEM_ISA, "MMX, SSE(1,2,3,3S,4.1,4.2), EM64T, VT-x"},
        {23, CPU_ITEM_CODENAME, "Culftown"},
        {23, CPU_ITEM_SOCKET, "1366 LGA"},
        {23, CPU_ITEM_L1D, "6 x 32 KBytes"},
        {23, CPU_ITEM_L2, "6 x 256 KBytes"},
        {23, CPU_ITEM_L3, "12 MBytes"},
        {43, CPU_ITEM_L2, "6M     KBytes"},
        {45, CPU_ITEM_L2, "6144 KBytes"},
        {45, CPU_ITEM_L3, ""},
        {58, CPU_ITEM_ISA, "MMX, SSE(1, 2, 3, 3S), EM64T, VT-x"},
        {66, CPU_ITEM_ISA, "MMX, SSE(1, 2, 3, 3S), EM64T"},
        {69, CPU_ITEM_L2, "12M    KBytes"},
        {84, CPU_ITEM_L2, "8M     KBytes"},
        {85, CPU_ITEM_MODEL, "Intel Core 2 Quad Q6600"},
        {91, CPU_ITEM_SOCKET, "Socket AM3 (938)"},
        {92, CPU_ITEM_SOCKET, "Socket AM2+ (940)"},
        {94, CPU_ITEM_SOCKET, "Socket AM2+ (940)"},
        {95, CPU_ITEM_SOCKET, "Socket AM3 (938)"},
        {103, CPU_ITEM_PROCESS, "65 nm"},
        {120, CPU_ITEM_L2, "2 x 1024 KBytes"},
        {140, CPU_ITEM_MODEL, "AMD Phenom II X3 715"},
        {140, CPU_ITEM_SOCKET, "Socket AM3 (938)"},
        {159, CPU_ITEM_SOCKET, "Socket AM2+ (940)"},
        {174, CPU_ITEM_SOCKET, "Socket AM2 (940)"},
        {194, CPU_ITEM_CODENAME, "Regor"},
        {200, CPU_ITEM_ISA, "MMX(+),SSE(1, 2, 3S, 4.1, 4.2, 4A), x86-64, AES, AVX, XOP"},
        {200, CPU_ITEM_L3, "8 MBytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(cpu_table::StoredText(c.row, c.item), c.text) << c.row << "/" << c.item;
}

TEST(CpuTableItems, EmptyRowsAndItemsOutsideTheTable)
{
    int filled = 0;
    // The loop runs from -1 through kCpuTableRows inclusive, so both of those indexes are probed
    // along with every row between them.
    for (int row = -1; row <= kCpuTableRows; ++row) {
        // Every negative row and every row past 200 counts as empty.
        const bool empty = row < 0 || row == 63 || (row >= 160 && row <= 173) || (row >= 175 && row <= 181) ||
                           (row >= 188 && row <= 193) || (row >= 195 && row <= 199) || row > 200;
        EXPECT_EQ(cpu_table::RowHasEntries(row), !empty) << row;
        if (!empty) {
            ++filled;
            // Every filled row is required to have a non-empty code name.
            EXPECT_NE(cpu_table::StoredText(row, CPU_ITEM_CODENAME), "") << row;
        }
        // The "&& empty" in the condition makes the item loop run only for empty rows, where every
        // item must be "".
        for (int item = 0; item < kCpuItems && empty; ++item) EXPECT_EQ(cpu_table::StoredText(row, item), "");
    }
    // Rows 0 to 200 make 201 rows. Removing row 63 and the 14, 7, 6 and 5 rows of the empty ranges
    // leaves 168.
    EXPECT_EQ(filled, 168);

    // The same signature gives row 96 with a known brand; a brand that holds no key gives -1.
    Processor unknown(0x00100F42, "AMD Turion(tm) Neo X2 Dual Core");
    ASSERT_EQ(unknown.info->CpuRow(), -1);
    // With no row, every item from -1 through kCpuItems gives "", including indexes outside the
    // item range.
    for (int item = -1; item <= kCpuItems; ++item) EXPECT_EQ(unknown.Item(item), "") << item;
    Processor known(0x00100F42, "AMD Phenom(tm) II X4 955 Processor");
    EXPECT_EQ(known.Item(-1), "");
    EXPECT_EQ(known.Item(10), "");
    // The brand item returns the brand exactly as it was set on the simulated CPU.
    EXPECT_EQ(known.Item(CPU_ITEM_BRAND), "AMD Phenom(tm) II X4 955 Processor");
}

// Worked from the cases: the L1D count is coresEcx plus one (0x05 gives 6), and the L1I and L2
// counts are half of that, rounded down (6 gives 3, 1 gives 0). The L2 size follows the upper half
// of l2Ecx in the first three cases (0x0800 gives 2048), while 0x0100 and 0 are both expected to
// show 512.
TEST(CpuTableItems, ZambeziCachesFollowCoresAndL2)
{
    struct Case {
        std::uint32_t coresEcx;
        std::uint32_t l2Ecx;
        const char* l1d;
        const char* l1i;
        const char* l2;
    } cases[] = {
        {0x07, 0x08008140, "8 x 16 KBytes", "4 x 64 KBytes", "4 x 2048 KBytes"},
        {0x05, 0x04008140, "6 x 16 KBytes", "3 x 64 KBytes", "3 x 1024 KBytes"},
        {0x03, 0x02006140, "4 x 16 KBytes", "2 x 64 KBytes", "2 x 512 KBytes"},
        {0x02, 0x01006140, "3 x 16 KBytes", "1 x 64 KBytes", "1 x 512 KBytes"},
        {0x00, 0x00000000, "1 x 16 KBytes", "0 x 64 KBytes", "0 x 512 KBytes"},
    };
    for (const Case& c : cases) {
        // l2Ecx and coresEcx feed the simulated cache and core leaves, while the signature and
        // brand keep row 200 in every case.
        Processor fx(0x00600F12, "AMD FX(tm)-8150 Eight-Core Processor", c.l2Ecx, c.coresEcx);
        ASSERT_EQ(fx.info->CpuRow(), 200);
        EXPECT_EQ(fx.Item(CPU_ITEM_L1D), c.l1d);
        EXPECT_EQ(fx.Item(CPU_ITEM_L1I), c.l1i);
        EXPECT_EQ(fx.Item(CPU_ITEM_L2), c.l2);
        // The code name stays the stored one whatever the cache values are.
        EXPECT_EQ(fx.Item(CPU_ITEM_CODENAME), "Zambezi");
    }
}

TEST(CpuTableItems, ZambeziModelNameFromTheLiveBrand)
{
    // The model is the brand cut before its first "(tm)", so a doubled "(tm)" gives the same text
    // as a single one.
    struct Case {
        const char* brand;
        const char* model;
    } cases[] = {
        {"AMD FX(tm)-8150 Eight-Core Processor", "AMD FX"},
        {"AMD FX(tm)(tm)-4100", "AMD FX"},
        {"AMD FX-6100 Six-Core Processor", "AMD"},  // no "(tm)": its first three characters
    };
    for (const Case& c : cases) {
        Processor fx(0x00600F12, c.brand);
        ASSERT_EQ(fx.info->CpuRow(), 200) << c.brand;
        EXPECT_EQ(fx.Item(CPU_ITEM_MODEL), c.model) << c.brand;
    }
    // The brand is read at each call: without "FX" any more the model is "AMD FX".
    Processor fx(0x00600F12, "AMD FX(tm)-8150 Eight-Core Processor");
    // The identity is replaced while the same SystemInfo lives on, and only the model item is read
    // again.
    sim::SetCpuIdentity(fx.system.GetMachine(), {0x00600F12, "AMD Opteron(tm) 6234", 0, 0, true});
    EXPECT_EQ(fx.Item(CPU_ITEM_MODEL), "AMD FX");
}

// Read from the cases: letter case is ignored, and each "0x" is passed over ("60x0xA5" still gives
// 0x6A5). Only the first three hex digits count, a non-hex character counts as 0 ("6G5" gives
// 0x605), and missing digits count as trailing zeros ("6A" gives 0x6A0, "" gives 0).
TEST(CpuTableHex, ParseHex3)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"6A5", 0x6A5}, {"6a5", 0x6A5}, {"0x6A5", 0x6A5}, {"6A50", 0x6A5},  {"60x0xA5", 0x6A5},
        {"6G5", 0x605}, {"", 0},         {"6A", 0x6A0},   {"xyz", 0},       {"FFF", 0xFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHex3(c.text), c.value) << c.text;
}
