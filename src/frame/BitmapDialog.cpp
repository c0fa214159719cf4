#include "frame/BitmapDialog.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QChildEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

#include "frame/BitmapSlider.h"
#include "frame/Statics.h"
#include "platform/process/Folders.h"
#include "platform/ui/Ui.h"

QColor ColorFromRef(COLORREF color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int Dlu(int units)
{
    return static_cast<int>(std::lround(units * kDialogUnitScale));
}

QRect DluRect(int x, int y, int width, int height)
{
    return QRect(Dlu(x), Dlu(y), Dlu(width), Dlu(height));
}

QRect TemplateUnitRect(int x, int y, int width, int height)
{
    auto across = [](int units) { return static_cast<int>(std::lround(units * 1.5)); };
    auto down = [](int units) { return static_cast<int>(std::lround(units * 1.625)); };
    return QRect(across(x), down(y), across(width), down(height));
}

std::vector<QRect> OpaqueRuns(const QImage& image, int clientWidth, int clientHeight, COLORREF transparent)
{
    std::vector<QRect> runs;
    const int width = std::min(image.width(), clientWidth);
    const int height = std::min(image.height(), clientHeight);
    const QRgb cut = ColorFromRef(transparent).rgb() & 0xFFFFFF;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            while (x < width && (image.pixel(x, y) & 0xFFFFFF) == cut) ++x;
            if (x >= width) break;
            const int x0 = x;
            while (x < width && (image.pixel(x, y) & 0xFFFFFF) != cut) ++x;
            runs.emplace_back(x0, y, x - x0, 1);
        }
    }
    return runs;
}

CBitmapDialog::CBitmapDialog(unsigned templateId, QWidget* parent) : QDialog(parent), m_nTemplateId(templateId) {}

void CBitmapDialog::SetTemplateFont(int points)
{
    QFont templateFont = font();
    templateFont.setPointSize(points);
    setFont(templateFont);
}

CBitmapDialog::~CBitmapDialog()
{
    FreeBackground();
}

bool CBitmapDialog::LoadBackground(const char* resourceName, const QString& filePath)
{
    FreeBackground();
    QPixmap loaded;
    const QString path = resourceName ? QString::fromUtf8(resourceName)
                                      : QString::fromStdString(platform::process::ResolveDataPath(filePath.toStdString()));
    if (!loaded.load(path)) return false;
    return CopyBackground(&loaded);
}

bool CBitmapDialog::CopyBackground(const QPixmap* bitmap)
{
    FreeBackground();
    if (!bitmap || bitmap->isNull()) return false;
    m_pBitmap = new QPixmap(bitmap->copy());
    m_bOwnBitmap = true;
    m_bHasBitmap = true;
    UpdateWindowRegion();
    update();
    return true;
}

void CBitmapDialog::SetBackground(const QPixmap* bitmap)
{
    FreeBackground();
    m_pBitmap = bitmap;
    m_bHasBitmap = bitmap != nullptr;
    UpdateWindowRegion();
    update();
}

void CBitmapDialog::FreeBackground()
{
    if (m_bOwnBitmap) delete m_pBitmap;
    m_pBitmap = nullptr;
    m_bOwnBitmap = false;
    m_bHasBitmap = false;
}

void CBitmapDialog::SetTransparentColor(COLORREF color)
{
    m_crTransparent = color;
    UpdateWindowRegion();
}

void CBitmapDialog::EnableWindowRegion(bool enable)
{
    m_bRegion = enable;
    UpdateWindowRegion();
}

void CBitmapDialog::UpdateWindowRegion()
{
    const QSize client = size();
    if (!m_bRegion) {
        m_region = QRegion(0, 0, client.width(), client.height());
        clearMask();
        return;
    }
    // The frame part (window rectangle xor client rectangle) is empty for the
    // frameless skinned windows; it is kept for framed ones.
    const QSize frame = isWindow() ? frameGeometry().size() : client;
    QRegion region = QRegion(0, 0, frame.width(), frame.height()).xored(QRegion(0, 0, client.width(), client.height()));
    if (m_bHasBitmap) {
        const QImage image = m_pBitmap->toImage();
        for (const QRect& run : OpaqueRuns(image, client.width(), client.height(), m_crTransparent))
            region += run;
    }
    m_region = region;
    // An empty mask would mean "no mask" to the toolkit: cut everything instead.
    setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

bool CBitmapDialog::LoadShapedSkin(const QString& filePath)
{
    const bool loaded = LoadBackground(nullptr, filePath);
    EnableWindowRegion(true);
    SetTransparentColor(RGB(255, 0, 0));
    SetStaticTransparent(true);
    SetDraggable(true);
    return loaded;
}

void CBitmapDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_bRegion) UpdateWindowRegion();
}

