/*
 * Builds a board's chip objects from its class info and holds the state that board subclasses
 * share: stored settings, fan alarm limits, energy totals and per-pass meter readings. Construct
 * runs after the constructor. It creates the SMBus, clock chip, Super I/O, optional fan
 * controller, BIOS setup items, profile store and SPD reader, then runs the item option builders
 * in the order the class asks for. Energy totals are integrated over time from watt samples under
 * one mutex. During a monitor pass, each meter reading is kept for the owning thread until a chip
 * write is seen.
 */
#include "board/BoardBase.h"

#include <chrono>
#include <cstddef>

#include "board/BoardText.h"
#include "board/SystemInfo.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/BiosProfileStore.h"
#include "hw/bios/BiosSetupItems.h"
#include "hw/clockgen/ClockGen.h"
#include "hw/clockgen/NVidiaClockGens.h"
#include "hw/clockgen/SmbusClockGens.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/ATISMBus.h"
#include "hw/smbus/IntelSMBus.h"
#include "hw/smbus/NVidiaSMBus.h"
#include "hw/spd/DDRSPD.h"
#include "hw/superio/SuperIO.h"
#include "platform/process/StartReferences.h"

namespace {

// This is the SMBus address given to the fan controller when the class info asks for one.
constexpr std::uint8_t kFanControllerAddress = 0x5C;
// InitFanAlarmLimits appends this many limits, so fan indexes 0 to 4 are valid afterwards.
constexpr int kFanCount = 5;
constexpr int kFanAlarmDefaultRpm = 1000;
// The start-up option of item 1, kept once per machine start.
constexpr const char* kItem1StartReference = "item1-start";

// Returns a bus owned by BoardBase, which deletes it in the destructor; a kind the switch does not
// name gives null.
SMBus* NewSmbus(board::SmbusKind kind, HardwareIo* io)
{
    switch (kind) {
    case board::SmbusKind::Intel: return new IntelSMBus(io);
    case board::SmbusKind::Ati: return new ATISMBus(io);
    case board::SmbusKind::NVidia: return new NVidiaSMBus(io);
    }
    return nullptr;
}

// SMBus clock chips sit on the board's SMBus; the NVIDIA chipset clocks are
// reached through the driver client.
ClockGen* NewClockGen(board::ClockChip chip, SMBus* smbus, HardwareIo* io)
{
    using enum board::ClockChip;
    switch (chip) {
    case RTM880N793: return new ::RTM880N793(smbus);
    case RTM875T605: return new ::RTM875T605(smbus);
    case ICS9LRS411X: return new ::ICS9LRS411X(smbus);
    case ICS9LRS4105: return new ::ICS9LRS4105(smbus);
    case ICS9LPRS477: return new ::ICS9LPRS477(smbus);
    case ICS9LPRS134: return new ::ICS9LPRS134(smbus);
    case ICS9LPRS113: return new ::ICS9LPRS113(smbus);
    case NVidiaMCP68: return new ::NVidiaMCP68(io);
    case NVidiaMCP72P: return new ::NVidiaMCP72P(io);
    }
    // Gives null for a chip the switch does not name, and the destructor's delete of null does
    // nothing.
    return nullptr;
}

}  // namespace

BoardBase::BoardBase(HardwareIo* pHardwareIo) : m_pHardwareIo(pHardwareIo) {}

BoardBase::~BoardBase()
{
    delete m_pSMBus;
    m_pSMBus = nullptr;
    delete m_pClockGen;
    delete m_pSuperIO;
    delete m_pFanController;
    delete m_pSetupItems;
    delete m_pProfiles;
    delete m_pSPD;
    m_pSPD = nullptr;
}

