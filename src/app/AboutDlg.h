#pragma once

#include "frame/BitmapDialog.h"

class CLabel;
class CxSkinButton;

// The about box: skinned like the main window, with the product name, the
// build version, the maker's two lines and its web address as a link.
class CAboutDlg : public CBitmapDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    int DoModal();

    static QString VersionLine();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CLabel* m_link = nullptr;
    CxSkinButton* m_close = nullptr;
};
