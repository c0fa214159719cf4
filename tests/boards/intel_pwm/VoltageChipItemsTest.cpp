/*
 * Tests the eleven voltage items of the digital-PWM boards on each board class in
 * chip_test::kClasses, with a fresh PwmMachine per case so chip registers, BIOS settings and the
 * request trace start clean. Items are reached through kOps, a table of member-function pointers
 * indexed by item number, so one data row drives maxIndex, optionText, set, read, currentIndex and
 * currentText alike. The checks cover option lists and defaults, the SMBus byte each option writes
 * and its order against the CMOS setting, read-backs of stored codes, offsets from board straps
 * and the controller's VID, and the recommended windows. Trace counts prove when a call touched no
 * hardware.
 */
#include "../ItemRows.h"
#include "VoltageChipFixture.h"

using chip_test::PwmMachine;

namespace {

using boards_test::ItemOps;
// Indexed by item number 0 to 10; each entry bundles that item's board methods as member pointers,
// called as (board.*ops.member)(...).
const auto& kOps = boards_test::kItemOps;

// Items 0-6 have default-index operations; items 7-10 take theirs by label (17-20).
int DefaultIndex(Mainboard& board, int item)
{
    // A static table of the seven per-item default getters, built once; item must lie in 0 to 10,
    // since nothing here checks the range.
    static int (Mainboard::*const kDefaults[7])() = {
        &Mainboard::GetItem0DefaultIndex, &Mainboard::GetItem1DefaultIndex, &Mainboard::GetItem2DefaultIndex,
        &Mainboard::GetItem3DefaultIndex, &Mainboard::GetItem4DefaultIndex, &Mainboard::GetItem5DefaultIndex,
        &Mainboard::GetItem6DefaultIndex};
    // Example: item 3 calls GetItem3DefaultIndex, while item 8 asks GetDefaultIndexByLabel(18).
    return item < 7 ? (board.*kDefaults[item])() : board.GetDefaultIndexByLabel(10 + item);
}

bool IsCmosWrite(const sim::Request& r)
{
    // Port writes to 0x70-0x73, the CMOS index and data ports, stand for the BIOS setting in the
    // order checks.
    return r.kind == sim::RequestKind::PortWrite && r.address >= 0x70 && r.address <= 0x73;
}
bool IsSmbusWrite(const sim::Request& r)
{
    // Port writes in 0x400-0x41F count as SMBus traffic to the voltage chips in the order checks.
    return r.kind == sim::RequestKind::PortWrite && r.address >= 0x400 && r.address <= 0x41F;
}

// Whether every request that first picks out comes before every one that then picks out.
bool AllBefore(const std::vector<sim::Request>& requests, bool (*first)(const sim::Request&),
               bool (*then)(const sim::Request&))
{
    // Index of the last request that first accepts; it stays 0 when none does.
    std::size_t lastFirst = 0;
    // requests.size() marks that no request has matched then yet, so any real index compares below
    // it.
    std::size_t firstThen = requests.size();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (first(requests[i])) lastFirst = i;
        // The sentinel test keeps only the earliest match of then.
        if (then(requests[i]) && firstThen == requests.size()) firstThen = i;
    }
    // Example: CMOS writes at 0 and 1 with an SMBus write at 2 give 1 < 2, true; an empty trace
    // gives 0 < 0, false.
    return lastFirst < firstThen;
}

}  // namespace

