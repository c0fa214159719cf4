#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SMBus;

// Reader of the serial-presence-detect EEPROMs of the memory modules. A reader
// scans the SPD addresses once when it is built and keeps, per module, the rows
// of its timing table (one per supported CAS latency, and for DDR3 modules with
// XMP one per profile). Every SPD byte is read with SMBus::ReadByte.
class DDRSPD {
public:
    // One row of the timing table.
    struct tagSPD {
        std::string m_strName;
        std::string m_strFrequency;
        int m_nCas = 0;
        int m_nRasToCas = 0;
        int m_nRasPrecharge = 0;
        int m_nTras = 0;
        int m_nTrc = 0;
        float m_fVoltage = 0.0f;
    };
    using Table = std::map<std::uint8_t, std::vector<tagSPD>>;

    // SPD addresses of the six module slots, in scan order.
    static constexpr std::uint8_t kFirstAddress = 0xA0;
    static constexpr std::uint8_t kLastAddress = 0xAA;

    explicit DDRSPD(SMBus* smbus);
    virtual ~DDRSPD();
    DDRSPD(const DDRSPD&) = delete;
    DDRSPD& operator=(const DDRSPD&) = delete;

    virtual void SelectDimm(int nAddress);
    virtual void SelectCas(int nIndex);
    virtual void ScanDimms();
    virtual int GetDimmCount();
    virtual std::vector<int> GetDimmList();
    virtual int GetCasLatency();
    virtual int GetCasCount();
    virtual void BuildCasList();
    virtual int GetFrequency() = 0;
    virtual float GetRasToCasNs() = 0;
    virtual float GetTimeBaseNs() = 0;
    virtual float GetRasToCas() = 0;
    virtual float GetRasPrecharge() = 0;
    virtual int GetTras() = 0;
    virtual int GetTrc() = 0;
    virtual std::string GetText() = 0;
    virtual float GetTrfc() = 0;
    virtual float GetTfaw() = 0;
    virtual float GetTwr() = 0;
    virtual float GetTwtr() = 0;
    virtual float GetTrrd() = 0;
    virtual float GetTrtp() = 0;
    virtual float GetVoltage() = 0;
    virtual void SetProfileMode(int nMode);
    virtual void SelectXmpProfile(int nProfile);
    virtual bool HasXmp();
    virtual int GetXmpProfileCount();
    virtual void BuildTable();
    virtual Table GetTable();

    // a / b, or 0 when b is not positive or the quotient is not a finite number.
    static float Quotient(float a, float b);
    // Whole clocks rounded up, and whole MHz truncated, of a quotient made in
    // single precision: a result within 1/1000 of a whole number counts as that
    // number, so 36 ns / 1.5 ns stays 24 clocks whatever the float error.
    static int CeilWhole(float value);
    static int TruncWhole(float value);

protected:
    // One SPD byte of the selected module (0 when the transfer fails).
    std::uint8_t ReadSpd(int offset);
    std::uint8_t ReadSpdAt(int address, int offset);
    // The table's rows of the selected module: one per CAS latency in the list.
    // A row without a usable cycle time (frequency 0) is left out.
    void AppendJedecRows(std::uint8_t address);
    // Appends one row named name from the getters, when its frequency is usable.
    void AppendRow(std::uint8_t address, const std::string& name);

    SMBus* m_pSMBus;
    int m_nDimm = 0;
    int m_nCasIndex = 0;
    float m_fRasToCasNs = 0.0f;
    float m_fTimeBaseNs = 0.0f;
    float m_fMtbNs = 0.0f;
    float m_fCycleNs = 0.0f;
    std::vector<int> m_vecDimms;
    std::vector<int> m_vecCas;
    Table m_mapTable;
};
