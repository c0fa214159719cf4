#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/VersionThread.h"
#include "board/BoardFactory.h"
#include "frame/Workers.h"
#include "platform/process/SingleInstance.h"
#include "update/VersionCheck.h"

class CTunewrightDlg;

// The application object: lives for the whole run, owns the driver client and
// the board and holds the system information (BoardHolder: m_SystemInfo,
// m_pHardwareIo, m_pBoard; g_pBoard names the board) and the hardware-busy
// flag, runs the single-instance check, has the board built, runs the main
// window modally and tears everything down in order. It is also the version
// check's thread.
class CTunewrightApp : public board::BoardHolder, public VersionApplication::Thread {
public:
    // What start-up uses of its surroundings; tests replace parts of it.
    struct Services {
        // The single-instance lock of the machine's chips, taken before the
        // machine's kept state was read and held until its last save is done
        // (machine::HoldMachine); start-up tells when it is not this instance's.
        const platform::process::SingleInstance* instance = nullptr;
        // Without one (and without driverLock), start-up takes the lock on
        // this file itself (a board built here keeps no machine state).
        std::string lockPath;
        // Set where the driver's helper takes that lock (the real hardware):
        // starts it and says whether it got the lock (detail: where and why
        // not). The program then never opens the lock itself.
        std::function<platform::process::SingleInstance::Result(std::string& detail)> driverLock;
        // The board classes the factory can build (empty: every class of this build).
        std::span<const board::BoardRegistration> boards;
        // Builds the board in place of the factory on the machine's baseboard texts.
        std::function<bool(CTunewrightApp&)> createMainboard;
        // Called once the main window has been shown (start-up measurement, tests).
        std::function<void(CTunewrightDlg&)> onMainWindowShown;
        // Adjusts the version check's services before it runs (tests).
        std::function<void(update::CheckServices&)> versionCheck;
    };

    explicit CTunewrightApp(Services services);
    ~CTunewrightApp() override;

    // The start-up sequence; always false (the program ends when it returns).
    bool InitInstance();
    // The board factory; false when the board is not supported.
    bool CreateMainboard();
    // The version-check thread body: the check, once the main window is up.
    int Execute() override;

    // The hardware-busy flag (process-wide; see frame::HardwareBusy).
    static bool IsHardwareBusy() { return frame::HardwareBusy().IsBusy(); }
    static void SetHardwareBusy(bool busy) { frame::HardwareBusy().Set(busy); }
    // Workers claim it through frame::HardwareBusy(); the GUI thread takes its
    // turns through frame::RunInGuiTurn, never waiting for it.

    // Ends the run through the exit button's path (SIGHUP, SIGINT, SIGTERM). Safe to call
    // before the main window exists: it then ends at once after start-up.
    void RequestExit();
    // Whether start-up has got as far as the main window (it stays true after
    // the window has gone): from then on a signal takes the exit path.
    bool MainWindowOpened() const { return m_bMainWindowOpened; }

    CTunewrightDlg* MainWindow() const { return m_pMainWnd; }

    // The driver has stopped serving (GUI thread; TellDriverLost brings it
    // here): a lost machine. The mode files keep the modes that were in effect
    // then, whatever is chosen later; text is told once; then the run ends the
    // orderly way, with status 1. A message box open then (what a page could
    // not write, say) is read first: the loss is told once it is closed, never
    // over it.
    void OnDriverLost(const std::string& text);
    // The program's exit status: 0, or 1 for a run that could not go on (a
    // lock that cannot be made, a lost driver, also one lost too late in a
    // start-up that ended before it could be told).
    int ExitStatus() const;

    // Base clock chosen on an over-clocking page and not yet applied: written on
    // the GUI thread, read by the pages' apply workers.
    std::atomic<int> m_nPendingBaseClock{0};

private:
    // Stops the version check and waits for it (it ends within moments).
    void EndVersionCheck();
    // Tells the lost driver's text, then ends the run; while a window is open
    // over the main window (a box, a file dialog, the about box), once every
    // one has been closed.
    void TellDriverLostOnce(const std::string& text);

    Services m_services;
    std::unique_ptr<platform::process::SingleInstance> m_pInstance;
    CTunewrightDlg* m_pMainWnd = nullptr;
    bool m_bExitRequested = false;
    bool m_bMainWindowOpened = false;
    bool m_bDriverLost = false;
    // Lives as long as this run (what is due to it later looks here first).
    std::shared_ptr<const int> m_run = std::make_shared<const int>(0);
    int m_exitStatus = 0;
};

// The one application object while it lives.
extern CTunewrightApp* theApp;

// Hands a lost driver's text to the application object on the GUI thread
// (from any thread: the request that found it may hold the hardware lock).
void TellDriverLost(const std::string& text);

// The texts start-up shows.
inline constexpr const char* kAlreadyRunningText = "Tunewright already running.";
inline constexpr const char* kMutexFailedText = "Tunewright mutex can not be created.";
