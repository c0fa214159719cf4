// The Intel memory-timing page's files: "*.timing" through the file dialogs
// and "auto.timing" in the user's data folder.
#include "TimingFixture.h"
#include "app/PageIds.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/TimingFiles.h"

namespace timing_test {
namespace {

class IntelTimingFiles : public TimingPageTest {
protected:
    // A P55 board in Manual mode with distinct values in every row.
    void SetUp() override
    {
        board.items = {{36, 1}, {37, 1}, {13, 2}, {14, 9},  {15, 9},  {16, 9},  {17, 24}, {18, 74}, {19, 10},
                       {20, 5}, {21, 4}, {22, 5}, {23, 20}, {24, 3},  {25, 4},  {26, 5},  {27, 6},  {28, 7},
                       {29, 5}, {30, 2}, {31, 3}, {32, 4},  {33, 5},  {34, 1},  {35, 0},  {46, 8},  {48, 6},
                       {50, 10}};
    }

    TimingBoard board;
};

TEST_F(IntelTimingFiles, SaveWritesTwentyEightLinesWhereTheDialogSaysAndLoadRestoresThem)
{
    auto* page = Open<CDDRTimmingDlg>(board);
    const std::string path = files.File("mine.timing");
    host.QueueFile(path);
    page->SendCommand(CTimingPage::IDC_SAVE);
    // Positions, not BIOS values; the hidden rows of a P55 board at their untouched 0.
    EXPECT_EQ(files.Read("mine.timing"), Lines({1, 2, 9, 9, 9, 24, 74, 10, 5, 4, 5, 20, 1, 5, 6, 7, 8, 9, 15, 3, 4,
                                                6, 7, 1, 0, 0, 0, 0}));
    ASSERT_EQ(host.FileRequests().size(), 1u);
    const auto request = host.FileRequests().front();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.defaultExt, "timing");
    EXPECT_EQ(request.fileName, "*.timing");
    EXPECT_EQ(request.filter, "*.timing(Memory Timing Config File)|*.timing||");
    EXPECT_EQ(page->ConfigDirty(), 0u);

    // Another page on a board whose BIOS holds other values loads them back, marked.
    TimingBoard other;
    other.items = {{36, 1}, {37, 1}};
    auto* second = Open<CDDRTimmingDlg>(other);
    host.QueueFile(path);
    second->SendCommand(CTimingPage::IDC_LOAD);
    EXPECT_FALSE(host.FileRequests().back().save);
    EXPECT_EQ(second->Slider(1705)->GetPos(), 74);
    EXPECT_EQ(second->Label(1181)->text(), QStringLiteral("74"));
    EXPECT_EQ(second->Slider(1716)->GetPos(), 15);
    EXPECT_EQ(second->Label(1264)->text(), QStringLiteral("6"));  // "tsrRdTRd" position 1
    EXPECT_EQ(second->ConfigDirty(), 0xFFFu);
    EXPECT_EQ(second->TimingDirty(), 0x1FFFu);  // no hidden row
    second->SendCommand(CTimingPage::IDC_APPLY);
    std::vector<std::pair<int, int>> expected;
    for (int item = 13; item <= 23; ++item) expected.emplace_back(item, board.items[item]);
    expected.emplace_back(36, 1);
    for (int item = 24; item <= 35; ++item) expected.emplace_back(item, board.items[item]);
    expected.emplace_back(37, 1);
    EXPECT_EQ(Written(other), expected);

