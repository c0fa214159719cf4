#pragma once

#include <QAbstractButton>
#include <QPixmap>

class QLabel;

// A bitmap push or check button with four pictures: normal, pressed (also shown
// while checked), hover and disabled. A missing picture leaves that state
// without one (the normal picture is drawn in its place, or nothing), except
// that a button disabled without a disabled picture shows its normal one dimmed.
class CxSkinButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CxSkinButton(QWidget* parent = nullptr, int id = 0);

    int Id() const { return m_id; }
    // Paths as the program gives them ("Image\Default\BN_Min\Min_Default.bmp").
    void SetSkin(const QString& normal, const QString& down, const QString& over, const QString& disabled,
                 const QString& focus = {}, const QString& mask = {}, int drawMode = 0, int border = 0,
                 int margin = 0);
    void SetCheckButton(bool check) { setCheckable(check); }
    void SetHandCursor() { setCursor(Qt::PointingHandCursor); }
    // Which picture the button shows now: 0 normal, 1 pressed, 2 hover, 3 disabled.
    int ShownState() const;
    bool HasPicture(int state) const { return !m_pictures[state].isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_id;
    bool m_hover = false;
    QPixmap m_pictures[4];
    QPixmap m_dimmed;  // the normal picture dimmed, where there is no disabled one
};

// Loads a skin picture by its program path; a null pixmap when it is missing.
QPixmap LoadSkinPicture(const QString& programPath);
// A picture as a disabled control of the skin shows it: every pixel's grey
// level taken halfway to the skin's disabled grey, its transparency kept.
QPixmap DimmedSkinPicture(const QPixmap& picture);
// Shows a skin picture in a picture control, sized to it. False, and the
// control left as it was, when there is no control or the picture is missing.
bool ShowSkinPicture(QLabel* control, const QString& programPath);
