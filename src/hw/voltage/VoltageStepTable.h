#pragma once

#include <vector>

// The CPU voltage codes of the boards' digital PWM controllers, in 10 uV:
// offset codes (bit 7 set = raise, bits 0-6 the size in 6.25 mV steps) and
// VR11 VID codes (2 = 1.6 V down to 178 = 0.5 V; 0 and 1 = off).
class VoltageStepTable {
public:
    VoltageStepTable();

    // Entry code of each table; a code outside the table gives entry 0 (0).
    int GetVidVoltage(int code) const;
    int GetOffset(int code) const;
    // The first offset code whose offset is value; 256 when none is.
    int FindOffset(int value) const;

private:
    void BuildOffsetTable();
    void BuildVidTable();

    std::vector<int> m_vecOffset;
    std::vector<int> m_vecVid;
};
