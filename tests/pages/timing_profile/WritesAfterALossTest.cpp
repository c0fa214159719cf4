// The memory-timing, BIOS profile and one-button pages on the simulated
// machines of the boards that have them, with the driver's helper lost at a
// chosen write (the write never made), lost while it had a write in hand (the
// write carried out, its answer never coming), or refusing one write while it
// stays: the box names each write as not written, possibly not written, or in
// effect but not kept, and every row and switch the action concerns shows what
// the board is known to hold: the value written where its write was answered
// as done, the value it showed before the action where it was not, with the
// CPU clock that follows from a base clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardText.h"
#include "board/Mainboard.h"
#include "frame/BitmapSlider.h"
#include "frame/SkinButton.h"
#include "frame/Workers.h"
#include "pages/info/InfoFixture.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"
#include "support/LosableChannel.h"
#include "support/TempFolder.h"

namespace writes_after_a_loss_test {
namespace {

using info_test::PageMachine;
using platform::driver::Handle;

constexpr const char* kRestartQuestion =
    "You need to restart your system before the OC Wisp settings get complete.\nRestart now?";
constexpr const char* kKeepQuestion = "Do you want to keep the OC Wisp Lite settings?";
constexpr const char* kRebootNotice = "The settings will take effect after system reboot!";
constexpr const char* kLossText = "The driver has stopped";

// The control code of the request the calling thread is making.
thread_local std::uint32_t t_code = 0;
// A CMOS write: a byte with its checksum, or a profile, as one request.
bool CmosWrite() { return t_code == platform::driver::IOCTL_WRITE_IO_PORT_BYTES; }

// Between the program and the losable channel: tells the channel's counting
// which request is being made, and refuses one request (the helper stays).
class RequestSpy final : public platform::driver::DeviceChannel {
public:
    explicit RequestSpy(platform::driver::DeviceChannel& next) : m_next(next) {}
    Handle Open(const std::string& devicePath) override { return m_next.Open(devicePath); }
    void Close(Handle device) override { m_next.Close(device); }
    bool Lost() const override { return m_next.Lost(); }
    bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override
    {
        t_code = code;
        if (RefuseNow()) {
            bytesReturned = 0;
            platform::driver::SetLastError(platform::driver::kErrorGenFailure);
            return false;
        }
        return m_next.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
    }
    // The CMOS write after `served` more is refused.
    void RefuseCmosWriteAt(int served)
    {
        std::lock_guard lock(m_mutex);
        m_refuseAfter = served;
    }

private:
    bool RefuseNow()
    {
        std::lock_guard lock(m_mutex);
        if (m_refuseAfter < 0 || !CmosWrite()) return false;
        return m_refuseAfter-- == 0;
    }
    platform::driver::DeviceChannel& m_next;
    std::mutex m_mutex;
    int m_refuseAfter = -1;
};

// What becomes of the write the case aims at (the n-th CMOS write of the action).
enum class Outcome {
    NotWritten,  // the helper is found gone at it: it and every write after it never made
    Written,     // it lands; the helper is found gone at the next CMOS write
    Unknown,     // carried out, and the helper lost before its answer came
    Refused,     // refused; the helper stays
};

// Answers the one-button switch's keep question with No and its restart
// question with Cancel; every other question Yes or OK.
class Answers final : public platform::ui::Host {
public:
    int MessageBox(const std::string& text, const std::string&, unsigned style) override
    {
        using namespace platform::ui;
        told.push_back(text);
        if (text == kKeepQuestion) return kIdNo;
        if (text == kRestartQuestion) return kIdCancel;
        const unsigned buttons = style & 0x0F;
        return buttons == kYesNo || buttons == kYesNoCancel ? kIdYes : kIdOk;
    }
    std::optional<std::string> FileDialog(const platform::ui::FileDialogRequest&) override { return std::nullopt; }
    void OpenUrl(const std::string&) override {}
    std::vector<std::string> told;
};

// One fresh machine of the variant, its helper behind the spy and the losable channel.
class Rig {
public:
    explicit Rig(const std::string& variant)
    {
        m = PageMachine::Profile(variant, [this](sim::Machine&) {
            const platform::driver::DriverPlatform served = platform::driver::CurrentDriverPlatform();
            channel.emplace(*served.device);
            spy.emplace(*channel);
            scope.emplace(platform::driver::DriverPlatform{served.host, served.services, &*spy});
        });
    }
    ~Rig()
    {
        // The pages and the program go first, then the channel, then the machine.
        m->host.reset();
        m->app.reset();
        scope.reset();
        m.reset();
    }
    Mainboard& Board() const { return *g_pBoard; }