// The SMBus is made before the clock chip and fan controller that take it. The class info picks
// whether the board version is read before the option builders, after them, or after the item 1
// start step is set.
void BoardBase::Construct(const board::BoardClassInfo& info, const std::function<void()>& buildItem8Options)
{
    using board::VersionRead;
    m_pClassInfo = &info;

    m_pSMBus = NewSmbus(info.smbus, m_pHardwareIo);
    m_pClockGen = NewClockGen(info.clock, m_pSMBus, m_pHardwareIo);
    m_pSuperIO = new FintekF71889(m_pHardwareIo);
    if (info.fanController) m_pFanController = new SmbusFanController(m_pSMBus, kFanControllerAddress);
    m_pSetupItems = new BiosSetupItems(m_pHardwareIo);
    m_pProfiles = new BiosProfileStore(m_pHardwareIo);
    m_pSPD = CreateSpdReader();

    // Only Intel classes read the CPU brand, and they read the code name only when info.codeName
    // is set.
    if (info.IsIntel()) ReadCpuIdentity(info.codeName);

    if (info.version == VersionRead::BeforeBuilders) m_nBoardVersion = DetectBoardVersion();

    BuildItem0Options();
    BuildItem1Options();
    BuildItem2Options();
    BuildItem3Options();
    BuildItem4Options();
    // Some classes need item 7's options built before items 5 and 6; the rest build 5, 6 and 7 in
    // that order.
    if (info.item7Before5And6) {
        BuildItem7Options();
        BuildItem5Options();
        BuildItem6Options();
    } else {
        BuildItem5Options();
        BuildItem6Options();
        BuildItem7Options();
    }

    if (info.version == VersionRead::AfterBuilders) m_nBoardVersion = DetectBoardVersion();

    // Intel classes load phase tables for the detected version. Other classes run the item 8
    // builder only when both the class flag is set and a callable was passed.
    if (info.IsIntel()) {
        InitPhaseThresholds();
        InitPhaseControl();
    } else {
        if (info.item8Builder && buildItem8Options) buildItem8Options();
        EmptyMethod();
        EmptyMethod();
    }

    BuildEfficiencyCurve();

    m_nPowerSavingMode = 0;
    m_nCpuRatio = 0;
    InitFanAlarmLimits();
    m_nItem4Offset = 0;
    m_dTotalPowerSaving = 0.0;
    m_dTotalPowerConsumption = 0.0;

    // The current item 1 option is the start step unless TakeStartValues accepts a kept value
    // below.
    m_nItem1Step = GetItem1CurrentIndex();
    // Later runs in this machine start measure the modes from the first run's
    // values; a kept option past item 1's list is not this board's.
    const int item1Max = GetItem1MaxIndex();
    // StartReference gets this run's StartValues and a check, and the vector it returns goes to
    // TakeStartValues. A kept vector passes only if its first value is between 0 and item1Max;
    // with item1Max 7, {3} passes but {9} and {} do not.
    TakeStartValues(platform::process::StartReference(kItem1StartReference, StartValues(), [item1Max](const auto& values) {
        return !values.empty() && values[0] >= 0 && values[0] <= item1Max;
    }));

    if (info.version == VersionRead::AfterStartupIndex) m_nBoardVersion = DetectBoardVersion();

    // The CPU phase mode is read once here, and only for classes that cache it.
    if (info.phaseModeCached) m_nPhaseMode = GetCpuPhaseMode();
}

void BoardBase::TakeStartValues(const std::vector<long>& values)
{
    // An empty vector keeps the step taken from GetItem1CurrentIndex; only the first value is
    // used.
    if (!values.empty()) m_nItem1Step = static_cast<int>(values[0]);
}

void BoardBase::InitPhaseThresholds()
{
    // The tables are looked up by the class's phase set and m_nBoardVersion, so the version must
    // already be detected; rows are appended to whatever the vector holds.
    const board::PhaseTables tables = board::PhaseTablesOf(m_pClassInfo->phases, m_nBoardVersion);
    m_vecPhaseThresholds.insert(m_vecPhaseThresholds.end(), tables.thresholds.begin(), tables.thresholds.end());
}

