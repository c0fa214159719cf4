#pragma once

#include <cstdint>
#include <string>

#include "pages/timing_profile/TimingFiles.h"
#include "pages/timing_profile/TimingPage.h"

// The memory-timing page of AMD boards (template 205): the 18 DRAM timing
// BIOS setup items 242-259 as sliders over their option lists
// (g_AmdTimingOptions) and one Auto/Manual check, item 241. The items are read
// at set-up and each time the page comes forward; Apply writes the touched ones for the BIOS to use at the
// next boot.
class CDDRTimmingAMDDlg : public CTimingPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 205;
    static constexpr std::uint32_t kSwitchBit = 1u << 18;

    explicit CDDRTimmingAMDDlg(QWidget* parent = nullptr);
    ~CDDRTimmingAMDDlg() override;

    void InitSkins();
    void InitTimingControls();
    void ShowBiosValues() override;
    void EnableTimingControls(bool enable);
    // Position of value in a row's codes; count when no code matches.
    static std::uint8_t FindCodeIndex(const int* codes, int count, std::uint8_t value);

    void OnApply() override;
    void OnAutoCheck();

    // Timing files in the AMD layout.
    void SaveTimingFile() override;
    void OnLoad() override;
    // False, changing nothing, when the file cannot be read.
    bool LoadTimingFile(const std::string& path);
    void WriteAutoTimingFile() override;

    std::uint32_t Dirty() const { return m_dwDirty; }
    bool ManualChecked() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnRowTouched(int row) override;

private:
    void ShowPosition(int row);
    // The rows drawn disabled drop their pending changes and show again what
    // the BIOS holds.
    void UnmarkClosedRows();
    void ShowBiosRow(int row);

    CxSkinButton* m_pSwitch = nullptr;
    std::uint32_t m_dwDirty = 0;
};
