// Every page that draws what the board reads over the SMBus, on every machine
// variant, with every device on that bus gone silent (no transfer acknowledged,
// the host's own ports working): the page's own refreshes and its coming
// forward keep what it showed, and the over-clocking page's Apply of a base
// clock whose chip is silent names the clock as not written and keeps the
// rows as they were. What a healthy machine changes by itself between two
// passes (energy totals counting up) is no reading of a chip and is left out.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/MachineVariants.h"
#include "frame/Workers.h"
#include "frame/BitmapSlider.h"
#include "frame/Statics.h"
#include "../support/ControlsShown.h"
#include "../support/GuiTurns.h"
#include "info/InfoFixture.h"
#include "pages/info/CpuDlg.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/power/DrMOSTempDlg.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "pages/power/LedLayouts.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "platform/ui/Sound.h"
#include "sim/Machine.h"
#include "timing_profile/ProfileFixture.h"

namespace {

using info_test::PageMachine;

// A page kind: how it is opened on the board, how many passes of its own
// refresh it has made, and how it is stopped; and what the user sets first,
// so that its figures differ from those a chip's silence would give.
struct SilentPageKind {
    const char* what;
    std::function<QWidget*(profile_test::PageHarness&)> open;
    std::function<unsigned(QWidget&)> passes;
    std::function<void(QWidget&)> stop;
    std::function<void(QWidget&)> prepare = {};
};

CTierdeckPage* OpenOverclockingOfBoard(profile_test::PageHarness& harness)
{
    if (g_pBoard->GetInfoString(0) == "AMD") return harness.Open<CTierdeckAMDDlg>();
    return harness.Open<CTierdeckDlg>();
}

const std::vector<SilentPageKind>& SilentPageKinds()
{
    static const std::vector<SilentPageKind> kinds = {
        {"over-clocking", [](profile_test::PageHarness& h) -> QWidget* { return OpenOverclockingOfBoard(h); },
         [](QWidget& page) { return static_cast<CTierdeckPage&>(page).RefreshPasses(); },
         [](QWidget& page) { static_cast<CTierdeckPage&>(page).Worker(CTierdeckPage::kRefreshSlot).StopAndJoin(); }},
        {"CPU", [](profile_test::PageHarness& h) -> QWidget* { return h.Open<CCPUDlg>(); },
         [](QWidget& page) { return static_cast<CCPUDlg&>(page).RefreshCycles(); },
         [](QWidget&) {
             CCPUDlg::PauseRefresh();
             g_bPauseCpuRefresh = false;
         }},
        {"power-saving", [](profile_test::PageHarness& h) -> QWidget* { return h.Open<CLWDlg>(); },
         [](QWidget& page) { return static_cast<CLWDlg&>(page).RefreshPasses(); },
         [](QWidget&) {
             CLWDlg::SuspendWorkerThreads();
             g_bStopLWThreads = false;
         }},
        {"monitor", [](profile_test::PageHarness& h) -> QWidget* { return h.Open<CHWMointorDlg>(); },
         [](QWidget& page) { return static_cast<CHWMointorDlg&>(page).Passes(); },
         [](QWidget&) {
             CHWMointorDlg::StopMonitorThread();
             g_bStopMonitor = false;
         }},
        {"LED", [](profile_test::PageHarness& h) -> QWidget* { return h.Open<CMainBoardLEDDlg>(); },
         [](QWidget& page) {
             // Its refresh every second and its CPU phase poll, each run again
             // at once when both have ended.
             auto& led = static_cast<CMainBoardLEDDlg&>(page);
             if (!led.WorkerRunning(CMainBoardLEDDlg::kRefresh) && !led.WorkerRunning(CMainBoardLEDDlg::kPoll)) {
                 led.OnLedRefresh();
                 led.OnTimer(CMainBoardLEDDlg::IDT_LED_POLL);
             }
             return std::min(led.StartCount(CMainBoardLEDDlg::kRefresh), led.StartCount(CMainBoardLEDDlg::kPoll));
         },
         [](QWidget&) {
             CMainBoardLEDDlg::SuspendWorkerThreads();
             g_bStopLedThreads = false;
         },
         // Every LED switched off: a silent chip's 0 would read as on.
         [](QWidget& page) {
             auto& led = static_cast<CMainBoardLEDDlg&>(page);
             ClickSettled(led.Button(led_layout::IDC_ALL));
             EXPECT_TRUE(QTest::qWaitFor([&led] { return !led.WorkerRunning(CMainBoardLEDDlg::kAll); }, 10000));
         }},
        {"MOSFET", [](profile_test::PageHarness& h) -> QWidget* { return h.Open<CDrMOSTempDlg>(); },
         [](QWidget& page) { return static_cast<CDrMOSTempDlg&>(page).Passes(); },
         [](QWidget&) {
             CDrMOSTempDlg::SuspendWorkerThreads();
             g_bStopDrMOSThread = false;
         }},
    };
    return kinds;
}

// Waits for more passes of the page's refresh, then for what they posted.
bool MoreRefreshPasses(const SilentPageKind& kind, QWidget& page, unsigned more)
{
    const unsigned from = kind.passes(page);
    const bool passed = QTest::qWaitFor([&] { return kind.passes(page) >= from + more; }, 30000);
    QTest::qWait(50);
    SettleGuiTurns();
    QCoreApplication::processEvents();
    return passed;
}

void SilenceEveryBusDevice(sim::Machine& machine)
{
    for (int slave = 0; slave < 0x100; slave += 2) machine.GetFaults().SilenceSlave(static_cast<std::uint8_t>(slave));
}

class SilentChip : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        CTierdeckPage::SetRefreshPeriod(20);
        CHWMointorDlg::SetPassPause(20);
        CCPUDlg::SetRefreshPeriod(20);
        CDrMOSTempDlg::SetPassPeriod(20);
        CLWDlg::SetHiddenRefreshPeriod(0);
    }
    void TearDown() override
    {
        CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
        CHWMointorDlg::SetPassPause(CHWMointorDlg::kPassPauseMs);
        CCPUDlg::SetRefreshPeriod(CCPUDlg::kRefreshMs);
        CDrMOSTempDlg::SetPassPeriod(CDrMOSTempDlg::kPassMs);
        CLWDlg::SetHiddenRefreshPeriod(CLWDlg::kHiddenRefreshMs);
    }
};

