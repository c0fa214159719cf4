/*
 * Custom Qt widgets for skinned pages: a label that shrinks and then elides text too wide for its
 * box, a captioned rounded frame, hand-painted dot-matrix and seven-segment displays, a picture
 * that plays multi-frame files as a movie, and a read-only table that sizes itself to its texts.
 * CLabel and CGridCtrl share FittingFont, which steps a font down until a text fits; where even
 * the smallest size is too wide, the whole text becomes the tool tip. Colours arrive as COLORREF
 * and are converted with ColorFromRef when set or painted. The displays redraw every character
 * cell from the glyph table or the segment bits on each paint.
 */
#include "frame/Statics.h"

#include <algorithm>

#include <QHeaderView>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QUrl>

#include "frame/SkinButton.h"
#include "platform/process/Folders.h"
#include "platform/ui/Ui.h"

// --- CLabel ---

CLabel::CLabel(QWidget* parent, int id) : QLabel(parent), m_id(id) {}

CLabel& CLabel::SetText(const QString& text)
{
    setText(text);
    return *this;
}

// m_color is kept only for TextColor(); what is drawn comes from the WindowText palette entry.
CLabel& CLabel::SetTextColor(COLORREF color)
{
    m_color = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ColorFromRef(color));
    setPalette(palette);
    return *this;
}

CLabel& CLabel::SetFontBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
    return *this;
}

CLabel& CLabel::SetFontSize(int points)
{
    QFont f = font();
    // A zero or negative size leaves the point size as it was.
    if (points > 0) f.setPointSize(points);
    setFont(f);
    return *this;
}

CLabel& CLabel::SetFontUnderline(bool underline)
{
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
    return *this;
}

CLabel& CLabel::SetTransparent(bool transparent)
{
    // Without auto-fill no background is painted, so the parent shows through.
    setAutoFillBackground(!transparent);
    return *this;
}

// Only click handling changes here; underline and cursor are set by SetFontUnderline and
// SetLinkCursor.
CLabel& CLabel::SetLink(bool link, bool notifyParent)
{
    m_link = link;
    m_notifyParent = notifyParent;
    return *this;
}

CLabel& CLabel::SetLinkCursor(bool hand)
{
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return *this;
}

void CLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The base handler sees every release; only a left-button release on a link acts.
    if (event->button() != Qt::LeftButton || !m_link) return;
    // With notifyParent the id given at construction is emitted and nothing is opened; otherwise
    // the label's own text is handed to OpenUrl as the address.
    if (m_notifyParent) emit linkClicked(m_id);
    else platform::ui::OpenUrl(text().toStdString());
}

// Example: a 10 pt font whose text needs 120 px for a width of 100 tries 9.5, 9.0 and so on,
// stopping at the first size that fits or at 7.0. A 16 px font starts at 12 pt, and its first
// step, 11.5 pt, becomes 15 px.
QFont FittingFont(QFont font, const QString& text, int width)
{
    // pointSizeF() is not positive for a font set in pixels, which selects the pixel branch.
    const bool byPoints = font.pointSizeF() > 0;
    // A font sized in pixels steps by the pixels of half a point at 96 dpi.
    double size = byPoints ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    while (QFontMetrics(font).horizontalAdvance(text) > width && size > kSmallestPoints) {
        // The clamp makes the last step land exactly on kSmallestPoints (7.3 goes to 7.0, not
        // 6.8), which also ends the loop.
        size = std::max(kSmallestPoints, size - 0.5);
        if (byPoints) font.setPointSizeF(size);
        else font.setPixelSize(std::max(1, static_cast<int>(size * 96.0 / 72.0)));
    }
    return font;
}

bool CLabel::Fits() const
{
    // These are the cases QLabel draws unchanged: no text, wrapped, rich or multi-line text, a
    // pixmap, or one line within the contents width.
    return text().isEmpty() || wordWrap() || textFormat() == Qt::RichText || text().contains(QLatin1Char('\n')) ||
           !pixmap().isNull() || fontMetrics().horizontalAdvance(text()) <= contentsRect().width();
}

