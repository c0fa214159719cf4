#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>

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

TEST(SkinSet, AlarmSoundIsAWaveFile)
{
    QFile sound(QString::fromStdString(platform::process::ResolveDataPath("SOUND.wav")));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray header = sound.read(44);
    EXPECT_TRUE(header.startsWith("RIFF"));
    EXPECT_EQ(header.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_GT(sound.size(), 1000);
}
