#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <optional>
#include <atomic>
#include <cstdint>
#include <string>

#include "frame/BitmapSlider.h"
#include "frame/StackedDialog.h"
#include "frame/Workers.h"
#include "pages/power/LWPageKit.h"

// Set by CLWDlg::SuspendWorkerThreads and never cleared: no power-saving
// worker starts a pass.
extern std::atomic<bool> g_bStopLWThreads;
// 1 while the phase sliders follow the board's phase modes; 0 once the user
// has moved a slider and not yet applied it.
extern std::atomic<bool> g_bLWFollowBoard;

// The power-saving page (template 139): the three power-saving modes, the
// phase modes of the CPU, DDR, PCH and VTT rails and the five fan levels, with
// live power figures and the energy totals, and the "*.lw" settings file.
class CLWDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 139;
    static constexpr int IDT_LW_REFRESH = 10;
    static constexpr int IDT_LW_MODE_SYNC = 2;
    static constexpr int kRefreshMs = 500;
    // While the page is not shown its figures are read less often (the energy
    // totals integrate over whatever time passes between readings).
    static constexpr int kHiddenRefreshMs = 2000;
    static constexpr int kModeSyncMs = 1000;
    static constexpr std::uint32_t kInitWaitMs = 100;
    static constexpr std::uint32_t kRefreshWaitMs = 10;

    // Sliders: the four phase rails, then the five fans.
    static constexpr std::array<int, 9> kSliders = {1520, 1521, 1522, 1523, 1524, 1525, 1526, 1527, 1528};
    enum : int { IDC_APPLY = 1041, IDC_LOAD = 1022, IDC_SAVE = 1021, IDC_CANCEL = 1028, IDC_HIDDEN_EDIT = 1102 };

    explicit CLWDlg(QWidget* parent = nullptr);
    ~CLWDlg() override;

    // The exit sequence's stop operation: returns when neither worker runs.
    static void SuspendWorkerThreads();
    // The pause between refresh passes while the page is hidden (tests shorten it).
    static void SetHiddenRefreshPeriod(int ms) { s_hiddenRefreshMs = ms; }
    // The CPU phase slider's top position on a board.
    static int CpuPhaseMax(int boardId, int boardVersion);

    void OnApply();
    void OnModeDefault() { OnMode(0); }
    void OnModeOptimize() { OnMode(1); }
    void OnModeMax() { OnMode(2); }
    void SaveLWFile();
    void LoadLWFile();
    void UpdateModeButtons();
    // A slider's drag or release (messages 10449 / 10450).
    void OnSliderMoving(int sliderId);

    CBitmapSlider* Slider(int id) const;
    CLabel* Label(int id) const { return m_labels.Get(id); }
    lw_page::ModeButtons& Modes() { return m_modes; }
    QWidget* Control(int id) const { return GetDlgItem(id); }
    unsigned RefreshPasses() const { return m_passes.load(); }
    bool ControlsReady() const { return m_bControlsReady; }
    bool ModesJudged() const { return m_bModesJudged; }
    bool WorkersRunning() const { return m_refresh.Running() || m_init.Running(); }
    bool ModeSyncActive() const { return m_modeSync.isActive(); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnDriverLost() override;

private:
    struct InitReading;
    struct RefreshReading;

    void InitSkins();
    void ArrangeControls();
    void InitThreadProc(frame::WorkerThread& worker);
    void InitControls(const InitReading& reading);
    void StartRefreshThread();
    void RefreshThreadProc(frame::WorkerThread& worker);
    void ShowRefresh(const RefreshReading& reading);
    void CheckModeAvailability(bool available);
    void OnMode(int mode);
    void ShowFanSpeeds(const std::array<std::string, 5>& texts);
    // Writes the rows as shown; a file's Apply also shows the fans' speeds after it.
    void Apply(bool fromFile);
    bool Visible(int id) const;
    // The phase modes the board holds (positions and texts), read in a hardware turn.
    struct HeldPhases {
        std::array<int, 4> positions{};
        std::array<std::string, 4> texts;
    };
    HeldPhases ReadHeldPhases();
    void ShowHeldPhases(const HeldPhases& held);
    // In a hardware turn before a write: the phases the board holds, where
    // the chips give them, else the last ones the page knew it held.
    HeldPhases PhasesBeforeWriting();
    // The texts of the phase positions the page is about to write, read now.
    std::array<std::string, 4> PhaseTexts(const std::array<int, 4>& positions);
    // A row by the name a message gives it ("CPU Phase", "System Fan1").
    std::string RowName(std::size_t row) const;
    void ShowFanRow(int row, bool show);
    void ShowPhaseRow(int row, bool show);
    void ShowFigures(bool show);
    void GreyFigures(COLORREF color);

    lw_page::Labels m_labels;
    lw_page::ModeButtons m_modes;
    std::array<CBitmapSlider*, 9> m_sliders{};
    QTimer m_refreshTimer;
    QTimer m_modeSync;
    bool m_bControlsReady = false;
    // A refresh pass has enabled or disabled the mode buttons since the rows were set.
    bool m_bModesJudged = false;
    // The highest position of each row (phases, then fans) for this board, as
    // the init worker read it.
    std::array<int, 9> m_rowMax{};
    // The level each fan row last set on the board (the rows start at full
    // duty): what a fan row shows after a write that did not land.
    std::array<int, 5> m_fanLanded{2, 2, 2, 2, 2};
    // The phase modes the page last knew the board to hold (read or landed):
    // what the phase rows show after a write that did not land where the
    // chips cannot be read.
    HeldPhases m_phasesKnown;
    std::optional<int> m_pendingMode;
    frame::WorkerThread m_init{"CLWDlg::InitThreadProc", frame::WorkerThread::Kind::Poll};
    frame::WorkerThread m_refresh{"CLWDlg::RefreshThreadProc", frame::WorkerThread::Kind::Poll};
    std::atomic<unsigned> m_passes{0};
    QElapsedTimer m_sinceLastPass;
    static std::atomic<int> s_hiddenRefreshMs;
};