TEST(VoltageChipItems, OptionLists)
{
    // One row per item and board class; texts pairs an option index with its expected text, and
    // indices below 0 or past the list are expected to give an empty string.
    struct Shape {
        const char* cls;  // nullptr: all three boards
        int item;
        int maxIndex;
        int defaultIndex;
        std::vector<std::pair<int, const char*>> texts;
    };
    // Item 0 steps 0.00625 V from 0.9 V: index 88 is 0.9 + 88 × 0.00625 = 1.45 V and 192 is 2.1 V.
    // Items 5 and 6 hold a single empty option.
    const std::vector<Shape> shapes = {
        {nullptr, 0, 192, 48, {{0, "0.90000 V"}, {88, "1.45000 V"}, {192, "2.10000 V"}, {193, ""}, {-1, ""}}},
        {"QB5109", 1, 68, 8, {{0, "0.526 V"}, {7, "1.051 V"}, {8, "1.126 V"}, {68, "2.026 V"}, {69, ""}}},
        {"QB5111", 1, 68, 8, {{0, "0.526 V"}, {8, "1.126 V"}, {68, "2.026 V"}}},
        {"QB5110", 1, 68, 8, {{0, "0.550 V"}, {8, "1.150 V"}, {68, "2.050 V"}, {-1, ""}}},
        {nullptr, 2, 78, 18, {{0, "0.200 V"}, {1, "0.600 V"}, {2, "1.000 V"}, {17, "1.750 V"}, {18, "1.800 V"},
                              {77, "2.390 V"}, {78, "2.400 V"}, {79, ""}}},
        {"QB5109", 3, 68, 8, {{0, "0.464 V"}, {8, "1.064 V"}, {68, "1.964 V"}}},
        {"QB5111", 3, 68, 8, {{0, "0.464 V"}, {8, "1.064 V"}, {68, "1.964 V"}}},
        {"QB5110", 3, 68, 8, {{0, "0.450 V"}, {8, "1.050 V"}, {68, "1.950 V"}}},
        {"QB5109", 4, 68, 8, {{0, "0.930 V"}, {8, "1.530 V"}, {68, "2.430 V"}}},
        {"QB5111", 4, 68, 8, {{0, "0.930 V"}, {8, "1.530 V"}, {68, "2.430 V"}}},
        {"QB5110", 4, 68, 8, {{0, "0.900 V"}, {8, "1.500 V"}, {68, "2.400 V"}}},
        {nullptr, 5, 0, 0, {{0, ""}, {1, ""}}},
        {nullptr, 6, 0, 0, {{0, ""}}},
    };
    for (const Shape& s : shapes) {
        for (const char* cls : chip_test::kClasses) {
            // Rows naming a class run only on that board; rows with nullptr run on every class.
            if (s.cls && std::string(s.cls) != cls) continue;
            PwmMachine m(cls);
            Mainboard& board = m.Board();
            const ItemOps& ops = kOps[s.item];
            EXPECT_EQ((board.*ops.maxIndex)(), s.maxIndex) << cls << " item " << s.item;
            EXPECT_EQ(DefaultIndex(board, s.item), s.defaultIndex) << cls << " item " << s.item;
            for (const auto& [index, text] : s.texts)
                EXPECT_EQ((board.*ops.optionText)(index), text) << cls << " item " << s.item << " option " << index;
        }
    }
    // Items 7 to 10 share one list and one default; the label is not looked at.
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        // The shared list is not evenly spaced: indices 4 to 63 climb 0.295 V in 59 steps of 0.005
        // V, and 64 to 80 climb 0.4 V in 16 steps of 0.025 V.
        const std::vector<std::pair<int, const char*>> texts = {
            {0, "0.050 V"}, {3, "0.350 V"}, {4, "0.450 V"}, {63, "0.745 V"}, {64, "0.750 V"},
            {65, "0.775 V"}, {80, "1.150 V"}, {81, ""},     {-1, ""}};
        Mainboard& board = m.Board();
        for (int item = 7; item <= 10; ++item) {
            const ItemOps& ops = kOps[item];
            EXPECT_EQ((board.*ops.maxIndex)(), 80) << cls;
            for (const auto& [index, text] : texts)
                EXPECT_EQ((board.*ops.optionText)(index), text) << cls << " item " << item;
        }
        // Every label, even 0, gives index 64, the 0.750 V option of the shared list.
        for (int label : {17, 20, 0}) EXPECT_EQ(m.Board().GetDefaultIndexByLabel(label), 64) << cls;
        // Item 2 offers indices 0 to 78 but its code table has 78 entries, so index 78 has none;
        // the next test relies on that.
        EXPECT_EQ(m.Board().ItemList(2).codes.size(), 78u) << cls << ": option 78 has no code";
        // Items 5 and 6 are stubs that touch no hardware; so is the BIOS value lookup.
        m.Trace().Clear();
        m.Board().SetItem5(0);
        m.Board().SetItem6(3);
        EXPECT_EQ(m.Board().GetItem5CurrentText(), "");
        EXPECT_EQ(m.Board().GetItem6CurrentIndex(), 0);
        EXPECT_EQ(m.Board().ReadItem5Value(), 0);
        EXPECT_EQ(m.Board().GetItem6DefaultIndex(), 0);
        EXPECT_EQ(m.Board().GetIndexOfBiosValue(59, 0x10), 0);
        EXPECT_EQ(m.Trace().Total(), 0u) << cls;
    }
}