TEST_P(SilentChip, PagesKeepWhatTheyShowedOnTheirRefreshes)
{
    platform::ui::RecordingSoundPlayer sound;
    platform::ui::ScopedSoundPlayer soundScope(sound);
    for (const SilentPageKind& kind : SilentPageKinds()) {
        SCOPED_TRACE(kind.what);
        profile_test::PageHarness harness;
        auto m = PageMachine::Profile(GetParam());
        ASSERT_NE(g_pBoard, nullptr);
        // The MOSFET page belongs to the boards that measure their MOSFETs.
        if (std::string(kind.what) == "MOSFET" && g_pBoard->GetMosfetTemperature(0) == 0) continue;
        QWidget* page = kind.open(harness);
        ASSERT_TRUE(MoreRefreshPasses(kind, *page, 1));
        if (kind.prepare) kind.prepare(*page);
        ASSERT_TRUE(MoreRefreshPasses(kind, *page, 1));
        // What changes on a healthy machine by itself.
        const auto first = ControlsAsShown(*page);
        ASSERT_TRUE(MoreRefreshPasses(kind, *page, 1));
        const auto healthy = ControlsAsShown(*page);
        std::map<std::string, std::string> live;
        for (const auto& [control, shown] : first)
            if (healthy.at(control) != shown) live[control] = shown;

        // At least one whole pass while the chips are silent.
        SilenceEveryBusDevice(m->Machine());
        EXPECT_TRUE(MoreRefreshPasses(kind, *page, 2));
        if (auto* overclocking = qobject_cast<CTierdeckPage*>(page)) overclocking->OnSetActive();  // coming forward
        QCoreApplication::processEvents();
        EXPECT_EQ(ChangedControls(healthy, ControlsAsShown(*page), live), std::vector<std::string>{});
        m->Machine().GetFaults().Clear();
        kind.stop(*page);
        delete page;
    }
}

