// The two one-button pages in the program on simulated boards of every
// family: what the user reads after Apply on the settings page, where the
// settings page's switch leads and which state each page then shows, and the
// rows the settings page names and shows on each board.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../boards/BoardOnMachine.h"
#include "../../support/PagePicture.h"
#include "../../support/TempFolder.h"
#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "machine/MachineSelection.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "sim/profiles/DigitalPwmProfiles.h"
#include "support/GuiTurns.h"

namespace {

constexpr const char* kEnabled = "Enable.bmp";
constexpr const char* kDisabled = "Disable_Mouse On.bmp";
constexpr const char* kNotWritten = "These settings could not be written: ";
constexpr const char* kNotKept = "These settings are in effect now but could not be kept for the next start: ";
constexpr const char* kRestartAsked =
    "You need to restart your system before the OC Wisp settings get complete.\nRestart now?";
constexpr const char* kNotRestarted = "The simulated machine is not restarted.";

enum class Act {
    Look,                 // the settings page as it opens
    ApplyClock,           // settings page: base clock "+", Apply
    ApplyItem2,           // settings page: the item-2 row's "+", Apply
    SettingsSwitch,       // settings page: its switch
    SwitchPageThenBack,   // switch page: its switch (restart: Cancel), then the settings page again
    SwitchPageThenSwitch, // switch page first, then the settings page's switch
    MenuEntry,            // the menu's one-button entry
};

struct WispCase {
    const char* machine;  // TUNEWRIGHT_MACHINE
    Act act;
    int missingSetting;                 // a BIOS setting the digital-PWM machine's table lacks (-1: none)
    std::vector<std::string> messages;  // what the user reads, in order
    unsigned front;                     // the page in front at the end (0: not looked at)
    const char* settingsPicture;        // the settings page's state picture ("": not looked at)
    const char* switchPicture;          // the switch page's state picture ("": not looked at)
    bool cmosKept;                      // the act leaves every CMOS byte as it was
    // The switch page's text picture ("Switch it here ...") is shown.
    bool switchTextShown = true;
    std::map<int, std::string> captions = {};  // the settings page's captions by id
    std::vector<int> hidden = {};              // controls of the settings page not shown
    const char* picture = nullptr;             // the settings page saved under this name (TUNEWRIGHT_PAGE_PICTURES)
};

std::string FileOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1).toStdString(); }

template <class Page>
Page* PageOf(CTunewrightDlg& window, unsigned id)
{
    TStackedPageHelper* helper = window.FindPage(id);
    return helper ? qobject_cast<Page*>(helper->GetPage()) : nullptr;
}

