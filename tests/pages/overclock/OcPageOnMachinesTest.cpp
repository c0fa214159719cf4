// The over-clocking pages on simulated boards, where what the page shows or
// does must agree with the board: the one-button lock of the presets after a
// load, what a preset applies against the board's recommended window, the
// colour of the board's own default, the Default preset's core voltage (also
// where the board's table names a default in none of its options), a
// settings-file value outside a row's range, an Apply during a preset's or a
// Load's clock ramp, and which preset is shown chosen on every machine.
#include <QTest>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../info/InfoFixture.h"
#include "OcFixture.h"
#include "../../support/GuiTurns.h"
#include "../../support/ShortenedClock.h"
#include "../../support/TempFolder.h"
#include "support/KeptStartValues.h"
#include "app/PageIds.h"
#include "frame/Workers.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/TimingFiles.h"
#include "platform/process/IntLines.h"
#include "support/MachineVariants.h"
#include "platform/ui/Ui.h"
#include "sim/profiles/DigitalPwmProfiles.h"
#include "platform/driver/BoardWrites.h"
#include "sim/chips/F71889.h"
#include "sim/profiles/Amd8xxProfiles.h"
#include "sim/profiles/AmdSb7xxProfiles.h"
#include "sim/SmbusBus.h"

namespace oc_test {
namespace {

using info_test::PageMachine;

class OcPageOnMachines : public ::testing::Test {
public:
    // One case: the machine with its board, the page class, then what the user
    // does and what the page must show.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<PageMachine>()> machine;
        bool amdPage;
        std::function<void(OcPageOnMachines&)> check;
    };

    void Run(const Case& c)
    {
        SCOPED_TRACE(c.what);
        g_bWriteDefaultOc = true;
        g_bWriteDefaultOcAMD = true;
        m = c.machine();
        ASSERT_NE(g_pBoard, nullptr);
        if (c.amdPage) page = m->Open<CTierdeckAMDDlg>();
        else page = m->Open<CTierdeckDlg>();
        page->setEnabled(true);
        c.check(*this);
        delete page;
        page = nullptr;
        m.reset();
    }

    // A click, judged once carried out (some run in the GUI thread's turn).
    void Click(int id) { ClickSettled(page->Button(id)); }
    void Finish(int slot)
    {
        ASSERT_TRUE(SettleGuiTurns());
        ASSERT_TRUE(QTest::qWaitFor([this, slot] { return !page->Worker(slot).Running(); }, 10000));
        QCoreApplication::processEvents();
    }
    void Load(const std::string& path)
    {
        ui.QueueFile(path);
        Click(CTierdeckPage::IDC_LOAD);
        Finish(CTierdeckPage::kLoadSlot);
    }
    bool Enabled(int id) const { return page->GetDlgItem(id)->isEnabled(); }
    int Pos(int slider) const { return page->Slider(slider)->GetPos(); }
    std::string Text(int label) const { return page->Label(label)->text().toStdString(); }
    COLORREF Color(int label) const { return page->Label(label)->TextColor(); }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : ui.Messages()) texts.push_back(shown.text);
        return texts;
    }

    TempFolder home{true};
    TempFolder elsewhere;
    platform::ui::ScriptedHost ui;
    platform::ui::ScopedHost scope{ui};
    std::unique_ptr<PageMachine> m;
    CTierdeckPage* page = nullptr;

protected:
    void SetUp() override { CTierdeckPage::SetRefreshPeriod(20); }
    void TearDown() override
    {
        delete page;
        m.reset();
        CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
    }
};

// QB5136 with its one-button switch off (input bit 0 of port 0x50F set) and
// BIOS setting 39 at 0: the one-button lock.
std::unique_ptr<PageMachine> LockedQB5136()
{
    auto m = PageMachine::Factory("QB5136", [](sim::Machine& machine) {
        machine.MapPorts(0x50F, 0x50F, std::make_shared<sim::StrapPort>(0x01));
    });
    g_pBoard->SetBiosItem(39, 0, true);
    return m;
}

// QB5136 with its one-button switch on (input bit 0 of port 0x50F clear), the
// Default preset stored: the presets are free and Cooling is not chosen yet.
std::unique_ptr<PageMachine> SwitchedOnQB5136()
{
    auto m = PageMachine::Factory("QB5136", [](sim::Machine& machine) {
        machine.MapPorts(0x50F, 0x50F, std::make_shared<sim::StrapPort>(0x00));
    });
    g_pBoard->SetOCMode(1);
    return m;
}

std::unique_ptr<PageMachine> OnProfile(const char* boardClass)
{
    return PageMachine::Profile(boardClass);
}

// A board whose stored over-clocking preset mode is mode.
std::unique_ptr<PageMachine> InMode(const char* boardClass, int mode)
{
    auto m = PageMachine::Profile(boardClass);
    g_pBoard->SetOCMode(mode);
    return m;
}

// The Default preset keeps the core voltage a board started at, option 16
// (text): item 0's chip at 0x20 keeps code 0 in register reg.
std::function<void(OcPageOnMachines&)> DefaultKeepsCoreVoltage(const char* text, std::uint8_t reg)
{
    return [text, reg](OcPageOnMachines& t) {
        t.page->SendCommand(ID_PAGE_ENTERED);
        SettleGuiTurns();  // "default.oc" is written in the GUI thread's turn
        EXPECT_EQ(t.Pos(2201), 16);
        t.Click(CTierdeckPage::IDC_PRESET_DEFAULT);
        t.Finish(CTierdeckPage::kDefaultSlot);
        EXPECT_EQ(t.Pos(2201), 16);
        EXPECT_EQ(t.Text(1074), text);
        frame::HardwareTurn turn(10);
        EXPECT_EQ(g_pBoard->GetItem0CurrentIndex(), 16);
        EXPECT_EQ(t.m->Machine().Smbus().FindAs<sim::RegisterFileDevice>(0x20)->Reg(reg), 0x00);
    };
}

