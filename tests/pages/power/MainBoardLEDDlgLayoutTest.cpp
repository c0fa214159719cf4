// The LED page's board layouts: switch rows, buttons, lamps and moves by
// board id and version; slot and port pictures; the port packing.
#include "PowerPageFixture.h"

#include <algorithm>
#include <sstream>

#include "pages/power/LedLayouts.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "support/ScreenCheck.h"

namespace power_test {
namespace {

using led_layout::Move;
using led_layout::Rect;

struct SwitchCase {
    int id, version;
    bool full;
    std::vector<int> rows, buttons, lamps;
    int phaseLamps;
    std::vector<Move> moves;  // without the phase lamps' moves
    std::vector<std::pair<int, std::string>> captions;
    bool disabled = false;
    bool hideWisp = false;
};

std::vector<int> Sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

const Move kCpu250{1012, {480, 250, 100, 23}};
const Move kCpu230{1012, {480, 230, 100, 23}};

TEST(LedLayouts, SwitchLayoutOfEveryBoard)
{
    std::vector<SwitchCase> cases;
    // Each board in this list expects the full template. A full case checks only that moves and
    // captions are empty and then skips the rest, so its other fields stay empty.
    for (int id : {5101, 5102, 5103, 5107, 5108, 5109, 5110, 5111, 5113, 5117, 5121, 5123, 5130, 5131, 5137, 5138,
                   5139, 51022, 51211, 51212, 51232, 51241, 51303, 51304, 51381, 4242})
        cases.push_back({id, 1, true, {}, {}, {}, 0, {}, {}});
    // Board 5133 is full only at version 3, while versions 1 and 2 have their own cases below, so
    // the layout is chosen by version as well as id.
    cases.push_back({5133, 3, true, {}, {}, {}, 0, {}, {}});
    for (int id : {5105, 5106, 5119, 5120, 5122, 5124, 51197, 51201, 51222})
        cases.push_back({id, 1, false, {3010}, {1012}, {}, 4, {kCpu250}, {}});
    for (int id : {5115, 5118, 5125, 5126, 5127, 5128, 5135})
        cases.push_back({id, 1, false, {3010}, {1012}, {}, 4, {kCpu230}, {}});
    for (int id : {5112, 5116}) cases.push_back({id, 1, false, {3010}, {1012}, {}, 6, {kCpu230}, {}});
    // Board 5114 keeps one row, has no buttons and moves nothing, yet still expects eight phase
    // lamps.
    cases.push_back({5114, 1, false, {1015}, {}, {1124, 1125}, 8, {}, {}});
    cases.push_back({5129, 1, false, {3010, 1019}, {1012, 1016}, {1119, 1123, 1127}, 4, {kCpu250}, {}});
    // Board 5132 has one phase lamp, and its move of 1129 is listed here. The loop below adds
    // phase-lamp moves only for 51293, 5104 and 5134.
    cases.push_back({5132, 1, false, {3010}, {1012}, {}, 1, {kCpu250, {1129, {566, 90, 100, 23}}}, {}, false, true});
    cases.push_back({5133, 1, false, {3010, 3013}, {1012}, {1126}, 8, {kCpu250, {1126, {300, 330, 15, 13}}},
                     {{1227, "CPU/CPU-NB Phase"}, {1230, "HDD"}}});
    cases.push_back({5133, 2, false, {3010}, {1012}, {}, 8, {kCpu250}, {}});
    cases.push_back({5136, 1, false, {3010}, {1012}, {1127}, 8, {kCpu250}, {{1227, "All"}}});
    cases.push_back({51293, 1, false, {3010}, {1012}, {1127}, 8, {{1012, {465, 250, 100, 23}}}, {}});
    cases.push_back({5104, 1, false, {3010}, {1012}, {}, 8, {kCpu250}, {}});
    cases.push_back({5134, 1, false, {1015}, {1012, 1016, 1023, 1022}, {1119, 1123, 1124, 1125, 1120, 1128}, 8,
                     {kCpu250,
                      {1023, {250, 300, 100, 23}},
                      {1022, {250, 60, 100, 23}},
                      {1119, {465, 363, 15, 15}},
                      {1123, {450, 363, 15, 15}},
                      {1124, {350, 65, 15, 15}},
                      {1125, {365, 65, 15, 15}},
                      {1120, {280, 330, 15, 15}},
                      {1128, {280, 345, 15, 15}}},
                     {{1232, "All"}},
                     true});

    // The eight phase-lamp ids, in the order that gives each its index k in the position formulas
    // below.
    const int lamps[8] = {1129, 1131, 1132, 1133, 1136, 1137, 1139, 1140};
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " v" << c.version);
        const auto layout = led_layout::SwitchLayoutFor(c.id, c.version);
        EXPECT_EQ(layout.full, c.full);
        // A full layout must carry no moves and no captions.
        if (c.full) {
            EXPECT_TRUE(layout.moves.empty());
            EXPECT_TRUE(layout.captions.empty());
            continue;
        }
        // Rows, buttons and lamps are compared as sets: both sides are sorted, so the order the
        // layout lists them in does not matter.
        EXPECT_EQ(Sorted(layout.rows), Sorted(c.rows));
        EXPECT_EQ(Sorted(layout.buttons), Sorted(c.buttons));
        EXPECT_EQ(Sorted(layout.lamps), Sorted(c.lamps));
        EXPECT_EQ(layout.phaseLamps, c.phaseLamps);
        EXPECT_EQ(layout.buttonsDisabled, c.disabled);
        EXPECT_EQ(layout.hideWispPicture, c.hideWisp);
        std::vector<Move> expected = c.moves;
        // All eight lamp moves are appended for these three boards. For example, lamp 1140 (k = 7)
        // goes to y 260+105 = 365 on 51293, to y 230-105 = 125 on 5104, and to y 120+105 = 225 on
        // 5134.
        for (int k = 0; k < 8; ++k) {
            if (c.id == 51293) expected.push_back({lamps[k], {565, 260 + 15 * k, 15, 15}});
            if (c.id == 5104) expected.push_back({lamps[k], {556, 230 - 15 * k, 100, 23}});
            if (c.id == 5134) expected.push_back({lamps[k], {560, 120 + 15 * k, 15, 15}});
        }
        // The size check comes first because the find loop only proves each expected move is
        // present. Together they rule out extra or missing moves, though not duplicates.
        ASSERT_EQ(layout.moves.size(), expected.size());
        for (const Move& move : expected)
            EXPECT_NE(std::find(layout.moves.begin(), layout.moves.end(), move), layout.moves.end())
                << "move of " << move.id << " to " << move.rect.x << "," << move.rect.y;
        // Captions are compared as an ordered list of id and text pairs, so their order in the
        // layout counts.
        std::vector<std::pair<int, std::string>> captions;
        for (const auto& caption : layout.captions) captions.emplace_back(caption.id, caption.text);
        EXPECT_EQ(captions, c.captions);
    }
}