void RunCase(const WispCase& c)
{
    SCOPED_TRACE(c.machine);
    TempFolder home(true);
    platform::ui::ScriptedHost dialogs;
    platform::ui::ScopedHost scope(dialogs);
    const machine::SelectionRequest request = machine::ParseMachineVariable(c.machine);
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    sim::Machine& machine = system.GetMachine();
    ASSERT_TRUE(sim::BuildProfile(request.boardClass, request.versionText, machine));
    machine.GetTrace().SetRecording(false);
    if (request.switchOn) machine.MapPorts(0x50F, 0x50F, std::make_shared<sim::StrapPort>(0x00));
    if (c.missingSetting >= 0) sim::MapDigitalPwmSetupTable(machine, c.missingSetting);

    unsigned front = 0;
    std::string settingsPicture, switchPicture;
    bool switchTextShown = false;
    std::map<int, std::string> captions;
    std::vector<int> shown;
    bool cmosKept = false;
    CTunewrightApp::Services services;
    services.lockPath = home.File("Tunewright.lock");
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        const std::vector<std::uint8_t> cmos = boards_test::AllCmos(machine);
        auto settings = [&] {
            CommandSettled(window, ID_SHOW_OC_WISP_ENABLE);
            auto* page = PageOf<COCWispEnable>(window, IDD_OC_WISP_ENABLE_PAGE);
            if (page) page->ClockWorker().StopAndJoin();
            return page;
        };
        auto apply = [&](int plus, int slider, auto read) {
            COCWispEnable* page = settings();
            ASSERT_NE(page, nullptr);
            page->SendCommand(plus);
            dialogs.QueueAnswer(platform::ui::kIdOk);  // should the value be outside the window
            page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
            page->JoinPasses();
            QCoreApplication::processEvents();
            frame::HardwareTurn turn(10);
            EXPECT_EQ(read(), page->Slider(slider)->GetPos()) << "the chip holds what was applied";
        };
        auto switchPage = [&] {
            CommandSettled(window, ID_SHOW_OC_WISP_DISABLE);
            return PageOf<COCWispDisable>(window, IDD_OC_WISP_DISABLE_PAGE);
        };
        switch (c.act) {
        case Act::Look: settings(); break;
        case Act::ApplyClock: apply(3201, 2200, [] { return g_pBoard->GetBaseClock(); }); break;
        case Act::ApplyItem2: apply(3204, 2203, [] { return g_pBoard->GetItem2CurrentIndex(); }); break;
        case Act::SettingsSwitch: ClickSettled(settings()->WispSwitch()); break;
        case Act::SwitchPageThenBack:
            settings();
            dialogs.QueueAnswer(platform::ui::kIdCancel);
            MouseClickSettled(&switchPage()->Switch());
            settings();
            break;
        case Act::SwitchPageThenSwitch:
            settings();
            switchPage();
            ClickSettled(settings()->WispSwitch());
            break;
        case Act::MenuEntry:
            MouseClickSettled(window.MenuButton(IDC_MENU_OVERCLOCKING));
            MouseClickSettled(window.MenuButton(IDC_MENU_OC_WISP));
            break;
        }
        front = window.ActivePage() ? window.ActivePage()->m_nId : 0;
        cmosKept = boards_test::AllCmos(machine) == cmos;
        if (auto* page = PageOf<COCWispEnable>(window, IDD_OC_WISP_ENABLE_PAGE)) {
            settingsPicture = FileOf(page->SwitchPicture());
            for (const auto& [id, text] : c.captions) captions[id] = page->Label(id)->text().toStdString();
            for (int id : c.hidden)
                if (page->GetDlgItem(id)->isVisibleTo(page)) shown.push_back(id);
            if (c.picture) {
                page->show();
                QCoreApplication::processEvents();
                ExpectTextsFit(*page, c.machine);
                SavePagePicture(page->grab().toImage(), QString::fromLatin1(c.picture));
            }
        }
        if (auto* page = PageOf<COCWispDisable>(window, IDD_OC_WISP_DISABLE_PAGE)) {
            switchPicture = FileOf(page->PicturePath(COCWispDisable::IDC_STATE_PICTURE));
            switchTextShown = page->Control(COCWispDisable::IDC_TEXT_PICTURE)->isVisibleTo(page);
        }
        window.SendCommand(IDC_BN_EXIT);
    };
    {
        CTunewrightApp app(services);
        app.InitInstance();
    }
    std::vector<std::string> messages;
    for (const auto& message : dialogs.Messages()) messages.push_back(message.text);
    EXPECT_EQ(messages, c.messages);
    if (c.front) {
        EXPECT_EQ(front, c.front);
    }
    if (*c.settingsPicture) {
        EXPECT_EQ(settingsPicture, c.settingsPicture);
    }
    if (*c.switchPicture) {
        EXPECT_EQ(switchPicture, c.switchPicture);
        EXPECT_EQ(switchTextShown, c.switchTextShown);
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(shown, std::vector<int>{}) << "shown though the board has no such row";
    if (c.cmosKept) {
        EXPECT_TRUE(cmosKept);
    }
    EXPECT_EQ(machine.GetViolations().List(), std::vector<std::string>{});
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
}

std::string NotKept(const std::string& names) { return kNotKept + names + "."; }

