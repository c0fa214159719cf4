/*
 * Checks how each digital-PWM board class handles its numbered voltage items: default and absent
 * options, how SetItem programs either a DAC code over SMBus or a Super I/O voltage level and
 * records a BIOS setting in CMOS, how reads map chip state back to list values and indices, and
 * how recommended windows, texts and a missing setup table behave. Every case builds a fresh
 * PwmMachine for its class, so write logs, CMOS settings and the port-request trace start empty.
 * The assertions then inspect those logs, CMOS checksum validity and the order of port writes.
 */
#include "VoltageChipFixture.h"
#include "boards/intel_pwm/DigitalPwmTables.h"

using pwm_test::PwmMachine;

namespace {

// The checksum mask the test holds CMOS to: the board's own, or the
// reference board's where the board has none.
std::array<std::uint8_t, 256> MaskOf(intel_pwm::DigitalPwmBoard& board)
{
    // Both branches yield the same 256-entry array form that CmosValid takes; the reference mask
    // has to pass through ExpandMask to reach that form.
    return board.FillProfileMask() ? board.ProfileMask() : intel_pwm::ExpandMask(intel_pwm::ReferenceMask());
}

}  // namespace

// Each default row gets its own machine, so no earlier SetItem can shift a later default. On
// QB5136, items 5 and 6 have empty lists: maximum index 0, no text for option 0 and no current
// text, and their dedicated getters agree.
TEST(DigitalPwmItems, DefaultsAndAbsentItems)
{
    // The lists themselves: ItemRowsTest.
    struct Default {
        const char* cls;
        int item;
        int defaultIndex;
    };
    // Item 0's default follows the live Vcore: VID 1.2000 V, offset 0.
    const std::vector<Default> defaults = {
        {"QB5136", 0, 49}, {"QB5136", 1, 200}, {"QB5136", 2, 18}, {"QB5136", 3, 200}, {"QB5136", 4, 200},
        {"QB5136", 7, 64}, {"QB5116", 0, 48},  {"QB5116", 1, 206}, {"QB5116", 2, 16}, {"QB5116", 7, 64},
        {"QB5114", 1, 200}, {"QB5114", 2, 18}, {"QB5114", 4, 8},   {"QB5113", 1, 8},  {"QB5113", 2, 18},
        {"QB5113", 3, 8},  {"QB5113", 4, 8},   {"QB5112", 1, 199}, {"QB5112", 2, 16}, {"QB5112", 4, 200},
    };
    for (const Default& d : defaults) {
        PwmMachine m(d.cls);
        EXPECT_EQ(ItemDefaultIndex(m.Board(), d.item), d.defaultIndex) << d.cls << " item " << d.item;
        // Index -1 lies before every list and must yield empty text, not option 0's text.
        EXPECT_EQ(m.Board().ItemOptionText(d.item, -1), "") << d.cls << " item " << d.item;
    }
    PwmMachine m("QB5136");
    EXPECT_EQ(m.Board().GetDefaultIndexByLabel(0), 64);
    // Items 5 and 6 on QB5136 have no options at all, so even index 0 gives empty text.
    for (int item : {5, 6}) {
        EXPECT_EQ(m.Board().ItemMaxIndex(item), 0);
        EXPECT_EQ(m.Board().ItemOptionText(item, 0), "");
        EXPECT_EQ(m.Board().ItemCurrentText(item), "");
    }
    EXPECT_EQ(m.Board().GetItem5DefaultIndex(), 0);
    EXPECT_EQ(m.Board().GetItem6MaxIndex(), 0);
}

