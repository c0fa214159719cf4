// The over-clocking page end to end on simulated digital-PWM boards: Apply
// and a preset reach the chips and the BIOS settings in CMOS; and the page as drawn.
#include <QDir>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "../info/InfoFixture.h"
#include "../../boards/BoardOnMachine.h"
#include "../../support/GuiTurns.h"
#include "../../support/PagePicture.h"
#include "../../support/TempFolder.h"
#include "app/PageIds.h"
#include "app/TunewrightDlg.h"
#include "machine/MachineSelection.h"
#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/overclock/TierdeckDlg.h"
#include "platform/ui/Ui.h"

namespace oc_test {
namespace {

using info_test::PageMachine;

class TierdeckBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_bWriteDefaultOc = true;
        CTierdeckPage::SetRefreshPeriod(20);
    }
    void TearDown() override
    {
        delete page;
        CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
    }

    // The one-button switch on: the presets are not locked. missingSetting:
    // a BIOS setting the machine's setup table lacks.
    CTierdeckDlg& Open(const std::string& boardClass, int missingSetting = -1)
    {
        m = PageMachine::Factory(boardClass, [missingSetting](sim::Machine& machine) {
            machine.MapPorts(0x50F, 0x50F, std::make_shared<sim::StrapPort>(0x00));
            if (missingSetting >= 0) sim::MapDigitalPwmSetupTable(machine, missingSetting);
        });
        page = m->Open<CTierdeckDlg>();
        page->setEnabled(true);
        return *page;
    }
    intel_pwm::DigitalPwmBoard& Board() { return *dynamic_cast<intel_pwm::DigitalPwmBoard*>(g_pBoard); }
    // A BIOS setting's field as the simulated CMOS holds it.
    int Setting(int setting)
    {
        for (const sim::PwmBiosField& field : sim::DigitalPwmBiosFields())
            if (field.setting == setting)
                return (m->parts.cmos->Byte(static_cast<std::uint8_t>(field.cmosIndex)) >> field.shift) &
                       ((1 << field.width) - 1);
        return -1;
    }
    bool CmosValid()
    {
        const auto mask = Board().FillProfileMask() ? Board().ProfileMask()
                                                    : intel_pwm::ExpandMask(intel_pwm::ReferenceMask());
        return sim::DigitalPwmCmosValid(m->parts.cmos->Bytes(), mask);
    }
    std::uint8_t Reg(std::uint8_t address, std::uint8_t reg)
    {
        return m->Machine().Smbus().FindAs<sim::RegisterFileDevice>(address)->Reg(reg);
    }
    void Click(int id) { page->Button(id)->click(); }
    void Finish(int slot)
    {
        ASSERT_TRUE(QTest::qWaitFor([this, slot] { return !page->Worker(slot).Running(); }, 10000));
        QCoreApplication::processEvents();
    }

    TempFolder home{true};
    platform::ui::ScriptedHost ui;
    platform::ui::ScopedHost scope{ui};
    std::unique_ptr<PageMachine> m;
    CTierdeckDlg* page = nullptr;
};

TEST_F(TierdeckBoardTest, ApplyWritesTheVoltageChipTheBiosSettingAndTheFanLimit)
{
    // Item 2 (CPU PLL) is a code byte in register 1 of the chip at 0x20 (QB5136) or 0x60 (QB5109),
    // recorded as BIOS setting 8.
    for (const auto& [boardClass, chip] : {std::pair<const char*, std::uint8_t>{"QB5136", 0x20}, {"QB5109", 0x60}}) {
        SCOPED_TRACE(boardClass);
        Open(boardClass);
        const int before = page->Slider(2203)->GetPos();
        const std::uint8_t code = Reg(chip, 1);
        const int setting = Setting(8);
        page->SendCommand(3204);  // item 2 "+"
        page->SendCommand(3211);  // CPU fan threshold "+"
        Click(CTierdeckPage::IDC_APPLY);
        Finish(CTierdeckPage::kApplySlot);
        EXPECT_EQ(Board().GetItem2CurrentIndex(), before + 1);
        EXPECT_NE(Reg(chip, 1), code);
        EXPECT_NE(Setting(8), setting);
        EXPECT_TRUE(CmosValid());
        EXPECT_EQ(Board().GetFanAlarmLimit(0), 1100);
        EXPECT_EQ(page->ChangedRows(), 0u);
        EXPECT_TRUE(ui.Messages().empty());
        delete page;
        page = nullptr;
        m.reset();
    }
}

