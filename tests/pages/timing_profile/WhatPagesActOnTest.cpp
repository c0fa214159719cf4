// Every page acts on what it shows, on the simulated boards users tried:
// Apply writes the values the rows show (a preset, a Load or the board's own
// values replace what Apply would have written); a Load names every value it
// leaves out; the one-button switch asks and writes alike from both pages; a
// question shows the value it asks about; a preset shows as chosen only while
// the rows hold its values, and a click on it always applies it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../boards/BoardOnMachine.h"
#include "board/BoardText.h"
#include "frame/PageIds.h"
#include "frame/Workers.h"
#include "pages/info/InfoFixture.h"
#include "pages/overclock/OcRows.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "pages/timing_profile/WispSwitch.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"
#include "support/TempFolder.h"

namespace pages_act_test {
namespace {

using info_test::PageMachine;

constexpr int kLoad = 1022;
constexpr int kOcApply = 1041;
constexpr int kWispApply = 1043;
constexpr int kPresetDefault = 1012;
constexpr int kPresetCooling = 1014;
constexpr int kClockSlider = 2200;
constexpr int kClockValue = 1073;
constexpr int kDramPlus = 3206;
constexpr int kDramSlider = 2205;
constexpr int kDramValue = 1082;

constexpr const char* kRestart =
    "You need to restart your system before the OC Wisp settings get complete.\nRestart now?";
constexpr const char* kNotRestarted = "The simulated machine is not restarted.";
constexpr const char* kKeep = "Do you want to keep the OC Wisp Lite settings?";
constexpr const char* kRestartToApply = "System will restart to apply.";

// A page on a board's simulated machine, with scripted questions and a user
// data folder of its own.
struct Env {
    explicit Env(const std::string& variant, const std::function<void(sim::Machine&)>& prepare = {})
        : m(PageMachine::Profile(variant, prepare))
    {
        CTierdeckPage::SetRefreshPeriod(20);
    }
    ~Env() { CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs); }

    // Lines of a settings file: value at the given 0-based lines, -1 (no value) elsewhere.
    std::string File(const std::string& name, int count, const std::vector<std::pair<int, long>>& values) const
    {
        std::string text;
        for (int line = 0; line < count; ++line) {
            long value = -1;
            for (const auto& [at, v] : values)
                if (at == line) value = v;
            text += std::to_string(value) + "\r\n";
        }
        home.Write(name, text);
        return home.File(name);
    }
    void Load(TStackedPage* page, const std::string& path)
    {
        host.QueueFile(path);
        page->SendCommand(kLoad);
    }
    std::vector<std::string> Messages(const char* start = "") const
    {
        std::vector<std::string> texts;
        for (const auto& shown : host.Messages())
            if (shown.text.rfind(start, 0) == 0) texts.push_back(shown.text);
        return texts;
    }

