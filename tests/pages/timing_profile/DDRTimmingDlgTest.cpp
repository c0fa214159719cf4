// The Intel memory-timing page on a test board: its rows by north bridge,
// stepping and dragging, the Auto/Manual switches and Apply's BIOS writes.
#include <QTest>

#include "TimingFixture.h"
#include "app/PageIds.h"
#include "pages/timing_profile/DDRTimmingDlg.h"

namespace timing_test {
namespace {

struct RowCase {
    int slider;
    int item;
    int valueLabel;
    int down;
    int up;
    int min;
    int max;
    int offset;  // position = BIOS value + offset
};

const std::vector<RowCase> kConfigRows = {
    {1700, 13, 1161, 1286, 1287, 1, 3, 0},    {1701, 14, 1162, 1298, 1288, 4, 15, 0},
    {1702, 15, 1163, 1299, 1289, 3, 15, 0},   {1703, 16, 1164, 1300, 1290, 3, 15, 0},
    {1704, 17, 1165, 1301, 1291, 9, 31, 0},   {1705, 18, 1181, 1302, 1292, 30, 255, 0},
    {1706, 19, 1182, 1303, 1293, 1, 15, 0},   {1707, 20, 1183, 1304, 1294, 1, 15, 0},
    {1708, 21, 1184, 1305, 1295, 1, 7, 0},    {1709, 22, 1185, 1306, 1296, 1, 15, 0},
    {1710, 23, 1188, 1307, 1297, 15, 63, 0},
};

// "P55" and "X58": rows 0-11 of the timing group, positions offset.
const std::vector<RowCase> kOffsetTimingRows = {
    {1711, 24, 1227, 1308, 1309, 3, 9, 2},    {1712, 25, 1255, 1310, 1314, 3, 9, 2},
    {1713, 26, 1256, 1311, 1315, 3, 17, 2},   {1714, 27, 1257, 1312, 1317, 3, 17, 2},
    {1715, 28, 1258, 1313, 1318, 3, 17, 2},   {1716, 29, 1259, 1316, 1319, 11, 25, 10},
    {1717, 30, 1260, 1324, 1320, 2, 8, 1},    {1718, 31, 1261, 1325, 1321, 2, 8, 1},
    {1719, 32, 1262, 1326, 1322, 3, 9, 2},    {1720, 33, 1263, 1327, 1323, 3, 9, 2},
    {1721, 34, 1264, 1333, 1335, 0, 1, 0},    {1722, 35, 1328, 1334, 1336, 0, 1, 0},
};

// Every other north bridge: BIOS values shown directly, another set of rows.
const std::vector<RowCase> kDirectTimingRows = {
    {1711, 24, 1227, 1308, 1309, 1, 15, 0},   {1713, 26, 1256, 1311, 1315, 1, 15, 0},
    {1716, 29, 1259, 1316, 1319, 1, 15, 0},   {1717, 30, 1260, 1324, 1320, 1, 15, 0},
    {1719, 32, 1262, 1326, 1322, 1, 15, 0},   {1721, 34, 1264, 1333, 1335, 0, 1, 0},
    {1722, 35, 1328, 1334, 1336, 0, 1, 0},    {1723, 46, 1329, 1337, 1338, 1, 63, 0},
    {1724, 48, 1330, 1339, 1340, 1, 63, 0},   {1725, 50, 1331, 1341, 1342, 1, 63, 0},
};

// Rows "tsrRdTRd" and "tsrWrTWr" show 2 x position + 4.
int ShownValue(const RowCase& row, int position)
{
    return row.item == 34 || row.item == 35 ? 2 * position + 4 : position;
}

std::vector<RowCase> Joined(const std::vector<RowCase>& a, const std::vector<RowCase>& b)
{
    std::vector<RowCase> rows = a;
    rows.insert(rows.end(), b.begin(), b.end());
    return rows;
}

class IntelTimingPage : public TimingPageTest {
protected:
    // Both groups in Manual mode; each row's BIOS value one above its lowest position.
    void RunEveryRow(const std::string& northBridge, const std::vector<RowCase>& rows)
    {
        TimingBoard board;
        board.texts[2] = northBridge;
        board.items = {{36, 1}, {37, 1}};
        for (const RowCase& row : rows) board.items[row.item] = row.min + 1 - row.offset;
        auto* page = Open<CDDRTimmingDlg>(board);

        for (const RowCase& row : rows) {
            CBitmapSlider* slider = page->Slider(row.slider);
            ASSERT_NE(slider, nullptr) << row.slider;
            EXPECT_FALSE(slider->isHidden()) << row.slider;
            EXPECT_TRUE(slider->isEnabledTo(page)) << row.slider;
            EXPECT_EQ(slider->GetRangeMin(), row.min) << row.slider;
            EXPECT_EQ(slider->GetRangeMax(), row.max) << row.slider;
            EXPECT_EQ(slider->GetPos(), row.min + 1) << row.slider;
            EXPECT_EQ(page->Label(row.valueLabel)->text().toInt(), ShownValue(row, row.min + 1)) << row.slider;
        }
        // "-" once and "+" twice on every row: one step up where there is room.
        for (const RowCase& row : rows) {
            page->SendCommand(row.down);
            page->SendCommand(row.up);
            page->SendCommand(row.up);
        }
        std::vector<TimingBoard::Write> expected;
        for (const RowCase& row : rows) {
            const int position = std::min(row.min + 2, row.max);
            EXPECT_EQ(page->Slider(row.slider)->GetPos(), position) << row.slider;
            EXPECT_EQ(page->Label(row.valueLabel)->text().toInt(), ShownValue(row, position)) << row.slider;
            expected.push_back({row.item, position - row.offset, false, true});  // timings: no checksum
        }
        page->SendCommand(CTimingPage::IDC_APPLY);
        EXPECT_EQ(board.writes, expected);
        EXPECT_EQ(Messages(), std::vector<std::string>{"The settings will take effect after system reboot!"});
        EXPECT_EQ(page->ConfigDirty(), 0u);
        EXPECT_EQ(page->TimingDirty(), 0u);
    }
};

// Every other row stepped up and not applied; meanwhile another page writes
// the BIOS items of the rows left alone. The page comes forward: each moved
// row still shows the user's value, each other row what the BIOS now holds,
// and Apply writes the moved rows, and only those, with the user's values.
TEST_F(IntelTimingPage, AMovedRowKeepsTheUsersValueWhenThePageComesForwardAndApplyWritesIt)
{
    for (const auto& [northBridge, rows] : {std::pair{"P55", Joined(kConfigRows, kOffsetTimingRows)},
                                            std::pair{"H55", Joined(kConfigRows, kDirectTimingRows)}}) {
        SCOPED_TRACE(northBridge);
        TimingBoard board;
        board.texts[2] = northBridge;
        board.items = {{36, 1}, {37, 1}};
        for (const RowCase& row : rows) board.items[row.item] = row.min - row.offset;
        auto* page = Open<CDDRTimmingDlg>(board);
        const auto moved = [&rows](const RowCase& row) { return (&row - rows.data()) % 2 == 0; };
        for (const RowCase& row : rows)
            if (moved(row)) page->SendCommand(row.up);
        // Another page's Apply: the rows left alone one position up in the BIOS.
        for (const RowCase& row : rows)
            if (!moved(row)) board.items[row.item] = row.min + 1 - row.offset;

        page->ComeForward();
        std::vector<TimingBoard::Write> expected;
        for (const RowCase& row : rows) {
            EXPECT_EQ(page->Slider(row.slider)->GetPos(), row.min + 1) << row.slider;
            EXPECT_EQ(page->Label(row.valueLabel)->text().toInt(), ShownValue(row, row.min + 1)) << row.slider;
            if (moved(row)) expected.push_back({row.item, row.min + 1 - row.offset, false, true});
        }
        const std::size_t told = Messages().size();
        page->SendCommand(CTimingPage::IDC_APPLY);
        EXPECT_EQ(board.writes, expected);
        const std::vector<std::string> messages = Messages();
        EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(told), messages.end()),
                  std::vector<std::string>{"The settings will take effect after system reboot!"});
        delete page;
    }
}