TEST_F(OcPageOnMachines, WhatThePageShowsAgreesWithTheBoard)
{
    const Case cases[] = {
        {"the one-button lock holds the presets after a load",
         &LockedQB5136, false,
         [](OcPageOnMachines& t) {
             for (int id : {1014, 1013, 1016}) EXPECT_FALSE(t.Enabled(id)) << id;
             EXPECT_TRUE(t.page->Button(1012)->isChecked());
             // The user moves the base clock (the refresh then leaves the
             // presets alone), saves the rows and loads them again.
             t.page->SendCommand(3201);
             const std::string path = t.elsewhere.File("mine.oc");
             t.ui.QueueFile(path);
             t.Click(CTierdeckPage::IDC_SAVE);
             t.Load(path);
             EXPECT_FALSE(t.page->ShowsLiveValues());
             for (int id : {1014, 1013, 1016}) EXPECT_FALSE(t.Enabled(id)) << id;
             EXPECT_TRUE(t.Enabled(1012));
         }},
        {"a preset moves a shift outside the recommended window to the nearest recommended option",
         [] { return InMode("QB5107", 1); },  // Default stored: Cooling is not chosen yet
         true,
         [](OcPageOnMachines& t) {
             t.page->SendCommand(ID_PAGE_ENTERED);  // default.oc from the board's defaults
             SettleGuiTurns();  // "default.oc" is written in the GUI thread's turn
             // SB Voltage (item 5) defaults to code 0x00, 1.200 V, option 7. Cooling shifts it three
             // options down, to 1.050 V, inside the board's "not above 1.150 V" edge; the nearest
             // option above that edge is the default itself.
             EXPECT_EQ(t.Pos(2207), 7);
             t.Click(CTierdeckPage::IDC_PRESET_COOLING);
             t.Finish(CTierdeckPage::kCoolingSlot);
             EXPECT_EQ(t.Pos(2207), 7);
             EXPECT_EQ(t.Text(1084), "1.200 V");
             EXPECT_EQ(t.Color(1084), kCyan);
             EXPECT_TRUE(t.Messages().empty());
             frame::HardwareTurn turn(10);  // the page's refresh reads the board meanwhile
             EXPECT_EQ(g_pBoard->GetItem5CurrentIndex(), 7);
             // HT Link Volgate (item 6): Cooling's one option down, 1.220 V, lies inside the window.
             EXPECT_EQ(g_pBoard->GetItem6CurrentIndex(), 6);
         }},
        {"a preset moves a row at its list's end to the window's nearest recommended option",
         &SwitchedOnQB5136, false,
         [](OcPageOnMachines& t) {
             // default.oc holds CPU VTT (item 1, line 3) at its last option, 507, far above the
             // window's 1.345 V edge; Cooling keeps the option, so the preset searches down from
             // the list's end to option 250, the highest inside the window.
             t.home.Write(overclock::OcSettingsFile::DefaultPath(), Lines({"-1", "-1", "507"}));
             t.Click(CTierdeckPage::IDC_PRESET_COOLING);
             t.Finish(CTierdeckPage::kCoolingSlot);
             EXPECT_EQ(t.Pos(2202), 250);
             EXPECT_EQ(t.Color(1075), kCyan);
             EXPECT_TRUE(t.Messages().empty());
             frame::HardwareTurn turn(10);
             EXPECT_EQ(g_pBoard->GetItem1CurrentIndex(), 250);
         }},
        {"the board's own default is shown in the normal colour",
         [] { return OnProfile("QB5129"); }, true,
         [](OcPageOnMachines& t) {
             // CPU NB (item 1) at its default, option 16 (code 0x00): B + 100 from the
             // processor's NB VID, below the fixed window's 1.160 V edge.
             EXPECT_EQ(t.Pos(2202), 16);
             EXPECT_EQ(t.Text(1075), "1.151 V");
             EXPECT_EQ(t.Color(1075), kCyan);
             // One option below it is outside the window and red.
             t.page->SendCommand(3303);
             EXPECT_EQ(t.Pos(2202), 15);
             EXPECT_EQ(t.Color(1075), kRed);
             t.page->SendCommand(3203);
             EXPECT_EQ(t.Color(1075), kCyan);
         }},
        // The chip holds its nominal, code 0: option 16, +1.163 V (option 0 is +1.137 V).
        {"the Default preset keeps the Core 2 chip's nominal core voltage",
         [] { return InMode("QB5103", 0); },  // Cooling stored: Default is not chosen yet
         false, DefaultKeepsCoreVoltage("+1.163 V", 1)},
        // CPU VCore's default code 0 is in none of its options; the chip powers on holding
        // 0x00, read as code 0x40: option 16, the processor's own 1.250 V (option 0 is 1.181 V).
        {"the Default preset keeps the core voltage an 890GX board started at",
         [] {
             auto m = InMode("QB5131", 0);  // Cooling stored: Default is not chosen yet
             g_pBoard->SetBiosItem(39, 1, true);  // one-button over-clocking set: the presets are free
             return m;
         },
         true, DefaultKeepsCoreVoltage("1.250 V", 2)},
        {"a settings-file value outside its row's range is left alone and named",
         [] { return PageMachine::Factory("QB5136"); }, false,
         [](OcPageOnMachines& t) {
             const int clock = t.Pos(2200);
             const std::string clockText = t.Text(1073);
             t.elsewhere.Write("far.oc", Lines({"9999999999", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1",
                                                "-1", "7000", "900"}));
             t.Load(t.elsewhere.File("far.oc"));
             EXPECT_EQ(t.Messages(), (std::vector<std::string>{
                                         "These settings in the file are out of range and were left as they are: "
                                         "Base Clock, CPU FAN MIN."}));
             EXPECT_EQ(t.Pos(2200), clock);
             EXPECT_EQ(t.Text(1073), clockText);
             EXPECT_EQ(t.Pos(1034), 1000);
             // A value inside its range is applied as before.
             EXPECT_EQ(t.Pos(1035), 900);
             EXPECT_EQ(t.Text(1069), "900 rpm");
             frame::HardwareTurn turn(10);
             EXPECT_EQ(g_pBoard->GetBaseClock(), clock);
             EXPECT_EQ(g_pBoard->GetFanAlarmLimit(0), 1000);
             EXPECT_EQ(g_pBoard->GetFanAlarmLimit(1), 900);
         }},
    };
    for (const Case& c : cases) Run(c);
}

