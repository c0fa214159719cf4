#pragma once

#include <memory>

#include "hw/spd/DDRSPD.h"

// The two Intel Extreme Memory Profiles (XMP 1.x) of a DDR3 module.
class DDR3XMP {
public:
    explicit DDR3XMP(SMBus* smbus) : m_pSMBus(smbus) {}

    void SelectDimm(int nAddress);
    void SelectProfile(int nProfile);
    bool HasXmp();
    int GetProfileCount();
    int GetCasLatency();
    int GetFrequency();
    int GetTras();
    int GetTrc();
    float GetRasPrecharge();
    float GetRasToCas();
    float GetTwr();
    float GetTrfc();
    float GetTrtp();
    float GetTrrd();
    float GetTfaw();
    float GetTwtr();
    float GetVoltage();

private:
    std::uint8_t Read(int offset);
    // Byte at offset + the selected profile's distance (0 or 35).
    std::uint8_t ReadProfileByte(int offset) { return Read(offset + (m_nProfile == 1 ? 35 : 0)); }
    // bytes x MTB in clocks of the selected profile.
    float Clocks(int mtbUnits);

    int m_nDimm = 0;
    float m_fMtbNs = 0.0f;
    float m_fTckNs[2] = {0.0f, 0.0f};
    float m_fTaaNs[2] = {0.0f, 0.0f};
    int m_nProfile = 0;
    SMBus* m_pSMBus;
};

// JEDEC DDR3 SPD layout; in profile mode 1 the timings come from the XMP
// profile selected with SelectXmpProfile.
class DDR3SPD : public DDRSPD {
public:
    static constexpr int kModeJedec = 0;
    static constexpr int kModeXmp = 1;

    explicit DDR3SPD(SMBus* smbus);
    ~DDR3SPD() override;

    void SelectDimm(int nAddress) override;
    int GetCasLatency() override;
    int GetFrequency() override;
    float GetRasToCasNs() override;
    float GetTimeBaseNs() override;
    float GetRasToCas() override;
    float GetRasPrecharge() override;
    int GetTras() override;
    int GetTrc() override;
    std::string GetText() override { return "123"; }
    float GetTrfc() override;
    float GetTfaw() override;
    float GetTwr() override;
    float GetTwtr() override;
    float GetTrrd() override;
    float GetTrtp() override;
    float GetVoltage() override;
    void SetProfileMode(int nMode) override { m_nProfileMode = nMode; }
    void SelectXmpProfile(int nProfile) override;
    bool HasXmp() override;
    int GetXmpProfileCount() override;
    void BuildTable() override;

    int GetProfileMode() const { return m_nProfileMode; }

private:
    // Cycle time at the selected CAS latency, derived from tRCDmin.
    float CasCycleNs();
    // mtbUnits x MTB in clocks of the cycle time cycleNs, rounded up.
    float CeilClocks(int mtbUnits, float cycleNs);
    // A timing of one SPD byte in clocks of tCKmin (JEDEC mode), or the XMP one.
    float OneByteAtTckMin(int offset, float (DDR3XMP::*xmp)());

    int m_nProfileMode = kModeJedec;
    std::unique_ptr<DDR3XMP> m_pXmp;
};
