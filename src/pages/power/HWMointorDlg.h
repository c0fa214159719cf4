#pragma once

#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "frame/StackedDialog.h"
#include "frame/Workers.h"
#include "pages/power/LWPageKit.h"

// Set by CHWMointorDlg::StopMonitorThread and never cleared: the monitor
// worker starts no further pass.
extern std::atomic<bool> g_bStopMonitor;

// The hardware monitor (template 136): voltages, item readings, phases,
// temperatures, fans with the CPU-fan alarm, the power-saving figures and the
// three mode buttons. A worker reads the board every two seconds from
// start-up on, whether or not the page is shown.
class CHWMointorDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 136;
    static constexpr int IDT_LW_MODE_POLL = 2;
    static constexpr int kModePollMs = 500;
    static constexpr std::uint32_t kPassPauseMs = 2000;
    static constexpr std::uint32_t kBusyWaitMs = 100;
    static constexpr const char* kAlarmSound = "SOUND.wav";

    explicit CHWMointorDlg(QWidget* parent = nullptr);
    ~CHWMointorDlg() override;

    // The exit sequence's stop operation: the pass under way finishes (it
    // releases the hardware-busy flag), then the worker ends.
    static void StopMonitorThread();
    // The page's mode buttons show the board's mode (a mode whose writes did not land is not it).
    static void ShowBoardMode();
    // The pause between passes (tests shorten it).
    static void SetPassPause(std::uint32_t ms) { s_passPauseMs = ms; }

    // What one pass read from the board.
    struct Reading {
        std::array<int, 3> temperatures{};  // CPU, system, NB, °C
        std::array<int, 5> fanSpeeds{};     // CPU fan, system fans 1-4, rpm
        std::array<int, 5> fanLimits{};
        float vcore = 0, v3v3 = 0, v5 = 0, v12 = 0;
        std::array<std::string, 4> items;   // item 1-4 readings
        double totalSaving = 0, savedWatts = 0, totalConsumption = 0;
        std::string savingText;
        std::array<std::string, 4> phases;  // CPU, DDR, PCH, VTT
        bool modesAvailable = true;
    };
    // How a pass shows it: colours of the five fan values (none: unchanged).
    struct FanColors {
        std::array<std::optional<COLORREF>, 5> colors;
        bool cpuAlarm = false;
    };
    // The fan rule: the CPU fan is always watched; a system fan from the first
    // time it has been seen turning (present becomes true then, its colour
    // stays as it was in that pass). A speed equal to its limit is no alarm.
    static FanColors JudgeFans(const Reading& reading, std::array<bool, 4>& present);
    // "%d °C / %d °F", the Fahrenheit figure in integers truncated toward zero.
    static std::string TemperatureText(int celsius);

    CLabel* Label(int id) const { return m_labels.Get(id); }
    lw_page::ModeButtons& Modes() { return m_modes; }
    // Whether this board's page shows the power-saving mode buttons.
    bool OffersModes() const { return !m_modes.Button(0)->isHidden(); }
    bool ModeTimerActive() const { return m_modeTimer.isActive(); }
    unsigned Passes() const { return m_passes.load(); }
    bool WorkerRunning() const { return m_worker.Running(); }
    const std::array<bool, 4>& FanPresent() const { return m_bFanPresent; }

    void OnModeDefault() { OnModeButton(0); }
    void OnModeOptimize() { OnModeButton(1); }
    void OnModeMax() { OnModeButton(2); }
    void UpdateModeButtons();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    void InitMonitor();
    void LayoutForBoard();
    void LayoutFromTexts();
    void LayoutFixed();
    void MonitorThreadProc(frame::WorkerThread& worker);
    Reading ReadBoard();
    void ShowPass(const Reading& reading, const FanColors& colors);
    void CheckModeAvailability(bool available);
    void OnModeButton(int mode);
    void ShowRow(int caption, int value, bool show);
    void GreyFigures();

    lw_page::Labels m_labels;
    lw_page::ModeButtons m_modes;
    QWidget* m_phaseIcon = nullptr;  // 1315
    std::array<bool, 4> m_bFanPresent{};
    bool m_bSoundPlaying = false;  // worker thread only
    QTimer m_modeTimer;
    frame::WorkerThread m_worker{"CHWMointorDlg::MonitorThreadProc", frame::WorkerThread::Kind::Poll};
    std::atomic<unsigned> m_passes{0};
    static std::atomic<std::uint32_t> s_passPauseMs;
};
