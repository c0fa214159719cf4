#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGINT and SIGTERM end the program through the GUI thread's ordinary exit
// path: the handler only writes a byte to a socket that the GUI thread watches.
class SignalExit {
public:
    explicit SignalExit(std::function<void()> onSignal);
    ~SignalExit();
    SignalExit(const SignalExit&) = delete;
    SignalExit& operator=(const SignalExit&) = delete;

private:
    std::function<void()> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
