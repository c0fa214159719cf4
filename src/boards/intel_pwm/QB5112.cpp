/*
 * Builds QB5112's spec from QB5116's tables, changing the chipset text, the version source, the
 * profile mask and the reference DAC wiring, and overrides the BIOS-item, one-button and phase
 * operations where version 0 differs. The version is checked two ways: through CurrentVersion()
 * for the one-button setting and through m_nBoardVersion for the phase tables.
 */
#include "boards/intel_pwm/QB5112.h"

#include "boards/intel_pwm/QB5116.h"

namespace intel_pwm {

namespace {

constexpr int kWispItem = 39;

// The QB5116 design on a P55 with the version strap at port 0x538, its
// reference DACs at 0x66/0x68 and the CPU LED on GPIO port 5.
DigitalPwmSpec Spec5112()
{
    DigitalPwmSpec spec = Spec5116();
    spec.chipsetText = "P55";
    spec.version = VersionSource::Port538Bit6;
    spec.profileMask = ReferenceMask();
    spec.profileMask.insert(spec.profileMask.end(), {{0x51, 0x51, 0x07},
                                                     {0x9B, 0x9B, 0x7F},
                                                     {0xC0, 0xC2, 0xFF},
                                                     {0xC3, 0xC3, 0x1F}});
    spec.items[1].defaultValue = 109220;
    WireReferenceItems(spec, {{{0x66, 1}, {0x66, 2}, {0x68, 1}, {0x68, 2}}});
    spec.inputCurrentOffset = 0.053197;
    spec.inputCurrentBase = 0.304;
    spec.meterOffOnVersion0 = true;
    spec.modesShowWaitCursor = false;
    spec.cpuLed = GpioSwitch(5, 6);
    return spec;
}

}  // namespace

}  // namespace intel_pwm

QB5112::QB5112(HardwareIo* pHardwareIo) : DigitalPwmBoard(pHardwareIo, intel_pwm::Spec5112())
{
    Construct(board::BoardClassOf("QB5112"));
}

// On version 0, item 39 reads inverted: a stored 0 reads as 1, and any nonzero byte reads as 0.
// Other items and versions pass through unchanged.
std::uint8_t QB5112::GetBiosItem(int nItem)
{
    const std::uint8_t value = DigitalPwmBoard::GetBiosItem(nItem);
    if (nItem == intel_pwm::kWispItem && CurrentVersion() == 0) return value == 0 ? 1 : 0;
    return value;
}

// Applies the same inversion before the write, so writing 1 on version 0 stores 0, and GetBiosItem
// then reads it back as 1.
int QB5112::SetBiosItem(int nItem, int nValue, bool bFixChecksum)
{
    if (nItem == intel_pwm::kWispItem && CurrentVersion() == 0) nValue = nValue == 0 ? 1 : 0;
    return DigitalPwmBoard::SetBiosItem(nItem, nValue, bFixChecksum);
}

// The switch is offered when CurrentVersion() is 0 or when m_nBoardVersion is nonzero.
bool QB5112::HasOCWispSwitch() { return CurrentVersion() == 0 || m_nBoardVersion != 0; }

bool QB5112::IsOCWispButtonOff()
{
    // Version 0 reports the button off without asking the base.
    if (CurrentVersion() == 0) return true;
    return DigitalPwmBoard::IsOCWispButtonOff();
}

std::string QB5112::GetCpuPhaseModeText(int nMode)
{
    // On version 0, mode 0 reads "Auto" and any other mode reads "Disabled".
    if (m_nBoardVersion == 0) return nMode != 0 ? "Disabled" : "Auto";
    return DigitalPwmBoard::GetCpuPhaseModeText(nMode);
}

std::uint8_t QB5112::FixedPhaseByte(int nMode) { return m_nBoardVersion == 0 ? 0 : DigitalPwmBoard::FixedPhaseByte(nMode); }

// Version 0 reports four full-power phases, where the QB5116 tables say six.
int QB5112::FullPowerPhases() { return m_nBoardVersion == 0 ? 4 : DigitalPwmBoard::FullPowerPhases(); }
