#include "app/TunewrightApp.h"

#include <QCoreApplication>

#include "app/BoardHooks.h"
#include "app/BoardRegistry.h"
#include "app/TunewrightDlg.h"
#include "hw/HardwareIo.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/Ui.h"

CTunewrightApp* theApp = nullptr;

CTunewrightApp::CTunewrightApp() : CTunewrightApp(Services{}) {}

CTunewrightApp::CTunewrightApp(Services services) : m_services(std::move(services))
{
    SetHardwareBusy(false);
    theApp = this;
}

CTunewrightApp::~CTunewrightApp()
{
    // The check's body uses this object: it must be over before any member goes.
    Wait();
    if (theApp == this) theApp = nullptr;
}

int CTunewrightApp::Execute()
{
    // The online version check runs here once it is part of the build; until
    // then the thread ends at once. It never touches the board, the driver
    // client or the hardware-busy flag.
    return 0;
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

void CTunewrightApp::RequestExit()
{
    m_bExitRequested = true;
    if (m_pMainWnd) m_pMainWnd->PostExit();
}

bool CTunewrightApp::InitInstance()
{
    Resume();

    // One running program: a lock file in place of the named mutex.
    m_pInstance = m_services.lockPath.empty()
                      ? std::make_unique<platform::process::SingleInstance>("Tunewright")
                      : std::make_unique<platform::process::SingleInstance>("Tunewright", m_services.lockPath);
    switch (m_pInstance->GetResult()) {
    case platform::process::SingleInstance::Result::AlreadyRunning:
        platform::ui::MessageBox(kAlreadyRunningText);
        return false;
    case platform::process::SingleInstance::Result::CannotCreate:
        platform::ui::MessageBox(kMutexFailedText);
        return false;
    case platform::process::SingleInstance::Result::First:
        break;
    }

    // The boards' wait cursor and debug lines go to the user interface.
    InstallBoardHooks();
    if (!CreateMainboard()) {
        RemoveBoardHooks();
        return false;
    }

    {
        auto dialog = std::make_unique<CTunewrightDlg>();
        m_pMainWnd = dialog.get();
        if (m_services.onMainWindowShown) dialog->SetOnShown([this] { m_services.onMainWindowShown(*m_pMainWnd); });
        // A signal that came during start-up ends the run the ordinary way.
        if (m_bExitRequested) dialog->PostExit();
        dialog->DoModal();
        m_pMainWnd = nullptr;
        // The window and what is left of it go before the board they may refer to.
        dialog.reset();
    }

    // Every worker has ended with the window; now the board, then the driver client.
    frame::WorkerRegistry::Instance().StopAll();
    RemoveBoardHooks();
    Release();
    return false;
}
