// Every page that writes, through the whole program on its board's simulated
// machine, with the driver's helper lost around its write action (the first
// request made once the action is under way finds it gone, as a helper that
// stalled past the answer bound): the page names every write it gave up on in
// "These settings could not be written: ..." before "The driver has stopped…"
// is told (that box standing over no other), and it draws nothing read after
// the loss: the rows the action concerns show at the loss what they showed
// once the click had been taken (the over-clocking rows: what the board is
// known to hold, the values the user asked for not being set).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/BitmapSlider.h"
#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"
#include "machine/MachineSelection.h"
#include "pages/info/CpuDlg.h"
#include "pages/overclock/TierdeckPage.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "pages/power/LedLayouts.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"
#include "support/TempFolder.h"

namespace {

using platform::driver::Handle;

// The simulated machine's channel, whose helper is lost at the first request
// made once it has been armed (from any thread).
class HelperLostAtArming final : public platform::driver::DeviceChannel {
public:
    explicit HelperLostAtArming(platform::driver::DeviceChannel& served) : m_served(served) {}

    Handle Open(const std::string& devicePath) override { return m_served.Open(devicePath); }
    void Close(Handle device) override { m_served.Close(device); }
    bool Lost() const override { return m_lost.load(); }
    bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override
    {
        if (m_armed.load() && Counts() && !m_lost.exchange(true))
            TellDriverLost("The driver has stopped (no answer within 5 seconds):\nnothing can be read from or written to the hardware any more.");
        if (!m_lost.load()) return m_served.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
        bytesReturned = 0;
        platform::driver::SetLastError(platform::driver::kErrorGenFailure);
        return false;
    }
    // From now on the first request made where counts holds (in the
    // requesting thread) finds the helper gone.
    void Arm(std::function<bool()> counts)
    {
        {
            std::lock_guard lock(m_mutex);
            m_counts = std::move(counts);
        }
        m_armed = true;
    }
    bool LostNow() const { return m_lost.load(); }

private:
    bool Counts()
    {
        std::lock_guard lock(m_mutex);
        return !m_counts || m_counts();
    }

