// A question about a row: its box stands beside the row within the screen,
// and what a worker brings back to the rows meanwhile waits for the answer,
// then follows what the answer put back.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "frame/AskShowing.h"
#include "platform/ui/Ui.h"

TEST(QuestionAboutARow, BoxStandsBesideTheRowWithinTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    const QSize box(300, 120);
    struct Case {
        const char* what;
        QRect row;
        QPoint expected;  // the box's top-left
    };
    const Case cases[] = {
        {"room below: below, centred on the row", QRect(100, 100, 400, 20), QPoint(149, 128)},
        {"at the screen's foot: above", QRect(100, 560, 400, 20), QPoint(149, 432)},
        {"as tall as the screen, at its left: right of it", QRect(0, 0, 200, 600), QPoint(208, 239)},
        {"as tall as the screen, at its right: left of it", QRect(600, 0, 200, 600), QPoint(292, 239)},
        {"near the left edge: kept on the screen", QRect(0, 100, 100, 20), QPoint(0, 128)},
    };
    for (const Case& c : cases) {
        const QRect place = platform::ui::PlaceBeside(box, c.row, screen);
        EXPECT_EQ(place.topLeft(), c.expected) << c.what;
        EXPECT_EQ(place.size(), box) << c.what;
        EXPECT_FALSE(place.intersects(c.row)) << c.what;
        EXPECT_TRUE(screen.contains(place)) << c.what;
    }
}

TEST(QuestionAboutARow, WhatComesBackMeanwhileWaitsForTheAnswer)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QWidget page;
        CBitmapSlider slider(&page);
        slider.SetRange(0, 10);
        slider.SetPos(2);
        CLabel label(&page);
        label.SetText("2");
        std::vector<std::string> seen;
        const bool answer = frame::AskShowing(
            slider, label, 7, [&] { label.SetText("7"); },
            [&] {
                EXPECT_TRUE(frame::QuestionOpen());
                // A worker's result arrives while the question is open.
                frame::AfterQuestions(&page, [&] {
                    seen.push_back("shown with the row at " + label.text().toStdString());
                    label.SetText("board");
                });
                EXPECT_TRUE(seen.empty());
                EXPECT_EQ(label.text(), "7");
                return ok;
            },
            QRect());
        EXPECT_EQ(answer, ok);
        EXPECT_FALSE(frame::QuestionOpen());
        EXPECT_EQ(seen, std::vector<std::string>{std::string("shown with the row at ") + (ok ? "7" : "2")});
        EXPECT_EQ(label.text(), "board");
        EXPECT_EQ(slider.GetPos(), ok ? 7 : 2);
    }
}

// Cancel: the row shows at once, value and colour, what it then holds: what
// it showed before (a Load's question), or what the board holds (Apply's,
// whose Cancel drops the row's change).
TEST(QuestionAboutARow, CancelShowsAtOnceWhatTheRowThenHolds)
{
    constexpr COLORREF kRed = RGB(255, 112, 112);
    constexpr COLORREF kCyan = RGB(0, 255, 255);
    struct Case {
        const char* what;
        bool boardValue;  // Apply's question
        int position;
        const char* text;
        COLORREF color;
    };
    const Case cases[] = {
        {"a Load's question: what the row showed before", false, 2, "2.00 V", kCyan},
        {"Apply's question: what the board holds", true, 4, "4.00 V", kCyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget page;
        CBitmapSlider slider(&page);
        slider.SetRange(0, 10);
        slider.SetPos(2);
        CLabel label(&page);
        label.SetText("2.00 V");
        label.SetTextColor(kCyan);
        // The page draws a value from 6 up in red.
        auto show = [&] {
            label.SetTextColor(slider.GetPos() >= 6 ? kRed : kCyan);
            label.SetText(QString("%1.00 V").arg(slider.GetPos()));
        };
        std::function<int()> held;
        if (c.boardValue) held = [] { return 4; };
        COLORREF asked = 0;
        const bool answer = frame::AskShowing(
            slider, label, 7, show,
            [&] {
                asked = label.TextColor();
                return false;
            },
            QRect(), held);
        EXPECT_FALSE(answer);
        EXPECT_EQ(asked, kRed) << "while asked";
        EXPECT_EQ(slider.GetPos(), c.position);
        EXPECT_EQ(label.text().toStdString(), c.text);
        EXPECT_EQ(label.TextColor(), c.color);
    }
}