TEST(VoltageChipItems, WritesGoToTheirChipAfterTheBiosSetting)
{
    // chip is the SMBus address and reg the register that must receive code; setting is the BIOS
    // setting slot expected to hold the index.
    struct Probe {
        int item;
        int index;
        std::uint8_t chip;
        std::uint8_t reg;
        std::uint8_t code;
        int setting;  // -1: none
    };
    // For item 1 the codes count away from the default index 8: index 68 writes 0x3C (60 above),
    // index 7 writes 0x41 (one below, with 0x40 set) and index 0 writes 0x48.
    const std::vector<Probe> probes = {
        {1, 0, 0x6A, 1, 0x48, -1},  {1, 7, 0x6A, 1, 0x41, -1},  {1, 8, 0x6A, 1, 0x00, -1},
        {1, 68, 0x6A, 1, 0x3C, -1}, {2, 0, 0x60, 1, 0xC4, 8},   {2, 17, 0x60, 1, 0x41, 8},
        {2, 18, 0x60, 1, 0x00, 8},  {2, 77, 0x60, 1, 0x3B, 8},  {3, 20, 0x60, 2, 12, 7},
        {4, 9, 0x6A, 2, 1, 4},      {4, 0, 0x6A, 2, 0x48, 4},   {7, 0, 0x66, 1, 0x87, 9},
        {8, 80, 0x66, 2, 80, 10},   {9, 64, 0x68, 1, 0x00, 11}, {10, 4, 0x68, 2, 60, 12},
    };
    for (const char* cls : chip_test::kClasses) {
        for (const Probe& p : probes) {
            // A new machine per probe keeps Writes() down to the single write this set makes.
            PwmMachine m(cls);
            Mainboard& board = m.Board();
            // Slots 4, 7, 8 and 9 are snapshotted so probes without a setting can prove they left
            // them alone.
            const std::vector<int> settings = {m.Setting(4), m.Setting(7), m.Setting(8), m.Setting(9)};
            (board.*kOps[p.item].set)(p.index);
            const std::string what = std::string(cls) + " item " + std::to_string(p.item) + " option " +
                                     std::to_string(p.index);
            EXPECT_EQ(m.Smbus(p.chip).Writes(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{p.reg, p.code}}))
                << what;
            if (p.setting >= 0) {
                EXPECT_EQ(m.Setting(p.setting), p.index) << what << ": the index is recorded, not the code";
                // AllBefore must find the last CMOS request earlier than the first SMBus one, so
                // the setting is stored before the chip changes.
                EXPECT_TRUE(AllBefore(m.Trace().Requests(), IsCmosWrite, IsSmbusWrite)) << what << ": the BIOS setting first";
            } else {
                EXPECT_EQ((std::vector<int>{m.Setting(4), m.Setting(7), m.Setting(8), m.Setting(9)}), settings) << what;
                EXPECT_TRUE(m.parts.cmos->DataWrites().empty()) << what;
            }
            // Reading the index back from the chip must return the one just set.
            EXPECT_EQ((board.*kOps[p.item].currentIndex)(), p.index) << what;
        }
    }
}

