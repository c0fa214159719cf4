/*
 * Runs hardware actions under the shared HardwareBusy flag. A thread already holding the flag runs
 * the action at once. Another non-GUI thread takes a HardwareTurn first. On the GUI thread, the
 * action runs at once only when nothing waits and the flag can be claimed; otherwise it joins a
 * WaitingLine owned by the application. That line shows a wait cursor and retries on a timer every
 * kGuiTurnRetryMs, then runs all queued requests in order within one turn. DropGuiTurns removes
 * the requests of an owner and its children.
 */
#include "frame/GuiTurn.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>
#include <exception>
#include <memory>

#include "frame/WaitCursor.h"
#include "frame/Workers.h"

namespace frame {

namespace {

bool OnTheGuiThread()
{
    // With no application object, no thread counts as the GUI thread, so every caller takes the
    // HardwareTurn path.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// One of the GUI thread's own turns: releases the flag when done.
struct OwnTurn {
    // The release also runs during unwinding, so an action that throws out of RunInGuiTurn does
    // not leave the flag held.
    ~OwnTurn() { HardwareBusy().Release(); }
};

// Runs one request; an exception ends that request only.
void RunRequest(const std::function<void()>& action)
{
    // Catching here keeps one failing request from stopping the rest of the queue in Look.
    try {
        action();
    } catch (const std::exception& error) {
        qWarning("tunewright: a click in the hardware turn ended by an exception: %s", error.what());
    } catch (...) {
        qWarning("tunewright: a click in the hardware turn ended by an exception");
    }
}

bool Owns(const QObject* owner, const QObject* object)
{
    // An owner owns itself and every object below it in the parent chain.
    for (; object; object = object->parent())
        if (object == owner) return true;
    return false;
}

// The requests waiting for the hardware, kept by the application object (it
// goes with the application).
class WaitingLine final : public QObject {
public:
    struct Request {
        QPointer<QObject> owner;
        std::function<void()> action;
        const void* slot;
    };

    explicit WaitingLine(QObject* application) : QObject(application)
    {
        m_look.setInterval(static_cast<int>(kGuiTurnRetryMs));
        connect(&m_look, &QTimer::timeout, this, [this] { Look(); });
    }
    ~WaitingLine() override
    {
        // A line destroyed while still retrying still had KeepFor(true) in force; this lifts it.
        if (m_look.isActive()) HardwareBusy().KeepFor(false);
    }

    bool Empty() const { return m_requests.empty(); }
    bool Waiting(const void* slot) const
    {
        for (const Request& request : m_requests)
            if (!slot || request.slot == slot) return true;
        return false;
    }

    void Add(Request request)
    {
        // A request with a slot replaces any waiting one with the same slot, so repeated clicks on
        // one control keep only the latest. Requests without a slot all stay.
        if (request.slot)
            std::erase_if(m_requests, [slot = request.slot](const Request& waiting) { return waiting.slot == slot; });
        m_requests.push_back(std::move(request));
        // The keep, cursor and timer start with the first waiting request only.
        if (m_look.isActive()) return;
        HardwareBusy().KeepFor(true);
        m_cursor = std::make_unique<CPersistentWaitCursor>();
        m_look.start();
    }

    void Drop(QObject* owner)
    {
        // Requests whose owner is already destroyed are dropped too.
        std::erase_if(m_requests, [owner](const Request& waiting) { return !waiting.owner || Owns(owner, waiting.owner); });
        if (m_requests.empty()) Settle();
    }

private:
    void Look()
    {
        // m_running keeps the timer from re-entering Look when a request spins a nested event
        // loop.
        if (m_running || !HardwareBusy().TryClaim()) return;
        HardwareBusy().KeepFor(false);
        {
            OwnTurn turn;
            m_running = true;
            // A request may make further ones: they run at once, within this turn.
            while (!m_requests.empty()) {
                // The request is taken out before it runs. One whose owner was destroyed meanwhile
                // is discarded unrun.
                Request request = std::move(m_requests.front());
                m_requests.pop_front();
                if (request.owner) RunRequest(request.action);
            }
            m_running = false;
        }
        Settle();
    }

    void Settle()
    {
        if (m_look.isActive()) {
            m_look.stop();
            HardwareBusy().KeepFor(false);
        }
        m_cursor.reset();
    }

    std::deque<Request> m_requests;
    QTimer m_look;
    std::unique_ptr<CPersistentWaitCursor> m_cursor;
    bool m_running = false;
};

QPointer<WaitingLine>& Line()
{
    // The QPointer turns null once the application destroys the line, and a later call then makes
    // a new one.
    static QPointer<WaitingLine> line;
    return line;
}

WaitingLine* TheLine(bool make)
{
    QPointer<WaitingLine>& line = Line();
    if (!line && make && OnTheGuiThread()) line = new WaitingLine(QCoreApplication::instance());
    return line;
}

}  // namespace

bool RunInGuiTurn(QObject* owner, std::function<void()> action, const void* slot)
{
    HardwareBusyFlag& flag = HardwareBusy();
    // A request already running inside a turn runs directly instead of waiting on its own turn.
    if (flag.HeldByThisThread()) {
        action();
        return true;
    }
    if (!OnTheGuiThread()) {
        HardwareTurn turn(kGuiTurnRetryMs);
        action();
        return true;
    }
    WaitingLine* line = TheLine(true);
    // Only with nothing in line ahead of it does a request go first.
    if (line->Empty() && flag.TryClaim()) {
        OwnTurn turn;
        action();
        return true;
    }
    // False tells the caller the action is deferred: it runs on a later retry or is dropped with
    // its owner.
    line->Add({owner, std::move(action), slot});
    return false;
}

bool GuiTurnWaiting(const void* slot)
{
    const WaitingLine* line = TheLine(false);
    return line && line->Waiting(slot);
}

void DropGuiTurns(QObject* owner)
{
    if (WaitingLine* line = TheLine(false)) line->Drop(owner);
}

}  // namespace frame