QFont CLabel::ShownFont() const
{
    return Fits() ? font() : FittingFont(font(), text(), contentsRect().width());
}

bool CLabel::Elides() const
{
    // Elision is needed only when shrinking to the smallest size did not make the text fit.
    return !Fits() && QFontMetrics(ShownFont()).horizontalAdvance(text()) > contentsRect().width();
}

QString CLabel::ShownText() const
{
    return Elides() ? QFontMetrics(ShownFont()).elidedText(text(), Qt::ElideRight, contentsRect().width()) : text();
}

void CLabel::paintEvent(QPaintEvent* event)
{
    // A shortened text carries the whole one as its tool tip.
    const QString tip = Elides() ? text() : QString();
    // Comparing first avoids setting the tool tip on every paint; it is cleared once the text fits
    // again.
    if (toolTip() != tip) setToolTip(tip);
    // Fitting labels keep QLabel's own painting.
    if (Fits()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(ShownFont());
    // drawItemText keeps the alignment (mirrored for right-to-left layouts), the palette and the
    // disabled look, but uses the smaller font and the elided text.
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

// --- CXPGroupBox ---

CXPGroupBox::CXPGroupBox(QWidget* parent, int) : QWidget(parent)
{
    // The box only draws a frame, so clicks reach the widgets below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CXPGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setBold(m_bold);
    painter.setFont(f);
    const int captionHeight = painter.fontMetrics().height();
    // The top edge sits at half the caption height, so the border line runs through the caption;
    // the 0.5 insets put the 1 px antialiased line on pixel centres.
    const QRectF frame = QRectF(rect()).adjusted(0.5, captionHeight / 2.0, -0.5, -0.5);
    painter.setPen(ColorFromRef(m_borderColor));
    painter.drawRoundedRect(frame, 4, 4);
    if (!m_caption.isEmpty()) {
        const int textWidth = painter.fontMetrics().horizontalAdvance(m_caption);
        // The caption box starts 8 px in and is 3 px wider than the text on each side.
        const QRect captionRect(8, 0, textWidth + 6, captionHeight);
        painter.setPen(ColorFromRef(m_captionColor));
        painter.drawText(captionRect, Qt::AlignCenter, m_caption);
    }
}

// --- CMatrixStatic ---

namespace {

// One character and its seven rows of dots.
struct GlyphRow {
    char c;
    unsigned char rows[7];
};

// 5x7 dots for the characters the displays show.
constexpr GlyphRow kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};

void DrawSegment(QPainter& painter, int segment, const QRectF& cell, const QColor& color)
{
    // The bar thickness t is a sixth of the cell width, at least 2. For a 30x60 cell t is 5: bar a
    // is 20x5 at the top, and each side bar is 5 wide and 22.5 tall.
    const qreal w = cell.width(), h = cell.height(), t = std::max<qreal>(2.0, w / 6.0);
    const qreal x = cell.x(), y = cell.y();
    QRectF bar;
    switch (segment) {
    case 0: bar = QRectF(x + t, y, w - 2 * t, t); break;                       // a
    case 1: bar = QRectF(x + w - t, y + t, t, h / 2 - 1.5 * t); break;         // b
    case 2: bar = QRectF(x + w - t, y + h / 2 + t / 2, t, h / 2 - 1.5 * t); break;  // c
    case 3: bar = QRectF(x + t, y + h - t, w - 2 * t, t); break;               // d
    case 4: bar = QRectF(x, y + h / 2 + t / 2, t, h / 2 - 1.5 * t); break;     // e
    case 5: bar = QRectF(x, y + t, t, h / 2 - 1.5 * t); break;                 // f
    // Any segment number above 5 draws the middle bar.
    default: bar = QRectF(x + t, y + h / 2 - t / 2, w - 2 * t, t); break;      // g
    }
    painter.fillRect(bar, color);
}

}  // namespace

std::vector<unsigned char> CMatrixStatic::Glyph(QChar c)
{
    // Lowercase folds to uppercase; toLatin1 yields 0 for characters outside Latin-1, which
    // matches no entry.
    const char key = static_cast<char>(c.toUpper().toLatin1());
    for (const GlyphRow& glyph : kGlyphs)
        if (glyph.c == key) return {std::begin(glyph.rows), std::end(glyph.rows)};
    // A character without a glyph is drawn as a cell of dark dots.
    return std::vector<unsigned char>(7, 0);
}

CMatrixStatic::CMatrixStatic(QWidget* parent, int) : QWidget(parent) {}

void CMatrixStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(m_background));
    painter.setRenderHint(QPainter::Antialiasing);
    // Each character takes 6x8 cells: 5x7 dots plus one column and one row of spacing. A 240 px
    // width with 8 characters per line gives cells 5 px wide.
    const qreal cellW = width() / (m_charsPerLine * 6.0);
    const qreal cellH = height() / (m_lines * 8.0);
    // The dot is 80% of the smaller cell side, at least 1 px, leaving a gap between neighbours;
    // 5x6 cells give 4 px dots.
    const qreal dot = std::max<qreal>(1.0, std::min(cellW, cellH) * 0.8);
    // Text fills the grid line by line; text past the last position is not drawn, and positions
    // past the end of the text show dark dots.
    for (int i = 0; i < m_lines * m_charsPerLine; ++i) {
        const int line = i / m_charsPerLine, column = i % m_charsPerLine;
        const auto rows = i < m_text.size() ? Glyph(m_text[i]) : std::vector<unsigned char>(7, 0);
        for (int r = 0; r < 7; ++r)
            for (int b = 0; b < 5; ++b) {
                // The mask starts at 0x10 for the leftmost dot (b = 0) and ends at 0x01 for the
                // rightmost (b = 4).
                const bool lit = rows[static_cast<std::size_t>(r)] & (0x10 >> b);
                painter.setPen(Qt::NoPen);
                painter.setBrush(ColorFromRef(lit ? m_on : m_off));
                painter.drawEllipse(QRectF((column * 6 + b) * cellW, (line * 8 + r) * cellH, dot, dot));
            }
    }
}

