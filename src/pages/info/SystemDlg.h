#pragma once

#include <string>

#include "pages/info/InfoPage.h"

// The system information page (template 130): mainboard, BIOS, display,
// audio and network adapter, read once while the page is created.
class CSYSTEMDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 130;

    explicit CSYSTEMDlg(QWidget* parent = nullptr);
    ~CSYSTEMDlg() override;

    void LoadSkins();
    void FillSystemInfo();
    // Button 1013 (hidden): switches the network rows between the Intel and
    // the Realtek adapter.
    void OnToggleLanInfo();

    CLabel* Label(int id) const { return m_statics.Get(id); }
    int RealtekShown() const { return m_bRealtekShown; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    // The first class key (0000-0064) whose "DriverDesc" holds name: its
    // "DriverVersion" into label id.
    void LookupDriverVersion(const char* classKeyFormat, const std::string& name, int id);
    // The media class: the HD-audio drivers by name, else the last key that
    // holds the sound name.
    void LookupAudioDriver(const std::string& soundName);

    info_page::Statics m_statics;
    CxSkinButton* m_pToggleButton = nullptr;  // 1013
    CxSkinButton* m_pSpareButton = nullptr;   // 1012
    int m_bRealtekShown = 0;
};