TEST_F(IntelTimingPage, OffsetLayoutReadsStepsAndWritesEveryRow)
{
    RunEveryRow("P55", Joined(kConfigRows, kOffsetTimingRows));
}

TEST_F(IntelTimingPage, DirectLayoutReadsStepsAndWritesEveryRowItShows)
{
    RunEveryRow("H55", Joined(kConfigRows, kDirectTimingRows));
}

TEST_F(IntelTimingPage, EachLayoutHidesTheRowsItDoesNotHave)
{
    const std::vector<int> allTimingSliders = {1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718,
                                               1719, 1720, 1721, 1722, 1723, 1724, 1725};
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"P55", {1723, 1724, 1725}},
        {"X58", {1723, 1724, 1725}},
        {"H55", {1712, 1714, 1715, 1718, 1720}},
        {"P45", {1712, 1714, 1715, 1718, 1720}},
    };
    for (const auto& [northBridge, hidden] : cases) {
        TimingBoard board;
        board.texts[2] = northBridge;
        auto* page = Open<CDDRTimmingDlg>(board);
        for (int id : allTimingSliders) {
            const bool expectHidden = std::find(hidden.begin(), hidden.end(), id) != hidden.end();
            EXPECT_EQ(page->Slider(id)->isHidden(), expectHidden) << northBridge << " " << id;
        }
        // A hidden row keeps the slider's first state.
        for (int id : hidden) EXPECT_EQ(page->Slider(id)->GetPos(), 0) << northBridge << " " << id;
        // All five controls of a hidden row go ("tddRdTRd" / "tRD_Nput").
        const std::vector<int> controls =
            northBridge == "P55" || northBridge == "X58" ? std::vector<int>{1238, 1329, 1337, 1723, 1338}
                                                         : std::vector<int>{1223, 1255, 1310, 1712, 1314};
        for (int id : controls) EXPECT_TRUE(page->GetDlgItem(id)->isHidden()) << northBridge << " " << id;
        delete page;
    }
}

