#include "app/TunewrightApp.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>
#include <utility>

#include "app/BoardDebugSink.h"
#include "app/BoardRegistry.h"
#include "app/ModeFiles.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/AppState.h"
#include "frame/ReadBack.h"
#include "hw/HardwareIo.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/GuiHandOver.h"
#include "platform/ui/Sound.h"
#include "platform/ui/Ui.h"

CTunewrightApp* theApp = nullptr;

namespace {

// How often a lost driver's box looks whether the windows it waits for have closed.
constexpr int kLossWaitsForBoxMs = 20;

// A start-up that ends before the main window: the text goes to standard error
// too, for a program started from a terminal.
void ReportRefusal(const std::string& text)
{
    std::cerr << "tunewright: " << text << '\n';
    platform::ui::MessageBox(text);
}

// A failed save the program made by itself, from whichever thread made it: the
// box waits for no one, and shows only while the main window is up.
void ShowUnsavedOwnFile(const std::string& text)
{
    platform::ui::PostToGui(QCoreApplication::instance(), [text] {
        if (theApp && theApp->MainWindow()) platform::ui::MessageBox(text, platform::ui::kIconError);
    });
}

}  // namespace

CTunewrightApp::CTunewrightApp(Services services) : m_services(std::move(services))
{
    SetHardwareBusy(false);
    theApp = this;
    frame::RegisterApp(this, &m_nPendingBaseClock);
}

CTunewrightApp::~CTunewrightApp()
{
    // The check's body uses this object: it must be over before any member goes.
    EndVersionCheck();
    HoldModeFiles(false);
    frame::UnregisterApp(this);
    if (theApp == this) theApp = nullptr;
}

int CTunewrightApp::Execute()
{
    // The check never delays the main window: it begins once the window is up.
    // It never touches the board, the driver client or the hardware-busy flag.
    if (!WaitForGo()) return 0;
    update::CheckServices services = update::DefaultCheckServices();
    services.cancelled = [this] { return StopRequested(); };
    // After the updater has started, the program ends the ordinary way.
    services.exit = [this] { platform::ui::RunOnGuiThread([this] { RequestExit(); }); };
    if (m_services.versionCheck) m_services.versionCheck(services);
    return update::RunVersionCheck(services);
}

void CTunewrightApp::EndVersionCheck()
{
    // A question the check is waiting to ask on this thread gives up (No).
    platform::ui::GuiWait waiting;
    RequestStop();
    Wait();
}

bool CTunewrightApp::CreateMainboard()
{
    if (m_services.createMainboard) return m_services.createMainboard(*this);
    board::FactoryServices services;
    services.closeWindow = [](const char* title) { CTunewrightDlg::CloseWindowTitled(title); };
    services.showMessage = [](const std::string& text) { platform::ui::MessageBox(text); };
    const auto boards = m_services.boards.empty() ? BuiltBoardClasses() : m_services.boards;
    return board::CreateMainboard(*this, boards, services);
}

void TellDriverLost(const std::string& text)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        platform::ui::PostToGui(application, [text] {
            if (theApp) theApp->OnDriverLost(text);
        });
}

void CTunewrightApp::OnDriverLost(const std::string& text)
{
    if (std::exchange(m_bDriverLost, true)) return;
    m_exitStatus = 1;
    // The modes as they are now were the chips' last; the files keep them.
    // Before the window the board has not taken the files' modes: they stay.
    if (m_pMainWnd && g_pBoard) {
        SaveModeFile(kLWModeFile, g_pBoard->GetPowerSavingMode());
        SaveModeFile(kOCModeFile, g_pBoard->GetOCMode());
    }
    HoldModeFiles(true);
    // A write a page took before the loss and had not begun is named as not
    // written, before the loss is told.
    if (m_pMainWnd) m_pMainWnd->TellPagesDriverLost();
    TellDriverLostOnce(text);
}

void CTunewrightApp::TellDriverLostOnce(const std::string& text)
{
    // OK on this box ends the run: standing over another window (a box, a
    // file dialog, the about box), it would end the run before that one is
    // read or done with. It waits until the user has closed every one, and
    // until every page's write action under way has told what it did not write.
    if (platform::ui::WindowOpenOverMainWindow() || frame::WriteOutcomeAwaited()) {
        // Told by this run only: a look still due when it has ended goes with it.
        QTimer::singleShot(kLossWaitsForBoxMs, QCoreApplication::instance(), [run = std::weak_ptr<const int>(m_run), text] {
            if (!run.expired() && theApp) theApp->TellDriverLostOnce(text);
        });
        return;
    }
    // The run has ended meanwhile (a signal closed the box and took the exit path).
    if (m_bMainWindowOpened && !m_pMainWnd) return;
    platform::ui::MessageBox(text, platform::ui::kIconWarning);
    RequestExit();
}

int CTunewrightApp::ExitStatus() const
{
    return m_exitStatus != 0 || platform::driver::DriverLost() ? 1 : 0;
}

void CTunewrightApp::RequestExit()
{
    m_bExitRequested = true;
    if (m_pMainWnd) m_pMainWnd->PostExit();
}

bool CTunewrightApp::InitInstance()
{
    Resume();

    // One running program per set of chips: a lock file in place of the named
    // mutex, taken here or by the driver's helper. A simulated machine that
    // keeps no state (its folder refused, or no home) shares its chips with no
    // one and runs without one.
    using platform::process::SingleInstance;
    SingleInstance::Result result = SingleInstance::Result::First;
    std::string where;
    if (m_services.driverLock) {
        result = m_services.driverLock(where);
    } else if (m_services.instance) {
        result = m_services.instance->GetResult();
        where = m_services.instance->Reason();
    } else if (!m_services.lockPath.empty()) {
        m_pInstance = std::make_unique<SingleInstance>(m_services.lockPath);
        result = m_pInstance->GetResult();
        where = m_pInstance->Reason();
    }
    switch (result) {
    case SingleInstance::Result::AlreadyRunning:
        ReportRefusal(kAlreadyRunningText);
        return false;
    case SingleInstance::Result::CannotCreate:
        m_exitStatus = 1;
        ReportRefusal(std::string(kMutexFailedText) + "\n" + where);
        return false;
    case SingleInstance::Result::First:
        break;
    }

    // The boards' debug lines go to the program's log.
    InstallBoardDebugSink();
    if (!CreateMainboard()) {
        RemoveBoardDebugSink();
        return false;
    }

    {
        auto dialog = std::make_unique<CTunewrightDlg>();
        m_pMainWnd = dialog.get();
        m_bMainWindowOpened = true;
        // Message boxes that keep nothing in sight stand centred on it.
        const platform::ui::MainWindowScope mainWindow(dialog.get());
        dialog->SetOnShown([this] {
            // From now on a save the program makes by itself that fails is
            // shown too (those told before included), once per file.
            platform::process::SetOwnSaveNotice(&ShowUnsavedOwnFile);
            if (m_services.onMainWindowShown) m_services.onMainWindowShown(*m_pMainWnd);
            Go();
        });
        // A signal that came during start-up ends the run the ordinary way.
        if (m_bExitRequested) dialog->PostExit();
        dialog->DoModal();
        platform::process::SetOwnSaveNotice(nullptr);
        m_pMainWnd = nullptr;
        // The window and what is left of it go before the board they may refer to.
        dialog.reset();
    }
    EndVersionCheck();

    // Every worker has ended with the window; now the board, then the driver client.
    frame::WorkerRegistry::Instance().StopAll();
    // No alarm can start any more: the sound objects go while the application lives.
    platform::ui::ReleaseSound();
    RemoveBoardDebugSink();
    Release();
    return false;
}
