#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// The boards' pseudo-random source: the classic 15-bit linear congruential
// generator (state = state x 214013 + 2531011, result (state >> 16) & 0x7FFF),
// seeded with 1. Each board keeps its own; tests seed it or replace its draws.
// A page's layout and its monitor worker may draw at once: each draw is one
// atomic step of the state.
namespace board {

class Random15 {
public:
    static constexpr int kMax = 0x7FFF;

    explicit Random15(std::uint32_t seed = 1) : m_state(seed) {}

    int Next()
    {
        if (m_source) return m_source();
        std::uint32_t state = m_state.load(std::memory_order_relaxed);
        std::uint32_t next = 0;
        do {
            next = state * 214013u + 2531011u;
        } while (!m_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
        return static_cast<int>((next >> 16) & 0x7FFF);
    }
    int operator()() { return Next(); }

    void Seed(std::uint32_t seed) { m_state.store(seed, std::memory_order_relaxed); }
    // Draws come from source from now on (an empty function restores the generator).
    void Inject(std::function<int()> source) { m_source = std::move(source); }

private:
    std::atomic<std::uint32_t> m_state;
    std::function<int()> m_source;
};

}  // namespace board
