#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <map>
#include <vector>

// COLORREF: red in the low byte, blue in the high byte.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
QColor ColorFromRef(COLORREF color);

// Dialog-template geometry: dialog units to pixels by one fixed scale.
inline constexpr double kDialogUnitScale = 1.75;
int Dlu(int units);
QRect DluRect(int x, int y, int width, int height);
// The pages' own template scale: the 8-point template font's dialog units,
// 1.5 pixels across and 1.625 down, the scale their fixed pixel bitmaps and
// places are made for.
QRect TemplateUnitRect(int x, int y, int width, int height);

// The window shape of a skinned dialog: for each row, every maximal run of
// pixels that differ from the transparent colour, as a one-pixel-high
// rectangle. Rows and columns beyond the smaller of image and client size are
// not scanned.
std::vector<QRect> OpaqueRuns(const QImage& image, int clientWidth, int clientHeight, COLORREF transparent);

// The dialog base of every window: a background picture in place of the dialog
// colour, a window shape cut from it by a transparent colour, dragging by the
// background (the move starts once the pointer has gone the desktop's drag
// distance with the button held: a tap or a click moves nothing), and
// transparent static texts. Child controls are known by their
// template ids (SetDlgItem/GetDlgItem); commands of child controls arrive in
// OnCommand.
class CBitmapDialog : public QDialog {
    Q_OBJECT
public:
    explicit CBitmapDialog(unsigned templateId, QWidget* parent = nullptr);
    ~CBitmapDialog() override;

    unsigned TemplateId() const { return m_nTemplateId; }
    // The template's font size: the layout's fixed positions are made for it,
    // whatever size the desktop's own font has.
    void SetTemplateFont(int points);

    // Background from a file ("Image\Default\Background.bmp", resolved in the
    // program's data folder). False, and no background, when it cannot be loaded.
    bool LoadBackground(const char* resourceName, const QString& filePath);
    bool CopyBackground(const QPixmap* bitmap);
    void SetBackground(const QPixmap* bitmap);
    void FreeBackground();
    bool HasBackground() const { return m_bHasBitmap; }
    const QPixmap* Background() const { return m_pBitmap; }

    void SetTransparentColor(COLORREF color);
    void EnableWindowRegion(bool enable);
    void SetStaticTransparent(bool transparent) { m_bStaticTransparent = transparent; ApplyStaticTransparency(); }
    void SetDraggable(bool draggable) { m_bDraggable = draggable; }
    bool IsDraggable() const { return m_bDraggable; }
    // Whether the drag under way has started the window's move (once the
    // pointer went the drag distance: handed to the window system, or by
    // hand), until the next press.
    bool MoveStarted() const { return m_moveStarted; }
    bool IsStaticTransparent() const { return m_bStaticTransparent; }
    void UpdateWindowRegion();
    // The skinned window's set-up: background from file, shape cut by pure red,
    // transparent statics, dragging by the background.
    bool LoadShapedSkin(const QString& filePath);
    // The region last given to the window (client coordinates).
    const QRegion& WindowRegion() const { return m_region; }
    bool RegionEnabled() const { return m_bRegion; }

    // Creates the window's contents once (the dialog's initialisation).
    bool Create(QWidget* parent);
    bool IsCreated() const { return m_bCreated; }

    // Template controls.
    void SetDlgItem(int id, QWidget* control);
    QWidget* GetDlgItem(int id) const;
    template <typename T>
    T* Item(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }

    // A command (WM_COMMAND) to this window, synchronously. True when handled.
    bool SendCommand(int id) { return OnCommand(id); }

protected:
    virtual bool OnInitDialog() { return true; }
    // Runs OnInitDialog once, from Create; a kind of window that sets itself up
    // under a condition (a page: in its hardware turn) wraps it here.
    virtual bool RunInitDialog() { return OnInitDialog(); }
    virtual bool OnCommand(int id);
    // Wires a clickable control so that a click is the command id.
    void ConnectCommand(QObject* control, int id);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void KeepLabelsBeneathControls();  // also raises the controls
    // Sets Qt's record of the window's place from where a pointer event says
    // the window stands on the screen.
    void KnowPlaceFrom(const QMouseEvent& event);
    void ApplyStaticTransparency();
    void ApplyStaticTransparency(QWidget* child);

    bool m_bRegion = false;
    bool m_bStaticTransparent = true;
    COLORREF m_crTransparent = RGB(255, 0, 0);
    bool m_bDraggable = false;
    bool m_bOwnBitmap = false;
    bool m_bHasBitmap = false;
    const QPixmap* m_pBitmap = nullptr;

    unsigned m_nTemplateId;
    bool m_bCreated = false;
    QRegion m_region;
    std::map<int, QWidget*> m_items;
    // A left press on the background, until the pointer has moved the
    // desktop's drag distance with the button held (then the move starts).
    bool m_pressed = false;
    QPoint m_pressAt;
    bool m_dragging = false;  // moving by hand
    bool m_moveStarted = false;
    QPoint m_dragOffset;
};
