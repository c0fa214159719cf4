#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"
#include "pages/timing_profile/OcProfileFile.h"

// The BIOS over-clocking profile page (template 204): the six profiles the
// BIOS keeps in flash as buttons, the picked one decoded into clock, voltage
// and timing texts (also written to "profile.rep" in the user's data folder),
// Save and Load of ".ocprofile" files (a loaded file is profile 6) and Apply of
// the shown profile to CMOS for the next boot. Everything runs on the GUI
// thread; the profile's CMOS bytes and both checksums are written as one
// hardware transaction by the board's profile store.
class COCProfileDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 204;
    static constexpr int PROFILE_LOADED = 6;

    enum : int {
        IDC_SAVE = 1021,
        IDC_LOAD = 1022,
        IDC_APPLY = 1041,
        IDC_BASIC_TITLE = 1099,
        IDC_ADVANCED_TITLE = 1100,
        IDC_DATE = 1313,
        IDC_BIOS_VERSION = 1317,
        IDC_REMARK = 1319,
        IDC_HIDDEN = 1320,
        IDC_PROFILE_FIRST = 1321,  // + k, k = 0..5
        IDC_PROFILE_LABEL = 1327,
        IDC_TIME = 1328,
    };

    explicit COCProfileDlg(QWidget* parent = nullptr);
    ~COCProfileDlg() override;

    // Caption and value label of each of the 23 rows (caption id, value id).
    static const std::array<std::pair<int, int>, ocprofile::kRowCount>& RowLabels();

    void InitProfileButtons();
    void OnProfileButton(int k);
    void ShowProfile(int k);
    // Coming forward: the shown profile's rows again, their Auto timings as
    // "auto.timing" and the BIOS hold them now.
    void ShowHeldValues() override;
    void OnApply();
    void SaveProfileFile();
    void LoadProfileFile();

    std::string FormatItemValue(const ocprofile::ItemInfo& info, int item);
    std::string ReadAutoTiming(const ocprofile::ItemInfo& info, int item);

    CLabel* Label(int id) const;
    CxSkinButton* Button(int id) const;
    const std::string& ProposedFileName() const { return m_strProfileFile; }
    const std::uint8_t* View() const { return m_profileView.data(); }
    int ShownProfile() const { return m_nShown; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    ocprofile::BoardKind Kind();
    std::uint8_t CmosByte(const ocprofile::ItemInfo& info) const;
    // The shown profile's rows; the BIOS item places they were decoded by.
    std::array<ocprofile::ItemInfo, ocprofile::kRowCount> ShowRows();
    void SetText(int id, const std::string& text);

    std::array<std::uint8_t, ocprofile::kViewSize> m_profileView{};
    std::string m_strProfileFile;
    std::map<int, CLabel*> m_labels;
    std::map<int, CxSkinButton*> m_buttons;
    int m_nShown = -1;
};