// A preset whose writes do not land, on chips that refuse every write: one
// message names what was not written, and the preset chosen before stays
// chosen and is the board's mode (the one "OCMode.conf" keeps).
TEST_F(OcPageOnMachines, APresetWhoseWritesFailLeavesTheModeBefore)
{
    const auto failingCooling = [](OcPageOnMachines& t) {
        t.page->SendCommand(ID_PAGE_ENTERED);
        SettleGuiTurns();  // "default.oc" is written in the GUI thread's turn
        for (int slot : {CTierdeckPage::kApplySlot, CTierdeckPage::kLoadSlot}) t.Finish(slot);
        // Default chosen: the board holds its values.
        t.Click(CTierdeckPage::IDC_PRESET_DEFAULT);
        t.Finish(CTierdeckPage::kDefaultSlot);
        ASSERT_TRUE(SettleGuiTurns());
        ASSERT_TRUE(t.page->Button(CTierdeckPage::IDC_PRESET_DEFAULT)->isChecked());
        const std::size_t before = t.Messages().size();
        // The last Super I/O access was to another logical device (the Vcore
        // display pin, which the item 0 texts read): what is read while the
        // writes fail still comes from the device each reading selects.
        {
            frame::HardwareTurn turn(10);
            g_pBoard->GetVcoreDisplayOffset();
        }
        t.m->Machine().GetFaults().FailChipWrites();
        t.Click(CTierdeckPage::IDC_PRESET_COOLING);
        t.Finish(CTierdeckPage::kCoolingSlot);
        t.m->Machine().GetFaults().Clear();
        const std::vector<std::string> all = t.Messages();
        const std::vector<std::string> told(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        EXPECT_EQ(told[0].rfind("These settings could not be written: ", 0), 0u) << told[0];
        EXPECT_EQ(g_pBoard->GetOCMode(), 1);
        EXPECT_TRUE(t.page->Button(CTierdeckPage::IDC_PRESET_DEFAULT)->isChecked());
        EXPECT_FALSE(t.page->Button(CTierdeckPage::IDC_PRESET_COOLING)->isChecked());
    };
    const Case cases[] = {
        {"an Intel board", &SwitchedOnQB5136, false, failingCooling},
        {"an AMD board", [] { return InMode("QB5107", 1); }, true, failingCooling},
    };
    for (const Case& c : cases) Run(c);
}

// QB5102_2 moves its base clock in 5 MHz steps 1.5 s apart (500 ms here).
// The user steps the clock (a clock pending for Apply), then a preset or a
// Load replaces it with a clock six steps away, and Apply is clicked while
// that ramp runs: Apply does not write the stepped clock the preset or file
// replaced; the board ends at the clock they set.
TEST_F(OcPageOnMachines, AnApplyDuringAPresetsOrLoadsRampWritesNotTheClockTheyReplaced)
{
    const auto rampThenApply = [](bool preset) {
        return [preset](OcPageOnMachines& t) {
            t.page->SendCommand(ID_PAGE_ENTERED);
            ASSERT_TRUE(SettleGuiTurns());  // "default.oc" is written in the GUI thread's turn
            const int start = t.Pos(2200);
            ASSERT_GE(start, 100);
            const int target = start + 30;
            // The Default preset reads its clock unshifted from "default.oc".
            const std::string path = preset ? overclock::OcSettingsFile::DefaultPath() : t.elsewhere.File("ramp.oc");
            t.home.Write(overclock::OcSettingsFile::DefaultPath(), Lines({std::to_string(target)}));
            t.elsewhere.Write("ramp.oc", Lines({std::to_string(target)}));
            t.page->SendCommand(3201);  // Base Clock +
            ASSERT_EQ(t.page->ChangedRows() & 1u, 1u);

            // The refresh, which shows the board's clock once the hardware is
            // free and so also replaces the row's, is stopped: what Apply
            // writes comes from the preset or the file alone.
            t.page->Worker(CTierdeckPage::kRefreshSlot).StopAndJoin();

            // Steps 500 ms apart: a ramp of three seconds, which Apply 300 ms
            // in surely meets, however late a loaded machine runs the click.
            ShortenedClock shortened(3);
            platform::ScopedClock clockScope(shortened);
            if (preset) {
                t.Click(CTierdeckPage::IDC_PRESET_DEFAULT);
            } else {
                t.ui.QueueFile(path);
                t.Click(CTierdeckPage::IDC_LOAD);
            }
            // Six steps: Apply 300 ms into the ramp.
            const int slot = preset ? CTierdeckPage::kDefaultSlot : CTierdeckPage::kLoadSlot;
            QTest::qWait(300);
            ASSERT_TRUE(t.page->Worker(slot).Running()) << "the ramp was over before Apply";
            t.Click(CTierdeckPage::IDC_APPLY);
            t.Finish(slot);
            t.Finish(CTierdeckPage::kApplySlot);
            ASSERT_TRUE(SettleGuiTurns());
            frame::HardwareTurn turn(10);  // the page's refresh reads the board meanwhile
            EXPECT_EQ(g_pBoard->GetBaseClock(), target);
        };
    };
    const Case cases[] = {
        {"the Default preset", [] { return InMode("QB5102_2", 1); }, false, rampThenApply(true)},
        {"a Load", [] { return InMode("QB5102_2", 1); }, false, rampThenApply(false)},
    };
    for (const Case& c : cases) Run(c);
}

// The rule of the over-clocking pages' presets, on every simulated machine
// whose page offers them: a preset is shown chosen only while the board holds
// its values. The stored mode ("OCMode.conf") keeps the preset chosen last; an
// item applied away from it leaves none chosen, then and at the next start,
// and one applied or loaded back to it chooses it again.
using overclock::OcRow;

constexpr int kDefault = 1012;

std::set<int> Chosen(CTierdeckPage& page)
{
    std::set<int> chosen;
    for (int id : {1012, 1013, 1014, 1016})
        if (page.Button(id)->isChecked()) chosen.insert(id);
    return chosen;
}

int BoardIndex(int item)
{
    frame::HardwareTurn turn(10000);  // the page's refresh reads the board meanwhile
    return ItemCurrentIndex(*g_pBoard, item);
}

class PresetShownHeld : public OcPageOnMachines, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        OcPageOnMachines::SetUp();
        g_bWriteDefaultOc = true;
        g_bWriteDefaultOcAMD = true;
    }

    // The page of the board's kind, as the main window creates it.
    void Open()
    {
        std::string vendor = g_pBoard->GetInfoString(0);
        std::transform(vendor.begin(), vendor.end(), vendor.begin(), [](unsigned char c) { return std::toupper(c); });
        if (vendor == "AMD") page = m->Open<CTierdeckAMDDlg>();
        else page = m->Open<CTierdeckDlg>();
        page->setEnabled(true);
    }
    void Restart()
    {
        delete page;
        page = nullptr;
        Open();
    }
    void Apply()
    {
        Click(CTierdeckPage::IDC_APPLY);
        Finish(CTierdeckPage::kApplySlot);
        ASSERT_TRUE(SettleGuiTurns());
    }
    // A settings file that sets the row alone to index.
    void LoadRow(const OcRow& row, int index)
    {
        std::string text;
        for (int line = 1; line <= 18; ++line) text += std::to_string(line == row.line ? index : -1) + "\r\n";
        home.Write("row.oc", text);
        Load(home.File("row.oc"));
        ASSERT_TRUE(SettleGuiTurns());
    }
};