// Apply of the base clock one step up while every chip on the bus is silent:
// where the clock's chip sits on the bus, the clock is named as not written
// and the rows show what the board holds, as before the edit; elsewhere the
// clock was written and its row shows it.
TEST_P(SilentChip, OverclockingApplyNamesTheClockAndKeepsTheRows)
{
    profile_test::PageHarness harness;
    auto m = PageMachine::Profile(GetParam());
    ASSERT_NE(g_pBoard, nullptr);
    CTierdeckPage* page = OpenOverclockingOfBoard(harness);
    const SilentPageKind& kind = SilentPageKinds().front();
    ASSERT_TRUE(MoreRefreshPasses(kind, *page, 1));
    CBitmapSlider& clock = *page->Slider(2200);
    if (!clock.isEnabled() || clock.GetPos() >= clock.GetRangeMax()) {
        kind.stop(*page);
        delete page;
        GTEST_SKIP() << "no base clock row to move";
    }
    const auto first = ControlsAsShown(*page);
    ASSERT_TRUE(MoreRefreshPasses(kind, *page, 1));
    std::map<std::string, std::string> live;
    for (const auto& [control, shown] : ControlsAsShown(*page))
        if (first.at(control) != shown) live[control] = shown;

    const auto beforeEdit = ControlsAsShown(*page);
    clock.SetPos(clock.GetPos() + 1);
    page->OnSliderMoved(2200);
    const auto edited = ControlsAsShown(*page);
    const std::size_t told = harness.Messages().size();
    SilenceEveryBusDevice(m->Machine());
    // The refresh stops while the chips are silent; hold it so that only the write's outcome draws.
    page->Worker(CTierdeckPage::kRefreshSlot).StopAndJoin();
    ClickSettled(page->Button(CTierdeckPage::IDC_APPLY));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->Worker(CTierdeckPage::kApplySlot).Running(); }, 30000));
    QCoreApplication::processEvents();
    m->Machine().GetFaults().Clear();
    const std::vector<std::string> all = harness.Messages();
    const std::vector<std::string> messages(all.begin() + static_cast<std::ptrdiff_t>(told), all.end());
    if (!messages.empty()) {
        EXPECT_EQ(messages, std::vector<std::string>{"These settings could not be written: Base Clock."});
    }
    // Not written, the clock shows what the board holds, as before the edit;
    // written, the clock asked, with its Core Freq.
    std::map<std::string, std::string> expected = edited;
    if (!messages.empty()) {
        const QList<QWidget*> controls = page->findChildren<QWidget*>();
        for (QWidget* control : {static_cast<QWidget*>(page->Slider(2200)), static_cast<QWidget*>(page->Label(1073))}) {
            const std::string key = std::to_string(controls.indexOf(control)) + " " + control->metaObject()->className();
            expected[key] = beforeEdit.at(key);
        }
    }
    std::vector<std::string> changed = ChangedControls(expected, ControlsAsShown(*page), live);
    if (messages.empty()) {
        const QList<QWidget*> controls = page->findChildren<QWidget*>();
        const std::string coreFreq = std::to_string(controls.indexOf(page->Label(CTierdeckPage::IDC_CPU_CLOCK))) + " ";
        std::erase_if(changed, [&coreFreq](const std::string& control) { return control.starts_with(coreFreq); });
    }
    EXPECT_EQ(changed, std::vector<std::string>{});
    delete page;
}

INSTANTIATE_TEST_SUITE_P(Machines, SilentChip, ::testing::ValuesIn(kMachineVariants),
                         [](const ::testing::TestParamInfo<const char*>& info) { return VariantTestName(info.param); });

}  // namespace
