/*
 * Decodes DDR3 SPD timings in clocks, both from the JEDEC bytes and from the XMP profiles. DDR3XMP
 * reads a module's XMP bytes straight over the SMBus, and on SelectDimm it caches the medium time
 * base and each profile's tCK and tAA. DDR3SPD owns one DDR3XMP and, by the profile mode, forwards
 * each getter to its own JEDEC computation or to the XMP object. When the table is built, each
 * module is read in JEDEC mode first. If the XMP signature is present, it is then read once per
 * XMP profile in XMP mode.
 */
#include "hw/spd/DDR3SPD.h"

#include "hw/smbus/SMBus.h"

namespace {

// HasXmp requires bytes 176 and 177 to hold these values.
constexpr std::uint8_t kXmpIdLow = 0x0C;
constexpr std::uint8_t kXmpIdHigh = 0x4A;
// Indexed by profile; GetProfileCount never exceeds 2.
const char* const kXmpRowNames[2] = {"XMP-1600", "XMP-1778"};

// The answer of the profile mode in force: JEDEC, XMP, or 0 in any other mode.
template <typename Jedec, typename Xmp>
auto ByMode(int mode, Jedec jedec, Xmp xmp) -> decltype(jedec())
{
    if (mode == DDR3SPD::kModeJedec) return jedec();
    if (mode == DDR3SPD::kModeXmp) return xmp();
    return {};
}

// For example, upper 0x01 and low 0x2C give 0x12C = 300.
int TwelveBits(std::uint8_t upperNibble, std::uint8_t low) { return (upperNibble & 0x0F) << 8 | low; }

}  // namespace

// ---------------------------------------------------------------- DDR3XMP

std::uint8_t DDR3XMP::Read(int offset)
{
    if (!m_pSMBus) return 0;
    // The DIMM number is used as the SMBus address itself.
    return m_pSMBus->ReadByte(static_cast<std::uint8_t>(m_nDimm), static_cast<std::uint8_t>(offset));
}

void DDR3XMP::SelectDimm(int nAddress)
{
    m_nDimm = nAddress;
    // For example, bytes 180 and 181 of 1 and 8 give 0.125 ns, and a tCK byte of 12 then gives 1.5
    // ns.
    m_fMtbNs = DDRSPD::Quotient(Read(180), Read(181));
    m_fTckNs[0] = Read(186) * m_fMtbNs;
    m_fTckNs[1] = Read(221) * m_fMtbNs;
    m_fTaaNs[0] = Read(187) * m_fMtbNs;
    m_fTaaNs[1] = Read(222) * m_fMtbNs;
}

void DDR3XMP::SelectProfile(int nProfile)
{
    // Any other number leaves the profile unchanged, which keeps the array indexes below in range.
    if (nProfile == 0 || nProfile == 1) m_nProfile = nProfile;
}

bool DDR3XMP::HasXmp() { return Read(176) == kXmpIdLow && Read(177) == kXmpIdHigh; }

int DDR3XMP::GetProfileCount()
{
    if (!HasXmp()) return 0;
    // A nonzero byte 220 means a second profile.
    return Read(220) != 0 ? 2 : 1;
}

// For example, 104 units × 0.125 ns = 13 ns, and 13 ns over 1.5 ns ≈ 8.67 clocks.
float DDR3XMP::Clocks(int mtbUnits) { return DDRSPD::Quotient(mtbUnits * m_fMtbNs, m_fTckNs[m_nProfile]); }

int DDR3XMP::GetCasLatency() { return DDRSPD::CeilWhole(DDRSPD::Quotient(m_fTaaNs[m_nProfile], m_fTckNs[m_nProfile])); }

int DDR3XMP::GetFrequency() { return DDRSPD::CeilWhole(DDRSPD::Quotient(1000.0f, m_fTckNs[m_nProfile])); }

// The low nibble of byte 194 supplies the upper bits of tRAS, and its high nibble the upper bits
// of tRC.
int DDR3XMP::GetTras() { return DDRSPD::CeilWhole(Clocks(TwelveBits(ReadProfileByte(194), ReadProfileByte(195)))); }

