// The whole program on a simulated QB5136, started the way main starts it (the
// machine's instance lock, then the machine): each ending signal takes the
// orderly path, the end's saves all land while the lock is still held, and a
// save that fails is told once.
#include <gtest/gtest.h>

#include <QTest>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "app/PageIds.h"
#include "app/SignalExit.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/StackedDialog.h"
#include "machine/MachineSelection.h"
#include "pages/info/CpuDlg.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "platform/process/AtomicFile.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/Ui.h"
#include "sim/Machine.h"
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

// Power Saving › Basic › "Max Power Saving".
bool ChooseMaxPowerSaving(CTunewrightDlg& window)
{
    if (!window.MenuButton(IDC_MENU_LW_BASIC)->isVisibleTo(&window)) {
        QTest::mouseClick(window.MenuButton(IDC_MENU_LEAFWATT), Qt::LeftButton);
        SettleGuiTurns();
    }
    QTest::mouseClick(window.MenuButton(IDC_MENU_LW_BASIC), Qt::LeftButton);
    SettleGuiTurns();
    auto* page = window.ActivePage() ? dynamic_cast<CHWMointorDlg*>(window.ActivePage()->GetPage()) : nullptr;
    if (!page) return false;
    const auto click = [page](int mode) { QTest::mouseClick(page->Modes().Button(mode), Qt::LeftButton); };
    // A mode chosen before the power-saving page has read the board waits for it.
    click(2);
    if (!QTest::qWaitFor([] { return g_pBoard->GetPowerSavingMode() == 2; }, 10000)) return false;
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
        home.Write("LWMode.conf", "0\r\n");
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
        EXPECT_EQ(home.Read("LWMode.conf"), "2\r\n");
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