    std::mutex m_mutex;
    std::function<bool()> m_counts;
    platform::driver::DeviceChannel& m_served;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_lost{false};
};

constexpr const char* kLossText = "The driver has stopped";
constexpr const char* kNotWrittenOpening = "These settings could not be written: ";

// What the controls of ids show on page: slider places, texts, switch states.
std::vector<std::string> ControlsShown(QWidget& page, const std::vector<int>& ids)
{
    std::vector<std::string> shown;
    for (int id : ids) {
        const std::string name = std::to_string(id) + " ";
        QWidget* control = static_cast<CBitmapDialog&>(page).GetDlgItem(id);
        if (auto* lw = qobject_cast<CLWDlg*>(&page); lw && !control) control = lw->Slider(id);
        if (!control) continue;
        if (auto* slider = qobject_cast<CBitmapSlider*>(control)) shown.push_back(name + "at " + std::to_string(slider->GetPos()));
        else if (auto* label = qobject_cast<QLabel*>(control)) shown.push_back(name + "\"" + label->text().toStdString() + "\"");
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            shown.push_back(name + (button->isChecked() ? "checked" : "unchecked"));
    }
    return shown;
}

std::vector<int> IdsFrom(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// A page kind that writes, and its write action on one board.
struct WritingPage {
    const char* what;
    const char* board;
    std::vector<int> menus;  // the menu entries that lead to it, group first
    // What the user sets before the click (the page shown, its workers done).
    std::function<void(QWidget& page)> edit;
    // The click that writes.
    std::function<void(QWidget& page)> click;
    // The controls the action concerns.
    std::vector<int> watched;
    // The box that names what was not written, as typed here.
    std::string notWritten;
    // The page the watched controls are on, when it is another than the one clicked.
    unsigned watchedPage = 0;
    // Where the action's writes are made: in the GUI thread (its own turn) or
    // in a worker; the helper is found gone at the first request made there
    // once the click has been taken.
    bool writesOnGui = true;
    // The click itself changes what they show (a switch, a mode's rows): they
    // keep what they showed once it had been taken; otherwise what they showed before it.
    bool clickShows = false;
    // Its rows show what the board is known to hold, as before the user's edit
    // (the values asked for are never shown as set).
    bool showsBoard = false;
};

bool WorkersQuiet(QWidget& page)
{
    if (auto* oc = qobject_cast<CTierdeckPage*>(&page)) {
        for (int slot = CTierdeckPage::kApplySlot; slot < CTierdeckPage::kSlotCount; ++slot)
            if (oc->Worker(slot).Running()) return false;
    }
    if (auto* lw = qobject_cast<CLWDlg*>(&page)) return lw->ControlsReady() && lw->ModesJudged() && !lw->WorkersRunning();
    if (auto* led = qobject_cast<CMainBoardLEDDlg*>(&page)) {
        for (int worker = 0; worker < CMainBoardLEDDlg::kWorkerCount; ++worker)
            if (worker != CMainBoardLEDDlg::kPoll && worker != CMainBoardLEDDlg::kRefresh &&
                led->WorkerRunning(static_cast<CMainBoardLEDDlg::Worker>(worker)))
                return false;
    }
    return true;
}

QWidget* OpenThrough(CTunewrightDlg& window, const std::vector<int>& menus)
{
    for (std::size_t i = 0; i + 1 < menus.size(); ++i)
        if (!window.MenuButton(menus[i + 1])->isVisibleTo(&window)) window.SendCommand(menus[i]);
    window.SendCommand(menus.back());
    SettleGuiTurns();
    QWidget* page = window.ActivePage() ? window.ActivePage()->GetPage() : nullptr;
    if (!page || !QTest::qWaitFor([page] { return WorkersQuiet(*page); }, 30000)) return nullptr;
    SettleGuiTurns();
    return page;
}

void StepSlider(QWidget& page, int id, int by)
{
    auto* slider = static_cast<CBitmapDialog&>(page).Item<CBitmapSlider>(id);
    slider->SetPos(slider->GetPos() + by);
}

// The over-clocking page, Intel's or AMD's by the board: base clock +1, Apply.
WritingPage OverclockingRow(const char* what, const char* board)
{
    return {what, board, {IDC_MENU_OVERCLOCKING, IDC_MENU_OC_BASIC},
            [](QWidget& page) {
                StepSlider(page, 2200, 1);
                static_cast<CTierdeckPage&>(page).OnSliderMoved(2200);
            },
            [](QWidget& page) { static_cast<CTierdeckPage&>(page).Button(CTierdeckPage::IDC_APPLY)->click(); },
            {2200, 1073, 2201, 2202, 2203, 2204, 2205, 2206, 1083},
            "These settings could not be written: Base Clock.", 0, false, false, true};
}

const std::vector<WritingPage>& WritingPages()
{
    static const std::vector<WritingPage> pages = {
        {"memory timing (Intel): Manual, CAS +, Apply", "QB5136", {IDC_MENU_OVERCLOCKING, IDC_MENU_OC_ADVANCED},
         [](QWidget& page) {
             auto& timing = static_cast<CDDRTimmingDlg&>(page);
             timing.Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
             timing.SendCommand(1288);  // CAS Latency (CL) +
         },
         [](QWidget& page) { static_cast<CDDRTimmingDlg&>(page).SendCommand(CTimingPage::IDC_APPLY); },
         [] {
             std::vector<int> ids = IdsFrom(1700, 1710);
             for (int id : {1161, 1162, 1163, 1164, 1165, 1181, 1182, 1183, 1184, 1185, 1188, CTimingPage::IDC_CONFIG_SWITCH})
                 ids.push_back(id);
             return ids;
         }(),
         "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration."},
        {"memory timing (AMD): Manual, CAS +, Apply", "QB5129", {IDC_MENU_OVERCLOCKING, IDC_MENU_OC_ADVANCED},
         [](QWidget& page) {
             auto& timing = static_cast<CDDRTimmingAMDDlg&>(page);
             timing.Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
             timing.SendCommand(1288);  // CAS Latency (CL) +
         },
         [](QWidget& page) { static_cast<CDDRTimmingAMDDlg&>(page).SendCommand(CTimingPage::IDC_APPLY); },
         [] {
             std::vector<int> ids = IdsFrom(1700, 1717);
             for (int id : {1161, 1162, 1163, 1164, 1165, CTimingPage::IDC_CONFIG_SWITCH}) ids.push_back(id);
             return ids;
         }(),
         "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration."},
        OverclockingRow("over-clocking (Intel): base clock +1, Apply", "QB5136"),
        OverclockingRow("over-clocking (AMD): base clock +1, Apply", "QB5129"),
        {"power-saving mode: Max Power Saving", "QB5136", {IDC_MENU_LEAFWATT, IDC_MENU_LW_BASIC},
         [](QWidget&) {},
         [](QWidget& page) { static_cast<CHWMointorDlg&>(page).Modes().Button(2)->click(); },
         {1520, 1521, 1522, 1523},
         "These settings could not be written: Max Power Saving.", CLWDlg::IDD, true, true},
        {"phases and fan levels: a fan level, Apply", "QB5136", {IDC_MENU_LEAFWATT, IDC_MENU_LW_ADVANCED, IDC_MENU_LW_MAINBOARD},
         [](QWidget& page) {
             auto& lw = static_cast<CLWDlg&>(page);
             CBitmapSlider& fan = *lw.Slider(1524);
             fan.SetPos(fan.GetPos() + (fan.GetPos() > fan.GetRangeMin() ? -1 : 1));
             lw.OnSliderMoving(1524);
         },
         [](QWidget& page) { static_cast<CLWDlg&>(page).SendCommand(CLWDlg::IDC_APPLY); },
         // The phase rows (read back); a fan row shows the last level that
         // landed on it, which the page knows without a reading.
         IdsFrom(1520, 1523),
         ""},
        {"LED switches: the CPU phase switch", "QB5136", {IDC_MENU_LEAFWATT, IDC_MENU_LW_ADVANCED, IDC_MENU_LW_LED},
         [](QWidget&) {},
         [](QWidget& page) { static_cast<CMainBoardLEDDlg&>(page).Button(led_layout::IDC_CPU)->click(); },
         {led_layout::IDC_ALL, led_layout::IDC_CPU, led_layout::IDC_VTT, led_layout::IDC_DDR, led_layout::IDC_PCH,
          led_layout::IDC_SLOT, led_layout::IDC_HD},
         "", 0, false, true},
        {"one-button settings: Manual, CAS +, Apply", "QB5136", {IDC_MENU_OVERCLOCKING, IDC_MENU_OC_WISP},
         [](QWidget& page) {
             auto& wisp = static_cast<COCWispEnable&>(page);
             wisp.Button(COCWispEnable::IDC_AUTO_TIMING)->click();
             wisp.SendCommand(1288);  // CAS Latency (CL) +
         },
         [](QWidget& page) { static_cast<COCWispEnable&>(page).SendCommand(COCWispEnable::IDC_WISP_APPLY); },
         [] {
             std::vector<int> ids = IdsFrom(1700, 1710);
             for (int id : {1161, 1162, 1163, 1164, 1165, 1181, 1182, 1183, 1184, 1185, 1188, int{COCWispEnable::IDC_AUTO_TIMING}})
                 ids.push_back(id);
             return ids;
         }(),
         "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration.", 0, false},
    };
    return pages;
}

class PagesAfterALoss : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PagesAfterALoss, NameEveryWriteNotWrittenAndDrawNothingRead)
{
    const WritingPage& kind = WritingPages()[GetParam()];
    SCOPED_TRACE(std::string(kind.what) + " on " + kind.board);
    const std::unique_ptr<machine::MachineSelection> selection = app_test::Select(kind.board);
    ASSERT_NE(selection, nullptr);
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost hostScope(host);
    const platform::driver::DriverPlatform served = platform::driver::CurrentDriverPlatform();
    HelperLostAtArming channel(*served.device);
    platform::driver::ScopedDriverPlatform scope({served.host, served.services, &channel});
    g_bStopMonitor = false;
    g_bStopLWThreads = false;
    g_bPauseCpuRefresh = false;