TEST_P(PresetShownHeld, AtStartAfterApplyAndAfterLoad)
{
    m = PageMachine::Profile(GetParam());
    g_pBoard->SetOCMode(1);  // Default, as "OCMode.conf" holds it
    Open();
    if (page->Button(kDefault)->isHidden()) GTEST_SKIP() << "no presets on this board";
    page->SendCommand(ID_PAGE_ENTERED);  // "default.oc", which the presets read
    ASSERT_TRUE(SettleGuiTurns());
    // The Default preset applied: the board holds its values.
    Click(kDefault);
    Finish(CTierdeckPage::kDefaultSlot);
    ASSERT_TRUE(SettleGuiTurns());
    EXPECT_EQ(Chosen(*page), std::set<int>{kDefault}) << "after the preset";

    // An item one option above Default's, applied: the first row, from the
    // DRAM voltage on, that the board takes.
    const OcRow* moved = nullptr;
    int start = 0;
    for (int item : {4, 0, 1, 2, 3, 7, 8, 9, 10}) {
        const OcRow* row = page->ItemRow(item);
        if (!row || !page->RowShown(*row) || !page->RowEnabled(*row)) continue;
        start = page->Slider(row->slider)->GetPos();
        if (start >= page->Slider(row->slider)->GetRangeMax()) continue;
        page->SendCommand(row->plus);
        Apply();
        if (BoardIndex(item) == start + 1) {
            moved = row;
            break;
        }
    }
    ASSERT_NE(moved, nullptr) << "no item row the board takes";
    SCOPED_TRACE("item " + std::to_string(moved->number));
    EXPECT_EQ(Chosen(*page), std::set<int>{}) << "after Apply";

    // The next start: the stored mode is still Default, but the board does not hold it.
    Restart();
    EXPECT_EQ(g_pBoard->GetOCMode(), 1);
    EXPECT_EQ(page->Slider(moved->slider)->GetPos(), start + 1);
    EXPECT_EQ(Chosen(*page), std::set<int>{}) << "at start";

    // Back to Default's value by a step and Apply, then away and back by Load.
    page->SendCommand(moved->minus);
    Apply();
    ASSERT_EQ(BoardIndex(moved->number), start);
    EXPECT_EQ(Chosen(*page), std::set<int>{kDefault}) << "after Apply back";
    LoadRow(*moved, start + 1);
    ASSERT_EQ(BoardIndex(moved->number), start + 1);
    EXPECT_EQ(Chosen(*page), std::set<int>{}) << "after Load";
    LoadRow(*moved, start);
    ASSERT_EQ(BoardIndex(moved->number), start);
    EXPECT_EQ(Chosen(*page), std::set<int>{kDefault}) << "after Load back";
    // The next start, on a board that holds Default's values again.
    Restart();
    EXPECT_EQ(Chosen(*page), std::set<int>{kDefault}) << "at start, held";

    // Another page's Apply moves the item while this page is not shown: shown
    // again, the page shows the board's option and no preset.
    {
        // The page's readings taken before the write land first; none is
        // taken meanwhile.
        frame::HardwareTurn turn(10000);
        ASSERT_TRUE(turn);
        QCoreApplication::processEvents();
        ASSERT_TRUE(overclock::SetItemChecked(*g_pBoard, moved->number, start + 1));
        page->OnSetActive();  // in the GUI thread's turn, as the page host shows a page
        EXPECT_EQ(page->Slider(moved->slider)->GetPos(), start + 1) << "shown again";
        EXPECT_EQ(Chosen(*page), std::set<int>{}) << "shown again after another page's Apply";
    }

    // A preset's result that comes back while a Load's question is open waits
    // for the answer: the row asked about keeps showing the value asked about.
    const OcRow* asked = nullptr;
    int outside = -1;
    {
        frame::HardwareTurn turn(10000);
        for (const OcRow* row : page->Rows()) {
            if (asked || !row->IsItem() || row->kind == 0 || !page->RowShown(*row) || !page->RowEnabled(*row)) continue;
            const CBitmapSlider& slider = *page->Slider(row->slider);
            for (int index = slider.GetRangeMax(); index >= slider.GetRangeMin() && !asked; --index)
                if (index != slider.GetPos() && g_pBoard->IsNotRecommended(index, row->kind)) asked = row, outside = index;
        }
    }
    if (!asked) return;
    SCOPED_TRACE("asked about item " + std::to_string(asked->number));
    // The preset's worker waits for the hardware until the question is open.
    std::optional<frame::HardwareTurn> held(std::in_place, 10000);
    std::string askedShows, shownMeanwhile;
    ui.onMessage = [&](const platform::ui::ScriptedHost::Shown& shown) {
        if (shown.text.rfind("Not recommended ", 0) != 0 || !held) return;
        askedShows = Text(asked->value);
        held.reset();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->Worker(CTierdeckPage::kDefaultSlot).Running(); }, 10000));
        QCoreApplication::processEvents();
        shownMeanwhile = Text(asked->value);
    };
    ui.QueueAnswer(platform::ui::kIdOk);
    Click(kDefault);
    LoadRow(*asked, outside);
    ui.onMessage = nullptr;
    held.reset();
    ASSERT_FALSE(askedShows.empty()) << "no question";
    EXPECT_EQ(shownMeanwhile, askedShows) << "the preset's result was shown while the Load's question was open";
    EXPECT_EQ(BoardIndex(asked->number), outside) << "after the Load";
}