// Ports as "KM FI US ..." (KeyMos, Fiber, USB, USBSATA, RJ45, Audio, DSub, MS).
std::string PortNames(const std::vector<int>& ports)
{
    std::string names;
    for (int kind : ports) {
        const char* name = kind == led_layout::kPortKeyMos ? "KM" : kind == led_layout::kPortFiber ? "FI"
                         : kind == led_layout::kPortUSB ? "US" : kind == led_layout::kPortUSBSATA ? "UA"
                         : kind == led_layout::kPortRJ45 ? "RJ" : kind == led_layout::kPortAudio ? "AU"
                         : kind == led_layout::kPortDSub ? "DS" : kind == led_layout::kPortMS ? "MS" : "??";
        names += (names.empty() ? "" : " ") + std::string(name);
    }
    return names;
}

std::string SlotLetters(const std::vector<int>& slotList)
{
    // One letter per slot: 'P', 'L', 'S' or 'V'. '-' means the position has no slot and '?' means
    // an unknown kind, so the string length equals the slot count.
    std::string letters;
    for (int kind : slotList)
        letters += kind == led_layout::kPci ? 'P' : kind == led_layout::kPcieLong ? 'L'
                 : kind == led_layout::kPcieShort ? 'S' : kind == led_layout::kPcieVga ? 'V'
                 : kind == led_layout::kNoSlot ? '-' : '?';
    return letters;
}