// --- CDigiStatic ---

unsigned CDigiStatic::Segments(QChar c)
{
    static constexpr unsigned kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // The digit value indexes the table.
    if (c.isDigit()) return kDigits[c.digitValue()];
    if (c == QLatin1Char('-')) return 0x40;
    return 0;
}

CDigiStatic::CDigiStatic(QWidget* parent, int) : QWidget(parent) {}

void CDigiStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(m_background));
    // '.' and ':' take no cell of their own, so "12:34" has four cells.
    int cells = 0;
    for (QChar c : m_text)
        if (c != QLatin1Char('.') && c != QLatin1Char(':')) ++cells;
    // With no digit cells there is nothing to lay out, and cellW would divide by zero.
    if (cells == 0) return;
    const qreal cellW = width() / static_cast<qreal>(cells);
    // Example: 200 px and four cells give cellW 50 and pad 7.5, so each digit box is 35 px wide.
    const qreal pad = cellW * 0.15;
    int cell = 0;
    for (QChar c : m_text) {
        if (c == QLatin1Char('.') || c == QLatin1Char(':')) {
            // The point sits at the bottom right of the previous cell.
            const qreal x = cell * cellW - pad;
            painter.fillRect(QRectF(x - pad / 2, height() - pad * 1.5, pad, pad), ColorFromRef(m_on));
            // A colon adds a second dot a third of the way down.
            if (c == QLatin1Char(':')) painter.fillRect(QRectF(x - pad / 2, height() / 3.0, pad, pad), ColorFromRef(m_on));
            continue;
        }
        const QRectF box(cell * cellW + pad, pad, cellW - 2 * pad, height() - 2 * pad);
        const unsigned segments = Segments(c);
        for (int s = 0; s < 7; ++s)
            DrawSegment(painter, s, box, ColorFromRef(segments & (1u << s) ? m_on : m_off));
        ++cell;
    }
}

