/*
 * Implements the PchBoard operations from the PchBoardTable held in m_pch: each rule field
 * (version, wisp, button, label flags, capBaseClock, msrE2Bit25) selects a branch here instead of
 * a subclass override. Texts and the graphics clock label, the strap-based board version, the
 * one-button switch, the CPU ratio and clocks, the MSR bit updates and the BIOS setup items
 * forward to the hardware, clock generator and setup-item objects of the base class.
 * FillProfileMask must run before WriteBiosProfile passes a filled mask along.
 */
#include "boards/intel_pch/PchBoard.h"

#include "board/BoardText.h"
#include "boards/shared/IntelCpuRatio.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/BiosProfileStore.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"

// The family frame: texts, board version, one-button switch, ratio and
// clocks, BIOS setup items, profiles and the profile checksum mask.
namespace intel_pch {

namespace {

// Labels of QB5135 and QB5128 (index 11 is gated apart).
const char* ClarkdaleLabel(int nIndex)
{
    // Any index not listed here, 11 included, gives an empty text.
    switch (nIndex) {
    case 8: return "Base Clock";
    case 9: return "CPU Vcore (V)";
    case 10: return "CPU VTT (V)";
    case 12: return "PCH 1.05 (V)";
    case 13: return "DRAM Voltage (V)";
    case 21: return "CPU Fan";
    case 22: return "System Fan1";
    case 23: return "System Fan2";
    case 26: return "CPU";
    case 34: return "CPU";
    case 35: return "System";
    default: return "";
    }
}

const char* QB5132Label(int nIndex)
{
    switch (nIndex) {
    case 9: return "CPU VCore";
    case 10: return "CPU VTT (V)";
    case 11: return "CPU PLL Voltage (V)";
    case 12: return "PCH 1.05 (V)";
    case 13: return "DRAM Voltage (V)";
    case 17: return "DDR VREF CA_A";
    case 18: return "DDR VREF CA_B";
    case 19: return "DDR VREF DQ_A";
    case 20: return "DDR VREF DQ_B";
    case 32: return "1";
    default: return "";
    }
}

// The family's base checksum mask.
constexpr MaskRun kBaseMask[] = {
    {0x00, 0x0F, 0x00}, {0x10, 0x2D, 0xFF}, {0x2E, 0x36, 0x00}, {0x37, 0x3D, 0xFF}, {0x3E, 0x3F, 0x00},
    {0x40, 0x51, 0xFF}, {0x52, 0x52, 0x00}, {0x53, 0x53, 0xFF}, {0x54, 0x55, 0x00}, {0x56, 0x57, 0xFF},
    {0x58, 0x59, 0x00}, {0x5A, 0x5D, 0xFF}, {0x5E, 0x60, 0x00}, {0x61, 0x6F, 0xFF}, {0x70, 0x70, 0x00},
    {0x71, 0x7D, 0xFF}, {0x7E, 0x7E, 0x00}, {0x7F, 0xBB, 0xFF}, {0xBC, 0xDF, 0x00}, {0xE0, 0xE2, 0xFF},
    {0xE3, 0xFF, 0x00},
};

}  // namespace

PchBoard::PchBoard(HardwareIo* pHardwareIo, PchBoardTable table)
    : ItemEngineBoard(pHardwareIo, table.items), m_pch(std::move(table))
{
}

// --- identity and texts ---

std::string PchBoard::GetInfoString(int nIndex)
{
    // Indices 0-6 come from the table; a null entry gives an empty text.
    if (nIndex >= 0 && nIndex <= 6) return m_pch.texts[static_cast<std::size_t>(nIndex)] ? m_pch.texts[static_cast<std::size_t>(nIndex)] : "";
    if (m_pch.gfxLabel && nIndex == 11) {
        // Asked on the GUI thread while workers read the clock: its own copy.
        GfxClockRegisters regs;
        // A failed read leaves regs all zero, so bytes 1 and 2 are zero and the label comes out
        // empty.
        ReadGfxClockRegs(regs);
        KeepGfxClockRegs(regs);
        return GfxClockWritable(regs) ? "iGPU Frequency" : "";
    }
    // labels is tested before labelsQB5132, so a table setting both gets the Clarkdale texts.
    if (m_pch.labels) return ClarkdaleLabel(nIndex);
    if (m_pch.labelsQB5132) return QB5132Label(nIndex);
    return "";
}

bool PchBoard::GfxClockWritable(const GfxClockRegisters& regs)
{
    // Needs both the Clarkdale code name and a nonzero byte 1 or 2 of the copy just read.
    return m_strCpuCodeName == "Clarkdale" && (regs[1] != 0 || regs[2] != 0);
}

PchBoard::Straps PchBoard::ReadStraps()
{
    const std::uint8_t a = m_pHardwareIo->ReadPortByte(0x538);
    const std::uint8_t b = m_pHardwareIo->ReadPortByte(0x53A);
    return {(a >> 6) & 1, (a >> 7) & 1, b & 1};
}

int PchBoard::DetectBoardVersion()
{
    switch (m_pch.version) {
    case VersionRule::One: return 1;
    case VersionRule::Zero: return 0;
    case VersionRule::StrapsQB5132: {
        const Straps s = ReadStraps();
        // With a7 = 1 and b0 = 0, a6 = 1 gives 0 and a6 = 0 gives -1; every other strap
        // combination gives 1.
        if (s.a7 == 1 && s.b0 == 0) return s.a6 == 1 ? 0 : -1;
        return 1;
    }
    case VersionRule::StrapsQB5115: {
        const Straps s = ReadStraps();
        // Only the straps 1, 0, 1 give 0.
        return s.a6 == 1 && s.a7 == 0 && s.b0 == 1 ? 0 : 1;
    }
    case VersionRule::Board: break;
    }
    // VersionRule::Board, and any value outside the enum, reach here and give 1.
    return 1;
}

bool PchBoard::HasOCWispSwitch()
{
    switch (m_pch.wisp) {
    case WispRule::Never: return false;
    case WispRule::Always: return true;
    // Uses the version already stored in m_nBoardVersion, so it depends on detection having run
    // first.
    case WispRule::VersionNonZero: return m_nBoardVersion != 0;
    }
    return false;
}

bool PchBoard::IsOCWispSwitchReady() { return m_pch.wispReady; }

bool PchBoard::IsOCWispButtonOff()
{
    switch (m_pch.button) {
    case ButtonRule::Never: return false;
    case ButtonRule::AlwaysOff: return true;
    // The button reads as off while bit 0 of port 0x50F is set.
    case ButtonRule::Port50F: return (m_pHardwareIo->ReadPortByte(0x50F) & 1) != 0;
    }
    return false;
}

// --- ratio and clocks ---

float PchBoard::GetCpuRatio()
{
    boards::CpuRatioRules rules;
    rules.rememberedRatio = m_nCpuRatio;
    rules.unlockedUsesRequested = m_pch.unlockedUsesRequested;
    rules.firstModelOnly = false;
    // BIOS item 41 is passed as a callback, so the ratio reader reads it only if it asks for it.
    return boards::ReadIntelCpuRatio(*m_pHardwareIo, m_strCpuBrand, rules, [this] { return GetBiosItem(41); });
}

int PchBoard::GetBaseClock()
{
    const int clock = m_pClockGen->GetClock();
    // With capBaseClock, a reading of 300 gives 133, while 280 is returned as it stands.
    return m_pch.capBaseClock && clock > 280 ? 133 : clock;
}

int PchBoard::GetCpuClock()
{
    const int base = GetBaseClock();
    // The product is truncated: 133 * 22.5 = 2992.5 gives 2992.
    return static_cast<int>(static_cast<float>(base) * GetCpuRatio());
}

void PchBoard::SetBaseClock(int nMHz)
{
    // The BIOS item holds the offset from 100 MHz (133 gives 33) and is recorded before the clock
    // generator is written.
    RecordBiosItem(5, nMHz - 100);
    m_pClockGen->SetClock(nMHz);
}

void PchBoard::SetCpuRatio(int nRatio)
{
    // Remembered so that GetCpuRatio can pass it as the remembered ratio.
    m_nCpuRatio = nRatio;
    boards::WriteIntelCpuRatio(*m_pHardwareIo, nRatio);
}

void PchBoard::SetClockGenFlag(bool bFlag) { m_pClockGen->SetFlag(bFlag); }

namespace {

// Sets or clears bits of an MSR's low half; a failed read writes nothing.
void UpdateMsrBit(HardwareIo& io, std::uint32_t msr, std::uint32_t bit, bool set)
{
    // The transaction object stays alive through both the read and the write of the MSR.
    hw::HardwareTransaction transaction;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!io.ReadMsr(msr, &low, &high)) return;
    low = set ? (low | bit) : (low & ~bit);
    // The high half is written back as it was read.
    io.WriteMsr(msr, low, high);
}

}  // namespace

