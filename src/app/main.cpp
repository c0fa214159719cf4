// Tunewright: picks the machine (simulated board or real hardware), then runs
// the application object's start-up, main window and shut-down.
#include <iostream>

#include "app/FolderNotice.h"
#include "app/GuardedApplication.h"
#include "app/MachineLog.h"
#include "app/SignalExit.h"
#include "app/TunewrightApp.h"
#include "app/UnknownMachine.h"
#include "app/WaitCursorHooks.h"
#include "machine/MachineSelection.h"
#include "platform/ui/Ui.h"

namespace {

// Fatal start-up messages on real hardware (driver, chips): shown, then the
// program ends with a non-zero status.
void ShowFatal(const std::string& text)
{
    if (QCoreApplication::instance()) platform::ui::MessageBox(text);
    else std::cerr << "tunewright: " << text << '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    // The machine's instance lock first, then its kept state; the lock goes
    // last, after the machine's last save.
    const auto machine = machine::HoldMachineFromEnvironment(error, &ShowFatal);
    GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunewright"));
    // SIGHUP, SIGINT and SIGTERM end the program whatever start-up shows: at once while
    // start-up has nothing to put in order (its message boxes), through the
    // exit path from the main window on.
    const SignalExit onSignal(&EndTheRun);
    if (!machine) return ReportUnknownMachine(error);
    // A folder of the program's that the folder rule refuses is named once, here;
    // the run goes on without it.
    machine::MachineSelection* selection = machine->Selection();
    TellFolders({platform::process::ChooseUserDataFolder(),
                 selection ? selection->StateFolderChoice() : platform::process::FolderChoice{},
                 platform::process::ChooseCacheFolder()});
    const MachineViolationLog violationLog(selection ? selection->SimulatedMachine() : nullptr);
    InstallWaitCursorHooks();
    CTunewrightApp::Services services;
    services.instance = machine->Instance();
    if (selection && selection->LockHeldByDriver())
        services.driverLock = [selection](std::string& detail) { return selection->TakeDriverLock(detail); };
    // A driver that stops serving is told once, then the run ends with status 1.
    if (selection) selection->OnDriverLost(&TellDriverLost);
    CTunewrightApp app(services);
    app.InitInstance();
    return app.ExitStatus();
}
