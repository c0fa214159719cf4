// The monitor and MOSFET pages on simulated boards, through the board factory:
// what a user of a healthy board sees. With TUNEWRIGHT_PAGE_PICTURES naming a
// folder, each page is saved there as "<page>-<board>.png".
#include <QDir>
#include <QTest>

#include <cstdlib>
#include <map>
#include <vector>
#include <string>

#include "../info/InfoFixture.h"
#include "frame/Workers.h"
#include "pages/power/DrMOSTempDlg.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/ProfileFixture.h"
#include "platform/ui/Sound.h"

namespace power_test {
namespace {

using info_test::PageMachine;

void SavePicture(QWidget& page, const std::string& name)
{
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");
    if (!folder) return;
    page.resize(page.sizeHint().expandedTo(page.size()));
    EXPECT_TRUE(page.grab().toImage().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromStdString(name)),
                                           "PNG"));
}

double Volts(CHWMointorDlg& page, int id) { return page.Label(id)->text().section(' ', 0, 0).toDouble(); }

// The rails within 3 % of nominal, no north-bridge row where the board
// measures no north-bridge temperature (it would read 0 °C), and the
// power-saving modes offered at the board's own base clock.
TEST(HealthyMachinePages, MonitorPageShowsNominalRails)
{
    platform::ui::RecordingSoundPlayer sound;
    platform::ui::ScopedSoundPlayer soundScope(sound);
    for (const char* boardClass : {"QB5136", "QB5129", "QB5122", "QB5108"}) {
        SCOPED_TRACE(boardClass);
        auto m = PageMachine::Profile(boardClass);
        auto* page = m->Open<CHWMointorDlg>();
        page->setEnabled(true);  // as the page set does with each page it adds
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->Passes() >= 1; }, 10000));
        QCoreApplication::processEvents();
        for (int button : {1253, 1254, 1255}) {
            QWidget* mode = page->GetDlgItem(button);
            EXPECT_TRUE(!mode->isVisible() || mode->isEnabled()) << button;
        }
        EXPECT_NEAR(Volts(*page, 1423), 3.3, 0.099);
        EXPECT_NEAR(Volts(*page, 1424), 5.0, 0.15);
        EXPECT_NEAR(Volts(*page, 1425), 12.0, 0.36);
        EXPECT_FALSE(page->Label(1432)->isVisible());
        EXPECT_FALSE(sound.Playing());  // every fan turns
        SavePicture(*page, std::string("monitor-page-") + boardClass + ".png");
        CHWMointorDlg::StopMonitorThread();
        g_bStopMonitor = false;
    }
}

// Every chip of QB5109's regulators in the 40-75 °C a working board runs at.
TEST(HealthyMachinePages, MosfetPageShowsWarmChips)
{
    auto m = PageMachine::Profile("QB5109");
    auto* page = m->Open<CDrMOSTempDlg>();
    page->setEnabled(true);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->Passes() >= 1; }, 10000));
    QCoreApplication::processEvents();
    for (int k = 0; k < 10; ++k) {
        bool number = false;
        const int celsius = page->Digits(k)->Text().toInt(&number);
        EXPECT_TRUE(number) << k << ": " << page->Digits(k)->Text().toStdString();
        EXPECT_GE(celsius, 40) << k;
        EXPECT_LE(celsius, 75) << k;
    }
    SavePicture(*page, "mosfet-page-QB5109.png");
    CDrMOSTempDlg::SuspendWorkerThreads();
}

