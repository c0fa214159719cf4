#pragma once

#include <QLabel>

#include <map>
#include <string>
#include <vector>

#include "frame/FailedWrites.h"
#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"

// The one-button over-clocking switch page (template 185): one skinned switch
// writes the board's set of BIOS setup items into CMOS (they take effect at
// the next boot), pictures tell the user what the switch does, an animation
// stands in for the switch while the board's own over-clocking button is
// pressed, and the page offers to restart the computer. GUI thread only.
class COCWispDisable : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 185;

    enum : int {
        IDC_SWITCH = 1289,
        IDC_STATE_PICTURE = 1290,
        IDC_ANIMATION = 1291,
        IDC_TEXT_PICTURE = 1292,
        IDC_BUTTON_ANIMATION = 1294,
        IDC_SEPARATOR_TOP = 1309,
        IDC_SEPARATOR_BOTTOM = 1310,
    };

    // The animations in place of the template's two GIF resources (200, 202).
    static constexpr const char* kAnimation = "Image\\Default\\OverClocking\\Disable\\Animation200.gif";
    static constexpr const char* kButtonAnimation = "Image\\Default\\OverClocking\\Disable\\Animation202.gif";

    explicit COCWispDisable(QWidget* parent = nullptr);
    ~COCWispDisable() override;

    void SetupSwitchSkin();
    void OnWispSwitch();
    // Shows a bitmap file at its own size in a picture control; false, and the
    // control unchanged, when it cannot be loaded.
    bool ShowSwitchPicture(int id, const QString& path);
    // Coming forward, the switch shows the state CMOS holds.
    void ShowHeldValues() override;

    // Which file a picture control shows ("" before any).
    QString PicturePath(int id) const;
    CxSkinButton& Switch() const { return *m_pSwitch; }
    QWidget* Control(int id) const { return GetDlgItem(id); }

    std::vector<QString> m_vecSwitchPicture;
    std::vector<QString> m_vecTextPicture;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    bool IsAmd();
    bool IsAmd7s();
    bool ButtonOn();
    void ShowStatePicture(bool set);
    // The switch item of this board (206 "AMD7s", 278 other AMD, 39 Intel).
    int SwitchItem();
    // Whether the switch shows as set: the button off and the switch item's
    // value in CMOS; then the switch and the state picture showing it.
    bool ReadSwitchState();
    void ShowSwitchState();

    CxSkinButton* m_pSwitch = nullptr;
    std::map<int, QString> m_shown;
};
