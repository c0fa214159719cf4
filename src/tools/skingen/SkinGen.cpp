// Draws the skin set and the alarm sound into a data folder:
//   tw_skingen <folder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <cstdint>

#include "Palette.h"
#include "SkinTable.h"

namespace {

using skingen::Entry;
using skingen::Font;
using skingen::kAccent;
using skingen::kText;
using skingen::kTextDim;
using skingen::State;
using skingen::Style;

// The palette: deep blue steel with cyan light, green for section titles.
const QColor kCut(255, 0, 0);          // the transparent colour: only where the shape is cut
// The frame, panel and accent tones of the main window and the pages; kPanel also pre-fills every
// picture in Draw.
const QColor kFrame(14, 22, 34);
const QColor kPanel(20, 34, 50);
const QColor kPanelLight(34, 56, 80);
const QColor kAccentDim(40, 110, 150);
const QColor kGreen(90, 230, 120);

// The window's rounded outline: the picture inside, the cut colour outside.
// The edge is smoothed into the frame colour, never into the cut colour: the
// window shape is cut on the exact colour, so a pixel blended towards it would
// survive the cut as a reddish fringe. The outside is filled without
// anti-aliasing, so every pixel is either pure cut colour or the picture's own.
void CutRoundedShape(QImage& image, qreal radius)
{
    const QRectF bounds(0, 0, image.width(), image.height());
    QPainterPath inside;
    inside.addRoundedRect(bounds, radius, radius);

    // The result is a new RGB32 picture that replaces image. It is all frame colour at first, then
    // the old picture is drawn clipped to the rounded rectangle with antialiasing, so edge pixels
    // blend only with kFrame.
    QImage shaped(image.size(), QImage::Format_RGB32);
    shaped.fill(kFrame);
    QPainter painter(&shaped);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(inside);
    painter.drawImage(0, 0, image);
    // Clipping and antialiasing are switched off before the outside is filled, so the red has hard
    // edges and each outside pixel is exactly kCut.
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath outside;
    outside.addRect(bounds);
    outside = outside.subtracted(inside);
    painter.fillPath(outside, kCut);
    painter.end();
    image = shaped;
}

void DrawMainBackground(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = image.width(), h = image.height();
    QLinearGradient body(0, 0, 0, h);
    // The gradient goes from the lighter panel tone to the frame colour over the top 15 percent;
    // the rest stays frame colour.
    body.setColorAt(0, kPanelLight);
    body.setColorAt(0.15, kFrame);
    body.setColorAt(1, kFrame);
    p.fillRect(image.rect(), body);

    // Title band.
    p.setPen(Qt::NoPen);
    QLinearGradient band(0, 0, w, 0);
    band.setColorAt(0, QColor(30, 70, 100));
    band.setColorAt(1, kFrame);
    p.fillRect(QRect(0, 0, w, 62), band);
    p.setPen(kAccent);
    p.drawLine(16, 62, w - 16, 62);
    p.setFont(Font(26, true));
    p.setPen(kText);
    p.drawText(QRect(28, 10, 400, 44), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tunewright"));
    p.setFont(Font(12, false));
    p.setPen(kTextDim);
    // The subtitle starts at x 236, to the right of the 26-pixel title.
    p.drawText(QRect(236, 14, 300, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("mainboard utility"));

    // Menu panel on the left, page area on the right: the pages' place (194, 77)
    // down to below their bottom button row (442 pixels high), framed.
    p.setPen(QPen(kAccentDim, 1));
    p.setBrush(kPanel);
    // The menu panel and the page frame share the 446-pixel height from y 74.5; the page frame
    // starts at 192.5, just left of the pages' place.
    p.drawRoundedRect(QRectF(12.5, 74.5, 180, 446), 8, 8);
    p.setBrush(QColor(10, 16, 26));
    p.drawRoundedRect(QRectF(192.5, 74.5, 594, 446), 6, 6);

    // Footer line under the page area, around the logo, and the caption
    // below its right half, clear of the page area.
    p.setPen(QPen(kAccentDim, 1));
    p.drawLine(200, 540, 350, 540);
    p.drawLine(486, 540, w - 20, 540);
    p.setFont(Font(11, false));
    p.setPen(kTextDim);
    p.drawText(QRect(486, 546, w - 506, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Karvo mainboards"));
    p.end();
    // The cut comes after everything is drawn, because it turns the corners outside the outline
    // into the cut colour.
    CutRoundedShape(image, 18);
}

void DrawAboutBackground(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, image.height());
    body.setColorAt(0, kPanelLight);
    body.setColorAt(1, kFrame);
    p.fillRect(image.rect(), body);
    p.setPen(QPen(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 6, image.width() - 12, image.height() - 12), 12, 12);
    // The program's mark where the icon sits.
    p.setBrush(kAccentDim);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(150, 76, 36, 36));
    p.setPen(QPen(kText, 3));
    // Qt angles are in sixteenths of a degree: the arc starts at 30 degrees and runs 300, leaving
    // a 60-degree gap facing right.
    p.drawArc(QRectF(158, 84, 20, 20), 30 * 16, 300 * 16);
    p.end();
    // The about window is cut with a radius of 16, against 18 for the main window.
    CutRoundedShape(image, 16);
}

void DrawPageBackground(QImage& image)
{
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, image.height());
    fill.setColorAt(0, QColor(16, 26, 40));
    fill.setColorAt(1, QColor(10, 16, 26));
    p.fillRect(image.rect(), fill);
    // A faint grid, like a circuit board under the values.
    p.setPen(QColor(22, 36, 52));
    // Grid lines run every 40 pixels starting 20 in, so a 200-pixel side gets lines at 20, 60,
    // 100, 140 and 180.
    for (int x = 20; x < image.width(); x += 40) p.drawLine(x, 0, x, image.height());
    for (int y = 20; y < image.height(); y += 40) p.drawLine(0, y, image.width(), y);
}

// The main window's and pages' controls light up more when hovered than the
// LED page's pictures.
QColor StateFill(State state, const QColor& base)
{
    // 140 percent, against 130 for the LED page's buttons and badges; the pressed and disabled
    // tints are the same in both.
    return skingen::StateTint(state, base, 140);
}

// The rim of a chosen control: two pixels of bright light round its edge.
const QColor kRim(255, 225, 110);
void DrawBrightRim(QPainter& p, QSize size, qreal radius)
{
    // save and restore keep the caller's pen and brush, so drawing after the rim goes on with what
    // was set before it.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRim, 2));
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), radius, radius);
    p.restore();
}

