// The LED page's board drawing, lamps, digits, slots, connectors, buttons and
// chip markers, and the MOSFET page's thermometers and unit pictures.
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Palette.h"
#include "SkinTable.h"

namespace skingen {

namespace {

// The board greens, silkscreen and metal tones of the LED page's pictures; kDark is the background
// of the board, digit, switch and thermometer pictures.
const QColor kBoard(18, 52, 44);
const QColor kBoardLight(30, 78, 64);
const QColor kTrace(44, 110, 90);
const QColor kSilk(200, 230, 220);
const QColor kMetal(150, 160, 170);
const QColor kDark(16, 20, 26);

// A board seen from above: socket, memory slots, chipset, connectors' edge.
void DrawBoard(QPainter& p, const QSize& size, const QString& kind)
{
    // Most shapes sit at fixed coordinates, so only the board outline, traces, back-panel edge and
    // title band follow the picture's size.
    const int w = size.width(), h = size.height();
    p.fillRect(0, 0, w, h, kDark);
    p.setPen(QPen(kTrace, 1));
    p.setBrush(kBoard);
    // The .5 offsets put the 1-pixel outline on pixel centres, so antialiasing keeps it sharp.
    p.drawRoundedRect(QRectF(150.5, 20.5, w - 160, h - 90), 6, 6);
    // Traces.
    for (int y = 60; y < h - 80; y += 23) p.drawLine(160, y, w - 20, y + 8);
    // Back-panel edge.
    p.fillRect(QRect(370, 26, w - 390, 60), kBoardLight);
    // CPU socket with its phases around it.
    p.setBrush(QColor(40, 44, 52));
    p.setPen(QPen(kMetal, 2));
    p.drawRect(QRect(380, 130, 110, 110));
    p.setPen(kSilk);
    p.setFont(Font(14, true));
    // kind is the entry's label: "AMD" marks the socket AM3, and any other label marks it CPU.
    p.drawText(QRect(380, 130, 110, 110), Qt::AlignCenter, kind == QLatin1String("AMD") ? "AM3" : "CPU");
    // Memory slots.
    const int dimms = kind == QLatin1String("2RAM") ? 2 : kind == QLatin1String("X58") ? 6 : 4;
    // "2RAM" gives two slots, "X58" six and any other kind four, each 10 pixels right of the last
    // from x 505: a dark slot with a lighter inset one pixel in.
    for (int i = 0; i < dimms; ++i) {
        p.fillRect(QRect(505 + i * 10, 120, 6, 230), QColor(30, 30, 36));
        p.fillRect(QRect(506 + i * 10, 122, 4, 226), QColor(90, 96, 110));
    }
    // Chipset.
    p.setPen(QPen(kMetal, 1));
    p.setBrush(QColor(34, 38, 46));
    p.drawRect(QRect(300, 300, 60, 60));
    p.setPen(kSilk);
    p.setFont(Font(10, true));
    // Only "X58" labels the chipset IOH; every other kind gets PCH.
    p.drawText(QRect(300, 300, 60, 60), Qt::AlignCenter, kind == QLatin1String("X58") ? "IOH" : "PCH");
    // Title band.
    p.setPen(kTextDim);
    p.setFont(Font(11, false));
    p.drawText(QRect(160, h - 66, w - 170, 18), Qt::AlignRight, QStringLiteral("Board LEDs"));
}

void DrawLamp(QPainter& p, const QSize& size, const QString& colour)
{
    // Any colour name other than blue or green lights white.
    const QColor lit = colour == QLatin1String("blue") ? QColor(40, 140, 255)
                       : colour == QLatin1String("green") ? QColor(60, 230, 90)
                                                          : QColor(235, 240, 245);
    // d is the lamp's diameter, one pixel short of the smaller side at each edge. The gradient's
    // centre sits up and left by d/6 with radius d/1.5, so a 20x20 lamp has d 18, centre (7, 7)
    // and radius 12, with its highlight toward the top left.
    const qreal d = std::min(size.width(), size.height()) - 2;
    QRadialGradient glow(QPointF(size.width() / 2.0 - d / 6, size.height() / 2.0 - d / 6), d / 1.5);
    glow.setColorAt(0, lit.lighter(150));
    glow.setColorAt(1, lit.darker(160));
    p.setPen(QPen(kDark, 1));
    p.setBrush(glow);
    p.drawEllipse(QRectF((size.width() - d) / 2, (size.height() - d) / 2, d, d));
}

// Segments a..g of the digits 0..9 as bits 0..6.
constexpr unsigned kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(QPainter& p, const QSize& size, int digit)
{
    p.fillRect(QRect(QPoint(0, 0), size), kDark);
    // Outside 0..9 no segment is lit and the digit shows dark. A label that is not a number reads
    // as 0 through QString::toInt, so it draws a 0.
    const unsigned on = digit >= 0 && digit <= 9 ? kSegments[digit] : 0;
    // t is the segment thickness and m the margin from the edge. Each vertical segment takes half
    // the height less the margin and one and a half thicknesses, so the upper and lower pairs meet
    // the middle bar.
    const qreal w = size.width(), h = size.height(), t = 2.5, m = 2;
    const QRectF segments[7] = {
        {m + t, m, w - 2 * m - 2 * t, t},              // a
        {w - m - t, m + t, t, h / 2 - m - 1.5 * t},    // b
        {w - m - t, h / 2 + t / 2, t, h / 2 - m - 1.5 * t},  // c
        {m + t, h - m - t, w - 2 * m - 2 * t, t},      // d
        {m, h / 2 + t / 2, t, h / 2 - m - 1.5 * t},    // e
        {m, m + t, t, h / 2 - m - 1.5 * t},            // f
        {m + t, h / 2 - t / 2, w - 2 * m - 2 * t, t},  // g
    };
    // Bit s of the table picks segment s. Unlit segments are drawn dim green rather than left out,
    // so the whole figure stays faintly visible.
    for (int s = 0; s < 7; ++s) p.fillRect(segments[s], (on >> s & 1) ? QColor(60, 230, 90) : QColor(20, 48, 28));
}

void DrawSlot(QPainter& p, const QSize& size, const QString& kind)
{
    // A kind starting with "card" draws the slot in the left third and an audio card in the rest;
    // any other kind fills the whole width with the slot.
    const bool card = kind.startsWith(QLatin1String("card"));
    // Only "pci" and "vga" get a colour of their own; card kinds and all others get the dark slot.
    const QColor colour = kind == QLatin1String("pci") ? QColor(235, 235, 225)
                          : kind == QLatin1String("vga") ? QColor(60, 120, 210)
                                                         : QColor(30, 32, 38);
    p.fillRect(QRect(QPoint(0, 0), size), kBoard);
    const int slotWidth = card ? size.width() / 3 : size.width();
    p.setPen(QPen(kMetal, 1));
    p.setBrush(colour);
    p.drawRect(QRect(0, 0, slotWidth - 1, size.height() - 1));
    // The centre key line is dark on a light slot and metal on a dark one, so it shows on either.
    p.fillRect(QRect(slotWidth / 2 - 1, 3, 2, size.height() - 6), colour.lightness() > 128 ? kDark : kMetal);
    if (card) {
        // The audio card standing in the slot, its light on or off.
        p.setBrush(QColor(20, 90, 60));
        p.drawRect(QRect(slotWidth, 2, size.width() - slotWidth - 1, size.height() - 5));
        // Any card kind ending in "on" lights the card's lamp.
        const bool on = kind.endsWith(QLatin1String("on"));
        p.setBrush(on ? QColor(60, 230, 255) : QColor(40, 50, 56));
        p.drawEllipse(QRect(slotWidth + 4, size.height() / 2 - 4, 8, 8));
    }
}

void DrawPort(QPainter& p, const QSize& size, const QString& kind)
{
    p.fillRect(QRect(QPoint(0, 0), size), QColor(120, 126, 134));
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(170, 176, 184));
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    // Only KeyMos, Audio and DSub get a colour; any other kind draws its opening dark.
    p.setBrush(kind == QLatin1String("KeyMos") ? QColor(120, 60, 160)
               : kind == QLatin1String("Audio") ? QColor(60, 170, 80)
               : kind == QLatin1String("DSub")  ? QColor(40, 70, 160)
                                                : kDark);
    const QRect inner(2, 2, size.width() - 5, size.height() - 5);
    if (kind == QLatin1String("Audio") || kind == QLatin1String("KeyMos")) {
        // Two round jacks, one at the top and one at the bottom. d fits the inner width or half
        // its height, so an inner 20x30 area gets d = min(20, 15) - 1 = 14.
        const int d = std::min(inner.width(), inner.height() / 2) - 1;
        p.drawEllipse(QRect(inner.center().x() - d / 2, inner.top(), d, d));
        p.drawEllipse(QRect(inner.center().x() - d / 2, inner.bottom() - d, d, d));
    } else {
        p.drawRect(inner.adjusted(1, 1, -1, -1));
    }
}

void DrawLabelled(QPainter& p, const QSize& size, const Entry& entry, const QColor& base, int textPixels)
{
    // Hover lightens by 130 percent here, less than the 140 the main window's controls use.
    const QColor fill = StateTint(entry.state, base, 130);
    p.setPen(QPen(entry.state == State::Disabled ? kTextDim : kAccent, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    p.setPen(entry.state == State::Disabled ? kTextDim : kText);
    // The caption fits the picture: a smaller font where it would not.
    int pixels = textPixels;
    while (pixels > 6 && QFontMetrics(Font(pixels, true)).horizontalAdvance(entry.label) > size.width() - 4) --pixels;
    // The shrinking stops at 6 pixels, so a label still too wide at that size is drawn at 6
    // anyway.
    p.setFont(Font(pixels, true));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, entry.label);
}

// A switch names the action a click takes: "Turn On" on a dark switch (the
// group's LEDs off), "Turn Off" on a lit one (the LEDs on).
void DrawSwitch(QPainter& p, const QSize& size, const QString& label)
{
    // Any label other than exactly "Turn Off" draws the dark switch.
    const bool lit = label == QLatin1String("Turn Off");
    p.fillRect(QRect(QPoint(0, 0), size), kDark);
    p.setPen(QPen(kMetal, 1));
    p.setBrush(lit ? QColor(30, 130, 80) : QColor(56, 62, 70));
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), size.height() / 2.0, size.height() / 2.0);
    // The knob is a circle 3 pixels in from top and bottom, at the right end when lit and the left
    // end when dark; the caption takes the other end.
    const int knob = size.height() - 6;
    p.setBrush(lit ? QColor(120, 255, 170) : QColor(150, 156, 164));
    p.drawEllipse(QRect(lit ? size.width() - knob - 3 : 3, 3, knob, knob));
    p.setPen(kText);
    const QRect text(lit ? 4 : knob + 5, 0, size.width() - knob - 9, size.height());
    // The caption starts at half the height, at least 8 pixels, and shrinks to fit down to 6 like
    // the other captions.
    int pixels = std::max(8, size.height() / 2);
    while (pixels > 6 && QFontMetrics(Font(pixels, true)).horizontalAdvance(label) > text.width()) --pixels;
    p.setFont(Font(pixels, true));
    p.drawText(text, Qt::AlignCenter, label);
}

