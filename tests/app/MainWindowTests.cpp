#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

#include "TestBoard.h"
#include "app/AboutDlg.h"
#include "app/PageFactory.h"
#include "app/PageIds.h"
#include "app/TunewrightDlg.h"
#include "platform/ui/Ui.h"
#include "support/TempFolder.h"

namespace {

// A page that records the commands it receives.
class RecordingPage : public TStackedPage {
public:
    explicit RecordingPage(unsigned id) : TStackedPage(id) {}
    std::vector<int> commands;

protected:
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
};

// The main window with a page of every known id.
class TestDlg : public CTunewrightDlg {
public:
    std::vector<unsigned> created;

    RecordingPage* Page(unsigned id)
    {
        TStackedPageHelper* helper = FindPage(id);
        return helper ? static_cast<RecordingPage*>(helper->GetPage()) : nullptr;
    }
    unsigned Shown()
    {
        TStackedPageHelper* helper = ActivePage();
        return helper ? helper->m_nId : 0;
    }

protected:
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
        g_pBoard = &board;
        auto dialog = std::make_unique<Dialog>();
        dialog->Create(nullptr);
        dialog->show();
        return dialog;
    }
    void TearDown() override { g_pBoard = nullptr; }

    static void Click(CTunewrightDlg& dialog, int id) { QTest::mouseClick(dialog.MenuButton(id), Qt::LeftButton); }
    static bool Visible(CTunewrightDlg& dialog, int id) { return dialog.MenuButton(id)->isVisibleTo(&dialog); }
    static bool Checked(CTunewrightDlg& dialog, int id) { return dialog.MenuButton(id)->isChecked(); }
    static std::map<int, int> Tops(CTunewrightDlg& dialog)
    {
        std::map<int, int> tops;
        for (int id = IDC_MENU_SYSTEM_INFO; id <= IDC_MENU_LW_WISP; ++id) tops[id] = dialog.MenuButton(id)->y();
        return tops;
    }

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
    for (int id : {2100, 2101, 2102, 2103, 2104, 2109}) EXPECT_TRUE(Visible(*dialog, id)) << id;
    for (int id : {2105, 2106, 2107, 2108, 2110, 2111, 2112, 2113, 2115}) EXPECT_FALSE(Visible(*dialog, id)) << id;
    EXPECT_TRUE(Checked(*dialog, 2101));
    EXPECT_TRUE(dialog->HasBackground());
    EXPECT_TRUE(dialog->RegionEnabled());
    // The rounded corners of the picture are cut out of the window.
    EXPECT_FALSE(dialog->WindowRegion().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog->WindowRegion().contains(QPoint(400, 300)));
}

TEST_F(MainWindowTest, SystemHeaderMovesEverythingBelowBy75AndBack)
{
    auto dialog = Open();
    const auto before = Tops(*dialog);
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
        for (int id = 2101; id <= 2115; ++id) EXPECT_EQ(after.at(id), before.at(id) + (id >= 2107 ? 100 : 0)) << id;
        Click(*dialog, 2104);
        EXPECT_EQ(Tops(*dialog), before);
        for (int id = 2105; id <= 2108; ++id) EXPECT_FALSE(Visible(*dialog, id));
    }
}

TEST_F(MainWindowTest, CollapsingPowerSavingCollapsesItsAdvancedPartLeaving2111Checked)
{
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
        for (unsigned id : c.pages) EXPECT_FALSE(dialog->Page(id)->isVisible() && id != IDD_SYSTEM_PAGE) << id;
    }
}

