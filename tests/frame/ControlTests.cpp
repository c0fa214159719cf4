#include <gtest/gtest.h>

#include <QColor>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "frame/BitmapDialog.h"
#include "frame/BitmapSlider.h"
#include "frame/SkinButton.h"
#include "frame/Statics.h"
#include "platform/ui/Ui.h"

namespace {

struct Notification {
    int message;
    int pos;
    bool operator==(const Notification&) const = default;
};

void Collect(CBitmapSlider& slider, std::vector<Notification>& into)
{
    QObject::connect(&slider, &CBitmapSlider::notify, [&into](int message, int, int pos) {
        into.push_back({message, pos});
    });
}

}  // namespace

TEST(BitmapSlider, PositionIsClampedIntoTheRange)
{
    CBitmapSlider slider;
    slider.SetRange(10, 20);
    slider.SetPos(25);
    EXPECT_EQ(slider.GetPos(), 20);
    slider.SetPos(-3);
    EXPECT_EQ(slider.GetPos(), 10);
    slider.SetPos(15);
    slider.SetRange(0, 12);  // a narrower range pulls the position in
    EXPECT_EQ(slider.GetPos(), 12);
}

TEST(BitmapSlider, KeysMoveOneStepAndReportMovingThenMoved)
{
    CBitmapSlider slider(nullptr, 1300);
    slider.resize(120, 20);
    slider.SetRange(0, 4);
    slider.SetPos(4);
    std::vector<Notification> seen;
    Collect(slider, seen);
    QTest::keyClick(&slider, Qt::Key_Right);  // at the end: no move, still "moved"
    QTest::keyClick(&slider, Qt::Key_Left);
    QTest::keyClick(&slider, Qt::Key_Home);
    EXPECT_EQ(seen, (std::vector<Notification>{{CBitmapSlider::kMovedMessage, 4},
                                               {CBitmapSlider::kMovingMessage, 3},
                                               {CBitmapSlider::kMovedMessage, 3},
                                               {CBitmapSlider::kMovingMessage, 0},
                                               {CBitmapSlider::kMovedMessage, 0}}));
    EXPECT_EQ(10449, CBitmapSlider::kMovingMessage);
    EXPECT_EQ(10450, CBitmapSlider::kMovedMessage);
}

TEST(BitmapSlider, DraggingMapsPixelsWithinTheMarginsToPositions)
{
    CBitmapSlider slider;
    slider.resize(118, 20);
    slider.SetMargin(5, 0, 5, 0);  // travel: 118 - 10 - 8 (thumb) = 100 pixels
    slider.SetRange(0, 10);
    slider.show();
    EXPECT_EQ(slider.PixelForPos(0), 5);
    EXPECT_EQ(slider.PixelForPos(10), 105);
    EXPECT_EQ(slider.PosForPixel(55), 5);
    EXPECT_EQ(slider.PosForPixel(-40), 0);   // left of the channel
    EXPECT_EQ(slider.PosForPixel(400), 10);  // right of it

    std::vector<Notification> seen;
    Collect(slider, seen);
    // Click the channel at x = 59: the thumb's centre jumps there (pos 5), then drag to the end.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(59, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 10), slider.mapToGlobal(QPointF(300, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(seen, (std::vector<Notification>{{CBitmapSlider::kMovingMessage, 5},
                                               {CBitmapSlider::kMovingMessage, 10},
                                               {CBitmapSlider::kMovedMessage, 10}}));
}

TEST(SkinButton, ShowsThePictureOfItsState)
{
    CxSkinButton button(nullptr, 2101);
    button.SetSkin(QStringLiteral("Image\\Default\\Menu\\SystemInfo\\CPU.bmp"),
                   QStringLiteral("Image\\Default\\Menu\\SystemInfo\\CPU(Select).bmp"), QString(),
                   QStringLiteral("Image\\Default\\Menu\\NoSuchPicture.bmp"));
    EXPECT_TRUE(button.HasPicture(0));
    EXPECT_TRUE(button.HasPicture(1));
    EXPECT_FALSE(button.HasPicture(3));  // missing pictures are not reported
    button.setCheckable(true);
    EXPECT_EQ(button.ShownState(), 0);
    button.setChecked(true);
    EXPECT_EQ(button.ShownState(), 1);
    button.setEnabled(false);
    EXPECT_EQ(button.ShownState(), 3);
}

