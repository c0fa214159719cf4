// Every page kind that reads the board on its own (a timer's tick, a worker's
// passes), open in the whole program on its board's simulated machine with
// its polls running, when the driver's helper is lost: from the loss on no
// request reaches the helper's channel, and no control of the page changes,
// while the event loop runs on for many of the page's periods (the loss told
// and its box open). Every page's polls run at once in the program, the one
// shown among them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/BitmapSlider.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"
#include "frame/Workers.h"
#include "pages/info/CpuDlg.h"
#include "pages/overclock/TierdeckPage.h"
#include "pages/power/DrMOSTempDlg.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"
#include "support/ControlsShown.h"
#include "support/GuiTurns.h"
#include "support/LosableChannel.h"
#include "support/TempFolder.h"

namespace {

using platform::driver::Handle;

// Counts the requests that reach the channel once its helper is lost.
class CountingChannel final : public platform::driver::DeviceChannel {
public:
    explicit CountingChannel(LosableChannel& served) : m_served(served) {}

    Handle Open(const std::string& devicePath) override { return m_served.Open(devicePath); }
    void Close(Handle device) override { m_served.Close(device); }
    bool Lost() const override { return m_served.Lost(); }
    bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override
    {
        if (m_served.Lost()) ++m_afterLoss;
        return m_served.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
    }
    unsigned AfterLoss() const { return m_afterLoss.load(); }

private:
    LosableChannel& m_served;
    std::atomic<unsigned> m_afterLoss{0};
};

// A page kind with polls of its own, on one board.
struct PollingPage {
    const char* what;
    const char* board;
    std::vector<int> menus;  // the menu entries that lead to it, group first
    // How many passes its polls have made (they run while this grows); none
    // for the one-button settings, whose clock poll runs while its worker does.
    std::function<unsigned(QWidget&)> passes;
};

unsigned LedPasses(QWidget& page)
{
    auto& led = static_cast<CMainBoardLEDDlg&>(page);
    return std::min(led.StartCount(CMainBoardLEDDlg::kRefresh), led.StartCount(CMainBoardLEDDlg::kPoll));
}
unsigned PowerSavingPasses(QWidget& page) { return static_cast<CLWDlg&>(page).RefreshPasses(); }
unsigned MonitorPasses(QWidget& page) { return static_cast<CHWMointorDlg&>(page).Passes(); }
unsigned MosfetPasses(QWidget& page) { return static_cast<CDrMOSTempDlg&>(page).Passes(); }
unsigned CpuPasses(QWidget& page) { return static_cast<CCPUDlg&>(page).RefreshCycles(); }
unsigned OverclockingPasses(QWidget& page) { return static_cast<CTierdeckPage&>(page).RefreshPasses(); }

const std::vector<PollingPage>& PollingPages()
{
    const std::vector<int> led = {IDC_MENU_LEAFWATT, IDC_MENU_LW_ADVANCED, IDC_MENU_LW_LED};
    const std::vector<int> powerSaving = {IDC_MENU_LEAFWATT, IDC_MENU_LW_ADVANCED, IDC_MENU_LW_MAINBOARD};
    const std::vector<int> monitor = {IDC_MENU_LEAFWATT, IDC_MENU_LW_BASIC};
    const std::vector<int> mosfet = {IDC_MENU_LEAFWATT, IDC_MENU_LW_ADVANCED, IDC_MENU_LW_MOSFET};
    const std::vector<int> cpu = {IDC_MENU_SYSTEM_INFO, IDC_MENU_CPU};
    const std::vector<int> overclocking = {IDC_MENU_OVERCLOCKING, IDC_MENU_OC_BASIC};
    static const std::vector<PollingPage> pages = {
        {"LED", "QB5136", led, LedPasses},
        {"LED", "QB5129", led, LedPasses},
        {"LED", "QB5109", led, LedPasses},
        {"power-saving", "QB5136", powerSaving, PowerSavingPasses},
        {"power-saving", "QB5129", powerSaving, PowerSavingPasses},
        {"monitor", "QB5136", monitor, MonitorPasses},
        {"monitor", "QB5129", monitor, MonitorPasses},
        {"MOSFET", "QB5109", mosfet, MosfetPasses},
        {"CPU", "QB5136", cpu, CpuPasses},
        {"CPU", "QB5129", cpu, CpuPasses},
        {"over-clocking", "QB5136", overclocking, OverclockingPasses},
        {"over-clocking", "QB5129", overclocking, OverclockingPasses},
        {"one-button settings", "QB5136", {IDC_MENU_OVERCLOCKING, IDC_MENU_OC_WISP}, {}},
    };
    return pages;
}

QWidget* OpenThrough(CTunewrightDlg& window, const std::vector<int>& menus)
{
    for (std::size_t i = 0; i + 1 < menus.size(); ++i)
        if (!window.MenuButton(menus[i + 1])->isVisibleTo(&window)) window.SendCommand(menus[i]);
    window.SendCommand(menus.back());
    SettleGuiTurns();
    return window.ActivePage() ? window.ActivePage()->GetPage() : nullptr;
}

// The periods of every page's polls, shortened for the run.
class ShortPeriods {
public:
    ShortPeriods()
    {
        frame::WorkerThread::SetLongestSleep(kMs);
        CMainBoardLEDDlg::SetTimerPeriods(kMs, kMs);
        CTierdeckPage::SetRefreshPeriod(kMs);
        CHWMointorDlg::SetPassPause(kMs);
        CCPUDlg::SetRefreshPeriod(kMs);
        CDrMOSTempDlg::SetPassPeriod(kMs);
        CLWDlg::SetHiddenRefreshPeriod(0);
    }
    ~ShortPeriods()
    {
        frame::WorkerThread::SetLongestSleep(0);
        CMainBoardLEDDlg::SetTimerPeriods(CMainBoardLEDDlg::kWatchMs, CMainBoardLEDDlg::kPollMs);
        CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
        CHWMointorDlg::SetPassPause(CHWMointorDlg::kPassPauseMs);
        CCPUDlg::SetRefreshPeriod(CCPUDlg::kRefreshMs);
        CDrMOSTempDlg::SetPassPeriod(CDrMOSTempDlg::kPassMs);
        CLWDlg::SetHiddenRefreshPeriod(CLWDlg::kHiddenRefreshMs);
    }
    ShortPeriods(const ShortPeriods&) = delete;
    ShortPeriods& operator=(const ShortPeriods&) = delete;