INSTANTIATE_TEST_SUITE_P(Machines, PresetShownHeld, ::testing::ValuesIn(kMachineVariants));

// On every machine variant, the over-clocking page of its board (Intel or
// AMD): each shown item row that has a recommended window, moved outside it
// and applied, is asked about by the name its caption shows ("Not recommended
// <caption>.\nApply the setting?"), never by another page's name for the
// item; Cancel writes nothing. Where the AMD boards call item 1 "CPU NB" the
// question says so.
class QuestionNamesTheRow : public PresetShownHeld {};

TEST_P(QuestionNamesTheRow, AsThePageShowsIt)
{
    m = PageMachine::Profile(GetParam());
    Open();
    ASSERT_TRUE(SettleGuiTurns());
    int asked = 0;
    std::string askedItem1;
    for (const OcRow* row : page->Rows()) {
        if (!row->IsItem() || row->kind == 0 || !page->RowShown(*row) || !page->RowEnabled(*row)) continue;
        std::optional<int> outside;
        {
            frame::HardwareTurn turn(10000);
            const CBitmapSlider& slider = *page->Slider(row->slider);
            for (int index = slider.GetRangeMax(); index >= slider.GetRangeMin() && !outside; --index)
                if (index != slider.GetPos() && g_pBoard->IsNotRecommended(index, row->kind)) outside = index;
        }
        if (!outside) continue;
        const std::string caption = Text(row->caption);
        SCOPED_TRACE("item " + std::to_string(row->number) + " \"" + caption + "\"");
        const std::size_t before = ui.Messages().size();
        page->Slider(row->slider)->SetPos(*outside);
        page->OnSliderMoved(row->slider);
        ui.QueueAnswer(platform::ui::kIdCancel);
        Apply();
        const std::vector<std::string> shown = Messages();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back(), "Not recommended " + caption + ".\nApply the setting?");
        if (row->number == 1) askedItem1 = shown.back();
        ++asked;
    }
    if (std::string(GetParam()) == "QB5129") {
        EXPECT_EQ(askedItem1, "Not recommended CPU NB.\nApply the setting?");
    }
    if (asked == 0) GTEST_SKIP() << "no row with a recommended window on this board";
}

INSTANTIATE_TEST_SUITE_P(Machines, QuestionNamesTheRow, ::testing::ValuesIn(kMachineVariants));

}  // namespace
}  // namespace oc_test