// The BIOS profile page's CPU VTT row on every board that offers the page
// (profile mask filled, text 1 not "AMD7s"): the stored profile keeps the
// board's default VTT. "-" where no profile is stored or the page decodes
// none (QB5115); hidden where the board names no row (text 10 on AMD boards).
TEST(HealthyMachinePages, ProfilePageShowsTheDefaultVtt)
{
    const std::map<std::string, std::string> expected = {
        {"QB5109", "1.126 V"}, {"QB5110", "1.150 V"}, {"QB5111", "1.126 V"}, {"QB5112", "1.092 V"},
        {"QB5113", "1.150 V"}, {"QB5114", "1.097 V"}, {"QB5115", "-"},       {"QB5117", "1.097 V"},
        {"QB5118", "1.097 V"}, {"QB5122", "hidden"},  {"QB5124", "-"},       {"QB5125", "1.097 V"},
        {"QB5126", "1.097 V"}, {"QB5127", "1.097 V"}, {"QB5128", "1.097 V"}, {"QB5129", "-"},
        {"QB5129_3", "hidden"}, {"QB5132", "1.097 V"}, {"QB5133", "-"},      {"QB5134", "-"},
        {"QB5135", "1.097 V"}, {"QB5136", "1.097 V"}, {"QB5138", "hidden"},
    };
    for (const char* boardClass :
         {"QB5101", "QB5102", "QB5102_2", "QB5103", "QB5104", "QB5105", "QB5106", "QB5107", "QB5108",
          "QB5109", "QB5110", "QB5111", "QB5112", "QB5113", "QB5114", "QB5115", "QB5116", "QB5117",
          "QB5118", "QB5119", "QB5119_7", "QB5120", "QB5120_1", "QB5121", "QB5121_1", "QB5121_2", "QB5122",
          "QB5122_2", "QB5123", "QB5123_2", "QB5124", "QB5124_1", "QB5125", "QB5126", "QB5127", "QB5128",
          "QB5129", "QB5129_3", "QB5130", "QB5130_3", "QB5130_4", "QB5131", "QB5132", "QB5133", "QB5134",
          "QB5135", "QB5136", "QB5137", "QB5138", "QB5138_1", "QB5139"}) {
        SCOPED_TRACE(boardClass);
        profile_test::PageHarness harness;
        auto m = PageMachine::Profile(boardClass);
        const bool offered = g_pBoard->FillProfileMask() && g_pBoard->GetInfoString(1) != "AMD7s";
        const auto row = expected.find(boardClass);
        ASSERT_EQ(offered, row != expected.end());
        if (!offered) continue;
        auto* page = harness.Open<COCProfileDlg>();
        const std::string shown =
            page->Label(1336)->isHidden() ? "hidden" : page->Label(1336)->text().toStdString();
        EXPECT_EQ(shown, row->second);
        delete page;
    }
}

// Items these boards only write read 0: the over-clocking page leaves their
// rows off (no board text names them), so no 0.000 V reaches the user. A
// row that reads back shows its voltage (QB5122's NB Voltage, item 8).
TEST(HealthyMachinePages, OverclockingPageLeavesOffItemsReadAsZero)
{
    struct Case {
        const char* boardClass;
        std::vector<int> hiddenValues;  // value labels of the rows left off
    };
    const Case cases[] = {
        {"QB5108", {1078, 1079}},
        {"QB5120_1", {1078, 1079}},
        {"QB5121", {1078, 1079}},
        {"QB5121_1", {1078, 1079}},
        {"QB5121_2", {1078, 1079}},
        {"QB5128", {1078, 1079}},
        {"QB5139", {1074, 1075, 1076, 1077, 1082, 1078, 1079}},
    };
    CTierdeckPage::SetRefreshPeriod(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boardClass);
        profile_test::PageHarness harness;
        auto m = PageMachine::Profile(c.boardClass);
        CTierdeckPage* page = g_pBoard->GetInfoString(0) == "AMD"
                                  ? static_cast<CTierdeckPage*>(harness.Open<CTierdeckAMDDlg>())
                                  : static_cast<CTierdeckPage*>(harness.Open<CTierdeckDlg>());
        for (int value : c.hiddenValues) EXPECT_TRUE(page->Label(value)->isHidden()) << value;
        delete page;
    }
    {
        profile_test::PageHarness harness;
        auto m = PageMachine::Profile("QB5122");
        auto* page = harness.Open<CTierdeckAMDDlg>();
        EXPECT_FALSE(page->Label(1079)->isHidden());
        EXPECT_EQ(page->Label(1079)->text().toStdString(), "1.103 V");
        delete page;
    }
    CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
}

}  // namespace
}  // namespace power_test
