#include "sim/profiles/DigitalPwmProfiles.h"

#include "sim/profiles/BiosRules.h"

#include "sim/identity/HdAudioCodecs.h"

#include "sim/bios/BiosImages.h"
#include "sim/bios/ProfileFlash.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/F71889.h"
#include "sim/chips/FanController.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/identity/HdAudioCodecs.h"
#include "sim/memory/SpdEeprom.h"
#include "sim/memory/SpdImages.h"
#include "sim/profiles/BoardRows.h"

namespace sim {

namespace {

// One voltage DAC of a board: its address and which of its registers 1-3
// drive memory reference voltages (bit n = register n).
struct Dac {
    std::uint8_t address;
    std::uint8_t referenceChannels;
};

// What tells the five machines apart.
struct PwmBoardRow {
    const char* boardClass;
    Chipset chipset;
    std::vector<Dac> dacs;
    bool powerMonitor;   // with it the rail ADC
    bool ledController;
    bool fanController;
    bool flashProfiles;
    std::uint8_t phaseControl[4];  // automatic phase control bytes in the controller at power-on
    std::uint8_t straps[8];           // Super I/O GPIO pin levels per port
    bool versionOnGpio = false;       // the board version is GPIO port 1 pin 0, low on a version "0..."
    bool version0Tables = false;      // a version "0..." board (strap at port 0x538) boots with other automatic tables
    int vttLevel = 200;               // Super I/O level 0 (CPU VTT) at the board's default VTT option
};

// The automatic phase tables that the BIOS of a version-0 QB5112 leaves in the controller.
constexpr std::uint8_t kVersion0Thresholds[8] = {86, 86, 86, 86, 86, 49, 28, 11};
constexpr std::uint8_t kVersion0Control[4] = {68, 68, 67, 33};

constexpr std::uint8_t kReferenceDac = 0x06;  // registers 1 and 2
constexpr std::uint8_t kPllAndReferenceDac = 0x0C;  // register 1 a rail, registers 2 and 3 references

const std::vector<PwmBoardRow>& PwmRows()
{
    // GPIO port 5 pin 3 high: no Vcore display offset; port 1 pin 0 high: version 1.
    static const std::vector<PwmBoardRow> rows = {
        {"QB5136", Chipset::IntelP55, {{0x20, kPllAndReferenceDac}, {0x2A, kReferenceDac}}, true, true, true, true,
         {135, 101, 67, 33}, {0, 0x01, 0, 0, 0, 0x08, 0, 0}},
        // QB5116 and QB5114 count their VTT options from level 1: the default
        // (1.126 V, option 206; 1.097 V, option 200) is level 207 and 201.
        {"QB5116", Chipset::IntelH57, {{0x68, kReferenceDac}, {0x6A, kReferenceDac}}, false, false, false, false,
         {102, 101, 67, 33}, {0, 0x01, 0, 0, 0, 0x08, 0, 0}, false, false, 207},
        {"QB5114", Chipset::IntelP55, {{0x68, kReferenceDac}, {0x6A, kReferenceDac}}, true, false, true, true,
         {135, 101, 67, 33}, {0, 0x01, 0, 0, 0, 0x08, 0, 0}, false, false, 201},
        {"QB5113", Chipset::IntelP55, {{0x60, 0}, {0x66, kReferenceDac}, {0x68, kReferenceDac}, {0x6A, 0}}, true,
         true, true, true, {135, 101, 67, 33}, {0, 0x01, 0, 0, 0, 0x08, 0, 0}, true},
        {"QB5112", Chipset::IntelP55, {{0x66, kReferenceDac}, {0x68, kReferenceDac}}, false, false, false, true,
         {102, 101, 67, 33}, {0, 0x01, 0, 0, 0, 0x08, 0, 0}, false, true},
        // Voltage chips at 0x60 and 0x6A, memory reference converters at 0x66 and 0x68;
        // QB5110 reads its Vcore display input on GPIO port 7 pin 2.
        {"QB5109", Chipset::IntelP55, {{0x60, 0}, {0x66, kReferenceDac}, {0x68, kReferenceDac}, {0x6A, 0}}, true,
         true, true, true, {135, 101, 67, 33}, {0, 0x01, 0, 0, 0, 0x08, 0, 0}},
        {"QB5110", Chipset::IntelP55, {{0x60, 0}, {0x66, kReferenceDac}, {0x68, kReferenceDac}, {0x6A, 0}}, true,
         true, true, true, {135, 101, 67, 33}, {0, 0x01, 0, 0, 0, 0x08, 0, 0x04}, true},
        {"QB5111", Chipset::IntelP55, {{0x60, 0}, {0x66, kReferenceDac}, {0x68, kReferenceDac}, {0x6A, 0}}, true,
         true, true, true, {135, 101, 67, 33}, {0, 0x01, 0, 0, 0, 0x08, 0, 0}},
    };
    return rows;
}

// Settings at their power-on values: BCLK 133 MHz, DRAM and PCH at level 200,
// the memory references at 0.750 V, the DRAM timings of the DDR3-1333 modules.
std::map<int, int> DefaultSettings()
{
    std::map<int, int> values = {{4, 200}, {5, 33}, {7, 200}, {9, 64}, {10, 64}, {11, 64}, {12, 64}};
    values.merge(AutoDramTimings(DramModules::Ddr3_1333));
    return values;
}

// The upper checksum of these BIOSes: every byte from 0x40 up but their
// private bytes.
std::uint16_t UpperSum(const CmosImage& image)
{
    return static_cast<std::uint16_t>(CmosSum(image, 0x40, kBiosPrivateFirst - 1) +
                                      CmosSum(image, kBiosPrivateLast + 1, 0xFF));
}

// The CPU VTT setting (1) as each BIOS leaves it: the option index of the
// board's default VTT, or, where the BIOS counts from the default
// (QB5109-QB5111), 0.
int VttDefault(const std::string& boardClass)
{
    static const std::map<std::string, int> defaults = {
        {"QB5136", 200}, {"QB5114", 200}, {"QB5116", 206}, {"QB5113", 8}, {"QB5112", 199},
    };
    auto found = defaults.find(boardClass);
    return found == defaults.end() ? 0 : found->second;
}

CmosImage PwmInitialCmos(const std::string& boardClass)
{
    std::map<int, int> values = DefaultSettings();
    values[1] = VttDefault(boardClass);
    return SettingsCmos(values);
}

void MapPwmProfiles(Machine& machine, const std::string& boardClass)
{
    std::vector<BiosProfileRecord> records;
    const char* names[2] = {"Daily", "Bench"};
    for (int k = 0; k < 2; ++k) {
        records.push_back(BiosStoredProfile(names[k], "2010/03/14", "12:00:00", PwmInitialCmos(boardClass), boardClass));
        records.back().cmos[0x40] = static_cast<std::uint8_t>(10 * (k + 1));
    }
    MapProfileFlash(machine, records);
}

F71889Setup PwmSuperIoSetup(const PwmBoardRow& row)
{
    F71889Setup setup;
    for (std::size_t port = 0; port < 8; ++port) setup.straps[port] = row.straps[port];
    // Monitor readings, 8 mV a step: Vcore 1.2 V on both channels, 3.3 V (halved),
    // 5 V and 12 V through their dividers, the power-meter channels of the
    // boards without a power monitor (CPU current sense 1.2 V, about 57 A;
    // input current sense 688 mV, 6.3-6.5 A from 12 V: 88-91 % efficient),
    // 40 and 35 degrees.
    setup.monitor = {{0x21, 150}, {0x23, 119}, {0x24, 136}, {0x25, 150}, {0x26, 86},
                     {0x27, 206}, {0x72, 40}, {0x74, 50}, {0x76, 35}};
    setup.voltageLevels = {row.vttLevel, 200, 200};
    return setup;
}

}  // namespace

std::map<int, int> AutoDramTimings(DramModules modules)
{
    // The "Advanced DRAM Timing" group (24-35, 46, 48, 50) as these BIOSes
    // leave it for either kind of module.
    std::map<int, int> values = {{24, 3}, {25, 4}, {26, 5}, {27, 6}, {28, 6}, {29, 5}, {30, 2},
                                 {31, 3}, {32, 3}, {33, 4}, {34, 1}, {35, 0}, {46, 8}, {48, 6}, {50, 10}};
    // "Advanced DRAM Configuration" (13-23): command timing 1, then CL, tRCD,
    // tRP, tRAS, tRFC, tWR, tWTR, tRRD, tRTP and tFAW in clocks of the modules'
    // own speed: DDR3-1333 9-9-9-24 at 1.5 ns (tRFC 110 ns, tWR 15 ns, tWTR and
    // tRTP 7.5 ns, tRRD 6 ns, tFAW 30 ns); DDR2-800 5-5-5-15 at 2.5 ns (tRFC
    // 127.5 ns, tWR 15 ns, tWTR, tRRD and tRTP 7.5 ns, tFAW 37.5 ns).
    const std::map<int, int> configuration =
        modules == DramModules::Ddr3_1333
            ? std::map<int, int>{{13, 1}, {14, 9}, {15, 9}, {16, 9}, {17, 24}, {18, 74},
                                 {19, 10}, {20, 5}, {21, 4}, {22, 5}, {23, 20}}
            : std::map<int, int>{{13, 1}, {14, 5}, {15, 5}, {16, 5}, {17, 15}, {18, 51},
                                 {19, 6}, {20, 3}, {21, 3}, {22, 3}, {23, 15}};
    values.insert(configuration.begin(), configuration.end());
    return values;
}

CmosImage SettingsCmos(const std::map<int, int>& values) { return SettingsCmos(values, DigitalPwmBiosFields()); }

CmosImage SettingsCmos(const std::map<int, int>& values, const std::vector<PwmBiosField>& fields)
{
    CmosImage image{};
    for (const PwmBiosField& field : fields) {
        auto value = values.find(field.setting);
        if (value == values.end()) continue;
        image[static_cast<std::size_t>(field.cmosIndex)] |= static_cast<std::uint8_t>(value->second << field.shift);
    }
    SealStandardChecksum(image);
    StoreChecksum(image, 0x3E, UpperSum(image));
    return image;
}

const std::vector<PwmBiosField>& DigitalPwmBiosFields()
{
    static const std::vector<PwmBiosField> fields = {
        {0, 0x40, 0, 8},  {1, 0x4B, 0, 8},  {4, 0x41, 0, 8},  {5, 0x42, 0, 8},  {7, 0x43, 0, 8},  {8, 0x44, 0, 8},
        {9, 0x45, 0, 8},  {10, 0x46, 0, 8}, {11, 0x47, 0, 8}, {12, 0x48, 0, 8}, {39, 0x49, 0, 1},
        {41, 0x49, 1, 1},
        // DRAM timings in the BIOS's private bytes of the upper bank (ports
        // 0x72/0x73), which no checksum covers; the two Auto/Manual switches
        // beside the settings above, under the upper checksum. Widths hold
        // every value the memory-timing page writes (item 36 holds 2 on
        // X58-style BIOSes).
        {13, 0xC8, 0, 2}, {14, 0xC9, 0, 4}, {15, 0xC9, 4, 4}, {16, 0xDA, 0, 4}, {19, 0xDA, 4, 4},
        {17, 0xCB, 0, 5}, {18, 0xCC, 0, 8}, {20, 0xCD, 0, 4}, {22, 0xCD, 4, 4}, {21, 0xCE, 0, 3},
        {23, 0xCF, 0, 6}, {36, 0x4A, 0, 2}, {37, 0x4A, 2, 1}, {24, 0xD0, 0, 4}, {25, 0xD0, 4, 4},
        {26, 0xD1, 0, 4}, {27, 0xD1, 4, 4}, {28, 0xD2, 0, 4}, {29, 0xD2, 4, 4}, {30, 0xD3, 0, 4},
        {31, 0xD3, 4, 4}, {32, 0xD4, 0, 4}, {33, 0xD4, 4, 4}, {34, 0xD5, 0, 1}, {35, 0xD5, 1, 1},
        {46, 0xD6, 0, 6}, {48, 0xD7, 0, 6}, {50, 0xD8, 0, 6},
    };
    return fields;
}

void MapSetupTable(Machine& machine, std::uint8_t layout, const std::vector<PwmBiosField>& fields, int leaveOut)
{
    SetupItemTable table;
    table.tag = layout;
    table.checksumIndex = 0x3E;
    for (const PwmBiosField& field : fields)
        if (field.setting != leaveOut)
            table.items[field.setting] = SetupItemWord(field.width, field.cmosIndex, field.shift);
    MapBiosImage(machine, BuildSetupItemTable(table), 0xF4000);
}

void MapDigitalPwmSetupTable(Machine& machine, int leaveOut)
{
    MapSetupTable(machine, kSetupLayoutIntel, DigitalPwmBiosFields(), leaveOut);
}

bool DigitalPwmCmosValid(const CmosImage& image, const std::array<std::uint8_t, 256>& mask)
{
    return StoredChecksum(image, 0x2E) == CmosSum(image, 0x10, 0x2D) &&
           StoredChecksum(image, 0x3E) == CmosSum(image, 0x30, 0xFF, mask.data());
}

void WirePwmCoreRail(DigitalPwmMachine& built, bool coreOn0x25)
{
    const RailOutput core = PwmCoreRail(built.pwm);
    built.superIo->WireInput(0x21, {core, 1.0, kCoreDroopVolts});
    if (coreOn0x25) built.superIo->WireInput(0x25, {core, 1.0, kCoreDroopVolts});
    if (built.powerMonitor) built.powerMonitor->MeasureCore(core);
}

bool BuildDigitalPwmMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                            DigitalPwmMachine* parts)
{
    const PwmBoardRow* row = FindBoardRow(PwmRows(), boardClass);
    if (!row) return false;
    DigitalPwmMachine built;
    const std::string version = versionText.empty() ? "1.0" : versionText;

    BoardIdentity identity = TypicalBoardIdentity(row->chipset, boardClass, version);
    FillBoardIdentity(machine, identity);
    SetDriverRegistry(machine, identity);
    if (boardClass == "QB5109" || boardClass == "QB5111") SetHdAudioCodecs(machine, {kAudioCardCodec});
    AttachIntelSmbusHost(machine);
    // ICS9LRS411X at 133 MHz: N = 133 over M = 12 in registers 11/12 and 30/31.
    std::vector<std::uint8_t> clock(32, 0);
    clock[11] = clock[30] = 0xAC;
    clock[12] = clock[31] = 0x10;
    AttachClockChip(machine, clock);

    // The CPU side: its own ratio, EIST on, turbo ratio limit 26.
    const auto ratio = static_cast<std::uint64_t>(identity.cpu.ratio);
    machine.SetMsr(0x198, ratio);
    machine.SetMsr(0x199, ratio);
    machine.SetMsr(0x1A0, 0x00010000);
    machine.SetMsr(0x1AD, 0x1A1A1A1A, false);

    SmbusBus& bus = machine.Smbus();
    built.pwm = std::make_shared<PwmControllerDevice>();
    built.pwm->SetVidCode(0x42);  // 1.2000 V
    static constexpr std::uint8_t kThresholds[8] = {86, 86, 86, 78, 66, 49, 28, 11};
    const bool version0Tables = row->version0Tables && version[0] == '0';
    const std::uint8_t* thresholds = version0Tables ? kVersion0Thresholds : kThresholds;
    const std::uint8_t* control = version0Tables ? kVersion0Control : row->phaseControl;
    for (std::uint8_t i = 0; i < 8; ++i) built.pwm->Reg(static_cast<std::uint8_t>(1 + i)) = thresholds[i];
    for (std::uint8_t i = 0; i < 4; ++i) built.pwm->Reg(static_cast<std::uint8_t>(0x13 + i)) = control[i];
    built.pwm->SetLoad(50);
    built.pwm->SetActivePhases(4);
    bus.Attach(0x8C, built.pwm);

    if (row->powerMonitor) {
        built.powerMonitor = std::make_shared<PowerMonitorDevice>();
        // 32 A at 1.2 V (38.4 W) out of 12 V at 3.5 A (42 W): 91 % efficient.
        built.powerMonitor->Load({60, 150, 250, 35}, 0x01);
        for (std::uint8_t chip = 0; chip < 10; ++chip)
            // Raw bytes 2-11: the driver stages run at 62-70 degrees.
            built.powerMonitor->Reg(static_cast<std::uint8_t>(0x11 + chip)) = static_cast<std::uint8_t>(2 + chip);
        built.powerMonitor->Reg(0x1C) = 0xFE;
        bus.Attach(0xB4, built.powerMonitor);
        built.railAdc = std::make_shared<RailAdcDevice>();
        // The rails: 3.3 V at 3.2 A (10.6 W), 5 V at 2.3 A (11.4 W), 12 V at
        // 4.2 A (50.7 W: the CPU regulator's 42 W, fans and the graphics card).
        built.railAdc->Load({15, 15, 46}, 0x20);
        bus.Attach(0x5A, built.railAdc);
    }
    if (row->ledController) {
        built.leds = std::make_shared<LedPhaseControllerDevice>();
        bus.Attach(0x32, built.leds);
    }
    if (row->fanController) {
        // Fans at 1000 and 1500 rpm.
        built.fanController = AttachFanController(bus);
        built.fanController->Load({0x05, 0xDC, 0x03, 0xE8}, 0x16);
    }
    for (const Dac& dac : row->dacs) AttachVoltageDac(bus, built.dacs, dac.address, dac.referenceChannels);

    F71889Setup superIo = PwmSuperIoSetup(*row);
    if (row->versionOnGpio && version[0] == '0') superIo.straps[1] &= 0xFE;
    built.superIo = AttachF71889(machine, superIo);
    // Where a power monitor meters the current, input 0x25 senses the core
    // rail beside 0x21; without one it is the current sense.
    WirePwmCoreRail(built, row->powerMonitor);
    built.wispSwitch = std::make_shared<StrapPort>(0x01);  // the one-button switch off
    machine.MapPorts(0x50F, 0x50F, built.wispSwitch);
    built.versionStrap = std::make_shared<StrapPort>(version[0] == '0' ? 0xBF : 0xFF);
    machine.MapPorts(0x538, 0x538, built.versionStrap);

    // Two DDR3-1333 modules.
    AttachSpdEeprom(machine, 0xA0, BuildDdr3Spd({}));
    AttachSpdEeprom(machine, 0xA4, BuildDdr3Spd({}));

    MapDigitalPwmSetupTable(machine);
    built.cmos = AttachCmos(machine, PwmInitialCmos(boardClass));
    InstallBoardBios(machine, boardClass);
    if (row->flashProfiles) MapPwmProfiles(machine, boardClass);

    if (parts) *parts = std::move(built);
    return true;
}

void BuildQB5136Machine(Machine& machine, const std::string& versionText)
{
    BuildDigitalPwmMachine(machine, "QB5136", versionText);
}

void BuildQB5116Machine(Machine& machine, const std::string& versionText)
{
    BuildDigitalPwmMachine(machine, "QB5116", versionText);
}

void BuildQB5114Machine(Machine& machine, const std::string& versionText)
{
    BuildDigitalPwmMachine(machine, "QB5114", versionText);
}

void BuildQB5113Machine(Machine& machine, const std::string& versionText)
{
    BuildDigitalPwmMachine(machine, "QB5113", versionText);
}

void BuildQB5112Machine(Machine& machine, const std::string& versionText)
{
    BuildDigitalPwmMachine(machine, "QB5112", versionText);
}

void BuildQB5109Machine(Machine& machine, const std::string& versionText) { BuildDigitalPwmMachine(machine, "QB5109", versionText); }
void BuildQB5110Machine(Machine& machine, const std::string& versionText) { BuildDigitalPwmMachine(machine, "QB5110", versionText); }
void BuildQB5111Machine(Machine& machine, const std::string& versionText) { BuildDigitalPwmMachine(machine, "QB5111", versionText); }

}  // namespace sim