// The over-clocking presets over many runs of the program on one machine that
// keeps running: each preset is measured from the base clock the board ran at
// when the machine started ("default.oc" holds it in every run), so a preset
// gives the same clock and voltages in every run and is shown chosen at the
// next start while the board holds it.
namespace oc_test {
namespace {

using info_test::PageMachine;

constexpr int kGame = CTierdeckPage::IDC_PRESET_GAME;
constexpr int kCooling = CTierdeckPage::IDC_PRESET_COOLING;

int PresetSlot(int id)
{
    if (id == kDefault) return CTierdeckPage::kDefaultSlot;
    return id == kGame ? CTierdeckPage::kGameSlot : CTierdeckPage::kCoolingSlot;
}

// The preset mode each preset stores ("OCMode.conf" at the next start).
int PresetMode(int id)
{
    if (id == kDefault) return 1;
    return id == kGame ? 3 : 0;
}

// What a preset leaves on the board: the base clock and the item options.
struct PresetResult {
    int clock = 0;
    std::map<int, int> items;
    bool operator==(const PresetResult&) const = default;
};

void PrintTo(const PresetResult& result, std::ostream* out)
{
    *out << result.clock << " MHz, items";
    for (const auto& [item, index] : result.items) *out << ' ' << item << ':' << index;
}

// One run of the program: the board on the machine kept in a state folder,
// the over-clocking page of its kind entered as the menu enters it.
class ProgramRunWithPresets {
public:
    ProgramRunWithPresets(const std::string& variant, const std::string& stateFolder, int storedMode)
        : ProgramRunWithPresets([&] { return PageMachine::Profile(variant, {}, stateFolder); }, storedMode)
    {
    }
    ProgramRunWithPresets(const std::function<std::unique_ptr<PageMachine>()>& machine, int storedMode)
    {
        // A new program: the page has not written "default.oc" in this run.
        g_bWriteDefaultOc = true;
        g_bWriteDefaultOcAMD = true;
        m_machine = machine();
        g_pBoard->SetOCMode(storedMode);  // as "OCMode.conf" holds it
        // One-button over-clocking set in the BIOS: the presets are free.
        g_pBoard->SetBiosItem(39, 1, true);
        std::string vendor = g_pBoard->GetInfoString(0);
        std::transform(vendor.begin(), vendor.end(), vendor.begin(), [](unsigned char c) { return std::toupper(c); });
        if (vendor == "AMD") m_page = m_machine->Open<CTierdeckAMDDlg>();
        else m_page = m_machine->Open<CTierdeckDlg>();
        m_page->setEnabled(true);
        m_page->SendCommand(ID_PAGE_ENTERED);
        EXPECT_TRUE(SettleGuiTurns());  // "default.oc" is written in the GUI thread's turn
        m_page->OnSetActive();
    }
    ~ProgramRunWithPresets()
    {
        delete m_page;
        m_machine.reset();
    }

