// Every page that writes, through the whole program on its board's simulated
// machine, with the driver's helper lost around its write action (the first
// request made once the action is under way finds it gone, as a helper that
// stalled past the answer bound): the page names every write it gave up on in
// "These settings could not be written: ..." before "The driver has stopped…"
// is told (that box standing over no other), and it draws nothing read after
// the loss: the rows the action concerns show at the loss what they showed
// once the click had been taken (rows the user set from the board's values
// and that were not written: what the board held, the values asked for never
// shown as set).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <ostream>
#include <memory>
#include <mutex>
#include <optional>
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
#include "hw/HardwareLock.h"
#include "pages/power/LWPageKit.h"
#include "sim/Machine.h"
#include "support/GuiTurns.h"
#include "support/LosableChannel.h"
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
    // Rows whose values the page read from the board and the user then set:
    // none written, they show what the board held before the user set them.
    bool setRowsShowTheBoard = false;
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
         "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration.", 0, true, false, true},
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
         "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration.", 0, true, false, true},
        OverclockingRow("over-clocking (Intel): base clock +1, Apply", "QB5136"),
        OverclockingRow("over-clocking (AMD): base clock +1, Apply", "QB5129"),
        {"power-saving mode: Max Power Saving", "QB5136", {IDC_MENU_LEAFWATT, IDC_MENU_LW_BASIC},
         [](QWidget&) {},
         [](QWidget& page) { static_cast<CHWMointorDlg&>(page).Modes().Button(2)->click(); },
         {1520, 1521, 1522, 1523},
         "These settings could not be written: Max Power Saving.", CLWDlg::IDD, true, false},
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
         "", 0, false, false},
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
         "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration.", 0, false, false, true},
    };
    return pages;
}

class PagesAfterALoss : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PagesAfterALoss, NameEveryWriteNotWrittenAndDrawNothingRead)
{
    const WritingPage& kind = WritingPages()[GetParam()];
    SCOPED_TRACE(std::string(kind.what) + " on " + kind.board);
    app_test::LossRun<HelperLostAtArming> run(kind.board);
    ASSERT_TRUE(run.Ready());
    platform::ui::ScriptedHost& host = run.host;
    HelperLostAtArming& channel = *run.channel;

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
    CTunewrightApp::Services services = run.Services([&](CTunewrightDlg& window) {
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
    });
    CTunewrightApp app(services);
    app.InitInstance();
    const int status = app.ExitStatus();
    ASSERT_TRUE(ready) << "the page did not open";
    EXPECT_FALSE(run.endedByTheTest) << "the run did not end by the loss";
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
    EXPECT_EQ(atTheLoss, kind.setRowsShowTheBoard ? beforeEdit : kind.clickShows ? afterClick : beforeClick)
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

// The power-saving pages (the monitor page's mode buttons, the phases and fan
// levels page's Apply) through the whole program, the helper lost at a chosen
// request of the action (before its first write lands, after its CPU phase
// row landed, or with the next row's request carried out and never answered)
// or not at all: each phase and fan row shows the value the board is known to
// hold (the new one where its write landed, the one before the action where it
// did not), the mode buttons of both pages the mode in effect, and the box
// names each write given up on apart from the one whose answer never came.
namespace {
namespace lw_loss {

enum class Outcome { NotWritten, PartlyWritten, Unknown, Written };
enum class Action { MaxPowerSaving, PhasesAndFansApply };

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NotWritten: return "not written";
    case Outcome::PartlyWritten: return "partly written (the CPU phase landed)";
    case Outcome::Unknown: return "unknown (the request after the CPU phase unanswered)";
    case Outcome::Written: return "written";
    }
    return "";
}

struct LossCase {
    const char* board;
    Action action;
    Outcome outcome;
    // The box that names the writes that did not land, exactly ("" for none).
    std::string box;
};

constexpr int kPhaseSliders[4] = {1520, 1521, 1522, 1523};
constexpr int kPhaseTexts[4] = {1624, 1625, 1626, 1627};
constexpr int kFanSliders[5] = {1524, 1525, 1526, 1527, 1528};
constexpr int kFanLevelTexts[5] = {1506, 1507, 1508, 1509, 1510};

// One row of the phases and fan levels page: its slider's place and its text.
struct RowShown {
    int position = -1;
    std::string text;
    bool visible = true;
    bool operator==(const RowShown&) const = default;
};
void PrintTo(const RowShown& row, std::ostream* os) { *os << row.position << " \"" << row.text << "\""; }

RowShown Row(CLWDlg& page, int slider, int text)
{
    return {page.Slider(slider)->GetPos(), page.Label(text)->text().toStdString(), page.Slider(slider)->isVisibleTo(&page)};
}

struct PageRows {
    std::array<RowShown, 4> phases;
    std::array<RowShown, 5> fans;
    int lwMode = -1;       // the phases page's checked mode button
    int monitorMode = -1;  // the monitor page's
};

PageRows RowsOf(CLWDlg& lw, CHWMointorDlg& monitor)
{
    PageRows rows;
    for (std::size_t n = 0; n < 4; ++n) rows.phases[n] = Row(lw, kPhaseSliders[n], kPhaseTexts[n]);
    for (std::size_t n = 0; n < 5; ++n) rows.fans[n] = Row(lw, kFanSliders[n], kFanLevelTexts[n]);
    rows.lwMode = lw.Modes().CheckedMode();
    rows.monitorMode = monitor.Modes().CheckedMode();
    return rows;
}

// The fan level texts by level, as the page words them.
std::string FanLevelText(int level) { return std::to_string(50 + 25 * level) + " %"; }

class PowerSavingAfterALoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(PowerSavingAfterALoss, EachRowShowsWhatTheBoardIsKnownToHold)
{
    const LossCase& c = GetParam();
    const bool apply = c.action == Action::PhasesAndFansApply;
    SCOPED_TRACE(std::string(c.board) + ", " + (apply ? "phases and fan levels Apply" : "Max Power Saving") + ", " +
                 OutcomeName(c.outcome));
    app_test::LossRun<LosableChannel> run(c.board);
    ASSERT_TRUE(run.Ready());
    const std::unique_ptr<machine::MachineSelection>& selection = run.selection;
    platform::ui::ScriptedHost& host = run.host;
    LosableChannel& channel = *run.channel;
    // The PWM controller's phase-control writes: its CPU phase row has landed
    // once register 0x16 is written.
    auto* pwm = selection->SimulatedMachine()->Smbus().FindAs<sim::RegisterFileDevice>(0x8C);
    ASSERT_NE(pwm, nullptr);

