// The monitor and MOSFET pages on simulated boards, through the board factory:
// what a user of a healthy board sees. With TUNEWRIGHT_PAGE_PICTURES naming a
// folder, each page is saved there as "<page>-<board>.png".
#include <QDir>
#include <QTest>

#include <cstdlib>
#include <string>

#include "../info/InfoFixture.h"
#include "frame/Workers.h"
#include "pages/power/DrMOSTempDlg.h"
#include "pages/power/HWMointorDlg.h"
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

// The rails within 3 % of nominal, and no north-bridge row where the board
// measures no north-bridge temperature (it would read 0 °C).
TEST(HealthyMachinePages, MonitorPageShowsNominalRails)
{
    platform::ui::RecordingSoundPlayer sound;
    platform::ui::ScopedSoundPlayer soundScope(sound);
    for (const char* boardClass : {"QB5136", "QB5129", "QB5122", "QB5108"}) {
        SCOPED_TRACE(boardClass);
        auto m = PageMachine::Profile(boardClass);
        auto* page = m->Open<CHWMointorDlg>();
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->Passes() >= 1; }, 10000));
        QCoreApplication::processEvents();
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

}  // namespace
}  // namespace power_test