TEST(VoltageChipItems, OptionsWithoutACodeAndIndicesOutsideTheListsWriteNothing)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        Mainboard& board = m.Board();
        // Item 2's top option (2.400 V) is offered and judged, but has no code to write.
        m.Board().SetItem2(78);
        EXPECT_EQ(m.Trace().Total(), 0u) << cls;
        EXPECT_TRUE(m.Board().IsNotRecommended(78, 3)) << cls;
        for (int item = 0; item <= 10; ++item) {
            // count is one past the last index; -1, count and count + 1000 all fall outside, even
            // for items 5 and 6 where count is 1.
            const int count = (board.*kOps[item].maxIndex)() + 1;
            for (int index : {-1, count, count + 1000}) {
                (board.*kOps[item].set)(index);
                EXPECT_EQ(m.Trace().Total(), 0u) << cls << " item " << item << " option " << index;
            }
        }
    }
}

TEST(VoltageChipItems, WithoutTheBiosTableOnlyTheChipsAreWritten)
{
    for (const char* cls : chip_test::kClasses) {
        // WithoutSetupTable builds a machine on which the board finds no BIOS setup map, so
        // setting items must skip the CMOS side.
        PwmMachine m(cls, "", chip_test::WithoutSetupTable());
        EXPECT_FALSE(m.Board().IsBiosSetupMapFound()) << cls;
        m.Board().SetItem9(64);
        m.Board().SetItem2(5);
        m.Board().SetItem0(10);
        m.Board().SetBaseClock(140);
        EXPECT_TRUE(m.parts.cmos->DataWrites().empty()) << cls;
        EXPECT_EQ(m.Smbus(0x68).Writes().size(), 1u) << cls;
        EXPECT_EQ(m.Smbus(0x60).Writes().size(), 1u) << cls;
        // The eight writes come from SetItem0, one per controller register 0x09 to 0x10, as
        // VcoreOffsetFromTheControllersVid also expects.
        EXPECT_EQ(m.parts.pwm->Writes().size(), 8u) << cls;
        // The base clock still reads back as set, with no CMOS copy made.
        EXPECT_EQ(m.Board().GetBaseClock(), 140) << cls;
    }
}