    TempFolder home{true};
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    std::unique_ptr<PageMachine> m;
};

// The one-button mode off, so that the lock holds no row of the over-clocking page.
void ModeOff()
{
    frame::HardwareTurn turn(10);
    const int item = timing_profile::WispSwitchItem(*g_pBoard);
    g_pBoard->SetBiosItem(item, item == 39 ? 1 : 0, true);
}

// The over-clocking page the board's vendor gets, entered as the main window
// enters it (which writes "default.oc", the presets' file).
CTierdeckPage* ShowOc(PageMachine& m)
{
    g_bWriteDefaultOc = true;
    g_bWriteDefaultOcAMD = true;
    CTierdeckPage* page = nullptr;
    if (g_pBoard->GetInfoString(0) == "AMD") page = m.Show<CTierdeckAMDDlg>();
    else page = m.Show<CTierdeckDlg>();
    page->SendCommand(ID_PAGE_ENTERED);
    SettleGuiTurns();  // "default.oc" is written in the GUI thread's turn
    return page;
}

void Finish(CTierdeckPage* page, int slot)
{
    ASSERT_TRUE(QTest::qWaitFor([page, slot] { return !page->Worker(slot).Running(); }, 10000));
    QCoreApplication::processEvents();
}

// Lets n refresh passes of the page show what they read.
void Passes(CTierdeckPage* page, unsigned n)
{
    const unsigned target = page->RefreshPasses() + n;
    ASSERT_TRUE(QTest::qWaitFor([page, target] { return page->RefreshPasses() >= target; }, 10000));
    QTest::qWait(5);
    QCoreApplication::processEvents();
}

std::string LabelText(const TStackedPage* page, int id) { return page->Item<CLabel>(id)->text().toStdString(); }

// What the board holds, read in the GUI thread's hardware turn.
int BoardClock()
{
    frame::HardwareTurn turn(10);
    return g_pBoard->GetBaseClock();
}
std::string ItemText(int item)
{
    frame::HardwareTurn turn(10);
    return overclock::ItemCurrentText(*g_pBoard, item);
}
int BiosItem(int item)
{
    frame::HardwareTurn turn(10);
    return g_pBoard->GetBiosItem(item) & 0xFF;
}

// ---- Apply writes exactly what the page shows ----

// What a row showed before the user changed it, what it showed when Apply was
// pressed, and what the board holds for it afterwards.
struct Held {
    std::string before, atApply, after;
};

struct ApplyCase {
    const char* what;
    const char* variant;
    std::function<Held(Env&)> run;
    const char* shownAtApply;  // typed where the report gives it ("" where it does not)
};

// Drag the base clock to mhz without Apply, press Cooling and then Default,
// step DRAM Voltage +1, Apply.
Held ClockDragThenPresets(Env& env, int mhz)
{
    CTierdeckPage* page = ShowOc(*env.m);
    Held held;
    held.before = LabelText(page, kClockValue);
    page->Slider(kClockSlider)->SetPos(mhz);
    page->OnSliderMoved(kClockSlider);
    for (auto [preset, slot] : {std::pair{kPresetCooling, int(CTierdeckPage::kCoolingSlot)},
                                std::pair{kPresetDefault, int(CTierdeckPage::kDefaultSlot)}}) {
        page->Button(preset)->click();
        Finish(page, slot);
    }
    Passes(page, 2);
    page->SendCommand(kDramPlus);
    held.atApply = LabelText(page, kClockValue);
    page->SendCommand(kOcApply);
    Finish(page, CTierdeckPage::kApplySlot);
    held.after = board::Format("%d MHz", BoardClock());
    return held;
}

const ApplyCase kApplyCases[] = {
    {"over-clocking: a base clock dragged, then Cooling and Default", "QB5102_2",
     [](Env& env) { return ClockDragThenPresets(env, 245); }, "200 MHz"},
    {"over-clocking: a base clock dragged, then Cooling and Default", "QB5120_1",
     [](Env& env) { return ClockDragThenPresets(env, 377); }, "200 MHz"},
    {"over-clocking: DRAM Voltage stepped, then a Load of a fan threshold", "QB5136",
     [](Env& env) {
         ModeOff();
         CTierdeckPage* page = ShowOc(*env.m);
         Held held;
         held.before = ItemText(4);
         page->SendCommand(kDramPlus);
         env.Load(page, env.File("fan.oc", 18, {{11, 1500}}));
         Finish(page, CTierdeckPage::kLoadSlot);
         held.atApply = LabelText(page, kDramValue);
         page->SendCommand(kOcApply);
         Finish(page, CTierdeckPage::kApplySlot);
         held.after = ItemText(4);
         return held;
     },
     ""},
    {"one-button settings: tRCD stepped in Manual, then a Load that sets Auto", "QB5136",
     [](Env& env) {
         {
             frame::HardwareTurn turn(10);
             g_pBoard->SetBiosItem(COCWispEnable::kAutoCheckItem, 1, true);  // Manual
         }
         auto* page = env.m->Show<COCWispEnable>();
         page->ClockWorker().StopAndJoin();
         Held held;
         held.before = std::to_string(BiosItem(15));
         page->SendCommand(1310);  // tRCD "+"
         env.Load(page, env.File("auto.ocwisp", 27, {{15, 0}}));
         page->JoinPasses();
         QCoreApplication::processEvents();
         held.atApply = LabelText(page, 1163);
         page->SendCommand(kWispApply);
         page->JoinPasses();
         QCoreApplication::processEvents();
         held.after = std::to_string(BiosItem(15));
         return held;
     },
     ""},
    {"memory timing: CAS stepped in Manual, then a Load that sets Auto", "QB5136",
     [](Env& env) {
         {
             frame::HardwareTurn turn(10);
             g_pBoard->SetBiosItem(36, 1, true);  // Manual
         }
         auto* page = env.m->Show<CDDRTimmingDlg>();
         Held held;
         held.before = std::to_string(BiosItem(14));
         page->SendCommand(1288);  // CAS Latency "+"
         env.Load(page, env.File("auto.timing.user", 28, {{0, 0}}));
         held.atApply = LabelText(page, 1162);
         page->SendCommand(CTimingPage::IDC_APPLY);
         held.after = std::to_string(BiosItem(14));
         return held;
     },
     ""},
};

TEST(PagesActOnWhatTheyShow, ApplyWritesTheValuesThePageShows)
{
    for (const ApplyCase& c : kApplyCases) {
        SCOPED_TRACE(std::string(c.what) + " on " + c.variant);
        Env env(c.variant);
        const Held held = c.run(env);
        // What replaced the user's change is what the row shows and what Apply leaves on the board.
        EXPECT_EQ(held.atApply, held.before);
        EXPECT_EQ(held.after, held.atApply);
        if (*c.shownAtApply) {
            EXPECT_EQ(held.atApply, c.shownAtApply);
        }
    }
}

// ---- A Load names every value it does not apply ----

struct LoadCase {
    const char* what;
    const char* variant;
    // Opens the page and loads the file.
    std::function<void(Env&)> run;
    std::vector<std::string> messages;  // what the user reads about the file's values
};

// The one-button settings page loads the file of the values the page gives.
void LoadWisp(Env& env, const std::function<std::vector<std::pair<int, long>>(COCWispEnable&)>& values)
{
    auto* page = env.m->Show<COCWispEnable>();
    page->ClockWorker().StopAndJoin();
    env.Load(page, env.File("reach.ocwisp", 27, values(*page)));
    page->JoinPasses();
    QCoreApplication::processEvents();
}

constexpr const char* kNotApplied = "These settings in the file were not applied and were left as they are: ";
constexpr const char* kOutOfRange = "These settings in the file are out of range and were left as they are: ";

const LoadCase kLoadCases[] = {
    {"one-button settings: PCH 1.8 V at its largest option, beyond the page's reach", "QB5110",
     [](Env& env) { LoadWisp(env, [](COCWispEnable&) { return std::vector<std::pair<int, long>>{{3, 78}}; }); },
     {std::string(kNotApplied) + "PCH 1.8(V) (40 steps or more from the current setting)."}},
    {"one-button settings: a base clock of 300 MHz from 200 MHz", "QB5105",
     [](Env& env) { LoadWisp(env, [](COCWispEnable&) { return std::vector<std::pair<int, long>>{{0, 300}}; }); },
     {std::string(kNotApplied) + "Base Clock (20 MHz or more from the current setting)."}},
    // Both kinds in one file: one message names them all.
    {"one-button settings: a base clock too far and a fan threshold out of range", "QB5105",
     [](Env& env) { LoadWisp(env, [](COCWispEnable&) { return std::vector<std::pair<int, long>>{{0, 300}, {10, 6000}}; }); },
     {std::string(kOutOfRange) + "CPU FAN MIN.\n" + kNotApplied + "Base Clock (20 MHz or more from the current setting)."}},
    {"one-button settings: a tRCD for a row under Auto", "QB5136",
     [](Env& env) {
         LoadWisp(env, [](COCWispEnable& page) {
             const int shown = page.Slider(1702)->GetPos();
             return std::vector<std::pair<int, long>>{{18, shown == 7 ? 8 : 7}};
         });
     },
     {std::string(kNotApplied) + "tRCD (under Auto)."}},
    {"over-clocking: a base clock below 100 MHz", "QB5136",
     [](Env& env) {
         CTierdeckPage* page = ShowOc(*env.m);
         env.Load(page, env.File("low.oc", 18, {{0, 99}}));
         Finish(page, CTierdeckPage::kLoadSlot);
     },
     {std::string(kOutOfRange) + "Base Clock."}},
    {"memory timing: a CAS latency for a row under Auto", "QB5136",
     [](Env& env) {
         auto* page = env.m->Show<CDDRTimmingDlg>();
         const int shown = page->Slider(1701)->GetPos();
         env.Load(page, env.File("cas.timing", 28, {{2, shown == 7 ? 8 : 7}}));
     },
     {std::string(kNotApplied) + "CAS Latency (CL) (under Auto)."}},
};

TEST(PagesActOnWhatTheyShow, ALoadNamesEveryValueItLeavesOut)
{
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(std::string(c.what) + " on " + c.variant);
        Env env(c.variant);
        c.run(env);
        EXPECT_EQ(env.Messages("These settings in the file"), c.messages);
    }
}

