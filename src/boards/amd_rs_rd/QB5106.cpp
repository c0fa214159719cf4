/*
 * Describes board 5106. Spec5106 starts from the RS8xx spec with its own labels, item tables, 3.3
 * V reading and three Super I/O fans, and the overrides drive the phase controller at SMBus 0x30
 * directly. Register 0x11 holds both the fixed-phase bit read by GetCpuPhaseMode and
 * GetCpuPhaseCount and the LED-off bit. The setters read, change and write back while a
 * HardwareTransaction is in scope.
 */
#include "boards/amd_rs_rd/QB5106.h"

#include "boards/amd/AmdTables.h"
#include "boards/amd_rs_rd/RsRdTables.h"
#include "hw/HardwareLock.h"
#include "hw/smbus/SMBus.h"

namespace amd {

namespace {

constexpr std::uint8_t kQb5106PhaseController = 0x30;
constexpr std::uint8_t kPhaseRegister = 0x11;  // bit 3: phases fixed, bit 5: LEDs off
constexpr std::uint8_t kPhaseMaskRegister = 0x10;
constexpr std::uint8_t kFixedPhases = 0x08;
constexpr std::uint8_t kLedsOff = 0x20;

amd_rs_rd::RsRdSpec Spec5106()
{
    amd_rs_rd::RsRdSpec rs = amd_rs_rd::Rs8xxSpec();
    AmdSpec& spec = rs.amd;
    spec.texts = {{0, "AMD"},          {2, "RS785G"},          {3, "AMD"},         {4, "SB750"},
                  {5, "Fintek"},       {6, "F71889F"},         {8, "Base Clock"},  {9, "CPU VCore"},
                  {10, "CPU NB"},      {13, "DRAM Voltage"},   {14, "DDR VREF / NB"}, {16, "HT Link Speed"},
                  {21, "CPU Fan"},     {22, "System Fan1"},    {23, "System Fan2"}, {26, "CPU"},
                  {31, "1"},           {32, "1"},              {34, "CPU"},        {35, "System"}};

    spec.items[0] = amd_rs_rd::VcoreAroundW(0x60, 0x01);
    spec.items[1] = SmbusItem(0x60, 0x02, [](AmdBoard&, OptionList& list) {
        // The codes descend: 0x50 gives 95000 and 0x41 gives 132500.
        AddCodeRun(list, 0x50, 0x41, 1, [](int code) { return 95000 + 2500 * (0x50 - code); });
        list.Add(0x00, 132800);
        list.Add(0x03, 132900);
        list.Add(0x04, 133000);
        list.Add(0x06, 134000);
        // These are 29 odd codes with the division done last: 0x09 gives 132800 + 2653, 0x3F
        // reaches 207100, and 0x07 repeats the 132800 of code 0x00.
        AddCodeRun(list, 0x07, 0x3F, 2, [](int code) { return 132800 + 74300 * (code - 0x07) / 56; });
    });
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    // The whole byte: the DRAM code in the high half, the low half cleared.
    spec.items[4] = SmbusItem(0x50, 0x01, [](AmdBoard&, OptionList& list) {
        AddDram14Runs(list, 0x10);
    });
    spec.items[4].defaultCode.reset();
    // With no default code, the default is set by value, 150000.
    spec.items[4].defaultValue = 150000;

    spec.v3v3 = {0x27, 950.0, 2, 1};
    using enum FanPart;
    spec.fans[0] = {SuperIo, 0xA0, SuperIo, 0xA3, SuperIo, 0xA3};
    spec.fans[1] = {SuperIo, 0xC0, SuperIo, 0xB3, SuperIo, 0xB3};
    spec.fans[2] = {SuperIo, 0xB0, SuperIo, 0xC3, SuperIo, 0xC3};
    spec.mapFound = MapFound::No;
    spec.wispSwitchReady = false;
    return rs;
}

}  // namespace

}  // namespace amd

QB5106::QB5106(HardwareIo* pHardwareIo) : RsRdBoard(pHardwareIo, amd::Spec5106())
{
    Construct(board::BoardClassOf("QB5106"), [this] { BuildItem8Options(); });
}

int QB5106::GetCpuPhaseMode() { return (SmbusRead(amd::kQb5106PhaseController, amd::kPhaseRegister) & amd::kFixedPhases) ? 1 : 0; }

void QB5106::SetCpuPhaseMode(int nMode)
{
    // The transaction object stays in scope until the function returns, across both reads and both
    // writes.
    hw::HardwareTransaction transaction;
    std::uint8_t phases = 0;
    std::uint8_t mask = 0;
    // Registers that could not be read are not written back.
    if (!m_pSMBus->TryReadByte(amd::kQb5106PhaseController, amd::kPhaseRegister, phases)) return;
    if (!m_pSMBus->TryReadByte(amd::kQb5106PhaseController, amd::kPhaseMaskRegister, mask)) return;
    // Any nonzero mode fixes the phases. For example, phases 0x21 and mask 0xA0 become 0x29 and
    // 0xAF, and mode 0 turns them back to 0x21 and 0xA0.
    if (nMode != 0) {
        phases = static_cast<std::uint8_t>(phases | amd::kFixedPhases);
        mask = static_cast<std::uint8_t>(mask | 0x0F);
    } else {
        phases = static_cast<std::uint8_t>(phases & ~amd::kFixedPhases);
        mask = static_cast<std::uint8_t>(mask & 0xF0);
    }
    m_pSMBus->WriteByte(amd::kQb5106PhaseController, amd::kPhaseRegister, phases);
    m_pSMBus->WriteByte(amd::kQb5106PhaseController, amd::kPhaseMaskRegister, mask);
}

// Uses the same bit as GetCpuPhaseMode: 4 phases when fixed, 2 otherwise.
int QB5106::GetCpuPhaseCount() { return (SmbusRead(amd::kQb5106PhaseController, amd::kPhaseRegister) & amd::kFixedPhases) ? 4 : 2; }

void QB5106::SetCpuPhaseLed(bool bOff)
{
    hw::HardwareTransaction transaction;
    std::uint8_t value = 0;
    if (!m_pSMBus->TryReadByte(amd::kQb5106PhaseController, amd::kPhaseRegister, value)) return;
    // Example: 0x09 becomes 0x29 when turning the LEDs off, and 0x09 again when turning them on.
    value = static_cast<std::uint8_t>(bOff ? (value | amd::kLedsOff) : (value & ~amd::kLedsOff));
    m_pSMBus->WriteByte(amd::kQb5106PhaseController, amd::kPhaseRegister, value);
}

// Returns 1 when the LEDs are off.
int QB5106::GetCpuPhaseLed() { return (SmbusRead(amd::kQb5106PhaseController, amd::kPhaseRegister) & amd::kLedsOff) ? 1 : 0; }
