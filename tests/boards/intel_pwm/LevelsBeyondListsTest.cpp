// Items 1, 3 and 4 of every digital-PWM board read together while each chip
// stands beyond its item's list: an item on a Super I/O voltage level shows
// the last value it read itself (never another item's); an item on a voltage
// chip's code keeps nothing and shows its first option.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "PwmFixture.h"

namespace beyond_test {
namespace {

using pwm_test::PwmMachine;

// Where an item's chip stands beyond its list: a Super I/O level (channel,
// level 0-511) or a code byte in a voltage chip's register.
struct Beyond {
    int channel = -1;  // Super I/O level channel (-1: a chip code)
    int level = 0;
    std::uint8_t address = 0, reg = 0, code = 0;
};
constexpr Beyond Level(int channel, int level) { return {channel, level, 0, 0, 0}; }
constexpr Beyond Code(std::uint8_t address, std::uint8_t reg, std::uint8_t code) { return {-1, 0, address, reg, code}; }

struct ItemCase {
    int option;        // set first, then read: the value in the list
    int value;         // of that option (10 uV)
    Beyond beyond;     // then the chip is put here
    int beyondValue;   // and the item reads this
    int beyondIndex;   // at this current index
};

struct BoardCase {
    const char* cls;
    std::array<ItemCase, 3> items;  // items 1, 3 and 4
};

// Levels: option n of a level item is 400 (n + shift) + 10000 before the rail's
// divider (VTT 167/137 taken exactly and cut, PCH 21/18 and DRAM 5/3 in
// integers); item 1 of QB5116, QB5112 and QB5114 stands one level above its
// option, so level 0 lies beyond its list as well as 508-511. Codes: items on
// a voltage chip run from a base b in eight steps of 75 mV, then from
// b + 0.6 V in steps of 15 mV at code 0x00; a code of neither run is option 0.
const BoardCase kBoards[] = {
    {"QB5136", {{{250, 134087, Level(0, 511), 134087, 250},
                 {100, 58333, Level(1, 508), 58333, 100},
                 {300, 216666, Level(2, 510), 216666, 300}}}},
    {"QB5116", {{{250, 134087, Level(0, 0), 134087, 250},
                 {410, 203000, Level(1, 509), 203000, 410},
                 {60, 56666, Level(2, 511), 56666, 60}}}},
    {"QB5112", {{{320, 168218, Level(0, 509), 168218, 320},
                 {180, 95666, Level(1, 508), 95666, 180},
                 {150, 116666, Level(2, 508), 116666, 150}}}},
    {"QB5114", {{{206, 112633, Level(0, 511), 112633, 206},
                 {410, 203000, Level(1, 510), 203000, 410},
                 {20, 168000, Code(0x6A, 3, 0x40), 90000, 0}}}},
    {"QB5113", {{{20, 133000, Code(0x6A, 1, 0x3F), 55000, 0},
                 {30, 138000, Code(0x60, 2, 0x3E), 45000, 0},
                 {10, 153000, Code(0x6A, 2, 0x40), 90000, 0}}}},
    {"QB5109", {{{20, 130600, Code(0x6A, 1, 0x40), 52600, 0},
                 {30, 139400, Code(0x60, 2, 0x3F), 46400, 0},
                 {10, 156000, Code(0x6A, 2, 0x3D), 93000, 0}}}},
    {"QB5110", {{{20, 133000, Code(0x6A, 1, 0x3F), 55000, 0},
                 {30, 138000, Code(0x60, 2, 0x40), 45000, 0},
                 {10, 153000, Code(0x6A, 2, 0x3E), 90000, 0}}}},
    {"QB5111", {{{20, 130600, Code(0x6A, 1, 0x3E), 52600, 0},
                 {30, 139400, Code(0x60, 2, 0x40), 46400, 0},
                 {10, 156000, Code(0x6A, 2, 0x3F), 93000, 0}}}},
};

constexpr int kItems[] = {1, 3, 4};

int ReadOf(Mainboard& board, int item)
{
    return item == 1 ? board.ReadItem1Value() : item == 3 ? board.ReadItem3Value() : board.ReadItem4Value();
}

int IndexOf(Mainboard& board, int item)
{
    return item == 1 ? board.GetItem1CurrentIndex() : item == 3 ? board.GetItem3CurrentIndex() : board.GetItem4CurrentIndex();
}

void SetOption(Mainboard& board, int item, int option)
{
    if (item == 1) board.SetItem1(option);
    else if (item == 3) board.SetItem3(option);
    else board.SetItem4(option);
}

void PutBeyond(PwmMachine& m, const Beyond& beyond)
{
    if (beyond.channel < 0) {
        m.Smbus(beyond.address).Reg(beyond.reg) = beyond.code;
        return;
    }
    // Level n of channel c: register 0xF0 + c holds n / 2, bit c of 0xF3 the lowest bit.
    const auto channel = static_cast<std::uint8_t>(beyond.channel);
    const std::uint8_t low = m.parts.superIo->ConfigRegister(0x0B, 0xF3);
    const auto bit = static_cast<std::uint8_t>(1u << channel);
    m.parts.superIo->SetConfigRegister(0x0B, static_cast<std::uint8_t>(0xF0 + channel),
                                       static_cast<std::uint8_t>(beyond.level >> 1));
    m.parts.superIo->SetConfigRegister(0x0B, 0xF3,
                                       static_cast<std::uint8_t>((beyond.level & 1) ? (low | bit) : (low & ~bit)));
}

TEST(DigitalPwmItems, ItemsOneThreeAndFourBeyondTheirListsTogetherEachKeepTheirOwn)
{
    for (const BoardCase& c : kBoards) {
        SCOPED_TRACE(c.cls);
        PwmMachine m(c.cls);
        Mainboard& board = m.Board();
        for (std::size_t k = 0; k < 3; ++k) SetOption(board, kItems[k], c.items[k].option);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(ReadOf(board, kItems[k]), c.items[k].value) << "item " << kItems[k];

        // Every chip beyond its list at once, then the items read in either
        // order, as the pages' rows and the refresh read them.
        for (const ItemCase& item : c.items) PutBeyond(m, item.beyond);
        for (const Beyond& beyond : {c.items[0].beyond, c.items[1].beyond, c.items[2].beyond})
            if (beyond.channel >= 0) {
                EXPECT_EQ(m.parts.superIo->VoltageLevel(beyond.channel), beyond.level);
            }
        for (std::size_t k : {2u, 1u, 0u, 0u, 1u, 2u}) {
            const ItemCase& item = c.items[k];
            EXPECT_EQ(ReadOf(board, kItems[k]), item.beyondValue) << "item " << kItems[k];
            EXPECT_EQ(IndexOf(board, kItems[k]), item.beyondIndex) << "item " << kItems[k];
        }
    }
}

}  // namespace
}  // namespace beyond_test