TEST(LedLayouts, SlotAndPortPicturesOfEveryBoard)
{
    struct Case {
        int id, version;
        const char* slotList;
        const char* ports;
    };
    std::vector<Case> cases;
    // These boards share the default pictures: seven slots and seven ports.
    for (int id : {5101, 5102, 5103, 5107, 5108, 5110, 5113, 5121, 5123, 5130, 5131, 5137, 5138, 5139, 51022, 51211,
                   51212, 51232, 51241, 51303, 51304, 51381, 4242})
        cases.push_back({id, 1, "VPVPSVS", "KM FI KM US RJ RJ AU"});
    // Each row is an id, a version, the slot letters and the port codes. 5122 and 51222 give the
    // same picture at versions 1 and 4 but different ports at version 5, so the version takes part
    // in the choice.
    const Case rows[] = {
        {5104, 1, "PVPVSVS", "KM FI UA UA RJ AU"},  {5104, 5, "VPVSSVS", "KM FI UA UA RJ AU"},
        {5105, 1, "PPVS---", "KM DS US US RJ AU"},  {5120, 1, "PPVS---", "KM DS US US RJ AU"},
        {51201, 1, "PPVS---", "KM DS US US RJ AU"}, {5106, 1, "PPSSSV-", "KM DS UA UA RJ AU"},
        {5109, 1, "VPVPSVS", "KM US MS US UA RJ RJ"}, {5111, 1, "VPVPSVS", "KM US MS US UA RJ RJ"},
        {5112, 1, "PPVLSVS", "KM FI KM US RJ RJ AU"}, {5114, 1, "SSVPPV-", "KM FI KM US RJ RJ AU"},
        {5115, 1, "PPPSSVS", "KM US US US US RJ AU"}, {5135, 1, "PPPVSSV", "KM US US US US RJ AU"},
        {5116, 1, "VSSV---", "KM DS US US RJ AU"},  {5117, 1, "PVSV---", "KM US US US US RJ AU"},
        {5118, 1, "PPVSSVS", "KM US UA UA US RJ AU"}, {5119, 1, "PSV----", "KM DS DS US RJ AU"},
        {51197, 1, "PSV----", "KM DS DS US RJ AU"}, {5122, 1, "PVPPVS-", "KM DS US US US RJ AU"},
        {51222, 4, "PVPPVS-", "KM DS US US US RJ AU"}, {5122, 5, "PVPPVS-", "KM FI US US RJ US AU"},
        {51222, 5, "PVPPVS-", "KM FI US US RJ US AU"}, {5124, 1, "PSVS---", "KM DS US US RJ AU"},
        {5124, 5, "PSVS---", "KM DS DS US RJ AU"},  {5125, 1, "PVSV---", "KM US RJ US DS AU"},
        {5126, 1, "PSSV---", "KM UA US DS RJ AU"},  {5127, 1, "PPVSSV-", "KM UA RJ US DS AU"},
        {5128, 1, "PPPVSSV", "KM UA US DS RJ AU"},  {5129, 1, "VPVVVSV", "KM FI US US RJ RJ AU"},
        {5132, 1, "PPSV---", "KM US RJ UA DS AU"},  {5133, 1, "PVSSVS-", "KM FI US US RJ US AU"},
        {5133, 2, "PVSSV--", "KM FI US US RJ US AU"}, {5134, 1, "VVVVVVS", "KM FI RJ US RJ RJ"},
        {5136, 1, "PPVSSV-", "KM FI US UA RJ RJ AU"}, {51293, 1, "PVSSVSS", "KM FI US US RJ US AU"},
    };
    cases.insert(cases.end(), std::begin(rows), std::end(rows));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " v" << c.version);
        const auto layout = led_layout::PictureLayoutFor(c.id, c.version);
        // No listed case keeps the template's slots. Only 5133 version 3, checked after the loop,
        // does, and it has no ports.
        EXPECT_FALSE(layout.keepTemplateSlots);
        EXPECT_EQ(SlotLetters(layout.slotKinds), c.slotList);
        EXPECT_EQ(PortNames(layout.ports), c.ports);
        // The chip label belongs to 5109 alone, while both 5109 and 5111 get the "Slot/Audio card"
        // caption.
        EXPECT_EQ(layout.chipLabel, c.id == 5109);
        EXPECT_EQ(layout.slotCaption, c.id == 5109 || c.id == 5111 ? "Slot/Audio card" : "");
    }
    const auto kept = led_layout::PictureLayoutFor(5133, 3);
    EXPECT_TRUE(kept.keepTemplateSlots);
    EXPECT_TRUE(kept.ports.empty());
}

