#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// The signals that end the program the orderly way: an interrupt from the
// terminal, a request to end, and the terminal closing under the program.
inline constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

// SIGHUP, SIGINT and SIGTERM reach the GUI thread: the handler only writes the
// signal's number to a socket that the GUI thread watches, and onSignal runs
// there with it, from whatever event loop is running (the main window's or a
// message box's). While start-up waits for the driver's helper (no event loop
// runs then) the handler itself ends the helper's start and the process, with
// 128 + signal.
class SignalExit {
public:
    explicit SignalExit(std::function<void(int signal)> onSignal);
    ~SignalExit();
    SignalExit(const SignalExit&) = delete;
    SignalExit& operator=(const SignalExit&) = delete;

    // Ends the process at once, as a program ended by signal reports it
    // (128 + signal): for a start-up that has nothing to put in order yet.
    [[noreturn]] static void EndNow(int signal);

private:
    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The program's answer to SIGHUP, SIGINT and SIGTERM, whatever is showing: from the
// main window on, the exit path (theApp->RequestExit); before it (the start-up
// message boxes, or no application object yet) at once, with 128 + signal.
void EndTheRun(int signal);
