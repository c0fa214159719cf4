/*
 * Turns SIGHUP, SIGINT and SIGTERM into a call on the GUI thread. The handler writes the signal
 * number as one byte into one end of a socket pair, and a socket notifier on the other end reads
 * it and passes it to onSignal. The file-scope descriptor pair is shared by the handler and the
 * object.
 */
#include "app/SignalExit.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "app/TunewrightApp.h"
#include "platform/driver/linux/HelperDriverHost.h"

namespace {

// Index 0 is written by the handler and index 1 is watched by the GUI thread; -1 means not open.
int g_signalSocket[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal)
{
    // Start-up waiting on the GUI thread for the driver's helper (pkexec
    // asking for the password) has nothing to put in order: the run ends
    // here, and the helper's start with it.
    if (platform::driver::linux_backend::EndAwaitedHelper()) ::_exit(128 + signal);
    // write may change errno, so the interrupted code gets its own value back.
    const int saved = errno;
    const auto byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = ::write(g_signalSocket[0], &byte, 1);
    errno = saved;
}

}  // namespace

SignalExit::SignalExit(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    // On failure no notifier and no handlers are installed, and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(g_signalSocket[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char byte = 0;
        if (::read(g_signalSocket[1], &byte, 1) != 1) return;
        // The cast through unsigned char gives back the number as written, so SIGTERM's 15 arrives
        // as 15.
        if (m_onSignal) m_onSignal(static_cast<unsigned char>(byte));
    });
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the handler restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndingSignals) ::sigaction(signal, &action, nullptr);
}

void SignalExit::EndNow(int signal)
{
    // No atexit handlers or static destructors run; SIGINT (2) gives status 130.
    std::_Exit(128 + signal);
}

void EndTheRun(int signal)
{
    if (theApp && theApp->MainWindowOpened()) theApp->RequestExit();
    else SignalExit::EndNow(signal);
}

SignalExit::~SignalExit()
{
    // Default handlers come back before the sockets close, so no later signal writes to a closed
    // descriptor.
    for (const int signal : kEndingSignals) std::signal(signal, SIG_DFL);
    m_notifier.reset();
    for (int& fd : g_signalSocket) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}
