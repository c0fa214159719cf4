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

    // A generator that moves the clock in steps (a ramp) notes each step the
    // driver answered as done, for the calling thread: where the ramp stops
    // part-way, the last one is the clock the chip runs at.
    static void NoteLandedStep(int mhz) { LandedStep() = mhz; }
    // The last step noted since the last call (0: none), forgotten.
    static int TakeLandedStep()
    {
        const int mhz = LandedStep();
        LandedStep() = 0;
        return mhz;
    }

private:
    static int& LandedStep()
    {
        static thread_local int mhz = 0;
        return mhz;
    }
};