TEST_F(MainWindowTest, TimingEntryShowsThePageOfTheVendorOrNothing)
{
    for (const char* vendor : {"AMD", "INTEL", "VIA"}) {
        SCOPED_TRACE(vendor);
        board.texts = {{0, vendor}};
        auto dialog = Open();
        dialog->SendCommand(IDC_MENU_OC_ADVANCED);
        const unsigned expected = std::string(vendor) == "AMD" ? IDD_DDR_TIMING_AMD_PAGE
                                : std::string(vendor) == "VIA" ? IDD_SYSTEM_PAGE
                                                               : IDD_DDR_TIMING_PAGE;
        EXPECT_EQ(dialog->Shown(), expected);
        if (expected != IDD_SYSTEM_PAGE) {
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
    dialog->SendCommand(IDC_MENU_OC_BASIC);
    EXPECT_EQ(dialog->Shown(), IDD_TIERDECK_PAGE);
    EXPECT_EQ(dialog->Page(IDD_TIERDECK_PAGE)->commands, (std::vector<int>{ID_PAGE_ENTERED}));
    Click(*dialog, 2101);
    EXPECT_EQ(dialog->Shown(), IDD_SYSTEM_PAGE);
    EXPECT_TRUE(Checked(*dialog, 2101));
    EXPECT_FALSE(dialog->Page(IDD_CPU_PAGE)->isVisible());
}

TEST_F(MainWindowTest, RelaysCarryChipChoicesAndModesBetweenPages)
{
    board.boardId = 5109;  // pages 139, 133 and 132 from the start
    auto dialog = Open();
    dialog->SendCommand(ID_MOSFET_SELECTED_FIRST + 3);
    EXPECT_EQ(dialog->Shown(), IDD_LED_PAGE);
    EXPECT_EQ(dialog->Page(IDD_LED_PAGE)->commands, (std::vector<int>{ID_LED_REFRESH, ID_LED_SELECTED_FIRST + 3}));
    EXPECT_TRUE(Checked(*dialog, 2113));
    EXPECT_TRUE(Checked(*dialog, 2111));

    dialog->SendCommand(ID_LED_SELECTED_FIRST + 9);
    EXPECT_EQ(dialog->Shown(), IDD_MOSFET_PAGE);
    EXPECT_EQ(dialog->Page(IDD_MOSFET_PAGE)->commands, (std::vector<int>{ID_MOSFET_CLEAR_FIRST + 9}));
    EXPECT_TRUE(Checked(*dialog, 2114));
    EXPECT_FALSE(Checked(*dialog, 2113));

    dialog->SendCommand(ID_LW_MODE_OPTIMIZE);
    EXPECT_EQ(dialog->Page(IDD_LW_PAGE)->commands, (std::vector<int>{ID_LW_MODE_OPTIMIZE}));
    EXPECT_EQ(dialog->Shown(), IDD_MOSFET_PAGE);

    dialog->SendCommand(ID_SHOW_OC_WISP_DISABLE);
    EXPECT_EQ(dialog->Shown(), IDD_OC_WISP_DISABLE_PAGE);
    EXPECT_TRUE(Checked(*dialog, 2114));  // the menu's checks do not change
}

TEST_F(MainWindowTest, ModeRelayWithoutThePowerSavingPageDoesNothing)
{
    board.boardId = 9999;
    auto dialog = Open();
    const auto pages = dialog->created;
    dialog->SendCommand(ID_LW_MODE_MAX);
    EXPECT_EQ(dialog->created, pages);
    EXPECT_EQ(dialog->Shown(), IDD_SYSTEM_PAGE);
}

TEST_F(MainWindowTest, EntryWhosePageIsNotBuiltYetDoesNothing)
{
    // An entry whose page class is not part of this build (yet).
    int entry = 0;
    for (const auto& [id, pageId] : {std::pair{2110, IDD_HW_MONITOR_PAGE}, {2112, IDD_LW_PAGE}}) {
        if (!std::unique_ptr<TStackedPage>(CreatePageObject(pageId, nullptr))) {
            entry = id;
            break;
        }
    }
    if (!entry) GTEST_SKIP() << "every page class of the menu is built";
    auto dialog = Open<CTunewrightDlg>();
    Click(*dialog, entry);
    EXPECT_FALSE(Checked(*dialog, entry));
    EXPECT_TRUE(Checked(*dialog, 2101));
}

TEST_F(MainWindowTest, EnterEscapeF1AndAltDoNothing)
{
    auto dialog = Open();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F1, Qt::Key_Alt}) {
        QTest::keyClick(dialog.get(), key);
        QTest::keyClick(dialog->MenuButton(2101), key);
    }
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->HasEnded());
}

TEST_F(MainWindowTest, LogoOpensTheMakersAddress)
{
    auto dialog = Open();
    QTest::mouseClick(dialog->MenuButton(IDC_BN_LOGO), Qt::LeftButton);
    ASSERT_EQ(host.Urls().size(), 1u);
    EXPECT_EQ(host.Urls()[0].rfind("https://", 0), 0u);
}

TEST_F(MainWindowTest, AboutBoxEndsByEnterEscapeAndItsCloseButton)
{
    auto dialog = Open();
    for (int way = 0; way < 3; ++way) {
        bool sawAbout = false;
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            sawAbout = true;
            EXPECT_FALSE(about->WindowRegion().contains(QPoint(0, 0)));  // cut corner
            EXPECT_TRUE(about->WindowRegion().contains(QPoint(200, 130)));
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
