/*
 * Implements the base of the NVIDIA/AMD board family, where every operation reads the board's
 * NvidiaSpec. Each item's option list is built from OptionRun sequences into m_lists. An item
 * resolves through its mirror to the ItemSpec that names its list and hardware. A read turns a raw
 * byte or level into a code, then into an option index, then into a value. A write goes out by
 * code, nibble, fixed byte or level. Monitoring, fans, LEDs, phases and texts branch on spec
 * fields. A derived class must call ConstructBoard, which runs Construct with item 8's builder and
 * then seeds the kept level value.
 */
#include "boards/nvidia/NvidiaBoard.h"

#include <cstdlib>

#include "board/BoardClasses.h"
#include "board/BoardText.h"
#include "boards/shared/AmdCpu.h"
#include "boards/shared/ProfileMask.h"
#include "boards/shared/RailTexts.h"
#include "boards/shared/WindowKinds.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/BiosProfileStore.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/SMBus.h"
#include "hw/superio/SuperIO.h"

namespace nvidia {

namespace {

// Super I/O speed registers for the CPU fan and system fans 1 and 2, indexed by fan number 0-2.
constexpr std::uint8_t kFanSpeedRegisters[3] = {0xA0, 0xB0, 0xC0};
// Duty registers in the same order. SetFanLevel and FanDuty use them for fans 0-2.
constexpr std::uint8_t kFanDutyRegisters[3] = {0xA3, 0xB3, 0xC3};
constexpr std::uint8_t kControllerFanSpeed = 0x16;
// Controller duty registers for system fans 3 and 4, indexed by fan − 3.
constexpr std::uint8_t kControllerDuties[2] = {0x75, 0x85};

// Values are stored in hundred-thousandths of a volt, so 115000 formats as "1.150 V".
std::string VoltText(int value) { return board::Format("%2.3f V", static_cast<double>(value) / 100000.0); }

}  // namespace

// The default is looked up by code, so the default index follows wherever defaultCode lands in the
// list once it is built.
ItemSpec SmbusItem(std::uint8_t address, std::uint8_t reg, int list, int defaultCode)
{
    ItemSpec item;
    item.list = list;
    item.hw = ItemHw::Smbus;
    item.address = address;
    item.reg = reg;
    item.write = ItemWrite::Byte;
    item.defaultBy = DefaultBy::Code;
    item.defaultArg = defaultCode;
    return item;
}

// With no hardware and no write, the item reads 0 and a set writes nothing.
ItemSpec ListOnly(int list)
{
    ItemSpec item;
    item.list = list;
    return item;
}

// Read as first offset, last offset and mask, the entries cover every offset from 0x00 to 0xFF in
// order, with no gap or overlap. FillProfileMask hands them to ApplyMaskRuns.
std::vector<MaskRange> Mcp61ProfileMask()
{
    return {{0x00, 0x0F, 0x00}, {0x10, 0x2D, 0xFF}, {0x2E, 0x36, 0x00}, {0x37, 0x3D, 0xFF}, {0x3E, 0x3F, 0x00},
            {0x40, 0x57, 0xFF}, {0x58, 0x59, 0x00}, {0x5A, 0x5D, 0xFF}, {0x5E, 0x60, 0x00}, {0x61, 0x6E, 0xFF},
            {0x6F, 0x6F, 0x00}, {0x70, 0x74, 0xFF}, {0x75, 0x75, 0x00}, {0x76, 0x76, 0xFF}, {0x77, 0x77, 0x00},
            {0x78, 0x7B, 0xFF}, {0x7C, 0x7F, 0x00}, {0x80, 0xE2, 0xFF}, {0xE3, 0xE3, 0x00}, {0xE4, 0xE7, 0xFF},
            {0xE8, 0xE8, 0x00}, {0xE9, 0xF2, 0xFF}, {0xF3, 0xF3, 0x7F}, {0xF4, 0xFF, 0x00}};
}

NvidiaBoard::NvidiaBoard(HardwareIo* pHardwareIo, NvidiaSpec spec) : BoardBase(pHardwareIo), m_spec(std::move(spec)) {}

void NvidiaBoard::ConstructBoard(const char* className)
{
    // Construct receives item 8's builder as a callback. The lists must exist before the loop
    // below, because OptionValue reads them.
    Construct(board::BoardClassOf(className), [this] { BuildItem8Options(); });
    // An item on a Super I/O level shows its default option until the first
    // level read that lies within its list.
    for (int item = 0; item < 11; ++item) {
        const ItemSpec& spec = Item(item);
        // Mirrors are skipped because they resolve to an item that has already been seeded.
        // m_nItem4Value is a single value, so when several items qualify, the last one wins.
        if (spec.hw != ItemHw::SioLevel2 || spec.mirror >= 0) continue;
        int value = 0;
        bool found = true;
        // SpecDefaultIndex returns 0 when the default is not found, so an unmatched default seeds
        // option 0's value. Only an empty list leaves the value unset.
        if (OptionValue(item, SpecDefaultIndex(item, found), value)) m_nItem4Value.Set(value);
    }
}

// --- option lists ---

void NvidiaBoard::BuildList(int item) { AppendRuns(item, m_spec.runs[static_cast<std::size_t>(item)]); }

// Codes are kept as bytes, so a run's codes must stay within 0-255.
void NvidiaBoard::Append(int item, int code, int value)
{
    m_lists[static_cast<std::size_t>(item)].Add(static_cast<std::uint8_t>(code), value);
}

// Adds a value without a code, so values can outnumber codes. SetItem's hasCode check and the size
// checks in ReadItemValue allow for that.
void NvidiaBoard::AppendValue(int item, int value) { m_lists[static_cast<std::size_t>(item)].values.push_back(value); }

void NvidiaBoard::AppendRuns(int item, const std::vector<OptionRun>& runs)
{
    for (const OptionRun& run : runs) {
        if (run.kind == OptionRun::Kind::Pair) {
            Append(item, run.codeFrom, run.valueFrom);
            continue;
        }
        // A run falls when codeFrom > codeTo. codeStep must be positive, since it both sets the
        // stride and divides in k.
        const bool falling = run.codeFrom > run.codeTo;
        const int step = falling ? -run.codeStep : run.codeStep;
        for (int c = run.codeFrom; falling ? c >= run.codeTo : c <= run.codeTo; c += step) {
            // k is the option's ordinal within the run. For example, StepRun(0x10, 0x14, 2,
            // 100000, 110000, 2500) gives codes 0x10, 0x12 and 0x14 with k 0, 1 and 2, and values
            // 100000, 102500 and 105000.
            const int k = std::abs((c - run.codeFrom) / run.codeStep);
            int value = run.valueFrom;
            switch (run.kind) {
            case OptionRun::Kind::Step:
                // Only the comparison of valueTo against valueFrom picks the sign. The run's
                // length comes from the codes, so valueTo need not be reached.
                value = run.valueTo < run.valueFrom ? run.valueFrom - run.step * k : run.valueFrom + run.step * k;
                break;
            case OptionRun::Kind::Interpolate:
                // The product is taken before the division, and abs makes the value grow from
                // valueFrom. For example, Interpolated(0, 4, 1, 100000, 120000) at c = 2 gives
                // 100000 + 40000 / 2 = 110000.
                value = run.valueFrom +
                        std::abs((c - run.codeFrom) * (run.valueTo - run.valueFrom) / (run.codeTo - run.codeFrom));
                break;
            case OptionRun::Kind::Alternate:
                // Each option after the first adds to the previous option of this run: stepOdd on
                // odd k, step on even k. For example, AlternatingRun(0, 3, 1000, 20, 30) gives
                // 1000, 1030, 1050 and 1080.
                if (k > 0) value = List(item).values.back() + (k % 2 ? run.stepOdd : run.step);
                break;
            case OptionRun::Kind::Pair: break;
            }
            Append(item, c, value);
        }
    }
}

// --- items ---

const ItemSpec& NvidiaBoard::Resolved(int item)
{
    const ItemSpec& spec = Item(item);
    // Only one level of mirror is followed; a mirror's own mirror field is ignored.
    return spec.mirror >= 0 ? Item(spec.mirror) : spec;
}

// Returns -1 for an item with no list.
int NvidiaBoard::ListOf(int item) { return Resolved(item).list; }

int NvidiaBoard::CodeIndex(int listItem, int code) const
{
    bool found = false;
    const int index = List(listItem).IndexOfCode(code, &found);
    return found ? index : -1;
}

int NvidiaBoard::ValueIndex(int listItem, int value) const
{
    bool found = false;
    const int index = List(listItem).IndexOfValue(value, &found);
    return found ? index : -1;
}

bool NvidiaBoard::OptionValue(int item, int nIndex, int& value)
{
    const int list = ListOf(item);
    // On false, value is left untouched. Callers that ignore the result keep their initial 0.
    if (list < 0 || nIndex < 0 || static_cast<std::size_t>(nIndex) >= List(list).values.size()) return false;
    value = List(list).values[static_cast<std::size_t>(nIndex)];
    return true;
}

int NvidiaBoard::ItemMaxIndex(int item)
{
    const int list = ListOf(item);
    // An item with no list reports 0. An empty list reports -1.
    return list < 0 ? 0 : static_cast<int>(List(list).values.size()) - 1;
}

std::string NvidiaBoard::ItemOptionText(int item, int nIndex)
{
    int value = 0;
    if (!OptionValue(item, nIndex, value)) return {};
    // Returns an empty text for an index with no option.
    return Resolved(item).mhz ? board::Format("%2.0f MHz", static_cast<double>(value)) : VoltText(value);
}

// The option index behind the register as the item reads it.
int NvidiaBoard::ReadIndex(int item)
{
    const ItemSpec& spec = Resolved(item);
    std::uint8_t raw = 0;
    if (spec.hw == ItemHw::Smbus) {
        // For Smbus, the whole controller register is read. Any other hardware leaves raw at 0.
        raw = m_pSMBus->ReadByte(spec.address, spec.reg);
    } else if (spec.hw == ItemHw::LinkSpeed) {
        std::uint32_t reg = 0;
        amd_cpu::ReadNorthbridge(*m_pHardwareIo, 0, amd_cpu::kLinkRegister, reg);
        // Takes bits 8-15 of function 0's link register.
        raw = static_cast<std::uint8_t>(reg >> 8);
    }
    // The mask is applied first, then only the first substitution matching the masked code.
    int code = raw & spec.readMask;
    for (const auto& [from, to] : spec.substitutions)
        if (code == from) {
            code = to;
            break;
        }
    // oddBelow overrides both the mask and the substitutions. For example, raw 0x25 looks up 0x24,
    // while 0x41 is unaffected.
    if (spec.oddBelow && raw % 2 == 1 && raw <= 0x3F) code = raw - 1;
    int index = CodeIndex(spec.list, code);
    // The retry uses raw − 1, not the masked or substituted code.
    if (index < 0 && spec.retryBelow) index = CodeIndex(spec.list, raw - 1);
    return index < 0 ? spec.missingIndex : index;
}

int NvidiaBoard::ReadItemValue(int item)
{
    const ItemSpec& spec = Resolved(item);
    if (spec.list < 0) return 0;
    const OptionList& list = List(spec.list);
    switch (spec.hw) {
    case ItemHw::None: return 0;
    case ItemHw::SioLevel2: {
        const int level = m_pSuperIO->GetVoltageLevel2();
        const bool inList = level >= 0 && static_cast<std::size_t>(level) < list.values.size();
        // The level itself is the option index. m_nItem4Value.Read is told whether the level lies
        // in the list, and chooses between the fresh value and the one it keeps.
        return m_nItem4Value.Read(inList, inList ? list.values[static_cast<std::size_t>(level)] : 0);
    }
    case ItemHw::Smbus:
    case ItemHw::LinkSpeed: {
        // A negative missingIndex becomes a huge size_t here, so it fails both range checks and
        // reads 0.
        const auto index = static_cast<std::size_t>(ReadIndex(item));
        if (spec.readsCode) return index < list.codes.size() ? list.codes[index] : 0;
        return index < list.values.size() ? list.values[index] : 0;
    }
    }
    return 0;
}

int NvidiaBoard::ItemCurrentIndex(int item)
{
    const ItemSpec& spec = Resolved(item);
    if (spec.list < 0) return 0;
    const int read = ReadItemValue(item);
    // Maps the read back to an index through the same kind of lookup the read used. A read that no
    // option holds shows option 0.
    const int index = spec.readsCode ? CodeIndex(spec.list, read) : ValueIndex(spec.list, read);
    return index < 0 ? 0 : index;
}

std::string NvidiaBoard::ItemCurrentText(int item)
{
    const ItemSpec& spec = Resolved(item);
    if (spec.list < 0) return {};
    int value = 0;
    // With textAtIndex, a readsCode item shows its option's value rather than the raw code.
    if (spec.textAtIndex)
        OptionValue(item, ItemCurrentIndex(item), value);
    else
        value = ReadItemValue(item);
    return spec.mhz ? board::Format("%2.0f MHz", static_cast<double>(value)) : VoltText(value);
}

void NvidiaBoard::SetItem(int item, int nIndex)
{
    const ItemSpec& spec = Resolved(item);
    int value = 0;
    if (!OptionValue(item, nIndex, value)) return;  // no option, no write
    const OptionList& list = List(spec.list);
    const auto n = static_cast<std::size_t>(nIndex);
    const bool hasCode = n < list.codes.size();
    std::uint8_t byte = 0;
    // Only write decides the hardware path; hw is not consulted here.
    switch (spec.write) {
    case ItemWrite::None: return;
    case ItemWrite::Byte:
        // An option that has a value but no code is skipped silently.
        if (hasCode) m_pSMBus->WriteByte(spec.address, spec.reg, list.codes[n]);
        return;
    case ItemWrite::LowNibble:
    case ItemWrite::HighNibble: {
        // The register's other half belongs to another item: never write it
        // back from a failed read, and never an option without a code. The
        // read and the write are one transaction.
        hw::HardwareTransaction transaction;
        if (!hasCode || !m_pSMBus->TryReadByte(spec.address, spec.reg, byte)) return;
        // A LowNibble code must fit in bits 0-3, and a HighNibble code must already sit in bits
        // 4-7, since the code is added rather than ORed. For example, byte 0xA3 with LowNibble
        // code 0x05 gives 0xA5.
        const std::uint8_t keep = spec.write == ItemWrite::LowNibble ? 0xF0 : 0x0F;
        m_pSMBus->WriteByte(spec.address, spec.reg, static_cast<std::uint8_t>((byte & keep) + list.codes[n]));
        return;
    }
    // Writes fixedCode whatever the index, once the index has an option.
    case ItemWrite::Fixed: m_pSMBus->WriteByte(spec.address, spec.reg, spec.fixedCode); return;
    case ItemWrite::Level:
        // The index is recorded as the BIOS item before the level changes, and the index is also
        // the level written.
        if (spec.biosItem >= 0) RecordBiosItem(spec.biosItem, nIndex);
        m_pSuperIO->SetVoltageLevel2(nIndex);
        return;
    }
}

int NvidiaBoard::TableDefaultIndex(int item, bool& found)
{
    found = true;
    // Items outside 0-10 give option 0 with found true.
    if (item < 0 || item > 10) return 0;
    if (item >= 7) {
        // The memory-reference rows 19 and 20 share label 17's list.
        int label = item + 10;
        if ((label == 19 || label == 20) && m_spec.labelDefaults.count(17)) label = 17;
        const auto labelled = m_spec.labelDefaults.find(label);
        if (labelled == m_spec.labelDefaults.end()) return 0;
        const int index = CodeIndex(ListOf(labelled->second), 0);
        found = index >= 0;
        return found ? index : 0;
    }
    return SpecDefaultIndex(item, found);
}

int NvidiaBoard::SpecDefaultIndex(int item, bool& found)
{
    found = true;
    const ItemSpec& spec = Resolved(item);
    // An Index default is returned as given, without a range check, so it must lie within the
    // list.
    int index = spec.defaultArg;
    if (spec.list < 0) return 0;
    if (spec.defaultBy == DefaultBy::Code) index = CodeIndex(spec.list, spec.defaultArg);
    if (spec.defaultBy == DefaultBy::Value) index = ValueIndex(spec.list, spec.defaultArg);
    found = index >= 0;
    return found ? index : 0;
}

// The base has no processor-decided windows, so every kind falls through to the spec's windows.
bool NvidiaBoard::CpuWindow(int, int, bool&) { return false; }

bool NvidiaBoard::IsOutsideWindow(int nIndex, int nKind)
{
    bool outside = false;
    // A window from the processor takes precedence over the spec's windows.
    if (CpuWindow(nKind, nIndex, outside)) return outside;
    const Window* window = boards::WindowOfKind(m_spec.windows, nKind);
    if (!window) return false;
    int v = 0;
    // An unknown kind, or an index with no option, counts as inside.
    if (!OptionValue(window->item, nIndex, v)) return false;
    // For example, with low 100000, v = 100000 is outside when lowOutside is set and inside
    // otherwise.
    const bool below = window->lowOutside ? v <= window->low : v < window->low;
    const bool above = window->highOutside ? v >= window->high : v > window->high;
    return below || above;
}

int NvidiaBoard::WindowItemOfKind(int nKind)
{
    const Window* window = boards::WindowOfKind(m_spec.windows, nKind);
    // Kinds missing from the spec take the base class's answer.
    return window ? window->item : BoardBase::WindowItemOfKind(nKind);
}

// --- clock and ratio ---

std::uint32_t NvidiaBoard::CofvidLow() { return amd_cpu::ReadCofvidLow(*m_pHardwareIo); }
int NvidiaBoard::StrapVersion(std::initializer_list<int> pins, int (*decide)(const std::vector<bool>& levels))
{
    // m_bStrapsRead is shared by all callers, so a later call with other pins or another decide
    // still returns the first answer.
    if (m_bStrapsRead) return m_nBoardVersion;
    std::vector<bool> levels;
    for (int pin : pins) levels.push_back(m_pSuperIO->GetGpioPinState5(pin));
    m_nBoardVersion = decide(levels);
    m_bStrapsRead = true;
    return m_nBoardVersion;
}

float NvidiaBoard::GetCpuRatio() { return amd_cpu::CpuRatio(CofvidLow()); }
int NvidiaBoard::GetBaseClock() { return m_pClockGen->GetClock(); }
void NvidiaBoard::SetBaseClock(int nMHz) { m_pClockGen->SetClock(nMHz); }

// --- monitoring ---

float NvidiaBoard::Volts(const Rail& rail)
{
    if (rail.absent) return 0.0f;
    // For example, v3 divides by 1000 and multiplies by 2, so a reading of 1650 gives 3.3.
    double volts = m_pSuperIO->ReadVoltage(rail.reg);
    volts = volts / rail.divisor * rail.mul / rail.div;
    return static_cast<float>(volts);
}

float NvidiaBoard::GetMonitorVcore() { return Volts(m_spec.vcore); }
float NvidiaBoard::GetMonitor3V3() { return Volts(m_spec.v3); }
float NvidiaBoard::GetMonitor5V() { return Volts(m_spec.v5); }
float NvidiaBoard::GetMonitor12V() { return Volts(m_spec.v12); }
// The CPU temperature register is fixed at 0x72. The system temperature register comes from the
// spec, 0x74 unless a class changes it.
int NvidiaBoard::GetCpuTemperature() { return m_pSuperIO->ReadRegister(0x72); }
int NvidiaBoard::GetSystemTemperature() { return m_pSuperIO->ReadRegister(m_spec.systemTemperature); }

int NvidiaBoard::GetCpuFanSpeed() { return m_pSuperIO->ReadFanSpeed(kFanSpeedRegisters[0]); }
int NvidiaBoard::GetSystemFan1Speed() { return m_pSuperIO->ReadFanSpeed(kFanSpeedRegisters[1]); }
int NvidiaBoard::GetSystemFan2Speed() { return m_pSuperIO->ReadFanSpeed(kFanSpeedRegisters[2]); }
int NvidiaBoard::GetSystemFan3Speed()
{
    // Fan 3 exists only on boards with the SMBus fan controller. Without it, fan 3 reads 0 and its
    // text is empty.
    return m_spec.fanController ? m_pFanController->GetFanSpeed(kControllerFanSpeed) : 0;
}
// System fan 4 shows system fan 1's counter again.
int NvidiaBoard::GetSystemFan4Speed() { return m_spec.fanController ? GetSystemFan1Speed() : 0; }

std::string NvidiaBoard::GetCpuFanSpeedText() { return board::Format("%d rpm", GetCpuFanSpeed()); }
std::string NvidiaBoard::GetSystemFan1SpeedText() { return board::Format("%d rpm", GetSystemFan1Speed()); }
std::string NvidiaBoard::GetSystemFan2SpeedText() { return board::Format("%d rpm", GetSystemFan2Speed()); }
std::string NvidiaBoard::GetSystemFan3SpeedText()
{
    return m_spec.fanController ? board::Format("%d rpm", GetSystemFan3Speed()) : std::string();
}
std::string NvidiaBoard::GetSystemFan4SpeedText()
{
    return m_spec.fanController ? board::Format("%d rpm", GetSystemFan4Speed()) : std::string();
}

// --- fans: level l writes duty entry 2 − l ---

void NvidiaBoard::SetFanLevel(int fan, int nLevel)
{
    // Levels outside 0-2 are ignored. The level is inverted, so level 0 writes duty entry 2. fan
    // comes from the five wrappers below, 0-4. Fans 3 and 4 do nothing without the controller.
    if (nLevel < 0 || nLevel > 2) return;
    if (fan < 3)
        m_pSuperIO->SetFanDutyLevel(kFanDutyRegisters[fan], 2 - nLevel);
    else if (m_spec.fanController)
        m_pFanController->SetDutyLevel(kControllerDuties[fan - 3], 2 - nLevel);
}

int NvidiaBoard::FanDuty(int fan)
{
    // Super I/O fans report 1 at full duty and 0 otherwise. Controller fans return the raw duty
    // register.
    if (fan < 3) return m_pSuperIO->IsFanFullDuty(kFanDutyRegisters[fan]) ? 1 : 0;
    return m_spec.fanController ? m_pFanController->ReadRegister(kControllerDuties[fan - 3]) : 0;
}

void NvidiaBoard::SetCpuFanLevel(int nLevel) { SetFanLevel(0, nLevel); }
void NvidiaBoard::SetSystemFan1Level(int nLevel) { SetFanLevel(1, nLevel); }
void NvidiaBoard::SetSystemFan2Level(int nLevel) { SetFanLevel(2, nLevel); }
void NvidiaBoard::SetSystemFan3Level(int nLevel) { SetFanLevel(3, nLevel); }
void NvidiaBoard::SetSystemFan4Level(int nLevel) { SetFanLevel(4, nLevel); }
int NvidiaBoard::GetCpuFanDuty() { return FanDuty(0); }
int NvidiaBoard::GetSystemFan1Duty() { return FanDuty(1); }
int NvidiaBoard::GetSystemFan2Duty() { return FanDuty(2); }
int NvidiaBoard::GetSystemFan3Duty() { return FanDuty(3); }
int NvidiaBoard::GetSystemFan4Duty() { return FanDuty(4); }

// --- LEDs: the pin's output level, 1 = off ---

void NvidiaBoard::SetCpuPhaseLed(bool bOff)
{
    // CpuOnPort5Bit6 drives bit 6 of port 5; every other layout drives bit 7.
    if (m_spec.leds == Leds::CpuOnPort5Bit6)
        m_pSuperIO->SetGpioOutput5(6, bOff);
    else
        m_pSuperIO->SetGpioOutput5(7, bOff);
}

int NvidiaBoard::GetCpuPhaseLed()
{
    if (m_spec.leds == Leds::CpuOnPort5Bit6) return m_pSuperIO->GetGpioOutput5(6) ? 1 : 0;
    // Pin 7 is made an output before it is read, so the read returns the driven level.
    m_pSuperIO->SetGpioOutputEnable5(7);
    return m_pSuperIO->GetGpioOutput5(7) ? 1 : 0;
}

void NvidiaBoard::SetDdrPhaseLed(bool bOff)
{
    // Boards without the DDR LED ignore a set and read 0.
    if (m_spec.leds == Leds::CpuAndDdr) m_pSuperIO->SetGpioOutput7(1, bOff);
}

int NvidiaBoard::GetDdrPhaseLed()
{
    if (m_spec.leds != Leds::CpuAndDdr) return 0;
    m_pSuperIO->SetGpioOutputEnable7(1);
    return m_pSuperIO->GetGpioOutput7(1) ? 1 : 0;
}

// --- CPU phases: the PSI VID byte of the processor's power-control register ---

int NvidiaBoard::GetCpuPhaseMode()
{
    if (m_spec.phases == PhaseControl::None) return 0;
    std::uint32_t reg = 0;
    // A failed read of function 3's power-control register gives mode 0.
    if (!amd_cpu::ReadNorthbridge(*m_pHardwareIo, 3, amd_cpu::kPowerControlRegister, reg)) return 0;
    // A low byte of zero reads as mode 1. ReadOnly boards report this mode, but GetCpuPhaseCount
    // answers only for Settable boards.
    return (reg & 0xFF) == 0 ? 1 : 0;
}

int NvidiaBoard::GetCpuPhaseCount() { return m_spec.phases == PhaseControl::Settable ? GetCpuPhaseMode() : 0; }

void NvidiaBoard::SetCpuPhaseMode(int nMode)
{
    if (m_spec.phases != PhaseControl::Settable) return;
    // The read, the modify and the write of the register form one transaction.
    hw::HardwareTransaction transaction;
    std::uint32_t reg = 0;
    if (!amd_cpu::ReadNorthbridge(*m_pHardwareIo, 3, amd_cpu::kPowerControlRegister, reg)) return;
    // A nonzero mode clears the low byte, which then reads back as mode 1. Mode 0 sets bits 0xA4,
    // which makes the low byte nonzero and reads back as 0.
    if (nMode != 0)
        reg &= ~0xFFu;
    else
        reg |= 0xA4u;
    amd_cpu::WriteNorthbridge(*m_pHardwareIo, 3, amd_cpu::kPowerControlRegister, reg);
}

std::string NvidiaBoard::GetCpuPhaseModeText(int nMode)
{
    if (m_spec.phases == PhaseControl::None) return {};
    // Mode 0 reads "Auto"; any other mode reads "Disable".
    return nMode == 0 ? "Auto" : "Disable";
}

// --- power texts ---

std::string NvidiaBoard::GetCpuPowerText() { return m_spec.powerTexts ? BoardBase::GetCpuPowerText() : std::string(); }
std::string NvidiaBoard::GetEfficiencyText()
{
    return m_spec.powerTexts ? BoardBase::GetEfficiencyText() : std::string();
}
std::string NvidiaBoard::GetPowerSavingText()
{
    return m_spec.powerTexts ? BoardBase::GetPowerSavingText() : std::string();
}

std::string NvidiaBoard::GetRailAdcText(int nChannel)
{
    return m_spec.powerTexts ? boards::RailAdcText(*this, nChannel) : std::string();
}

std::string NvidiaBoard::GetRailPowerText(int nChannel)
{
    return m_spec.powerTexts ? boards::RailPowerText(*this, nChannel) : std::string();
}

std::string NvidiaBoard::GetTotalRailPowerText()
{
    return m_spec.powerTexts ? boards::TotalRailPowerText(*this) : std::string();
}

std::string NvidiaBoard::GetRailCurrentText() { return m_spec.powerTexts ? boards::RailCurrentText(*this) : std::string(); }

// --- BIOS setup items and profiles ---

std::uint8_t NvidiaBoard::GetBiosItem(int nItem) { return static_cast<std::uint8_t>(m_pSetupItems->ReadItem(nItem)); }
int NvidiaBoard::SetBiosItem(int nItem, int nValue, bool bFixChecksum)
{
    // Returns 1 when the write succeeds and 0 when it fails.
    return m_pSetupItems->WriteItem(nItem, nValue, bFixChecksum) ? 1 : 0;
}
int NvidiaBoard::GetBiosItemInfo(int nItem, std::uint8_t* pInfo)
{
    // A null pInfo is skipped. The return value is 0 either way.
    if (pInfo) m_pSetupItems->GetItemInfo(nItem, pInfo);
    return 0;
}
bool NvidiaBoard::IsBiosSetupMapFound() { return m_spec.biosMapReported && m_pSetupItems->IsLoaded(); }

bool NvidiaBoard::FillProfileMask()
{
    // An empty spec mask returns false and leaves m_bProfileMaskFilled as it was. WriteBiosProfile
    // passes that flag on.
    if (m_spec.profileMask.empty()) return false;
    boards::ApplyMaskRuns(m_profileMask, m_spec.profileMask);
    m_bProfileMaskFilled = true;
    return true;
}

int NvidiaBoard::GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue)
{
    for (const BiosValue& entry : m_spec.biosValues) {
        if (entry.biosItem != nBiosItem) continue;
        // The default from of -1 never equals a byte, so such entries look the value up unchanged.
        const int code = nValue == entry.from ? entry.to : nValue;
        const int index = CodeIndex(ListOf(entry.item), code);
        // Only the first entry for the BIOS item is used. A code that no option holds gives option
        // 0.
        return index < 0 ? 0 : index;
    }
    return 0;
}

std::string NvidiaBoard::GetInfoString(int nIndex)
{
    const auto found = m_spec.texts.find(nIndex);
    // Indices missing from the spec's texts give an empty string.
    return found == m_spec.texts.end() ? std::string() : found->second;
}

}  // namespace nvidia
