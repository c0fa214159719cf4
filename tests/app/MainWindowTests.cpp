/*
 * Tests the main window's menu and page switching against a configurable TestBoard, using Qt's
 * test tools. TestDlg replaces every known page with a RecordingPage that logs the commands it
 * receives. Tests can then check which pages were created, in what order, which one is shown and
 * what each was sent. The MainWindowTest fixture points the global board at its own TestBoard,
 * opens a fresh window each time Open is called, and clears the global again in TearDown. The page
 * set and menu layout are decided while the window is created, so every board field must be set
 * before Open. Clicks and commands go through the settled helpers, so their effects can be checked
 * as soon as those helpers return.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <map>
#include <memory>

#include "TestBoard.h"
#include "app/AboutDlg.h"
#include "app/PageFactory.h"
#include "app/PageIds.h"
#include "app/TunewrightDlg.h"
#include "frame/BitmapSlider.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"
#include "support/TempFolder.h"

namespace {

// A page that records the commands it receives.
class RecordingPage : public TStackedPage {
public:
    explicit RecordingPage(unsigned id) : TStackedPage(id) {}
    // Command ids in the order they arrived; tests compare the whole vector, so an extra, missing
    // or reordered relay fails.
    std::vector<int> commands;

protected:
    // Accepts every command after recording it, so the window treats each relay as handled.
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
};

// The main window with a page of every known id.
class TestDlg : public CTunewrightDlg {
public:
    // Ids that CreatePage actually built, in creation order; tests compare this sequence exactly,
    // order included.
    std::vector<unsigned> created;

    // Finds an already-created page by id, or returns null for one never created. The static_cast
    // is sound only because CreatePage below builds nothing but RecordingPage objects.
    RecordingPage* Page(unsigned id)
    {
        TStackedPageHelper* helper = FindPage(id);
        return helper ? static_cast<RecordingPage*>(helper->GetPage()) : nullptr;
    }
    // Id of the active page, or 0 when no page is active.
    unsigned Shown()
    {
        TStackedPageHelper* helper = ActivePage();
        return helper ? helper->m_nId : 0;
    }

protected:
    // Builds a RecordingPage only for an id listed by PageClasses() and returns null for any
    // other, so an unknown id creates nothing and is not added to created.
    TStackedPage* CreatePage(unsigned id) override
    {
        for (const PageClass& page : PageClasses())
            if (page.id == id) {
                created.push_back(id);
                return new RecordingPage(id);
            }
        return nullptr;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    // Builds and initialises the window on the board as configured so far.
    template <typename Dialog = TestDlg>
    std::unique_ptr<Dialog> Open()
    {
        // Must be assigned before construction because the window reads the board while it is
        // created; loops may call Open again after changing the board, and each call builds a new
        // window on the same board.
        g_pBoard = &board;
        auto dialog = std::make_unique<Dialog>();
        dialog->Create(nullptr);
        dialog->show();
        return dialog;
    }
    // Clears the global so nothing after the test reaches this fixture's board once it is
    // destroyed.
    void TearDown() override { g_pBoard = nullptr; }

    // A click on an entry, judged once carried out (in the GUI thread's turn).
    static void Click(CTunewrightDlg& dialog, int id) { MouseClickSettled(dialog.MenuButton(id)); }
    // isVisibleTo(&dialog) judges visibility relative to the window, so a collapsed child reads
    // false even though the window itself is shown.
    static bool Visible(CTunewrightDlg& dialog, int id) { return dialog.MenuButton(id)->isVisibleTo(&dialog); }
    static bool Checked(CTunewrightDlg& dialog, int id) { return dialog.MenuButton(id)->isChecked(); }
    // Maps each menu entry, from the system-info entry through the last power-saving entry, to its
    // y. Tests compare whole maps to prove that a header shifts exactly the entries below it and
    // that a second click restores every position.
    static std::map<int, int> Tops(CTunewrightDlg& dialog)
    {
        std::map<int, int> tops;
        for (int id = IDC_MENU_SYSTEM_INFO; id <= IDC_MENU_LW_WISP; ++id) tops[id] = dialog.MenuButton(id)->y();
        return tops;
    }

    // Members are built top to bottom: temp home, scripted host, its scope, then the board.
    // Destruction runs in reverse, so the host scope ends before the host it installed.
    TempFolder home{true};
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    TestBoard board;
};

}  // namespace

TEST_F(MainWindowTest, StartsWithTheSystemGroupOpenAndTheSystemPageShown)
{
    QWidget launcher;
    launcher.setWindowTitle(QStringLiteral("StartTunewright"));
    launcher.show();
    auto dialog = Open();
    EXPECT_FALSE(launcher.isVisible());  // the launcher's window is closed
    EXPECT_EQ(dialog->Shown(), IDD_SYSTEM_PAGE);
    // 2100, 2104 and 2109 are the group headers and 2101 to 2103 the open system group's entries;
    // the over-clocking and power-saving children start hidden.
    for (int id : {2100, 2101, 2102, 2103, 2104, 2109}) EXPECT_TRUE(Visible(*dialog, id)) << id;
    for (int id : {2105, 2106, 2107, 2108, 2110, 2111, 2112, 2113, 2115}) EXPECT_FALSE(Visible(*dialog, id)) << id;
    EXPECT_TRUE(Checked(*dialog, 2101));
    EXPECT_TRUE(dialog->HasBackground());
    EXPECT_TRUE(dialog->RegionEnabled());
    // The rounded corners of the picture are cut out of the window.
    EXPECT_FALSE(dialog->WindowRegion().contains(QPoint(0, 0)));
    // A central point stays inside the cut shape, so the region holds more than the corners'
    // complement of nothing.
    EXPECT_TRUE(dialog->WindowRegion().contains(QPoint(400, 300)));
}

TEST_F(MainWindowTest, SystemHeaderMovesEverythingBelowBy75AndBack)
{
    auto dialog = Open();
    const auto before = Tops(*dialog);
    // Collapsing keeps the header's own y and moves every later entry up by 75; for example, an
    // entry at 400 goes to 325.
    Click(*dialog, 2100);
    const auto collapsed = Tops(*dialog);
    EXPECT_EQ(collapsed.at(2100), before.at(2100));
    for (int id = 2101; id <= 2115; ++id) EXPECT_EQ(collapsed.at(id), before.at(id) - 75) << id;
    for (int id : {2101, 2102, 2103}) EXPECT_FALSE(Visible(*dialog, id));
    Click(*dialog, 2100);
    EXPECT_EQ(Tops(*dialog), before);
    for (int id : {2101, 2102, 2103}) EXPECT_TRUE(Visible(*dialog, id));
    EXPECT_TRUE(Checked(*dialog, 2101));  // the group's checks do not change
}

TEST_F(MainWindowTest, OverclockingGroupShowsEntriesByTheBoardsTests)
{
    struct Case {
        const char* tag;
        const char* reduced;  // text 37
        bool biosMap, profile, wispSwitch, wispReady;
        bool advanced, wisp, profilePage;
    };
    // The first row clears every board test and shows 2106, 2107 and 2108. Each other row changes
    // something from it (the tag with wisp not ready, no BIOS map, or a non-empty text 37) and
    // shows none of the three.
    const Case cases[] = {
        {"", "", true, true, true, true, true, true, true},
        {"AMD7s", "", true, true, true, false, false, false, false},
        {"", "", false, false, false, true, false, false, false},
        {"", "reduced", true, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + "/" + c.reduced);
        board.texts = {{0, "Intel"}, {1, c.tag}, {37, c.reduced}};
        board.biosMapFound = c.biosMap;
        board.profileMask = c.profile;
        board.wispSwitch = c.wispSwitch;
        board.wispReady = c.wispReady;
        auto dialog = Open();
        const auto before = Tops(*dialog);
        Click(*dialog, 2104);
        EXPECT_TRUE(Visible(*dialog, 2105));
        EXPECT_EQ(Visible(*dialog, 2106), c.advanced);
        EXPECT_EQ(Visible(*dialog, 2107), c.wisp);
        EXPECT_EQ(Visible(*dialog, 2108), c.profilePage);
        const auto after = Tops(*dialog);
        // Opening the group moves 2107 and everything after it down by 100 and leaves 2101 to 2106
        // in place. This holds whichever of its entries the board shows, so an entry at 300 always
        // lands at 400.
        for (int id = 2101; id <= 2115; ++id) EXPECT_EQ(after.at(id), before.at(id) + (id >= 2107 ? 100 : 0)) << id;
        Click(*dialog, 2104);
        EXPECT_EQ(Tops(*dialog), before);
        for (int id = 2105; id <= 2108; ++id) EXPECT_FALSE(Visible(*dialog, id));
    }
}

TEST_F(MainWindowTest, CollapsingPowerSavingCollapsesItsAdvancedPartLeaving2111Checked)
{
    // Board 5109 with both the LED and MOSFET texts is one whose advanced sub-group shows 2112,
    // 2113 and 2114.
    board.boardId = 5109;
    board.texts = {{0, "Intel"}, {32, "LED"}, {33, "MOSFET"}};
    auto dialog = Open();
    Click(*dialog, 2109);  // open
    EXPECT_TRUE(Visible(*dialog, 2110));
    EXPECT_TRUE(Visible(*dialog, 2111));
    Click(*dialog, 2111);  // advanced open
    for (int id : {2112, 2113, 2114}) EXPECT_TRUE(Visible(*dialog, id)) << id;
    EXPECT_TRUE(Checked(*dialog, 2111));
    Click(*dialog, 2109);  // close
    for (int id : {2110, 2111, 2112, 2113, 2114}) EXPECT_FALSE(Visible(*dialog, id)) << id;
    // Collapsing the parent hides the advanced entries but leaves 2111's check untouched.
    EXPECT_TRUE(Checked(*dialog, 2111));
}

TEST_F(MainWindowTest, PageSetFollowsTheBoard)
{
    struct Case {
        const char* vendor;
        int id, version, detected;
        bool wispOff;
        std::vector<unsigned> pages;
        bool ledEnabled;
    };
    // After the first page the vendor picks two pages (206 and 205 for AMD, 129 and 138
    // otherwise), then 131, 135 and 136 follow. The board decides the rest. The two 5122 rows
    // differ only in detected version, which alone decides whether the LED entry starts enabled
    // without LED text. 5109 with its button off also inserts 186 right after the first page.
    const Case cases[] = {
        {"AMD", 5000, 1, 1, false, {130, 206, 205, 131, 135, 136}, false},
        {"VIA", 5000, 1, 1, false, {130, 129, 138, 131, 135, 136}, false},
        {"Intel", 5112, 1, 1, false, {130, 129, 138, 131, 135, 136, 139, 133}, false},
        {"INTEL", 5112, 2, 1, false, {130, 129, 138, 131, 135, 136, 139}, false},
        {"Intel", 5109, 1, 1, true, {130, 186, 129, 138, 131, 135, 136, 139, 133, 132}, false},
        {"AMD", 5122, 1, 5, false, {130, 206, 205, 131, 135, 136, 139, 133}, true},
        {"AMD", 5122, 1, 4, false, {130, 206, 205, 131, 135, 136, 139, 133}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " " + std::to_string(c.id) + " v" + std::to_string(c.version));
        board.texts = {{0, c.vendor}};  // text 32 empty: the LED entry starts disabled
        board.boardId = c.id;
        board.version = c.version;
        board.detectedVersion = c.detected;
        board.wispButtonOff = c.wispOff;
        auto dialog = Open();
        EXPECT_EQ(dialog->created, c.pages);
        EXPECT_EQ(dialog->MenuButton(2113)->isEnabled(), c.ledEnabled);
        // Created pages start hidden; only the system page may be visible after start-up.
        for (unsigned id : c.pages) EXPECT_FALSE(dialog->Page(id)->isVisible() && id != IDD_SYSTEM_PAGE) << id;
    }
}

// Every row of the page-set tables, for every board id each row names: the
// pages added at start-up and the menu entries enabled or hidden (the texts
// for the LED and MOSFET entries are set, so step 6 enables 2113 and shows
// 2114 before the rows act).
TEST_F(MainWindowTest, EveryBoardRowOfThePageSet)
{
    struct Row {
        const char* vendor;
        std::vector<int> ids;
        int version;   // GetBoardVersion
        int detected;  // DetectBoardVersion
        bool ledText;  // text 32 set
        std::vector<unsigned> added;  // after 130, the two vendor pages, 131, 135, 136
        bool enabled2111, enabled2113, hidden2114;
    };
    const Row rows[] = {
        {"AMD", {5122}, 1, 5, false, {139, 133}, true, true, false},
        {"AMD", {5122}, 1, 4, false, {139, 133}, true, false, false},
        {"AMD", {5129}, 1, 1, true, {139, 133}, true, true, false},
        {"AMD", {5101, 5107, 5108, 5123}, 1, 1, true, {}, false, false, false},
        {"AMD", {5120, 51201}, 1, 1, true, {}, true, false, false},
        {"AMD", {5137, 5112}, 1, 1, true, {}, true, true, false},
        {"Intel", {5103}, 1, 1, true, {139}, true, true, true},
        {"Intel", {5109, 5110, 5111, 5113}, 1, 1, true, {139, 133, 132}, true, true, false},
        {"Intel", {5112, 5114, 5116, 5126, 5128, 5132, 5134, 5135, 5136}, 1, 1, true, {139, 133}, true, true, true},
        {"INTEL", {5112, 5114, 5116, 5126, 5128, 5132, 5134, 5135, 5136}, 0, 1, true, {139}, true, false, false},
        {"Intel", {5115, 5118, 5125, 5127}, 2, 1, true, {139, 133}, true, true, false},
        {"Intel", {5115, 5118, 5125, 5127}, 0, 1, true, {}, false, true, false},
        {"Intel", {5117, 5139}, 1, 1, true, {}, false, true, false},
        {"Intel", {5119, 51197}, 1, 1, true, {139, 133}, true, true, false},
        {"Intel", {5104, 5122, 5129}, 1, 1, true, {}, true, true, false},
    };
    // Each row is checked for every id it lists, with a fresh window per id.
    for (const Row& row : rows) {
        for (int id : row.ids) {
            SCOPED_TRACE(std::string(row.vendor) + " " + std::to_string(id) + " version " + std::to_string(row.version) +
                         " detected " + std::to_string(row.detected));
            // Reassigning the map drops the previous id's texts; the MOSFET text is always set,
            // and the LED text only when the row asks for it.
            board.texts = {{0, row.vendor}, {33, "MOSFET"}};
            if (row.ledText) board.texts[32] = "LED";
            board.boardId = id;
            board.version = row.version;
            board.detectedVersion = row.detected;
            auto dialog = Open();
            const bool amd = std::string(row.vendor) == "AMD";
            // Only the exact vendor "AMD" gets 206 and 205; "Intel", "INTEL" and any other text
            // get 129 and 138.
            std::vector<unsigned> pages = {130, amd ? 206u : 129u, amd ? 205u : 138u, 131, 135, 136};
            pages.insert(pages.end(), row.added.begin(), row.added.end());
            EXPECT_EQ(dialog->created, pages);
            EXPECT_EQ(dialog->MenuButton(2111)->isEnabled(), row.enabled2111);
            EXPECT_EQ(dialog->MenuButton(2113)->isEnabled(), row.enabled2113);
            EXPECT_EQ(dialog->MenuButton(2114)->isHidden(), row.hidden2114);
        }
    }
}

// Every row of the board table of the power-saving advanced sub-group: which
// of its entries the sub-group shows once opened.
TEST_F(MainWindowTest, EveryBoardRowOfThePowerSavingAdvancedGroup)
{
    struct Row {
        std::vector<int> ids;
        int detected;
        bool shown2113, enabled2113, shown2114;
    };
    const Row rows[] = {
        {{5103, 5112, 5114, 5115, 5116, 5117, 5125, 5126, 5127, 5128}, 1, false, true, false},
        {{5104}, 1, true, true, false},
        {{5109, 5110, 5111, 5113}, 1, true, true, true},
        {{5118, 5119, 51197}, 1, true, true, false},
        {{5122}, 5, true, true, false},
        {{5122}, 4, false, false, false},
        {{5136, 5137}, 1, true, true, true},
    };
    for (const Row& row : rows) {
        for (int id : row.ids) {
            SCOPED_TRACE(std::to_string(id) + " detected " + std::to_string(row.detected));
            // A vendor text that no page-set row reacts to but 5122's, and no LED text: 2113
            // starts disabled, so only 5122's own rule can enable it.
            board.texts = {{0, "VIA"}, {33, "MOSFET"}};
            if (id != 5122) board.texts[32] = "LED";
            board.boardId = id;
            board.detectedVersion = row.detected;
            auto dialog = Open();
            Click(*dialog, 2109);  // the group open
            Click(*dialog, 2111);  // its advanced part open
            EXPECT_TRUE(Visible(*dialog, 2112));
            EXPECT_EQ(Visible(*dialog, 2113), row.shown2113);
            EXPECT_EQ(dialog->MenuButton(2113)->isEnabled(), row.enabled2113);
            EXPECT_EQ(Visible(*dialog, 2114), row.shown2114);
            // 2115 never appears in the opened advanced sub-group on any listed board.
            EXPECT_FALSE(Visible(*dialog, 2115));
        }
    }
}

TEST_F(MainWindowTest, TimingEntryShowsThePageOfTheVendorOrNothing)
{
    for (const char* vendor : {"AMD", "INTEL", "VIA"}) {
        SCOPED_TRACE(vendor);
        board.texts = {{0, vendor}};
        auto dialog = Open();
        CommandSettled(*dialog, IDC_MENU_OC_ADVANCED);
        // AMD gets its own timing page. VIA has none, so the system page stays shown with 2101
        // still checked and 2106 unchecked. Any other vendor, here "INTEL", gets the generic
        // timing page.
        const unsigned expected = std::string(vendor) == "AMD" ? IDD_DDR_TIMING_AMD_PAGE
                                : std::string(vendor) == "VIA" ? IDD_SYSTEM_PAGE
                                                               : IDD_DDR_TIMING_PAGE;
        EXPECT_EQ(dialog->Shown(), expected);
        if (expected != IDD_SYSTEM_PAGE) {
            // The entered page receives exactly one ID_PAGE_ENTERED and nothing else.
            EXPECT_EQ(dialog->Page(expected)->commands, (std::vector<int>{ID_PAGE_ENTERED}));
            EXPECT_TRUE(Checked(*dialog, 2106));
        } else {
            EXPECT_FALSE(Checked(*dialog, 2106));
            EXPECT_TRUE(Checked(*dialog, 2101));
        }
    }
}

TEST_F(MainWindowTest, MenuItemsSwitchPagesAndTheirChecks)
{
    auto dialog = Open();
    // 2113 is checked by hand to show which checks each entry clears: 2102 leaves it set, 2103
    // clears it.
    dialog->MenuButton(2113)->setChecked(true);
    Click(*dialog, 2102);
    EXPECT_EQ(dialog->Shown(), IDD_CPU_PAGE);
    EXPECT_TRUE(Checked(*dialog, 2102));
    EXPECT_FALSE(Checked(*dialog, 2101));
    EXPECT_TRUE(Checked(*dialog, 2113));  // not among the entries 2102 clears
    Click(*dialog, 2103);
    EXPECT_EQ(dialog->Shown(), IDD_SPD_PAGE);
    EXPECT_FALSE(Checked(*dialog, 2113));
    EXPECT_FALSE(Checked(*dialog, 2102));
    // The over-clocking basic command shows its page and sends that page exactly one
    // ID_PAGE_ENTERED.
    CommandSettled(*dialog, IDC_MENU_OC_BASIC);
    EXPECT_EQ(dialog->Shown(), IDD_TIERDECK_PAGE);
    EXPECT_EQ(dialog->Page(IDD_TIERDECK_PAGE)->commands, (std::vector<int>{ID_PAGE_ENTERED}));
    Click(*dialog, 2101);
    EXPECT_EQ(dialog->Shown(), IDD_SYSTEM_PAGE);
    EXPECT_TRUE(Checked(*dialog, 2101));
    // Switching away hides the CPU page but keeps it: Page still finds it, so created pages are
    // reused rather than rebuilt.
    EXPECT_FALSE(dialog->Page(IDD_CPU_PAGE)->isVisible());
}

TEST_F(MainWindowTest, RelaysCarryChipChoicesAndModesBetweenPages)
{
    board.boardId = 5109;  // pages 139, 133 and 132 from the start
    auto dialog = Open();
    // A MOSFET selection at offset 3 switches to the LED page, which gets ID_LED_REFRESH first and
    // then the LED selection at the same offset. The menu then checks 2113 together with its
    // advanced parent 2111.
    CommandSettled(*dialog, ID_MOSFET_SELECTED_FIRST + 3);
    EXPECT_EQ(dialog->Shown(), IDD_LED_PAGE);
    EXPECT_EQ(dialog->Page(IDD_LED_PAGE)->commands, (std::vector<int>{ID_LED_REFRESH, ID_LED_SELECTED_FIRST + 3}));
    EXPECT_TRUE(Checked(*dialog, 2113));
    EXPECT_TRUE(Checked(*dialog, 2111));

    // An LED selection at offset 9 goes the other way: the MOSFET page becomes active and receives
    // only the clear command at offset 9, and the check moves from 2113 to 2114.
    CommandSettled(*dialog, ID_LED_SELECTED_FIRST + 9);
    EXPECT_EQ(dialog->Shown(), IDD_MOSFET_PAGE);
    EXPECT_EQ(dialog->Page(IDD_MOSFET_PAGE)->commands, (std::vector<int>{ID_MOSFET_CLEAR_FIRST + 9}));
    EXPECT_TRUE(Checked(*dialog, 2114));
    EXPECT_FALSE(Checked(*dialog, 2113));

    // A mode command is passed to the power-saving page without switching to it, so the MOSFET
    // page stays shown.
    CommandSettled(*dialog, ID_LW_MODE_OPTIMIZE);
    EXPECT_EQ(dialog->Page(IDD_LW_PAGE)->commands, (std::vector<int>{ID_LW_MODE_OPTIMIZE}));
    EXPECT_EQ(dialog->Shown(), IDD_MOSFET_PAGE);

    // Showing a page by command leaves the menu's checks as they were.
    CommandSettled(*dialog, ID_SHOW_OC_WISP_DISABLE);
    EXPECT_EQ(dialog->Shown(), IDD_OC_WISP_DISABLE_PAGE);
    EXPECT_TRUE(Checked(*dialog, 2114));  // the menu's checks do not change
}

TEST_F(MainWindowTest, ModeRelayWithoutThePowerSavingPageDoesNothing)
{
    // No page-set row names 9999, so the power-saving page is never built; the relay must create
    // no page and leave the system page shown.
    board.boardId = 9999;
    auto dialog = Open();
    const auto pages = dialog->created;
    CommandSettled(*dialog, ID_LW_MODE_MAX);
    EXPECT_EQ(dialog->created, pages);
    EXPECT_EQ(dialog->Shown(), IDD_SYSTEM_PAGE);
}

TEST_F(MainWindowTest, EntryWhosePageIsNotBuiltYetDoesNothing)
{
    // An entry whose page class is not part of this build (yet).
    int entry = 0;
    // Probes each candidate page class with a null parent, and unique_ptr deletes whatever comes
    // back at once. The first entry whose class yields null is used; when both classes build, the
    // test is skipped instead of failed.
    for (const auto& [id, pageId] : {std::pair{2110, IDD_HW_MONITOR_PAGE}, {2112, IDD_LW_PAGE}}) {
        if (!std::unique_ptr<TStackedPage>(CreatePageObject(pageId, nullptr))) {
            entry = id;
            break;
        }
    }
    if (!entry) GTEST_SKIP() << "every page class of the menu is built";
    // The plain CTunewrightDlg is used, so the page comes from its own CreatePage rather than
    // TestDlg's RecordingPage.
    auto dialog = Open<CTunewrightDlg>();
    Click(*dialog, entry);
    // A click whose page cannot be built checks nothing, and the previous entry keeps its check.
    EXPECT_FALSE(Checked(*dialog, entry));
    EXPECT_TRUE(Checked(*dialog, 2101));
}

TEST_F(MainWindowTest, EnterEscapeF1AndAltDoNothing)
{
    auto dialog = Open();
    // Each key goes both to the window and to a focused-capable menu button, since either could be
    // the one that ends a dialog.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F1, Qt::Key_Alt}) {
        QTest::keyClick(dialog.get(), key);
        QTest::keyClick(dialog->MenuButton(2101), key);
    }
    // Flushes any posted close or end, so the checks below see its effect.
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->HasEnded());
}

TEST_F(MainWindowTest, LogoOpensTheMakersAddress)
{
    auto dialog = Open();
    QTest::mouseClick(dialog->MenuButton(IDC_BN_LOGO), Qt::LeftButton);
    // The scripted host records each URL the program asks to open instead of opening it; exactly
    // one must be asked for.
    ASSERT_EQ(host.Urls().size(), 1u);
    EXPECT_EQ(host.Urls()[0].rfind("https://", 0), 0u);
}

TEST_F(MainWindowTest, AboutBoxEndsByEnterEscapeAndItsCloseButton)
{
    auto dialog = Open();
    for (int way = 0; way < 3; ++way) {
        bool sawAbout = false;
        // mouseClick returns only after the modal box closes, so the checks run from a zero-delay
        // timer inside the box's own event loop. An ASSERT failing there only leaves the lambda,
        // and sawAbout shows whether the lambda got that far.
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            sawAbout = true;
            EXPECT_FALSE(about->WindowRegion().contains(QPoint(0, 0)));  // cut corner
            EXPECT_TRUE(about->WindowRegion().contains(QPoint(200, 130)));
            // way selects the closing route: Escape, then Return, then a click on the box's item
            // 1120.
            if (way == 0) QTest::keyClick(about, Qt::Key_Escape);
            else if (way == 1) QTest::keyClick(about, Qt::Key_Return);
            else QTest::mouseClick(static_cast<QAbstractButton*>(about->GetDlgItem(1120)), Qt::LeftButton);
        });
        QTest::mouseClick(dialog->MenuButton(IDC_BN_ABOUT), Qt::LeftButton);
        EXPECT_TRUE(sawAbout);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->HasEnded());
    }
}

// The one-button entry opens the settings page where the board keeps it (its
// mode set at start-up: button off, item 39 reading 0), the switch page
// otherwise; either way the entry is the one checked.
TEST_F(MainWindowTest, OneButtonEntryOpensTheSettingsPageWhereTheBoardKeepsIt)
{
    struct Case {
        bool buttonOff;
        int item39;
        unsigned shown;
    };
    // Only the button off with item 39 at 0 gives the enable page; item 39 at 1, or the button on,
    // gives the disable page.
    for (const Case& c : {Case{true, 0, IDD_OC_WISP_ENABLE_PAGE}, Case{true, 1, IDD_OC_WISP_DISABLE_PAGE},
                          Case{false, 0, IDD_OC_WISP_DISABLE_PAGE}}) {
        SCOPED_TRACE(std::to_string(c.buttonOff) + "/" + std::to_string(c.item39));
        // Both wisp tests pass so that 2107 is offered at all; the ASSERT below stops the case if
        // it is not.
        board.wispSwitch = board.wispReady = true;
        board.wispButtonOff = c.buttonOff;
        board.biosItem39 = c.item39;
        auto dialog = Open();
        // 2107 is hidden until its group is opened, so the header is clicked first.
        Click(*dialog, 2104);
        ASSERT_TRUE(Visible(*dialog, 2107));
        Click(*dialog, 2107);
        EXPECT_EQ(dialog->Shown(), c.shown);
        EXPECT_TRUE(Checked(*dialog, 2107));
        EXPECT_FALSE(Checked(*dialog, 2101));
        // The settings page's switch leads on to the switch page.
        CommandSettled(*dialog, ID_SHOW_OC_WISP_DISABLE);
        EXPECT_EQ(dialog->Shown(), IDD_OC_WISP_DISABLE_PAGE);
    }
}

// Tab goes through the skinned buttons in menu order; Enter and Space press
// the focused one, and neither they nor Escape end the window.
TEST_F(MainWindowTest, KeyboardReachesTheMenuAndPressesTheFocusedEntry)
{
    auto dialog = Open();
    dialog->activateWindow();
    // Keyboard focus and Tab handling need the window to be active, so the test waits for that
    // before moving focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->MenuButton(2100)->setFocus(Qt::TabFocusReason);
    std::vector<int> order;
    // Six presses visit only the visible entries, so the collapsed children 2105 to 2108 are
    // skipped.
    for (int i = 0; i < 6; ++i) {
        auto* focused = qobject_cast<CxSkinButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr) << i;
        order.push_back(focused->Id());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<int>{2100, 2101, 2102, 2103, 2104, 2109}));

    // The focused entry shows a mark a mouse user does not get.
    CxSkinButton* cpu = dialog->MenuButton(2102);
    cpu->setFocus(Qt::TabFocusReason);
    // A grab taken with focus is compared with one taken after focus moves away; differing images
    // prove a focus mark is drawn.
    const QImage focused = cpu->grab().toImage();
    dialog->MenuButton(2103)->setFocus(Qt::TabFocusReason);
    EXPECT_NE(cpu->grab().toImage(), focused);

    cpu->setFocus(Qt::TabFocusReason);
    // Return and Space activate the focused entry the way a click does; SettleGuiTurns lets the
    // switch finish before the check.
    QTest::keyClick(cpu, Qt::Key_Return);
    SettleGuiTurns();
    EXPECT_EQ(dialog->Shown(), IDD_CPU_PAGE);
    EXPECT_TRUE(Checked(*dialog, 2102));
    CxSkinButton* memory = dialog->MenuButton(2103);
    memory->setFocus(Qt::TabFocusReason);
    QTest::keyClick(memory, Qt::Key_Space);
    SettleGuiTurns();
    EXPECT_EQ(dialog->Shown(), IDD_SPD_PAGE);
    EXPECT_TRUE(Checked(*dialog, 2103));
    QTest::keyClick(memory, Qt::Key_Escape);
    QTest::keyClick(memory, Qt::Key_Enter);
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->HasEnded());
}

// Only the main window's own background moves it: a press that reaches a page
// (its background, or a disabled slider on it, which hands the press on) ends
// at the page, whatever the mouse does afterwards.
TEST_F(MainWindowTest, OnlyItsOwnBackgroundMovesTheWindowNotAPressOnADisabledSlider)
{
    auto dialog = Open();
    // The window must be exposed for its QWindow to deliver the synthetic mouse events below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QWidget* page = dialog->ActivePage()->GetPage();
    ASSERT_NE(page, nullptr);
    // The slider is parented to the page, so it is deleted with the page; SetRange gives it
    // positions that a drag could move to.
    auto* slider = new CBitmapSlider(page, 1700);
    slider->setGeometry(40, 40, 120, 20);
    slider->SetRange(0, 10);
    slider->setEnabled(false);
    slider->show();
    QWindow* window = dialog->windowHandle();
    // Press at a point of the window, drag, let go: as the window system delivers it.
    auto drag = [&](QPoint from) {
        // Events are sent to the QWindow in window coordinates, so Qt routes them to whichever
        // widget is under the point, as it does with real input.
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(30, 20));
        QTest::mouseMove(window, from + QPoint(60, 40));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(60, 40));
    };

    const QPoint start = dialog->pos();
    drag(slider->mapTo(dialog.get(), QPoint(60, 10)));
    EXPECT_EQ(dialog->pos(), start) << "disabled slider";
    // The disabled slider hands the press on without moving, so its position stays at 0.
    EXPECT_EQ(slider->GetPos(), 0);
    drag(page->mapTo(dialog.get(), QPoint(4, 4)));
    EXPECT_EQ(dialog->pos(), start) << "page background";

    // A point of the window's own background: inside its shape, on no control.
    QPoint background(-1, -1);
    // Scans a 4-pixel grid from (2, 2) for the first point inside the window's shape with no child
    // widget under it; x stays -1 if none is found.
    for (int y = 2; y < dialog->height() && background.x() < 0; y += 4)
        for (int x = 2; x < dialog->width() && background.x() < 0; x += 4)
            if (dialog->WindowRegion().contains(QPoint(x, y)) && !dialog->childAt(x, y)) background = QPoint(x, y);
    ASSERT_GE(background.x(), 0);
    drag(background);
    // It follows the mouse (the points are the window's own, so it runs ahead of them).
    EXPECT_GT(dialog->pos().x(), start.x() + 30);
    // Each move is given in window coordinates while the window itself moves, so its offset ends
    // up larger than the 30 and 20 pixels of the drag.
    EXPECT_GT(dialog->pos().y(), start.y() + 20);
}
