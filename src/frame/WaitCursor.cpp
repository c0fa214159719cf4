/*
 * Counts the live CPersistentWaitCursor objects process-wide under a mutex and shows Qt's override
 * wait cursor for each one, applying it on the GUI thread even when a worker thread creates or
 * destroys the object. Also reads registry text values as UTF-8 into a QString.
 */
#include "frame/WaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QThread>

#include <array>
#include <mutex>

#include "platform/ui/GuiHandOver.h"

namespace {

struct WaitCursorCounter {
    std::mutex lock;
    int count = 0;
};

WaitCursorCounter& Counter()
{
    static WaitCursorCounter counter;
    return counter;
}

// The wait cursor is the GUI thread's; workers ask for it there.
void OverrideCursor(bool on)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A non-widget application has no cursor to change.
    if (!qobject_cast<QApplication*>(app)) return;
    auto apply = [on] {
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
    // Override cursors stack: each constructor pushes one and each destructor restores one, so the
    // normal cursor returns when the last object ends.
    if (QThread::currentThread() == app->thread()) apply();
    else platform::ui::PostToGui(app, apply);
}

}  // namespace

CPersistentWaitCursor::CPersistentWaitCursor()
{
    OverrideCursor(true);
    std::lock_guard guard(Counter().lock);
    ++Counter().count;
}

CPersistentWaitCursor::~CPersistentWaitCursor()
{
    {
        std::lock_guard guard(Counter().lock);
        --Counter().count;
    }
    OverrideCursor(false);
}

bool CPersistentWaitCursor::IsWaiting()
{
    std::lock_guard guard(Counter().lock);
    return Counter().count > 0;
}

QString ReadRegistryString(QString subKey, QString valueName, QString defaultText, HKEY root)
{
    QString result = defaultText;
    std::array<char, 5001> buffer{};
    std::uint32_t size = 0;
    if (platform::registry::QueryValue(root, subKey.toStdString(), valueName.toStdString(), buffer.data(), size,
                                       static_cast<std::uint32_t>(buffer.size())) != platform::registry::kSuccess)
        return result;
    // The text up to its terminating zero, never beyond the data read.
    std::size_t length = 0;
    while (length < size && buffer[length] != '\0') ++length;
    return QString::fromUtf8(buffer.data(), static_cast<qsizetype>(length));
}