// --- CPictureEx ---

CPictureEx::CPictureEx(QWidget* parent, int) : QLabel(parent) {}

CPictureEx::~CPictureEx()
{
    // UnLoad stops the movie and deletes it.
    UnLoad();
}

bool CPictureEx::Load(const QString& programPath)
{
    // The old picture is dropped first, so a failed load leaves the label empty.
    UnLoad();
    const QString path = QString::fromStdString(platform::process::ResolveDataPath(programPath.toStdString()));
    QImageReader reader(path);
    // Only a file with more than one frame becomes a movie; a single-frame file is loaded as a
    // still pixmap.
    if (reader.supportsAnimation() && reader.imageCount() > 1) {
        m_movie = new QMovie(path, QByteArray(), this);
        if (!m_movie->isValid()) {
            // After a failed movie, UnLoad leaves m_movie null, so IsAnimated reports false.
            UnLoad();
            return false;
        }
        return true;
    }
    // The still picture is only shown once Draw is called.
    m_still = QPixmap(path);
    return !m_still.isNull();
}

bool CPictureEx::Draw()
{
    // Load only prepares the picture; Draw puts it on the label and returns false when nothing is
    // loaded.
    if (m_movie) {
        setMovie(m_movie);
        m_movie->start();
        return true;
    }
    if (m_still.isNull()) return false;
    setPixmap(m_still);
    return true;
}

void CPictureEx::Stop()
{
    // QMovie restarts from its first frame when Draw starts it again.
    if (m_movie) m_movie->stop();
}

void CPictureEx::UnLoad()
{
    if (m_movie) {
        m_movie->stop();
        // The label is detached before the movie is deleted, so it holds no pointer to a deleted
        // movie.
        setMovie(nullptr);
        delete m_movie;
        m_movie = nullptr;
    }
    m_still = QPixmap();
    clear();
}

bool CPictureEx::IsAnimated() const
{
    return m_movie != nullptr;
}

bool CPictureEx::IsPlaying() const
{
    // An animation that is stopped or paused reports false.
    return m_movie && m_movie->state() == QMovie::Running;
}

// --- CGridCtrl ---

CGridCtrl::CGridCtrl(QWidget* parent, int) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum of 1 lets FitToContents shrink shared columns and rows down to one pixel.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Applies the default colour members to the palette.
    SetGridColors(m_text, m_background, m_fixedBackground);
}

void CGridCtrl::FitToContents(QSize most)
{
    // Every cell in the grid's own font again: texts of an earlier fit may
    // have been drawn smaller.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* cell = item(r, c)) cell->setData(Qt::FontRole, QVariant());
    // Measured in the reset fonts, so a text shrunk by an earlier fit gets its full width back.
    resizeColumnsToContents();
    resizeRowsToContents();
    const int frame = 2 * frameWidth();
    auto total = [](int count, auto size) {
        int sum = 0;
        for (int i = 0; i < count; ++i) sum += size(i);
        return sum;
    };
    // Columns after the first share what room is left when they are too wide
    // together (their texts are then elided); rows likewise.
    auto share = [&](int count, int room, auto size, auto setSize) {
        // Example: room 300, the first column 100 and three others 260 in total give each of the
        // three 200 / 3 = 66 px; the first column keeps its width.
        if (count < 2 || total(count, size) <= room) return;
        // When the first column alone exceeds the room, the others get 1 px each.
        const int each = std::max(1, (room - size(0)) / (count - 1));
        for (int i = 1; i < count; ++i) setSize(i, each);
    };
    share(columnCount(), most.width() - frame, [this](int c) { return columnWidth(c); },
          [this](int c, int w) { setColumnWidth(c, w); });
    share(rowCount(), most.height() - frame, [this](int r) { return rowHeight(r); },
          [this](int r, int h) { setRowHeight(r, h); });
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* cell = item(r, c);
            if (!cell || cell->text().isEmpty()) continue;
            const int room = CellTextRoom(c);
            const QFont fitting = FittingFont(CellFont(r, c), cell->text(), room);
            // Only changed cells get their own font, so a cell that fits keeps following the
            // grid's font through CellFont.
            if (fitting != CellFont(r, c)) cell->setFont(fitting);
            // The tool tip is set only when the text is still too wide at the smallest size, and
            // cleared otherwise.
            cell->setToolTip(QFontMetrics(fitting).horizontalAdvance(cell->text()) > room ? cell->text() : QString());
        }
    // The grid takes exactly the sum of its sections plus the frame on both sides.
    resize(total(columnCount(), [this](int c) { return columnWidth(c); }) + frame,
           total(rowCount(), [this](int r) { return rowHeight(r); }) + frame);
}

