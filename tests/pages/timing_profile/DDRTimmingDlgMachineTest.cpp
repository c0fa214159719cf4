// The memory-timing pages end to end: the Intel page on simulated boards
// built by the factory (CMOS fields and both checksums after Apply), the
// main window's menu entry, the page factory, and pictures of both pages.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

#include "../../support/PagePicture.h"
#include "../../boards/intel_pwm/PwmFixture.h"
#include "TimingFixture.h"
#include "app/PageFactory.h"
#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "sim/Faults.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/TimingFiles.h"
#include "support/GuiTurns.h"

namespace timing_test {
namespace {

constexpr int kUpperChecksum = 0x3E;  // the upper checksum of the digital-PWM boards' BIOS

// Group-1 items 13-23 and the timing items of each layout with their
// power-on values on the simulated boards (DDR3-1333 in Auto mode).
const std::vector<std::pair<int, int>> kConfigDefaults = {{13, 1}, {14, 9}, {15, 9},  {16, 9}, {17, 24}, {18, 74},
                                                          {19, 10}, {20, 5}, {21, 4}, {22, 5}, {23, 20}};

class IntelTimingOnSimulatedBoards : public TimingPageTest {
protected:
    // The CMOS bytes of the machine now.
    static sim::CmosImage Cmos(pwm_test::PwmMachine& m) { return m.parts.cmos->Bytes(); }

    // The slider of each item's row ("+" ids typed per row).
    static const std::map<int, int>& UpButtons()
    {
        static const std::map<int, int> ids = {
            {13, 1287}, {14, 1288}, {15, 1289}, {16, 1290}, {17, 1291}, {18, 1292}, {19, 1293}, {20, 1294},
            {21, 1295}, {22, 1296}, {23, 1297}, {24, 1309}, {25, 1314}, {26, 1315}, {27, 1317}, {28, 1318},
            {29, 1319}, {30, 1320}, {31, 1321}, {32, 1322}, {33, 1323}, {34, 1335}, {35, 1336}, {46, 1338},
            {48, 1340}, {50, 1342}};
        return ids;
    }

