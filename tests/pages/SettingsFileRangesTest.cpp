// Every page that loads a settings file, on its board's simulated machine:
// a value equal to its row's largest is applied with no message; one above it
// is left out, the row keeps what it showed, and the one message names the row.
// The over-clocking page then shows, knob and label alike, what a load on the
// one-button settings page set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "pages/info/InfoFixture.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/power/LWDlg.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "support/TempFolder.h"

namespace {

using info_test::PageMachine;

constexpr const char* kOutOfRange = "These settings in the file are out of range and were left as they are: ";

template <class Page>
Page* Show(PageMachine& m)
{
    return m.Show<Page>();
}

template <class Page>
TStackedPage* OpenLoadingPage(PageMachine& m)
{
    return m.Show<Page>();
}

// What each page kind needs before a load, and after it until its writes end.
void Ready(TStackedPage* page)
{
    if (auto* lw = dynamic_cast<CLWDlg*>(page)) {
        ASSERT_TRUE(QTest::qWaitFor([lw] { return lw->ControlsReady(); }, 10000));
    }
    if (auto* led = dynamic_cast<CMainBoardLEDDlg*>(page)) {
        ASSERT_TRUE(QTest::qWaitFor([led] { return !led->AnyWorkerRunning(); }, 10000));
    }
}

void Settle(TStackedPage* page)
{
    if (auto* oc = dynamic_cast<CTierdeckPage*>(page)) {
        ASSERT_TRUE(QTest::qWaitFor([oc] { return !oc->Worker(CTierdeckPage::kLoadSlot).Running(); }, 10000));
    }
    if (auto* wisp = dynamic_cast<COCWispEnable*>(page)) wisp->JoinPasses();
    if (auto* led = dynamic_cast<CMainBoardLEDDlg*>(page)) {
        ASSERT_TRUE(QTest::qWaitFor([led] { return !led->AnyWorkerRunning(); }, 10000));
    }
    QCoreApplication::processEvents();
}

// The position of a slider, or the state of a switch (0 or 1), the row shows.
int Shown(TStackedPage* page, int id)
{
    if (auto* slider = page->Item<CBitmapSlider>(id)) return slider->GetPos();
    auto* button = page->Item<CxSkinButton>(id);
    EXPECT_NE(button, nullptr) << "no control " << id;
    return button && button->isChecked() ? 1 : 0;
}

struct RangeCase {
    const char* page;
    const char* variant;
    TStackedPage* (*open)(PageMachine&);
    int load;          // the Load command
    int lines;         // lines in the file: each -1 (no value) but the row's
    int line;          // the row's line, 0-based
    int control;       // its slider or switch
    long max;          // the largest value the row takes
    const char* name;  // the row as the message names it
    std::vector<int> manualLines = {};  // switch lines set to Manual (1), so that the row is drawn enabled
};

const RangeCase kCases[] = {
    {"over-clocking", "QB5136", &OpenLoadingPage<CTierdeckDlg>, 1022, 16, 11, 1034, 5000, "CPU FAN MIN"},
    // The AMD page names the fan rows in the board's own texts.
    {"over-clocking AMD", "QB5122", &OpenLoadingPage<CTierdeckAMDDlg>, 1022, 18, 11, 1034, 5000, "CPU Fan"},
    {"one-button settings", "QB5122_2", &OpenLoadingPage<COCWispEnable>, 1022, 27, 10, 1034, 5000, "CPU FAN MIN"},
    // The SB voltage's last option is its sixteenth.
    {"one-button settings", "QB5122_2", &OpenLoadingPage<COCWispEnable>, 1022, 27, 4, 2204, 15, "SB Voltatge"},
    {"one-button settings", "QB5136", &OpenLoadingPage<COCWispEnable>, 1022, 27, 18, 1702, 15, "tRCD", {15}},
    // Fan levels run 0-2.
    {"power-saving", "QB5136", &OpenLoadingPage<CLWDlg>, 1022, 9, 4, 1524, 2, "CPU Fan"},
    // A switch is off (0) or on (1).
    {"LED", "QB5134", &OpenLoadingPage<CMainBoardLEDDlg>, 3000, 7, 0, 1015, 1, "All"},
    {"memory timing", "QB5136", &OpenLoadingPage<CDDRTimmingDlg>, 1022, 28, 2, 1701, 15, "CAS Latency (CL)", {0}},
    {"memory timing", "QB5136", &OpenLoadingPage<CDDRTimmingDlg>, 1022, 28, 0, 1042, 1, "Advanced DRAM Configuration"},
    // 4 to 12 clocks, then "auto".
    {"memory timing AMD", "QB5122", &OpenLoadingPage<CDDRTimmingAMDDlg>, 1022, 19, 2, 1701, 9, "CAS Latency (CL)", {0}},
};

std::vector<std::string> RangeMessages(const platform::ui::ScriptedHost& host)
{
    std::vector<std::string> texts;
    for (const auto& message : host.Messages())
        if (message.text.rfind(kOutOfRange, 0) == 0) texts.push_back(message.text);
    return texts;
}

TEST(SettingsFileRanges, ARowsLargestValueIsAppliedAndOneAboveItIsLeftAsItIsAndNamed)
{
    for (const RangeCase& c : kCases) {
        SCOPED_TRACE(std::string(c.page) + " page on " + c.variant + ", " + c.name);
        TempFolder home(true);
        platform::ui::ScriptedHost host;
        platform::ui::ScopedHost scope(host);
        auto m = PageMachine::Profile(c.variant);
        TStackedPage* page = c.open(*m);
        Ready(page);

        auto load = [&](long value) {
            std::string text;
            for (int line = 0; line < c.lines; ++line) {
                const bool manual = std::find(c.manualLines.begin(), c.manualLines.end(), line) != c.manualLines.end();
                text += std::to_string(line == c.line ? value : manual ? 1L : -1L) + "\r\n";
            }
            home.Write("row.file", text);
            host.QueueFile(home.File("row.file"));
            page->SendCommand(c.load);
            Settle(page);
        };

        // One above the largest: left as it is, and named.
        if (Shown(page, c.control) == c.max) load(c.max - 1);  // so that the largest shows as a change
        const int before = Shown(page, c.control);
        ASSERT_NE(before, c.max);
        ASSERT_EQ(RangeMessages(host).size(), 0u);
        load(c.max + 1);
        EXPECT_EQ(Shown(page, c.control), before);
        EXPECT_EQ(RangeMessages(host), std::vector<std::string>{std::string(kOutOfRange) + c.name + "."});

        // The largest itself: applied, with no message.
        load(c.max);
        EXPECT_EQ(Shown(page, c.control), c.max);
        EXPECT_EQ(RangeMessages(host).size(), 1u);
    }
}

TEST(SettingsFileRanges, AfterALoadOnTheOneButtonPageTheOverClockingKnobShowsTheValueItsLabelShows)
{
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    CTierdeckPage::SetRefreshPeriod(20);
    auto m = PageMachine::Profile("QB5122_2");
    auto* oc = Show<CTierdeckAMDDlg>(*m);
    const int sbSlider = 2204;  // the SB voltage's row (item 3)
    ASSERT_NE(oc->Slider(sbSlider)->GetPos(), 15);
    auto* wisp = Show<COCWispEnable>(*m);
    std::string text;
    for (int line = 0; line < 27; ++line) text += line == 4 ? "15\r\n" : "-1\r\n";
    home.Write("sb.ocwisp", text);
    host.QueueFile(home.File("sb.ocwisp"));
    wisp->SendCommand(1022);
    Settle(wisp);
    EXPECT_EQ(wisp->Slider(sbSlider)->GetPos(), 15);

    // The over-clocking page shown again: its refresh passes read the board.
    oc->OnSetActive();
    const unsigned passes = oc->RefreshPasses();
    ASSERT_TRUE(QTest::qWaitFor([&] { return oc->RefreshPasses() >= passes + 2; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(oc->Slider(sbSlider)->GetPos(), 15);
    EXPECT_EQ(oc->Label(oc->ItemRow(3)->value)->text().toStdString(), "1.593 V");
    CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
}

}  // namespace
