#include "sim/profiles/PchProfiles.h"

#include "sim/profiles/BiosRules.h"

#include <vector>

#include "sim/bios/BiosImages.h"
#include "sim/bios/ProfileFlash.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/F71889.h"
#include "sim/chips/Rails.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/memory/SpdEeprom.h"
#include "sim/memory/SpdImages.h"
#include "sim/profiles/BoardRows.h"

namespace sim {

namespace {

// How a board's strap ports read for a board version.
enum class PchStraps { None, QB5132, QB5115, QB5126 };

// The processor's own core voltage (its VID) that the voltage chip offsets.
constexpr double kCpuVidVolts = 1.12;

// How the voltage chip on the core rail offsets it, by its code. Fine steps:
// codes 0x00-0x3F raise by a third of a millivolt each, codes 0x84-0xBF by
// 28 mV and 7.2 mV a code more. Index steps: codes 0x00-0x3F raise by 6.15 mV
// each; 0x40 and up is no offset.
enum class CoreSteps { Fine, Index };

ChannelLaw PchCoreLaw(CoreSteps steps)
{
    if (steps == CoreSteps::Index) return {{{0x00, 0x3F, kCpuVidVolts, 0.00615}}, kCpuVidVolts};
    return {{{0x00, 0x3F, kCpuVidVolts, 0.001 / 3}, {0x84, 0xBF, kCpuVidVolts + 0.028, 0.0072}}, kCpuVidVolts};
}

struct PchRow {
    const char* boardClass;
    Chipset chipset;
    bool ics4105;           // ICS9LRS4105, else ICS9LRS411X
    bool clarkdale;         // a Clarkdale processor and its graphics clock registers
    std::vector<BoardVoltageDac> chips;
    PchStraps straps;
    int item1Level;         // Super I/O levels at power-on (option 200 of each list)
    int item3Level;
    int item4Level;
    int item4Setting;       // BIOS settings at power-on
    int vrefSetting;
    std::uint8_t coreChip;  // the voltage chip and register that offset the core rail
    std::uint8_t coreReg;
    CoreSteps coreSteps;
};

constexpr std::uint8_t kRefs12 = 0x06;  // registers 1 and 2 drive references
constexpr std::uint8_t kRefs23 = 0x0C;  // register 1 a rail, registers 2 and 3 references

const std::vector<PchRow>& PchRows()
{
    static const std::vector<PchRow> rows = {
        {"QB5135", Chipset::IntelP55, true, true, {{0x20, 0}, {0x66, kRefs12}, {0x68, kRefs12}}, PchStraps::None, 200,
         200, 200, 200, 64, 0x20, 0x01, CoreSteps::Fine},
        {"QB5132", Chipset::IntelQ57, true, false, {{0x20, 0}, {0x26, kRefs12}, {0x28, kRefs23}}, PchStraps::QB5132, 197,
         201, 209, 215, 60, 0x20, 0x01, CoreSteps::Fine},
        {"QB5128", Chipset::IntelH55, true, true, {{0x20, 0}, {0x66, kRefs12}, {0x68, kRefs12}}, PchStraps::None, 200,
         200, 200, 200, 64, 0x20, 0x01, CoreSteps::Fine},
        {"QB5127", Chipset::IntelH55, false, false, {{0x6A, kRefs12}, {0x68, kRefs12}}, PchStraps::None, 201, 200, 200,
         200, 64, 0x6A, 0x03, CoreSteps::Index},
        {"QB5126", Chipset::IntelH55, true, false, {{0x20, 0}, {0x60, 0}, {0x66, kRefs12}, {0x68, kRefs12}},
         PchStraps::QB5126, 200, 200, 200, 200, 64, 0x60, 0x01, CoreSteps::Fine},
        {"QB5125", Chipset::IntelH55, false, false, {{0x6A, kRefs12}, {0x68, kRefs12}}, PchStraps::None, 201, 200, 200,
         200, 64, 0x6A, 0x03, CoreSteps::Index},
        {"QB5118", Chipset::IntelP55, false, false, {{0x20, 0}, {0x26, kRefs12}, {0x28, kRefs12}}, PchStraps::None, 200,
         200, 200, 200, 64, 0x20, 0x01, CoreSteps::Index},
        {"QB5117", Chipset::IntelP55, false, false, {{0x60, 0}, {0x66, kRefs12}, {0x68, kRefs12}}, PchStraps::None, 200,
         200, 200, 200, 64, 0x60, 0x01, CoreSteps::Index},
        {"QB5115", Chipset::IntelP55, false, false, {{0x66, kRefs12}, {0x68, kRefs12}}, PchStraps::QB5115, 201, 200,
         200, 200, 64, 0x66, 0x03, CoreSteps::Index},
    };
    return rows;
}

// Port 0x538 (bits 6, 7) and 0x53A (bit 0) for the version the text names.
std::pair<std::uint8_t, std::uint8_t> StrapBytes(PchStraps straps, const std::string& version)
{
    const bool zero = version.rfind("0", 0) == 0;
    const bool minusOne = version.rfind("-1", 0) == 0;
    const bool eleven = version.rfind("11", 0) == 0;
    switch (straps) {
    case PchStraps::None: break;
    case PchStraps::QB5132:
        if (zero) return {0xC0, 0x00};
        if (minusOne) return {0x80, 0x00};
        break;
    case PchStraps::QB5115:
        if (zero) return {0x40, 0x01};
        break;
    case PchStraps::QB5126:
        if (zero) return {0xC0, 0x00};
        if (minusOne) return {0x80, 0x00};
        if (eleven) return {0xC0, 0x01};
        break;
    }
    return {0x00, 0x00};
}

CmosImage PchInitialCmos(const PchRow& row)
{
    // The CPU VTT setting (1) stays at the BIOS default, option 200 of the
    // board's list (1.097 V), as do the other voltages; the DRAM timings are
    // those of the DDR3-1333 modules.
    std::map<int, int> values = {{1, 200},
                                 {4, row.item4Setting}, {5, 33},  {7, 200},
                                 {8, 16},               {9, row.vrefSetting},
                                 {10, row.vrefSetting}, {11, row.vrefSetting},
                                 {12, row.vrefSetting}};
    values.merge(AutoDramTimings(DramModules::Ddr3_1333));
    return SettingsCmos(values);
}

void MapPchProfiles(Machine& machine, const CmosImage& cmos, const std::string& boardClass)
{
    BiosProfileRecord record = BiosStoredProfile("Daily", "2010/05/20", "09:30:00", cmos, boardClass);
    record.cmos[0x41] = 210;  // DRAM a little higher
    MapProfileFlash(machine, {record});
}

}  // namespace

int PchSettingField(const PchMachine& parts, int setting)
{
    for (const PwmBiosField& field : DigitalPwmBiosFields())
        if (field.setting == setting)
            return (parts.cmos->Byte(static_cast<std::uint8_t>(field.cmosIndex)) >> field.shift) &
                   ((1 << field.width) - 1);
    return -1;
}

bool BuildPchMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                     PchMachine* parts)
{
    const PchRow* row = FindBoardRow(PchRows(), boardClass);
    if (!row) return false;
    PchMachine built;
    const std::string version = versionText.empty() ? "1.0" : versionText;

    BoardIdentity identity = TypicalBoardIdentity(row->chipset, boardClass, version);
    // The Clarkdale boards carry a Core i3 with its graphics core; the others
    // their chipset's usual processor.
    if (row->clarkdale) identity.cpu = cpus::CoreI3_530();
    FillBoardIdentity(machine, identity);
    SetDriverRegistry(machine, identity);
    AttachIntelSmbusHost(machine);

    std::vector<std::uint8_t> clock(34, 0);
    if (row->ics4105) {
        // 133 MHz: N = 266 over M = 24, divider 2 (byte 33 nibble 0).
        clock[11] = 0x58;
        clock[12] = 0x21;
    } else {
        // 133 MHz: N = 133 over M = 12 in registers 11/12 and 30/31.
        clock[11] = clock[30] = 0xAC;
        clock[12] = clock[31] = 0x10;
    }
    built.clock = AttachClockChip(machine, clock);

    // The CPU side: its own ratio, EIST on, turbo ratio limit 26.
    const auto ratio = static_cast<std::uint64_t>(identity.cpu.ratio);
    machine.SetMsr(0x198, ratio);
    machine.SetMsr(0x199, ratio);
    machine.SetMsr(0x1A0, 0x00010000);
    machine.SetMsr(0x1AD, 0x1A1A1A1A, false);
    machine.SetMsr(0xE2, 0x00000403);

    SmbusBus& bus = machine.Smbus();
    for (const BoardVoltageDac& chip : row->chips) AttachVoltageDac(bus, built.chips, chip.address, chip.referenceChannels);

    F71889Setup superIo;
    // Phase count inputs 5.2-5.0 high (four phases).
    superIo.straps = {0, 0, 0, 0, 0, 0x07, 0, 0};
    // Readings, 8 mV a step: Vcore 1.12 V, 3.3 V halved (also on 0x20), 5 V and
    // 12 V through their dividers, 45 (47 + 8 on the second sensor) and 35 degrees.
    superIo.monitor = {{0x20, 206}, {0x21, 140}, {0x23, 120}, {0x24, 136}, {0x26, 137},
                       {0x27, 206}, {0x72, 45}, {0x74, 55}, {0x76, 35}};
    // QB5126 reads its 3.3 V input 5.4 % high and QB5135 and QB5128 add 0.1 V:
    // their halved 3.3 V sits that much lower.
    if (boardClass == "QB5126") superIo.monitor[0x27] = 196;
    if (boardClass == "QB5135" || boardClass == "QB5128") superIo.monitor[0x27] = 200;
    superIo.voltageLevels = {row->item1Level, row->item3Level, row->item4Level};
    built.superIo = AttachF71889(machine, superIo);
    // Input 0x21 senses the core rail: the processor's VID and the chip's offset
    // (QB5126 version 11 carries the chip at 0x20).
    const std::uint8_t coreChip = row->straps == PchStraps::QB5126 && version.rfind("11", 0) == 0 ? 0x20 : row->coreChip;
    built.superIo->WireInput(0x21, {CodeRegisterRail(built.chips.at(coreChip), row->coreReg, PchCoreLaw(row->coreSteps)),
                                    1.0, kCoreDroopVolts});
    built.superIo->SetFanCount(0, 1500);  // 1000 rpm
    built.superIo->SetFanCount(1, 1200);  // 1250 rpm
    built.superIo->SetFanCount(2, 0x0FFF);

    const auto [a, b] = StrapBytes(row->straps, version);
    built.strapA = std::make_shared<StrapPort>(a);
    built.strapB = std::make_shared<StrapPort>(b);
    machine.MapPorts(0x538, 0x538, built.strapA);
    machine.MapPorts(0x53A, 0x53A, built.strapB);
    built.wispSwitch = std::make_shared<StrapPort>(0x01);  // the one-button switch off
    machine.MapPorts(0x50F, 0x50F, built.wispSwitch);
    built.pchGpio = std::make_shared<GpioBytePort>(0x38);  // phases automatic
    machine.MapPorts(0x50C, 0x50C, built.pchGpio);

    if (row->clarkdale) {
        // Graphics core at the BIOS's 700 MHz: divider code 0 in bits 7-4 of
        // byte 1, ratio code 21 (x 100/3 MHz) in bits 6-0 of byte 2 (bit 7 and
        // byte 1's low nibble are others').
        std::vector<std::uint8_t> regs(16, 0);
        regs[1] = 0x05;
        regs[2] = 0x80 | 21;
        built.gfxClock = std::make_shared<RamRegion>(std::move(regs));
        machine.MapMemory(0xFED15110, built.gfxClock);
    }

    // Two DDR3-1333 modules.
    AttachSpdEeprom(machine, 0xA0, BuildDdr3Spd({}));
    AttachSpdEeprom(machine, 0xA4, BuildDdr3Spd({}));

    MapDigitalPwmSetupTable(machine);
    const CmosImage cmos = PchInitialCmos(*row);
    built.cmos = AttachCmos(machine, cmos);
    InstallBoardBios(machine, boardClass);
    MapPchProfiles(machine, cmos, boardClass);

    if (parts) *parts = std::move(built);
    return true;
}

void BuildQB5135Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5135", versionText); }
void BuildQB5132Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5132", versionText); }
void BuildQB5128Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5128", versionText); }
void BuildQB5127Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5127", versionText); }
void BuildQB5126Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5126", versionText); }
void BuildQB5125Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5125", versionText); }
void BuildQB5118Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5118", versionText); }
void BuildQB5117Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5117", versionText); }
void BuildQB5115Machine(Machine& machine, const std::string& versionText) { BuildPchMachine(machine, "QB5115", versionText); }

}  // namespace sim
