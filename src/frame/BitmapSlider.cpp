/*
 * Draws a slider from channel and thumb pictures, maps positions to thumb pixels along the channel
 * between the margins, and turns mouse drags and the arrow, page, Home and End keys into new
 * positions. Each user change goes through MoveTo: it clamps the position and repaints, sends
 * notify with the moving message only when the position really changed, and sends the moved
 * message when a drag ends or a key is handled. Painting and the press hit-test both use
 * PixelForPos, so the thumb that is drawn is the thumb that can be grabbed.
 */
#include "frame/BitmapSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "frame/SkinButton.h"

CBitmapSlider::CBitmapSlider(QWidget* parent, int id) : QWidget(parent), m_id(id)
{
    // StrongFocus lets both a click and Tab give the slider focus. Keys reach keyPressEvent only
    // while it has focus, and focus also picks the active pictures when painting.
    setFocusPolicy(Qt::StrongFocus);
}

// Returns false when the normal channel picture could not be loaded. A null active picture just
// leaves the plain channel drawn. With resize, the widget takes the channel's exact size, so
// Travel and the filled part line up with the picture.
bool CBitmapSlider::SetBitmapChannel(const QString& normal, const QString& active, bool, unsigned, bool resize)
{
    m_channel = LoadSkinPicture(normal);
    m_channelActive = LoadSkinPicture(active);
    m_channelDisabled = DimmedSkinPicture(m_channel);
    if (resize && !m_channel.isNull()) setFixedSize(m_channel.size());
    update();
    return !m_channel.isNull();
}

// The thumb picture's size becomes ThumbSize, so loading a different thumb changes Travel and
// every position-to-pixel mapping.
bool CBitmapSlider::SetBitmapThumb(const QString& normal, const QString& active, bool, unsigned)
{
    m_thumb = LoadSkinPicture(normal);
    m_thumbActive = LoadSkinPicture(active);
    m_thumbDisabled = DimmedSkinPicture(m_thumb);
    update();
    return !m_thumb.isNull();
}

// A max below min is raised to min, so the span is never negative. For example, SetRange(10, 5)
// gives 10..10 with the position forced to 10, and nothing is notified.
void CBitmapSlider::SetRange(int min, int max, bool redraw)
{
    m_min = min;
    m_max = std::max(min, max);
    m_pos = std::clamp(m_pos, m_min, m_max);
    if (redraw) update();
}

// This is the owner's path: it clamps and repaints but emits no notify, unlike MoveTo.
void CBitmapSlider::SetPos(int pos)
{
    m_pos = std::clamp(pos, m_min, m_max);
    update();
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom)
{
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
    update();
}

void CBitmapSlider::DrawFocusRect(bool draw, bool redraw)
{
    m_drawFocus = draw;
    if (redraw) update();
}

QSize CBitmapSlider::ThumbSize() const
{
    if (!m_thumb.isNull()) return m_thumb.size();
    return m_vertical ? QSize(width(), 8) : QSize(8, height());
}

// Travel is the room for the thumb's leading edge: for a width of 200, margins of 10 and 10 and a
// thumb 20 wide, it is 200-10-10-20 = 160. It is never below zero.
int CBitmapSlider::Travel() const
{
    const int length = m_vertical ? height() - m_margins[1] - m_margins[3] - ThumbSize().height()
                                  : width() - m_margins[0] - m_margins[2] - ThumbSize().width();
    return std::max(0, length);
}

int CBitmapSlider::PixelForPos(int pos) const
{
    const int span = m_max - m_min;
    // Rounds to the nearest pixel, in 64-bit so that a wide range times Travel cannot overflow.
    // For range 0..100, travel 160 and pos 50: (5000*... no: (50*160+50)/100 = 80, so the pixel is
    // margin 10 + 80 = 90. A zero span keeps the thumb at the start margin.
    const int offset = span == 0 ? 0 : static_cast<int>((static_cast<long long>(pos - m_min) * Travel() + span / 2) / span);
    return (m_vertical ? m_margins[1] : m_margins[0]) + offset;
}

int CBitmapSlider::PosForPixel(int pixel) const
{
    const int travel = Travel();
    const int start = m_vertical ? m_margins[1] : m_margins[0];
    if (travel == 0) return m_min;
    // Pixels before the start or past the end clamp to min or max. Inverse of the example above:
    // pixel 90, start 10, travel 160 and span 100 give along 80, and (80*100+80)/160 = 50.
    const int along = std::clamp(pixel - start, 0, travel);
    const int span = m_max - m_min;
    return m_min + static_cast<int>((static_cast<long long>(along) * span + travel / 2) / travel);
}

