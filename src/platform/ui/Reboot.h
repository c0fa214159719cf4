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

enum class RebootRequest {
    Made,      // logind took the request
    Recorded,  // a simulated machine: counted, never performed
    Refused,   // logind refused it, or could not be reached
};

// Call only after the user's explicit OK.
RebootRequest RequestReboot();

// Requests the restart after the user's OK and tells the user when none
// follows: "The computer could not be restarted. ..." when the request was
// refused, a short note on a simulated machine.
RebootRequest RestartAfterOk();

// Requests made so far on a simulated machine.
int RecordedRebootRequests();

// For tests: how the request is made in place of the above (nullptr: as above).
using RebootRequester = RebootRequest (*)();
RebootRequester InstallRebootRequester(RebootRequester requester);

}  // namespace platform::ui