// One SetItem must produce exactly one write, (register, code), on the named DAC. It must also
// store the expected number in the given CMOS setting, keep the checksum valid and read back as
// the list value at that index. Example: QB5116 item 2 option 15 writes (3, 0x41) and records 15.
TEST(DigitalPwmItems, CodeItemsWriteTheirDacRecordTheBiosAndReadBack)
{
    struct Probe {
        const char* cls;
        int item;
        int index;
        std::uint8_t dac;
        std::uint8_t reg;
        std::uint8_t code;
        int setting;  // -1: none recorded
        // Value expected in that setting. For QB5136 item 2 it is the code just written (option 78
        // records 60); for most others it is the option index; QB5136 item 9 records 0 while
        // writing 135.
        int recorded;
    };
    const std::vector<Probe> probes = {
        {"QB5136", 2, 0, 0x20, 1, 196, 8, 196},   {"QB5136", 2, 78, 0x20, 1, 60, 8, 60},
        {"QB5136", 2, 18, 0x20, 1, 0, 8, 0},      {"QB5136", 7, 64, 0x2A, 1, 0, 9, 64},
        {"QB5136", 8, 80, 0x2A, 2, 80, 10, 80},   {"QB5136", 9, 0, 0x20, 2, 135, 11, 0},
        {"QB5136", 10, 4, 0x20, 3, 60, 12, 4},    {"QB5116", 2, 0, 0x68, 3, 0x50, 8, 0},
        {"QB5116", 2, 15, 0x68, 3, 0x41, 8, 15},  {"QB5116", 2, 16, 0x68, 3, 0x00, 8, 16},
        {"QB5116", 2, 79, 0x68, 3, 0x3F, 8, 79},  {"QB5116", 7, 63, 0x6A, 1, 1, 9, 63},
        {"QB5116", 8, 64, 0x6A, 2, 0, 10, 64},    {"QB5116", 9, 65, 0x68, 1, 65, 11, 65},
        {"QB5116", 10, 3, 0x68, 2, 132, 12, 3},   {"QB5114", 2, 0, 0x68, 3, 196, 8, 0},
        {"QB5114", 4, 0, 0x6A, 3, 0x48, 4, 0},    {"QB5114", 4, 8, 0x6A, 3, 0x00, 4, 8},
        {"QB5114", 4, 68, 0x6A, 3, 0x3C, 4, 68},  {"QB5114", 7, 1, 0x6A, 1, 134, 9, 1},
        {"QB5114", 10, 70, 0x68, 2, 70, 12, 70},  {"QB5113", 1, 0, 0x6A, 1, 0x48, -1, 0},
        {"QB5113", 1, 7, 0x6A, 1, 0x41, -1, 0},   {"QB5113", 1, 8, 0x6A, 1, 0x00, -1, 0},
        {"QB5113", 1, 68, 0x6A, 1, 0x3C, -1, 0},  {"QB5113", 2, 30, 0x60, 1, 12, 8, 30},
        {"QB5113", 3, 20, 0x60, 2, 12, 7, 20},    {"QB5113", 4, 9, 0x6A, 2, 1, 4, 9},
        {"QB5113", 7, 10, 0x66, 1, 54, 9, 10},    {"QB5113", 8, 10, 0x66, 2, 54, 10, 10},
        {"QB5113", 9, 10, 0x68, 1, 54, 11, 10},   {"QB5112", 2, 79, 0x68, 3, 0x3F, 8, 79},
        {"QB5112", 7, 80, 0x66, 1, 80, 9, 80},    {"QB5112", 9, 64, 0x68, 1, 0, 11, 64},
    };
    for (const Probe& p : probes) {
        PwmMachine m(p.cls);
        // Settings 4, 7 and 8 are snapshotted, so a probe with no recorded setting can show that
        // SetItem left all three untouched.
        const std::vector<int> before = {m.Setting(4), m.Setting(7), m.Setting(8)};
        m.Board().SetItem(p.item, p.index);
        const auto& writes = m.Smbus(p.dac).Writes();
        // ASSERT, not EXPECT, because writes[0] is read next and an empty log would index out of
        // range.
        ASSERT_EQ(writes.size(), 1u) << p.cls << " item " << p.item;
        EXPECT_EQ(writes[0], std::make_pair(p.reg, p.code)) << p.cls << " item " << p.item << " option " << p.index;
        if (p.setting >= 0) {
            EXPECT_EQ(m.Setting(p.setting), p.recorded) << p.cls << " item " << p.item;
        } else {
            EXPECT_EQ((std::vector<int>{m.Setting(4), m.Setting(7), m.Setting(8)}), before) << p.cls;
        }
        EXPECT_TRUE(m.CmosValid(MaskOf(m.Board()))) << p.cls << " item " << p.item;
        // The BIOS setting goes to CMOS before the chip is written.
        if (p.setting >= 0) {
            // Port writes to 0x70–0x73 count as CMOS and writes to 0x400–0x41F as SMBus. Only the
            // last of each is kept, so the final CMOS write must precede the final SMBus write.
            const auto& requests = m.Trace().Requests();
            std::size_t lastCmos = 0;
            std::size_t lastSmbus = 0;
            for (std::size_t i = 0; i < requests.size(); ++i) {
                if (requests[i].kind != sim::RequestKind::PortWrite) continue;
                if (requests[i].address >= 0x70 && requests[i].address <= 0x73) lastCmos = i;
                if (requests[i].address >= 0x400 && requests[i].address <= 0x41F) lastSmbus = i;
            }
            // Strictly less; if no CMOS write happened, lastCmos stays 0 and the check still needs
            // at least one later SMBus write.
            EXPECT_LT(lastCmos, lastSmbus) << p.cls << " item " << p.item;
        }
        // The read-back is expected to be the list value at the set index, not the raw code, so
        // ReadItemValue must map the written code back through the item's list.
        const int value = m.Board().ItemList(p.item).values[static_cast<std::size_t>(p.index)];
        EXPECT_EQ(m.Board().ReadItemValue(p.item), value) << p.cls << " item " << p.item;
        EXPECT_EQ(m.Board().ItemCurrentIndex(p.item), p.index) << p.cls << " item " << p.item;
    }
}

