#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <cstdlib>

#include "platform/process/Folders.h"

namespace {

QImage Skin(const char* programPath)
{
    return QImage(QString::fromStdString(platform::process::ResolveDataPath(programPath)));
}

bool HasPureRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) return true;
    return false;
}

bool IsCut(QRgb pixel) { return (pixel & 0xFFFFFF) == 0xFF0000; }

// A colour in which red stands well above green and blue: what a blend
// towards the cut colour looks like. The skins' own palette has none.
bool IsNearRed(QRgb pixel)
{
    return !IsCut(pixel) && qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40;
}

// Pixels the window keeps that touch the cut and are near red: the fringe a
// shape cut on the exact colour leaves.
int FringePixels(const QImage& image)
{
    int fringe = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!IsNearRed(image.pixel(x, y))) continue;
            bool touchesCut = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.valid(x + dx, y + dy) && IsCut(image.pixel(x + dx, y + dy))) touchesCut = true;
            if (touchesCut) ++fringe;
        }
    return fringe;
}

}  // namespace

TEST(SkinSet, ShellPicturesExistAtTheSizesTheLayoutsGiveThem)
{
    struct Case {
        const char* path;
        QSize size;
    };
    const Case cases[] = {
        {"Image\\Default\\Background.bmp", {796, 581}},
        {"Image\\Default\\Control_About.bmp", {466, 268}},
        {"Image\\Default\\BN_Min\\Min_Disable.bmp", {21, 22}},
        {"Image\\Default\\BN_Exit\\Exit_Over.bmp", {21, 22}},
        {"Image\\Default\\BN_Help\\Help_Down.bmp", {21, 22}},
        {"Image\\Default\\Karvo LOGO\\Karvo_Default.bmp", {116, 36}},
        {"Image\\Default\\BN_ABout_Exit\\Exit_Default.bmp", {28, 25}},
        {"Image\\Default\\Menu\\SystemInformation_N.bmp", {168, 19}},
        {"Image\\Default\\Menu\\Leafwatt.bmp", {158, 19}},
        {"Image\\Default\\Menu\\OverClocking\\OC Wisp Lite(Select).bmp", {133, 18}},
        {"Image\\Default\\Menu\\OverClocking\\Advanced(Disable).bmp", {133, 18}},
        {"Image\\Default\\Menu\\Leafwatt\\LeafwattWisp.bmp", {133, 30}},
        {"Image\\Default\\Menu\\Leafwatt\\null.bmp", {133, 18}},
    };
    for (const Case& c : cases) EXPECT_EQ(Skin(c.path).size(), c.size) << c.path;
}

TEST(SkinSet, PureRedOnlyWhereAWindowShapeIsCut)
{
    const QImage background = Skin("Image\\Default\\Background.bmp");
    EXPECT_TRUE(HasPureRed(background));
    EXPECT_EQ(background.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(background.pixel(400, 300) & 0xFFFFFF, 0xFF0000u);
    const QString root = QString::fromStdString(platform::process::ResolveDataPath("Image"));
    int pictures = 0;
    for (QDirIterator it(root, {QStringLiteral("*.bmp")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        ++pictures;
        if (path.endsWith(QLatin1String("/Background.bmp")) || path.endsWith(QLatin1String("/Control_About.bmp")))
            continue;
        EXPECT_FALSE(HasPureRed(QImage(path))) << path.toStdString();
    }
    EXPECT_GT(pictures, 50);
}

// The rounded corners of the main window and the about box are cut on the
// exact colour: nothing next to the cut may be a near-red blend.
TEST(SkinSet, WindowCornersHaveNoRedFringe)
{
    for (const char* path : {"Image\\Default\\Background.bmp", "Image\\Default\\Control_About.bmp"}) {
        const QImage image = Skin(path);
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_TRUE(IsCut(image.pixel(0, 0))) << path << ": the corner is cut";
        EXPECT_EQ(FringePixels(image), 0) << path;
    }
    // The top-left corner as the window shows it (the cut left transparent),
    // four times enlarged; saved when TUNEWRIGHT_PAGE_PICTURES names a folder.
    QImage corner = Skin("Image\\Default\\Background.bmp").copy(0, 0, 48, 48).convertToFormat(QImage::Format_ARGB32);
    int redPixels = 0;
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x) {
            if (IsCut(corner.pixel(x, y))) corner.setPixel(x, y, qRgba(0, 0, 0, 0));
            else if (IsNearRed(corner.pixel(x, y))) ++redPixels;
        }
    EXPECT_EQ(redPixels, 0);
    if (const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES")) {
        const QString file = QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("window-corner.png"));
        EXPECT_TRUE(corner.scaled(corner.size() * 4).save(file, "PNG"));
    }
}

TEST(SkinSet, AlarmSoundIsAWaveFile)
{
    QFile sound(QString::fromStdString(platform::process::ResolveDataPath("SOUND.wav")));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray header = sound.read(44);
    EXPECT_TRUE(header.startsWith("RIFF"));
    EXPECT_EQ(header.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_GT(sound.size(), 1000);
}

namespace {

// The mean brightness (0-255) of a picture's outer two pixels.
double RimBrightness(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (x > 1 && y > 1 && x < image.width() - 2 && y < image.height() - 2) continue;
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    return count ? sum / count : 0;
}

}  // namespace

// A chosen preset, power mode, profile tab or menu entry stands out from its
// neighbours: its picture has a rim far brighter than the normal one's.
TEST(SkinSet, ChosenPicturesHaveABrightRim)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"Image\\Default\\OverClocking\\Cooling\\Cooling_Default.bmp", "Image\\Default\\OverClocking\\Cooling\\Cooling_Down.bmp"},
        {"Image\\Default\\Function_BN\\Optimize_Default.bmp", "Image\\Default\\Function_BN\\Optimize_Down.bmp"},
        {"Image\\Default\\BN_Profile\\Null_Default.bmp", "Image\\Default\\BN_Profile\\Null_Down.bmp"},
        {"Image\\Default\\Menu\\SystemInfo\\CPU.bmp", "Image\\Default\\Menu\\SystemInfo\\CPU(Select).bmp"},
    };
    for (const auto& [normal, chosen] : pairs) {
        const QImage plain = Skin(normal);
        const QImage picked = Skin(chosen);
        ASSERT_FALSE(plain.isNull()) << normal;
        ASSERT_FALSE(picked.isNull()) << chosen;
        EXPECT_GT(RimBrightness(picked), RimBrightness(plain) + 80) << chosen;
    }
}

// The main window's picture keeps the maker's caption clear of the page area
// (the pages' place down to below their bottom button row): inside the area's
// frame nothing bright is drawn, and the caption lies below it.
TEST(SkinSet, CaptionLiesBelowThePageArea)
{
    const QImage background = Skin("Image\\Default\\Background.bmp");
    ASSERT_FALSE(background.isNull());
    const QRect pageArea(194, 77, 590, 442);
    const QRect inside = pageArea.adjusted(3, 3, -3, -3);
    int brightInside = 0;
    int captionPixels = 0;
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < background.width(); ++x) {
            if (IsCut(background.pixel(x, y)) || qGray(background.pixel(x, y)) < 100) continue;
            if (inside.contains(x, y)) ++brightInside;
            else if (y > pageArea.bottom() + 3 && x > 486) ++captionPixels;
        }
    EXPECT_EQ(brightInside, 0);
    EXPECT_GT(captionPixels, 20);
}
