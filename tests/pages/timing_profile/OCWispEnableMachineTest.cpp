// The one-button settings page end to end on a simulated QB5136: Apply's
// voltages reach the DACs, its DRAM timings land in CMOS as BIOS setup items
// with both checksums right; the main window adds the page at start-up and
// the page's switch brings the switch page forward; a picture of the page.
#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>

#include "../../boards/intel_pwm/PwmFixture.h"
#include "../../support/PagePicture.h"
#include "TimingFixture.h"
#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "sim/bios/ProfileFlash.h"
#include "support/GuiTurns.h"

namespace timing_test {
namespace {

constexpr int kUpperChecksumByte = 0x3E;

class WispOnSimulatedBoard : public TimingPageTest {
protected:
    static void Drag(COCWispEnable* page, int slider, int position)
    {
        page->Slider(slider)->SetPos(position);
        emit page->Slider(slider)->notify(CBitmapSlider::kMovedMessage, slider, position);
    }
    static void Finish(COCWispEnable* page)
    {
        page->JoinPasses();
        QCoreApplication::processEvents();
    }
};

TEST_F(WispOnSimulatedBoard, ApplyReachesTheDacsAndTheBiosItems)
{
    pwm_test::PwmMachine m("QB5136");
    auto* page = Open<COCWispEnable>(m.Board());
    page->ClockWorker().StopAndJoin();
    const int clock = m.Board().GetBaseClock();
    ASSERT_GE(clock, 100);
    EXPECT_EQ(page->Slider(2200)->GetPos(), clock);

    Drag(page, 2203, 18);   // PCH 1.8 V
    Drag(page, 1017, 64);   // VREF_CA_A
    Drag(page, 1018, 80);   // VREF_CA_B, outside the recommended window
    page->SendCommand(3211);  // CPU fan minimum 1100 rpm
    page->SendCommand(3201);  // base clock + 1 MHz
    EXPECT_FALSE(page->AutoTimingChecked());
    page->Button(COCWispEnable::IDC_AUTO_TIMING)->click();  // manual
    page->SendCommand(1288);  // CAS latency 9 -> 10
    page->SendCommand(1297);  // tFAW 20 -> 21
    m.Trace().Clear();
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);

    // The DRAM notice follows the writes it tells of: they have landed.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Not recommended DDR_VREF_CA_B(V).\nApply the setting?",
                                                    COCWispEnable::kDramNotice}));
    const auto& low = m.Smbus(0x20).Writes();
    const auto& high = m.Smbus(0x2A).Writes();
    EXPECT_NE(std::find(low.begin(), low.end(), std::make_pair<std::uint8_t, std::uint8_t>(1, 0)), low.end());
    EXPECT_NE(std::find(high.begin(), high.end(), std::make_pair<std::uint8_t, std::uint8_t>(1, 0)), high.end());
    EXPECT_NE(std::find(high.begin(), high.end(), std::make_pair<std::uint8_t, std::uint8_t>(2, 80)), high.end());
    EXPECT_EQ(m.Board().GetItem2CurrentIndex(), 18);
    EXPECT_EQ(m.Board().GetItem8CurrentIndex(), 80);
    EXPECT_EQ(m.Board().GetFanAlarmLimit(0), 1100);
    EXPECT_EQ(m.Board().GetBaseClock(), clock + 1);

    EXPECT_EQ(m.Setting(14), 10);
    EXPECT_EQ(m.Setting(23), 21);
    EXPECT_EQ(m.Setting(36), 1);
    EXPECT_EQ(m.Setting(15), 9);
    EXPECT_TRUE(StandardChecksumHolds(m.parts.cmos->Bytes()));
    EXPECT_TRUE(UpperChecksumHolds(m.parts.cmos->Bytes(), kUpperChecksumByte));
    EXPECT_FALSE(frame::HardwareBusy().IsBusy());
}