TEST(Label, LinkOpensItsOwnTextOrNotifiesItsParent)
{
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    CLabel label(nullptr, 1166);
    label.setText(QStringLiteral("https://www.karvo.com"));
    label.SetTextColor(RGB(0, 128, 255));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 128, 255));
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(host.Urls().empty());  // not a link yet
    label.SetLink(true, false);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(host.Urls(), (std::vector<std::string>{"https://www.karvo.com"}));
    QSignalSpy clicked(&label, &CLabel::linkClicked);
    label.SetLink(true, true);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(host.Urls().size(), 1u);
}

TEST(Displays, SevenSegmentsAndDotMatrixKnowTheirCharacters)
{
    EXPECT_EQ(CDigiStatic::Segments(QLatin1Char('8')), 0x7Fu);
    EXPECT_EQ(CDigiStatic::Segments(QLatin1Char('1')), 0x06u);
    EXPECT_EQ(CDigiStatic::Segments(QLatin1Char(' ')), 0u);
    EXPECT_EQ(CMatrixStatic::Glyph(QLatin1Char('a')), CMatrixStatic::Glyph(QLatin1Char('A')));
    EXPECT_EQ(CMatrixStatic::Glyph(QLatin1Char('~')), std::vector<unsigned char>(7, 0));
}

TEST(Grid, CellsOutsideTheGridAreRefused)
{
    CGridCtrl grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    EXPECT_TRUE(grid.SetItemText(2, 1, QStringLiteral("DDR3-1333")));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("DDR3-1333"));
    EXPECT_FALSE(grid.SetItemText(3, 0, QStringLiteral("x")));
    EXPECT_FALSE(grid.SetItemText(0, -1, QStringLiteral("x")));
    EXPECT_EQ(grid.GetItemText(5, 5), QString());
}

TEST(PictureEx, LoadsStillPicturesAndRefusesMissingOnes)
{
    CPictureEx picture;
    EXPECT_FALSE(picture.Load(QStringLiteral("Image\\Default\\NoSuchPicture.gif")));
    ASSERT_TRUE(picture.Load(QStringLiteral("Image\\Default\\Karvo LOGO\\Karvo_Default.bmp")));
    EXPECT_FALSE(picture.IsAnimated());
    EXPECT_TRUE(picture.Draw());
    EXPECT_FALSE(picture.pixmap().isNull());
}

// A label whose box reaches over a button beside it gives way: the button
// takes the click at its centre and is drawn above; a link keeps its clicks.
TEST(Label, GivesWayToTheControlItsBoxCovers)
{
    CBitmapDialog dialog(1);
    dialog.resize(200, 100);
    auto* button = new CxSkinButton(&dialog, 10);
    button->setGeometry(20, 20, 30, 20);
    auto* label = new CLabel(&dialog, 11);  // made after the button: on top of it
    label->setGeometry(0, 10, 120, 40);
    label->SetText(QStringLiteral("caption"));
    auto* link = new CLabel(&dialog, 12);
    link->setGeometry(0, 60, 120, 20);
    link->SetText(QStringLiteral("https://example.com")).SetLink(true, true);
    dialog.show();
    EXPECT_EQ(dialog.childAt(button->geometry().center()), button);
    EXPECT_EQ(dialog.childAt(link->geometry().center()), link);
    // Drawn beneath: earlier among the dialog's children.
    EXPECT_LT(dialog.children().indexOf(label), dialog.children().indexOf(button));
}

// A text a little wider than its label is drawn whole in a smaller font; one
// that does not fit even at the smallest size is elided as drawn, with the
// whole text as the tool tip; a text that fits is drawn as it is.
TEST(Label, DrawsATextWiderThanItsBoxSmallerThenElided)
{
    CLabel label;
    label.SetText(QStringLiteral("CPU PLL Voltage (V)"));
    label.SetFontSize(10);
    const int whole = label.fontMetrics().horizontalAdvance(label.text());
    label.resize(whole, 16);
    EXPECT_EQ(label.ShownText(), label.text());
    EXPECT_EQ(label.ShownFont(), label.font());
    label.resize(whole * 85 / 100, 16);
    EXPECT_EQ(label.ShownText(), label.text());
    EXPECT_LT(label.ShownFont().pointSizeF(), 10.0);
    EXPECT_GE(label.ShownFont().pointSizeF(), 7.0);
    EXPECT_LE(QFontMetrics(label.ShownFont()).horizontalAdvance(label.text()), label.width());
    label.show();
    label.grab();
    EXPECT_EQ(label.toolTip(), QString());
    label.resize(whole / 2, 16);
    const QString shown = label.ShownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(label.text().startsWith(shown.chopped(1)));
    EXPECT_EQ(label.ShownFont().pointSizeF(), 7.0);
    EXPECT_LE(QFontMetrics(label.ShownFont()).horizontalAdvance(shown), label.width());
    label.grab();
    EXPECT_EQ(label.toolTip(), label.text());
}

