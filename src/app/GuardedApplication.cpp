/*
 * Wraps each event delivery in a try block, and logs the event type and the receiver's class of
 * any exception that comes out.
 */
#include "app/GuardedApplication.h"

#include <QEvent>

#include <exception>

bool GuardedApplication::Deliver(QObject* receiver, QEvent* event)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication instance nothing is delivered, and the event counts as not handled.
    if (!application) return false;
    try {
        // Calling QApplication::notify by name skips the override, so delivery does not loop back
        // into Deliver.
        return application->QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        qWarning("tunewright: event %d to %s ended by an exception: %s", static_cast<int>(event->type()),
                 receiver ? receiver->metaObject()->className() : "nothing", error.what());
    } catch (...) {
        qWarning("tunewright: event %d to %s ended by an exception", static_cast<int>(event->type()),
                 receiver ? receiver->metaObject()->className() : "nothing");
    }
    return false;
}