// ---- One switch, one behaviour ----

struct SwitchCase {
    const char* variant;
    bool on;                            // the switch is on before the click
    std::vector<std::string> messages;  // asked and told, in order, from either page
};

const SwitchCase kSwitchCases[] = {
    {"QB5134", true, {kRestart, kNotRestarted}},
    {"QB5134", false, {kRestart, kNotRestarted}},
    {"QB5129", false, {kRestart, kNotRestarted}},
    {"QB5129", true, {kKeep, kRestartToApply, kRestart, kNotRestarted}},
};

struct SwitchRun {
    std::vector<std::string> messages;
    std::vector<std::uint8_t> cmos;
    bool onAfter = false;
};

SwitchRun ClickSwitch(const SwitchCase& c, bool settingsPage)
{
    SwitchRun run;
    Env env(c.variant);
    {
        // Item 39 holds 0 for on, the AMD boards' items 1.
        frame::HardwareTurn turn(10);
        const int item = timing_profile::WispSwitchItem(*g_pBoard);
        g_pBoard->SetBiosItem(item, c.on == (item != 39) ? 1 : 0, true);
        EXPECT_EQ(timing_profile::WispSwitchSet(*g_pBoard), c.on);
    }
    if (settingsPage) {
        auto* page = env.m->Show<COCWispEnable>();
        page->ClockWorker().StopAndJoin();
        page->WispSwitch()->click();
    } else {
        env.m->Show<COCWispDisable>()->Switch().click();
    }
    run.messages = env.Messages();
    run.cmos = boards_test::AllCmos(env.m->Machine());
    frame::HardwareTurn turn(10);
    run.onAfter = timing_profile::WispSwitchSet(*g_pBoard);
    return run;
}

