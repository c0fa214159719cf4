#pragma once

#include <QDBusMessage>

// Restarting the computer, which a page may offer once the user has agreed.
// The restart is asked of systemd-logind over the system bus (its Manager's
// Reboot, interactive, so that polkit may ask for authorisation). It is made
// only when the program runs on the real hardware; on a simulated machine, and
// in tests, the request is only counted and handed to the host in force
// (HostEnvironment::RecordReboot), which a simulated machine records.
namespace platform::ui {

// The logind call: org.freedesktop.login1 /org/freedesktop/login1
// org.freedesktop.login1.Manager.Reboot(interactive = true).
QDBusMessage LogindRebootMessage();

// Call only after the user's explicit OK. Returns true when logind took the
// request (or, on a simulated machine, when it was recorded).
bool RequestReboot();

// Requests made so far on a simulated machine.
int RecordedRebootRequests();

}  // namespace platform::ui