void DrawChip(QPainter& p, const QSize& size, const Entry& entry)
{
    // A pressed chip is the marked one, with a yellow two-pixel border and yellow text; a disabled
    // chip only gets a lighter body.
    const bool marked = entry.state == State::Pressed;
    p.fillRect(QRect(QPoint(0, 0), size), kBoard);
    p.setPen(QPen(marked ? QColor(255, 210, 60) : kMetal, marked ? 2 : 1));
    p.setBrush(entry.state == State::Disabled ? QColor(50, 54, 60) : QColor(28, 30, 36));
    p.drawRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3));
    p.setPen(marked ? QColor(255, 210, 60) : kSilk);
    int pixels = std::max(7, size.height() / 2);
    while (pixels > 6 && QFontMetrics(Font(pixels, true)).horizontalAdvance(entry.label) > size.width() - 6) --pixels;
    p.setFont(Font(pixels, true));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, entry.label);
}

void DrawThermoBar(QPainter& p, const QSize& size)
{
    p.fillRect(QRect(QPoint(0, 0), size), kDark);
    // The tube is a third of the width, centred and fully rounded at its ends. The heat runs from
    // red at the top through yellow to blue at the bottom.
    const int tube = size.width() / 3;
    QLinearGradient heat(0, 0, 0, size.height());
    heat.setColorAt(0, QColor(230, 60, 40));
    heat.setColorAt(0.5, QColor(230, 200, 40));
    heat.setColorAt(1, QColor(40, 160, 230));
    p.setPen(QPen(kMetal, 1));
    p.setBrush(heat);
    p.drawRoundedRect(QRectF((size.width() - tube) / 2.0, 1.5, tube, size.height() - 3), tube / 2.0, tube / 2.0);
    p.setPen(kTextDim);
    // Scale ticks go every 11 pixels along the left edge, at least 4 pixels from each end.
    for (int y = 4; y < size.height() - 4; y += 11) p.drawLine(0, y, 3, y);
}