void PchBoard::SetEist(bool bEnable) { UpdateMsrBit(*m_pHardwareIo, 0x1A0, 1u << 16, bEnable); }

void PchBoard::SetMsrE2Bit25(bool bFlag)
{
    // Does nothing unless the table enables msrE2Bit25.
    if (m_pch.msrE2Bit25) UpdateMsrBit(*m_pHardwareIo, 0xE2, 1u << 25, bFlag);
}

// --- BIOS setup items and profiles ---

std::uint8_t PchBoard::GetBiosItem(int nItem) { return static_cast<std::uint8_t>(m_pSetupItems->ReadItem(nItem)); }

int PchBoard::SetBiosItem(int nItem, int nValue, bool bFixChecksum)
{
    return m_pSetupItems->WriteItem(nItem, nValue, bFixChecksum) ? 1 : 0;
}

int PchBoard::GetBiosItemInfo(int nItem, std::uint8_t* pInfo)
{
    m_pSetupItems->GetItemInfo(nItem, pInfo);
    // Returns 0 whatever GetItemInfo did.
    return 0;
}

bool PchBoard::IsBiosSetupMapFound() { return m_pSetupItems->IsLoaded(); }

bool PchBoard::FillProfileMask()
{
    // The family's base runs are expanded to 256 bytes first, then the board's runs override the
    // bytes they cover.
    std::array<std::uint8_t, 256> mask = boards::ExpandMask(kBaseMask);
    boards::ApplyMaskRuns(mask, MaskRuns());
    m_profileMask = mask;
    // WriteBiosProfile passes this flag to WriteStoredProfile.
    m_bProfileMaskFilled = true;
    return true;
}

}  // namespace intel_pch