TEST_F(IntelTimingPage, AValueOutsideItsRangeShowsTheBiosValueAndIsNotWrittenUntilTouched)
{
    TimingBoard board;
    board.items = {{36, 1}, {37, 1}, {18, 0}, {29, 5}, {24, 0xFF}};
    auto* page = Open<CDDRTimmingDlg>(board);
    EXPECT_EQ(page->Slider(1705)->GetPos(), 30);
    EXPECT_EQ(page->Label(1181)->text(), QStringLiteral("0"));
    // P55: "tsrWrTRd" item 29 = 5 stands at 15; 0xFF + 2 wraps to 1 in eight bits.
    EXPECT_EQ(page->Slider(1716)->GetPos(), 15);
    EXPECT_EQ(page->Slider(1711)->GetPos(), 3);
    EXPECT_EQ(page->Label(1227)->text(), QStringLiteral("1"));

    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_TRUE(board.writes.empty());
    EXPECT_TRUE(Messages().empty());

    page->SendCommand(1319);  // "+" of "tsrWrTRd"
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(Written(board), (std::vector<std::pair<int, int>>{{29, 6}}));
}

TEST_F(IntelTimingPage, ApplyWritesTheTouchedRowsOnceAndMarksEvenAtTheEndOfARange)
{
    TimingBoard board;
    board.items = {{36, 1}, {37, 1}, {13, 3}, {34, 0}, {35, 1}};
    auto* page = Open<CDDRTimmingDlg>(board);
    EXPECT_EQ(page->Label(1264)->text(), QStringLiteral("4"));
    EXPECT_EQ(page->Label(1328)->text(), QStringLiteral("6"));

    // "+" at the top of "Memory Timing" changes nothing but marks the row.
    page->SendCommand(1287);
    EXPECT_EQ(page->Slider(1700)->GetPos(), 3);
    EXPECT_EQ(page->Label(1161)->text(), QStringLiteral("3"));
    EXPECT_EQ(page->ConfigDirty(), 0x1u);
    // A drag shows the slider's own position and marks the row, also when it ends where it began.
    CBitmapSlider* tsrRdTRd = page->Slider(1721);
    tsrRdTRd->SetPos(1);
    emit tsrRdTRd->notify(CBitmapSlider::kMovingMessage, 1721, 0);
    EXPECT_EQ(page->Label(1264)->text(), QStringLiteral("6"));
    tsrRdTRd->SetPos(0);
    emit tsrRdTRd->notify(CBitmapSlider::kMovedMessage, 1721, 1);
    EXPECT_EQ(page->Label(1264)->text(), QStringLiteral("4"));
    EXPECT_EQ(page->TimingDirty(), 1u << 10);

    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(Written(board), (std::vector<std::pair<int, int>>{{13, 3}, {34, 0}}));
    EXPECT_EQ(Messages().size(), 1u);
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(board.writes.size(), 2u);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(IntelTimingPage, SwitchesEnableTheirGroupsAndAutoReloadsTheRowsFromAutoTiming)
{
    TimingBoard board;
    board.items = {{36, 1}, {37, 1}, {14, 9}, {24, 4}};
    auto* page = Open<CDDRTimmingDlg>(board);
    EXPECT_TRUE(page->Slider(1701)->isEnabledTo(page));
    EXPECT_TRUE(page->Slider(1711)->isEnabledTo(page));
    // The BIOS's own choices: CL 7, "tdrRdTRd" position 5.
    home.Write("auto.timing", Lines({0, 1, 7, 9, 9, 24, 74, 10, 5, 4, 5, 20, 0, 5, 6, 7, 8, 8, 15, 3, 4, 5, 6, 1, 0,
                                     -1, -1, -1}));

    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    EXPECT_FALSE(page->ConfigSwitch());
    EXPECT_FALSE(page->TimingSwitch());
    EXPECT_FALSE(page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->isEnabledTo(page));
    EXPECT_FALSE(page->Slider(1701)->isEnabledTo(page));
    EXPECT_FALSE(page->Button(1288)->isEnabledTo(page));
    EXPECT_FALSE(page->Slider(1711)->isEnabledTo(page));
    EXPECT_EQ(page->Slider(1701)->GetPos(), 7);
    EXPECT_EQ(page->Label(1162)->text(), QStringLiteral("7"));
    EXPECT_EQ(page->Slider(1711)->GetPos(), 5);
    EXPECT_EQ(page->ConfigDirty(), 0xFFFu);
    // The -1 lines of the hidden rows mark nothing.
    EXPECT_EQ(page->TimingDirty(), 0x1FFFu);

    // Manual again: switch 1043 comes back, group 2 only with it set.
    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    EXPECT_TRUE(page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->isEnabledTo(page));
    EXPECT_TRUE(page->Slider(1701)->isEnabledTo(page));
    EXPECT_FALSE(page->Slider(1711)->isEnabledTo(page));
    page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->click();
    EXPECT_TRUE(page->Slider(1711)->isEnabledTo(page));

    board.writes.clear();
    page->SendCommand(CTimingPage::IDC_APPLY);
    const auto written = Written(board);
    EXPECT_EQ(written.size(), 11u + 1 + 12 + 1);
    EXPECT_EQ(written[1], (std::pair<int, int>{14, 7}));
    EXPECT_EQ(written[11], (std::pair<int, int>{36, 1}));
    EXPECT_EQ(written[12], (std::pair<int, int>{24, 3}));
    EXPECT_EQ(written[24], (std::pair<int, int>{37, 1}));
}

TEST_F(IntelTimingPage, ClearingASwitchWithoutAutoTimingOnlySwitchesAndMarksIt)
{
    TimingBoard board;
    board.items = {{36, 1}, {37, 1}, {25, 4}};
    auto* page = Open<CDDRTimmingDlg>(board);
    page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->click();
    EXPECT_EQ(page->TimingDirty(), CDDRTimmingDlg::kTimingSwitchBit);
    EXPECT_EQ(page->Slider(1712)->GetPos(), 6);
    EXPECT_FALSE(page->Slider(1712)->isEnabledTo(page));
    EXPECT_TRUE(page->Slider(1701)->isEnabledTo(page));
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(Written(board), (std::vector<std::pair<int, int>>{{37, 0}}));
}

TEST_F(IntelTimingPage, StartsInAutoWithTheGroupsDisabledButSaveLoadAndApplyEnabled)
{
    TimingBoard board;
    board.items = {{36, 0}, {37, 1}};
    auto* page = Open<CDDRTimmingDlg>(board);
    EXPECT_FALSE(page->ConfigSwitch());
    EXPECT_TRUE(page->TimingSwitch());
    EXPECT_FALSE(page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->isEnabledTo(page));
    EXPECT_FALSE(page->Slider(1700)->isEnabledTo(page));
    EXPECT_FALSE(page->Slider(1716)->isEnabledTo(page));
    for (int id : {CTimingPage::IDC_SAVE, CTimingPage::IDC_LOAD, CTimingPage::IDC_APPLY, CTimingPage::IDC_CONFIG_SWITCH})
        EXPECT_TRUE(page->Button(id)->isEnabledTo(page)) << id;
    // The template's hidden edit box and button stay hidden.
    EXPECT_TRUE(page->GetDlgItem(CDDRTimmingDlg::IDC_HIDDEN_EDIT)->isHidden());
    EXPECT_TRUE(page->GetDlgItem(CDDRTimmingDlg::IDC_HIDDEN_BUTTON)->isHidden());
}

// X58 BIOSes keep Auto as 1 and Manual as 2 in item 36; the page reads it
// back the same way, so a Manual written is Manual at the next start.
TEST_F(IntelTimingPage, X58KeepsAutoAsOneAndManualAsTwo)
{
    for (const auto& [stored, manual] : std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, true}}) {
        TimingBoard board;
        board.texts[2] = "X58";
        board.items = {{36, stored}};
        auto* page = Open<CDDRTimmingDlg>(board);
        EXPECT_EQ(page->ConfigSwitch(), manual) << stored;
        delete page;
    }
    TimingBoard board;
    board.texts[2] = "X58";
    board.items = {{36, 1}};
    auto* page = Open<CDDRTimmingDlg>(board);
    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    page->SendCommand(CTimingPage::IDC_APPLY);
    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(Written(board), (std::vector<std::pair<int, int>>{{36, 2}, {36, 1}}));
}