void DrawThermoThumb(QPainter& p, const QSize& size, bool active)
{
    p.fillRect(QRect(QPoint(0, 0), size), kDark);
    p.setPen(QPen(kDark, 1));
    // active is the Pressed state passed in by DrawLedPicture, and it only brightens the fill. The
    // shaft over the middle third is drawn first and the arrow on top of it.
    p.setBrush(active ? QColor(255, 255, 255) : QColor(210, 220, 230));
    QPolygon arrow;
    arrow << QPoint(0, 0) << QPoint(size.width() - 1, size.height() / 2) << QPoint(0, size.height() - 1);
    p.drawRect(QRect(size.width() / 3, 1, size.width() / 3, size.height() - 3));
    p.drawPolygon(arrow);
}

}  // namespace

bool DrawLedPicture(QImage& image, const Entry& entry)
{
    // Returns false for any style that is not an LED or thermometer picture, so Draw falls through
    // to its own styles. This painter ends when the function returns, before any other painter
    // opens on the image.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize size = image.size();
    switch (entry.style) {
    case Style::LedBoard: DrawBoard(p, size, entry.label); return true;
    case Style::LedLamp:
        // DrawLamp paints only the round lamp, so the corners are given the board colour here
        // first.
        p.fillRect(image.rect(), kBoard);
        DrawLamp(p, size, entry.label);
        return true;
    case Style::LedDigit: DrawDigit(p, size, entry.label.toInt()); return true;
    case Style::LedSlot: DrawSlot(p, size, entry.label); return true;
    case Style::LedPort: DrawPort(p, size, entry.label); return true;
    // The caption of a button starts at 12 pixels or the height less 8, and that of a badge at 14
    // or the height less 6, whichever is smaller.
    case Style::LedButton: DrawLabelled(p, size, entry, QColor(24, 70, 110), std::min(12, size.height() - 8)); return true;
    case Style::LedSwitch: DrawSwitch(p, size, entry.label); return true;
    case Style::LedChip: DrawChip(p, size, entry); return true;
    case Style::LedBadge: DrawLabelled(p, size, entry, QColor(30, 40, 56), std::min(14, size.height() - 6)); return true;
    case Style::ThermoBar: DrawThermoBar(p, size); return true;
    case Style::ThermoThumb: DrawThermoThumb(p, size, entry.state == State::Pressed); return true;
    default: return false;
    }
}

}  // namespace skingen