// Items 1, 3 and 4 are Super I/O level items. The level either equals the option or sits one above
// it, by class: QB5136 option 250 stands at level 250, QB5116 option 0 at level 1 and option 507
// at 508.
TEST(DigitalPwmItems, LevelItemsProgramTheSuperIoLevel)
{
    struct Probe {
        const char* cls;
        int item;
        int index;
        int level;
        int setting;
    };
    const std::vector<Probe> probes = {
        {"QB5136", 1, 250, 250, -1}, {"QB5136", 3, 100, 100, 7}, {"QB5136", 4, 201, 201, 4},
        {"QB5116", 1, 0, 1, -1},     {"QB5116", 1, 507, 508, -1}, {"QB5116", 3, 0, 0, 7},
        {"QB5114", 1, 206, 207, -1}, {"QB5114", 3, 180, 180, 7},  {"QB5112", 1, 199, 200, -1},
        {"QB5112", 4, 150, 150, 4},
    };
    for (const Probe& p : probes) {
        PwmMachine m(p.cls);
        // Item 1 uses channel 0, item 3 uses channel 1, and any other item (4 here) uses channel
        // 2.
        const int channel = p.item == 1 ? 0 : p.item == 3 ? 1 : 2;
        m.Board().SetItem(p.item, p.index);
        EXPECT_EQ(m.parts.superIo->VoltageLevel(channel), p.level) << p.cls << " item " << p.item;
        if (p.setting >= 0) {
            // Level items record the option index itself; item 1 records nothing in these probes.
            EXPECT_EQ(m.Setting(p.setting), p.index) << p.cls << " item " << p.item;
        }
        EXPECT_TRUE(m.CmosValid(MaskOf(m.Board()))) << p.cls;
        EXPECT_EQ(m.Board().ItemCurrentIndex(p.item), p.index) << p.cls << " item " << p.item;
    }
    // The start-up step is the option the machine powers on at: QB5136's
    // default 1.097 V at level 200 is option 200; QB5114's, where option n is
    // level n + 1, is option 200 at level 201.
    EXPECT_EQ(PwmMachine("QB5136").Board().Item1Step(), 200);
    EXPECT_EQ(PwmMachine("QB5114").Board().Item1Step(), 200);
}