    // Cancel saves nothing and loads nothing.
    host.QueueFile(std::nullopt);
    page->SendCommand(CTimingPage::IDC_SAVE);
    host.QueueFile(std::nullopt);
    page->SendCommand(CTimingPage::IDC_LOAD);
    EXPECT_EQ(page->ConfigDirty(), 0u);
}

// A line that is not one number, is negative or is missing leaves its row as
// it is and unmarked; so does a value beyond its row's range, which is named.
TEST_F(IntelTimingFiles, BadNegativeAndMissingLinesLeaveTheirRowsAlone)
{
    auto* page = Open<CDDRTimmingDlg>(board);
    files.Write("odd.timing", "1\r\n-1\r\nseven\r\n 12 \r\n3x\r\n\r\n300\r\n-5\r\n0\r\n2\r\n99\r\n40\r\n");
    host.QueueFile(files.File("odd.timing"));
    page->SendCommand(CTimingPage::IDC_LOAD);
    EXPECT_EQ(page->Slider(1700)->GetPos(), 2);   // -1: as it was
    EXPECT_EQ(page->Slider(1701)->GetPos(), 9);   // "seven"
    EXPECT_EQ(page->Slider(1702)->GetPos(), 12);  // blanks around a number are fine
    EXPECT_EQ(page->Slider(1703)->GetPos(), 9);   // "3x"
    EXPECT_EQ(page->Slider(1704)->GetPos(), 24);  // empty
    EXPECT_EQ(page->Slider(1705)->GetPos(), 74);  // 300, above 255: as it was
    EXPECT_EQ(page->Slider(1706)->GetPos(), 10);  // -5
    EXPECT_EQ(page->Slider(1707)->GetPos(), 5);   // 0, below 1: as it was
    EXPECT_EQ(page->Label(1183)->text(), QStringLiteral("5"));
    EXPECT_EQ(page->Slider(1709)->GetPos(), 5);   // 99, above 15: as it was
    EXPECT_EQ(page->Slider(1710)->GetPos(), 40);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text,
              "These settings in the file are out of range and were left as they are: tRFC, tWTR, tRTP.");
    // Line 1 and the rows of lines 4, 10 and 12; the timing group's lines are missing.
    EXPECT_EQ(page->ConfigDirty(), 0x800u | 1u << 2 | 1u << 8 | 1u << 10);
    EXPECT_EQ(page->TimingDirty(), 0u);
    EXPECT_TRUE(page->TimingSwitch());

    // A file that cannot be opened changes nothing, and the page says so.
    host.QueueFile(files.File("missing.timing"));
    page->SendCommand(CTimingPage::IDC_LOAD);
    EXPECT_EQ(page->Slider(1702)->GetPos(), 12);
    ASSERT_FALSE(host.Messages().empty());
    EXPECT_EQ(host.Messages().back().text, "The file " + files.File("missing.timing") + " can not be opened.");

    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(Written(board),
              (std::vector<std::pair<int, int>>{{15, 12}, {21, 2}, {23, 40}, {36, 1}}));
}

// Rows the board does not show are never written: their lines in a file are
// not taken, whatever they hold.
TEST_F(IntelTimingFiles, HiddenRowsInAFileAreNeverMarkedOrWritten)
{
    for (const std::string northBridge : {"P55", "H55"}) {
        TimingBoard h;
        h.texts[2] = northBridge;
        h.items = {{36, 1}, {37, 1}};
        auto* page = Open<CDDRTimmingDlg>(h);
        files.Write("all.timing",
                    Lines({1, 1, 4, 3, 3, 9, 30, 1, 1, 1, 1, 15, 1, 3, 3, 3, 3, 3, 11, 2, 2, 3, 3, 0, 0, 1, 1, 1}));
        page->LoadTimingFile(0, files.File("all.timing"));
        page->SendCommand(CTimingPage::IDC_APPLY);
        std::vector<int> items;
        for (const auto& write : h.writes) items.push_back(write.item);
        const std::vector<int> expectedTiming = northBridge == "P55"
                                                    ? std::vector<int>{24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37}
                                                    : std::vector<int>{24, 26, 29, 30, 32, 34, 35, 37, 46, 48, 50};
        std::vector<int> expected = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 36};
        expected.insert(expected.end(), expectedTiming.begin(), expectedTiming.end());
        EXPECT_EQ(items, expected) << northBridge;
        delete page;
    }
}

TEST_F(IntelTimingFiles, ModeOneLoadsOnlyTheTimingGroup)
{
    auto* page = Open<CDDRTimmingDlg>(board);
    files.Write("t.timing", Lines({0, 3, 15, 15, 15, 31, 255, 15, 15, 7, 15, 63, 0, 9, 9, 17, 17, 17, 25, 8, 8, 9,
                                   9, 0, 1, -1, -1, -1}));
    page->LoadTimingFile(1, files.File("t.timing"));
    EXPECT_TRUE(page->ConfigSwitch());
    EXPECT_EQ(page->Slider(1700)->GetPos(), 2);
    EXPECT_EQ(page->ConfigDirty(), 0u);
    EXPECT_FALSE(page->TimingSwitch());
    EXPECT_FALSE(page->Slider(1711)->isEnabledTo(page));
    // The file put group 2 under Auto: its rows, drawn disabled, keep what they showed.
    EXPECT_EQ(page->Slider(1716)->GetPos(), 15);
    EXPECT_EQ(page->Label(1259)->text(), QStringLiteral("15"));
    EXPECT_EQ(page->TimingDirty(), 0x1000u);

    // A ten-line file with mode 0: switch 1042 (to Auto, so rows 0-8 are left
    // as they are) and nothing of group 2.
    TimingBoard fresh;
    fresh.items = {{36, 1}, {37, 1}};
    auto* second = Open<CDDRTimmingDlg>(fresh);
    files.Write("short.timing", Lines({0, 3, 15, 15, 15, 31, 255, 15, 15, 7}));
    second->LoadTimingFile(0, files.File("short.timing"));
    EXPECT_FALSE(second->ConfigSwitch());
    EXPECT_EQ(second->ConfigDirty(), 0x800u);
    EXPECT_EQ(second->TimingDirty(), 0u);
    EXPECT_TRUE(second->TimingSwitch());
}

