#pragma once

#include <string>

// The built-in CPU identification table: 201 rows (Intel 0-85, AMD 86-200) of
// ten texts, and the keys that pick a row from the processor's brand string.

// Items of a row (the CPU page asks for 0 to 9).
enum CpuItem {
    CPU_ITEM_MODEL = 0,
    CPU_ITEM_CODENAME = 1,
    CPU_ITEM_SOCKET = 2,
    CPU_ITEM_PROCESS = 3,
    CPU_ITEM_BRAND = 4,
    CPU_ITEM_ISA = 5,
    CPU_ITEM_L1D = 6,
    CPU_ITEM_L1I = 7,
    CPU_ITEM_L2 = 8,
    CPU_ITEM_L3 = 9,
};

inline constexpr int kCpuTableRows = 201;
inline constexpr int kCpuItems = 10;
// Rows whose items are worked out at each call rather than stored.
inline constexpr int kCpuRowSixCore = 23;
inline constexpr int kCpuRowZambezi = 200;

// A brand-string key and the row it selects.
struct CpuKey {
    const char* key;
    int row;
};

namespace cpu_table {

// True for a row that holds entries (false for the empty rows and rows outside 0-200).
bool RowHasEntries(int row);
// The stored text of an item of a row: model name, code name, socket, process,
// instruction sets and caches. Empty for the brand item (read live), for the
// computed items of row 200, for an empty row and outside the table.
std::string StoredText(int row, int item);

// The keys in the order they are tried: Intel brands, AMD brands.
const CpuKey* IntelKeys(int& count);
const CpuKey* AmdKeys(int& count);

// The row of a processor: a leaf 1 EAX (the signature's last eight digits) of
// 0x206A2-0x206A7 or 0x206C0, extended family and model included, is the
// six-core row whatever its brand; otherwise the first key found in the brand
// string (Intel keys for a brand naming "ntel" or "entium", AMD keys for any
// other), or -1.
int MatchRow(const std::string& signature, const std::string& brand);

}  // namespace cpu_table

// The value of the first three characters of text as hex digits (any other
// character counts as 0; a missing one as 0), after every "0x" is removed.
int ParseHex3(const std::string& text);
