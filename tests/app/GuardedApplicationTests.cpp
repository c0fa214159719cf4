#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>

#include <stdexcept>

#include "app/GuardedApplication.h"

namespace {

class Throwing final : public QObject {
public:
    int handled = 0;
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (++handled == 1) throw std::runtime_error("a handler failed");
        return true;
    }
};

}  // namespace

// An exception out of an event handler ends that event only: the next one is handled.
TEST(GuardedApplication, AnExceptionFromAHandlerEndsOnlyThatEvent)
{
    Throwing receiver;
    QEvent first(QEvent::User);
    QEvent second(QEvent::User);
    EXPECT_FALSE(GuardedApplication::Deliver(&receiver, &first));
    EXPECT_TRUE(GuardedApplication::Deliver(&receiver, &second));
    EXPECT_EQ(receiver.handled, 2);
}
