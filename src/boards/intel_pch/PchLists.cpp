/*
 * Builds the option lists that pair setting values with the register codes that select them, and
 * the item rows that item tables are assembled from. Values and Codes take runs of first, step and
 * last, inclusive, and a negative step counts down. The two lists are read side by side by index.
 * The row helpers return copies, so calls nest: a CodeItem can be wrapped in WithDefault and then
 * WithWindow, and IndexItem starts from CodeItem before changing its scheme.
 */
#include "boards/intel_pch/PchLists.h"

namespace intel_pch {

OptionTable Vcore83List()
{
    OptionTable t;
    t.Values({{0, 100, 2200}, {2800, 720, 45280}}).Codes({{0x00, 3, 0x3C}, {0x84, 1, 0xBF}});
    return t;
}

OptionTable Vcore62List()
{
    OptionTable t;
    t.Values({{0, 100, 2200}, {2800, 720, 30160}}).Codes({{0x00, 3, 0x3F}, {0x84, 1, 0xAA}});
    return t;
}

OptionTable Vcore64IndexList()
{
    OptionTable t;
    t.Values({{0, 615, 38745}});
    return t;
}

OptionTable Vtt445List() { return LevelScale(445, 167, 137, true); }
OptionTable Vtt400List() { return LevelScale(400, 167, 137, true); }
OptionTable Pch105List() { return LevelScale(400, 21, 18); }
OptionTable DramList() { return LevelScale(400, 5, 3); }

OptionTable Pch18List()
{
    OptionTable t;
    // The lower voltages use descending codes. The run 100000-175000 by 5000 is 16 values against
    // 0x50 down to 0x41, also 16 codes. The run 180000-243000 by 1000 is 64 values against
    // 0x00-0x3F.
    t.Values({{100000, 5000, 175000}, {180000, 1000, 243000}}).Codes({{0x50, -1, 0x41}, {0x00, 1, 0x3F}});
    return t;
}

OptionTable PllQB5132List()
{
    OptionTable t;
    t.Values({{102000, 5000, 177000}, {182000, 1000, 245000}}).Codes({{0x50, -1, 0x41}, {0x00, 1, 0x3F}});
    return t;
}

OptionTable Vref81List()
{
    OptionTable t;
    // Value runs of 4, 61 and 16 meet code runs of the same sizes: 0x87-0x84, 0x3C down to 0x00,
    // and 0x41-0x50.
    t.Values({{5000, 10000, 35000}, {45000, 500, 75000}, {77500, 2500, 115000}})
        .Codes({{0x87, -1, 0x84}, {0x3C, -1, 0x00}, {0x41, 1, 0x50}});
    return t;
}

OptionTable Vref77List()
{
    OptionTable t;
    t.Values({{50000, 500, 79500}, {80000, 2500, 120000}}).Codes({{0x3C, -1, 0x00}, {0x41, 1, 0x50}});
    return t;
}

OptionTable GfxClockList()
{
    OptionTable t;
    // Ratio codes by divider code 3, 2, 1 and 0.
    t.Codes({{32, 1, 32}, {20, 4, 36}, {20, 2, 36}, {19, 1, 40}});
    // The run sizes match the code runs above, 1 + 5 + 9 + 22 = 37, so codes2 gives each ratio
    // code its divider code.
    const int counts[4] = {1, 5, 9, 22};
    for (int run = 0; run < 4; ++run)
        for (int k = 0; k < counts[run]; ++k) t.codes2.push_back(static_cast<std::uint8_t>(3 - run));
    // Each option's clock: 100/3 MHz x ratio / 2^divider, to the nearest MHz.
    for (std::size_t k = 0; k < t.codes.size(); ++k) {
        const int divisor = 3 << t.codes2[k];
        // Adding half the divisor rounds to the nearest MHz. Ratio 32 at divider 3 gives (3200 +
        // 12) / 24 = 133; ratio 40 at divider 0 gives (4000 + 1) / 3 = 1333.
        t.values.push_back((t.codes[k] * 100 + divisor / 2) / divisor);
    }
    return t;
}

// Fields not set here keep ItemRow's own defaults; vrefRead sets vrefZeroAs0x40.
ItemRow CodeItem(std::uint8_t address, std::uint8_t reg, int bios, bool vrefRead)
{
    ItemRow item;
    item.scheme = Scheme::Code;
    item.address = address;
    item.reg = reg;
    item.biosItem = bios;
    item.vrefZeroAs0x40 = vrefRead;
    return item;
}

ItemRow IndexItem(std::uint8_t address, std::uint8_t reg, int bios)
{
    ItemRow item = CodeItem(address, reg, bios);
    item.scheme = Scheme::Index;
    return item;
}

// Level rows have no chip address; the offset is stored as levelOffset.
ItemRow LevelItem(int level, int offset, int bios)
{
    ItemRow item;
    item.scheme = Scheme::Level;
    item.level = level;
    item.levelOffset = offset;
    item.biosItem = bios;
    return item;
}

ItemRow GfxClockItem()
{
    ItemRow item;
    item.scheme = Scheme::GfxClock;
    item.format = TextFormat::MHz;
    return item;
}

ItemRow WithDefault(ItemRow item, int value)
{
    item.defaultRule = DefaultRule::ByValue;
    item.defaultValue = value;
    return item;
}

ItemRow WithWindow(ItemRow item, int low, int high)
{
    item.hasWindow = true;
    item.low = low;
    item.high = high;
    return item;
}

// Row k of wiring becomes item 7 + k, replacing whatever the table held there. All four rows share
// the default and window.
void VrefItems(ItemTable& table, const std::uint8_t (&wiring)[4][2], bool readBack, int defaultValue, int low,
               int high)
{
    for (int k = 0; k < 4; ++k) {
        ItemRow item = WithWindow(WithDefault(CodeItem(wiring[k][0], wiring[k][1], UsualBiosItem(7 + k), true),
                                               defaultValue),
                                   low, high);
        item.readBack = readBack;
        table.items[static_cast<std::size_t>(7 + k)] = item;
    }
}

}  // namespace intel_pch

namespace intel_pch {

ItemTable IndexBoardItems(const IndexBoardWiring& wiring)
{
    ItemTable table;
    table.builders = {&Vcore64IndexList, &Vtt400List, &Pch18List, &Pch105List, &DramList, &Vref81List};
    table.items[0] = IndexItem(wiring.vcore, wiring.vcoreReg, 0);
    table.items[0].format = TextFormat::Offset;
    // With item0High set, item 0 gets only an upper bound: hasLow is cleared after the window sets
    // one.
    if (wiring.item0High > 0) {
        table.items[0] = WithWindow(table.items[0], 0, wiring.item0High);
        table.items[0].hasLow = false;
    }
    table.items[1] = WithWindow(LevelItem(0, wiring.item1Offset, -1), 105500, 134500);
    // Without item1Default, the rule is set to None explicitly.
    if (wiring.item1Default) table.items[1] = WithDefault(table.items[1], 109708);
    else table.items[1].defaultRule = DefaultRule::None;
    table.items[2] = WithWindow(WithDefault(CodeItem(wiring.pch18, wiring.pch18Reg, 8), 180000), 155000, 204000);
    table.items[3] = WithWindow(WithDefault(LevelItem(1, 0, 7), 105000), 101000, 129800);
    table.items[4] = WithWindow(WithDefault(LevelItem(2, 0, 4), 150000), 144300, 179600);
    VrefItems(table, wiring.vref, true, 75000, 72000, 90000);
    return table;
}

}  // namespace intel_pch