TEST(LedLayouts, PortsArePackedRightToLeftWithoutGaps)
{
    // The lambda collects only the x of each packed port for a board's picture.
    auto xs = [](int id, int version) {
        std::vector<int> x;
        for (const Move& move : led_layout::PackPorts(led_layout::PictureLayoutFor(id, version).ports))
            x.push_back(move.rect.x);
        return x;
    };
    const auto first = led_layout::PackPorts(led_layout::PictureLayoutFor(51381, 1).ports);
    // Ports pack leftward from x 580 at y 40, each taking its kind's size. For example, KeyMos 20
    // wide sits at 580-20 = 560, Fiber 12 wide at 548, and USB 29 wide at 528-29 = 499.
    const std::vector<Move> expected = {{1288, {560, 40, 20, 29}}, {1289, {548, 40, 12, 20}}, {1290, {528, 40, 20, 29}},
                                        {1291, {499, 40, 29, 20}}, {1293, {472, 40, 27, 40}}, {1294, {445, 40, 27, 40}},
                                        {1295, {408, 40, 37, 36}}};
    EXPECT_EQ(first, expected);
    // KM US MS US UA RJ RJ traced: 560, 560-29 = 531, 531-24 = 507, 507-29 = 478, 478-20 = 458,
    // 458-27 = 431, 431-27 = 404.
    EXPECT_EQ(xs(5109, 1), (std::vector<int>{560, 531, 507, 478, 458, 431, 404}));
    // KM DS DS US RJ AU: the two DSub ports, 41 wide, step 560 to 519 to 478, then USB to 449,
    // RJ45 to 422 and Audio to 385. That makes six ports only.
    EXPECT_EQ(xs(5124, 5), (std::vector<int>{560, 519, 478, 449, 422, 385}));
    // Every kind at its fixed size.
    const std::pair<int, led_layout::Size> sizes[] = {
        {led_layout::kPortKeyMos, {20, 29}}, {led_layout::kPortFiber, {12, 20}}, {led_layout::kPortUSB, {29, 20}},
        {led_layout::kPortUSBSATA, {20, 32}}, {led_layout::kPortRJ45, {27, 40}}, {led_layout::kPortAudio, {37, 36}},
        {led_layout::kPortDSub, {41, 41}},   {led_layout::kPortMS, {24, 16}}};
    // A lone port always lands flush at the right edge, with x = 580 minus its width.
    for (const auto& [kind, size] : sizes) {
        const auto moves = led_layout::PackPorts({kind});
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].rect, (Rect{580 - size.width, 40, size.width, size.height})) << kind;
    }
}

class LedLayoutPageTest : public LedPageFixture {
protected:
    // Setting the id and version on the fixture's board before OpenPage makes the page build its
    // layout from them.
    CMainBoardLEDDlg* OpenOn(int id, int version)
    {
        board.boardId = id;
        board.detectedVersion = version;
        return OpenPage();
    }
    // Shown reads the item's own hidden flag rather than on-screen visibility, so it works whether
    // or not the page is displayed.
    static bool Shown(CMainBoardLEDDlg* page, int id) { return !page->GetDlgItem(id)->isHidden(); }
    static QRect At(CMainBoardLEDDlg* page, int id) { return page->GetDlgItem(id)->geometry(); }
};

