#pragma once

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "app/TunewrightApp.h"
#include "platform/driver/DriverPlatform.h"

namespace losable {

using platform::driver::Handle;

// The simulated machine's channel: its helper can end, and something can
// happen at a chosen request.
class LosableChannel final : public platform::driver::DeviceChannel {
public:
    explicit LosableChannel(platform::driver::DeviceChannel& served) : m_served(served) {}

    Handle Open(const std::string& devicePath) override { return m_served.Open(devicePath); }
    void Close(Handle device) override { m_served.Close(device); }
    bool Lost() const override { return m_lost.load() || m_served.Lost(); }
    bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override
    {
        if (!m_lost.load())
            if (const std::function<void()> then = Due()) then();
        if (Slowed()) QThread::msleep(20);
        if (!m_lost.load()) {
            const bool ok = m_served.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
            if (!TakeUnanswered()) return ok;
            // Carried out, and the helper gone before its answer came back.
            LoseNow();
            bytesReturned = 0;
            platform::driver::SetLastError(platform::driver::kErrorNoAnswer);
            return false;
        }
        bytesReturned = 0;
        platform::driver::SetLastError(platform::driver::kErrorGenFailure);
        return false;
    }

    // After `served` more requests made while counts holds (in the requesting
    // thread; every request without it), the next such one runs then first,
    // in its own thread; served < 0 disarms.
    void At(int served, std::function<bool()> counts, std::function<void()> then)
    {
        std::lock_guard lock(m_mutex);
        m_left = served;
        m_counts = std::move(counts);
        m_then = std::move(then);
    }
    // Arms the next request made in the calling thread (from At's then, say)
    // to be carried out and then find the helper gone before it answers: its
    // outcome is unknown to the program.
    void LoseBeforeAnswering() { t_unanswered = this; }
    // The helper is gone and a request has found it so (that request fails):
    // the loss is on its way to the GUI thread, as the helper's host tells it.
    void LoseNow()
    {
        if (m_lost.exchange(true)) return;
        TellDriverLost("The driver has stopped (killed by signal 9):\nnothing can be read from or written to the hardware any more.");
    }
    // From now on each request that counts is slow, until holds: a run's end
    // comes among the writes, between two of their requests (each request
    // still goes on: a transaction holds the hardware lock).
    void SlowUntil(std::function<bool()> until)
    {
        std::lock_guard lock(m_mutex);
        m_until = std::move(until);
    }
    // Whether a request that counted came when it was due.
    bool Happened() const { return m_happened.load(); }

private:
    bool TakeUnanswered()
    {
        if (t_unanswered != this) return false;
        t_unanswered = nullptr;
        return true;
    }
    static inline thread_local const LosableChannel* t_unanswered = nullptr;

    bool Slowed()
    {
        std::lock_guard lock(m_mutex);
        if (!m_until || m_lost.load() || (m_counts && !m_counts())) return false;
        if (!m_until()) return true;
        // Done: nothing here looks at the page again (it goes with the run).
        m_until = {};
        m_counts = {};
        return false;
    }
    std::function<void()> Due()
    {
        std::lock_guard lock(m_mutex);
        if (m_left < 0 || (m_counts && !m_counts())) return {};
        if (m_left-- > 0) return {};
        m_happened = true;
        return std::exchange(m_then, {});
    }

    platform::driver::DeviceChannel& m_served;
    std::mutex m_mutex;
    int m_left = -1;
    std::function<bool()> m_counts;
    std::function<void()> m_then;
    std::function<bool()> m_until;
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_happened{false};
};

}  // namespace losable

using losable::LosableChannel;