void DrawFrameButton(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), kFrame);
    // The "exit" button is red; every other label uses the dim accent.
    const QColor base = entry.label == QLatin1String("exit") ? QColor(170, 50, 60) : kAccentDim;
    p.setBrush(StateFill(entry.state, base));
    p.setPen(QPen(entry.state == State::Disabled ? kTextDim : kAccent, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 4, 4);
    p.setPen(QPen(entry.state == State::Disabled ? kTextDim : kText, 2, Qt::SolidLine, Qt::RoundCap));
    const qreal w = image.width(), h = image.height();
    // "min" draws a bar low in the button and "exit" a cross; any other label draws a question
    // mark at 60 percent of the height.
    if (entry.label == QLatin1String("min")) {
        p.drawLine(QPointF(w * 0.3, h * 0.68), QPointF(w * 0.7, h * 0.68));
    } else if (entry.label == QLatin1String("exit")) {
        p.drawLine(QPointF(w * 0.32, h * 0.32), QPointF(w * 0.68, h * 0.68));
        p.drawLine(QPointF(w * 0.68, h * 0.32), QPointF(w * 0.32, h * 0.68));
    } else {
        p.setFont(Font(static_cast<int>(h * 0.6), true));
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("?"));
    }
}

void DrawLogo(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), kFrame);
    // Hover lightens the ink, pressed dims it and disabled greys it. The logo has no fill, only
    // its outline and label.
    const QColor ink = entry.state == State::Disabled ? kTextDim
                     : entry.state == State::Hover    ? kAccent.lighter(120)
                     : entry.state == State::Pressed  ? kAccentDim
                                                      : kAccent;
    p.setPen(QPen(ink, 2));
    p.drawRoundedRect(QRectF(2, 3, image.width() - 4, image.height() - 6), 8, 8);
    p.setFont(Font(20, true));
    p.drawText(image.rect(), Qt::AlignCenter, entry.label);
}