int CGridCtrl::CellTextRoom(int column) const
{
    // The item view draws a cell's text inside the focus-frame margin plus
    // one pixel on either side, in the cell left of its grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Example: if the style's margin is 2, an 80 px column with grid lines leaves 80 - 1 - 6 = 73
    // px.
    return columnWidth(column) - (showGrid() ? 1 : 0) - 2 * margin;
}

QFont CGridCtrl::CellFont(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    // An item has its own font only when a fit shrank it or a caller set one; otherwise the grid's
    // font applies.
    return cell && cell->data(Qt::FontRole).isValid() ? cell->font() : font();
}

QTableWidgetItem* CGridCtrl::Cell(int row, int column)
{
    // An out-of-range cell yields null, which the callers skip; an in-range cell is created on
    // first use.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
        // New fixed cells get the fixed background and centred text; other cells take the
        // palette's colours.
        if (row < m_fixedRows || column < m_fixedColumns) {
            cell->setBackground(ColorFromRef(m_fixedBackground));
            cell->setTextAlignment(Qt::AlignCenter);
        }
    }
    return cell;
}

bool CGridCtrl::SetItemText(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = Cell(row, column);
    if (!cell) return false;
    cell->setText(text);
    return true;
}

QString CGridCtrl::GetItemText(int row, int column) const
{
    // Unlike Cell, this creates nothing; a cell never set reads as empty text.
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CGridCtrl::SetFixedRowCount(int rows)
{
    m_fixedRows = rows;
    StyleFixedCells();
}

void CGridCtrl::SetFixedColumnCount(int columns)
{
    m_fixedColumns = columns;
    StyleFixedCells();
}

void CGridCtrl::StyleFixedCells()
{
    // Cell creates any fixed cell that is missing, and a background set earlier with
    // SetItemBkColour in the fixed area is overwritten.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (r < m_fixedRows || c < m_fixedColumns)
                if (QTableWidgetItem* cell = Cell(r, c)) cell->setBackground(ColorFromRef(m_fixedBackground));
}

void CGridCtrl::SetItemFgColour(int row, int column, COLORREF color)
{
    if (QTableWidgetItem* cell = Cell(row, column)) cell->setForeground(ColorFromRef(color));
}

void CGridCtrl::SetItemBkColour(int row, int column, COLORREF color)
{
    if (QTableWidgetItem* cell = Cell(row, column)) cell->setBackground(ColorFromRef(color));
}

void CGridCtrl::SetGridColors(COLORREF text, COLORREF background, COLORREF fixedBackground)
{
    m_text = text;
    m_background = background;
    m_fixedBackground = fixedBackground;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ColorFromRef(background));
    palette.setColor(QPalette::Text, ColorFromRef(text));
    setPalette(palette);
    // The fixed cells are recoloured too; the constructor calls this with the default colour
    // members.
    StyleFixedCells();
}

void CGridCtrl::SetEditable(bool editable)
{
    // Editing starts only on a double click.
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
}