TEST(PagesActOnWhatTheyShow, TheOneButtonSwitchAsksAndWritesAlikeOnBothPages)
{
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(std::string(c.variant) + (c.on ? " switched off" : " switched on"));
        const SwitchRun switchPage = ClickSwitch(c, false);
        const SwitchRun settingsPage = ClickSwitch(c, true);
        EXPECT_EQ(switchPage.messages, c.messages);
        EXPECT_EQ(settingsPage.messages, c.messages);
        EXPECT_EQ(settingsPage.cmos, switchPage.cmos);
        EXPECT_EQ(switchPage.onAfter, !c.on);
        EXPECT_EQ(settingsPage.onAfter, !c.on);
    }
}

// ---- A question shows what it asks about ----

struct QuestionCase {
    const char* what;
    const char* variant;
    int steps;             // DRAM Voltage "+" presses (0: the value comes from a file)
    int fileSteps;         // the file's DRAM Voltage, this many options above the row's
    const char* asked;     // the value the question is about
};

const QuestionCase kQuestionCases[] = {
    {"over-clocking Apply of DRAM Voltage +3", "QB5119_7", 3, 0, "1.498 V"},
    {"over-clocking Load of DRAM Voltage 3 options up", "QB5119_7", 0, 3, "1.498 V"},
};

TEST(PagesActOnWhatTheyShow, AQuestionShowsTheValueItAsksAbout)
{
    for (const QuestionCase& c : kQuestionCases) {
        SCOPED_TRACE(std::string(c.what) + " on " + c.variant);
        Env env(c.variant);
        CTierdeckPage* page = ShowOc(*env.m);
        Passes(page, 1);
        std::vector<std::string> shownWhileAsked;
        env.host.onMessage = [&](const platform::ui::ScriptedHost::Shown& shown) {
            if (shown.text.rfind("Not recommended", 0) != 0) return;
            // The question stays open over refresh passes.
            Passes(page, 2);
            shownWhileAsked.push_back(LabelText(page, kDramValue));
        };
        for (int step = 0; step < c.steps; ++step) page->SendCommand(kDramPlus);
        if (c.steps) {
            EXPECT_EQ(LabelText(page, kDramValue), c.asked);
            page->SendCommand(kOcApply);
            Finish(page, CTierdeckPage::kApplySlot);
        } else {
            env.Load(page, env.File("dram.oc", 18, {{5, page->Slider(kDramSlider)->GetPos() + c.fileSteps}}));
            Finish(page, CTierdeckPage::kLoadSlot);
        }
        env.host.onMessage = nullptr;
        EXPECT_EQ(shownWhileAsked, std::vector<std::string>{c.asked});
        Passes(page, 2);
        EXPECT_EQ(LabelText(page, kDramValue), c.asked);
    }
}

// The one-button settings page asks the same question about its voltage rows,
// after Apply and while a Load is read.
struct WispVoltage {
    int row;  // also its line in the file
    int slider, value, plus, kind;
};
constexpr WispVoltage kWispVoltages[] = {{3, 2203, 1076, 3204, 3}, {4, 2204, 1077, 3205, 4}, {6, 1017, 1078, 3207, 6},
                                         {7, 1018, 1079, 3208, 7}, {8, 1019, 1080, 3209, 8}, {9, 1020, 1081, 3210, 9}};

