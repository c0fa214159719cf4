// The over-clocking page of AMD boards on a recording test board (no AMD
// board family yet): rows by board text, items 5 and 6 by board, apply with
// its cross-reads, the refresh's window and gate, files, and the page as drawn.
#include <QDir>
#include <QImage>

#include <cstdlib>

#include "../../support/PagePicture.h"
#include "OcFixture.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "sim/SimDriver.h"
#include "sim/identity/BoardIdentity.h"

namespace oc_test {
namespace {

class TierdeckAMDTest : public PageTest<CTierdeckAMDDlg> {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        g_bWriteDefaultOcAMD = true;
        board.SetTexts({{0, "AMD"}, {7, "Ratio"}, {8, "HT Ref Clock"}, {9, "CPU Voltage"}, {10, "CPU NB"},
                       {11, "NB Voltage"}, {12, "SB Voltage"}, {13, "DDR Voltage"}, {14, "Memory"},
                       {15, "IGP Frequency"}, {16, "HT Link"}, {17, "Ref A"}, {18, "Ref B"}, {21, "CPU Fan"},
                       {22, "System Fan"}});
        board.boardId = 5122;
        board.baseClock = 200;
        SetVersion("3.0");
    }
    // The WMI baseboard version text the page reads.
    void SetVersion(const std::string& version)
    {
        sim::BoardIdentity identity = sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5122", version);
        sim::FillBoardIdentity(system.GetMachine(), identity);
    }
    std::string OcFile(const std::string& text)
    {
        elsewhere.Write("amd.oc", text);
        return elsewhere.File("amd.oc");
    }
    void Load(const std::string& path)
    {
        host_ui.QueueFile(path);
        Click(CTierdeckPage::IDC_LOAD);
        Finish(CTierdeckPage::kLoadSlot);
    }
    sim::SimulatedSystem system;
    TempFolder elsewhere;
};

TEST_F(TierdeckAMDTest, RowsFollowTheBoardTextsWithoutLock)
{
    board.wispOff = true;  // the one-button state holds nothing on this page
    board.PutBiosItem(39, 0);
    board.DropText(15);
    Open();
    const std::map<int, std::string> captions = {{1023, "HT Ref Clock"}, {1024, "CPU Voltage"}, {1040, "DDR Voltage"},
                                                 {1044, "HT Link"},      {1029, "Ref A"},       {1063, "CPU Fan"},
                                                 {1064, "System Fan"},   {1042, "Ratio"},       {1100, "Memory"}};
    for (const auto& [id, text] : captions) EXPECT_EQ(Text(id), text) << id;
    // Item 5 has no text: its row goes, item 6 stays below the gap.
    for (int id : {2207, 3308, 3216, 1084, 1043, 1019, 1020, 1036, 1037, 1038}) EXPECT_FALSE(Shown(id)) << id;
    for (int id : {2206, 2200, 2208, 3317, 3217, 1085, 1017, 1018, 1034, 1035, 1313, 1099, 1012}) EXPECT_TRUE(Shown(id)) << id;
    EXPECT_EQ(page->GetDlgItem(2208)->pos(), CTierdeckPage::OcRect(164, 146, 1, 1).topLeft());
    EXPECT_EQ(page->Slider(2200)->GetRangeMin(), 190);
    EXPECT_EQ(page->Slider(2200)->GetRangeMax(), 600);
    for (int id : {2201, 2202, 2205, 3202, 3302}) EXPECT_TRUE(Enabled(id)) << id;
    page->SendCommand(3202);
    EXPECT_EQ(Pos(2201), 6);
    page->SendCommand(3217);
    EXPECT_EQ(Pos(2208), 6);
    EXPECT_EQ(Text(1085), "i6 o6");
    EXPECT_EQ(page->ChangedRows(), 0x2u | 0x10000u);
    // The base clock at the top of its range stays there.
    page->Slider(2200)->SetPos(600);
    page->SendCommand(3201);
    EXPECT_EQ(Pos(2200), 600);
    EXPECT_EQ(PendingBaseClock().load(), 600);
}

TEST_F(TierdeckAMDTest, BoardRulesHideTheVrefIconAndMoveTheDramRowOfQB5101)
{
    struct Case {
        int id;
        const char* version;
        std::map<int, std::string> texts;
        bool icon;
    };
    const Case cases[] = {
        {5122, "3.0", {{0, "AMD"}, {17, "Ref"}}, true},  {5122, "5.0", {{0, "AMD"}, {17, "Ref"}}, false},
        {5107, "1.0", {{0, "AMD"}, {17, "Ref"}}, false}, {5101, "1.0", {{0, "AMD"}, {17, "Ref"}, {13, "DDR"}}, false},
        {5120, "1.0", {{0, "AMD"}, {14, ""}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        board.boardId = c.id;
        board.SetTexts(c.texts);
        SetVersion(c.version);
        Open();
        EXPECT_EQ(Shown(1313), c.icon);
        EXPECT_TRUE(Shown(1099));
        for (int id : {1012, 1013, 1014, 1016}) EXPECT_TRUE(Shown(id)) << id;
        if (c.id == 5101) ExpectDramRowMovedTo(*page, 165);
        delete page;
        page = nullptr;
    }
}

TEST_F(TierdeckAMDTest, ApplyHandlesItems5And6ByBoardAndReadsTheLinkedRowsBack)
{
    board.items[6].notRecommendedAbove = 5;
    board.baseClock = 50;  // no live texts over the rows looked at
    Open();
    board.ClearWrites();
    // QB5122 with version 3.x: item 6 is applied (after the question) and item 2 read back; item 5 is not.
    page->SendCommand(3216);  // item 5
    page->SendCommand(3217);  // item 6 -> 6, outside the window
    page->Slider(2203)->SetPos(9);  // the board's item 2 is still 5
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Not recommended HT Link.\nApply the setting?"}));
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetItem6 6"}));
    EXPECT_EQ(Pos(2203), 5);
    EXPECT_EQ(Text(1076), "i2 o5");

    // Item 2 cancelled: items 3 and 6 are read back from the board all the same,
    // and item 3's own change gives way to the board's value.
    host_ui.QueueAnswer(platform::ui::kIdCancel);
    board.items[2].notRecommendedAbove = 5;
    board.items[3].current = 2;
    board.items[6].current = 4;
    board.ClearWrites();
    page->SendCommand(3204);  // item 2 -> 6
    page->SendCommand(3205);  // item 3 -> 6
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    ASSERT_FALSE(Questions().empty());
    EXPECT_EQ(Questions().back(), "Not recommended NB Voltage.\nApply the setting?");
    EXPECT_TRUE(board.Writes().empty());
    EXPECT_EQ(Pos(2203), 5);
    EXPECT_EQ(Pos(2204), 2);
    EXPECT_EQ(Pos(2208), 4);
    EXPECT_EQ(page->ChangedRows(), 0u);

    // Any other board: items 5 and 6 are never applied.
    delete page;
    page = nullptr;
    board.boardId = 5129;
    Open();
    board.ClearWrites();
    page->SendCommand(3216);
    page->SendCommand(3317);
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_TRUE(board.Writes().empty());
}

// A row whose kind an earlier row's write reads back is not written by Apply:
// while a later row's question is open it already shows what the board holds,
// value and colour, not the change Apply drops.
TEST_F(TierdeckAMDTest, ARowAnEarlierWriteReadsBackShowsTheBoardWhileALaterRowIsAsked)
{
    board.baseClock = 50;  // no live texts over the rows looked at
    board.items[3].current = 2;
    board.items[3].notRecommendedAbove = 2;
    board.items[4].current = 5;
    board.items[4].notRecommendedAbove = 5;
    Open();
    board.ClearWrites();
    const COLORREF inWindow = page->Label(1077)->TextColor();
    page->SendCommand(3204);  // item 2 -> 6: its write reads item 3 back
    page->SendCommand(3205);  // item 3 -> 3, outside its window
    page->SendCommand(3206);  // item 4 -> 6, asked
    ASSERT_EQ(Text(1077), "i3 o3");
    ASSERT_NE(page->Label(1077)->TextColor(), inWindow);
    int shownPos = -1;
    std::string shownText;
    COLORREF shownColor = 0;
    host_ui.onMessage = [&](const platform::ui::ScriptedHost::Shown&) {
        shownPos = Pos(2204);
        shownText = Text(1077);
        shownColor = page->Label(1077)->TextColor();
    };
    host_ui.QueueAnswer(platform::ui::kIdOk);
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    host_ui.onMessage = nullptr;
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Not recommended DDR Voltage.\nApply the setting?"}));
    EXPECT_EQ(shownPos, 2);
    EXPECT_EQ(shownText, "i3 o2");
    EXPECT_EQ(shownColor, inWindow);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetItem2 6", "SetItem4 6"}));
    EXPECT_EQ(Pos(2204), 2);
}

// A row whose write does not take (an item this board version cannot set):
// the row goes back to what the board reads, and the page names it.
TEST_F(TierdeckAMDTest, ARowWhoseWriteDoesNotTakeShowsTheValueReadBack)
{
    board.baseClock = 50;  // no live texts over the rows looked at
    board.items[6].current = 9;
    board.items[6].stuck = true;
    Open();
    board.ClearWrites();
    page->SendCommand(3317);  // item 6 down to 8
    EXPECT_EQ(Text(1085), "i6 o8");
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetItem6 8"}));
    EXPECT_EQ(Questions(), std::vector<std::string>{"These settings could not be written: HT Link."});
    EXPECT_EQ(Pos(2208), 9);
    EXPECT_EQ(Text(1085), "i6 o9");

    // Once it takes, it stays as set and nothing is said.
    board.items[6].stuck = false;
    page->SendCommand(3317);
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Pos(2208), 8);
}

TEST_F(TierdeckAMDTest, FileLines17And18ShiftByBoard)
{
    board.boardId = 5107;
    board.ocMode = 0;
    Open();
    board.ClearWrites();
    // default.oc by the Load button: the stored mode (Cooling) shifts item 5 by -3 and item 6 by -1 on 5107.
    const std::string lines =
        "200\r\n5\r\n5\r\n5\r\n5\r\n5\r\n9\r\n5\r\n5\r\n5\r\n5\r\n1000\r\n1000\r\n1000\r\n1000\r\n1000\r\n2\r\n5\r\n";
    elsewhere.Write("default.oc", lines);
    Load(elsewhere.File("default.oc"));
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 197", "SetItem5 0", "SetItem6 4"}));
    EXPECT_EQ(Pos(2207), 0);
    EXPECT_EQ(Pos(2208), 4);

    // A file of the other page (16 lines) leaves items 5 and 6 alone.
    board.ClearWrites();
    Load(OcFile("200\r\n5\r\n5\r\n5\r\n5\r\n5\r\n9\r\n5\r\n5\r\n5\r\n5\r\n1000\r\n1000\r\n1000\r\n1000\r\n1000\r\n"));
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 200"}));

    // QB5122 takes lines 17 and 18 only with a 5.x board version.
    delete page;
    page = nullptr;
    board.boardId = 5122;
    Open();
    board.ClearWrites();
    const std::string file = OcFile(lines);
    Load(file);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 200"}));
    SetVersion("5.1");
    board.ClearWrites();
    Load(file);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 200", "SetItem5 2", "SetItem6 5"}));
}

TEST_F(TierdeckAMDTest, RefreshWindowAndPresetGateOfAmdBoards)
{
    board.SetText(1, "AMD7s");
    board.PutBiosItem(206, 1);
    board.baseClock = 219;
    Open();
    board.SetCurrentText(0, "1.250 V");
    RefreshPasses(2);
    EXPECT_EQ(Pos(2200), 219);
    EXPECT_EQ(Text(1074), "1.250 V");  // item 0's live text is always taken here
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_TRUE(Enabled(id)) << id;
    board.baseClock = 220;
    RefreshPasses(2);
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_FALSE(Enabled(id)) << id;
    board.baseClock = 301;
    RefreshPasses(2);
    EXPECT_EQ(Pos(2200), 220);
}

TEST_F(TierdeckAMDTest, PageAsDrawn)
{
    for (int n : {5, 6}) board.items[n].max = 20;
    const char* texts[] = {"1.3500 V", "1.200 V", "1.100 V", "1.200 V", "1.500 V", "500 MHz", "2000 MHz", "0.750 V", "0.750 V"};
    for (int n = 0; n <= 8; ++n) board.SetCurrentText(n, texts[n]);
    Open();
    page->show();
    RefreshPasses(2);
    const QImage image = page->grab().toImage();
    EXPECT_TRUE(page->HasBackground());
    ExpectTextsFit(*page);
    SavePagePicture(image, "overclock-amd-page.png");
}

}  // namespace
}  // namespace oc_test