// Once an item has been read at a listed level, moving the chip to a level with no option must not
// change the value read. QB5114 item 1 drops to level 0, and QB5136 item 3 goes above its last
// level.
TEST(DigitalPwmItems, LevelsOutsideTheListKeepTheLastValue)
{
    PwmMachine m("QB5114");
    m.Board().SetItem(1, 10);
    const int value = m.Board().ItemList(1).values[10];
    EXPECT_EQ(m.Board().ReadItem1Value(), value);
    // Register 0xF0 holds channel 0's level divided by two. Zeroing it and then 0xF3, which holds
    // the low bits, puts the level at exactly 0, as the next check confirms.
    m.parts.superIo->SetConfigRegister(0x0B, 0xF0, 0);  // level 0 (or 1): no option for 0
    m.parts.superIo->SetConfigRegister(0x0B, 0xF3, 0);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(0), 0);
    EXPECT_EQ(m.Board().ReadItem1Value(), value);

    PwmMachine ref("QB5136");
    ref.Board().SetItem(3, 300);
    EXPECT_EQ(ref.Board().ReadItem3Value(), ref.Board().ItemList(3).values[300]);
    // 0xFF in 0xF1 puts channel 1 at 510 or 511 depending on its low bit in 0xF3, which is left
    // alone; hence a lower bound rather than an exact level.
    ref.parts.superIo->SetConfigRegister(0x0B, 0xF1, 0xFF);  // level 510 or 511
    EXPECT_GE(ref.parts.superIo->VoltageLevel(1), 508);
    EXPECT_EQ(ref.Board().ReadItem3Value(), ref.Board().ItemList(3).values[300]);
}

// Targets are in 10 µV units (125000 is 1.25 V). Setting item 0 must write the same code to every
// PWM register 0x09 through 0x10, eight writes, and store the option index in setting 0. Example:
// QB5136 at 1.25 V, 50 mV above its 1.2 V VID, writes 136.
TEST(DigitalPwmItems, VcoreOffsetFromTheVid)
{
    struct Case {
        const char* cls;
        int target;
        std::uint8_t code;
    };
    const std::vector<Case> cases = {
        {"QB5136", 125000, 136}, {"QB5136", 120000, 0},   {"QB5136", 110000, 16},
        {"QB5136", 209375, 0x00}, {"QB5116", 125000, 136}, {"QB5112", 199375, 0xFF},
    };
    for (const Case& c : cases) {
        PwmMachine m(c.cls);
        // IndexOfValue finds the option holding the target, so the cases list voltages rather than
        // indices.
        const int index = m.Board().ItemList(0).IndexOfValue(c.target);
        m.Board().SetItem(0, index);
        std::vector<std::pair<std::uint8_t, std::uint8_t>> expected;
        for (std::uint8_t reg = 0x09; reg <= 0x10; ++reg) expected.emplace_back(reg, c.code);
        EXPECT_EQ(m.parts.pwm->Writes(), expected) << c.cls << " " << c.target;
        EXPECT_EQ(m.Setting(0), index) << c.cls;
        EXPECT_TRUE(m.CmosValid(MaskOf(m.Board())));
        // The PWM controller is written before the BIOS setting.
        const auto& requests = m.Trace().Requests();
        // firstCmos starts at requests.size() as a not-yet-seen marker, so only the first CMOS
        // write is kept.
        std::size_t firstCmos = requests.size();
        std::size_t lastSmbus = 0;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].kind != sim::RequestKind::PortWrite) continue;
            if (requests[i].address >= 0x70 && requests[i].address <= 0x73 && firstCmos == requests.size()) firstCmos = i;
            if (requests[i].address >= 0x400 && requests[i].address <= 0x41F) lastSmbus = i;
        }
        // This is the reverse of the code-item order above: every SMBus write must come before any
        // CMOS write.
        EXPECT_LT(lastSmbus, firstCmos) << c.cls;
        // Code 0 is written both for 1.2 V and for 2.09375 V on QB5136, so a read of code 0 is
        // checked only in the 1.2 V case.
        if (c.code != 0 || c.target == 120000) {
            EXPECT_EQ(m.Board().ReadItem0Value(), c.target) << c.cls;
        }
    }
}