// A settings file loaded on the machine: the DRAM rows become BIOS items at
// once, with the checksums right.
TEST_F(WispOnSimulatedBoard, LoadedTimingsLandInCmos)
{
    pwm_test::PwmMachine m("QB5136");
    auto* page = Open<COCWispEnable>(m.Board());
    page->ClockWorker().StopAndJoin();
    files.Write("fast.ocwisp", Lines({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1500, -1, -1, -1, -1, 1, 1, 8, 8, 8,
                                      22, 70, 9, 5, 4, 5, 18}));
    host.QueueFile(files.File("fast.ocwisp"));
    page->SendCommand(CTimingPage::IDC_LOAD);
    Finish(page);
    EXPECT_EQ(Messages(), std::vector<std::string>{COCWispEnable::kDramNotice});
    EXPECT_EQ(m.Board().GetFanAlarmLimit(0), 1500);
    for (const auto& [item, value] : std::vector<std::pair<int, int>>{
             {13, 1}, {14, 8}, {15, 8}, {16, 8}, {17, 22}, {18, 70}, {19, 9}, {20, 5}, {21, 4}, {22, 5}, {23, 18}, {36, 1}})
        EXPECT_EQ(m.Setting(item), value) << item;
    EXPECT_TRUE(StandardChecksumHolds(m.parts.cmos->Bytes()));
    EXPECT_TRUE(UpperChecksumHolds(m.parts.cmos->Bytes(), kUpperChecksumByte));
}

// The whole program on a simulated QB5136 with the one-button mode off: the
// page is there from start-up, 36899 shows it, its switch shows the switch
// page, and every worker has ended when the program has.
TEST(WispPageSet, MainWindowAddsThePageAndItsSwitchShowsTheSwitchPage)
{
    TempFolder home(true);
    sim::SimulatedSystem system;
    sim::DigitalPwmMachine parts;
    ASSERT_TRUE(sim::BuildDigitalPwmMachine(system.GetMachine(), "QB5136", "", &parts));
    sim::PressWispButton(parts, false);
    platform::ui::ScriptedHost dialogs;
    platform::ui::ScopedHost scoped(dialogs);
    bool addedAtStart = false;
    std::vector<unsigned> shown;
    CTunewrightApp::Services services;
    services.lockPath = home.File("tunewright.lock");
    services.boards = boards::RegisteredBoards();
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        TStackedPageHelper* helper = window.FindPage(IDD_OC_WISP_ENABLE_PAGE);
        addedAtStart = helper != nullptr;
        CommandSettled(window, ID_SHOW_OC_WISP_ENABLE);
        shown.push_back(window.ActivePage() ? window.ActivePage()->m_nId : 0);
        if (auto* page = helper ? qobject_cast<COCWispEnable*>(helper->GetPage()) : nullptr) {
            ClickSettled(page->WispSwitch());
            EXPECT_FALSE(page->WispSwitch()->isChecked());  // as the switch page reads item 39 = 1
        }
        shown.push_back(window.ActivePage() ? window.ActivePage()->m_nId : 0);
        window.SendCommand(IDC_BN_EXIT);
    };
    {
        CTunewrightApp app(services);
        app.InitInstance();
    }
    EXPECT_TRUE(addedAtStart);
    EXPECT_EQ(shown, (std::vector<unsigned>{IDD_OC_WISP_ENABLE_PAGE, IDD_OC_WISP_DISABLE_PAGE}));
    EXPECT_EQ(parts.cmos->Byte(0x49) & 1, 1);  // item 39: the mode is being switched off
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
}

// Draws the page and, when TUNEWRIGHT_PAGE_PICTURES names a folder, saves it there.
TEST_F(WispOnSimulatedBoard, PageAsDrawn)
{
    pwm_test::PwmMachine m("QB5136");
    sim::PressWispButton(m.parts, false);
    auto* page = Open<COCWispEnable>(m.Board());
    page->ClockWorker().StopAndJoin();
    Drag(page, 1018, 80);
    page->show();
    QCoreApplication::processEvents();
    const QImage image = page->grab().toImage();
    EXPECT_EQ(image.size(), CTimingPage::TemplateRect(0, 0, 390, 270).size());
    EXPECT_TRUE(page->HasBackground());
    ExpectTextsFit(*page);
    SavePagePicture(image, "oc-wisp-settings-page.png");
}

}  // namespace
}  // namespace timing_test