    QWidget* page = nullptr;
    QWidget* watchedPage = nullptr;
    std::vector<std::string> beforeEdit;
    std::vector<std::string> beforeClick;
    std::vector<std::string> afterClick;
    std::vector<std::string> atTheLoss;
    // Each box as shown: its text and how many boxes stood under it.
    std::vector<std::pair<std::string, int>> boxes;
    int open = 0;
    host.onMessage = [&](const platform::ui::ScriptedHost::Shown& box) {
        boxes.emplace_back(box.text, open);
        if (box.text.starts_with(kLossText) && watchedPage) atTheLoss = ControlsShown(*watchedPage, kind.watched);
        ++open;
        QTest::qWait(100);  // the user reads it
        --open;
    };
    bool ready = false;
    bool endedByTheTest = false;
    CTunewrightApp::Services services;
    services.lockPath = home.File("Tunewright.lock");
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        QTimer::singleShot(60000, &window, [&window, &endedByTheTest] {
            endedByTheTest = true;
            window.SendCommand(IDC_BN_EXIT);
        });
        page = OpenThrough(window, kind.menus);
        if (page && kind.watchedPage) {
            const TStackedPageHelper* other = window.FindPage(kind.watchedPage);
            watchedPage = other ? other->GetPage() : nullptr;
        } else {
            watchedPage = page;
        }
        ready = page && watchedPage;
        if (!ready) {
            window.SendCommand(IDC_BN_EXIT);
            return;
        }
        beforeEdit = ControlsShown(*watchedPage, kind.watched);
        kind.edit(*page);
        SettleGuiTurns();
        beforeClick = ControlsShown(*watchedPage, kind.watched);
        auto clicked = std::make_shared<std::atomic<bool>>(false);
        channel.Arm([clicked, onGui = kind.writesOnGui] {
            return clicked->load() && (QThread::currentThread() == QCoreApplication::instance()->thread()) == onGui;
        });
        *clicked = true;
        kind.click(*page);
        afterClick = ControlsShown(*watchedPage, kind.watched);
    };
    CTunewrightApp app(services);
    app.InitInstance();
    const int status = app.ExitStatus();
    ASSERT_TRUE(ready) << "the page did not open";
    EXPECT_FALSE(endedByTheTest) << "the run did not end by the loss";
    EXPECT_TRUE(channel.LostNow());
    EXPECT_EQ(status, 1);