TEST(VoltageChipItems, ReadBacks)
{
    // stored is the raw byte placed in the chip register; value is what read() returns in units of
    // 0.00001 V (52600 is 0.526 V), and index and text are the matching option.
    struct Case {
        const char* cls;
        int item;
        std::uint8_t chip;
        std::uint8_t reg;
        std::uint8_t stored;
        int value;
        int index;
        const char* text;
    };
    // Code 0x40 reads like 0x48, both as index 0 on QB5109 item 1; the same code reads differently
    // by board, as 0x41 is 1.075 V on QB5110.
    const std::vector<Case> cases = {
        {"QB5109", 1, 0x6A, 1, 0x48, 52600, 0, "0.526 V"},   {"QB5109", 1, 0x6A, 1, 0x00, 112600, 8, "1.126 V"},
        {"QB5109", 1, 0x6A, 1, 0x3C, 202600, 68, "2.026 V"}, {"QB5109", 1, 0x6A, 1, 0x40, 52600, 0, "0.526 V"},
        {"QB5110", 1, 0x6A, 1, 0x41, 107500, 7, "1.075 V"},  {"QB5110", 4, 0x6A, 2, 0x3D, 90000, 0, "0.900 V"},
        {"QB5111", 3, 0x60, 2, 0x01, 107900, 9, "1.079 V"},  {"QB5109", 2, 0x60, 1, 0xC4, 20000, 0, "0.200 V"},
        {"QB5110", 2, 0x60, 1, 0x3C, 20000, 0, "0.200 V"},   {"QB5111", 2, 0x60, 1, 0x3B, 239000, 77, "2.390 V"},
        {"QB5109", 7, 0x66, 1, 0x40, 75000, 64, "0.750 V"},  {"QB5110", 8, 0x66, 2, 0x3D, 5000, 0, "0.050 V"},
        {"QB5111", 9, 0x68, 1, 0x84, 35000, 3, "0.350 V"},   {"QB5109", 10, 0x68, 2, 0x50, 115000, 80, "1.150 V"},
    };
    for (const Case& c : cases) {
        PwmMachine m(c.cls);
        Mainboard& board = m.Board();
        // Reg() writes straight into the simulated chip, so the board reads this byte back over
        // SMBus.
        m.Smbus(c.chip).Reg(c.reg) = c.stored;
        const ItemOps& ops = kOps[c.item];
        const std::string what = std::string(c.cls) + " item " + std::to_string(c.item);
        EXPECT_EQ((board.*ops.read)(), c.value) << what << " code " << int(c.stored);
        EXPECT_EQ((board.*ops.currentIndex)(), c.index) << what;
        EXPECT_EQ((board.*ops.currentText)(), c.text) << what;
    }
    // A chip that does not answer reads as code 0.
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        // With all four addresses detached every read fails, and the expectations match code 0:
        // item 1 at its default 8, item 2 at 18, item 10 at 0.750 V (75000).
        for (std::uint8_t chip : {0x60, 0x66, 0x68, 0x6A}) m.Machine().Smbus().Detach(chip);
        EXPECT_EQ(m.Board().GetItem1CurrentIndex(), 8) << cls;
        EXPECT_EQ(m.Board().GetItem2CurrentIndex(), 18) << cls;
        EXPECT_EQ(m.Board().ReadItem10Value(), 75000) << cls;
    }
}

TEST(VoltageChipItems, DisplayedValuesAddTheBoardsInputs)
{
    // port and bit name the strap input that shifts the item's displayed value; plain and shifted
    // are the texts before and after setting that bit.
    struct Input {
        const char* cls;
        int item;
        int port;
        int bit;
        const char* plain;
        const char* shifted;
    };
    // The profiles hold every input at its plain level (port 5 = 0x08, port 7 = 0x04 on QB5110).
    const std::vector<Input> inputs = {
        {"QB5109", 1, 5, 1, "1.126 V", "1.226 V"}, {"QB5109", 3, 5, 0, "1.064 V", "1.264 V"},
        {"QB5109", 4, 5, 2, "1.530 V", "1.730 V"}, {"QB5110", 1, 5, 7, "1.150 V", "1.350 V"},
        {"QB5110", 3, 5, 6, "1.050 V", "1.250 V"}, {"QB5110", 4, 7, 1, "1.500 V", "1.700 V"},
        {"QB5111", 1, 5, 7, "1.126 V", "1.326 V"}, {"QB5111", 3, 5, 6, "1.064 V", "1.264 V"},
        {"QB5111", 4, 7, 1, "1.530 V", "1.730 V"},
    };
    for (const Input& in : inputs) {
        PwmMachine m(in.cls);
        Mainboard& board = m.Board();
        const ItemOps& ops = kOps[in.item];
        const std::string what = std::string(in.cls) + " item " + std::to_string(in.item);
        EXPECT_EQ((board.*ops.currentText)(), in.plain) << what;
        // Rebuilds the profile's plain byte for the port and sets the item's bit, e.g. QB5110 item
        // 4 gives 0x04 | 0x02 = 0x06 on port 7; the shift is 0.1 V or 0.2 V by row.
        const std::uint8_t level = std::string(in.cls) == "QB5110" && in.port == 7 ? 0x04 : (in.port == 5 ? 0x08 : 0);
        m.parts.superIo->SetStrap(in.port, static_cast<std::uint8_t>(level | (1 << in.bit)));
        EXPECT_EQ((board.*ops.currentText)(), in.shifted) << what;
        // Only the text moves.
        EXPECT_EQ((board.*ops.currentIndex)(), 8) << what;
        // The option list keeps the unshifted text, so list and current text differ while the
        // input is set.
        EXPECT_EQ((board.*ops.optionText)(8), in.plain) << what;
    }
    // Vcore: +0.1 V on both texts while its input reads 0.
    struct VcoreInput {
        const char* cls;
        int port;
        std::uint8_t low;
    };
    // Clearing the port to 0x00 adds 0.1 V to option 0 (0.9 to 1.0 V) and to the current text (1.2
    // to 1.3 V), leaving index 48 and the kind-1 window as they were.
    for (const VcoreInput& v : {VcoreInput{"QB5109", 5, 0x00}, VcoreInput{"QB5110", 7, 0x00},
                                VcoreInput{"QB5111", 5, 0x00}}) {
        PwmMachine m(v.cls);
        EXPECT_EQ(m.Board().GetItem0OptionText(0), "0.90000 V") << v.cls;
        EXPECT_EQ(m.Board().GetItem0CurrentText(), "1.20000 V") << v.cls;
        m.parts.superIo->SetStrap(v.port, v.low);
        EXPECT_EQ(m.Board().GetItem0OptionText(0), "1.00000 V") << v.cls;
        EXPECT_EQ(m.Board().GetItem0CurrentText(), "1.30000 V") << v.cls;
        EXPECT_EQ(m.Board().GetItem0CurrentIndex(), 48) << v.cls;
        EXPECT_FALSE(m.Board().IsNotRecommended(88, 1)) << v.cls;
    }
    // The other board's input does nothing.
    PwmMachine m("QB5110");
    // QB5110 takes its Vcore input from port 7, so clearing port 5 there changes nothing.
    m.parts.superIo->SetStrap(5, 0x00);
    EXPECT_EQ(m.Board().GetItem0CurrentText(), "1.20000 V");
}

