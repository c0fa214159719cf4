#include "platform/ui/Reboot.h"

#include <QDBusConnection>
#include <QVariant>

#include <atomic>

#include "platform/driver/DriverPlatform.h"
#include "platform/driver/linux/LinuxHardware.h"

namespace platform::ui {

namespace {

std::atomic<int> g_recorded{0};

// Real hardware only when the driver platform in force is the Linux backend:
// any other (a simulated machine, a test's) never restarts the computer.
bool OnRealHardware()
{
    const auto* device = platform::driver::CurrentDriverPlatform().device;
    return dynamic_cast<const platform::driver::linux_backend::LinuxDriverHost*>(device) != nullptr;
}

}  // namespace

QDBusMessage LogindRebootMessage()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Reboot"));
    message << QVariant(true);
    return message;
}

bool RequestReboot()
{
    if (!OnRealHardware()) {
        ++g_recorded;
        if (auto* host = platform::driver::CurrentDriverPlatform().host) host->RecordReboot();
        return true;
    }
    const QDBusMessage reply = QDBusConnection::systemBus().call(LogindRebootMessage());
    return reply.type() == QDBusMessage::ReplyMessage;
}

int RecordedRebootRequests() { return g_recorded.load(); }

}  // namespace platform::ui