void DrawMenu(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), kPanel);
    // Draw sends here every style it does not name, so headers, plain, selected and disabled items
    // and Blank all reach this function.
    const bool header = entry.style == Style::MenuHeader || entry.style == Style::MenuHeaderOpen;
    const bool selected = entry.style == Style::MenuItemSelected;
    const bool disabled = entry.style == Style::MenuItemDisabled;
    const QRectF box(0.5, 0.5, image.width() - 1, image.height() - 1);
    if (header) {
        QLinearGradient fill(0, 0, image.width(), 0);
        fill.setColorAt(0, entry.style == Style::MenuHeaderOpen ? QColor(40, 96, 130) : kPanelLight);
        fill.setColorAt(1, kPanel);
        p.setBrush(fill);
        p.setPen(QPen(kAccentDim, 1));
        p.drawRoundedRect(box, 4, 4);
        // Group arrow: down when open, right when closed.
        QPolygonF arrow;
        const qreal cy = image.height() / 2.0;
        if (entry.style == Style::MenuHeaderOpen)
            arrow << QPointF(8, cy - 3) << QPointF(16, cy - 3) << QPointF(12, cy + 3);
        else
            arrow << QPointF(9, cy - 4) << QPointF(15, cy) << QPointF(9, cy + 4);
        p.setBrush(kAccent);
        p.setPen(Qt::NoPen);
        p.drawPolygon(arrow);
        p.setFont(Font(12, true));
        p.setPen(kGreen);
        p.drawText(QRectF(22, 0, image.width() - 24, image.height()), Qt::AlignVCenter | Qt::AlignLeft, entry.label);
        return;
    }
    // A blank entry keeps only the panel fill.
    if (entry.style == Style::Blank) return;
    // Only the selected item gets a highlighted box and the bright rim; the dot and text colours
    // then set selected, disabled and plain items apart.
    if (selected) {
        p.setBrush(QColor(36, 90, 120));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(box, 3, 3);
        DrawBrightRim(p, image.size(), 3);
    }
    p.setBrush(selected ? kAccent : disabled ? kTextDim : kAccentDim);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8, image.height() / 2.0), 2.5, 2.5);
    p.setFont(Font(12, selected));
    p.setPen(selected ? QColor(255, 255, 255) : disabled ? kTextDim : kText);
    p.drawText(QRectF(16, 0, image.width() - 18, image.height()), Qt::AlignVCenter | Qt::AlignLeft, entry.label);
}

void DrawPushButton(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), kFrame);
    QLinearGradient fill(0, 0, 0, image.height());
    // The state tint is applied before the gradient, so pressed, hovered and disabled buttons keep
    // the same lightening from top to bottom.
    const QColor base = StateFill(entry.state, QColor(40, 100, 140));
    fill.setColorAt(0, base.lighter(130));
    fill.setColorAt(1, base);
    p.setBrush(fill);
    p.setPen(QPen(entry.state == State::Disabled ? kTextDim : kAccent, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 5, 5);
    // The pressed picture is also the chosen one (a preset, a mode, a tab):
    // a bright rim sets it apart from its neighbours.
    if (entry.state == State::Pressed) DrawBrightRim(p, image.size(), 5);
    p.setFont(Font(12, true));
    p.setPen(entry.state == State::Disabled ? kTextDim : kText);
    p.drawText(image.rect(), Qt::AlignCenter, entry.label);
}