// Apply holds the hardware lock for its writes, so no worker's chip
// transaction comes between them; the notice comes after the lock is let go.
TEST_F(IntelTimingPage, ApplyWritesUnderTheHardwareLock)
{
    TimingBoard board;
    board.items = {{36, 1}, {37, 1}};
    auto* page = Open<CDDRTimmingDlg>(board);
    bool lockedDuringNotice = true;
    host.onMessage = [&](const platform::ui::ScriptedHost::Shown&) { lockedDuringNotice = HardwareLockHeldElsewhere(); };
    page->SendCommand(1287);
    page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->click();
    page->SendCommand(CTimingPage::IDC_APPLY);
    ASSERT_EQ(board.writes.size(), 2u);
    for (const auto& write : board.writes) EXPECT_TRUE(write.underLock) << write.item;
    EXPECT_FALSE(lockedDuringNotice);
}

// Writes the BIOS refuses (a row's item and a switch's): no reboot notice,
// both named, and the page back at what the BIOS holds; CL landed.
TEST_F(IntelTimingPage, RefusedWritesAreNamedAndShowTheBiosValues)
{
    TimingBoard board;
    board.items = {{36, 1}, {37, 1}, {14, 7}, {15, 6}};
    board.refused = {15, 37};
    auto* page = Open<CDDRTimmingDlg>(board);
    page->SendCommand(1288);  // CL 7 -> 8
    page->SendCommand(1289);  // tRCD 6 -> 7
    page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->click();
    EXPECT_FALSE(page->TimingSwitch());
    page->SendCommand(CTimingPage::IDC_APPLY);

    EXPECT_EQ(Messages(), std::vector<std::string>{"These settings could not be written: tRCD, Advanced DRAM Timing."});
    EXPECT_EQ(board.items[14], 8);
    EXPECT_EQ(page->Label(1162)->text(), QStringLiteral("8"));
    EXPECT_EQ(page->Label(1163)->text(), QStringLiteral("6"));
    EXPECT_EQ(page->Slider(1702)->GetPos(), 6);
    EXPECT_TRUE(page->TimingSwitch()) << "the switch as the BIOS keeps it";
    EXPECT_TRUE(page->Slider(1711)->isEnabledTo(page));
}

}  // namespace
}  // namespace timing_test