struct WispQuestionCase {
    const char* variant;
    bool load;  // the value comes from a file (otherwise from "+" presses and Apply)
};

const WispQuestionCase kWispQuestionCases[] = {{"QB5136", false}, {"QB5136", true}, {"QB5110", true}};

TEST(PagesActOnWhatTheyShow, TheOneButtonSettingsQuestionShowsTheValueItAsksAbout)
{
    for (const WispQuestionCase& c : kWispQuestionCases) {
        SCOPED_TRACE(std::string(c.variant) + (c.load ? " Load" : " Apply"));
        Env env(c.variant);
        auto* page = env.m->Show<COCWispEnable>();
        page->ClockWorker().StopAndJoin();
        // The first shown voltage row with an option outside the recommended
        // window less than 40 steps above the one it shows.
        const WispVoltage* row = nullptr;
        int steps = 0;
        for (const WispVoltage& voltage : kWispVoltages) {
            CBitmapSlider* slider = page->Slider(voltage.slider);
            if (slider->isHidden()) continue;
            frame::HardwareTurn turn(10);
            for (int step = 1; step < 40 && slider->GetPos() + step <= slider->GetRangeMax() && !row; ++step)
                if (g_pBoard->IsNotRecommended(slider->GetPos() + step, voltage.kind)) {
                    row = &voltage;
                    steps = step;
                }
            if (row) break;
        }
        ASSERT_NE(row, nullptr) << "no voltage row of this board reaches outside its window";
        const std::string before = LabelText(page, row->value);
        std::vector<std::string> shownWhileAsked;
        env.host.onMessage = [&](const platform::ui::ScriptedHost::Shown& shown) {
            if (shown.text.rfind("Not recommended", 0) == 0) shownWhileAsked.push_back(LabelText(page, row->value));
        };
        if (c.load) {
            env.Load(page, env.File("voltage.ocwisp", 27, {{row->row, page->Slider(row->slider)->GetPos() + steps}}));
        } else {
            for (int step = 0; step < steps; ++step) page->SendCommand(row->plus);
            page->SendCommand(kWispApply);
        }
        page->JoinPasses();
        QCoreApplication::processEvents();
        env.host.onMessage = nullptr;
        ASSERT_EQ(shownWhileAsked.size(), 1u);
        EXPECT_NE(shownWhileAsked[0], before);
        EXPECT_EQ(shownWhileAsked[0], LabelText(page, row->value));
    }
}

// ---- Presets ----

struct PresetCase {
    const char* variant;
};

const PresetCase kPresetCases[] = {{"QB5102_2"}, {"QB5136"}};

TEST(PagesActOnWhatTheyShow, APresetIsChosenOnlyWhileTheRowsHoldItsValuesAndAClickAppliesIt)
{
    for (const PresetCase& c : kPresetCases) {
        SCOPED_TRACE(c.variant);
        Env env(c.variant);
        ModeOff();
        CTierdeckPage* page = ShowOc(*env.m);
        ASSERT_TRUE(page->Button(kPresetDefault)->isChecked());
        // The Default preset's DRAM Voltage, as "default.oc" holds it.
        std::vector<long> lines;
        std::istringstream file(env.home.Read(overclock::OcSettingsFile::DefaultPath()));
        for (long value = 0; file >> value;) lines.push_back(value);
        const long preset = lines.at(5);
        const long loaded = preset > 0 ? preset - 1 : preset + 1;
        env.Load(page, env.File("dram.oc", 18, {{5, loaded}}));
        Finish(page, CTierdeckPage::kLoadSlot);
        EXPECT_EQ(page->Slider(kDramSlider)->GetPos(), loaded);
        for (int id : {1012, 1013, 1014, 1016}) EXPECT_FALSE(page->Button(id)->isChecked()) << id;

        page->Button(kPresetDefault)->click();
        Finish(page, CTierdeckPage::kDefaultSlot);
        EXPECT_TRUE(page->Button(kPresetDefault)->isChecked());
        EXPECT_EQ(page->Slider(kDramSlider)->GetPos(), preset);
        frame::HardwareTurn turn(10);
        EXPECT_EQ(overclock::ItemCurrentIndex(*g_pBoard, 4), preset);
    }
}

}  // namespace
}  // namespace pages_act_test