void DrawSeparator(QImage& image)
{
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(10, 16, 26));
    QLinearGradient rule(0, 0, image.width(), 0);
    rule.setColorAt(0, kAccent);
    rule.setColorAt(1, QColor(10, 16, 26));
    // A 2-pixel rule across the middle, fading from the accent on the left into the background.
    p.fillRect(QRect(0, image.height() / 2 - 1, image.width(), 2), rule);
}

void DrawSectionIcon(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(10, 16, 26));
    p.setBrush(kGreen);
    p.setPen(Qt::NoPen);
    const qreal h = image.height();
    // A right-pointing triangle, 4 pixels in from the left and right edges and 2 from the top and
    // bottom.
    p.drawPolygon(QPolygonF() << QPointF(4, 2) << QPointF(image.width() - 4, h / 2) << QPointF(4, h - 2));
}

void DrawRoundSwitch(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(10, 16, 26));
    const QRectF box(2, 2, image.width() - 4, image.height() - 4);
    QRadialGradient glow(box.center(), box.height());
    const QColor base = StateFill(entry.state, QColor(30, 130, 90));
    glow.setColorAt(0, base.lighter(150));
    glow.setColorAt(1, base);
    p.setBrush(glow);
    // A pressed switch gets a green border; every other state gets the accent.
    p.setPen(QPen(entry.state == State::Pressed ? kGreen : kAccent, 2));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The caption is 35 percent of the height, cut to whole pixels: a 32-pixel switch gives 0.35 x
    // 32 = 11.2, so 11.
    p.setFont(Font(static_cast<int>(image.height() * 0.35), true));
    p.setPen(kText);
    p.drawText(image.rect(), Qt::AlignCenter, entry.label);
}

void DrawStatePicture(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(10, 16, 26));
    // Every state but Disabled draws the green, on picture; Disabled draws the red-brown, off one.
    const bool on = entry.state != State::Disabled;
    p.setBrush(on ? QColor(30, 120, 60) : QColor(70, 40, 40));
    p.setPen(QPen(on ? kGreen : QColor(200, 90, 90), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 4, 4);
    p.setFont(Font(11, true));
    p.setPen(kText);
    p.drawText(image.rect(), Qt::AlignCenter, entry.label);
}

// A text in a script the build machine has no font for is drawn in English.
bool CanDraw(const QString& text)
{
    // The first character at or above U+2E80 decides: the text is drawable only if the font
    // database lists a Simplified or Traditional Chinese family. A text with no such character is
    // always drawable.
    for (QChar c : text)
        if (c.unicode() >= 0x2E80) {
            return !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty() ||
                   !QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty();
        }
    return true;
}

void DrawTextPicture(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(10, 16, 26));
    p.setFont(Font(16, false));
    p.setPen(kText);
    // The fallback is a fixed English sentence, whatever the label said.
    const QString text = CanDraw(entry.label) ? entry.label
                                              : QStringLiteral("OC Wisp: one button over-clocks processor and memory.");
    // The text keeps 48 pixels clear on the left and is centred vertically.
    p.drawText(image.rect().adjusted(48, 8, -8, -8), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void DrawChipPicture(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(10, 16, 26));
    // Only the label "action" draws in green, with the "OC »" arrow between processor and memory;
    // any other label draws the idle picture.
    const bool action = entry.label == QLatin1String("action");
    const QColor ink = action ? kGreen : kAccentDim;
    p.setPen(QPen(ink, 2));
    p.setBrush(action ? QColor(24, 60, 40) : kPanel);
    // The processor, its pins, and four memory modules.
    const QRectF cpu(70, 25, 100, 100);
    p.drawRoundedRect(cpu, 6, 6);
    // Six pins above and six below the processor, 15 pixels apart, starting 12 pixels in from its
    // left edge.
    for (int i = 0; i < 6; ++i) {
        const qreal at = cpu.left() + 12 + i * 15;
        p.drawLine(QPointF(at, cpu.top() - 8), QPointF(at, cpu.top()));
        p.drawLine(QPointF(at, cpu.bottom()), QPointF(at, cpu.bottom() + 8));
    }
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(300 + i * 40, 20, 22, 110));
    p.setFont(Font(16, true));
    p.setPen(action ? kGreen : kText);
    p.drawText(cpu, Qt::AlignCenter, QStringLiteral("CPU"));
    p.drawText(QRectF(290, 130, 170, 20), Qt::AlignCenter, QStringLiteral("Memory"));
    if (action) {
        p.setFont(Font(22, true));
        p.drawText(QRectF(180, 50, 110, 50), Qt::AlignCenter, QStringLiteral("OC \u00BB"));
    }
}

