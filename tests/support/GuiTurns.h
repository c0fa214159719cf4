#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

#include "frame/GuiTurn.h"

// Waits until what the GUI thread asked of the hardware (a page switch, a
// click that works in its hardware turn) has been carried out. The window
// never waits for the hardware itself: a click made while a page's worker has
// it is carried out by the event loop once it is free.
inline bool SettleGuiTurns(int timeoutMs = 30000)
{
    const bool settled = QTest::qWaitFor([] { return !frame::GuiTurnWaiting(); }, timeoutMs);
    QCoreApplication::processEvents();
    return settled;
}

// A user's click or a window's command, judged once it has been carried out:
// the action, then the GUI thread's turns it asked for. A test that holds the
// hardware itself to see a click wait clicks without these.
inline bool ClickSettled(QAbstractButton* button)
{
    button->click();
    return SettleGuiTurns();
}
inline bool MouseClickSettled(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    return SettleGuiTurns();
}
template <class Window>
bool CommandSettled(Window& window, int command)
{
    window.SendCommand(command);
    return SettleGuiTurns();
}