int DDR3XMP::GetTrc()
{
    return DDRSPD::CeilWhole(Clocks(TwelveBits(ReadProfileByte(194) >> 4, ReadProfileByte(196))));
}

float DDR3XMP::GetRasPrecharge() { return Clocks(ReadProfileByte(191)); }

float DDR3XMP::GetRasToCas() { return Clocks(ReadProfileByte(192)); }

float DDR3XMP::GetTwr() { return Clocks(ReadProfileByte(193)); }

// Byte 200 is the high byte and byte 199 the low byte.
float DDR3XMP::GetTrfc() { return Clocks(ReadProfileByte(200) << 8 | ReadProfileByte(199)); }

float DDR3XMP::GetTrtp() { return Clocks(ReadProfileByte(201)); }

float DDR3XMP::GetTrrd() { return Clocks(ReadProfileByte(202)); }

float DDR3XMP::GetTfaw() { return Clocks(TwelveBits(ReadProfileByte(203), ReadProfileByte(204))); }

float DDR3XMP::GetTwtr() { return Clocks(ReadProfileByte(205)); }

float DDR3XMP::GetVoltage()
{
    const std::uint8_t code = ReadProfileByte(185);
    // Bits 0-4 count 0.05 V steps and bits 5-6 add 1 or 2 V; for example, 0x2A gives 0.5 + 1.0 =
    // 1.5 V. A value of 3 in bits 5-6 adds nothing.
    float volts = (code & 0x1F) * 0.05f;
    const int whole = (code >> 5) & 0x03;
    if (whole == 1) volts += 1.0f;
    if (whole == 2) volts += 2.0f;
    return volts;
}

// ---------------------------------------------------------------- DDR3SPD

DDR3SPD::DDR3SPD(SMBus* smbus) : DDRSPD(smbus), m_pXmp(std::make_unique<DDR3XMP>(smbus))
{
    // m_pXmp is created in the initializer list because SelectDimm, called from BuildTable,
    // already uses it.
    ScanDimms();
    BuildTable();
}

DDR3SPD::~DDR3SPD() = default;

void DDR3SPD::SelectDimm(int nAddress)
{
    // m_nDimm is set first and the XMP object is selected with it. m_fRasToCasNs must be cached
    // before the getters run, since CasCycleNs divides it.
    m_nDimm = nAddress;
    m_pXmp->SelectDimm(nAddress);
    BuildCasList();
    SelectCas(0);
    m_fTimeBaseNs = GetTimeBaseNs();
    m_fRasToCasNs = GetRasToCasNs();
    m_fMtbNs = Quotient(ReadSpd(10), ReadSpd(11));
    // tCKmin is byte 12 in MTB units.
    m_fCycleNs = ReadSpd(12) * m_fMtbNs;
}

float DDR3SPD::GetTimeBaseNs() { return Quotient(ReadSpd(10), ReadSpd(11)); }

float DDR3SPD::GetRasToCasNs() { return ReadSpd(18) * GetTimeBaseNs(); }

// tRCD in ns divided by the base class CAS latency.
float DDR3SPD::CasCycleNs() { return Quotient(m_fRasToCasNs, static_cast<float>(DDRSPD::GetCasLatency())); }

float DDR3SPD::CeilClocks(int mtbUnits, float cycleNs)
{
    // For example, 104 × 0.125 ns = 13 ns over a 1.5 ns cycle ≈ 8.67 before CeilWhole; the result
    // is returned as float.
    return static_cast<float>(CeilWhole(Quotient(mtbUnits * m_fTimeBaseNs, cycleNs)));
}

int DDR3SPD::GetCasLatency()
{
    // The qualified call to DDRSPD::GetCasLatency bypasses this override, so it does not recurse.
    return ByMode(m_nProfileMode, [&] { return DDRSPD::GetCasLatency(); }, [&] { return m_pXmp->GetCasLatency(); });
}

int DDR3SPD::GetFrequency()
{
    return ByMode(m_nProfileMode, [&] { return TruncWhole(Quotient(1000.0f, CasCycleNs())); },
                  [&] { return m_pXmp->GetFrequency(); });
}

