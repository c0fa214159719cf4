/*
 * Decides how a restart request is served. An installed test requester takes it first. Off real
 * hardware, the request is counted and handed to the host in force. On real hardware, logind's
 * Reboot is called on the system bus and waited for. RestartAfterOk adds a message box for the
 * outcomes where no restart follows.
 */
#include "platform/ui/Reboot.h"

#include <QDBusConnection>
#include <QVariant>

#include <atomic>

#include "platform/driver/DriverPlatform.h"
#include "platform/driver/linux/HelperDriverHost.h"
#include "platform/driver/linux/LinuxHardware.h"
#include "platform/ui/Ui.h"

namespace platform::ui {

namespace {

std::atomic<int> g_recorded{0};
std::atomic<RebootRequester> g_requester{nullptr};

constexpr const char* kRestartRefusedMessage =
    "The computer could not be restarted.\nThe settings will take effect at the next restart.";
constexpr const char* kSimulatedRestartMessage = "The simulated machine is not restarted.";

// Real hardware only when the driver platform in force is a Linux backend on
// this computer's chips: any other (a simulated machine, also one served by the
// helper's test mode, a test's) never restarts the computer.
bool OnRealHardware()
{
    using namespace platform::driver::linux_backend;
    const auto* device = platform::driver::CurrentDriverPlatform().device;
    if (const auto* helper = dynamic_cast<const HelperDriverHost*>(device)) return helper->ServesRealHardware();
    return dynamic_cast<const LinuxDriverHost*>(device) != nullptr;
}

}  // namespace

QDBusMessage LogindRebootMessage()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Reboot"));
    // The argument goes in as a QVariant so that the bus carries it as a boolean.
    message << QVariant(true);
    return message;
}

RebootRequest RequestReboot()
{
    // A test requester bypasses both the count and the host, so RecordedRebootRequests does not
    // change.
    if (const RebootRequester requester = g_requester.load()) return requester();
    if (!OnRealHardware()) {
        ++g_recorded;
        // With no host in force the request is still counted.
        if (auto* host = platform::driver::CurrentDriverPlatform().host) host->RecordReboot();
        return RebootRequest::Recorded;
    }
    // This is a blocking call; any reply other than a method reply, such as an error, counts as
    // Refused.
    const QDBusMessage reply = QDBusConnection::systemBus().call(LogindRebootMessage());
    return reply.type() == QDBusMessage::ReplyMessage ? RebootRequest::Made : RebootRequest::Refused;
}

RebootRequest RestartAfterOk()
{
    const RebootRequest request = RequestReboot();
    // Made shows no box; the other two tell the user that no restart follows now.
    switch (request) {
    case RebootRequest::Made: break;
    case RebootRequest::Recorded: MessageBox(kSimulatedRestartMessage, kIconInfo); break;
    case RebootRequest::Refused: MessageBox(kRestartRefusedMessage, kIconWarning); break;
    }
    return request;
}

int RecordedRebootRequests() { return g_recorded.load(); }

// Returns the previous requester so that a test can put it back.
RebootRequester InstallRebootRequester(RebootRequester requester) { return g_requester.exchange(requester); }

}  // namespace platform::ui