void CBitmapSlider::MoveTo(int pos, bool moved)
{
    const int clamped = std::clamp(pos, m_min, m_max);
    if (clamped != m_pos) {
        m_pos = clamped;
        update();
        emit notify(kMovingMessage, m_id, m_pos);
    }
    // Moved is sent even when the position did not change, so a release, or a Home key already at
    // the start, still reports the final value.
    if (moved) emit notify(kMovedMessage, m_id, m_pos);
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A disabled slider is drawn dimmed, channel and thumb, as the skin draws
    // its disabled buttons.
    const bool enabled = isEnabled();
    const bool active = enabled && (hasFocus() || m_dragging);
    const QSize thumbSize = ThumbSize();
    const QPoint at = m_vertical ? QPoint((width() - thumbSize.width()) / 2, PixelForPos(m_pos))
                                 : QPoint(PixelForPos(m_pos), (height() - thumbSize.height()) / 2);
    const QPixmap& channel = enabled ? m_channel : m_channelDisabled;
    if (!channel.isNull()) {
        painter.drawPixmap(0, 0, channel);
        // An active channel is the filled track: it runs from the start up to
        // the middle of the knob, the rest stays the plain channel.
        if (active && !m_channelActive.isNull()) {
            // The filled part ends at the thumb's middle: a thumb at x 90 that is 20 wide fills
            // 0..100. The same rectangle serves as the source, so the active picture must match
            // the channel pixel for pixel.
            const QRect filled = m_vertical ? QRect(0, 0, width(), at.y() + thumbSize.height() / 2)
                                            : QRect(0, 0, at.x() + thumbSize.width() / 2, height());
            painter.drawPixmap(filled, m_channelActive, filled);
        }
    } else {
        // With no channel picture, a 4-pixel outlined groove through the middle is drawn instead.
        painter.setPen(enabled ? QColor(90, 140, 170) : QColor(60, 66, 72));
        const QRect groove = m_vertical ? QRect(width() / 2 - 2, 0, 4, height() - 1)
                                        : QRect(0, height() / 2 - 2, width() - 1, 4);
        painter.drawRect(groove);
    }
    // Disabled wins over everything. Otherwise the active thumb is used when focused or dragging
    // and it exists; otherwise the normal thumb.
    const QPixmap& thumb = !enabled ? m_thumbDisabled : active && !m_thumbActive.isNull() ? m_thumbActive : m_thumb;
    if (!thumb.isNull()) painter.drawPixmap(at, thumb);
    else painter.fillRect(QRect(at, thumbSize), enabled ? QColor(120, 220, 255) : QColor(90, 96, 102));
    if (m_drawFocus && hasFocus()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    const int along = m_vertical ? event->position().toPoint().y() : event->position().toPoint().x();
    const int thumbStart = PixelForPos(m_pos);
    const int thumbLength = m_vertical ? ThumbSize().height() : ThumbSize().width();
    m_dragging = true;
    // Grabbing the thumb keeps the grab point under the pointer, so the thumb does not jump. A
    // click on the channel centres the thumb on the pointer and sends only moving; moved follows
    // on release.
    if (along >= thumbStart && along < thumbStart + thumbLength) {
        m_dragOffset = along - thumbStart;  // grabbed the thumb
    } else {
        m_dragOffset = thumbLength / 2;     // clicked the channel: the thumb jumps there
        MoveTo(PosForPixel(along - m_dragOffset), false);
    }
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) return;
    const int along = m_vertical ? event->position().toPoint().y() : event->position().toPoint().x();
    MoveTo(PosForPixel(along - m_dragOffset), false);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) return;
    // Clearing m_dragging before the repaint lets an unfocused slider drop its active pictures.
    m_dragging = false;
    MoveTo(m_pos, true);
    update();
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event)
{
    // Down and Right raise the position, which moves the thumb down or right, since pixels grow
    // with the position. PageUp and PageDown step by m_page, at least 1. Other keys go to QWidget,
    // so Tab keeps working.
    int pos = m_pos;
    switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Up: pos = m_pos - 1; break;
    case Qt::Key_Right: case Qt::Key_Down: pos = m_pos + 1; break;
    case Qt::Key_PageUp: pos = m_pos - m_page; break;
    case Qt::Key_PageDown: pos = m_pos + m_page; break;
    case Qt::Key_Home: pos = m_min; break;
    case Qt::Key_End: pos = m_max; break;
    default: QWidget::keyPressEvent(event); return;
    }
    MoveTo(pos, true);
}

void CBitmapSlider::focusInEvent(QFocusEvent* event)
{
    // Focus changes the active pictures and the focus rectangle, so the slider is redrawn.
    update();
    QWidget::focusInEvent(event);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}