void BoardBase::InitPhaseControl()
{
    const board::PhaseTables tables = board::PhaseTablesOf(m_pClassInfo->phases, m_nBoardVersion);
    m_vecPhaseControl.insert(m_vecPhaseControl.end(), tables.control.begin(), tables.control.end());
}

void BoardBase::ReadCpuIdentity(bool bCodeName)
{
    SystemInfo info;
    m_strCpuBrand = info.GetCpuBrandString();
    if (bCodeName) info.GetCpuInfoItem(m_strCpuCodeName, 1, -1);
}

// --- stored values ---

void BoardBase::SetBoardId(int nBoardId) { m_nBoardId = nBoardId; }
int BoardBase::GetBoardId() { return m_nBoardId; }
int BoardBase::GetBoardVersion() { return m_nBoardVersion; }

// This is false before Construct, since no class info is set yet.
bool BoardBase::KeepsTotals() const { return m_pClassInfo && m_pClassInfo->totals; }

std::uint64_t BoardBase::EnergyNow() const
{
    // A clock set through SetEnergyClock replaces the steady clock; either one gives microseconds.
    if (m_energyClock) return m_energyClock();
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void BoardBase::SetEnergyClock(std::function<std::uint64_t()> nowMicros)
{
    std::lock_guard lock(m_energyMutex);
    m_energyClock = std::move(nowMicros);
    // Clearing both samples makes the next Add start a fresh interval instead of spanning two
    // clocks.
    m_savingSample = {};
    m_consumptionSample = {};
}

// Takes m_energyMutex itself, so callers must not hold it. It adds watts times elapsed hours: 50 W
// over 72,000,000 µs adds 50 × 72e6 / 3.6e9 = 1 Wh.
void BoardBase::Integrate(double& total, EnergySample& sample, double dWatts)
{
    std::lock_guard lock(m_energyMutex);
    const std::uint64_t now = EnergyNow();
    // The first sample only sets the start time. A clock that has not moved forward adds nothing
    // but still becomes the new start.
    if (sample.started && now > sample.lastMicros) {
        constexpr double kMicrosPerHour = 3600.0 * 1000000.0;
        total += dWatts * static_cast<double>(now - sample.lastMicros) / kMicrosPerHour;
    }
    sample.started = true;
    sample.lastMicros = now;
}

double BoardBase::GetTotalPowerSaving()
{
    std::lock_guard lock(m_energyMutex);
    // Gives zero for classes that keep no totals, whatever the field holds.
    return KeepsTotals() ? m_dTotalPowerSaving : 0.0;
}

void BoardBase::AddPowerSaving(double dWatts)
{
    // Classes without totals neither integrate nor advance their sample time.
    if (KeepsTotals()) Integrate(m_dTotalPowerSaving, m_savingSample, dWatts);
}

double BoardBase::GetTotalPowerConsumption()
{
    std::lock_guard lock(m_energyMutex);
    return KeepsTotals() ? m_dTotalPowerConsumption : 0.0;
}

void BoardBase::AddPowerConsumption(double dWatts)
{
    if (KeepsTotals()) Integrate(m_dTotalPowerConsumption, m_consumptionSample, dWatts);
}

bool BoardBase::IsNotRecommended(int nIndex, int nKind)
{
    // An index inside the window is never flagged. Outside the window, it is flagged unless it
    // equals the item's fixed table default.
    if (!IsOutsideWindow(nIndex, nKind)) return false;
    // A default the window does not hold (one set from the processor's VID,
    // a fixed window over a moving default) is still the board's own.
    const int item = WindowItemOfKind(nKind);
    // A kind that maps to no item (-1) stays flagged whenever it is outside the window.
    return item < 0 || nIndex != FixedDefaultIndex(item);
}

int BoardBase::TableDefaultIndex(int, bool& found)
{
    // Here every item's table default is index 0 and counts as found.
    found = true;
    return 0;
}

int BoardBase::DefaultOption(int item)
{
    bool found = true;
    const int index = TableDefaultIndex(item, found);
    // When no table default is found, the item's current option serves as the default.
    return found ? index : ItemCurrentIndex(*this, item);
}

int BoardBase::FixedDefaultIndex(int item)
{
    bool found = true;
    // Unlike DefaultOption, this ignores found and never falls back to the current option.
    return TableDefaultIndex(item, found);
}

// Labels 17 to 20 map to items 7 to 10, and any other label gives 0; for example, label 18 gives
// item 8's default.
int BoardBase::GetDefaultIndexByLabel(int nLabel) { return nLabel >= 17 && nLabel <= 20 ? DefaultOption(nLabel - 10) : 0; }

int BoardBase::WindowItemOfKind(int nKind)
{
    // Kinds 1 to 5 give items 0 to 4, kinds 6 to 9 give items 7 to 10, and kinds 18 and 19 give
    // items 5 and 6; kind 7 gives item 8.
    if (nKind >= 1 && nKind <= 5) return nKind - 1;
    if (nKind >= 6 && nKind <= 9) return nKind + 1;
    if (nKind == 18 || nKind == 19) return nKind - 13;
    return -1;
}

int BoardBase::GetPowerSavingMode() { return m_nPowerSavingMode; }
void BoardBase::SetPowerSavingMode(int nMode) { m_nPowerSavingMode = nMode; }

void BoardBase::WriteModePhase(std::size_t row, int nMode)
{
    // Rows past m_modePhasesLanded are ignored. Rows 0, 1 and 2 set the CPU, DDR and PCH phases,
    // and every later row sets VTT.
    if (row >= m_modePhasesLanded.size()) return;
    // The check spans the setter call, and its Landed result is stored for that row.
    const WriteCheck check;
    switch (row) {
    case 0: SetCpuPhaseMode(nMode); break;
    case 1: SetDdrPhaseMode(nMode); break;
    case 2: SetPchPhaseMode(nMode); break;
    default: SetVttPhaseMode(nMode); break;
    }
    m_modePhasesLanded[row] = check.Landed();
}
void BoardBase::SetOCMode(int nMode) { m_nOCMode = nMode; }
int BoardBase::GetOCMode() { return m_nOCMode; }

// Appends kFanCount default limits to the existing list instead of replacing it.
void BoardBase::InitFanAlarmLimits() { m_vecFanAlarmLimit.insert(m_vecFanAlarmLimit.end(), kFanCount, kFanAlarmDefaultRpm); }

int BoardBase::GetFanAlarmLimit(int nFan)
{
    // Fans out of range read as 0, and writes to them are dropped.
    if (nFan < 0 || static_cast<std::size_t>(nFan) >= m_vecFanAlarmLimit.size()) return 0;
    return m_vecFanAlarmLimit[static_cast<std::size_t>(nFan)];
}

void BoardBase::SetFanAlarmLimit(int nFan, int nRpm)
{
    if (nFan < 0 || static_cast<std::size_t>(nFan) >= m_vecFanAlarmLimit.size()) return;
    m_vecFanAlarmLimit[static_cast<std::size_t>(nFan)] = nRpm;
}

// --- derived quantities ---

int BoardBase::GetCpuClock() { return static_cast<int>(static_cast<float>(GetBaseClock()) * GetCpuRatio()); }
// The meters are read in a fixed order (voltage first for the input, current
// first for the CPU); a product of two calls would leave the order to the compiler.
double BoardBase::GetInputPower()
{
    const double volts = GetInputVoltage();
    return volts * GetInputCurrent();
}

double BoardBase::GetCpuPower()
{
    const double amps = GetCpuCurrent();
    return amps * GetCpuVoltage();
}

void BoardBase::BeginMonitorPass()
{
    // Marks the calling thread as the pass owner and drops the kept readings; only this thread's
    // reads are cached.
    m_passThread = std::this_thread::get_id();
    m_passReadings = {};
}

void BoardBase::EndMonitorPass()
{
    // A thread that did not begin the pass leaves it untouched.
    if (m_passThread.load() != std::this_thread::get_id()) return;
    m_passReadings = {};
    m_passThread = std::thread::id();
}

double BoardBase::PassReading(MeterReading which)
{
    // InputCurrent breaks out to the read after the switch, which also catches any value outside
    // the enum.
    auto read = [this, which] {
        switch (which) {
        case MeterReading::CpuCurrent: return ReadCpuCurrent();
        case MeterReading::CpuVoltage: return ReadCpuVoltage();
        case MeterReading::InputVoltage: return ReadInputVoltage();
        case MeterReading::InputCurrent: break;
        }
        return ReadInputCurrent();
    };
    // Threads other than the pass owner always read the meter directly.
    if (m_passThread.load() != std::this_thread::get_id()) return read();
    // A chip written since the kept readings were taken: they are read again.
    const std::uint64_t writes = hw::ChipWrites();
    if (writes != m_passChipWrites) {
        m_passReadings = {};
        m_passChipWrites = writes;
    }
    // There is one slot per enum value; the first read in a pass fills it and later reads reuse
    // it.
    std::optional<double>& kept = m_passReadings[static_cast<std::size_t>(which)];
    if (!kept) kept = read();
    return *kept;
}

double BoardBase::GetEfficiency()
{
    const double input = GetInputPower();
    // Zero input power gives 0 instead of a division by zero; 80 W CPU over 100 W input gives 80.
    return input != 0.0 ? GetCpuPower() / input * 100.0 : 0.0;
}

// Level 0 gives 50 %, level 1 gives 75 %, and level 2 gives 100 %.
std::string BoardBase::GetFanLevelText(int nLevel) { return board::Format("%d %%", 100 - (50 - 25 * nLevel)); }
std::string BoardBase::GetCpuPowerText() { return board::Format("%2.3f W", GetCpuPower()); }
std::string BoardBase::GetEfficiencyText() { return board::Format("%2.1f %%", GetEfficiency()); }
std::string BoardBase::GetPowerSavingText() { return board::Format("%2.1f %%", GetPowerSavingPercent()); }

std::string BoardBase::StoredProfileText(int nProfile, int nField) { return m_pProfiles->GetProfileText(nProfile, nField); }

int BoardBase::ReadStoredProfile(int nProfile, std::uint8_t* pRecord)
{
    // Always returns 0, whatever the profile store did.
    m_pProfiles->GetProfile(nProfile, pRecord);
    return 0;
}

int BoardBase::WriteStoredProfile(int nProfile, const std::uint8_t* pRecord, bool maskFilled)
{
    // Never through a mask this board has not filled.
    if (!maskFilled) return 0;
    // Returns 1 when the profile store reports the CMOS write succeeded, otherwise 0.
    return m_pProfiles->WriteProfileToCmos(nProfile, pRecord, m_profileMask.data()) ? 1 : 0;
}

void BoardBase::RecordBiosItem(int nItem, int nValue) { RecordBiosItem({nItem}, nValue); }

void BoardBase::RecordBiosItem(std::initializer_list<int> items, int nValue)
{
    // Nothing is recorded when there are no setup items or they are not loaded.
    if (!m_pSetupItems || !m_pSetupItems->IsLoaded()) return;
    bool tried = false;
    bool landed = false;
    {
        // The record's own requests are told apart from the setter's chip writes.
        const hw::RequestsApart apart;
        // Negative items are skipped; every other item is written, and one landed write counts for
        // the whole set.
        for (int nItem : items) {
            if (nItem < 0) continue;
            tried = true;
            if (m_pSetupItems->WriteItem(nItem, nValue, true)) landed = true;
        }
    }
    // Items are noted as unrecorded only if at least one was tried and none landed; each
    // non-negative item is noted.
    if (!tried || landed) return;
    for (int nItem : items)
        if (nItem >= 0) NoteUnrecordedBiosItem(nItem);
}
