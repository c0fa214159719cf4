// Each simulated BIOS is the reader of the program's CMOS writes: it counts
// its checksums as its board's mask says (or, without a mask, over the range
// of its setup items), keeps each setting where the program's writes expect
// it, and loads its defaults at a restart when a checksum is bad.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BoardMasks.h"
#include "BoardOnMachine.h"
#include "board/BoardBase.h"
#include "sim/cmos/CmosRtc.h"
#include "support/MachineVariants.h"
#include "support/TempFolder.h"

namespace {

using Mask = std::array<std::uint8_t, 256>;

sim::CmosImage ImageOf(const std::vector<std::uint8_t>& bytes)
{
    sim::CmosImage image{};
    for (std::size_t i = 0; i < image.size() && i < bytes.size(); ++i) image[i] = bytes[i];
    return image;
}

// Both checksums of image as a BIOS with mask counts them, stored at 0x2E/0x2F
// and 0x3E/0x3F: "" when both hold, else what does not.
std::string BadUnderMask(const sim::CmosImage& image, const Mask& mask)
{
    unsigned lower = 0;
    unsigned upper = 0;
    for (int i = 0x10; i <= 0x2D; ++i) lower += image[static_cast<std::size_t>(i)] & mask[static_cast<std::size_t>(i)];
    for (int i = 0x30; i <= 0xFF; ++i) upper += image[static_cast<std::size_t>(i)] & mask[static_cast<std::size_t>(i)];
    std::string bad;
    if ((lower & 0xFFFF) != static_cast<unsigned>(image[0x2E] << 8 | image[0x2F]))
        bad += "standard: stored " + std::to_string(image[0x2E] << 8 | image[0x2F]) + ", counted " +
               std::to_string(lower & 0xFFFF) + "; ";
    if ((upper & 0xFFFF) != static_cast<unsigned>(image[0x3E] << 8 | image[0x3F]))
        bad += "upper: stored " + std::to_string(image[0x3E] << 8 | image[0x3F]) + ", counted " +
               std::to_string(upper & 0xFFFF);
    return bad;
}

// The board's mask as its FillProfileMask leaves it; nothing for a board that fills none.
std::optional<Mask> BoardMask(Mainboard& board)
{
    board.FillProfileMask();
    const Mask mask = dynamic_cast<BoardBase&>(board).ProfileMask();
    for (std::uint8_t byte : mask)
        if (byte != 0) return mask;
    return std::nullopt;
}

bool HasItem(Mainboard& board, int item)
{
    std::uint8_t info[4] = {};
    board.GetBiosItemInfo(item, info);
    return info[3] != 0;
}

// The CMOS of the machine, judged by its BIOS and by the board's own mask.
void ExpectAccepted(boards_test::BoardOnMachine& m, const char* variant, const char* after)
{
    const sim::CmosImage image = ImageOf(boards_test::AllCmos(m.Machine()));
    sim::CmosRtc* cmos = sim::MachineCmos(m.Machine());
    ASSERT_NE(cmos, nullptr) << variant;
    EXPECT_TRUE(sim::JudgeCmos(image, cmos->Rule()).Valid())
        << variant << " " << after << ": " << sim::JudgeCmos(image, cmos->Rule()).Text() << " under "
        << cmos->Rule().name;
    if (const auto mask = BoardMask(m.Board())) {
        EXPECT_EQ(BadUnderMask(image, *mask), "") << variant << " " << after << " under the board's mask";
    }
}

// The bytes where two masks differ, as "index: got, typed"; "" when they agree.
std::string MaskDifference(const Mask& got, const Mask& typed)
{
    std::string text;
    char entry[64];
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == typed[i]) continue;
        std::snprintf(entry, sizeof entry, "0x%02zX: 0x%02X, typed 0x%02X; ", i, got[i], typed[i]);
        text += entry;
    }
    return text;
}

class EveryMachineBios : public ::testing::TestWithParam<const char*> {};

// The power-on CMOS of every machine checks out under its board's mask, and the
// simulated BIOS counts by that very mask: the reader and the writer of a
// profile agree on every byte.
TEST_P(EveryMachineBios, PowerOnCmosIsValidUnderTheBoardsMask)
{
    boards_test::BoardOnMachine m;
    m.Build(GetParam());
    ExpectAccepted(m, GetParam(), "at power-on");
    sim::CmosRtc* cmos = sim::MachineCmos(m.Machine());
    ASSERT_NE(cmos, nullptr);
    if (const auto mask = BoardMask(m.Board())) {
        EXPECT_EQ(cmos->Rule().mask, *mask) << GetParam();
    }
    EXPECT_EQ(cmos->Rule().upperIndex, 0x3E) << GetParam();
}

