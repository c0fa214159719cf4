/*
 * Tests the scan that splits a picture into one-pixel-high opaque runs, and the CBitmapDialog
 * built on it. The dialog tests cover its window region and mask, background loading, which child
 * controls fill their own background, and moving a frameless window by dragging its background.
 * Picture and Row build the input images and the expected rectangles. The drag tests show the
 * dialog and wait until it is exposed. They then send synthetic mouse events straight to it and
 * compare the window position before and after.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "frame/BitmapDialog.h"

namespace {

// This is the cut colour: pixels of exactly this colour are left out of runs and regions. Picture
// paints its opaque pixels blue (0, 0, 200), so they never match it.
constexpr COLORREF kRed = RGB(255, 0, 0);

// An image of width x height filled by pattern(x, y): true = opaque (blue), false = pure red.
template <typename Pattern>
QImage Picture(int width, int height, Pattern pattern)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, pattern(x, y) ? qRgb(0, 0, 200) : qRgb(255, 0, 0));
    return image;
}

// Turns half-open [x0, x1) spans on row y into rectangles of height 1; for example, {0, 6} becomes
// QRect(0, y, 6, 1).
std::vector<QRect> Row(std::initializer_list<std::pair<int, int>> runs, int y)
{
    std::vector<QRect> rects;
    for (auto [x0, x1] : runs) rects.emplace_back(x0, y, x1 - x0, 1);
    return rects;
}

}  // namespace

TEST(OpaqueRuns, AllTransparentGivesNothing)
{
    EXPECT_TRUE(OpaqueRuns(Picture(8, 4, [](int, int) { return false; }), 8, 4, kRed).empty());
}

TEST(OpaqueRuns, OneRunPerMaximalOpaqueStretch)
{
    // Row 0 all opaque; row 1 alternating; row 2 opaque only at the ends.
    const QImage image = Picture(6, 3, [](int x, int y) {
        if (y == 0) return true;
        if (y == 1) return x % 2 == 0;
        return x == 0 || x == 5;
    });
    // Runs come out row by row, left to right. Row 1, six pixels wide and alternating, gives
    // one-pixel runs at x 0, 2 and 4.
    std::vector<QRect> expected = Row({{0, 6}}, 0);
    for (const auto& rect : Row({{0, 1}, {2, 3}, {4, 5}}, 1)) expected.push_back(rect);
    for (const auto& rect : Row({{0, 1}, {5, 6}}, 2)) expected.push_back(rect);
    EXPECT_EQ(OpaqueRuns(image, 6, 3, kRed), expected);
}

TEST(OpaqueRuns, ScanStopsAtTheSmallerOfPictureAndClient)
{
    const QImage image = Picture(10, 10, [](int, int) { return true; });
    // Only the 4 × 2 client area is scanned, so each row yields a single run of width 4.
    const auto clipped = OpaqueRuns(image, 4, 2, kRed);  // picture larger than the client
    EXPECT_EQ(clipped, (std::vector<QRect>{QRect(0, 0, 4, 1), QRect(0, 1, 4, 1)}));
    // A 20 × 30 client over a 10 × 10 picture yields ten rows, each 10 wide, with the last at y 9.
    // Nothing beyond the picture counts as opaque.
    const auto small = OpaqueRuns(image, 20, 30, kRed);  // picture smaller: only its own area
    ASSERT_EQ(small.size(), 10u);
    EXPECT_EQ(small.back(), QRect(0, 9, 10, 1));
}

TEST(BitmapDialog, RegionFollowsBackgroundColourAndSwitch)
{
    CBitmapDialog dialog(1);
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog.resize(8, 4);
    const QPixmap picture = QPixmap::fromImage(Picture(8, 4, [](int x, int) { return x >= 2; }));
    ASSERT_TRUE(dialog.CopyBackground(&picture));
    dialog.EnableWindowRegion(true);
    dialog.SetTransparentColor(kRed);
    // Columns 0 and 1 are red, so the region is the 6 × 4 block starting at x 2. The mask follows
    // the region, leaving (0, 0) outside it.
    EXPECT_EQ(dialog.WindowRegion(), QRegion(2, 0, 6, 4));
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));

    // Every pixel the cut colour: nothing of the window is left.
    const QPixmap red = QPixmap::fromImage(Picture(8, 4, [](int, int) { return false; }));
    // Copying a new background recomputes the region without calling SetTransparentColor again.
    dialog.CopyBackground(&red);
    EXPECT_TRUE(dialog.WindowRegion().isEmpty());
    EXPECT_FALSE(dialog.mask().intersects(QRect(0, 0, 8, 4)));

    // With the region switched off, the whole 8 × 4 client counts and the mask is cleared.
    dialog.EnableWindowRegion(false);
    EXPECT_EQ(dialog.WindowRegion(), QRegion(0, 0, 8, 4));
    EXPECT_TRUE(dialog.mask().isEmpty());
}

TEST(BitmapDialog, MissingBackgroundFileLeavesNoBackground)
{
    CBitmapDialog dialog(1);
    const QPixmap picture = QPixmap::fromImage(Picture(2, 2, [](int, int) { return true; }));
    dialog.CopyBackground(&picture);
    // A failed load does not keep the picture copied earlier, so HasBackground turns false.
    EXPECT_FALSE(dialog.LoadBackground(nullptr, QStringLiteral("Image\\Default\\NoSuchPicture.bmp")));
    EXPECT_FALSE(dialog.HasBackground());
    // This relies on the image file being reachable at that relative path; its size is 796 × 581.
    EXPECT_TRUE(dialog.LoadBackground(nullptr, QStringLiteral("Image\\Default\\Background.bmp")));
    EXPECT_EQ(dialog.Background()->size(), QSize(796, 581));
}

TEST(BitmapDialog, StaticsAreTransparentButTrackbarsKeepTheirBackground)
{
    CBitmapDialog dialog(1);
    auto* label = new QLabel(QStringLiteral("text"), &dialog);
    auto* slider = new QSlider(&dialog);
    dialog.SetDlgItem(1, label);
    dialog.SetDlgItem(2, slider);
    // A static control added through SetDlgItem stops filling its background so the dialog's
    // picture shows through, while a slider keeps its fill.
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_TRUE(slider->autoFillBackground());
    dialog.SetStaticTransparent(false);
    // Switching static transparency off restores the label's own fill.
    EXPECT_TRUE(label->autoFillBackground());
}

TEST(BitmapDialog, DraggingTheBackgroundMovesTheWindowButNotAClickOnAControl)
{
    CBitmapDialog dialog(1);
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog.setGeometry(100, 100, 200, 100);
    auto* button = new QPushButton(QStringLiteral("ok"), &dialog);
    // The button lies inside the 200 × 100 client, away from the press point at (10, 10).
    button->setGeometry(150, 60, 40, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    dialog.SetDraggable(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    auto send = [&](QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        // Each Qt mouse event carries both the button that changed and the buttons held. A press
        // holds LeftButton, and a release holds none.
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    const QPoint start = dialog.pos();
    send(&dialog, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    // A move reports no changed button but LeftButton held, so the dialog treats it as part of a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPoint(40, 30), dialog.mapToGlobal(QPoint(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    send(&dialog, QEvent::MouseButtonRelease, QPoint(40, 30), Qt::NoButton);
    // The pointer moved (30, 20) from the press, and the window moved by the same amount.
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));

    const QPoint before = dialog.pos();
    // A click on the child goes to the button, so the dialog neither starts a drag nor moves.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dialog.pos(), before);
}

TEST(BitmapDialog, TheBackgroundMovesTheWindowOnlyOnceDraggedTheDragDistance)
{
    // The threshold comes from Qt's start drag distance, so every case is written relative to it
    // rather than in fixed pixels.
    const int distance = QApplication::startDragDistance();
    // What the hand does, the pointer's place counted from the press.
    struct Hand {
        QEvent::Type type;
        QPoint at;
        Qt::MouseButton button;
        Qt::MouseButtons held;
    };
    constexpr auto kPress = QEvent::MouseButtonPress, kMove = QEvent::MouseMove, kRelease = QEvent::MouseButtonRelease;
    constexpr auto kLeft = Qt::LeftButton, kNone = Qt::NoButton;
    struct Case {
        const char* what;
        std::vector<Hand> hands;
        QPoint moved;
    };
    // Each case lists pointer events relative to the press, together with how far the window
    // should end up moved. A move after the release, with no button held, must never move the
    // window.
    const Case kCases[] = {
        {"a tap, then the pointer moved with no button",
         {{kPress, {0, 0}, kLeft, kLeft}, {kRelease, {0, 0}, kLeft, kNone}, {kMove, {60, 40}, kNone, kNone}},
         {0, 0}},
        {"a press moved just short of the drag distance, then released",
         {{kPress, {0, 0}, kLeft, kLeft},
          {kMove, {distance - 1, 0}, kNone, kLeft},
          {kRelease, {distance - 1, 0}, kLeft, kNone},
          {kMove, {60, 40}, kNone, kNone}},
         {0, 0}},
        // The move starts at exactly the drag distance (counted as the
        // desktop counts it, across plus down), at the motion that reaches it.
        {"a press moved exactly the drag distance across, then released there",
         {{kPress, {0, 0}, kLeft, kLeft},
          {kMove, {distance, 0}, kNone, kLeft},
          {kRelease, {distance, 0}, kLeft, kNone},
          {kMove, {60, 40}, kNone, kNone}},
         {distance, 0}},
        {"a press moved exactly the drag distance, partly across and partly down, then released there",
         {{kPress, {0, 0}, kLeft, kLeft},
          {kMove, {distance / 2, distance - distance / 2}, kNone, kLeft},
          {kRelease, {distance / 2, distance - distance / 2}, kLeft, kNone}},
         {distance / 2, distance - distance / 2}},
        {"a drag past the drag distance: the window follows from the press and stops at the release",
         {{kPress, {0, 0}, kLeft, kLeft},
          {kMove, {distance, 0}, kNone, kLeft},
          {kMove, {40, 30}, kNone, kLeft},
          {kRelease, {40, 30}, kLeft, kNone},
          {kMove, {90, 90}, kNone, kNone}},
         {40, 30}},
    };

    CBitmapDialog dialog(1);
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog.setGeometry(100, 100, 200, 100);
    dialog.SetDraggable(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case starts the window at (100, 100) and presses at its local point (10, 10).
        dialog.move(100, 100);
        const QPoint press = dialog.mapToGlobal(QPoint(10, 10));
        for (const Hand& hand : c.hands) {
            // Events are built from global points. Once the window moves, the same global point
            // maps to a different local point, so mapFromGlobal is redone for each event.
            const QPoint global = press + hand.at;
            QMouseEvent event(hand.type, dialog.mapFromGlobal(global), global, hand.button, hand.held, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &event);
        }
        // If, for example, the distance is 10, case four moves (5, 5): 5 across plus 5 down
        // reaches 10, so the window moves by that much. In the last case the window moves the full
        // (40, 30) counted from the press, not from where the threshold was crossed.
        EXPECT_EQ(dialog.pos(), QPoint(100, 100) + c.moved);
    }
}
