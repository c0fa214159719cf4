#include <gtest/gtest.h>

#include <set>

#include "board/CpuTable.h"
#include "board/SystemInfo.h"
#include "sim/SimDriver.h"
#include "sim/identity/BoardIdentity.h"

namespace {

// A simulated processor with the given CPUID leaf 1 EAX, brand string and
// cache/core leaves, and a SystemInfo that identifies it.
struct Processor {
    explicit Processor(std::uint32_t eax, const std::string& brand, std::uint32_t l2Ecx = 0, std::uint32_t coresEcx = 0)
    {
        sim::SetCpuIdentity(system.GetMachine(), {eax, brand, l2Ecx, coresEcx, brand.find("AMD") != std::string::npos});
        info = std::make_unique<SystemInfo>();
    }
    std::string Item(int item) { return info->GetCpuInfoItem(item, -1); }
    sim::SimulatedSystem system;
    std::unique_ptr<SystemInfo> info;
};

}  // namespace

TEST(CpuTableMatch, RowsForSignatureAndBrand)
{
    struct Case {
        std::uint32_t eax;
        const char* brand;
        int row;
        const char* model;
    } cases[] = {
        // Bloomfield/Gulftown signatures pick the six-core row whatever the brand says.
        {0x000106A5, "Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz", 23, "Intel Core i7 Extreme"},
        {0x000106A2, "AMD Phenom(tm) II X4 955 Processor", 23, "Intel Core i7 Extreme"},
        {0x000206C0, "anything", 23, "Intel Core i7 Extreme"},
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
    for (const Case& c : cases) {
        Processor cpu(c.eax, c.brand);
        EXPECT_EQ(cpu.info->CpuRow(), c.row) << c.brand;
        EXPECT_EQ(cpu.Item(CPU_ITEM_MODEL), c.row == 200 ? "AMD FX" : c.model) << c.brand;
    }
}

TEST(CpuTableMatch, KeysAreTriedBeforeTheShorterKeysTheyContain)
{
    for (bool intel : {true, false}) {
        int count = 0;
        const CpuKey* keys = intel ? cpu_table::IntelKeys(count) : cpu_table::AmdKeys(count);
        EXPECT_EQ(count, intel ? 77 : 83);
        std::set<std::string> seen;
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(seen.insert(keys[i].key).second) << keys[i].key;
            EXPECT_TRUE(cpu_table::RowHasEntries(keys[i].row)) << keys[i].key;
            for (int j = 0; j < i; ++j)
                EXPECT_EQ(std::string(keys[i].key).find(keys[j].key), std::string::npos)
                    << keys[j].key << " hides " << keys[i].key;
        }
    }
}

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
    for (int row = -1; row <= kCpuTableRows; ++row) {
        const bool empty = row < 0 || row == 63 || (row >= 160 && row <= 173) || (row >= 175 && row <= 181) ||
                           (row >= 188 && row <= 193) || (row >= 195 && row <= 199) || row > 200;
        EXPECT_EQ(cpu_table::RowHasEntries(row), !empty) << row;
        if (!empty) {
            ++filled;
            EXPECT_NE(cpu_table::StoredText(row, CPU_ITEM_CODENAME), "") << row;
        }
        for (int item = 0; item < kCpuItems && empty; ++item) EXPECT_EQ(cpu_table::StoredText(row, item), "");
    }
    EXPECT_EQ(filled, 168);

    Processor unknown(0x00100F42, "AMD Turion(tm) Neo X2 Dual Core");
    ASSERT_EQ(unknown.info->CpuRow(), -1);
    for (int item = -1; item <= kCpuItems; ++item) EXPECT_EQ(unknown.Item(item), "") << item;
    Processor known(0x00100F42, "AMD Phenom(tm) II X4 955 Processor");
    EXPECT_EQ(known.Item(-1), "");
    EXPECT_EQ(known.Item(10), "");
    EXPECT_EQ(known.Item(CPU_ITEM_BRAND), "AMD Phenom(tm) II X4 955 Processor");
}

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
        Processor fx(0x00600F12, "AMD FX(tm)-8150 Eight-Core Processor", c.l2Ecx, c.coresEcx);
        ASSERT_EQ(fx.info->CpuRow(), 200);
        EXPECT_EQ(fx.Item(CPU_ITEM_L1D), c.l1d);
        EXPECT_EQ(fx.Item(CPU_ITEM_L1I), c.l1i);
        EXPECT_EQ(fx.Item(CPU_ITEM_L2), c.l2);
        EXPECT_EQ(fx.Item(CPU_ITEM_CODENAME), "Zambezi");
    }
}

TEST(CpuTableItems, ZambeziModelNameFromTheLiveBrand)
{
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
    sim::SetCpuIdentity(fx.system.GetMachine(), {0x00600F12, "AMD Opteron(tm) 6234", 0, 0, true});
    EXPECT_EQ(fx.Item(CPU_ITEM_MODEL), "AMD FX");
}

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