bool CBitmapDialog::Create(QWidget* parent)
{
    if (m_bCreated) return true;
    if (parent && parentWidget() != parent) setParent(parent, Qt::Widget);
    m_bCreated = true;
    ApplyStaticTransparency();
    return RunInitDialog();
}

void CBitmapDialog::SetDlgItem(int id, QWidget* control)
{
    m_items[id] = control;
    if (control) ApplyStaticTransparency(control);
}

QWidget* CBitmapDialog::GetDlgItem(int id) const
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

bool CBitmapDialog::OnCommand(int)
{
    return false;
}

void CBitmapDialog::ConnectCommand(QObject* control, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
}

void CBitmapDialog::paintEvent(QPaintEvent* event)
{
    if (!m_bHasBitmap) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), *m_pBitmap, QRect(0, 0, width(), height()));
}

void CBitmapDialog::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    // A press on this dialog's background, or on a disabled control of it
    // (which hands the press on), ends here: a page never passes it on to the
    // main window, which would take it for a press on its own background and
    // move. Only a draggable window moves, by its own background.
    event->accept();
    m_dragging = false;
    m_pressed = false;
    m_moveStarted = false;
    if (!m_bDraggable || event->button() != Qt::LeftButton || !isWindow()) return;
    // The move waits for the drag: a tap or a click moves nothing.
    m_pressed = true;
    m_pressAt = event->globalPosition().toPoint();
    // The grabbed point from the frame's corner, which move() places: from
    // the press itself, not from where Qt believes the window stands.
    m_dragOffset = event->position().toPoint() + (geometry().topLeft() - pos());
}

void CBitmapDialog::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressed = m_dragging = false;
        return;
    }
    const QPoint at = event->globalPosition().toPoint();
    if (m_pressed && (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        m_moveStarted = true;
        KnowPlaceFrom(*event);
        // Prefer the window system's own move, asked for while the button is
        // held (it ends at the release); where it has none, move by hand.
        if (!windowHandle() || !windowHandle()->startSystemMove()) m_dragging = true;
    }
    if (m_dragging) move(at - m_dragOffset);
}

void CBitmapDialog::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) m_pressed = m_dragging = false;
}

void CBitmapDialog::KnowPlaceFrom(const QMouseEvent& event)
{
    // Where the window manager placed the window, Qt's record of the window's
    // place can lag behind the X server until the window is first moved (a
    // run's first window, placed by the window manager, reads as standing at
    // the screen's corner). The pointer's event itself tells where the
    // window's own area stands: the record is set from it, so that the window
    // system's move, which starts from the point Qt maps the pointer to, moves
    // by the pointer's travel. Where the record holds, nothing changes.
    QWindow* handle = windowHandle();
    if (!handle) return;
    const QPoint origin = (event.globalPosition() - event.position()).toPoint();
    if (handle->mapToGlobal(QPoint(0, 0)) != origin) handle->setPosition(origin);
}

bool CBitmapDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ChildPolished) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            ApplyStaticTransparency(child);
    }
    return QDialog::event(event);
}

void CBitmapDialog::ApplyStaticTransparency()
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) ApplyStaticTransparency(child);
}

void CBitmapDialog::ApplyStaticTransparency(QWidget* child)
{
    // Trackbars keep their own background; every other static shows the picture through.
    if (qobject_cast<QAbstractSlider*>(child)) {
        child->setAutoFillBackground(true);
    } else if (qobject_cast<QLabel*>(child)) {
        child->setAutoFillBackground(!m_bStaticTransparent);
    }
}

void CBitmapDialog::KeepLabelsBeneathControls()
{
    // A label whose box reaches over a control placed beside it gives way: it
    // takes no clicks (links excepted) and the controls are drawn above it
    // (raised in their own order; labels and pictures keep theirs).
    QList<QWidget*> parents = findChildren<QWidget*>();
    parents.prepend(this);
    for (QWidget* parent : parents) {
        QList<QWidget*> controls;
        for (QObject* child : parent->children()) {
            if (auto* label = qobject_cast<QLabel*>(child)) {
                auto* link = qobject_cast<CLabel*>(label);
                if (!link || !link->IsLink()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
            } else if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QAbstractSlider*>(child) ||
                       qobject_cast<CBitmapSlider*>(child) || qobject_cast<QLineEdit*>(child)) {
                controls.append(static_cast<QWidget*>(child));
            }
        }
        for (QWidget* control : controls) control->raise();
    }
}

void CBitmapDialog::showEvent(QShowEvent* event)
{
    KeepLabelsBeneathControls();
    QDialog::showEvent(event);
    // A dialog of its own (the About box) stands centred on its window where
    // the X server has it: Qt centres it where it believes the window stands,
    // which before the window has moved may not be where the window manager put it.
    if (isWindow() && parentWidget() && parentWidget()->window()->isVisible())
        if (const auto place = platform::ui::CentredOn(frameGeometry().size(), *parentWidget()->window()))
            move(place->topLeft());
}
