#pragma once

#include <atomic>

#include "pages/overclock/TierdeckPage.h"

// Nothing in the pages sets it: the AMD page's workers end with the page
// (and with every other worker at shut-down).
extern std::atomic<bool> g_bStopTierdeckAMDThreads;
// "default.oc" is written once per run, on the page's first visit.
extern bool g_bWriteDefaultOcAMD;

// The over-clocking page of AMD boards (template 206): the rows of the other
// page plus items 5 (iGPU frequency) and 6 (HT link speed), every caption
// from the board's texts, no one-button lock on any row, and items 5 and 6
// applied only on the boards that have them.
class CTierdeckAMDDlg : public CTierdeckPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 206;

    explicit CTierdeckAMDDlg(QWidget* parent = nullptr);
    ~CTierdeckAMDDlg() override;

protected:
    void ShowRowsByBoard() override;
    std::pair<int, int> BaseClockRange() override { return {190, 600}; }
    bool Handles(const overclock::OcRow& row) override;
    std::vector<int> RestoresAfter(int kind) override;
    int LiveClockMax() const override { return 300; }
    PresetGate ReadPresetGate() override;
    std::uint32_t PresetPollMs() const override { return 500; }
    std::optional<int> FileItemIndex(const overclock::OcRow& row, long value,
                                     const overclock::OcSettingsFile::Shift& shift) override;
    bool ComparesOnLoad(const overclock::OcRow& row) const override;
    bool& WriteDefaultOnce() override { return g_bWriteDefaultOcAMD; }
    bool Stopped() const override { return g_bStopTierdeckAMDThreads.load(); }

private:
    // The WMI baseboard version text, read anew for each question.
    static std::string BaseboardVersion();
    static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
};