// Both readers of a board's mask hold the bytes typed for its board (class
// and version): the program's FillProfileMask and the simulated BIOS's rule.
// A board without a mask fills none, and its BIOS counts the typed range.
TEST_P(EveryMachineBios, ProgramAndBiosMasksAreTheTypedOnes)
{
    boards_test::BoardOnMachine m;
    m.Build(GetParam());
    auto* base = dynamic_cast<BoardBase*>(&m.Board());
    ASSERT_TRUE(base && base->ClassInfo()) << GetParam();
    const std::string boardClass = base->ClassInfo()->name;
    sim::CmosRtc* cmos = sim::MachineCmos(m.Machine());
    ASSERT_NE(cmos, nullptr) << GetParam();
    const std::optional<Mask> program = BoardMask(m.Board());
    const std::optional<Mask> typed = boards_test::TypedBoardMask(
        boardClass, m.Board().GetBoardVersion(), m.Machine().Property("Win32_BaseBoard.Version"));
    if (typed) {
        ASSERT_TRUE(program.has_value()) << GetParam() << " (" << boardClass << "): FillProfileMask fills no mask";
        EXPECT_EQ(MaskDifference(*program, *typed), "") << GetParam() << " (" << boardClass << "): the program's mask";
        EXPECT_EQ(MaskDifference(cmos->Rule().mask, *typed), "")
            << GetParam() << " (" << boardClass << "): the simulated BIOS's " << cmos->Rule().name;
        return;
    }
    EXPECT_FALSE(program.has_value()) << GetParam() << " (" << boardClass << "): a mask its board does not have";
    const std::optional<Mask> range = boards_test::TypedRangeMask(boardClass);
    ASSERT_TRUE(range.has_value()) << GetParam() << " (" << boardClass << "): neither a mask nor a range typed";
    EXPECT_EQ(MaskDifference(cmos->Rule().mask, *range), "")
        << GetParam() << " (" << boardClass << "): the simulated BIOS's " << cmos->Rule().name;
}

// The one-button switch turned on writes its items as the switch page does
// (the switch item with its checksum, then its settings: AMD 291, the AMD7s
// 221 and X58's 151 without): the BIOS keeps each where its checksums agree.
TEST_P(EveryMachineBios, SwitchItemsKeepTheCmosValid)
{
    struct Write {
        int item;
        int value;
        bool fix;
    };
    boards_test::BoardOnMachine m;
    m.Build(GetParam());
    Mainboard& board = m.Board();
    std::vector<Write> writes;
    if (HasItem(board, 278)) {
        writes = {{278, 1, true},   {291, 30, false}, {235, 221, true}, {231, 134, true}, {238, 62, true},
                  {236, 238, true}, {288, 0, true},   {287, 0, true},   {289, 1, true},   {290, 1, true}};
    } else if (HasItem(board, 206)) {
        writes = {{206, 1, true}, {221, 30, false}};
    } else if (HasItem(board, 39)) {
        writes = {{39, 0, true}};
        if (HasItem(board, 151)) writes.push_back({151, 1, false});
    } else {
        GTEST_SKIP() << "no switch item";
    }
    for (const Write& write : writes)
        ASSERT_EQ(board.SetBiosItem(write.item, write.value, write.fix), 1) << GetParam() << " item " << write.item;
    ExpectAccepted(m, GetParam(), "with the switch on");
}

// The DRAM timings the OC Wisp and memory-timing pages write without a
// checksum (items 13-23) lie where no checksum counts.
TEST_P(EveryMachineBios, TimingsWrittenWithoutChecksumKeepTheCmosValid)
{
    boards_test::BoardOnMachine m;
    m.Build(GetParam());
    Mainboard& board = m.Board();
    if (!HasItem(board, 13)) GTEST_SKIP() << "no Intel DRAM timing items";
    for (int item = 13; item <= 23; ++item) {
        if (!HasItem(board, item)) continue;
        const int value = board.GetBiosItem(item);
        ASSERT_EQ(board.SetBiosItem(item, value == 1 ? 2 : 1, false), 1) << GetParam() << " item " << item;
    }
    ExpectAccepted(m, GetParam(), "after the timings");
}

