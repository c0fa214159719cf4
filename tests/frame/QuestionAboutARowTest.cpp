// A question about a row: its box stands beside the row within the screen,
// and what a worker brings back to the rows meanwhile waits for the answer,
// then follows what the answer put back.
#include <gtest/gtest.h>

#include <QWidget>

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
