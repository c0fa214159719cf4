#pragma once

// A board's clock generator: the base clock in MHz.
class ClockGen {
public:
    virtual ~ClockGen() = default;
    ClockGen() = default;
    ClockGen(const ClockGen&) = delete;
    ClockGen& operator=(const ClockGen&) = delete;

    virtual int GetClock() = 0;
    virtual void SetClock(int mhz) = 0;
    // Only the ICS9LRS411X has a flag (bit 3 of its byte 22); elsewhere nothing.
    virtual void SetFlag(bool) {}
};