// For every class and for items 0 to 10, indices -1, Count and Count + 100 must cause no port
// request at all. The trace is cleared before each call, so only that SetItem is counted.
TEST(DigitalPwmItems, IndicesOutsideTheListChangeNothing)
{
    for (const char* cls : pwm_test::kClasses) {
        PwmMachine m(cls);
        for (int item : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
            const int count = m.Board().ItemList(item).Count();
            for (int index : {-1, count, count + 100}) {
                m.Trace().Clear();
                m.Board().SetItem(item, index);
                EXPECT_EQ(m.Trace().Total(), 0u) << cls << " item " << item << " option " << index;
            }
        }
    }
}

TEST(DigitalPwmItems, RecommendedWindowsAtTheirEdges)
{
    struct Window {
        const char* cls;
        int kind;
        int firstAccepted;
        int lastAccepted;
    };
    const std::vector<Window> windows = {
        {"QB5136", 1, 0, 89},   {"QB5136", 3, 13, 42},   {"QB5136", 6, 58, 70},  {"QB5136", 9, 58, 70},
        {"QB5114", 1, 0, 88},   {"QB5114", 5, 8, 27},   {"QB5113", 1, 0, 88},   {"QB5113", 2, 7, 21},
        {"QB5113", 4, 8, 24},   {"QB5113", 5, 8, 27},   {"QB5116", 3, 11, 40},  {"QB5112", 3, 11, 40},
    };
    for (const Window& w : windows) {
        PwmMachine m(w.cls);
        // Kinds 1 to 5 select items 0 to 4, and any higher kind selects item 7. For example, kind
        // 9 on QB5136 checks item 7's window 58–70.
        const int item = w.kind <= 5 ? w.kind - 1 : 7;
        const int count = m.Board().ItemList(item).Count();
        // Every option is checked: inside [firstAccepted, lastAccepted] counts as recommended, and
        // everything else as not recommended.
        for (int index = 0; index < count; ++index) {
            const bool accepted = index >= w.firstAccepted && index <= w.lastAccepted;
            EXPECT_EQ(m.Board().IsNotRecommended(index, w.kind), !accepted) << w.cls << " kind " << w.kind << " option " << index;
        }
        // An index equal to Count, past the list, and the unmatched kind 18 both give false.
        EXPECT_FALSE(m.Board().IsNotRecommended(count, w.kind));
        EXPECT_FALSE(m.Board().IsNotRecommended(0, 18));
    }
    PwmMachine m("QB5136");
    const intel_pwm::OptionList& dram = m.Board().ItemList(4);
    // Kind 5 is item 4: on QB5136, 1.8 V is flagged and 1.5 V is not.
    EXPECT_TRUE(m.Board().IsNotRecommended(dram.IndexOfValue(180000), 5));
    EXPECT_FALSE(m.Board().IsNotRecommended(dram.IndexOfValue(150000), 5));
}

