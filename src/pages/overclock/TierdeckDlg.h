#pragma once

#include <atomic>

#include "pages/overclock/TierdeckPage.h"

// Set by CTierdeckDlg::SuspendWorkerThreads: from then on no worker of the
// page makes a board call.
extern std::atomic<bool> g_bStopTierdeckThreads;
// "default.oc" is written once per run, on the page's first visit.
extern bool g_bWriteDefaultOc;

// The over-clocking page of every board whose north-bridge vendor is not
// "AMD" (template 129): Intel and NVIDIA-chipset boards. On "Intel" boards it
// lays its rows out by board id with fixed captions; on the others by the
// board's texts. The one-button lock holds the rows of items 0, 1 and 4.
class CTierdeckDlg : public CTierdeckPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 129;

    explicit CTierdeckDlg(QWidget* parent = nullptr);
    ~CTierdeckDlg() override;

    // The exit sequence's stop operation: sets the stop flag, then stops and
    // joins the page's workers.
    static void SuspendWorkerThreads();

protected:
    void ShowRowsByBoard() override;
    void SetCaptions() override;
    std::pair<int, int> BaseClockRange() override;
    // The one-button lock holds the rows of items 0, 1 and 4.
    bool ReadOneButtonLock() override;
    bool HeldByOneButtonLock(const overclock::OcRow& row) const override;
    int LiveClockMax() const override { return 350; }
    bool TakesLiveItem0(const std::string& text) const override;
    std::uint32_t PresetPollMs() const override { return 100; }
    void AfterLoad(int version) override;
    bool ReadsVersionAfterLoad() const override;
    bool& WriteDefaultOnce() override { return g_bWriteDefaultOc; }
    bool Stopped() const override { return g_bStopTierdeckThreads.load(); }

private:
    bool IntelTexts() const { return BoardText(0) == "Intel"; }
    void ShowRowsByText();
    void ShowRowsById();
    void DisablePresets();
};
