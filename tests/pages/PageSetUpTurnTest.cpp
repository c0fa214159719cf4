// A page sets itself up on the GUI thread while workers (its own and other
// pages') read the same board and keep what they read in it: every page's
// set-up reads the board only in the hardware turn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "info/InfoFixture.h"
#include "app/PageFactory.h"
#include "app/PageIds.h"
#include "frame/StackedDialog.h"
#include "frame/Workers.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "platform/ui/Sound.h"

namespace {

using info_test::PageMachine;

std::uint64_t Requests(sim::Machine& machine)
{
    std::lock_guard lock(machine.Mutex());
    return machine.GetTrace().Total();
}

// Another holder (a worker of another page) has the hardware while a page of
// every kind is set up: the set-up waits for its turn and reads nothing of
// the machine until the holder lets go. Each kind on a machine of its
// vendor's boards.
TEST(PageSetUp, EveryPageReadsTheBoardOnlyInItsHardwareTurn)
{
    platform::ui::RecordingSoundPlayer sound;
    platform::ui::ScopedSoundPlayer soundScope(sound);
    for (const PageClass& kind : PageClasses()) {
        ASSERT_NE(kind.create, nullptr) << kind.className;
        const bool amd = kind.id == IDD_TIERDECK_AMD_PAGE || kind.id == IDD_DDR_TIMING_AMD_PAGE;
        const std::string variant = amd ? "QB5122" : "QB5136";
        SCOPED_TRACE(std::string(kind.className) + " on " + variant);
        auto m = PageMachine::Profile(variant);
        sim::Machine& machine = m->Machine();

        std::promise<void> claimed;
        std::atomic<bool> released{false};
        std::uint64_t whileHeld = 0;
        std::thread holder([&] {
            frame::HardwareBusy().Claim(1);  // waits for no stop: always claims
            const std::uint64_t before = Requests(machine);
            claimed.set_value();
            // Held for a while, or until the machine serves a request meanwhile.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            while (std::chrono::steady_clock::now() < until && Requests(machine) == before)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            whileHeld = Requests(machine) - before;
            released = true;
            frame::HardwareBusy().Release();
        });
        claimed.get_future().wait();
        TStackedPage* page = kind.create(nullptr);
        page->Create(m->host.get());
        const bool setUpAfterRelease = released.load();
        holder.join();
        EXPECT_TRUE(setUpAfterRelease) << "the set-up ended while another held the hardware";
        EXPECT_EQ(whileHeld, 0u) << "requests of the set-up while another held the hardware";
        EXPECT_EQ(machine.GetViolations().List(), std::vector<std::string>{});
    }
}

// A page brought forward re-reads the board (the switch pages): the host
// calls it, like the set-up, in the GUI thread's hardware turn.
class TurnProbePage : public TStackedPage {
public:
    TurnProbePage() : TStackedPage(1) {}
    void OnSetActive() override { activeInTurn = frame::HardwareBusy().HeldByThisThread(); }
    bool initInTurn = false;
    bool activeInTurn = false;

protected:
    bool OnInitDialog() override
    {
        initInTurn = frame::HardwareBusy().HeldByThisThread();
        return TStackedPage::OnInitDialog();
    }
};

class ProbeHost : public TStackedDialog {
public:
    ProbeHost() : TStackedDialog(2, 3)
    {
        auto* placeholder = new QWidget(this);
        SetDlgItem(2, placeholder);
    }
    TurnProbePage* probe = nullptr;

protected:
    TStackedPage* CreatePage(unsigned) override { return probe = new TurnProbePage; }
    void OnPageChanged(unsigned, bool) override {}
};

TEST(PageSetUp, SetUpAndComingForwardRunInTheGuiThreadsTurnAndLetItGo)
{
    ProbeHost host;
    ASSERT_NE(host.AddPage(7), nullptr);
    host.SetActivePage(7);
    EXPECT_TRUE(host.probe->initInTurn);
    EXPECT_TRUE(host.probe->activeInTurn);
    EXPECT_FALSE(frame::HardwareBusy().IsBusy());
}

// The power-saving page built beside the running monitor, on every
// digital-PWM machine: its set-up shows the power figures while its own
// start-up worker and the monitor's worker read (and keep) the CPU phase count.
// ThreadSanitizer watches the two threads; the figures are percentages.
TEST(PageSetUp, PowerSavingPageBuildsWhileTheWorkersRunOnEveryDigitalPwmMachine)
{
    platform::ui::RecordingSoundPlayer sound;
    platform::ui::ScopedSoundPlayer soundScope(sound);
    g_bStopMonitor = false;
    g_bStopLWThreads = false;
    CHWMointorDlg::SetPassPause(1);
    const std::regex percent(R"(\d{1,3}\.\d %)");
    for (const char* variant : {"QB5109", "QB5110", "QB5110@0.1", "QB5111", "QB5112", "QB5112@0.2", "QB5113",
                                "QB5113@0.1", "QB5114", "QB5116", "QB5136"}) {
        SCOPED_TRACE(variant);
        auto m = PageMachine::Profile(variant);
        auto* monitor = m->Open<CHWMointorDlg>();
        ASSERT_TRUE(QTest::qWaitFor([monitor] { return monitor->Passes() >= 2; }, 10000));
        // Built again and again with no event in between, so that nothing but
        // the hardware turn orders the set-up after the monitor's passes.
        constexpr int kBuilds = 8;
        for (int build = 0; build < kBuilds; ++build) {
            auto page = std::unique_ptr<CLWDlg>(m->Open<CLWDlg>());
            for (int id : {1104, 1105}) {
                const std::string text = info_test::TextOf(*page, id);
                EXPECT_TRUE(std::regex_match(text, percent)) << id << ": " << text;
            }
            if (build == kBuilds - 1) {
                ASSERT_TRUE(QTest::qWaitFor([&page] { return page->ControlsReady(); }, 10000));
            }
        }
        // The monitor goes on after the builds: a further pass comes, however
        // slowly a loaded machine lets it.
        ASSERT_TRUE(QTest::qWaitFor([monitor] { return monitor->Passes() > 2; }, 30000))
            << monitor->Passes() << " passes";
        EXPECT_EQ(m->Machine().GetViolations().List(), std::vector<std::string>{});
    }
    CHWMointorDlg::SetPassPause(CHWMointorDlg::kPassPauseMs);
}

}  // namespace
