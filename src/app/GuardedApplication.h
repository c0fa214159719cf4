#pragma once

#include <QApplication>

// The program's QApplication: no exception crosses the event loop. One thrown
// by an event handler or a slot ends the handling of that one event: it is
// logged, the event counts as not handled, and the program carries on. The
// handlers apply their results at their end, so nothing is left half-applied.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override { return Deliver(receiver, event); }

    // Delivers event to receiver through the application's own notify, and
    // takes any exception that comes out of it (false then).
    static bool Deliver(QObject* receiver, QEvent* event);
};