    CLWDlg* lw = nullptr;
    CHWMointorDlg* monitor = nullptr;
    PageRows before, asked, shown;
    std::vector<std::string> boxes;
    host.onMessage = [&](const platform::ui::ScriptedHost::Shown& box) {
        boxes.push_back(box.text);
        if (box.text.starts_with(kLossText) && lw && monitor) shown = RowsOf(*lw, *monitor);
    };
    bool ready = false;
    CTunewrightApp::Services services = run.Services([&](CTunewrightDlg& window) {
        QWidget* clicked = apply ? OpenThrough(window, {IDC_MENU_LEAFWATT, IDC_MENU_LW_ADVANCED, IDC_MENU_LW_MAINBOARD})
                                 : OpenThrough(window, {IDC_MENU_LEAFWATT, IDC_MENU_LW_BASIC});
        const TStackedPageHelper* lwPage = window.FindPage(CLWDlg::IDD);
        const TStackedPageHelper* monitorPage = window.FindPage(CHWMointorDlg::IDD);
        lw = lwPage ? qobject_cast<CLWDlg*>(lwPage->GetPage()) : nullptr;
        monitor = monitorPage ? qobject_cast<CHWMointorDlg*>(monitorPage->GetPage()) : nullptr;
        ready = clicked && lw && monitor && QTest::qWaitFor([&] { return WorkersQuiet(*lw); }, 30000) && SettleGuiTurns();
        if (!ready) {
            window.SendCommand(IDC_BN_EXIT);
            return;
        }
        before = RowsOf(*lw, *monitor);
        if (!apply) {
            // The board in Default (its CPU phases fixed) before the click.
            lw->SendCommand(lw_page::IDC_MODE_DEFAULT);
            SettleGuiTurns();
            // Both pages' buttons enabled once their passes have judged the base clock.
            const auto offered = [&] {
                return WorkersQuiet(*lw) && lw->Modes().Button(2)->isEnabled() && monitor->Modes().Button(2)->isEnabled();
            };
            if (!QTest::qWaitFor(offered, 30000) || !SettleGuiTurns()) {
                ready = false;
                window.SendCommand(IDC_BN_EXIT);
                return;
            }
        }
        before = RowsOf(*lw, *monitor);
        if (!apply && (before.lwMode != 0 || before.monitorMode != 0)) {
            ADD_FAILURE() << "Default is not shown in effect before the click";
            ready = false;
            window.SendCommand(IDC_BN_EXIT);
            return;
        }
        // Requests of the action: in the GUI thread's turn, once clicked;
        // mid-action, once the CPU phase row has landed: its last register
        // (0x16, the fourth phase-control register) written on the PWM
        // controller and the next chip write begun.
        struct Watch {
            std::atomic<bool> armed{false};
            std::size_t pwmWrites = 0;
            std::optional<std::uint64_t> chipWritesAtCpuRow;
        };
        auto watch = std::make_shared<Watch>();
        watch->pwmWrites = pwm->Writes().size();
        // (A mode's action begins once the click has reached the phases page:
        // its buttons then show the mode clicked.)
        auto counts = [watch, pwm, lw, apply, outcome = c.outcome] {
            if (!watch->armed.load() || QThread::currentThread() != QCoreApplication::instance()->thread()) return false;
            if (!apply && lw->Modes().CheckedMode() != 2) return false;
            if (outcome == Outcome::NotWritten) return true;
            if (!watch->chipWritesAtCpuRow) {
                const auto& writes = pwm->Writes();
                for (std::size_t n = watch->pwmWrites; n < writes.size(); ++n)
                    if (writes[n].first == 0x16) watch->chipWritesAtCpuRow = hw::ChipWrites();
                return false;
            }
            return hw::ChipWrites() > *watch->chipWritesAtCpuRow;
        };
        switch (c.outcome) {
        case Outcome::NotWritten:
        case Outcome::PartlyWritten: channel.At(0, counts, [&channel] { channel.LoseNow(); }); break;
        case Outcome::Unknown: channel.At(0, counts, [&channel] { channel.LoseBeforeAnswering(); }); break;
        case Outcome::Written: break;
        }
        if (apply) {
            // Every phase row moved, the CPU to a fixed count; every fan a level down.
            for (std::size_t n = 0; n < 4; ++n) {
                CBitmapSlider& slider = *lw->Slider(kPhaseSliders[n]);
                slider.SetPos(n == 0 ? (slider.GetPos() == 4 ? 3 : 4) : 1 - slider.GetPos());
                lw->OnSliderMoving(kPhaseSliders[n]);
            }
            for (int id : kFanSliders) {
                lw->Slider(id)->SetPos(1);
                lw->OnSliderMoving(id);
            }
            asked = RowsOf(*lw, *monitor);
        }
        watch->armed = true;
        if (apply) {
            lw->SendCommand(CLWDlg::IDC_APPLY);
        } else {
            monitor->Modes().Button(2)->click();
            asked = RowsOf(*lw, *monitor);
        }
        if (c.outcome == Outcome::Written) {
            SettleGuiTurns();
            QTest::qWait(200);
            SettleGuiTurns();
            shown = RowsOf(*lw, *monitor);
            window.SendCommand(IDC_BN_EXIT);
        }
    });
    CTunewrightApp app(services);
    app.InitInstance();
    const int status = app.ExitStatus();
    ASSERT_TRUE(ready) << "the pages did not open";
    EXPECT_FALSE(run.endedByTheTest) << "the run did not end as planned";
    EXPECT_EQ(status, c.outcome == Outcome::Written ? 0 : 1);