    static constexpr int kMs = 20;
    // The longest period of a timer no test shortens (the power-saving page's
    // refresh and mode marks, the monitor's mode marks).
    static constexpr int kLongestTimerMs = CLWDlg::kModeSyncMs;
};

constexpr const char* kLossText = "The driver has stopped";

class PollsAfterALoss : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PollsAfterALoss, NoPollReadsTheBoardOrDrawsAnything)
{
    const PollingPage& kind = PollingPages()[GetParam()];
    SCOPED_TRACE(std::string(kind.what) + " on " + kind.board);
    app_test::LossRun<LosableChannel> run(kind.board);
    ASSERT_TRUE(run.Ready());
    platform::ui::ScriptedHost& host = run.host;
    LosableChannel& losable = *run.channel;
    CountingChannel channel(losable);
    platform::driver::ScopedDriverPlatform scope({run.served.host, run.served.services, &channel});
    const ShortPeriods periods;

    QWidget* page = nullptr;
    bool polling = false;
    bool lossTold = false;
    std::map<std::string, std::string> atTheLoss;
    std::vector<std::string> changed;
    unsigned requestsAfterLoss = 0;
    std::vector<std::string> boxes;
    host.onMessage = [&](const platform::ui::ScriptedHost::Shown& box) {
        boxes.push_back(box.text.substr(0, box.text.find('\n')));
        if (!box.text.starts_with(kLossText) || !page) return;
        lossTold = true;
        // The run goes on while the box is open: many periods of every poll,
        // or until a request has reached the channel.
        [[maybe_unused]] const bool early = QTest::qWaitFor([&] { return channel.AfterLoss() > 0; }, 4 * ShortPeriods::kLongestTimerMs);
        QCoreApplication::processEvents();
        requestsAfterLoss = channel.AfterLoss();
        changed = ChangedControls(atTheLoss, ControlsAsShown(*page, true));
    };
    CTunewrightApp::Services services = run.Services([&](CTunewrightDlg& window) {
        page = OpenThrough(window, kind.menus);
        // Its polls run: several passes made.
        if (page && kind.passes) {
            const unsigned from = kind.passes(*page);
            polling = QTest::qWaitFor([&] { return kind.passes(*page) >= from + 3; }, 30000);
        } else if (auto* oneButton = qobject_cast<COCWispEnable*>(page)) {
            polling = oneButton->ClockWorker().Running();
        }
        QTest::qWait(5 * ShortPeriods::kMs);
        if (!polling) {
            window.SendCommand(IDC_BN_EXIT);
            return;
        }
        // Lost between two turns with the hardware, as a helper killed while
        // idle is found by the next request.
        SettleGuiTurns();
        frame::HardwareTurn turn(1);
        QCoreApplication::processEvents();
        atTheLoss = ControlsAsShown(*page, true);
        losable.LoseNow();
    });
    CTunewrightApp app(services);
    app.InitInstance();
    const int status = app.ExitStatus();
    ASSERT_TRUE(page) << "the page did not open";
    ASSERT_TRUE(polling) << "the page's polls did not run";
    EXPECT_FALSE(run.endedByTheTest) << "the run did not end by the loss";
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(lossTold) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(requestsAfterLoss, 0u) << "requests reached the helper's channel after its loss";
    EXPECT_EQ(changed, std::vector<std::string>{}) << "the page drew after the loss";
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
}

std::string PollingPageName(const ::testing::TestParamInfo<std::size_t>& info)
{
    const PollingPage& kind = PollingPages()[info.param];
    std::string name = std::string(kind.what) + "_" + kind.board;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPollingPage, PollsAfterALoss, ::testing::Range<std::size_t>(0, PollingPages().size()),
                         PollingPageName);

}  // namespace
