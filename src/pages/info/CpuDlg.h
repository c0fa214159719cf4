#pragma once

#include <atomic>
#include <string>

#include "frame/Workers.h"
#include "pages/info/InfoPage.h"

// Set by CCPUDlg::PauseRefresh and never cleared: the CPU page's refresh
// worker makes no further board call and no further label change.
extern std::atomic<bool> g_bPauseCpuRefresh;

// The CPU information page (template 131): the processor's table row and
// CPUID identification, set once, and its clocks, refreshed every second by a
// worker that runs while the page lives.
class CCPUDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 131;
    static constexpr std::uint32_t kRefreshMs = 1000;
    static constexpr std::uint32_t kWaitMs = 100;

    explicit CCPUDlg(QWidget* parent = nullptr);
    ~CCPUDlg() override;

    void FillCpuInfo();
    // The exit sequence's stop operation: sets the pause flag, then lets the
    // cycle under way finish and ends the worker of the page that lives.
    static void PauseRefresh();
    // The pause between the worker's cycles (tests shorten it).
    static void SetRefreshPeriod(std::uint32_t ms) { s_refreshMs = ms; }
    // The value of a string of upper-case hex digits.
    static double HexToNumber(const std::string& text);

    CLabel* Label(int id) const { return m_statics.Get(id); }
    bool RefreshRunning() const { return m_worker.Running(); }
    // Board reads the worker has made (for tests).
    unsigned RefreshCycles() const { return m_cycles.load(); }

protected:
    bool OnInitDialog() override;

private:
    static std::atomic<std::uint32_t> s_refreshMs;
    void RefreshThreadProc(frame::WorkerThread& worker);
    void ShowClocks(float ratio, double clock);

    info_page::Statics m_statics;
    frame::WorkerThread m_worker{"CCPUDlg::RefreshThreadProc", frame::WorkerThread::Kind::Poll};
    std::atomic<unsigned> m_cycles{0};
};