    std::vector<std::string> texts;
    for (const auto& [text, under] : boxes) texts.push_back(text.substr(0, text.find('\n')));
    ASSERT_GE(boxes.size(), 2u) << ::testing::PrintToString(texts);
    const auto& [named, namedUnder] = boxes.front();
    ASSERT_TRUE(named.starts_with(kNotWrittenOpening)) << ::testing::PrintToString(texts);
    if (!kind.notWritten.empty()) {
        EXPECT_EQ(named, kind.notWritten);
    }
    const auto& [lost, lostUnder] = boxes.back();
    EXPECT_TRUE(lost.starts_with(kLossText)) << ::testing::PrintToString(texts);
    EXPECT_EQ(lostUnder, 0) << "the loss was told over another box";
    EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_FALSE(atTheLoss.empty());
    EXPECT_EQ(atTheLoss, kind.clickShows ? afterClick : kind.showsBoard ? beforeEdit : beforeClick)
        << "the page drew what it could not read";
}

std::string WritingPageName(const ::testing::TestParamInfo<std::size_t>& info)
{
    static const char* const names[] = {"TimingIntel",     "TimingAmd",     "OverclockingIntel", "OverclockingAmd",
                                        "PowerSavingMode", "PhasesAndFans", "LedSwitches",       "OneButtonSettings"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryWritingPage, PagesAfterALoss, ::testing::Range<std::size_t>(0, 8), WritingPageName);

}  // namespace