TEST_F(LedLayoutPageTest, AnUnknownBoardShowsTheFullTemplateWithTheDefaultPictures)
{
    // 51381 is in the full list above, so the page keeps every template row and the default
    // pictures.
    auto* page = OpenOn(51381, 1);
    for (int id : {1232, 1015, 1227, 3010, 1228, 3012, 1229, 1019, 1233, 1035, 1230, 3013, 1234, 1025, 1012, 1022,
                   1016, 1023, 1013, 1027, 1119, 1123, 1124, 1125, 1120, 1128, 1126, 1130, 1127, 1029, 1039, 1134})
        EXPECT_TRUE(Shown(page, id)) << id;
    // The full template hides all eight phase lamps along with the remaining ids listed.
    for (int id : {1129, 1131, 1132, 1133, 1136, 1137, 1139, 1140, 1231, 3014, 1235, 1040, 1024, 1276})
        EXPECT_FALSE(Shown(page, id)) << id;
    const QString pci = QStringLiteral("Image\\Default\\Leafwatt\\PCI\\");
    const char* slotList[7] = {"pcie_vga", "pci", "pcie_vga", "pci", "pcie_short", "pcie_vga", "pcie_short"};
    // The slot pictures 1265 to 1271 follow the default slot letters VPVPSVS.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(page->Picture(1265 + i)->ShownFile(), pci + slotList[i] + ".bmp") << i;
    EXPECT_EQ(page->Picture(1288)->ShownFile(), QStringLiteral("Image\\Default\\Leafwatt\\BackView\\PortKeyMos.bmp."));
    EXPECT_FALSE(page->Picture(1288)->pixmap().isNull());  // the trailing full stop is ignored
    // The last packed port, 1295 (Audio), sits where the PackPorts trace above puts it.
    EXPECT_EQ(At(page, 1295), QRect(408, 40, 37, 36));
    EXPECT_EQ(page->Label(1230)->text(), QStringLiteral("Slot"));
}

TEST_F(LedLayoutPageTest, Board5133ByVersion)
{
    // At version 3 the template slots are kept, so the first slot picture is the template's and no
    // port picture is set.
    auto* other = OpenOn(5133, 3);
    EXPECT_TRUE(Shown(other, 1015));
    EXPECT_TRUE(Shown(other, 1025));
    EXPECT_FALSE(Shown(other, 1129));
    EXPECT_EQ(other->Picture(1265)->ShownFile(), QStringLiteral("Image\\Default\\Leafwatt\\PCI\\pcie_long.bmp"));
    EXPECT_TRUE(other->Picture(1288)->ShownFile().isEmpty());

    auto* one = OpenOn(5133, 1);
    // Version 1 replaces two captions and moves lamp 1126 to the size the layout case gives.
    EXPECT_EQ(one->Label(1227)->text(), QStringLiteral("CPU/CPU-NB Phase"));
    EXPECT_EQ(one->Label(1230)->text(), QStringLiteral("HDD"));
    EXPECT_TRUE(Shown(one, 3013));
    EXPECT_FALSE(Shown(one, 1015));
    EXPECT_TRUE(Shown(one, 1140));
    EXPECT_EQ(At(one, 1126), QRect(300, 330, 15, 13));
    EXPECT_FALSE(Shown(one, 1271));  // its seventh slot is a dash

    auto* two = OpenOn(5133, 2);
    // Version 2 gives no captions, so the label keeps the template's text.
    EXPECT_EQ(two->Label(1227)->text(), QStringLiteral("CPU Phase"));
    EXPECT_FALSE(Shown(two, 3013));
    EXPECT_TRUE(Shown(two, 1140));
    EXPECT_FALSE(Shown(two, 1029));
}