    // Manual mode on both groups, "+" on every row the board shows, Apply:
    // each item one higher in CMOS (items 34 and 35 go to 1), the hidden rows'
    // items as they were, both checksums right.
    void StepEveryRowAndApply(const std::string& boardClass, const std::vector<std::pair<int, int>>& shownTiming,
                              const std::vector<std::pair<int, int>>& hiddenTiming)
    {
        pwm_test::PwmMachine m(boardClass);
        auto* page = Open<CDDRTimmingDlg>(m.Board());
        EXPECT_FALSE(page->ConfigSwitch());
        page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
        page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->click();
        std::vector<std::pair<int, int>> rows = kConfigDefaults;
        rows.insert(rows.end(), shownTiming.begin(), shownTiming.end());
        for (const auto& [item, value] : rows) page->SendCommand(UpButtons().at(item));
        // Rows of the other layout are hidden; even a click that reaches their buttons writes nothing.
        for (const auto& [item, value] : hiddenTiming) page->Button(UpButtons().at(item))->click();
        page->SendCommand(CTimingPage::IDC_APPLY);

        for (const auto& [item, value] : rows)
            EXPECT_EQ(m.Setting(item), item == 34 || item == 35 ? 1 : value + 1) << boardClass << " item " << item;
        for (const auto& [item, value] : hiddenTiming) EXPECT_EQ(m.Setting(item), value) << boardClass << " item " << item;
        EXPECT_EQ(m.Setting(36), 1);
        EXPECT_EQ(m.Setting(37), 1);
        EXPECT_TRUE(StandardChecksumHolds(Cmos(m))) << boardClass;
        EXPECT_TRUE(UpperChecksumHolds(Cmos(m), kUpperChecksum)) << boardClass;

        // The BIOS now holds the new values: a page made afresh shows them.
        delete page;
        page = Open<CDDRTimmingDlg>(m.Board());
        EXPECT_TRUE(page->ConfigSwitch());
        EXPECT_EQ(page->Slider(1701)->GetPos(), 10);
        delete page;
    }
};

TEST_F(IntelTimingOnSimulatedBoards, P55BoardWritesEveryRowWithBothChecksumsKept)
{
    StepEveryRowAndApply("QB5136",
                         {{24, 3}, {25, 4}, {26, 5}, {27, 6}, {28, 6}, {29, 5}, {30, 2}, {31, 3}, {32, 3}, {33, 4},
                          {34, 1}, {35, 0}},
                         {{46, 8}, {48, 6}, {50, 10}});
}

TEST_F(IntelTimingOnSimulatedBoards, H57BoardWritesItsOwnRowsAndLeavesTheOthers)
{
    StepEveryRowAndApply("QB5116",
                         {{24, 3}, {26, 5}, {29, 5}, {30, 2}, {32, 3}, {34, 1}, {35, 0}, {46, 8}, {48, 6}, {50, 10}},
                         {{25, 4}, {27, 6}, {28, 6}, {31, 3}, {33, 4}});
}

// "auto.timing" from a board in Auto mode, then a switch cleared restores
// its rows, and Apply puts the BIOS's own values back.
TEST_F(IntelTimingOnSimulatedBoards, AutoTimingRestoresTheBiosOwnValues)
{
    pwm_test::PwmMachine m("QB5136");
    auto* page = Open<CDDRTimmingDlg>(m.Board());
    page->SendCommand(ID_PAGE_ENTERED);
    EXPECT_EQ(home.Read(timing_file::AutoTimingPath()), Lines({0, 1, 9, 9, 9, 24, 74, 10, 5, 4, 5, 20, 0, 5, 6, 7,
                                                                8, 8, 15, 3, 4, 5, 6, 1, 0, -1, -1, -1}));
    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    page->Button(CDDRTimmingDlg::IDC_TIMING_SWITCH)->click();
    for (int id : {1288, 1288, 1319, 1342}) page->SendCommand(id);
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(m.Setting(14), 11);
    EXPECT_EQ(m.Setting(29), 6);

    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();  // back to Auto
    EXPECT_EQ(page->Slider(1701)->GetPos(), 9);
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(m.Setting(14), 9);
    EXPECT_EQ(m.Setting(29), 5);
    EXPECT_EQ(m.Setting(36), 0);
    EXPECT_EQ(m.Setting(37), 0);
    EXPECT_EQ(m.Setting(50), 10);
    EXPECT_TRUE(StandardChecksumHolds(Cmos(m)));
    EXPECT_TRUE(UpperChecksumHolds(Cmos(m), kUpperChecksum));
}

// CMOS gone silent (every access to its index/data pairs refused) around an
// Apply, the driver still there: the writes are named as not written and the
// page, which cannot read CMOS back, shows what the BIOS is known to hold (Auto,
// CAS 9, as it read them before), neither what was asked (Manual, CAS 10) nor
// a failed reading (every row 0); the BIOS holds what it held.
TEST_F(IntelTimingOnSimulatedBoards, ASilentCmosAfterAFailedApplyLeavesThePageAsItWas)
{
    pwm_test::PwmMachine m("QB5136");
    auto* page = Open<CDDRTimmingDlg>(m.Board());
    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    page->SendCommand(1288);  // CAS Latency (CL) +
    ASSERT_EQ(page->Slider(1701)->GetPos(), 10);
    for (sim::RequestKind kind : {sim::RequestKind::PortRead, sim::RequestKind::PortWrite})
        m.Machine().GetFaults().FailRange(kind, 0x70, 0x73);
    page->SendCommand(CTimingPage::IDC_APPLY);
    m.Machine().GetFaults().Clear();
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration."});
    EXPECT_FALSE(page->ConfigSwitch());
    EXPECT_FALSE(page->Slider(1701)->isEnabledTo(page));
    EXPECT_EQ(page->Slider(1701)->GetPos(), 9);
    EXPECT_EQ(page->Label(1162)->text(), QStringLiteral("9"));
    EXPECT_EQ(page->Slider(1702)->GetPos(), 9);
    EXPECT_EQ(page->Label(1163)->text(), QStringLiteral("9"));
    EXPECT_EQ(m.Setting(14), 9);
    EXPECT_EQ(m.Setting(36), 0);
}

// The simulated BIOS keeps every value the page can write: each item at the
// top of its row's widest range (X58-style Manual 2 for item 36), and back to 0.
TEST(IntelTimingSetupItems, EveryBoardHoldsEveryValueThePageWrites)
{
    const std::vector<std::pair<int, int>> largest = {
        {13, 3},  {14, 15}, {15, 15}, {16, 15}, {17, 31}, {18, 255}, {19, 15}, {20, 15}, {21, 7},  {22, 15},
        {23, 63}, {24, 15}, {25, 7},  {26, 15}, {27, 15}, {28, 15},  {29, 15}, {30, 15}, {31, 7},  {32, 15},
        {33, 7},  {34, 1},  {35, 1},  {36, 2},  {37, 1},  {46, 63},  {48, 63}, {50, 63}};
    for (const char* boardClass : pwm_test::kClasses) {
        pwm_test::PwmMachine m(boardClass);
        for (const auto& [item, value] : largest) {
            for (int written : {value, 0}) {
                EXPECT_EQ(m.Board().SetBiosItem(item, written, item == 36 || item == 37), 1) << boardClass << " item " << item;
                EXPECT_EQ(m.Board().GetBiosItem(item), written) << boardClass << " item " << item;
            }
        }
        EXPECT_TRUE(StandardChecksumHolds(m.parts.cmos->Bytes())) << boardClass;
        EXPECT_TRUE(UpperChecksumHolds(m.parts.cmos->Bytes(), kUpperChecksum)) << boardClass;
    }
}

TEST(TimingPageSet, TheFactoryBuildsBothTimingPages)
{
    for (const auto& [id, className] : std::vector<std::pair<unsigned, const char*>>{
             {IDD_DDR_TIMING_PAGE, "CDDRTimmingDlg"}, {IDD_DDR_TIMING_AMD_PAGE, "CDDRTimmingAMDDlg"}}) {
        std::unique_ptr<TStackedPage> page(CreatePageObject(id, nullptr));
        ASSERT_NE(page, nullptr) << className;
        EXPECT_EQ(page->TemplateId(), id);
        EXPECT_STREQ(page->metaObject()->className(), className);
    }
}

// The whole program on a simulated QB5136: the page is added at start-up, and
// the "Advanced" entry shows it and has "auto.timing" written.
TEST(TimingPageSet, MainWindowShowsTheIntelPageFromItsMenuEntry)
{
    TempFolder home(true);
    sim::SimulatedSystem system;
    ASSERT_TRUE(sim::BuildDigitalPwmMachine(system.GetMachine(), "QB5136", "", nullptr));
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");
    bool addedAtStart = false;
    unsigned shown = 0;
    std::string autoTiming;
    CTunewrightApp::Services services;
    services.lockPath = home.File("tunewright.lock");
    services.boards = boards::RegisteredBoards();
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        addedAtStart = window.FindPage(IDD_DDR_TIMING_PAGE) != nullptr;
        window.SendCommand(IDC_MENU_OC_ADVANCED);
        SettleGuiTurns();
        shown = window.ActivePage() ? window.ActivePage()->m_nId : 0;
        autoTiming = timing_file::AutoTimingPath();
        if (folder) {
            QCoreApplication::processEvents();
            window.grab().toImage().save(QDir(QString::fromLocal8Bit(folder)).filePath("main-window-timing-page.png"),
                                         "PNG");
        }
        window.SendCommand(IDC_BN_EXIT);
    };
    {
        CTunewrightApp app(services);
        app.InitInstance();
    }
    EXPECT_TRUE(addedAtStart);
    EXPECT_EQ(shown, IDD_DDR_TIMING_PAGE);
    EXPECT_TRUE(home.Exists(autoTiming));
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
}

// Draws both pages in Manual mode and, when TUNEWRIGHT_PAGE_PICTURES names a
// folder, saves them there as PNG.
TEST_F(IntelTimingOnSimulatedBoards, PagesAsDrawn)
{
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");
    auto draw = [&](TStackedPage* page, const char* name, bool save = true) {
        page->show();
        QCoreApplication::processEvents();
        const QImage image = page->grab().toImage();
        // The template's size, one pixel wider for Apply's fixed place (500 + 76).
        EXPECT_EQ(image.size(), QSize(576, CTimingPage::TemplateRect(0, 0, 383, 284).height())) << name;
        EXPECT_TRUE(page->HasBackground()) << name;
        ExpectTextsFit(*page, name);
        if (folder && save) {
            EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name), "PNG")) << name;
        }
    };
    pwm_test::PwmMachine m("QB5136", "", [](sim::Machine&, sim::DigitalPwmMachine& parts) {
        parts.cmos->SetByte(0x4A, 0x05);  // both groups in Manual mode
    });
    draw(Open<CDDRTimmingDlg>(m.Board()), "memory-timing-page.png");

    TimingBoard amd;
    amd.texts = {{0, "AMD"}};
    amd.items = {{241, 1}, {242, 1}, {243, 5}, {244, 4}, {245, 4}, {246, 9}, {247, 3}, {248, 2}, {249, 7},
                 {250, 1}, {251, 2}, {252, 21}, {253, 7}, {254, 7}, {255, 7}, {256, 5}, {257, 6}, {258, 15}, {259, 4}};
    // Drawn, not saved: the AMD page's picture is the one of simulated QB5122
    // that the every-board check saves.
    draw(Open<CDDRTimmingAMDDlg>(amd), "memory-timing-amd-page.png", false);
}

}  // namespace
}  // namespace timing_test