// A file with line 1 = 0 and line 13 = 1: group 2 follows its own switch.
TEST_F(IntelTimingFiles, TheTimingSwitchLineAloneEnablesTheTimingGroup)
{
    board.items[36] = 0;
    board.items[37] = 0;
    auto* page = Open<CDDRTimmingDlg>(board);
    files.Write("mixed.timing", Lines({0, 2, 9, 9, 9, 24, 74, 10, 5, 4, 5, 20, 1}));
    page->LoadTimingFile(0, files.File("mixed.timing"));
    EXPECT_FALSE(page->ConfigSwitch());
    EXPECT_TRUE(page->TimingSwitch());
    EXPECT_TRUE(page->Slider(1711)->isEnabledTo(page));
    EXPECT_FALSE(page->Slider(1700)->isEnabledTo(page));
}

TEST_F(IntelTimingFiles, EnteringThePageWritesAutoTimingOnlyWhileBothGroupsAreAuto)
{
    board.items[36] = 0;
    board.items[37] = 0;
    auto* page = Open<CDDRTimmingDlg>(board);
    page->SendCommand(ID_PAGE_ENTERED);
    // P55: BIOS values as positions ("tsrWrTRd" 5 + 10 on line 19), -1 for the hidden rows.
    EXPECT_EQ(home.Read("auto.timing"), Lines({0, 2, 9, 9, 9, 24, 74, 10, 5, 4, 5, 20, 0, 5, 6, 7, 8, 9, 15, 3, 4,
                                               6, 7, 1, 0, -1, -1, -1}));
    // Written anew at every entry: it follows the BIOS.
    board.items[14] = 11;
    page->SendCommand(ID_PAGE_ENTERED);
    EXPECT_EQ(timing_file::TimingFile::LoadAuto()->Value(2), 11);

    // One group in Manual: the file stays as it is.
    for (const auto& [configItem, timingItem] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}) {
        home.Write("auto.timing", "kept");
        board.items[36] = configItem;
        board.items[37] = timingItem;
        page->SendCommand(ID_PAGE_ENTERED);
        EXPECT_EQ(home.Read("auto.timing"), "kept");
    }
    EXPECT_TRUE(board.writes.empty());
}

TEST_F(IntelTimingFiles, AutoTimingOfADirectLayoutBoardMarksItsHiddenRows)
{
    board.texts[2] = "H55";
    board.items[36] = 0;
    board.items[37] = 0;
    auto* page = Open<CDDRTimmingDlg>(board);
    page->SendCommand(ID_PAGE_ENTERED);
    EXPECT_EQ(home.Read("auto.timing"), Lines({0, 2, 9, 9, 9, 24, 74, 10, 5, 4, 5, 20, 0, 3, -1, 5, -1, -1, 5, 2,
                                               -1, 4, -1, 1, 0, 8, 6, 10}));
}

// The default file as another page reads it: one value a line, -1 and bad
// lines giving no value.
TEST(TimingFileReader, GivesAValueOnlyForNonNegativeNumbers)
{
    const auto file = timing_file::TimingFile::Parse("1\r\n-1\r\n7\nx\r\n2147483648\r\n0");
    EXPECT_EQ(file.LineCount(), 6u);
    EXPECT_EQ(file.Switch(0), true);
    EXPECT_EQ(file.Value(1), std::nullopt);
    EXPECT_EQ(file.Value(2), 7);
    EXPECT_EQ(file.Value(3), std::nullopt);
    EXPECT_EQ(file.Value(4), std::nullopt);
    EXPECT_EQ(file.Switch(5), false);
    EXPECT_EQ(file.Value(6), std::nullopt);
    TempFolder home(true);
    EXPECT_FALSE(timing_file::TimingFile::LoadAuto().has_value());
    EXPECT_EQ(timing_file::AutoTimingPath(), home.File("auto.timing"));
}

}  // namespace
}  // namespace timing_test
