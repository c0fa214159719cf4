#include "sim/profiles/NvidiaProfiles.h"

#include "sim/profiles/BiosRules.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "sim/bios/BiosImages.h"
#include "sim/bios/ProfileFlash.h"
#include "sim/chips/F71889.h"
#include "sim/chips/Rails.h"
#include "sim/chips/FanController.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/memory/SpdEeprom.h"
#include "sim/memory/SpdImages.h"
#include "sim/profiles/BoardRows.h"

namespace sim {

namespace {

constexpr std::uint32_t kPllBase = 0xFEC80000;
// PLL words of 200 MHz: (A, B) = (33, 34) on the MCP61/MCP68, (16, 64) on the
// MCP72, with chipset bits above.
constexpr std::uint32_t kMcp68Word200 = 0x80000000u | 34u << 9 | 33u;
constexpr std::uint32_t kMcp72Word200 = 0x00060000u | 64u << 9 | 16u;

struct Register {
    std::uint8_t address;
    std::uint8_t reg;
    std::uint8_t value;
};

enum class NvidiaStraps { None, Qb5121, Qb5102 };

struct NvidiaBoardRow {
    const char* boardClass;
    Chipset chipset;
    const char* usualVersion;
    std::vector<Register> controllers;  // every voltage controller with its power-on registers
    bool fanController;                 // at 0x5C behind the second SMBus controller
    bool flashProfiles;
    NvidiaStraps straps = NvidiaStraps::None;
    bool ddr3 = false;                  // DDR3-1333 modules (a DRAM table around 1.5 V), else DDR2-800
};

// Power-on registers hold each item's default code.
const std::vector<NvidiaBoardRow>& NvidiaRows()
{
    const std::vector<Register> mcp61Fan = {{0x50, 1, 0x00}, {0x60, 2, 0x00}, {0x60, 3, 0x00}, {0x62, 2, 0x00},
                                            {0x62, 3, 0x00}, {0x64, 1, 0x00}, {0x64, 2, 0x00}, {0x64, 3, 0x00}};
    // 0x50/1 0x0A: the DDR3 modules at the BIOS's 1.600 V.
    const std::vector<Register> mcp68 = {{0x20, 1, 0x40}, {0x20, 2, 0x40}, {0x50, 1, 0x0A},
                                         {0x50, 2, 0x81}, {0x50, 3, 0x00}};
    std::vector<Register> mcp68Strapped = mcp68;
    mcp68Strapped.insert(mcp68Strapped.end(), {{0x60, 1, 0x40}, {0x60, 2, 0x40}});
    // Register 1 of device 0x50: the DRAM code in the high nibble (0: the BIOS's
    // 1.490 V for the DDR3 modules), the NB code in the low one.
    const std::vector<Register> mcp72 = {{0x60, 1, 0x00}, {0x60, 2, 0x00}, {0x50, 1, 0x00}, {0x50, 2, 0x80}};
    const std::vector<Register> mcp61 = {{0x60, 2, 0x80}, {0x60, 3, 0x00}, {0x64, 1, 0x00},
                                         {0x62, 3, 0x00}, {0x50, 1, 0x00}};
    static const std::vector<NvidiaBoardRow> rows = {
        {"QB5123", Chipset::NvidiaMcp61, "1.0", mcp61Fan, true, true},
        {"QB5123_2", Chipset::NvidiaMcp61, "2.0", mcp61Fan, true, true},
        {"QB5121", Chipset::NvidiaMcp68, "3.0", mcp68, false, false, NvidiaStraps::None, true},
        {"QB5121_1", Chipset::NvidiaMcp68, "1.1", mcp68Strapped, false, false, NvidiaStraps::Qb5121, true},
        {"QB5121_2", Chipset::NvidiaMcp68, "2.0", mcp68, false, false, NvidiaStraps::None, true},
        {"QB5108", Chipset::NvidiaMcp72, "1.0", mcp72, false, true, NvidiaStraps::None, true},
        {"QB5102", Chipset::NvidiaMcp61, "1.0", mcp61, false, false},
        {"QB5102_2", Chipset::NvidiaMcp61, "2.1", mcp61, false, false, NvidiaStraps::Qb5102},
    };
    return rows;
}

// Where a board's core rail is set: the voltage controller, its register
// and what each code puts out through the board's feedback (the boards'
// tables of the controller), for the processor the machine carries now.
struct NvidiaCoreRail {
    std::uint8_t controller;
    std::uint8_t reg;
    LawNow law;
};

// The digit after the version text's first point; fallback when there is none.
int MinorDigit(const std::string& version, int fallback)
{
    const std::size_t point = version.find('.');
    if (point == std::string::npos || point + 1 >= version.size()) return fallback;
    const char digit = version[point + 1];
    return digit >= '0' && digit <= '9' ? digit - '0' : fallback;
}

const std::map<std::string, NvidiaCoreRail>& NvidiaFixedCoreRails()
{
    // QB5123 and QB5123_2: controller 0x60 register 2, codes 0xD0-0xC3 from
    // 0.915 V up in 20 mV steps, 80-65 from 1.195 V up by 2.5 mV a code, 0-62
    // from 1.235 V up by 0.5 mV a code, 132-191 from 1.275 V up in 10 mV steps.
    const ChannelLaw mcp61 = {{{0xC3, 0xD0, 1.175, -0.020}, {65, 80, 1.2325, -0.0025}, {0, 63, 1.235, 0.0005},
                               {132, 191, 1.275, 0.010}}, 1.235};
    // QB5102 and QB5102_2 (their item 1): the same controller, codes
    // 0xD0-0xC3 from 0.880 V up in 20 mV steps, 0x80-0xBF from 1.200 V up in
    // 10 mV steps.
    const ChannelLaw mcp61Item1 = {{{0xC3, 0xD0, 1.140, -0.020}, {0x80, 0xBF, 1.200, 0.010}}, 1.200};
    // QB5121 and QB5121_2: controller 0x20 register 2, codes 0x50-0x40 from
    // 1.1708 V to 1.210 V, 0x02-0x3E from 1.211 V to 1.240 V (0x00 reads as 0x40).
    const ChannelLaw mcp68 = {{{0x40, 0x50, 1.210, -0.00245}, {0x02, 0x3E, 1.211, 0.029 / 60}}, 1.210};
    // QB5121_2: the same codes from 1.2948 V to 1.334 V and 1.335 V to 1.364 V.
    const ChannelLaw mcp68Variant = {{{0x40, 0x50, 1.334, -0.00245}, {0x02, 0x3E, 1.335, 0.029 / 60}}, 1.334};
    // QB5108: controller 0x60 register 1, codes 0xD0-0xC3 from 0.930 V up in
    // 20 mV steps, 0x50-0x41 from 1.210 V up by 2.5 mV a code, 0x00-0x3E
    // from 1.250 V up by 0.5 mV a code, 0x84-0xBF from 1.290 V up in 10 mV steps.
    const ChannelLaw mcp72 = {{{0xC3, 0xD0, 1.190, -0.020}, {0x41, 0x50, 1.2475, -0.0025}, {0x00, 0x3F, 1.250, 0.0005},
                               {0x84, 0xBF, 1.290, 0.010}}, 1.250};
    static const std::map<std::string, NvidiaCoreRail> rails = {
        {"QB5123", {0x60, 2, SteadyLaw(mcp61)}},          {"QB5123_2", {0x60, 2, SteadyLaw(mcp61)}},
        {"QB5102", {0x60, 2, SteadyLaw(mcp61Item1)}},     {"QB5102_2", {0x60, 2, SteadyLaw(mcp61Item1)}},
        {"QB5121", {0x20, 2, SteadyLaw(mcp68)}},          {"QB5121_2", {0x20, 2, SteadyLaw(mcp68Variant)}},
        {"QB5108", {0x60, 1, SteadyLaw(mcp72)}},
    };
    return rails;
}

// QB5121_1's core voltage at code 0x40: the processor's, by its signature
// (the low 12 bits of CPUID leaf 1) and the voltage code it runs at (bits
// 19-9 of MSR 0xC0010071, 0 where it cannot be read), 15 mV higher on board
// version 1.
double Qb5121_1Base(const Machine& machine, int boardVersion)
{
    std::uint64_t cofvid = 0;
    if (!machine.PeekMsr(0xC0010071, cofvid)) cofvid = 0;
    const int code = static_cast<int>(cofvid >> 9 & 0x7FF);
    std::array<std::uint32_t, 4> leaf1{};
    const std::uint32_t signature = machine.Cpuid(1, leaf1) ? leaf1[0] & 0xFFF : 0;
    double base = 1.235;
    if (signature == 0xF53) base = 1.385;
    else if (signature == 0xF63 || code == 44) base = 1.335;
    else if (code == 18) base = 1.310;
    else if (code == 10 || code == 14) base = 1.260;
    else if (code == 12 || code == 140 || code == 156 || code == 544) base = 1.185;
    else if (code == 30) base = 1.160;
    else if (code == 32 || code == 432) base = 1.135;
    return boardVersion == 1 ? base + 0.015 : base;
}

// QB5121_1's table around b, its base: codes 0xD0-0xC3 from b - 320 mV up in
// 20 mV steps, 0x50-0x40 from b - 40 mV up in 2.5 mV steps, 0x02-0x3F from
// b + 1 mV up by about 0.48 mV a code, 0x84-0xBF from b + 40 mV up in 10 mV
// steps (0x00 is b).
ChannelLaw Qb5121_1Law(const Machine& machine, int boardVersion)
{
    const double b = Qb5121_1Base(machine, boardVersion);
    return {{{0xC3, 0xD0, b - 0.060, -0.020}, {0x40, 0x50, b, -0.0025}, {0x02, 0x3F, b + 0.001, 0.029 / 60},
             {0x84, 0xBF, b + 0.040, 0.010}},
            b};
}

// The core rail of a board as built, for the board version its straps give
// and the processor it carries; none where the board's table is not known.
std::optional<NvidiaCoreRail> FindNvidiaCoreRail(const std::string& boardClass, const std::string& version, const Machine& machine)
{
    if (const auto fixed = NvidiaFixedCoreRails().find(boardClass); fixed != NvidiaFixedCoreRails().end())
        return fixed->second;
    if (boardClass == "QB5121_1") {
        // Board version 1 (its straps) sets the core on controller 0x60, the
        // others on 0x20, register 2.
        const int minor = MinorDigit(version, 1);
        const int boardVersion = minor == 1 || minor == 2 ? minor : 0;
        // The rail is read through chips the machine owns: it never outlives it.
        const Machine* cpu = &machine;
        return NvidiaCoreRail{static_cast<std::uint8_t>(boardVersion == 1 ? 0x60 : 0x20), 2,
                              [cpu, boardVersion] { return Qb5121_1Law(*cpu, boardVersion); }};
    }
    return std::nullopt;
}

CmosImage NvidiaInitialCmos()
{
    CmosImage image{};
    image[kNvidiaItem4Cmos] = 200;
    SealStandardChecksum(image);
    StoreChecksum(image, 0x3E, CmosSum(image, 0x40, 0xFF));
    return image;
}

void MapNvidiaSetupTable(Machine& machine)
{
    SetupItemTable table;
    table.tag = kSetupLayoutIntel;
    table.checksumIndex = 0x3E;
    table.items[4] = SetupItemWord(8, kNvidiaItem4Cmos, 0);
    MapBiosImage(machine, BuildSetupItemTable(table), 0xF4000);
}

void MapNvidiaProfiles(Machine& machine, const std::string& boardClass)
{
    BiosProfileRecord record = BiosStoredProfile("Daily", "2009/06/20", "12:00:00", NvidiaInitialCmos(), boardClass);
    record.cmos[0x40] = 10;
    MapProfileFlash(machine, {record});
}

F71889Setup NvidiaSuperIoSetup(const NvidiaBoardRow& row, const std::string& version)
{
    F71889Setup setup;
    if (row.straps == NvidiaStraps::Qb5121) setup.straps[5] = Qb5121StrapLevels(MinorDigit(version, 1));
    if (row.straps == NvidiaStraps::Qb5102) setup.straps[5] = Qb5102StrapLevels(MinorDigit(version, 1));
    // Monitor readings, 8 mV a step: Vcore 1.2 V, 3.3 V halved, 5 V and 12 V
    // through their dividers on every channel a board of the family reads;
    // 40, 35 and 30 degrees.
    setup.monitor = {{0x20, 206}, {0x21, 150}, {0x22, 123}, {0x23, 114}, {0x24, 123},
                     {0x25, 123}, {0x27, 206}, {0x72, 40}, {0x74, 35}, {0x76, 30}};
    // Where a board's divider needs another reading: QB5123 5 V through
    // 43k/224k on 0x23; QB5121_1 12 V through 20k/257k on 0x24 (its version 1;
    // 20k/247k on the others); QB5108 5 V through 47k/247k on 0x24 and 12 V
    // through 23k/253k on 0x25.
    const std::string board = row.boardClass;
    // The QB5123 board (a version text without "2.") reads its 5 V through
    // 43k/224k, the QB5123_2 board through 41k/224k.
    if ((board == "QB5123" || board == "QB5123_2") && version.find("2.") == std::string::npos)
        setup.monitor[0x23] = 120;
    if (board == "QB5121_1") setup.monitor[0x24] = 119;
    if (board == "QB5108") {
        setup.monitor[0x24] = 119;
        setup.monitor[0x25] = 136;
    }
    setup.voltageLevels = {200, 200, 200};
    return setup;
}

}  // namespace

std::uint8_t Qb5121StrapLevels(int version)
{
    switch (version) {
    case 1: return 0x98;  // pins 3, 4, 7 high, 5 low
    case 2: return 0x80;  // pins 3, 4, 5 low, 7 high
    default: return 0x00;
    }
}

std::uint8_t Qb5102StrapLevels(int version) { return version == 1 ? 0x18 : 0x00; }  // pins 5-2: 0110

bool BuildNvidiaMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                        NvidiaMachine* parts, const NvidiaMachineOptions& options)
{
    const NvidiaBoardRow* row = FindBoardRow(NvidiaRows(), boardClass);
    if (!row) return false;
    NvidiaMachine built;
    const std::string version = versionText.empty() ? row->usualVersion : versionText;

    BoardIdentity identity = TypicalBoardIdentity(row->chipset, boardClass, version);
    FillBoardIdentity(machine, identity);
    SetDriverRegistry(machine, identity);

    built.smbus = AttachNvidiaSmbusHost(machine);
    for (const Register& reg : row->controllers) {
        auto& device = built.controllers[reg.address];
        if (!device) {
            device = std::make_shared<RegisterFileDevice>();
            machine.Smbus().Attach(reg.address, device);
        }
        device->Reg(reg.reg) = reg.value;
    }
    if (row->fanController) {
        // Fan 3 at 1500 rpm (count 1000).
        built.fanController = AttachFanController(built.smbus->SecondBus());
        built.fanController->Load({0x03, 0xE8}, 0x16);
    }
    const bool mcp72 = row->chipset == Chipset::NvidiaMcp72;
    built.pll = AttachNvidiaPll(machine, kPllBase, mcp72 ? kMcp72Word200 : kMcp68Word200);

    // The processor: COFVID status, the link register and the power-control register.
    const std::uint32_t cofvid = options.cofvidLow.value_or(24u << 9 | static_cast<std::uint32_t>(AmdFid(identity.cpu)));
    if (options.cofvidPresent) machine.SetMsr(0xC0010071, cofvid, false);
    built.link = std::make_shared<PciFunction>(0x1022, 0x1200, 0x060000, 0x00);
    built.link->SetDword(0x88, 0x00000B00);  // link code 11: 2000 MHz
    machine.AddPciFunction(0, 0x18, 0, built.link);
    built.powerControl = std::make_shared<PciFunction>(0x1022, 0x1203, 0x060000, 0x00);
    built.powerControl->SetDword(0xA0, 0x028000A4);  // PSI enabled, VID 0x24
    machine.AddPciFunction(0, 0x18, 3, built.powerControl);

    built.superIo = AttachF71889(machine, NvidiaSuperIoSetup(*row, version));
    // Input 0x21 senses the core rail the board's voltage controller sets.
    if (const std::optional<NvidiaCoreRail> rail = FindNvidiaCoreRail(boardClass, version, machine))
        built.superIo->WireInput(0x21, {CodeRegisterRail(built.controllers.at(rail->controller), rail->reg, rail->law),
                                        1.0, kCoreDroopVolts});
    built.superIo->SetFanCount(0, 0x05DC);  // 1000 rpm
    built.superIo->SetFanCount(1, 0x03E8);  // 1500 rpm
    built.superIo->SetFanCount(2, 0x0FFF);  // not connected

    // Two modules of the kind the board's DRAM table is made for: DDR3-1333 on
    // the QB5121 boards and QB5108 and on the QB5123 boards of version 2
    // (their DRAM voltage 1.5 V at level 200), DDR2-800 on the others.
    const bool ddr3 = row->ddr3 || (boardClass.rfind("QB5123", 0) == 0 && std::atoi(version.c_str()) == 2);
    for (std::uint8_t address : {0xA0, 0xA2}) AttachSpdEeprom(machine, address, ddr3 ? BuildDdr3Spd({}) : BuildDdr2Spd({}));

    MapNvidiaSetupTable(machine);
    built.cmos = AttachCmos(machine, NvidiaInitialCmos());
    InstallBoardBios(machine, boardClass);
    if (row->flashProfiles) MapNvidiaProfiles(machine, boardClass);

    if (parts) *parts = std::move(built);
    return true;
}

void BuildQB5123Machine(Machine& machine, const std::string& versionText)
{
    BuildNvidiaMachine(machine, "QB5123", versionText);
}
void BuildQB5123_2Machine(Machine& machine, const std::string& versionText)
{
    BuildNvidiaMachine(machine, "QB5123_2", versionText);
}
void BuildQB5121Machine(Machine& machine, const std::string& versionText)
{
    BuildNvidiaMachine(machine, "QB5121", versionText);
}
void BuildQB5121_1Machine(Machine& machine, const std::string& versionText)
{
    BuildNvidiaMachine(machine, "QB5121_1", versionText);
}
void BuildQB5121_2Machine(Machine& machine, const std::string& versionText)
{
    BuildNvidiaMachine(machine, "QB5121_2", versionText);
}
void BuildQB5108Machine(Machine& machine, const std::string& versionText)
{
    BuildNvidiaMachine(machine, "QB5108", versionText);
}
void BuildQB5102Machine(Machine& machine, const std::string& versionText)
{
    BuildNvidiaMachine(machine, "QB5102", versionText);
}
void BuildQB5102_2Machine(Machine& machine, const std::string& versionText)
{
    BuildNvidiaMachine(machine, "QB5102_2", versionText);
}

}  // namespace sim
