#pragma once

#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/Mainboard.h"
#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"
#include "frame/Workers.h"
#include "pages/power/PowerPageParts.h"

// The picture tables of the LED page, for the whole process: the five lamp
// colours, the slot pictures and the digits 0 to 8. Written on the GUI thread
// while the page initialises, read there afterwards.
extern std::array<power_page::Bitmap, 5> g_hLedBitmaps;
extern std::array<power_page::Bitmap, 6> g_hSlotBitmaps;
extern std::array<power_page::Bitmap, 9> g_hDigitBitmaps;
extern power_page::Bitmap g_hWispEnableBitmap;
extern power_page::Bitmap g_hWispDisableBitmap;
// Set by the stop operation: no worker of the page starts any more.
extern std::atomic<bool> g_bStopLedThreads;

// What a worker's display routines decided, carried to the GUI thread:
// pictures (control, table entry) and switch checks.
struct LedView {
    std::vector<std::pair<int, int>> lamps;   // control, g_hLedBitmaps entry
    std::vector<std::pair<int, int>> slotPictures;  // control, g_hSlotBitmaps entry
    std::vector<std::pair<int, int>> digits;  // control, g_hDigitBitmaps entry
    std::vector<std::pair<int, bool>> checks; // switch, checked
    std::vector<int> enable;                  // controls enabled
    // Switches whose writes did not land, and whether their outcome is
    // unknown (a request in the driver's hands when it was lost).
    std::vector<std::pair<int, bool>> failed;
    // Switches as the board is known to hold them after a write: the new
    // position where the write landed, the one before the click where it did
    // not. Drawn where the readings above were not read.
    std::vector<std::pair<int, bool>> held;
    std::optional<bool> wispOff;              // the one-button switch read off (the watch's reading)
    bool read = true;                         // the readings above were read (drawn only then)
};