QImage Draw(const Entry& entry)
{
    // The image is filled with kPanel first, so a style whose drawer leaves areas unpainted shows
    // the panel colour there.
    QImage image(entry.width, entry.height, QImage::Format_RGB32);
    image.fill(kPanel);
    // LED and thermometer styles are drawn by DrawLedPicture; the switch below sees only the rest.
    if (skingen::DrawLedPicture(image, entry)) return image;
    switch (entry.style) {
    case Style::MainBackground: DrawMainBackground(image); break;
    case Style::AboutBackground: DrawAboutBackground(image); break;
    case Style::PageBackground: DrawPageBackground(image); break;
    case Style::FrameButton: DrawFrameButton(image, entry); break;
    case Style::Logo: DrawLogo(image, entry); break;
    case Style::PushButton: DrawPushButton(image, entry); break;
    case Style::Separator: DrawSeparator(image); break;
    case Style::SectionIcon: DrawSectionIcon(image); break;
    case Style::RoundSwitch: DrawRoundSwitch(image, entry); break;
    case Style::StatePicture: DrawStatePicture(image, entry); break;
    case Style::TextPicture: DrawTextPicture(image, entry); break;
    case Style::ChipPicture: DrawChipPicture(image, entry); break;
    default: DrawMenu(image, entry); break;
    }
    return image;
}

// Pure red is the cut colour: outside the cut shapes no pixel may be exactly it.
void KeepCutColourForShape(QImage& image, bool shaped)
{
    // The two shaped backgrounds keep their cut colour outside the outline. Every other picture
    // has exact red moved to (254, 0, 0), which looks the same but is no longer cut.
    if (shaped) return;
    // The alpha byte is masked off, since RGB32 pixels carry 0xFF there.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) image.setPixel(x, y, qRgb(254, 0, 0));
}

void PutLe(QByteArray& out, std::uint32_t value, int bytes)
{
    // Little-endian, low byte first: 0x1234 with two bytes appends 0x34 then 0x12. Bytes above the
    // count are dropped.
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The fan alarm: two alternating tones, 16-bit mono PCM, 22050 Hz, 0.8 s (it loops).
QByteArray AlarmWave()
{
    constexpr int kRate = 22050;
    // 22050 x 8 / 10 = 17640 samples.
    constexpr int kSamples = kRate * 8 / 10;
    QByteArray pcm;
    for (int i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The tone changes every kRate / 5 = 4410 samples (0.2 s), giving 880 Hz, 660, 880, 660
        // over the 0.8 s.
        const double frequency = (i / (kRate / 5)) % 2 == 0 ? 880.0 : 660.0;
        // A linear ramp over the first and last 200 samples: sample 100 plays at half strength,
        // and the middle plays at full strength.
        const double envelope = std::min(1.0, std::min(i, kSamples - i) / 200.0);
        // The peak is 9000 out of the 16-bit range of 32767.
        const auto sample = static_cast<std::int16_t>(std::lround(9000.0 * envelope * std::sin(2 * M_PI * frequency * t)));
        // The signed sample is stored as its two's-complement 16-bit pattern.
        PutLe(pcm, static_cast<std::uint16_t>(sample), 2);
    }
    QByteArray wav("RIFF");
    // The RIFF size counts everything after this field: 36 bytes for "WAVE", the format chunk and
    // the data chunk's header, plus the samples.
    PutLe(wav, static_cast<std::uint32_t>(36 + pcm.size()), 4);
    wav.append("WAVEfmt ");
    // The format chunk is 16 bytes long.
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);          // PCM
    PutLe(wav, 1, 2);          // mono
    PutLe(wav, kRate, 4);
    PutLe(wav, kRate * 2, 4);  // bytes per second
    PutLe(wav, 2, 2);          // block align
    PutLe(wav, 16, 2);         // bits
    wav.append("data");
    PutLe(wav, static_cast<std::uint32_t>(pcm.size()), 4);
    wav.append(pcm);
    return wav;
}

