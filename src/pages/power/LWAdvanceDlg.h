#pragma once

#include <QTimer>

#include "frame/StackedDialog.h"
#include "frame/Statics.h"

// The advanced power-saving page (template 134): a picture and one large text.
// It reads nothing from the board and changes nothing.
class CLWAdvanceDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 134;
    static constexpr int kIdleTimerMs = 5000;
    static constexpr int IDC_TEXT = 1252;

    explicit CLWAdvanceDlg(QWidget* parent = nullptr);

    CLabel* Label() const { return m_label; }
    bool IdleTimerActive() const { return m_timer.isActive(); }

protected:
    bool OnInitDialog() override;

private:
    void LoadSkin();

    CLabel* m_label;
    QTimer m_timer;  // ticks without effect
};