// The LED page (template 133): a drawing of the board with its LED groups,
// a switch for each group and for all of them, lamps that follow the board,
// chip markers that lead to the MOSFET page, and Save/Load of the switches.
// Every switch change reaches the board in a worker of its own; a refresh
// every second and a CPU phase poll every 300 ms keep the lamps current.
class CMainBoardLEDDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 133;
    static constexpr int IDT_LED_WISP_WATCH = 1;
    static constexpr int IDT_LED_POLL = 5;
    static constexpr int kWatchMs = 1000;
    static constexpr int kPollMs = 300;

    // The workers, one slot each.
    enum Worker { kRefresh, kAll, kCpu, kVtt, kDdr, kSlot, kPch, kHd, kPoll, kShow, kWorkerCount };

    explicit CMainBoardLEDDlg(QWidget* parent = nullptr);
    ~CMainBoardLEDDlg() override;

    // The stop operation of the exit path: no worker of the page starts any
    // more, and it returns when every worker of the page has ended.
    static void SuspendWorkerThreads();
    // The periods of the one-button watch and the CPU phase poll (tests shorten them).
    static void SetTimerPeriods(int watchMs, int pollMs)
    {
        s_watchMs = watchMs;
        s_pollMs = pollMs;
    }

    // Switch handlers (they start the switch's worker).
    void OnAllLed();
    void OnCpuPhaseLed();
    void OnVttPhaseLed();
    void OnDdrPhaseLed();
    void OnPchPhaseLed();
    void OnSlotLed();
    void OnHdLed();
    // Picture buttons: invert the switch, then start its worker.
    void OnCpuPhaseButton();
    void OnVttPhaseButton();
    void OnDdrPhaseButton();
    void OnPchPhaseButton();
    void OnSlotButton();
    void OnQuickpadSwitch();
    void OnAudioCardCheck();
    void OnChipCheck(int k);
    void OnShowChip(int k);
    void OnLedRefresh();
    // Every show: the switches and lamps as the chips hold them.
    void OnSetActive() override;
    void SaveLedFile();
    void LoadLedFile();
    void OnTimer(int id);

    // Set-up steps.
    void InitSkins();
    void BuildPictureLists();
    void ArrangeSwitches();
    void ArrangeBoardPictures();
    bool SetPictureFile(int control, const QString& file);

    // The check of a switch as the page holds it (any thread).
    bool Check(int id) const;
    // Sets a switch's check and its button (GUI thread).
    void SetCheck(int id, bool checked);

    // For tests and pictures.
    CxSkinButton* Button(int id) const { return Item<CxSkinButton>(id); }
    CLabel* Label(int id) const { return Item<CLabel>(id); }
    power_page::CPicture* Picture(int id) const { return Item<power_page::CPicture>(id); }
    bool WorkerRunning(Worker worker) const { return m_workers[worker]->Running(); }
    bool AnyWorkerRunning() const;
    unsigned StartCount(Worker worker) const { return m_starts[worker].load(); }
    bool WispWatchArmed() const { return m_bWispWatchArmed; }
    // Stops the two timers for good (tests drive OnTimer themselves).
    void StopTimers();
    const std::vector<QString>& LedFiles() const { return m_vecLedFiles; }
    const std::vector<QString>& DigitFiles() const { return m_vecDigitFiles; }
    const std::vector<QString>& SlotFiles() const { return m_vecSlotFiles; }
    const std::vector<QString>& PortFiles() const { return m_vecPortFiles; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    void CreateControls();
    void SetBackground();
    void LoadBitmapTables();
    void StartTimers();
    void ClearChipChecks();
    // Inverts switch id's check, then calls its starter.
    void InvertAndStart(int id, void (CMainBoardLEDDlg::*start)());
    // Starts the worker's steps unless it runs or the page is stopped; the
    // worker takes the hardware-busy flag (looking again after waitMs) for them.
    void StartWorker(Worker worker, std::uint32_t waitMs, std::function<void(LedView&)> steps);
    // A switch's worker: the group's set operation from the switch, then its
    // display. The switch has just been turned from the position it showed.
    void StartSwitchWorker(Worker worker, void (Mainboard::*set)(bool), int id, void (CMainBoardLEDDlg::*show)(LedView&));
    // After a write that did not land: every switch as the chips hold them,
    // read while the driver serves (drawn only when read); otherwise nothing
    // is read and the switches show what the board is known to hold.
    void ReadBackAfterFailedWrite(LedView& view);
    // The Quickpad switch inverted on the board; it showed before.
    void SwitchQuickpad(bool before);
    // The one-button watch on what the refresh read of the switch.
    void WatchWisp(bool off);
    // The view's readings (when read), the controls it enables, and the
    // switches not written named.
    void ApplyView(const LedView& view);
    void DrawView(const LedView& view);

    // Worker steps (under the hardware-busy flag).
    void AllLedSteps(LedView& view, bool allBefore);
    void HdLedSteps(LedView& view, bool hdBefore);
    void RefreshSteps(LedView& view);
    void ShowSteps(LedView& view);

    // Display routines.
    void ShowCpuPhaseState(LedView& view);
    void ShowCpuPhaseLamps(LedView& view, int lamps, int lit, int style);
    // A rail's two lamps: one lit by the LED alone, one also by the phase mode.
    struct Rail {
        int (Mainboard::*led)();
        int (Mainboard::*mode)();
        int modeLamp;
        int fixedLamp;
        int sw;
        bool modeOneOnly;  // the mode lamp lights for mode 1 only (else for any non-zero mode)
    };
    void ShowRailState(LedView& view, const Rail& rail);
    void ShowDdrPhaseState(LedView& view);
    void ShowVttPhaseState(LedView& view);
    void ShowPchPhaseState(LedView& view);
    void ShowSlotState(LedView& view);
    void ShowHdState(LedView& view);
    void ShowQuickpadState(LedView& view);

    std::vector<QString> m_vecLedFiles;
    std::vector<QString> m_vecDigitFiles;
    std::vector<QString> m_vecSlotFiles;
    std::vector<QString> m_vecPortFiles;
    bool m_bWispWatchArmed = false;

    std::map<int, std::atomic<bool>> m_checks;
    std::array<std::unique_ptr<frame::WorkerThread>, kWorkerCount> m_workers;
    std::array<std::atomic<unsigned>, kWorkerCount> m_starts{};
    bool m_bTimers = true;
    static std::atomic<int> s_watchMs;
    static std::atomic<int> s_pollMs;
    QTimer m_watchTimer;
    QTimer m_pollTimer;
};
