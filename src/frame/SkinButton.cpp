/*
 * Draws a button from up to four skin pictures loaded by program path, with helpers that load, dim
 * and show such pictures. SetSkin loads the pictures and, when there is no disabled one, prepares
 * a dimmed copy of the normal picture; ShownState picks the state, and paintEvent draws its
 * picture or falls back. Hover is tracked in the enter and leave events, each repainting.
 */
#include "frame/SkinButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "platform/process/Folders.h"

QPixmap LoadSkinPicture(const QString& programPath)
{
    QPixmap picture;
    // An empty path loads nothing, and a path that resolves to no readable file also leaves the
    // pixmap null.
    if (!programPath.isEmpty())
        picture.load(QString::fromStdString(platform::process::ResolveDataPath(programPath.toStdString())));
    return picture;
}

QPixmap DimmedSkinPicture(const QPixmap& picture)
{
    if (picture.isNull()) return picture;
    const QColor disabledGrey(60, 66, 72);
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Example: a white pixel (grey 255) becomes (157, 160, 163), each channel averaging
            // the pixel's grey with the disabled grey; alpha is kept.
            line[x] = qRgba((grey + disabledGrey.red()) / 2, (grey + disabledGrey.green()) / 2,
                            (grey + disabledGrey.blue()) / 2, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

bool ShowSkinPicture(QLabel* control, const QString& programPath)
{
    const QPixmap picture = LoadSkinPicture(programPath);
    if (!control || picture.isNull()) return false;
    control->setPixmap(picture);
    control->resize(picture.size());
    return true;
}

CxSkinButton::CxSkinButton(QWidget* parent, int id) : QAbstractButton(parent), m_id(id)
{
    setAttribute(Qt::WA_Hover);
    // Reached with Tab (a click does not leave the focus mark behind); Space
    // and Enter press it.
    setFocusPolicy(Qt::TabFocus);
}

void CxSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is ignored so a held Enter clicks once; Space and other keys go to the base
    // class.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CxSkinButton::SetSkin(const QString& normal, const QString& down, const QString& over, const QString& disabled,
                           const QString&, const QString&, int, int, int)
{
    m_pictures[0] = LoadSkinPicture(normal);
    m_pictures[1] = LoadSkinPicture(down);
    m_pictures[2] = LoadSkinPicture(over);
    m_pictures[3] = LoadSkinPicture(disabled);
    // The dimmed copy exists only when the disabled picture is missing, and is rebuilt on every
    // SetSkin.
    m_dimmed = m_pictures[3].isNull() ? DimmedSkinPicture(m_pictures[0]) : QPixmap();
    update();
}

int CxSkinButton::ShownState() const
{
    // Disabled wins over everything, then pressed or checked, then hover.
    if (!isEnabled()) return 3;
    if (isDown() || isChecked()) return 1;
    if (m_hover) return 2;
    return 0;
}

QSize CxSkinButton::sizeHint() const
{
    return m_pictures[0].isNull() ? QSize(24, 24) : m_pictures[0].size();
}

void CxSkinButton::paintEvent(QPaintEvent*)
{
    const int state = ShownState();
    // A missing state picture falls back to the normal one; drawPixmap into rect() stretches it to
    // the button's size.
    const QPixmap& picture = state == 3 && !m_dimmed.isNull() ? m_dimmed
                             : m_pictures[state].isNull()      ? m_pictures[0]
                                                               : m_pictures[state];
    QPainter painter(this);
    if (!picture.isNull()) {
        painter.drawPixmap(rect(), picture);
    } else if (!text().isEmpty()) {
        painter.setPen(isEnabled() ? Qt::white : Qt::gray);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        // The keyboard's place: a dashed white rim inside the edge.
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void CxSkinButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CxSkinButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