TEST_F(LedLayoutPageTest, BoardsWithTheirOwnMoves)
{
    // 5132 shows a single phase lamp, 1129, at its own position, and hides 1134.
    auto* b5132 = OpenOn(5132, 1);
    EXPECT_TRUE(Shown(b5132, 1129));
    EXPECT_FALSE(Shown(b5132, 1131));
    EXPECT_EQ(At(b5132, 1129), QRect(566, 90, 100, 23));
    EXPECT_FALSE(Shown(b5132, 1134));

    auto* b5134 = OpenOn(5134, 1);
    EXPECT_EQ(b5134->Label(1232)->text(), QStringLiteral("All"));
    // 5134's four buttons are shown but disabled, matching its buttonsDisabled layout.
    for (int id : {1012, 1016, 1023, 1022}) {
        EXPECT_TRUE(Shown(b5134, id)) << id;
        EXPECT_FALSE(b5134->GetDlgItem(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Shown(b5134, 1013));
    EXPECT_EQ(At(b5134, 1120), QRect(280, 330, 15, 15));
    // This is lamp 1140 (k = 7) at 120+15*7 = 225, as in the layout test.
    EXPECT_EQ(At(b5134, 1140), QRect(560, 225, 15, 15));

    auto* b5124 = OpenOn(5124, 5);
    // The two DSub ports are 41 by 41, followed by a USB port, matching the x positions packed for
    // 5124 version 5.
    EXPECT_EQ(At(b5124, 1289), QRect(519, 40, 41, 41));
    EXPECT_EQ(At(b5124, 1290), QRect(478, 40, 41, 41));
    EXPECT_EQ(At(b5124, 1291), QRect(449, 40, 29, 20));
    EXPECT_TRUE(b5124->Picture(1295)->ShownFile().isEmpty());  // only six ports

    auto* b5109 = OpenOn(5109, 1);
    // Picture 1276 follows the chip label, so it appears for 5109 but not 5111, even though both
    // get the slot caption.
    EXPECT_TRUE(Shown(b5109, 1276));
    EXPECT_EQ(b5109->Label(1230)->text(), QStringLiteral("Slot/Audio card"));
    auto* b5111 = OpenOn(5111, 1);
    EXPECT_FALSE(Shown(b5111, 1276));
    EXPECT_EQ(b5111->Label(1230)->text(), QStringLiteral("Slot/Audio card"));
}

// The longest switch caption a board gives, "CPU/CPU-NB Phase" (board 5133
// version 1), is too long for its row even drawn small: it starts in the
// page's margin and is drawn whole. The short one beside it ("HDD") keeps the
// place the template gives its row.
TEST_F(LedLayoutPageTest, TheLongestCaptionIsDrawnWhole)
{
    // The version 2 page is opened first only to record the template positions, since version 2
    // changes neither caption.
    auto* template2 = OpenOn(5133, 2);
    const QRect templateCpu = At(template2, 1227);
    const QRect templateSlot = At(template2, 1230);
    auto* page = OpenOn(5133, 1);
    CLabel* caption = page->Label(1227);
    ASSERT_EQ(caption->text(), QStringLiteral("CPU/CPU-NB Phase"));
    EXPECT_EQ(caption->ShownText().toStdString(), "CPU/CPU-NB Phase");
    EXPECT_TRUE(caption->contentsRect().contains(screen_check::LabelTextRect(*caption)));
    // The caption grows leftward only: its left edge moves before the template's while its right
    // edge stays.
    EXPECT_LT(At(page, 1227).left(), templateCpu.left());
    EXPECT_EQ(At(page, 1227).right(), templateCpu.right());
    // No label on the page is drawn shortened.
    EXPECT_EQ(screen_check::ShortenedTexts(page, page), std::vector<std::string>{});
    EXPECT_EQ(page->Label(1230)->text(), QStringLiteral("HDD"));
    EXPECT_EQ(At(page, 1230), templateSlot);
}

}  // namespace
}  // namespace power_test