TEST(VoltageChipItems, VcoreOffsetFromTheControllersVid)
{
    // code is the byte expected in each controller register 0x09 to 0x10; present and presentIndex
    // are the value and index read back afterwards.
    struct Case {
        std::uint8_t vid;
        int index;
        std::uint8_t code;
        int present;
        int presentIndex;
    };
    // VID 0x1A is 1.45 V; 0x62 is 1.0 V, where 2.1 V lies beyond the offset range (no offset).
    const std::vector<Case> cases = {
        {0x1A, 96, 0x88, 150000, 96}, {0x1A, 80, 0x08, 140000, 80}, {0x1A, 88, 0x00, 145000, 88},
        {0x62, 192, 0x00, 100000, 16}, {0x00, 50, 0x00, 0, 0},
    };
    for (const char* cls : chip_test::kClasses) {
        for (const Case& c : cases) {
            PwmMachine m(cls);
            // Options step 0.00625 V, so with VID 1.45 V (index 88) index 96 is +0.05 V, code
            // 0x88, and index 80 is -0.05 V, code 0x08: 8 × 0.00625 = 0.05, with 0x80 marking the
            // raise. Index 88 itself needs 0x00.
            m.parts.pwm->SetVidCode(c.vid);
            m.Board().SetItem0(c.index);
            std::vector<std::pair<std::uint8_t, std::uint8_t>> expected;
            // All eight registers get the same offset code.
            for (std::uint8_t reg = 0x09; reg <= 0x10; ++reg) expected.emplace_back(reg, c.code);
            const std::string what = std::string(cls) + " VID " + std::to_string(c.vid) + " option " +
                                     std::to_string(c.index);
            EXPECT_EQ(m.parts.pwm->Writes(), expected) << what;
            EXPECT_EQ(m.Setting(0), c.index) << what;
            // Unlike the other items, the controller writes precede the CMOS setting here.
            EXPECT_TRUE(AllBefore(m.Trace().Requests(), IsSmbusWrite, IsCmosWrite)) << what << ": the controller first";
            EXPECT_EQ(m.Board().ReadItem0Value(), c.present) << what;
            EXPECT_EQ(m.Board().GetItem0CurrentIndex(), c.presentIndex) << what;
            // The default follows the present voltage rather than a fixed index.
            EXPECT_EQ(m.Board().GetItem0DefaultIndex(), c.presentIndex) << what;
        }
        // Below 0.9 V (VID 0.85 V, offset -0.1 V) there is no option: index 0.
        PwmMachine m(cls);
        m.parts.pwm->SetVidCode(0x7A);
        // 16 × 0.00625 = 0.1 V below VID 0.85 V gives 75000 (0.75 V), under the list's 0.9 V
        // floor.
        m.parts.pwm->Reg(0x09) = 16;
        EXPECT_EQ(m.Board().ReadItem0Value(), 75000) << cls;
        EXPECT_EQ(m.Board().GetItem0CurrentIndex(), 0) << cls;
        EXPECT_EQ(m.Board().GetVcoreCorrection(), 0) << cls;
        // A VID code out of the table reads 0: the text shows the offset alone.
        for (std::uint8_t vid : {0x01, 0xB3, 0xFF}) {
            m.parts.pwm->SetVidCode(vid);
            // 0x88 is +0.05 V, so with the VID read as 0 the text is 0.05000 V.
            m.parts.pwm->Reg(0x09) = 0x88;
            EXPECT_EQ(m.Board().GetItem0CurrentText(), "0.05000 V") << cls << " VID " << int(vid);
        }
    }
}