float DDR3SPD::GetRasToCas()
{
    return ByMode(m_nProfileMode, [&] { return CeilClocks(ReadSpd(18), CasCycleNs()); },
                  [&] { return m_pXmp->GetRasToCas(); });
}

float DDR3SPD::GetRasPrecharge()
{
    return ByMode(m_nProfileMode, [&] { return CeilClocks(ReadSpd(20), CasCycleNs()); },
                  [&] { return m_pXmp->GetRasPrecharge(); });
}

int DDR3SPD::GetTras()
{
    return ByMode(m_nProfileMode,
                  [&] { return static_cast<int>(CeilClocks(TwelveBits(ReadSpd(21), ReadSpd(22)), CasCycleNs())); },
                  [&] { return m_pXmp->GetTras(); });
}

int DDR3SPD::GetTrc()
{
    return ByMode(m_nProfileMode,
                  [&] { return static_cast<int>(CeilClocks(TwelveBits(ReadSpd(21) >> 4, ReadSpd(23)), CasCycleNs())); },
                  [&] { return m_pXmp->GetTrc(); });
}

float DDR3SPD::GetTrfc()
{
    // tRFC is 16 bits with byte 25 high. Like tFAW and the one-byte timings, it divides by tCKmin
    // rather than by CasCycleNs.
    return ByMode(m_nProfileMode, [&] { return CeilClocks(ReadSpd(25) << 8 | ReadSpd(24), m_fCycleNs); },
                  [&] { return m_pXmp->GetTrfc(); });
}

float DDR3SPD::GetTfaw()
{
    return ByMode(m_nProfileMode, [&] { return CeilClocks(TwelveBits(ReadSpd(28), ReadSpd(29)), m_fCycleNs); },
                  [&] { return m_pXmp->GetTfaw(); });
}

// The member pointer picks the matching DDR3XMP getter for XMP mode.
float DDR3SPD::OneByteAtTckMin(int offset, float (DDR3XMP::*xmp)())
{
    return ByMode(m_nProfileMode, [&] { return CeilClocks(ReadSpd(offset), m_fCycleNs); },
                  [&] { return (m_pXmp.get()->*xmp)(); });
}

float DDR3SPD::GetTwr() { return OneByteAtTckMin(17, &DDR3XMP::GetTwr); }

float DDR3SPD::GetTwtr() { return OneByteAtTckMin(26, &DDR3XMP::GetTwtr); }

float DDR3SPD::GetTrrd() { return OneByteAtTckMin(19, &DDR3XMP::GetTrrd); }

float DDR3SPD::GetTrtp() { return OneByteAtTckMin(27, &DDR3XMP::GetTrtp); }

float DDR3SPD::GetVoltage()
{
    // In JEDEC mode the voltage is 1.5 V when the low three bits of byte 6 are clear, else 0.
    return ByMode(m_nProfileMode, [&] { return (ReadSpd(6) & 0x07) == 0 ? 1.5f : 0.0f; },
                  [&] { return m_pXmp->GetVoltage(); });
}

void DDR3SPD::SelectXmpProfile(int nProfile) { m_pXmp->SelectProfile(nProfile); }

bool DDR3SPD::HasXmp() { return m_pXmp->HasXmp(); }

int DDR3SPD::GetXmpProfileCount() { return m_pXmp->GetProfileCount(); }

void DDR3SPD::BuildTable()
{
    for (int address : GetDimmList()) {
        const auto key = static_cast<std::uint8_t>(address);
        // The mode is set to JEDEC before SelectDimm and the JEDEC rows. It is reset for each
        // module, because a module with XMP leaves XMP mode set behind it.
        SetProfileMode(kModeJedec);
        SelectDimm(address);
        AppendJedecRows(key);
        if (!HasXmp()) continue;
        SetProfileMode(kModeXmp);
        const int profiles = GetXmpProfileCount();
        for (int profile = 0; profile < profiles; ++profile) {
            SelectXmpProfile(profile);
            AppendRow(key, kXmpRowNames[profile]);
        }
    }
}
