// The monitor and MOSFET pages on simulated boards, through the board factory:
// what a user of a healthy board sees. With TUNEWRIGHT_PAGE_PICTURES naming a
// folder, each page is saved there as "<page>-<board>.png".
#include <QDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "../info/InfoFixture.h"
#include "../../support/MachineVariants.h"
#include "frame/Workers.h"
#include "hw/spd/DDR2SPD.h"
#include "pages/info/CpuDlg.h"
#include "pages/power/LWDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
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

// Whether the board's memory modules are DDR2 (else DDR3), as its SPD reader finds them.
bool Ddr2Modules()
{
    const std::unique_ptr<DDRSPD> spd(g_pBoard->CreateSpdReader());
    return dynamic_cast<DDR2SPD*>(spd.get()) != nullptr;
}

double Number(const QString& text) { return text.section(' ', 0, 0).toDouble(); }

// Every BIOS profile a machine ships with holds what its BIOS would have
// stored for the board: voltages a board runs at (the memory at its modules'
// voltage), a base clock a BIOS sets and DRAM timings of real modules.
TEST(HealthyMachinePages, ProfilePageShowsPlausibleStoredProfiles)
{
    for (const char* variant : kMachineVariants) {
        SCOPED_TRACE(variant);
        profile_test::PageHarness harness;
        auto m = PageMachine::Profile(variant);
        if (!g_pBoard->FillProfileMask() || g_pBoard->GetInfoString(1) == "AMD7s") continue;  // no profile page
        const bool ddr2 = Ddr2Modules();
        auto* page = harness.Open<COCProfileDlg>();
        for (int k = 0; k < 6; ++k) {
            CxSkinButton* button = page->Button(COCProfileDlg::IDC_PROFILE_FIRST + k);
            if (!button->isEnabled()) continue;
            SCOPED_TRACE(button->text().toStdString());
            page->ShowProfile(k);
            for (const auto& [captionId, valueId] : COCProfileDlg::RowLabels()) {
                const CLabel* value = page->Label(valueId);
                if (!value || value->isHidden() || value->text().isEmpty() || value->text() == "-") continue;
                const QString caption = page->Label(captionId)->text();
                // QB5122 before version 5 maps no stored value of its SB voltage
                // (setting 234): the page shows the list's first option whatever
                // the profile holds.
                if (g_pBoard->GetBoardId() == 5122 && g_pBoard->DetectBoardVersion() != 5 && caption == "SB Voltatge")
                    continue;
                const QString text = value->text();
                const std::string what = std::string(variant) + " " + button->text().toStdString() + ": " +
                                         caption.toStdString() + " " + text.toStdString();
                const double number = Number(text);
                if (text.startsWith('+') || text.startsWith('-')) {  // an offset from the processor's own voltage
                    EXPECT_LE(std::abs(number), 0.50) << what;
                } else if (text.endsWith(" V")) {
                    EXPECT_GE(number, 0.50) << what;
                    EXPECT_LE(number, 2.60) << what;
                    if (caption.contains("DRAM") || caption.contains("Memory")) {
                        EXPECT_GE(number, ddr2 ? 1.75 : 1.45) << what;
                        EXPECT_LE(number, ddr2 ? 1.95 : 1.65) << what;
                    }
                } else if (text.endsWith(" MHz")) {
                    EXPECT_GE(number, 100) << what;
                    EXPECT_LE(number, 450) << what;
                } else if (text != "Auto" && text != "Manual") {
                    bool isNumber = false;
                    const int clocks = text.toInt(&isNumber);
                    if (!isNumber) continue;  // a timing the page names ("auto", "110ns")
                    EXPECT_GE(clocks, 1) << what;
                    EXPECT_LE(clocks, 160) << what;
                }
            }
        }
        delete page;
    }
}

// The memory-timing page of a DDR3-1333 board shows the timings its BIOS set
// in Auto: 9-9-9-24, tRFC 74, tWR 10, tWTR 5, tRRD 4, tRTP 5, tFAW 20.
TEST(HealthyMachinePages, MemoryTimingPageShowsTheBiosTimings)
{
    profile_test::PageHarness harness;
    auto m = PageMachine::Profile("QB5126");
    auto* page = harness.Open<CDDRTimmingDlg>();
    const std::vector<std::pair<int, const char*>> shown = {{1162, "9"},  {1163, "9"}, {1164, "9"}, {1165, "24"},
                                                            {1181, "74"}, {1182, "10"}, {1183, "5"}, {1184, "4"},
                                                            {1185, "5"},  {1188, "20"}};
    for (const auto& [id, text] : shown) EXPECT_EQ(page->Label(id)->text().toStdString(), text) << id;
    SavePicture(*page, "memory-timing-page-QB5126.png");
    delete page;
}

// The CPU page: the processor at its own multiplier and bus speed, whose
// product is the frequency its brand names (the i3 530 "@ 2.93GHz": 22 x
// 133 MHz, shown from the whole-MHz bus as 2926 MHz; the Phenom II X4 955:
// 16 x 200 MHz).
TEST(HealthyMachinePages, CpuPageShowsTheBrandsFrequency)
{
    struct Case {
        const char* boardClass;
        const char* speed;
        const char* multiplier;
        const char* bus;
    };
    for (const Case& c : {Case{"QB5126", "2926 MHz", "x 22.0", "133 MHz"}, Case{"QB5122", "3200 MHz", "x 16.0", "200 MHz"}}) {
        SCOPED_TRACE(c.boardClass);
        auto m = PageMachine::Profile(c.boardClass);
        auto* page = m->Open<CCPUDlg>();
        page->setEnabled(true);
        page->show();
        EXPECT_EQ(page->Label(3100)->text().toStdString(), c.speed);
        EXPECT_EQ(page->Label(3101)->text().toStdString(), c.multiplier);
        EXPECT_EQ(page->Label(3102)->text().toStdString(), c.bus);
        SavePicture(*page, std::string("cpu-page-") + c.boardClass + ".png");
        CCPUDlg::PauseRefresh();
        g_bPauseCpuRefresh = false;
    }
}

// QB5109's power-saving page: the CPU's power within what the 12 V rail
// carries, the efficiency shown near the measured one.
TEST(HealthyMachinePages, PowerSavingPageFiguresAgreeWithTheRails)
{
    profile_test::PageHarness harness;
    auto m = PageMachine::Profile("QB5109");
    auto* page = harness.Open<CLWDlg>();
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->ControlsReady() && page->RefreshPasses() >= 1; }, 10000));
    QCoreApplication::processEvents();
    const double cpuWatts = Number(page->Label(1103)->text());
    const double rail3V3 = Number(page->Label(1108)->text());
    const double rail5V = Number(page->Label(1106)->text());
    const double rail12V = Number(page->Label(1107)->text());
    EXPECT_GT(cpuWatts, 20.0);
    EXPECT_GT(rail12V, cpuWatts) << "the CPU's regulator draws from the 12 V rail";
    EXPECT_LT(rail12V, cpuWatts + 40.0) << "beside the CPU only fans and an idle graphics card";
    EXPECT_LT(rail3V3, 30.0);
    EXPECT_LT(rail5V, 30.0);
    const double efficiency = Number(page->Label(1105)->text());
    EXPECT_GE(efficiency, 85.0);
    EXPECT_LE(efficiency, 95.0);
    SavePicture(*page, "power-saving-page-QB5109.png");
    CLWDlg::SuspendWorkerThreads();
    g_bStopLWThreads = false;
    delete page;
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