// ---- animated GIF ----

// The frames of an animation: a turning arc ("spin") or a ring that swells
// and fades ("pulse").
std::vector<QImage> AnimationFrames(const Entry& entry)
{
    std::vector<QImage> frames;
    // Eight frames at the 10 hundredths that main passes make a 0.8-second loop.
    for (int f = 0; f < 8; ++f) {
        QImage frame(entry.width, entry.height, QImage::Format_RGB32);
        frame.fill(QColor(10, 16, 26));
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(3, 3, entry.width - 6, entry.height - 6);
        if (entry.label == QLatin1String("pulse")) {
            // grow runs 0, 1, 2, 3, 4, 3, 2, 1, so the ring's inset shrinks from 6 to 0 pixels and
            // its green falls from 230 to 150, then both return.
            const qreal grow = f < 4 ? f : 8 - f;
            p.setPen(QPen(QColor(90, 230 - 20 * static_cast<int>(grow), 120), 2));
            p.drawEllipse(box.adjusted(6 - grow * 1.5, 6 - grow * 1.5, grow * 1.5 - 6, grow * 1.5 - 6));
        } else {
            p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
            // Each frame starts the 120-degree arc 45 degrees further clockwise (negative Qt
            // angles), so the eight frames make one full turn.
            p.drawArc(box, -f * 45 * 16, 120 * 16);
        }
        p.end();
        frames.push_back(frame);
    }
    return frames;
}

// A 6x6x6 colour cube, the palette of every frame.
int CubeIndex(QRgb rgb)
{
    // Each channel rounds to one of six levels as (v x 5 + 127) / 255, so 200 gives 1127 / 255 =
    // 4. The index is red x 36 + green x 6 + blue, so pure red is 180, matching the palette
    // EncodeGif writes.
    return (qRed(rgb) * 5 + 127) / 255 * 36 + (qGreen(rgb) * 5 + 127) / 255 * 6 + (qBlue(rgb) * 5 + 127) / 255;
}