// QB5114's item 4, every option: 0.900 V to 1.425 V in 75 mV steps on codes
// 0x48 down to 0x41, then 1.500 V to 2.400 V in 15 mV steps on codes 0x00 up
// to 0x3C. Each option is written as its code and read back as its value.
TEST(DigitalPwmItems, QB5114Item4BothRuns)
{
    PwmMachine m("QB5114");
    const intel_pwm::OptionList& list = m.Board().ItemList(4);
    ASSERT_EQ(list.Count(), 69);
    for (int n = 0; n < 69; ++n) {
        // Worked: n = 7 gives 90000 + 52500 = 142500 (1.425 V) on code 0x41; n = 8 gives 150000 on
        // 0x00; n = 68 gives 150000 + 90000 = 240000 on 0x3C.
        const int value = n < 8 ? 90000 + 7500 * n : 150000 + 1500 * (n - 8);
        const auto code = static_cast<std::uint8_t>(n < 8 ? 0x48 - n : n - 8);
        EXPECT_EQ(list.values[static_cast<std::size_t>(n)], value) << "option " << n;
        m.Board().SetItem(4, n);
        // Checked before back(), which on an empty log would be undefined.
        ASSERT_FALSE(m.Smbus(0x6A).Writes().empty());
        EXPECT_EQ(m.Smbus(0x6A).Writes().back(), std::make_pair(std::uint8_t{3}, code)) << "option " << n;
        EXPECT_EQ(m.Board().ReadItemValue(4), value) << "option " << n;
    }
}

// A code planted straight into the DAC register, outside both runs, reads back as a fixed value.
// QB5114 item 4 reads 90000 (option 0) both for 0x3D, just past 0x3C, and for 0x49, just above
// 0x48.
TEST(DigitalPwmItems, ReadBacksOfCodesOutsideTheListsAndFailedReads)
{
    struct Case {
        const char* cls;
        int item;
        std::uint8_t dac;
        std::uint8_t reg;
        std::uint8_t stored;
        int value;
    };
    const std::vector<Case> cases = {
        {"QB5136", 9, 0x20, 2, 61, 5000},   {"QB5136", 2, 0x20, 1, 0x40, 20000},
        {"QB5116", 2, 0x68, 3, 0x40, 100000}, {"QB5116", 2, 0x68, 3, 0x51, 100000},
        {"QB5114", 4, 0x6A, 3, 0x3D, 90000},  {"QB5114", 4, 0x6A, 3, 0x49, 90000},
        {"QB5113", 1, 0x6A, 1, 0x41, 107500}, {"QB5113", 1, 0x6A, 1, 0x3C, 205000},
        {"QB5113", 1, 0x6A, 1, 0x3F, 55000},
    };
    for (const Case& c : cases) {
        PwmMachine m(c.cls);
        // Reg sets the stored byte directly, bypassing SetItem, so the board has no remembered
        // option to fall back on.
        m.Smbus(c.dac).Reg(c.reg) = c.stored;
        EXPECT_EQ(m.Board().ReadItemValue(c.item), c.value) << c.cls << " item " << c.item << " code " << int(c.stored);
    }
    // A DAC that does not answer reads as code 0.
    struct Silent {
        const char* cls;
        std::uint8_t dac;
        std::vector<std::pair<int, int>> itemValues;
    };
    const std::vector<Silent> silent = {
        {"QB5136", 0x20, {{2, 180000}, {9, 75000}, {10, 75000}}},
        {"QB5114", 0x6A, {{4, 150000}, {7, 75000}}},
        {"QB5113", 0x6A, {{1, 115000}, {4, 150000}}},
        {"QB5113", 0x60, {{3, 105000}}},
    };
    for (const Silent& s : silent) {
        PwmMachine m(s.cls);
        // Once the DAC is detached, its reads fail and each item reads as for code 0. For example,
        // QB5114 item 4 gives 150000, the same value option 8 has on code 0x00.
        m.Machine().Smbus().Detach(s.dac);
        for (const auto& [item, value] : s.itemValues)
            EXPECT_EQ(m.Board().ReadItemValue(item), value) << s.cls << " item " << item;
    }
}