TEST(VoltageChipItems, RecommendedWindows)
{
    // kind is the second argument of IsNotRecommended and list the item whose option count bounds
    // the scan; several kinds share a list, and kind 106 judges item 4's list.
    struct Window {
        const char* cls;  // nullptr: all three boards
        int kind;
        int list;
        int firstAccepted;  // -1: every option accepted
        int lastAccepted;
    };
    const std::vector<Window> windows = {
        {nullptr, 1, 0, 0, 88},      {"QB5109", 2, 1, 8, 22},    {"QB5111", 2, 1, 8, 22},
        {"QB5110", 2, 1, 7, 21},     {nullptr, 3, 2, 13, 42},    {"QB5109", 4, 3, 8, 23},
        {"QB5111", 4, 3, 8, 23},     {"QB5110", 4, 3, 8, 24},    {"QB5109", 106, 4, 7, 25},
        {"QB5111", 106, 4, 7, 25},   {"QB5110", 106, 4, 8, 27},  {nullptr, 6, 7, 58, 70},
        {nullptr, 7, 8, 58, 70},     {nullptr, 8, 9, 58, 70},    {nullptr, 9, 10, 58, 70},
        {nullptr, 5, 4, -1, 0},      {nullptr, 18, 4, -1, 0},    {nullptr, 19, 4, -1, 0},
        {nullptr, 0, 0, -1, 0},      {nullptr, 10, 7, -1, 0},
    };
    for (const Window& w : windows) {
        for (const char* cls : chip_test::kClasses) {
            if (w.cls && std::string(w.cls) != cls) continue;
            PwmMachine m(cls);
            Mainboard& board = m.Board();
            const int count = (board.*kOps[w.list].maxIndex)() + 1;
            for (int index = 0; index < count; ++index) {
                // With firstAccepted -1 every option is accepted, so IsNotRecommended must return
                // false throughout.
                const bool accepted = w.firstAccepted < 0 || (index >= w.firstAccepted && index <= w.lastAccepted);
                EXPECT_EQ(m.Board().IsNotRecommended(index, w.kind), !accepted)
                    << cls << " kind " << w.kind << " option " << index;
            }
            // Index count lies just past the list and is never flagged.
            EXPECT_FALSE(m.Board().IsNotRecommended(count, w.kind)) << cls << " kind " << w.kind;
            // Judging options must read no hardware.
            EXPECT_EQ(m.Trace().Total(), 0u) << cls;
        }
    }
}