const WispCase kCases[] = {
    // Applied on the chip, its BIOS record not kept: named as in effect until the next start.
    {"QB5136", Act::ApplyClock, 5, {NotKept("Base Clock")}, 0, "", "", false},
    {"QB5136", Act::ApplyItem2, 8, {NotKept("CPU PLL Voltage (V)")}, 0, "", "", false},
    // AMD boards: the settings page's switch, off, turns the mode on as the
    // switch page's does (items 278, 206 on "AMD7s", and their sets), with the
    // same restart question; the page stays and shows it on.
    {"QB5129", Act::SettingsSwitch, -1, {kRestartAsked, kNotRestarted}, IDD_OC_WISP_ENABLE_PAGE, kEnabled, "", false},
    {"QB5122_2", Act::SettingsSwitch, -1, {kRestartAsked, kNotRestarted}, IDD_OC_WISP_ENABLE_PAGE, kEnabled, "", false},
    // Item 39 := 1 reads as off on both pages, whichever page came first; the
    // restart question is asked as on the switch page.
    {"QB5136", Act::SettingsSwitch, -1, {kRestartAsked, kNotRestarted}, IDD_OC_WISP_DISABLE_PAGE, kDisabled, kDisabled, false},
    {"QB5136", Act::SwitchPageThenSwitch, -1, {kRestartAsked, kNotRestarted}, IDD_OC_WISP_DISABLE_PAGE, kDisabled, kDisabled, false},
    {"QB5136", Act::SwitchPageThenBack, -1, {kRestartAsked}, IDD_OC_WISP_ENABLE_PAGE, kDisabled, kDisabled, false},
    // With the board's button on there is no switch to use, and no text asking for it.
    {"QB5134+switch-on", Act::MenuEntry, -1, {}, IDD_OC_WISP_DISABLE_PAGE, "", kDisabled, true, false},
    // The rows by the board's own texts; the rows it has no text for are not shown.
    {"QB5129", Act::Look, -1, {}, 0, kDisabled, "", true, true,
     {{1023, "Base Clock"}, {1024, "CPU VCore"}, {1025, "CPU NB"}, {1026, "CPU PLL"}, {1027, "CPU DDR-PHY"},
      {1053, "DRAM Voltage"}, {1101, "DDR VREF / NB"}, {1038, "DRAM Vref"}, {1039, "NB Voltage"},
      {1063, "CPU FAN MIN"}, {1064, "SYS FAN1 MIN"}, {1065, "SYS FAN2 MIN"}},
     {1040, 1080, 1019, 1041, 1081, 1020, 1066, 1071, 1067, 1072},
     "oc-wisp-settings-page-QB5129.png"},
    {"QB5124", Act::Look, -1, {}, 0, kDisabled, "", true, true,
     {{1024, "CPU VCore"}, {1025, "CPU NB"}, {1053, "DRAM Voltage"}, {1064, "SYS FAN1 MIN"}},
     {1026, 1076, 1027, 1077, 1038, 1078, 1039, 1079, 1040, 1080, 1041, 1081, 1065, 1066, 1067}},
    {"QB5122", Act::Look, -1, {}, 0, kDisabled, "", true, true,
     {{1023, "Base Clock"}, {1024, "CPU VCore"}, {1053, "DRAM Voltage"}, {1101, "DDR VREF / NB"}, {1039, "NB Voltage"}},
     {1025, 1075, 1026, 1076, 1027, 1077, 1038, 1078, 1040, 1080, 1041, 1081, 1066, 1071, 1067, 1072}},
    // An AMD board's BIOS records no DRAM timing items: no such rows, nor their
    // caption and check, nor the DDR VREF caption without its rows.
    {"QB5122_2", Act::Look, -1, {}, 0, kDisabled, "", true, true,
     {{1023, "Base Clock"}, {1024, "CPU VCore"}, {1025, "CPU NB"}, {1026, "NB Voltage"}, {1027, "SB Voltatge"}},
     {1156, 1157, 1158, 1159, 1160, 1176, 1177, 1178, 1179, 1180, 1187, 1700, 1710, 1044, 1120, 1101},
     "oc-wisp-settings-page-QB5122_2.png"},
    {"QB5134", Act::Look, -1, {}, 0, kEnabled, "", true, true,
     {{1024, "CPU VCore"}, {1025, "QPI"}, {1026, "CPU PLL"}, {1027, "IOH Voltage"}, {1038, "DDR VREF CA_A"},
      {1039, "DDR VREF CA_B"}, {1040, "DDR VREF CA_C"}},
     {1041, 1081, 1020}},
};

class WispPagesOnMachines : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WispPagesOnMachines, TellWhatTheBoardHolds) { RunCase(kCases[GetParam()]); }

INSTANTIATE_TEST_SUITE_P(Cases, WispPagesOnMachines, ::testing::Range<std::size_t>(0, std::size(kCases)));

}  // namespace
