// The whole program on a simulated QB5136, started the way main starts it (the
// machine's instance lock, then the machine): each ending signal takes the
// orderly path, the end's saves all land while the lock is still held, and a
// save that fails is told once.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/PageIds.h"
#include "app/SignalExit.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/StackedDialog.h"
#include "machine/MachineSelection.h"
#include "pages/info/CpuDlg.h"
#include "pages/overclock/TierdeckPage.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "frame/Statics.h"
#include "platform/driver/linux/HelperDriverHost.h"
#include "platform/process/AtomicFile.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/Sound.h"
#include "platform/ui/Ui.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "support/GuiTurns.h"
#include "support/TempFolder.h"

namespace {

using platform::process::SingleInstance;

// The file a descriptor of a save names, without the temporary suffix.
std::string SavedFile(int fd)
{
    std::error_code error;
    std::string name = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).filename().string();
    if (const auto at = name.find(".tmp-"); at != std::string::npos) name.resize(at);
    return name;
}

// Power Saving › Basic: the monitor page.
CHWMointorDlg* OpenMonitor(CTunewrightDlg& window)
{
    if (!window.MenuButton(IDC_MENU_LW_BASIC)->isVisibleTo(&window)) {
        QTest::mouseClick(window.MenuButton(IDC_MENU_LEAFWATT), Qt::LeftButton);
        SettleGuiTurns();
    }
    QTest::mouseClick(window.MenuButton(IDC_MENU_LW_BASIC), Qt::LeftButton);
    SettleGuiTurns();
    return window.ActivePage() ? dynamic_cast<CHWMointorDlg*>(window.ActivePage()->GetPage()) : nullptr;
}

// The texts of a page's labels, in the order the page made them.
std::vector<std::string> LabelTexts(const QWidget& page)
{
    std::vector<std::string> texts;
    for (const CLabel* label : page.findChildren<CLabel*>()) texts.push_back(label->text().toStdString());
    return texts;
}

// Power Saving › Basic › "Max Power Saving".
bool ChooseMaxPowerSaving(CTunewrightDlg& window)
{
    CHWMointorDlg* page = OpenMonitor(window);
    if (!page) return false;
    const auto click = [page](int mode) { QTest::mouseClick(page->Modes().Button(mode), Qt::LeftButton); };
    // A mode chosen before the power-saving page has read the board waits for it.
    click(2);
    if (!QTest::qWaitFor([] { return g_pBoard->GetPowerSavingMode() == 2; }, 30000)) return false;
    // Two changes of the chips within a second: the last is saved when the program ends.
    click(0);
    click(2);
    SettleGuiTurns();
    return page->Modes().CheckedMode() == 2 && g_pBoard->GetPowerSavingMode() == 2;
}

}  // namespace

TEST(OrderlyEnd, HangUpTerminateAndInterruptSaveTheModesAndTheChipsBeforeTheLockGoes)
{
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        // The pages' stop flags are the process's: each run here starts as a new program.
        g_bStopLWThreads = false;
        g_bStopMonitor = false;
        g_bPauseCpuRefresh = false;
        TempFolder home(true);
        const std::string machineFolder = MachineFolder("QB5136");
        home.Write(machineFolder + "LWMode.conf", "0\r\n");
        platform::ui::ScriptedHost host;
        platform::ui::ScopedHost hostScope(host);
        const machine::SelectionRequest request{"QB5136", ""};

        // Every save of these files, and whether a second instance starting
        // at that moment would have got the lock.
        std::map<std::string, int> saves;
        std::map<std::string, int> lockFree;
        platform::process::FileCalls calls;
        calls.write = [&](int fd, const void* data, std::size_t size) {
            const std::string name = SavedFile(fd);
            if (name == "LWMode.conf" || name == "OCMode.conf" || name == sim::Machine::kChipStateFile) {
                ++saves[name];
                const SingleInstance second(machine::InstanceLockPath(request));
                if (second.GetResult() != SingleInstance::Result::AlreadyRunning) ++lockFree[name];
            }
            return ::write(fd, data, size);
        };
        bool chosen = false;
        {
            const platform::process::ScopedFileCalls scope(calls);
            std::string error;
            auto held = machine::HoldMachine(request, error);
            ASSERT_TRUE(held && held->Selection()) << error;
            CTunewrightApp::Services services;
            services.instance = held->Instance();
            services.onMainWindowShown = [&](CTunewrightDlg& window) {
                chosen = ChooseMaxPowerSaving(window);
                std::raise(signal);
            };
            {
                const SignalExit onSignal(&EndTheRun);
                CTunewrightApp app(services);
                EXPECT_FALSE(app.InitInstance());
            }
            held.reset();
        }
        EXPECT_TRUE(chosen);
        EXPECT_EQ(home.Read(machineFolder + "LWMode.conf"), "2\r\n");
        for (const char* file : {"LWMode.conf", "OCMode.conf", sim::Machine::kChipStateFile}) {
            EXPECT_GE(saves[file], 1) << file;
            EXPECT_EQ(lockFree[file], 0) << file << " saved after the lock went";
        }
        EXPECT_TRUE(host.Messages().empty());
    }
}