    // The aimed write is the CMOS write after `before` others.
    void Arm(Outcome outcome, int before)
    {
        LosableChannel& lossy = *channel;
        switch (outcome) {
        case Outcome::NotWritten: lossy.At(before, CmosWrite, [&lossy] { lossy.LoseNow(); }); break;
        case Outcome::Written: lossy.At(before + 1, CmosWrite, [&lossy] { lossy.LoseNow(); }); break;
        case Outcome::Unknown: lossy.At(before, CmosWrite, [&lossy] { lossy.LoseBeforeAnswering(); }); break;
        case Outcome::Refused: spy->RefuseCmosWriteAt(before); break;
        }
    }

    // The CMOS as the simulated machine holds it (the clock's own bytes aside).
    std::vector<std::uint8_t> Cmos()
    {
        sim::Machine& machine = m->Machine();
        std::vector<std::uint8_t> bytes;
        for (int index = 0x10; index < 256; ++index) {
            std::uint8_t value = 0;
            EXPECT_TRUE(machine.WritePort(0x72, static_cast<std::uint8_t>(index)));
            EXPECT_TRUE(machine.ReadPort(0x73, value));
            bytes.push_back(value);
        }
        return bytes;
    }

    TempFolder home{true};
    Answers answers;
    platform::ui::ScopedHost hostScope{answers};
    std::optional<LosableChannel> channel;
    std::optional<RequestSpy> spy;
    std::optional<platform::driver::ScopedDriverPlatform> scope;
    std::unique_ptr<PageMachine> m;
};

// What a control shows: a slider's place and whether it is open, a label's
// text, a switch's state, a picture's file.
std::string Shows(QWidget& page, int id)
{
    QWidget* control = static_cast<CBitmapDialog&>(page).GetDlgItem(id);
    if (!control) return "no control " + std::to_string(id);
    if (auto* slider = qobject_cast<CBitmapSlider*>(control))
        return "at " + std::to_string(slider->GetPos()) + (slider->isEnabledTo(&page) ? "" : ", closed");
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->isChecked() ? "checked" : "unchecked";
    if (auto* label = qobject_cast<QLabel*>(control)) return "\"" + label->text().toStdString() + "\"";
    return "?";
}

// A page kind's action on one board: what the user sets, the click, and the
// controls it concerns (each shown as the board held it before the action,
// as the user set it, or as the case computes it).
struct Action {
    QWidget* page = nullptr;
    std::vector<int> controls;
    std::map<int, std::string> before;  // as the board held them, before the user set anything
    std::map<int, std::string> set;     // as the user set them, before the click
    std::map<int, std::string> extra;   // worked out by the case (the CPU clock)
    std::string profileName;
    std::function<void()> click;
    std::function<void()> settle;
};

enum class Kind { TimingIntel, TimingAmd, Profile, Settings, SettingsVoltage, SwitchPage, SettingsSwitch };

// The row or switch held as before the action (B), as set (S), or by the case (X).
enum Held : char { B = 'B', S = 'S', X = 'X' };

struct Case {
    const char* name;
    Kind kind;
    const char* variant;
    Outcome outcome;
    int before;  // the aimed CMOS write: the one after `before` others
    std::string box;                  // the first box ("" none but the loss's)
    std::vector<std::pair<int, Held>> rows;
    bool cmosChanged;
};

// The Intel and AMD pages' CAS Latency (CL) row and the "Advanced DRAM Configuration" switch.
constexpr int kCasValue = 1162, kCasSlider = 1701, kCasUp = 1288, kCasDown = 1298;
constexpr int kConfigSwitch = CTimingPage::IDC_CONFIG_SWITCH;
// The one-button settings page's base clock row and CPU clock.
constexpr int kClockUp = 3201, kClockSlider = COCWispEnable::IDC_BASE_CLOCK_SLIDER, kClockValue = COCWispEnable::IDC_BASE_CLOCK_VALUE;
constexpr int kCoreFreq = COCWispEnable::IDC_CORE_FREQ;
constexpr int kAutoTiming = COCWispEnable::IDC_AUTO_TIMING;
// Its PCH 1.05(V) row.
constexpr int kPchUp = 3205, kPchSlider = 2204, kPchValue = 1077;

// The one-button settings page's Apply, settled once its passes are done.
void OneButtonApply(Action& action, COCWispEnable& page)
{
    action.click = [&page] { page.SendCommand(COCWispEnable::IDC_WISP_APPLY); };
    action.settle = [&page] {
        page.JoinPasses();
        QCoreApplication::processEvents();
        SettleGuiTurns();
    };
}

std::map<int, std::string> Snapshot(QWidget& page, const std::vector<int>& ids)
{
    std::map<int, std::string> shown;
    for (int id : ids) shown[id] = Shows(page, id);
    return shown;
}

void Prepare(Rig& rig, const Case& c, Action& action)
{
    switch (c.kind) {
    case Kind::TimingIntel:
    case Kind::TimingAmd: {
        CTimingPage* page = c.kind == Kind::TimingAmd ? static_cast<CTimingPage*>(rig.m->Show<CDDRTimmingAMDDlg>())
                                                      : static_cast<CTimingPage*>(rig.m->Show<CDDRTimmingDlg>());
        SettleGuiTurns();
        action.page = page;
        action.controls = {kCasValue, kCasSlider, kConfigSwitch};
        action.before = Snapshot(*page, action.controls);
        ASSERT_EQ(action.before[kConfigSwitch], "unchecked") << "the fresh machine's timings are under Auto";
        page->Button(kConfigSwitch)->click();
        // The AMD row starts at its last option ("auto").
        page->SendCommand(c.kind == Kind::TimingAmd ? kCasDown : kCasUp);
        SettleGuiTurns();
        action.click = [page] { page->SendCommand(CTimingPage::IDC_APPLY); };
        action.settle = [] { SettleGuiTurns(); };
        break;
    }
    case Kind::Profile: {
        {
            // As the main window does before it offers the page.
            frame::HardwareTurn turn(10);
            ASSERT_TRUE(rig.Board().FillProfileMask());
        }
        auto* page = rig.m->Show<COCProfileDlg>();
        SettleGuiTurns();
        action.page = page;
        for (const auto& [caption, value] : COCProfileDlg::RowLabels()) action.controls.push_back(value);
        CxSkinButton* first = page->Button(COCProfileDlg::IDC_PROFILE_FIRST);
        ASSERT_TRUE(first->isEnabled()) << "no stored profile";
        action.profileName = first->text().toStdString();
        action.before = Snapshot(*page, action.controls);
        action.click = [page] { page->Button(COCProfileDlg::IDC_APPLY)->click(); };
        action.settle = [] { SettleGuiTurns(); };
        break;
    }
    case Kind::Settings: {
        auto* page = rig.m->Show<COCWispEnable>();
        page->ClockWorker().StopAndJoin();
        SettleGuiTurns();
        action.page = page;
        action.controls = {kClockSlider, kClockValue, kCoreFreq, kCasValue, kCasSlider, kAutoTiming};
        action.before = Snapshot(*page, action.controls);
        ASSERT_EQ(action.before[kAutoTiming], "unchecked") << "the fresh machine's timings are under Auto";
        int clock = 0;
        int ratio = 0;
        {
            frame::HardwareTurn turn(10);
            clock = rig.Board().GetBaseClock();
            ratio = static_cast<int>(rig.Board().GetCpuRatio());
        }
        ASSERT_GE(clock, 100);
        action.extra[kCoreFreq] = "\"" + board::Format("%d MHz", (clock + 1) * ratio) + "\"";
        page->SendCommand(kClockUp);
        page->Button(kAutoTiming)->click();
        page->SendCommand(kCasUp);
        SettleGuiTurns();
        OneButtonApply(action, *page);
        break;
    }
    case Kind::SettingsVoltage: {
        auto* page = rig.m->Show<COCWispEnable>();
        page->ClockWorker().StopAndJoin();
        SettleGuiTurns();
        action.page = page;
        action.controls = {kPchSlider, kPchValue};
        action.before = Snapshot(*page, action.controls);
        page->SendCommand(kPchUp);
        SettleGuiTurns();
        OneButtonApply(action, *page);
        break;
    }
    case Kind::SwitchPage: {
        auto* page = rig.m->Show<COCWispDisable>();
        SettleGuiTurns();
        action.page = page;
        action.controls = {COCWispDisable::IDC_SWITCH};
        action.before = Snapshot(*page, action.controls);
        action.extra[-1] = page->PicturePath(COCWispDisable::IDC_STATE_PICTURE).toStdString();
        action.click = [page] { QTest::mouseClick(&page->Switch(), Qt::LeftButton); };
        action.settle = [] { SettleGuiTurns(); };
        break;
    }
    case Kind::SettingsSwitch: {
        auto* page = rig.m->Show<COCWispEnable>();
        page->ClockWorker().StopAndJoin();
        SettleGuiTurns();
        action.page = page;
        action.controls = {COCWispEnable::IDC_WISP_SWITCH};
        action.before = Snapshot(*page, action.controls);
        action.extra[-1] = page->SwitchPicture().toStdString();
        action.click = [page] { QTest::mouseClick(page->WispSwitch(), Qt::LeftButton); };
        action.settle = [] { SettleGuiTurns(); };
        break;
    }
    }
    action.set = Snapshot(*action.page, action.controls);
}

std::string Picture(const Case& c, QWidget& page)
{
    if (c.kind == Kind::SwitchPage) return static_cast<COCWispDisable&>(page).PicturePath(COCWispDisable::IDC_STATE_PICTURE).toStdString();
    return static_cast<COCWispEnable&>(page).SwitchPicture().toStdString();
}

void RunCase(const Case& c)
{
    SCOPED_TRACE(std::string(c.name) + " on " + c.variant);
    Rig rig(c.variant);
    ASSERT_NE(g_pBoard, nullptr);
    Action action;
    Prepare(rig, c, action);
    if (::testing::Test::HasFatalFailure()) return;
    const std::vector<std::uint8_t> cmosBefore = rig.Cmos();
    const std::size_t toldBefore = rig.answers.told.size();
    rig.Arm(c.outcome, c.before);
    action.click();
    action.settle();
    // A switch's new state, for the switch cases: what the click asked for.
    const bool switchCase = c.kind == Kind::SwitchPage || c.kind == Kind::SettingsSwitch;
    std::map<int, std::string> expected;
    for (const auto& [id, held] : c.rows) {
        if (held == X) expected[id] = action.extra[id];
        else if (switchCase && held == S) expected[id] = action.before[id] == "checked" ? "unchecked" : "checked";
        else expected[id] = held == B ? action.before[id] : action.set[id];
    }
    std::map<int, std::string> shown;
    for (const auto& [id, held] : c.rows) shown[id] = Shows(*action.page, id);
    EXPECT_EQ(shown, expected);
    if (switchCase) {
        // The picture beside the switch goes with it.
        const bool asked = std::find(c.rows.begin(), c.rows.end(), std::pair<int, Held>{c.rows.front().first, S}) != c.rows.end();
        if (asked) EXPECT_NE(Picture(c, *action.page), action.extra[-1]);
        else EXPECT_EQ(Picture(c, *action.page), action.extra[-1]);
    }

    std::vector<std::string> told(rig.answers.told.begin() + static_cast<std::ptrdiff_t>(toldBefore), rig.answers.told.end());
    std::string box;
    for (const std::string& text : told)
        if (text != kKeepQuestion && text != kRestartQuestion && !text.starts_with(kLossText)) {
            box = text;
            break;
        }
    std::string expectedBox = c.box;
    if (const std::size_t at = expectedBox.find("%profile"); at != std::string::npos)
        expectedBox.replace(at, 8, action.profileName);
    EXPECT_EQ(box, expectedBox) << ::testing::PrintToString(told);
    EXPECT_EQ(rig.Cmos() != cmosBefore, c.cmosChanged) << "what the machine's CMOS holds; before "
                                                      << ::testing::PrintToString(action.before) << ", set "
                                                      << ::testing::PrintToString(action.set);
    rig.channel->At(-1, {}, {});
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        // The memory-timing pages: CAS Latency (CL) then the switch to Manual.
        for (const auto& [kind, variant] : {std::pair{Kind::TimingIntel, "QB5136"}, std::pair{Kind::TimingAmd, "QB5129"}}) {
            const std::vector<std::pair<int, Held>> none = {{kCasValue, B}, {kCasSlider, B}, {kConfigSwitch, B}};
            const std::vector<std::pair<int, Held>> cas = {{kCasValue, S}, {kCasSlider, B}, {kConfigSwitch, B}};
            all.push_back({"timing, not written", kind, variant, Outcome::NotWritten, 0,
                           "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration.", none, false});
            all.push_back({"timing, the row written", kind, variant, Outcome::Written, 0,
                           "These settings could not be written: Advanced DRAM Configuration.",
                           {{kCasValue, S}, {kConfigSwitch, B}}, true});
            all.push_back({"timing, the row unknown", kind, variant, Outcome::Unknown, 0,
                           "These settings could not be written: Advanced DRAM Configuration.\n"
                           "These settings may not have been written: CAS Latency (CL).",
                           none, true});
            all.push_back({"timing, the row refused", kind, variant, Outcome::Refused, 0,
                           "These settings could not be written: CAS Latency (CL).",
                           {{kCasValue, B}, {kConfigSwitch, S}}, true});
        }
        // The BIOS profile page: the first stored profile.
        for (const char* variant : {"QB5136", "QB5128"}) {
            const std::vector<std::pair<int, Held>> rows = [] {
                std::vector<std::pair<int, Held>> held;
                for (const auto& [caption, value] : COCProfileDlg::RowLabels()) held.emplace_back(value, B);
                return held;
            }();
            all.push_back({"profile, not written", Kind::Profile, variant, Outcome::NotWritten, 0,
                           "These settings could not be written: BIOS profile %profile.", rows, false});
            all.push_back({"profile, written", Kind::Profile, variant, Outcome::Written, 0, kRebootNotice, rows, true});
            all.push_back({"profile, unknown", Kind::Profile, variant, Outcome::Unknown, 0,
                           "These settings may not have been written: BIOS profile %profile.", rows, true});
            all.push_back({"profile, refused", Kind::Profile, variant, Outcome::Refused, 0,
                           "These settings could not be written: BIOS profile %profile.", rows, false});
        }
        // The one-button settings page: base clock +1 (its BIOS record, then
        // the clock chip), the DRAM check to Manual, CAS Latency (CL) +1;
        // written as the clock, CAS Latency (CL), the check.
        {
            const std::vector<std::pair<int, Held>> clockSet = {{kClockSlider, S}, {kClockValue, S}, {kCoreFreq, X}};
            auto with = [](std::vector<std::pair<int, Held>> rows, std::initializer_list<std::pair<int, Held>> more) {
                rows.insert(rows.end(), more);
                return rows;
            };
            all.push_back({"settings, not written", Kind::Settings, "QB5136", Outcome::NotWritten, 0,
                           "These settings could not be written: Base Clock, CAS Latency (CL), Advanced DRAM Configuration.",
                           {{kClockSlider, B}, {kClockValue, B}, {kCoreFreq, B}, {kCasValue, B}, {kCasSlider, B}, {kAutoTiming, B}},
                           false});
            all.push_back({"settings, the clock written", Kind::Settings, "QB5136", Outcome::Written, 0,
                           "These settings could not be written: CAS Latency (CL), Advanced DRAM Configuration.",
                           with(clockSet, {{kCasValue, B}, {kCasSlider, B}, {kAutoTiming, B}}), true});
            all.push_back({"settings, a row unknown", Kind::Settings, "QB5136", Outcome::Unknown, 1,
                           "These settings could not be written: Advanced DRAM Configuration.\n"
                           "These settings may not have been written: CAS Latency (CL).",
                           with(clockSet, {{kCasValue, B}, {kCasSlider, B}, {kAutoTiming, B}}), true});
            all.push_back({"settings, the clock record refused", Kind::Settings, "QB5136", Outcome::Refused, 0,
                           "These settings are in effect now but could not be kept for the next start: Base Clock.",
                           with(clockSet, {{kCasValue, S}, {kCasSlider, S}, {kAutoTiming, S}}), true});
        }
        // The one-button switch on either page: one BIOS item.
        for (const auto& [kind, what] : {std::pair{Kind::SwitchPage, "switch page"}, std::pair{Kind::SettingsSwitch, "settings switch"}}) {
            const int id = kind == Kind::SwitchPage ? int{COCWispDisable::IDC_SWITCH} : int{COCWispEnable::IDC_WISP_SWITCH};
            static std::vector<std::string> names;
            auto name = [&](const char* outcome) { return names.emplace_back(std::string(what) + ", " + outcome).c_str(); };
            names.reserve(16);
            all.push_back({name("not written"), kind, "QB5136", Outcome::NotWritten, 0,
                           "These settings could not be written: OC Wisp switch.", {{id, B}}, false});
            all.push_back({name("written"), kind, "QB5136", Outcome::Written, 0, "", {{id, S}}, true});
            all.push_back({name("unknown"), kind, "QB5136", Outcome::Unknown, 0,
                           "These settings may not have been written: OC Wisp switch.", {{id, B}}, true});
            all.push_back({name("refused"), kind, "QB5136", Outcome::Refused, 0,
                           "These settings could not be written: OC Wisp switch.", {{id, B}}, false});
        }
        // An AMD board's switch turned on: its item (278), then the nine items
        // the board sets with it.
        const std::string amdItems = "BIOS item 291, BIOS item 235, BIOS item 231, BIOS item 238, BIOS item 236, BIOS item 288, BIOS item 287, BIOS item 289, BIOS item 290";
        all.push_back({"AMD switch, not written", Kind::SwitchPage, "QB5131", Outcome::NotWritten, 0,
                       "These settings could not be written: OC Wisp switch, " + amdItems + ".",
                       {{COCWispDisable::IDC_SWITCH, B}}, false});
        all.push_back({"AMD switch, the switch written", Kind::SwitchPage, "QB5131", Outcome::Written, 0,
                       "These settings could not be written: " + amdItems + ".",
                       {{COCWispDisable::IDC_SWITCH, S}}, true});
        all.push_back({"AMD switch, unknown", Kind::SwitchPage, "QB5131", Outcome::Unknown, 0,
                       "These settings could not be written: " + amdItems +
                           ".\nThese settings may not have been written: OC Wisp switch.",
                       {{COCWispDisable::IDC_SWITCH, B}}, true});
        // The one-button settings page's voltage row (PCH 1.05(V) +1): its BIOS record, then the chip.
        all.push_back({"settings voltage, not written", Kind::SettingsVoltage, "QB5136", Outcome::NotWritten, 0,
                       "These settings could not be written: PCH 1.05 (V).", {{kPchSlider, B}, {kPchValue, B}}, false});
        all.push_back({"settings voltage, unknown", Kind::SettingsVoltage, "QB5136", Outcome::Unknown, 0,
                       "These settings may not have been written: PCH 1.05 (V).", {{kPchSlider, B}, {kPchValue, B}}, true});
        all.push_back({"settings voltage, record refused", Kind::SettingsVoltage, "QB5136", Outcome::Refused, 0,
                       "These settings are in effect now but could not be kept for the next start: PCH 1.05 (V).",
                       {{kPchSlider, S}, {kPchValue, S}}, false});
        return all;
    }();
    return cases;
}

class WritesAfterALoss : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WritesAfterALoss, NameEachWriteAndShowWhatTheBoardHolds) { RunCase(Cases()[GetParam()]); }

INSTANTIATE_TEST_SUITE_P(PagesAndOutcomes, WritesAfterALoss, ::testing::Range<std::size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = std::string(Cases()[info.param].name) + "_" + Cases()[info.param].variant;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace writes_after_a_loss_test
