#pragma once

#include <QCoreApplication>
#include <QTest>

#include "frame/GuiTurn.h"

// Waits until what the GUI thread asked of the hardware (a page switch, a
// click that works in its hardware turn) has been carried out. The window
// never waits for the hardware itself: a click made while a page's worker has
// it is carried out by the event loop once it is free.
inline bool SettleGuiTurns(int timeoutMs = 10000)
{
    const bool settled = QTest::qWaitFor([] { return !frame::GuiTurnWaiting(); }, timeoutMs);
    QCoreApplication::processEvents();
    return settled;
}
