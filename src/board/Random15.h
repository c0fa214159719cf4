#pragma once

#include <cstdint>
#include <functional>

// The boards' pseudo-random source: the classic 15-bit linear congruential
// generator (state = state x 214013 + 2531011, result (state >> 16) & 0x7FFF),
// seeded with 1. Each board keeps its own; tests seed it or replace its draws.
namespace board {

class Random15 {
public:
    static constexpr int kMax = 0x7FFF;

    explicit Random15(std::uint32_t seed = 1) : m_state(seed) {}

    int Next()
    {
        if (m_source) return m_source();
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }
    int operator()() { return Next(); }

    void Seed(std::uint32_t seed) { m_state = seed; }
    // Draws come from source from now on (an empty function restores the generator).
    void Inject(std::function<int()> source) { m_source = std::move(source); }

private:
    std::uint32_t m_state;
    std::function<int()> m_source;
};

}  // namespace board