// Text precision differs by class: five decimals on QB5136 and QB5114, four on QB5116 and QB5112.
// On QB5136, setting strap 5 to 0x00 moves item 0's text from 1.25000 V to 1.35000 V with PWM
// register 0x09 unchanged.
TEST(DigitalPwmItems, CurrentTexts)
{
    PwmMachine ref("QB5136");
    ref.parts.pwm->Reg(0x09) = 136;  // +50 mV on 1.2 V
    EXPECT_EQ(ref.Board().GetItem0CurrentText(), "1.25000 V");
    ref.parts.superIo->SetStrap(5, 0x00);
    EXPECT_EQ(ref.Board().GetItem0CurrentText(), "1.35000 V");
    EXPECT_EQ(ref.Board().GetItem7CurrentText(), "0.750 V");
    EXPECT_EQ(ref.Board().GetItem7CurrentIndex(), 64);
    EXPECT_EQ(ref.Board().GetItem2CurrentText(), "1.800 V");

    for (const char* cls : {"QB5116", "QB5112"}) {
        PwmMachine m(cls);
        m.parts.pwm->Reg(0x09) = 136;
        m.parts.superIo->SetStrap(5, 0x00);
        EXPECT_EQ(m.Board().GetItem0CurrentText(), "1.2500 V") << cls;
    }
    PwmMachine p55("QB5114");
    p55.parts.superIo->SetStrap(5, 0x00);
    EXPECT_EQ(p55.Board().GetItem0CurrentText(), "1.20000 V");

    // QB5113: +0.2 V on the shown values of items 1, 3 and 4 while their GPIO port 5 pin reads 1.
    PwmMachine m("QB5113");
    m.parts.superIo->SetStrap(5, 0x08);
    EXPECT_EQ(m.Board().GetItem1CurrentText(), "1.150 V");
    EXPECT_EQ(m.Board().GetItem3CurrentText(), "1.050 V");
    EXPECT_EQ(m.Board().GetItem4CurrentText(), "1.500 V");
    // With the low bits 0x07 added, the shown texts rise by 0.2 V, yet ReadItem1Value stays 115000
    // and the index stays 8: the shift is in the text only.
    m.parts.superIo->SetStrap(5, 0x08 | 0x07);
    EXPECT_EQ(m.Board().GetItem1CurrentText(), "1.350 V");
    EXPECT_EQ(m.Board().GetItem3CurrentText(), "1.250 V");
    EXPECT_EQ(m.Board().GetItem4CurrentText(), "1.700 V");
    EXPECT_EQ(m.Board().ReadItem1Value(), 115000);
    EXPECT_EQ(m.Board().GetItem1CurrentIndex(), 8);
}

// Without the setup table, no CMOS data byte is written and IsOCWispSwitchReady is false, yet each
// SetItem still reaches its chip. Item 0 makes eight PWM writes, items 2 and 10 write DAC 0x20,
// item 7 writes 0x2A, and items 3 and 4 land as Super I/O levels equal to their options.
TEST(DigitalPwmItems, WithoutTheBiosTableOnlyTheChipsAreWritten)
{
    PwmMachine m("QB5136", "", chip_test::WithoutSetupTable());
    ASSERT_FALSE(m.Board().IsBiosSetupMapFound());
    EXPECT_FALSE(m.Board().IsOCWispSwitchReady());
    m.Board().SetItem0(10);
    m.Board().SetItem2(5);
    m.Board().SetItem3(150);
    m.Board().SetItem4(210);
    m.Board().SetItem7(60);
    m.Board().SetItem10(70);
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty());
    EXPECT_EQ(m.parts.pwm->Writes().size(), 8u);
    EXPECT_EQ(m.Smbus(0x20).Writes(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{1, 77}, {3, 70}}));
    EXPECT_EQ(m.Smbus(0x2A).Writes(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{1, 4}}));
    EXPECT_EQ(m.parts.superIo->VoltageLevel(1), 150);
    EXPECT_EQ(m.parts.superIo->VoltageLevel(2), 210);
}