    std::set<int> Chosen() const
    {
        std::set<int> chosen;
        for (int id : {int{CTierdeckPage::IDC_PRESET_DEFAULT}, int{CTierdeckPage::IDC_PRESET_CINEMA}, kCooling, kGame})
            if (m_page->Button(id)->isChecked()) chosen.insert(id);
        return chosen;
    }
    // A row's option as the board holds it.
    std::string ItemText(int item)
    {
        frame::HardwareTurn turn(10);
        return ItemCurrentText(*g_pBoard, item);
    }
    PresetResult Choose(int preset)
    {
        EXPECT_TRUE(ClickSettled(m_page->Button(preset)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_page->Worker(PresetSlot(preset)).Running(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(SettleGuiTurns());
        frame::HardwareTurn turn(10);  // the page's refresh reads the board meanwhile
        PresetResult result;
        result.clock = g_pBoard->GetBaseClock();
        for (int item : {0, 1, 2, 3, 4, 7, 8, 9, 10}) result.items[item] = ItemCurrentIndex(*g_pBoard, item);
        return result;
    }

private:
    std::unique_ptr<PageMachine> m_machine;
    CTierdeckPage* m_page = nullptr;
};

class PresetRunsTest : public ::testing::Test {
protected:
    void SetUp() override { CTierdeckPage::SetRefreshPeriod(20); }
    void TearDown() override { CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs); }

    // Line n (from 1) of "default.oc", while a run lasts.
    static std::string DefaultOcLine(std::size_t n)
    {
        const auto lines = platform::process::IntLines::LoadOwn(overclock::OcSettingsFile::DefaultPath());
        const std::optional<long> value = lines ? lines->At(n - 1) : std::nullopt;
        return value ? std::to_string(*value) : std::string("none");
    }
    // The base clock line of "default.oc".
    static std::string DefaultOcClock() { return DefaultOcLine(1); }
    std::string StartReferencesPath() const
    {
        return (std::filesystem::path(machineFolder.Path()) / platform::process::StartReferences::kFileName).string();
    }

    TempFolder home{true};
    TempFolder machineFolder;
    platform::ui::ScriptedHost ui;
    platform::ui::ScopedHost scope{ui};
};

// QB5102 runs at 200 MHz when the machine starts: Game is 7 MHz above it,
// Cooling 3 MHz below, whichever preset the run before chose. Cooling's
// 197 MHz lies below the page's 200-300 MHz clock range, whose end it takes.
TEST_F(PresetRunsTest, EachPresetGivesTheSameClockAndVoltagesInEveryRun)
{
    const struct {
        int preset;
        int clock;
    } runs[] = {{kGame, 207}, {kCooling, 200}, {kGame, 207}, {kCooling, 200}, {kGame, 207}};
    std::map<int, PresetResult> first;
    for (std::size_t run = 0; run < std::size(runs); ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        ProgramRunWithPresets program("QB5102", machineFolder.Path(), 1);
        EXPECT_EQ(DefaultOcClock(), "200");
        const PresetResult result = program.Choose(runs[run].preset);
        EXPECT_EQ(result.clock, runs[run].clock);
        EXPECT_EQ(DefaultOcClock(), "200");
        if (!first.count(runs[run].preset)) first[runs[run].preset] = result;
        EXPECT_EQ(result, first[runs[run].preset]);
    }
}

// QB5136 runs at 133 MHz when the machine starts, whatever its version text
// holds (a line break, 300 characters): Game is 7 MHz above it and Default
// gives it back in every run, without a word of damaged start-up values.
TEST_F(PresetRunsTest, PresetsGiveTheSameClockInEveryRunWhateverTheVersionText)
{
    for (const std::string& version : {std::string("1.0\nrev2"), std::string(300, 'A')}) {
        SCOPED_TRACE(version.size());
        TempFolder folder;
        const CapturedErrors errors;
        int stored = 1;
        int run = 0;
        for (const auto& [preset, clock] : {std::pair{kGame, 140}, std::pair{kDefault, 133}, std::pair{kGame, 140},
                                            std::pair{kDefault, 133}, std::pair{kGame, 140}}) {
            SCOPED_TRACE("run " + std::to_string(++run));
            ProgramRunWithPresets program("QB5136@" + version, folder.Path(), stored);
            EXPECT_EQ(DefaultOcClock(), "133");
            EXPECT_EQ(program.Choose(preset).clock, clock);
            stored = PresetMode(preset);
        }
        EXPECT_EQ(errors.Text(), "");
        EXPECT_TRUE(ui.Messages().empty());
    }
}

// QB5122 at version 5.00 with its one-button switch (GPIO port 0 pin 2) on:
// Game, the program ends and starts again. The board still holds Game's
// 207 MHz, so Game is shown chosen, and Game again keeps it.
TEST_F(PresetRunsTest, APresetHeldAtTheNextStartIsShownAndGivesTheSameClock)
{
    const auto switchedOn = [this] {
        return PageMachine::Built([this](sim::Machine& machine) {
            machine.SetStateFolder(machineFolder.Path());
            sim::AmdSb7xxMachine parts;
            ASSERT_TRUE(sim::BuildAmd8xxMachine(machine, "QB5122", "5.00", &parts));
            parts.superIo->SetStrap(0, 0x01);
            machine.SetBoardClass(platform::driver::ServedBoard("QB5122", machine.Property("Win32_BaseBoard.Version")));
            machine.KeepChipState("QB5122@5.00");
        });
    };
    PresetResult game;
    {
        ProgramRunWithPresets program(switchedOn, 1);
        game = program.Choose(kGame);
        EXPECT_EQ(game.clock, 207);
    }
    ProgramRunWithPresets program(switchedOn, 3);
    EXPECT_EQ(DefaultOcClock(), "200");
    EXPECT_EQ(program.Chosen(), std::set<int>{kGame});
    EXPECT_EQ(program.Choose(kGame), game);
    EXPECT_EQ(program.Chosen(), std::set<int>{kGame});
}

// The one-button over-clocking switch on (port 0x50F low), as "+switch-on" starts it.
void SwitchOn(sim::Machine& machine)
{
    if (machine.PortMapped(0x50F)) machine.MapPorts(0x50F, 0x50F, std::make_shared<sim::StrapPort>(0x00));
}

// X58 boards take item 0's default (CPU VCore) from the core voltage they run
// at: 1.350 V when the machine starts (option 72). "default.oc" holds that
// option in every run, so Game gives the same VCore in every run and Default
// gives back 1.350 V, whatever the run before left; a VCore set by hand
// (1.375 V) too.
TEST_F(PresetRunsTest, X58PresetsGiveTheSameVCoreInEveryRunAndDefaultTheMachineStarts)
{
    for (const char* variant : {"QB5134", "QB5104"}) {
        SCOPED_TRACE(variant);
        TempFolder folder;
        const auto machine = [&] { return PageMachine::Profile(variant, SwitchOn, folder.Path()); };
        int stored = 1;
        std::optional<std::string> game;
        for (int preset : {kGame, kDefault, kGame, kDefault, kGame}) {
            SCOPED_TRACE(preset == kGame ? "Game" : "Default");
            ProgramRunWithPresets program(machine, stored);
            EXPECT_EQ(DefaultOcLine(2), "72");
            program.Choose(preset);
            stored = PresetMode(preset);
            const std::string vcore = program.ItemText(0);
            EXPECT_EQ(DefaultOcLine(2), "72");
            if (preset == kGame && !game) game = vcore;
            EXPECT_EQ(vcore, preset == kGame ? *game : std::string("1.350 V"));
        }
        {
            ProgramRunWithPresets program(machine, stored);
            frame::HardwareTurn turn(10);
            const int options = ItemMaxIndex(*g_pBoard, 0);
            int byHand = 0;
            while (byHand <= options && ItemOptionText(*g_pBoard, 0, byHand) != "1.375 V") ++byHand;
            g_pBoard->SetItem0(byHand);
            EXPECT_EQ(ItemCurrentText(*g_pBoard, 0), "1.375 V");
        }
        ProgramRunWithPresets program(machine, stored);
        EXPECT_EQ(DefaultOcLine(2), "72");
        program.Choose(kDefault);
        EXPECT_EQ(program.ItemText(0), "1.350 V");
    }
}

// The program's own start (not only a test's way in) opens the machine's
// start-up values before it builds the board: item 1's start-up option is
// kept in the first run, so Default gives back QB5113's CPU VTT of 1.150 V in
// the run after Max Power Saving (1.075 V).
TEST_F(PresetRunsTest, TheProgramsOwnStartKeepsItem1sStartUpOption)
{
    const auto run = [this](int mode) {
        const auto m = PageMachine::Profile("QB5113", {}, machineFolder.Path());
        g_pBoard->SetPowerSavingMode(mode);
        g_pBoard->ApplyPowerSavingMode();
        return ItemCurrentText(*g_pBoard, 1);
    };
    EXPECT_EQ(run(2), "1.075 V");
    const auto kept = KeptStartValue(StartReferencesPath(), "item1-start");
    EXPECT_TRUE(kept.has_value());
    EXPECT_EQ(run(0), "1.150 V");
    EXPECT_EQ(KeptStartValue(StartReferencesPath(), "item1-start"), kept);
    EXPECT_EQ(run(2), "1.075 V");
}

// A base clock of exactly 100 MHz at the first visit is a reading like any
// other: kept, and "default.oc" holds it in the later runs of the machine start.
TEST_F(PresetRunsTest, AFirstBaseClockOfExactly100MHzIsKept)
{
    for (const int clock : {100, 120}) {
        SCOPED_TRACE(clock);
        ProgramRunWithPresets program(
            [&] {
                auto m = PageMachine::Profile("QB5136", {}, machineFolder.Path());
                g_pBoard->SetBaseClock(clock);
                EXPECT_EQ(g_pBoard->GetBaseClock(), clock);
                return m;
            },
            1);
        EXPECT_EQ(DefaultOcClock(), "100");
    }
}

// A start.ref whose default.oc clock this page cannot hold (no reading, below
// or beyond the page's 200-300 MHz range) is damaged: told once, measured
// again (QB5102 still runs at its 200 MHz), written right, and the presets
// move the clock as ever, without naming a file no one loaded.
TEST_F(PresetRunsTest, AKeptClockThisPageCannotHoldIsToldAndMeasuredAgain)
{
    for (const long damaged : {0L, -5L, 65535L, 999999L}) {
        SCOPED_TRACE(damaged);
        TempFolder folder;
        const std::string references = (std::filesystem::path(folder.Path()) / "start.ref").string();
        const auto machine = [&] { return PageMachine::Profile("QB5102", {}, folder.Path()); };
        {
            // Game and back to Default: a chip set, so the machine runs on into the next run.
            ProgramRunWithPresets first(machine, 1);
            first.Choose(kGame);
            first.Choose(kDefault);
        }
        ASSERT_EQ(KeptStartValue(references, "default-oc-clock"), std::vector<long>{200});
        ASSERT_TRUE(EditKeptStartValue(references, "default-oc-clock", {damaged}));
        const CapturedErrors errors;
        ProgramRunWithPresets program(machine, 1);
        EXPECT_EQ(DefaultOcClock(), "200");
        EXPECT_EQ(program.Choose(kGame).clock, 207);
        EXPECT_EQ(program.Choose(kDefault).clock, 200);
        EXPECT_TRUE(ui.Messages().empty());
        EXPECT_EQ(errors.Text(), DamagedStartValuesLine(references));
        EXPECT_EQ(KeptStartValue(references, "default-oc-clock"), std::vector<long>{200});
    }
}

// "auto.timing" holds what the BIOS chose by itself when the machine started,
// in every run: a later run finds the CMOS as the run before left it (CL 11
// while the switch says Auto). A kept line off its row's range is damaged:
// told once and measured again.
TEST_F(PresetRunsTest, AutoTimingHoldsTheMachineStartsTimingsInEveryRun)
{
    const auto enter = [this] {
        auto m = PageMachine::Profile("QB5136", {}, machineFolder.Path());
        std::unique_ptr<CDDRTimmingDlg> page(m->Open<CDDRTimmingDlg>());
        page->SendCommand(ID_PAGE_ENTERED);
        return std::pair{std::move(m), std::move(page)};
    };
    const auto autoTiming = [] {
        const auto lines = platform::process::IntLines::LoadOwn(timing_file::AutoTimingPath());
        std::vector<long> values;
        for (std::size_t line = 0; lines && lines->At(line); ++line) values.push_back(*lines->At(line));
        return values;
    };
    const std::vector<long> powerOn = {0, 1, 9, 9, 9, 24, 74, 10, 5, 4, 5, 20, 0, 5, 6, 7, 8, 8, 15, 3, 4, 5, 6, 1, 0,
                                       -1, -1, -1};
    {
        auto [m, page] = enter();
        EXPECT_EQ(autoTiming(), powerOn);
        // CL 11 in the CMOS with the switches at Auto; a chip set, so the machine runs on.
        EXPECT_EQ(g_pBoard->SetBiosItem(14, 11, true), 1);
        g_pBoard->SetCpuPhaseLed(!g_pBoard->GetCpuPhaseLed());
    }
    {
        auto [m, page] = enter();
        EXPECT_EQ(autoTiming(), powerOn);
    }
    auto damaged = powerOn;
    damaged[2] = 99;
    ASSERT_TRUE(EditKeptStartValue(StartReferencesPath(), "auto-timing", damaged));
    const CapturedErrors errors;
    auto [m, page] = enter();
    auto now = powerOn;
    now[2] = 11;
    EXPECT_EQ(autoTiming(), now);
    EXPECT_EQ(KeptStartValue(StartReferencesPath(), "auto-timing"), now);
    EXPECT_EQ(errors.Text(), DamagedStartValuesLine(StartReferencesPath()));
}

// Every line of "default.oc" is the machine start's on every machine and page:
// a later run writes the same file after every item row was moved.
class DefaultOcOnEveryMachine : public PresetRunsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DefaultOcOnEveryMachine, EveryLineIsTheMachineStartsAfterEveryRowMoved)
{
    std::vector<std::string> first;
    {
        ProgramRunWithPresets program(GetParam(), machineFolder.Path(), 1);
        for (std::size_t line = 1; line <= 18; ++line) first.push_back(DefaultOcLine(line));
        EXPECT_TRUE(KeptStartValue(StartReferencesPath(), "default-oc-items").has_value());
        EXPECT_TRUE(KeptStartValue(StartReferencesPath(), "default-oc-clock").has_value());
        frame::HardwareTurn turn(10);
        for (int item = 0; item <= 10; ++item) {
            if (ItemMaxIndex(*g_pBoard, item) <= 0) continue;
            const int index = ItemCurrentIndex(*g_pBoard, item);
            SetItem(*g_pBoard, item, index > 0 ? index - 1 : index + 1);
        }
    }
    ProgramRunWithPresets program(GetParam(), machineFolder.Path(), 1);
    for (std::size_t line = 1; line <= 18; ++line) EXPECT_EQ(DefaultOcLine(line), first[line - 1]) << "line " << line;
}

INSTANTIATE_TEST_SUITE_P(Machines, DefaultOcOnEveryMachine, ::testing::ValuesIn(kMachineVariants));

}  // namespace
}  // namespace oc_test
