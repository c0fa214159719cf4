#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define TUNEWRIGHT_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TUNEWRIGHT_UNDER_TSAN 1
#endif
#endif

#ifdef TUNEWRIGHT_UNDER_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace platform::ui {

// A call a thread hands to the GUI thread through a receiver's event queue.
// ThreadSanitizer cannot see that queue (the toolkit is not built with it),
// so under it the call's own storage carries the hand-over: every copy of the
// call releases it once the copy is made (the last copy is the one the queue
// keeps), and the queued call acquires it first thing. The queue's copy is
// shared by the poster and the event and freed by whichever lets go last, so
// the call releases it again when done and the destruction acquires it.
// Elsewhere it is the plain call.
template <typename Fn>
class GuiHandOver {
public:
    explicit GuiHandOver(Fn fn) : m_fn(std::move(fn)) { Release(); }
    GuiHandOver(const GuiHandOver& other) : m_fn(other.m_fn) { Release(); }
    GuiHandOver(GuiHandOver&& other) noexcept : m_fn(std::move(other.m_fn)) { Release(); }
    GuiHandOver& operator=(const GuiHandOver&) = delete;
    GuiHandOver& operator=(GuiHandOver&&) = delete;
    ~GuiHandOver() { Acquire(); }

    void operator()()
    {
        Acquire();
        struct Done {
            GuiHandOver& call;
            ~Done() { call.Release(); }
        } done{*this};
        m_fn();
    }

private:
#ifdef TUNEWRIGHT_UNDER_TSAN
    void Release() { __tsan_release(this); }
    void Acquire() { __tsan_acquire(this); }
#else
    void Release() {}
    void Acquire() {}
#endif

    Fn m_fn;
};

// Queues fn to run on receiver's thread (the GUI thread for widgets and the
// application); dropped when receiver is gone first. Every post of a worker's
// result to the GUI thread goes through here.
template <typename Fn>
void PostToGui(QObject* receiver, Fn fn)
{
    QMetaObject::invokeMethod(receiver, GuiHandOver<Fn>(std::move(fn)), Qt::QueuedConnection);
}

}  // namespace platform::ui
