/*
 * Holds the fixed table of over-clocking rows and small helpers used by the pages. AllRows builds
 * the table once and returns it. RowOfControl maps a control id back to its row. SameOption and
 * SetItemChecked compare and verify item options through the board's item functions.
 */
#include "pages/overclock/OcRows.h"

#include "board/Mainboard.h"

namespace overclock {

RowGroup OcRow::Group() const
{
    if (type == RowType::Fan) return RowGroup::Fan;
    // Items 7 to 10 fall in the Vref column. Base clock, ratio and items 0 to 6 fall in the Clock
    // column: item 8 is Vref and item 6 is Clock.
    if (type == RowType::Item && number >= 7) return RowGroup::Vref;
    return RowGroup::Clock;
}

const std::vector<OcRow>& AllRows()
{
    using enum RowType;
    // A function-local static, so it is built on the first call and the same vector is returned
    // afterwards.
    static const std::vector<OcRow> rows = {
        // type, n, slider, -, +, value, caption, text, kind, bit, line, template, fixed caption
        {BaseClock, -1, 2200, 3301, 3201, 1073, 1023, 8, 0, 0, 1, "Base Clock", "Base Clock"},
        {Item, 0, 2201, 3302, 3202, 1074, 1024, 9, 1, 1, 2, "CPU Vcore", "CPU Vcore (V)"},
        {Item, 1, 2202, 3303, 3203, 1075, 1025, 10, 2, 2, 3, "CPU VTT", "CPU VTT (V)"},
        {Item, 2, 2203, 3304, 3204, 1076, 1026, 11, 3, 3, 4, "CPU PLL Voltage", "CPU PLL Voltage (V)"},
        {Item, 3, 2204, 3305, 3205, 1077, 1027, 12, 4, 4, 5, "PCH 1.05V", "PCH 1.05 (V)"},
        {Item, 4, 2205, 3306, 3206, 1082, 1040, 13, 5, 5, 6, "DRAM Voltage", "DRAM Voltage (V)"},
        {Ratio, -1, 2206, 0, 0, 1083, 1042, 7, 0, -1, 7, "Ratio", "Ratio"},
        {Item, 5, 2207, 3308, 3216, 1084, 1043, 15, 18, 15, 17, "iGPU Frequency", ""},
        {Item, 6, 2208, 3317, 3217, 1085, 1044, 16, 19, 16, 18, "HT Link Speed", ""},
        {Item, 7, 1017, 3307, 3207, 1078, 1029, 17, 6, 6, 8, "Static", "DDR_VREF_CA_A(V)"},
        {Item, 8, 1018, 3309, 3208, 1079, 1030, 18, 7, 7, 9, "Static", "DDR_VREF_CA_B(V)"},
        {Item, 9, 1019, 3310, 3209, 1080, 1031, 19, 8, 8, 10, "Static", "DDR_VREF_DA_A(V)"},
        {Item, 10, 1020, 3311, 3210, 1081, 1032, 20, 9, 9, 11, "Static", "DDR_VREF_DA_B(V)"},
        {Fan, 0, 1034, 3312, 3211, 1068, 1063, 21, 0, 10, 12, "Static", "CPU FAN MIN"},
        {Fan, 1, 1035, 3313, 3212, 1069, 1064, 22, 0, 11, 13, "Static", "SYS FAN1 MIN"},
        {Fan, 2, 1036, 3314, 3213, 1070, 1065, 23, 0, 12, 14, "Static", "SYS FAN2 MIN"},
        {Fan, 3, 1037, 3315, 3214, 1071, 1066, 24, 0, 13, 15, "Static", "SYS FAN3 MIN"},
        {Fan, 4, 1038, 3316, 3215, 1072, 1067, 25, 0, 14, 16, "Static", "SYS FAN4 MIN"},
    };
    return rows;
}

const OcRow* RowOfControl(const std::vector<const OcRow*>& rows, int id)
{
    for (const OcRow* row : rows)
        if (id == row->slider || id == row->value || id == row->caption || (row->minus && (id == row->minus || id == row->plus)))
            return row;
    return nullptr;
}

bool SameOption(Mainboard& board, int item, int a, int b)
{
    // Equal indices match without reading. Otherwise two indices match when their option texts are
    // equal.
    return a == b || ItemOptionText(board, item, a) == ItemOptionText(board, item, b);
}

bool SetItemChecked(Mainboard& board, int item, int index)
{
    SetItem(board, item, index);
    // The read-back index can differ from the one set and still count as success when both options
    // have the same text.
    return SameOption(board, item, ItemCurrentIndex(board, item), index);
}

}  // namespace overclock