// A value the chip takes while the BIOS cannot record it lasts until the next
// start: QB5136's table lacks setting 8, where it records item 2; QB5126
// records its DRAM voltage option in one byte, which options above 255 do not
// fit. The page names the row as in effect but not kept, CMOS stays as it
// was, and the row shows the value the chip now holds.
TEST_F(TierdeckBoardTest, AValueTheBiosCannotRecordIsNamedAsNotKept)
{
    struct Case {
        const char* boardClass;
        int missingSetting;
        int item;
        int slider;
        const char* message;
    };
    const Case cases[] = {
        {"QB5136", 8, 2, 2203,
         "These settings are in effect now but could not be kept for the next start: CPU PLL Voltage (V)."},
        {"QB5126", -1, 4, 2205,
         "These settings are in effect now but could not be kept for the next start: DRAM Voltage (V)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boardClass);
        m = PageMachine::Profile(c.boardClass, [&c](sim::Machine& machine) {
            machine.MapPorts(0x50F, 0x50F, std::make_shared<sim::StrapPort>(0x00));  // one-button switch on
            if (c.missingSetting >= 0) sim::MapDigitalPwmSetupTable(machine, c.missingSetting);
        });
        page = m->Open<CTierdeckDlg>();
        page->setEnabled(true);
        const std::vector<std::uint8_t> cmos = boards_test::AllCmos(m->Machine());
        const std::size_t shown = ui.Messages().size();
        CBitmapSlider& slider = *page->Slider(c.slider);
        // One step up; on QB5126 the DRAM voltage's last option, beyond 255.
        const int target = c.missingSetting >= 0 ? slider.GetPos() + 1 : slider.GetRangeMax();
        if (c.missingSetting < 0) {
            ASSERT_GT(target, 255);
        }
        slider.SetPos(target);
        emit slider.notify(CBitmapSlider::kMovedMessage, c.slider, target);
        ui.QueueAnswer(platform::ui::kIdOk);  // should the value lie outside the recommended window
        Click(CTierdeckPage::IDC_APPLY);
        Finish(CTierdeckPage::kApplySlot);
        ASSERT_GT(ui.Messages().size(), shown);
        EXPECT_EQ(ui.Messages().back().text, c.message);
        EXPECT_EQ(boards_test::AllCmos(m->Machine()), cmos);
        EXPECT_EQ(slider.GetPos(), target);
        {
            frame::HardwareTurn turn(10);  // the page's refresh reads the board meanwhile
            EXPECT_EQ(overclock::ItemCurrentIndex(*g_pBoard, c.item), target);
        }
        delete page;
        page = nullptr;
        m.reset();
    }
}

TEST_F(TierdeckBoardTest, APresetLoadsDefaultOcShiftedOnQB5136)
{
    Open("QB5136");
    page->SendCommand(ID_PAGE_ENTERED);
    ASSERT_TRUE(SettleGuiTurns());  // "default.oc" is written in the GUI thread's turn
    const auto lines = platform::process::IntLines::Load(overclock::OcSettingsFile::DefaultPath());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->Count(), 16u);
    const long clock = *lines->At(0);
    const long item2 = *lines->At(3);
    EXPECT_GE(clock, 100);
    EXPECT_EQ(*lines->At(6), -1);  // no ratio row on this board
    // Cinema: +3 MHz, +1 step.
    ui.QueueAnswer(platform::ui::kIdOk);
    Click(CTierdeckPage::IDC_PRESET_CINEMA);
    Finish(CTierdeckPage::kCinemaSlot);
    EXPECT_EQ(Board().GetOCMode(), 2);
    EXPECT_EQ(Board().GetBaseClock(), clock + 3);
    EXPECT_EQ(Board().GetItem2CurrentIndex(), item2 + 1);
    EXPECT_EQ(page->Slider(2200)->GetPos(), clock + 3);
    EXPECT_TRUE(CmosValid());
}

// Draws the page on QB5136 and, when TUNEWRIGHT_PAGE_PICTURES names a folder, saves it there.
TEST_F(TierdeckBoardTest, PageAsDrawn)
{
    Open("QB5136");
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->RefreshPasses() >= 2; }, 5000));
    QTest::qWait(30);
    const QImage image = page->grab().toImage();
    EXPECT_TRUE(page->HasBackground());
    ExpectTextsFit(*page);
    SavePagePicture(image, "overclock-page.png");
}


// Runs the whole program on the machine set up before it: the menu's
// over-clocking entry shows the page, which shown is handed (null when it
// was not shown) before the exit button ends the run.
void RunThroughThePage(const TempFolder& home, const std::function<void(CTunewrightDlg&, CTierdeckDlg*)>& shown)
{
    g_bWriteDefaultOc = true;
    CTunewrightApp::Services services;
    services.lockPath = home.File("tunewright.lock");
    services.boards = boards::RegisteredBoards();
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        QTest::mouseClick(window.MenuButton(IDC_MENU_OC_BASIC), Qt::LeftButton);
        SettleGuiTurns();
        auto* page = window.ActivePage() ? dynamic_cast<CTierdeckDlg*>(window.ActivePage()->GetPage()) : nullptr;
        shown(window, page);
        window.SendCommand(IDC_BN_EXIT);
    };
    CTunewrightApp app(services);
    app.InitInstance();
}