// At a restart the program records, the BIOS loads its defaults where either
// checksum is bad, the standard one (bytes 0x10-0x2D into 0x2E/0x2F) as the
// upper one, and says which in the machine's log; a good CMOS is kept.
TEST_P(EveryMachineBios, RestartLoadsDefaultsOnlyOnABadChecksum)
{
    const struct {
        const char* checksum;
        int first, last;  // the bytes it counts
        int stored;       // its low byte
    } checksums[] = {{"standard", 0x10, 0x2D, 0x2F}, {"upper", 0x40, 0xFF, 0x3F}};
    for (const auto& checksum : checksums) {
        SCOPED_TRACE(std::string(GetParam()) + ", the " + checksum.checksum + " checksum");
        TempFolder folder;
        int changed = 0;
        sim::CmosImage defaults{};
        {
            boards_test::KeptMachineRun run(GetParam(), folder.Path());
            sim::CmosRtc* cmos = sim::MachineCmos(run.on.Machine());
            ASSERT_NE(cmos, nullptr);
            defaults = cmos->Defaults();
            // A byte the checksum counts whole, changed without the checksum;
            // where it counts none whole, the checksum left stale.
            changed = checksum.stored;
            for (int i = checksum.first; i <= checksum.last && changed == checksum.stored; ++i)
                if (cmos->Rule().mask[static_cast<std::size_t>(i)] == 0xFF) changed = i;
            if (std::string_view(checksum.checksum) == "upper") {
                ASSERT_NE(changed, checksum.stored) << "no byte the upper checksum counts";
            }
            ASSERT_TRUE(run.on.Machine().WritePort(0x72, static_cast<std::uint8_t>(changed)));
            ASSERT_TRUE(run.on.Machine().WritePort(
                0x73, static_cast<std::uint8_t>(cmos->Byte(static_cast<std::uint8_t>(changed)) + 1)));
            ASSERT_FALSE(cmos->Judge().Valid());
            run.on.system.Host().RecordReboot();
        }
        {
            boards_test::KeptMachineRun run(GetParam(), folder.Path());
            EXPECT_EQ(ImageOf(boards_test::AllCmos(run.on.Machine())), defaults) << "defaults loaded";
            const auto said = run.on.Machine().GetViolations().List();
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find(std::string(checksum.checksum) + " checksum bad"), std::string::npos) << said[0];
            EXPECT_NE(said[0].find("the BIOS loaded its defaults"), std::string::npos) << said[0];
            // A good CMOS (the byte and its checksums moved together) outlives the next restart.
            ASSERT_TRUE(run.on.Machine().WritePort(0x72, static_cast<std::uint8_t>(changed)));
            ASSERT_TRUE(run.on.Machine().WritePort(0x73, static_cast<std::uint8_t>(defaults[changed] + 1)));
            sim::CmosRtc* cmos = sim::MachineCmos(run.on.Machine());
            sim::CmosImage sealed = cmos->Bytes();
            sim::SealCmos(sealed, cmos->Rule());
            for (int index : {0x2E, 0x2F, 0x3E, 0x3F}) {
                ASSERT_TRUE(run.on.Machine().WritePort(0x72, static_cast<std::uint8_t>(index)));
                ASSERT_TRUE(run.on.Machine().WritePort(0x73, sealed[static_cast<std::size_t>(index)]));
            }
            run.on.Machine().GetViolations().Clear();
            run.on.system.Host().RecordReboot();
        }
        boards_test::KeptMachineRun run(GetParam(), folder.Path());
        sim::CmosImage kept = defaults;
        kept[static_cast<std::size_t>(changed)] = static_cast<std::uint8_t>(defaults[changed] + 1);
        sim::SealCmos(kept, sim::MachineCmos(run.on.Machine())->Rule());
        EXPECT_EQ(ImageOf(boards_test::AllCmos(run.on.Machine())), kept) << "a good CMOS kept";
        EXPECT_TRUE(run.on.Machine().GetViolations().Empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, EveryMachineBios, ::testing::ValuesIn(kMachineVariants),
                         [](const auto& info) { return VariantTestName(info.param); });

// A profile made from the board's own CMOS, changed and applied as the BIOS
// Profile page applies a loaded one (through the board's mask): the BIOS
// accepts it and keeps it over a restart (QB5124 and QB5133, every version
// that offers profiles).
TEST(LoadedProfileBios, AppliedProfileOfTheBoardsOwnCmosIsKept)
{
    for (const char* variant : {"QB5124", "QB5124@3.0", "QB5124@4.0", "QB5124@5.0", "QB5133", "QB5133@2.0"}) {
        TempFolder folder;
        sim::CmosImage applied{};
        {
            boards_test::KeptMachineRun run(variant, folder.Path());
            ASSERT_TRUE(run.Board().FillProfileMask()) << variant;
            applied = ImageOf(boards_test::AllCmos(run.on.Machine()));
            // A higher base clock and a manual DRAM timing, as a saved profile may hold.
            std::uint8_t info[4] = {};
            run.Board().GetBiosItemInfo(HasItem(run.Board(), 224) ? 224 : 152, info);
            ++applied[info[2]];
            run.Board().GetBiosItemInfo(243, info);
            if (info[3] != 0) --applied[info[2]];
            ASSERT_EQ(run.Board().WriteBiosProfile(6, applied.data()), 1) << variant;
            ExpectAccepted(run.on, variant, "after the profile");
            applied = ImageOf(boards_test::AllCmos(run.on.Machine()));
            run.on.system.Host().RecordReboot();
        }
        boards_test::KeptMachineRun run(variant, folder.Path());
        EXPECT_EQ(ImageOf(boards_test::AllCmos(run.on.Machine())), applied) << variant << ": kept over the restart";
        EXPECT_TRUE(run.on.Machine().GetViolations().Empty()) << variant;
    }
}

}  // namespace
