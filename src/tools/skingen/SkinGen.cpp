// Draws the skin set and the alarm sound into a data folder:
//   tw_skingen <folder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <cstdint>

#include "SkinTable.h"

namespace {

using skingen::Entry;
using skingen::State;
using skingen::Style;

// The palette: deep blue steel with cyan light, green for section titles.
const QColor kCut(255, 0, 0);          // the transparent colour: only where the shape is cut
const QColor kFrame(14, 22, 34);
const QColor kPanel(20, 34, 50);
const QColor kPanelLight(34, 56, 80);
const QColor kAccent(64, 200, 255);
const QColor kAccentDim(40, 110, 150);
const QColor kText(220, 240, 250);
const QColor kTextDim(110, 130, 145);
const QColor kGreen(90, 230, 120);

QFont Font(int pixels, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void CutRoundedShape(QImage& image, qreal radius)
{
    QImage shaped(image.size(), QImage::Format_RGB32);
    shaped.fill(kCut);
    QPainter painter(&shaped);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, image.width(), image.height()), radius, radius);
    painter.setClipPath(path);
    painter.drawImage(0, 0, image);
    painter.end();
    // Antialiased edge pixels blend with the cut colour; keep them opaque by
    // never letting them equal the cut colour exactly (only the outside is pure red).
    image = shaped;
}

void DrawMainBackground(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = image.width(), h = image.height();
    QLinearGradient body(0, 0, 0, h);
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
    p.drawText(QRect(236, 14, 300, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("mainboard utility"));

    // Menu panel on the left, page area on the right (the placeholder's rectangle).
    p.setPen(QPen(kAccentDim, 1));
    p.setBrush(kPanel);
    p.drawRoundedRect(QRectF(12.5, 74.5, 180, 440), 8, 8);
    p.setBrush(QColor(10, 16, 26));
    p.drawRoundedRect(QRectF(194.5, 74.5, 590, 408), 6, 6);

    // Footer line under the page area, around the logo.
    p.setPen(QPen(kAccentDim, 1));
    p.drawLine(200, 540, 350, 540);
    p.drawLine(486, 540, w - 20, 540);
    p.setFont(Font(11, false));
    p.setPen(kTextDim);
    p.drawText(QRect(200, 490, 580, 24), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Karvo mainboards"));
    p.end();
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
    p.drawArc(QRectF(158, 84, 20, 20), 30 * 16, 300 * 16);
    p.end();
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
    for (int x = 20; x < image.width(); x += 40) p.drawLine(x, 0, x, image.height());
    for (int y = 20; y < image.height(); y += 40) p.drawLine(0, y, image.width(), y);
}

QColor StateFill(State state, const QColor& base)
{
    switch (state) {
    case State::Pressed: return base.darker(140);
    case State::Hover: return base.lighter(140);
    case State::Disabled: return QColor(60, 66, 72);
    default: return base;
    }
}

void DrawFrameButton(QImage& image, const Entry& entry)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), kFrame);
    const QColor base = entry.label == QLatin1String("exit") ? QColor(170, 50, 60) : kAccentDim;
    p.setBrush(StateFill(entry.state, base));
    p.setPen(QPen(entry.state == State::Disabled ? kTextDim : kAccent, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 4, 4);
    p.setPen(QPen(entry.state == State::Disabled ? kTextDim : kText, 2, Qt::SolidLine, Qt::RoundCap));
    const qreal w = image.width(), h = image.height();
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
    if (entry.style == Style::Blank) return;
    if (selected) {
        p.setBrush(QColor(36, 90, 120));
        p.setPen(QPen(kAccent, 1));
        p.drawRoundedRect(box, 3, 3);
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
    const QColor base = StateFill(entry.state, QColor(40, 100, 140));
    fill.setColorAt(0, base.lighter(130));
    fill.setColorAt(1, base);
    p.setBrush(fill);
    p.setPen(QPen(entry.state == State::Disabled ? kTextDim : kAccent, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 5, 5);
    p.setFont(Font(12, true));
    p.setPen(entry.state == State::Disabled ? kTextDim : kText);
    p.drawText(image.rect(), Qt::AlignCenter, entry.label);
}

QImage Draw(const Entry& entry)
{
    QImage image(entry.width, entry.height, QImage::Format_RGB32);
    image.fill(kPanel);
    if (skingen::DrawLedPicture(image, entry)) return image;
    switch (entry.style) {
    case Style::MainBackground: DrawMainBackground(image); break;
    case Style::AboutBackground: DrawAboutBackground(image); break;
    case Style::PageBackground: DrawPageBackground(image); break;
    case Style::FrameButton: DrawFrameButton(image, entry); break;
    case Style::Logo: DrawLogo(image, entry); break;
    case Style::PushButton: DrawPushButton(image, entry); break;
    default: DrawMenu(image, entry); break;
    }
    return image;
}

// Pure red is the cut colour: outside the cut shapes no pixel may be exactly it.
void KeepCutColourForShape(QImage& image, bool shaped)
{
    if (shaped) return;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) image.setPixel(x, y, qRgb(254, 0, 0));
}

void PutLe(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The fan alarm: two alternating tones, 16-bit mono PCM, 22050 Hz, 0.8 s (it loops).
QByteArray AlarmWave()
{
    constexpr int kRate = 22050;
    constexpr int kSamples = kRate * 8 / 10;
    QByteArray pcm;
    for (int i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double frequency = (i / (kRate / 5)) % 2 == 0 ? 880.0 : 660.0;
        const double envelope = std::min(1.0, std::min(i, kSamples - i) / 200.0);
        const auto sample = static_cast<std::int16_t>(std::lround(9000.0 * envelope * std::sin(2 * M_PI * frequency * t)));
        PutLe(pcm, static_cast<std::uint16_t>(sample), 2);
    }
    QByteArray wav("RIFF");
    PutLe(wav, static_cast<std::uint32_t>(36 + pcm.size()), 4);
    wav.append("WAVEfmt ");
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

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tw_skingen <data folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const Entry& entry : skingen::SkinTable()) {
        QString relative = entry.path;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage image = Draw(entry);
        KeepCutColourForShape(image, entry.style == Style::MainBackground || entry.style == Style::AboutBackground);
        if (!image.save(path, "BMP")) {
            std::fprintf(stderr, "tw_skingen: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    QFile sound(root.filePath(QStringLiteral("SOUND.wav")));
    if (!sound.open(QIODevice::WriteOnly) || sound.write(AlarmWave()) < 0) ++failures;
    return failures == 0 ? 0 : 1;
}
