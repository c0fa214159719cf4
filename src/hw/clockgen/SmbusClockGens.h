#pragma once

#include <cstdint>

#include "hw/clockgen/ClockGen.h"

class SMBus;

// A clock chip at SMBus address 0xD2, reached with clock-byte (word-data)
// transfers; rN below is chip byte N. Divisions are integer divisions.
class SmbusClockGen : public ClockGen {
public:
    static constexpr std::uint8_t kAddress = 0xD2;

protected:
    // Reports "SMBus Occurred Error!" when given no SMBus.
    explicit SmbusClockGen(SMBus* smbus);

    // A chip byte; 0 when the read did not complete.
    std::uint8_t Read(std::uint8_t reg);
    // A chip byte that a write depends on; false when the read did not complete.
    bool TryRead(std::uint8_t reg, std::uint8_t& value);
    void Write(std::uint8_t reg, std::uint8_t value);
    // Sets mask in reg when it is clear there.
    void SetBitsIfClear(std::uint8_t reg, std::uint8_t mask);
    // When bit 3 of reg is set: writes it cleared, then set again.
    void PulseBit3(std::uint8_t reg);
    // Writes the PLL byte pair to reg, reg + 1 and its copy to mirror, mirror + 1.
    void WritePllPair(std::uint8_t reg, std::uint8_t mirror, std::uint8_t low, std::uint8_t high);
    // The ICS9LPRS134/113 take a new PLL setting with bit 3 of r4 and a pulse on bit 3 of r22.
    void LatchNewPll();

    SMBus* m_pSMBus;
};

class RTM880N793 final : public SmbusClockGen {
public:
    explicit RTM880N793(SMBus* smbus) : SmbusClockGen(smbus) {}
    int GetClock() override;
    void SetClock(int mhz) override;
};

class RTM875T605 final : public SmbusClockGen {
public:
    explicit RTM875T605(SMBus* smbus) : SmbusClockGen(smbus) {}
    int GetClock() override;
    void SetClock(int mhz) override;
    // Divider D from r28 bits 4-6: 1 -> 3, 2 -> 4, 3 -> 6, 4 -> 8, otherwise 2.
    static int Divider(std::uint8_t r28);
};

class ICS9LRS411X final : public SmbusClockGen {
public:
    explicit ICS9LRS411X(SMBus* smbus) : SmbusClockGen(smbus) {}
    int GetClock() override;
    void SetClock(int mhz) override;
    void SetFlag(bool flag) override;
};

class ICS9LRS4105 final : public SmbusClockGen {
public:
    explicit ICS9LRS4105(SMBus* smbus) : SmbusClockGen(smbus) {}
    int GetClock() override;
    void SetClock(int mhz) override;
    static int Divider(std::uint8_t code);
};

class ICS9LPRS477 final : public SmbusClockGen {
public:
    explicit ICS9LPRS477(SMBus* smbus) : SmbusClockGen(smbus) {}
    int GetClock() override;
    void SetClock(int mhz) override;
    static int Divider(std::uint8_t code);
};

class ICS9LPRS134 final : public SmbusClockGen {
public:
    explicit ICS9LPRS134(SMBus* smbus) : SmbusClockGen(smbus) {}
    int GetClock() override;
    void SetClock(int mhz) override;
    // Entry 11 of this chip's table is 0: that divider reads 0 MHz and is never programmed.
    static int Divider(std::uint8_t code);
};

class ICS9LPRS113 final : public SmbusClockGen {
public:
    explicit ICS9LPRS113(SMBus* smbus) : SmbusClockGen(smbus) {}
    int GetClock() override;
    void SetClock(int mhz) override;
    static int Divider(std::uint8_t code);
};
