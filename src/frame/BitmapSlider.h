#pragma once

#include <QPixmap>
#include <QWidget>

// A slider drawn from bitmaps: a channel (normal and active) and a thumb
// (normal and active), a range, a position that is always clamped into the
// range, margins around the channel and an optional focus rectangle. While the
// user drags or presses keys it notifies its owner: moving (10449) for every
// change of position, moved (10450) when the thumb is let go or after a key.
class CBitmapSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMovingMessage = 10449;
    static constexpr int kMovedMessage = 10450;

    explicit CBitmapSlider(QWidget* parent = nullptr, int id = 0);

    int Id() const { return m_id; }
    bool SetBitmapChannel(const QString& normal, const QString& active = {}, bool transparent = false,
                          unsigned transparentColor = 0xFF00FF, bool resize = true);
    bool SetBitmapThumb(const QString& normal, const QString& active = {}, bool transparent = false,
                        unsigned transparentColor = 0xFF00FF);
    void SetRange(int min, int max, bool redraw = true);
    void SetRangeMin(int min, bool redraw = true) { SetRange(min, m_max, redraw); }
    void SetRangeMax(int max, bool redraw = true) { SetRange(m_min, max, redraw); }
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    void SetPageSize(int size) { m_page = size > 0 ? size : 1; }
    void SetMargin(int left, int top, int right, int bottom);
    void SetMarginLeft(int m) { SetMargin(m, m_margins[1], m_margins[2], m_margins[3]); }
    void SetMarginRight(int m) { SetMargin(m_margins[0], m_margins[1], m, m_margins[3]); }
    void DrawFocusRect(bool draw = true, bool redraw = false);
    bool Vertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; update(); }

    bool HasActiveChannel() const { return !m_channelActive.isNull(); }
    QSize ThumbSize() const;
    // Where the thumb's leading edge sits for a position, and back (pixels along the channel).
    int PixelForPos(int pos) const;
    int PosForPixel(int pixel) const;

signals:
    // message is kMovingMessage or kMovedMessage.
    void notify(int message, int id, int pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int Travel() const;
    void MoveTo(int pos, bool moved);

    int m_id;
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_page = 1;
    int m_margins[4] = {0, 0, 0, 0};
    bool m_vertical = false;
    bool m_drawFocus = false;
    bool m_dragging = false;
    int m_dragOffset = 0;
    QPixmap m_channel, m_channelActive, m_thumb, m_thumbActive;
    QPixmap m_channelDisabled, m_thumbDisabled;
};