    // The box.
    std::vector<std::string> named;
    for (const std::string& text : boxes)
        if (!text.starts_with(kLossText)) named.push_back(text);
    if (c.box.empty()) {
        EXPECT_EQ(named, std::vector<std::string>{});
    } else {
        EXPECT_EQ(named, std::vector<std::string>{c.box});
    }

    // Which phase rows landed: none, all, or the CPU row alone.
    const auto landed = [&](std::size_t row) {
        return c.outcome == Outcome::Written || (c.outcome != Outcome::NotWritten && row == 0);
    };
    const int maxPowerSaving = 2;
    for (std::size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE("phase row " + std::to_string(n));
        if (!before.phases[n].visible) continue;
        if (!landed(n)) {
            EXPECT_EQ(shown.phases[n], before.phases[n]) << "a phase row whose write did not land";
        } else if (apply) {
            EXPECT_EQ(shown.phases[n], asked.phases[n]);
        } else {
            // Max Power Saving: every phase row automatic ("Auto", "Auto (3 Phase)").
            EXPECT_EQ(shown.phases[n].position, 0);
            EXPECT_TRUE(shown.phases[n].text.starts_with("Auto")) << shown.phases[n].text;
        }
    }
    for (std::size_t n = 0; n < 5; ++n) {
        SCOPED_TRACE("fan row " + std::to_string(n));
        if (!before.fans[n].visible) continue;
        if (apply && c.outcome == Outcome::Written) {
            EXPECT_EQ(shown.fans[n], (RowShown{1, FanLevelText(1), true}));
        } else {
            // Full duty, as every fan row starts.
            EXPECT_EQ(shown.fans[n], (RowShown{2, FanLevelText(2), true}));
        }
    }
    const int modeShown = !apply && c.outcome == Outcome::Written ? maxPowerSaving : before.lwMode;
    EXPECT_EQ(shown.lwMode, modeShown);
    EXPECT_EQ(shown.monitorMode, modeShown);
}

std::string LossCaseName(const ::testing::TestParamInfo<LossCase>& info)
{
    static const char* const outcomes[] = {"NotWritten", "PartlyWritten", "Unknown", "Written"};
    return std::string(info.param.board) + (info.param.action == Action::PhasesAndFansApply ? "Apply" : "MaxPowerSaving") +
           outcomes[static_cast<int>(info.param.outcome)];
}

// QB5136 (digital PWM family) shows the CPU phase row and three fans; QB5134
// (X58 family) every phase row, its rails named QPI and IOH, and five fans.
const std::string kQB5136Rows = "CPU Phase, CPU Fan, System Fan1, System Fan2";
const std::string kQB5134Rows =
    "CPU Phase, DDR Phase, QPI Phase, IOH Phase, CPU Fan, System Fan1, System Fan2, System Fan3, System Fan4";
const std::string kNotWritten = "These settings could not be written: ";
const std::string kMayNotBeWritten = "These settings may not have been written: ";

INSTANTIATE_TEST_SUITE_P(
    Boards, PowerSavingAfterALoss,
    ::testing::Values(
        LossCase{"QB5136", Action::MaxPowerSaving, Outcome::NotWritten, kNotWritten + "Max Power Saving."},
        LossCase{"QB5136", Action::MaxPowerSaving, Outcome::PartlyWritten, kNotWritten + "Max Power Saving."},
        LossCase{"QB5136", Action::MaxPowerSaving, Outcome::Unknown, kMayNotBeWritten + "Max Power Saving."},
        LossCase{"QB5136", Action::MaxPowerSaving, Outcome::Written, ""},
        LossCase{"QB5136", Action::PhasesAndFansApply, Outcome::NotWritten, kNotWritten + kQB5136Rows + "."},
        LossCase{"QB5136", Action::PhasesAndFansApply, Outcome::PartlyWritten,
                 kNotWritten + "CPU Fan, System Fan1, System Fan2."},
        LossCase{"QB5136", Action::PhasesAndFansApply, Outcome::Unknown,
                 kNotWritten + "System Fan1, System Fan2.\n" + kMayNotBeWritten + "CPU Fan."},
        LossCase{"QB5136", Action::PhasesAndFansApply, Outcome::Written, ""},
        LossCase{"QB5134", Action::MaxPowerSaving, Outcome::NotWritten, kNotWritten + "Max Power Saving."},
        LossCase{"QB5134", Action::MaxPowerSaving, Outcome::PartlyWritten, kNotWritten + "Max Power Saving."},
        LossCase{"QB5134", Action::MaxPowerSaving, Outcome::Unknown, kMayNotBeWritten + "Max Power Saving."},
        LossCase{"QB5134", Action::MaxPowerSaving, Outcome::Written, ""},
        LossCase{"QB5134", Action::PhasesAndFansApply, Outcome::NotWritten, kNotWritten + kQB5134Rows + "."},
        LossCase{"QB5134", Action::PhasesAndFansApply, Outcome::PartlyWritten,
                 kNotWritten + "DDR Phase, QPI Phase, IOH Phase, CPU Fan, System Fan1, System Fan2, System Fan3, System Fan4."},
        LossCase{"QB5134", Action::PhasesAndFansApply, Outcome::Unknown,
                 kNotWritten + "QPI Phase, IOH Phase, CPU Fan, System Fan1, System Fan2, System Fan3, System Fan4.\n" +
                     kMayNotBeWritten + "DDR Phase."},
        LossCase{"QB5134", Action::PhasesAndFansApply, Outcome::Written, ""}),
    LossCaseName);

}  // namespace lw_loss
}  // namespace