// The grid takes the size of its cells: no scroll bar, no empty area; cells
// wider together than the room given share it.
TEST(Grid, FitsItsCellsWithinTheRoomGiven)
{
    CGridCtrl grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(3);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) grid.SetItemText(row, column, QStringLiteral("DDR2-800"));
    grid.FitToContents(QSize(600, 300));
    const int frame = 2 * grid.frameWidth();
    EXPECT_EQ(grid.width(), grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2) + frame);
    EXPECT_EQ(grid.height(), grid.rowHeight(0) + grid.rowHeight(1) + grid.rowHeight(2) + frame);
    EXPECT_LT(grid.width(), 600);

    grid.SetColumnCount(12);
    for (int column = 3; column < 12; ++column) grid.SetItemText(0, column, QStringLiteral("DDR3-1333 XMP profile"));
    grid.FitToContents(QSize(300, 300));
    EXPECT_LE(grid.width(), 300);
    grid.show();
    EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
}

namespace {

// The strongest colour of a picture (HSV saturation, 0-255).
int MostColour(const QImage& image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) most = std::max(most, QColor(image.pixel(x, y)).hsvSaturation());
    return most;
}

bool Differs(const QImage& a, const QImage& b, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return true;
    return false;
}

}  // namespace

// A disabled slider is drawn dimmed in the skin's greys: its thumb and its
// channel both look different from the enabled slider's, and neither keeps
// the skin's colours.
TEST(BitmapSlider, ADisabledSliderIsDrawnDimmed)
{
    CBitmapSlider slider;
    const QString folder = QStringLiteral("Image\\Default\\OverClocking\\Slider\\");
    ASSERT_TRUE(slider.SetBitmapChannel(folder + "Channel.bmp", folder + "Channel(Active).bmp"));
    ASSERT_TRUE(slider.SetBitmapThumb(folder + "Thumb.bmp", folder + "Thumb(Active).bmp", true));
    slider.SetRange(0, 10);
    slider.SetPos(0);
    const QImage enabled = slider.grab().toImage();
    slider.setEnabled(false);
    const QImage disabled = slider.grab().toImage();
    ASSERT_EQ(enabled.size(), disabled.size());

    const int thumbStart = slider.PixelForPos(0);  // at the left end; the channel's right half is bare
    EXPECT_TRUE(Differs(enabled, disabled, QRect(thumbStart, 0, 4, enabled.height()))) << "thumb";
    EXPECT_TRUE(Differs(enabled, disabled, QRect(enabled.width() / 2, 0, enabled.width() / 2, enabled.height())))
        << "channel";
    EXPECT_GT(MostColour(enabled), 60);
    EXPECT_LT(MostColour(disabled), 40);
}

// A skinned button disabled shows its disabled picture; one whose skin has
// none shows its normal picture dimmed.
TEST(SkinButton, ADisabledButtonWithoutADisabledPictureIsDrawnDimmed)
{
    const QString stem = QStringLiteral("Image\\Default\\BN_Save\\Save");
    CxSkinButton own(nullptr, 1021);
    own.SetSkin(stem + "_Default.bmp", stem + "_Down.bmp", stem + "_Over.bmp", stem + "_Disable.bmp");
    CxSkinButton bare(nullptr, 1021);
    bare.SetSkin(stem + "_Default.bmp", stem + "_Down.bmp", stem + "_Over.bmp", QString());
    for (CxSkinButton* button : {&own, &bare}) button->resize(button->sizeHint());
    const QImage enabled = bare.grab().toImage();
    own.setEnabled(false);
    bare.setEnabled(false);
    EXPECT_EQ(own.grab().toImage().convertToFormat(QImage::Format_RGB32),
              LoadSkinPicture(stem + "_Disable.bmp").toImage().convertToFormat(QImage::Format_RGB32));
    const QImage dimmed = bare.grab().toImage();
    EXPECT_TRUE(Differs(enabled, dimmed, enabled.rect()));
    EXPECT_GT(MostColour(enabled), 60);
    EXPECT_LT(MostColour(dimmed), 40);
}
