#pragma once

#include <cstdint>
#include <string>

#include "board/Mainboard.h"
#include "pages/timing_profile/TimingPage.h"

class QLineEdit;

// The memory-timing page of every board whose north bridge is not AMD
// (template 138): 26 DRAM timing BIOS setup items as sliders in two groups,
// "Advanced DRAM Configuration" (items 13-23, switch item 36) and "Advanced
// DRAM Timing" (items 24-35, 46, 48, 50, switch item 37). The items are read
// at set-up and each time the page comes forward; Apply writes the touched
// ones for the BIOS to use at the next boot. Which timing rows exist and how
// a position maps to a BIOS value depend on the north bridge: "P55" and "X58"
// offset the positions, every other one shows the BIOS values directly with
// another set of rows.
class CDDRTimmingDlg : public CTimingPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 138;
    static constexpr int IDC_TIMING_SWITCH = 1043;
    static constexpr int IDC_CAPTION_TIMING = 1100;
    static constexpr int IDC_HIDDEN_EDIT = 1101;
    static constexpr int IDC_HIDDEN_BUTTON = 1028;
    static constexpr int kConfigRows = 11;
    static constexpr int kTimingRows = 15;
    static constexpr int kConfigSwitchItem = kDramConfigSwitchItem;
    static constexpr int kTimingSwitchItem = 37;
    static constexpr std::uint32_t kConfigSwitchBit = 0x800;
    static constexpr std::uint32_t kTimingSwitchBit = 0x1000;

    enum class Layout { Offset, Direct };

    explicit CDDRTimmingDlg(QWidget* parent = nullptr);
    ~CDDRTimmingDlg() override;

    void InitSkins();
    void InitTimingControls();
    void ShowBiosValues() override;
    void EnableConfigControls(bool enable);
    void EnableTimingControls(bool enable);

    void OnApply() override;
    void OnConfigAutoCheck();
    void OnTimingAutoCheck();

    // Timing files: Save and Load through the file dialogs, "auto.timing"
    // written on entering the page while both groups are in Auto mode, and the
    // loader (mode 0 every line, mode 1 the timing group only).
    void SaveTimingFile() override;
    void OnLoad() override;
    void WriteAutoTimingFile() override;
    // False, changing nothing, when the file cannot be read.
    bool LoadTimingFile(int mode, const std::string& path);

    Layout GetLayout() const { return m_layout; }
    bool IsX58() const { return m_bX58; }
    // Whether a timing-group row exists on this board.
    bool IsTimingRowShown(int row) const;
    std::uint32_t ConfigDirty() const { return m_dwConfigDirty; }
    std::uint32_t TimingDirty() const { return m_dwTimingDirty; }
    bool ConfigSwitch() const;
    bool TimingSwitch() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnRowTouched(int row) override;

private:
    // Row r of the page: 0-10 the configuration group, 11-25 the timing group.
    static constexpr int kRows = kConfigRows + kTimingRows;
    static bool IsTimingRow(int row) { return row >= kConfigRows; }
    std::uint32_t& MaskOf(int row) { return IsTimingRow(row) ? m_dwTimingDirty : m_dwConfigDirty; }
    static std::uint32_t BitOf(int row);
    bool IsRowShown(int row) const { return !IsTimingRow(row) || IsTimingRowShown(row - kConfigRows); }
    int OffsetOf(int row) const;
    // The number a row's value label shows for a position.
    static int Shown(int row, int position);
    void ShowValue(int row, int value);
    void ShowPositions(int firstRow, int lastRow);
    void Mark(int row) { MaskOf(row) |= BitOf(row); }
    // The rows drawn disabled drop their pending changes and show again what
    // the BIOS holds.
    void UnmarkClosedRows();
    void ShowBiosRow(int row);

    CxSkinButton* m_pConfigSwitch = nullptr;
    CxSkinButton* m_pTimingSwitch = nullptr;
    QLineEdit* m_pHiddenEdit = nullptr;
    std::uint32_t m_dwConfigDirty = 0;
    std::uint32_t m_dwTimingDirty = 0;
    Layout m_layout = Layout::Direct;
    bool m_bX58 = false;
};