// The whole program on a simulated QB5136: the menu shows the page (which
// writes default.oc on its first visit), and the exit button's stop ends its
// workers before the pages and the board go.
TEST(TierdeckMainWindow, MenuShowsThePageAndTheExitStopsItsWorkers)
{
    TempFolder home(true);
    sim::SimulatedSystem system;
    ASSERT_TRUE(sim::BuildDigitalPwmMachine(system.GetMachine(), "QB5136", "", nullptr));
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");
    bool shown = false;
    bool refreshing = false;
    std::string defaultOc;
    RunThroughThePage(home, [&](CTunewrightDlg& window, CTierdeckDlg* page) {
        shown = page != nullptr;
        defaultOc = overclock::OcSettingsFile::DefaultPath();
        if (page) {
            refreshing = page->Worker(CTierdeckPage::kRefreshSlot).Running();
            EXPECT_TRUE(QTest::qWaitFor([page] { return page->RefreshPasses() >= 1; }, 5000));
            QTest::qWait(30);
        }
        if (folder) {
            window.grab().toImage().save(QDir(QString::fromLocal8Bit(folder)).filePath("main-window-overclock-page.png"),
                                         "PNG");
        }
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(refreshing);
    EXPECT_TRUE(home.Exists(defaultOc));
    EXPECT_TRUE(g_bStopTierdeckThreads.load());
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
}

// A first run on a machine: no "OCMode.conf" yet. The page opens with the
// Default preset chosen, and the exit keeps Default for the next start.
TEST(TierdeckMainWindow, AFirstRunChoosesTheDefaultPresetAndKeepsIt)
{
    for (const char* boardClass : {"QB5103", "QB5134"}) {
        SCOPED_TRACE(boardClass);
        TempFolder home(true);
        std::string error;
        const auto machine = machine::SelectMachine({boardClass, ""}, error);
        ASSERT_NE(machine, nullptr) << error;
        std::map<int, bool> checked;
        RunThroughThePage(home, [&](CTunewrightDlg&, CTierdeckDlg* page) {
            if (page)
                for (int id : {1014, 1012, 1013, 1016}) checked[id] = page->Button(id)->isChecked();
        });
        EXPECT_EQ(checked, (std::map<int, bool>{{1012, true}, {1013, false}, {1014, false}, {1016, false}}));
        EXPECT_EQ(home.Read(MachineFolder(boardClass) + "OCMode.conf"), "1\r\n");
    }
}

// QB5102: DRAM Voltage one step above Default's and applied, then the
// program ended and started again. "OCMode.conf" still holds Default, but
// the board holds another DRAM voltage: no preset is shown chosen.
TEST(TierdeckMainWindow, AnItemAppliedAwayFromDefaultLeavesNoPresetChosenAtTheNextStart)
{
    TempFolder home(true);
    platform::ui::ScriptedHost ui;
    platform::ui::ScopedHost scope(ui);
    std::string error;
    const auto machine = machine::SelectMachine({"QB5102", ""}, error);
    ASSERT_NE(machine, nullptr) << error;
    const auto chosen = [](CTierdeckDlg& page) {
        std::set<int> ids;
        for (int id : {1014, 1012, 1013, 1016})
            if (page.Button(id)->isChecked()) ids.insert(id);
        return ids;
    };
    std::string before;
    std::string applied;
    RunThroughThePage(home, [&](CTunewrightDlg&, CTierdeckDlg* page) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(chosen(*page), std::set<int>{1012});
        before = page->Label(1082)->text().toStdString();
        page->SendCommand(3206);  // DRAM Voltage +
        page->Button(CTierdeckPage::IDC_APPLY)->click();
        ASSERT_TRUE(QTest::qWaitFor([page] { return !page->Worker(CTierdeckPage::kApplySlot).Running(); }, 10000));
        QCoreApplication::processEvents();
        SettleGuiTurns();
        applied = page->Label(1082)->text().toStdString();
        EXPECT_EQ(chosen(*page), std::set<int>{});
    });
    EXPECT_EQ(before, "1.788 V");
    EXPECT_EQ(applied, "1.796 V");
    EXPECT_EQ(home.Read(MachineFolder("QB5102") + "OCMode.conf"), "1\r\n");
    RunThroughThePage(home, [&](CTunewrightDlg&, CTierdeckDlg* page) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Label(1082)->text().toStdString(), "1.796 V");
        EXPECT_EQ(chosen(*page), std::set<int>{});
    });
    EXPECT_EQ(home.Read(MachineFolder("QB5102") + "OCMode.conf"), "1\r\n");
}

}  // namespace
}  // namespace oc_test