// The program's chips.bin cannot be saved (a folder in its place): the user is
// told once, in one box while the window is up, and once on standard error,
// for all the saves the run tries, its last one at the end included.
TEST(OrderlyEnd, AChipsFileThatCannotBeSavedIsToldOnceWhileTheWindowIsUp)
{
    g_bStopLWThreads = false;
    g_bStopMonitor = false;
    g_bPauseCpuRefresh = false;
    platform::process::ForgetToldSaves();
    TempFolder home(true);
    const std::string chips = home.File("machines/QB5136/chips.bin");
    std::filesystem::create_directories(chips);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost hostScope(host);
    const std::string told = "The file " + chips + " could not be saved: Is a directory.";
    int saves = 0;
    platform::process::FileCalls calls;
    calls.write = [&](int fd, const void* data, std::size_t size) {
        if (SavedFile(fd) == sim::Machine::kChipStateFile) ++saves;
        return ::write(fd, data, size);
    };
    bool chosen = false;
    bool shown = false;
    testing::internal::CaptureStderr();
    {
        const platform::process::ScopedFileCalls scope(calls);
        std::string error;
        auto held = machine::HoldMachine({"QB5136", ""}, error);
        ASSERT_TRUE(held && held->Selection()) << error;
        CTunewrightApp::Services services;
        services.instance = held->Instance();
        services.onMainWindowShown = [&](CTunewrightDlg& window) {
            chosen = ChooseMaxPowerSaving(window);
            shown = QTest::qWaitFor([&host] { return !host.Messages().empty(); }, 10000);
            window.SendCommand(IDC_BN_EXIT);
        };
        {
            CTunewrightApp app(services);
            EXPECT_FALSE(app.InitInstance());
        }
        held.reset();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(shown);
    EXPECT_GE(saves, 2) << "the last save at the end tried again";
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, told);
    EXPECT_EQ(host.Messages()[0].style & 0xF0, platform::ui::kIconError);
    std::size_t lines = 0;
    for (auto at = errors.find("could not be saved"); at != std::string::npos;
         at = errors.find("could not be saved", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << errors;
    EXPECT_NE(errors.find("tunewright: " + told + "\n"), std::string::npos) << errors;
}

// The driver's helper killed while the window runs (a simulated QB5136 served
// by the helper's test mode in its own process, as the real hardware is): the
// loss is told once; from then on no page draws a reading or opens, no fan
// that was not read sounds the alarm, and
// nothing chosen is saved (the mode files keep the modes in effect at the
// loss); then the run ends the orderly way, with status 1, by itself.
TEST(OrderlyEnd, ALostDriverIsToldOnceAndTheRunEndsWithStatusOne)
{
    g_bStopLWThreads = false;
    g_bStopMonitor = false;
    g_bPauseCpuRefresh = false;
    CHWMointorDlg::SetPassPause(50);
    TempFolder home(true);
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost hostScope(host);
    platform::ui::RecordingSoundPlayer sound;
    platform::ui::ScopedSoundPlayer soundScope(sound);
    // The machine's identity in this process, its chips in the helper's.
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual,
                                sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true});
    ASSERT_TRUE(sim::BuildProfile("QB5136", "", system.GetMachine()));
    // The window runs as on this computer's own hardware: the board's files
    // lie in its folder of the user folder.
    const std::string boardFolder = "boards/QB5136@" + system.GetMachine().Property("Win32_BaseBoard.Version") + "/";
    home.Write(boardFolder + "LWMode.conf", "0\r\n");
    home.Write(boardFolder + "OCMode.conf", "0\r\n");  // Cooling: Default, offered on every board, differs
    using platform::driver::linux_backend::HelperDriverHost;
    using platform::driver::linux_backend::HelperLaunch;
    HelperDriverHost helper(HelperLaunch{TUNEWRIGHT_DRIVER_HELPER, {"--simulate", "QB5136"}, true});
    ASSERT_TRUE(helper.Start()) << helper.LoadFailure();
    helper.SetLostHandler(&TellDriverLost);
    std::optional<platform::driver::ScopedDriverPlatform> served(std::in_place, helper.Platform());

    CTunewrightApp::Services services;
    services.lockPath = home.File("Tunewright.lock");
    CHWMointorDlg* monitor = nullptr;
    bool optimized = false;
    bool endedByTheTest = false;
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        monitor = OpenMonitor(window);
        if (!monitor) {
            window.SendCommand(IDC_BN_EXIT);
            return;
        }
        // "Optimize" lands on the chips; then the helper is killed.
        QTest::mouseClick(monitor->Modes().Button(1), Qt::LeftButton);
        optimized = QTest::qWaitFor([] { return g_pBoard->GetPowerSavingMode() == 1; }, 10000) &&
                    QTest::qWaitFor([&] { return monitor->Passes() >= 3; }, 10000);
        ::kill(helper.HelperPid(), SIGKILL);
        // A run that does not end by itself is ended here, failing the test.
        QTimer::singleShot(30000, &window, [&window, &endedByTheTest] {
            endedByTheTest = true;
            window.SendCommand(IDC_BN_EXIT);
        });
    };
    // While the loss is told, the monitor's worker reads nothing more (many
    // of its periods pass), and the user asks
    // for the over-clocking page, clicks "Max Power Saving" and a preset of
    // the over-clocking page (made at start) other than the one in effect.
    std::vector<std::string> atTheLoss;
    std::vector<std::string> afterIt;
    unsigned passesAfter = 0;
    bool alarmAfter = false;
    QWidget* shownAfter = nullptr;
    int presetAfter = -1;
    host.onMessage = [&](const platform::ui::ScriptedHost::Shown& shown) {
        if (!monitor || shown.text.find("The driver has stopped") == std::string::npos) return;
        atTheLoss = LabelTexts(*monitor);
        const unsigned passes = monitor->Passes();
        (void)QTest::qWaitFor([&] { return monitor->Passes() >= passes + 1; }, 20 * 50);
        passesAfter = monitor->Passes() - passes;
        afterIt = LabelTexts(*monitor);
        alarmAfter = sound.Starts() > 0;
        CTunewrightDlg& window = *theApp->MainWindow();
        MouseClickSettled(window.MenuButton(IDC_MENU_OVERCLOCKING));
        MouseClickSettled(window.MenuButton(IDC_MENU_OC_BASIC));
        shownAfter = window.ActivePage() ? window.ActivePage()->GetPage() : nullptr;
        QTest::mouseClick(monitor->Modes().Button(2), Qt::LeftButton);
        TStackedPageHelper* oc = window.FindPage(IDD_TIERDECK_PAGE);
        auto* ocPage = oc ? qobject_cast<CTierdeckPage*>(oc->GetPage()) : nullptr;
        if (ocPage)
            for (const CTierdeckPage::Preset& preset : CTierdeckPage::Presets())
                if (preset.mode != g_pBoard->GetOCMode() && ocPage->Button(preset.id)->isEnabled()) {
                    ocPage->Button(preset.id)->click();
                    presetAfter = g_pBoard->GetOCMode();
                    break;
                }
        SettleGuiTurns();
        QTest::qWait(200);
    };
    int status = -1;
    {
        CTunewrightApp app(services);
        EXPECT_FALSE(app.InitInstance());
        status = app.ExitStatus();
    }
    served.reset();
    helper.Stop();

    ASSERT_TRUE(optimized);
    EXPECT_FALSE(endedByTheTest) << "the run went on after the loss";
    EXPECT_EQ(status, 1);
    int told = 0;
    for (const auto& shown : host.Messages()) told += shown.text.find("The driver has stopped") != std::string::npos;
    EXPECT_EQ(told, 1);
    // No pass of the monitor, no reading drawn, no page opened after the loss.
    EXPECT_EQ(passesAfter, 0u);
    EXPECT_EQ(afterIt, atTheLoss);
    EXPECT_FALSE(alarmAfter) << "a CPU fan that was not read sounded the alarm";
    for (const std::string& text : atTheLoss) EXPECT_NE(text, "0.000 V");
    EXPECT_EQ(shownAfter, monitor);
    // The modes in effect at the loss, not the clicks after it.
    EXPECT_EQ(home.Read(boardFolder + "LWMode.conf"), "1\r\n");
    ASSERT_NE(presetAfter, -1) << "no other preset offered";
    EXPECT_EQ(presetAfter, 0) << "a preset clicked after the loss changed the board's mode";
    EXPECT_EQ(home.Read(boardFolder + "OCMode.conf"), "0\r\n");
}