// LZW data of one frame with codes of 9 bits throughout: literal codes only,
// with a clear code before the table could grow to ten bits.
QByteArray LzwLiterals(const QImage& frame)
{
    QByteArray out;
    std::uint32_t bits = 0;
    int count = 0;
    // Codes are packed low bit first: each 9-bit code goes above the bits still pending, and every
    // full byte is written out. At most 16 bits are ever pending, so the 32-bit buffer is enough.
    auto put = [&](int code) {
        bits |= static_cast<std::uint32_t>(code) << count;
        count += 9;
        while (count >= 8) {
            out.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    // 256 and 257 are the clear and end codes for a minimum code size of 8. A decoder adds one
    // table entry for each code after the first that follows a clear, starting at 258. After 250
    // literals it has reached 507, below the 512 at which codes would widen to 10 bits.
    constexpr int kClear = 256, kEnd = 257, kRun = 250;
    int sinceClear = kRun;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (sinceClear == kRun) {
                put(kClear);
                sinceClear = 0;
            }
            put(CubeIndex(frame.pixel(x, y)));
            ++sinceClear;
        }
    put(kEnd);
    // The last partial byte is flushed, with its unused high bits zero.
    if (count > 0) out.append(static_cast<char>(bits & 0xFF));
    return out;
}

QByteArray EncodeGif(const std::vector<QImage>& frames, int delayHundredths)
{
    // Every frame is taken to have the first frame's size, so the list must hold at least one
    // frame.
    const int w = frames.front().width(), h = frames.front().height();
    QByteArray gif("GIF89a");
    PutLe(gif, static_cast<std::uint32_t>(w), 2);
    PutLe(gif, static_cast<std::uint32_t>(h), 2);
    gif.append(static_cast<char>(0xF7));  // a global table of 256 colours
    gif.append('\0');
    gif.append('\0');
    for (int i = 0; i < 256; ++i) {
        // The first 216 entries are the cube, each level stepping by 51 so that level 5 is 255;
        // entry 215 is white. Entries 216 to 255 are black, and CubeIndex never produces them.
        const int c = i < 216 ? i : 0;
        gif.append(static_cast<char>(c / 36 * 51));
        gif.append(static_cast<char>(c / 6 % 6 * 51));
        gif.append(static_cast<char>(c % 6 * 51));
    }
    gif.append(QByteArray::fromHex("21FF0B"));
    gif.append("NETSCAPE2.0");
    gif.append(QByteArray::fromHex("0301000000"));  // loop for ever
    for (const QImage& frame : frames) {
        // Each frame gets a control block carrying the delay in hundredths of a second, then an
        // image descriptor covering the whole screen from (0, 0) with no local colour table.
        gif.append(QByteArray::fromHex("21F90404"));
        PutLe(gif, static_cast<std::uint32_t>(delayHundredths), 2);
        gif.append('\0');
        gif.append('\0');
        gif.append(static_cast<char>(0x2C));
        PutLe(gif, 0, 2);
        PutLe(gif, 0, 2);
        PutLe(gif, static_cast<std::uint32_t>(w), 2);
        PutLe(gif, static_cast<std::uint32_t>(h), 2);
        gif.append('\0');
        // 8 is the LZW minimum code size, matching the 9-bit codes of LzwLiterals.
        gif.append(static_cast<char>(8));
        const QByteArray data = LzwLiterals(frame);
        // The data goes out in sub-blocks of at most 255 bytes, each behind its length byte, and a
        // zero-length block ends the frame.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            gif.append(static_cast<char>(block.size()));
            gif.append(block);
        }
        gif.append('\0');
    }
    // 0x3B ends the file.
    gif.append(static_cast<char>(0x3B));
    return gif;
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object is created first, so fonts and painting are available to every
    // drawer.
    QGuiApplication app(argc, argv);
    // Exit code 2 means a wrong command line, 1 means a file failed, and 0 means everything was
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tw_skingen <data folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const Entry& entry : skingen::SkinTable()) {
        QString relative = entry.path;
        // Table paths may use backslashes; they become slashes before being joined under the root
        // folder.
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = root.filePath(relative);
        // Each file's folder is created first, so the table can name nested folders.
        QDir().mkpath(QFileInfo(path).path());
        if (entry.style == Style::Animation) {
            QFile gif(path);
            // Animations are written as GIFs instead of bitmaps, at 10 hundredths of a second per
            // frame; a failure only adds to the count.
            if (!gif.open(QIODevice::WriteOnly) || gif.write(EncodeGif(AnimationFrames(entry), 10)) < 0) ++failures;
            continue;
        }
        QImage image = Draw(entry);
        // Only the main and about backgrounds may keep exact red, since it marks where they are
        // cut.
        KeepCutColourForShape(image, entry.style == Style::MainBackground || entry.style == Style::AboutBackground);
        if (!image.save(path, "BMP")) {
            std::fprintf(stderr, "tw_skingen: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // The alarm sound goes to the root of the data folder, after all the pictures.
    QFile sound(root.filePath(QStringLiteral("SOUND.wav")));
    if (!sound.open(QIODevice::WriteOnly) || sound.write(AlarmWave()) < 0) ++failures;
    return failures == 0 ? 0 : 1;
}
