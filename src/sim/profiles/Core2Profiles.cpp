#include "sim/profiles/Core2Profiles.h"

#include "sim/profiles/BiosRules.h"

#include <array>
#include <map>
#include <vector>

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

struct Core2Row {
    const char* boardClass;
    Chipset chipset;
    const char* version;
    bool ich7;                  // RTM875T605 clock and the GPIO byte at 0x48C
    std::array<int, 3> levels;  // Super I/O levels at power-on (VTT, NB, DRAM)
    int dramSetting;            // BIOS setting 4: the DRAM option the BIOS set
    bool g41Core;               // the G41 boards' core rail (chip 0x20 register 2), else the P4x boards' (register 1)
};

// The core rail as the voltage chip at 0x20 sets it, by code. P4x boards
// (register 1): codes 65-80 from 1.161 V down to 1.137 V, code 0 1.163 V,
// codes 4-63 from 1.164 V up to 1.183 V. G41 boards (register 2): codes 65-69
// from 1.137 V down to 0.937 V in 50 mV steps, codes 0-15 from 1.187 V up in
// 10 mV steps. Code 0 at power-on.
ChannelLaw Core2CoreLaw(bool g41)
{
    if (g41) return {{{65, 69, 1.137, -0.050}, {0, 15, 1.187, 0.010}}, 1.187};
    return {{{65, 80, 1.161, -0.0016}, {0, 0, 1.163, 0.0}, {4, 63, 1.164, 0.019 / 59}}, 1.163};
}

// The BIOS leaves VTT, NB and the DDR3 modules at the items' default options
// (DRAM 1.473 V, option 196, on the P4x boards and QB5119; 1.475 V, option
// 181, on QB5119_7), and records the DRAM option in setting 4.
constexpr Core2Row kCore2Rows[] = {
    {"QB5139", Chipset::IntelP43, "1.0", false, {200, 200, 200}, 196, false},
    {"QB5119_7", Chipset::IntelG41, "7.0", true, {194, 194, 184}, 181, true},
    {"QB5103", Chipset::IntelP45, "1.0", false, {200, 200, 200}, 196, false},
    {"QB5119", Chipset::IntelG41, "1.0", true, {195, 195, 199}, 196, true},
};

}  // namespace

bool BuildCore2Machine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                       PchMachine* parts)
{
    const Core2Row* row = FindBoardRow(kCore2Rows, boardClass);
    if (!row) return false;
    PchMachine built;
    const std::string version = versionText.empty() ? row->version : versionText;

    const BoardIdentity identity = TypicalBoardIdentity(row->chipset, boardClass, version);
    FillBoardIdentity(machine, identity);
    SetDriverRegistry(machine, identity);
    AttachIntelSmbusHost(machine);

    // A 333 MHz front-side bus.
    std::vector<std::uint8_t> clock(32, 0);
    if (row->ich7) {
        // RTM875T605: N = 666 in byte 17 and bits 4-6 of byte 19, divider 2.
        clock[17] = 0x9A;
        clock[19] = 0x20;
    } else {
        // ICS9LPRS113: M = 24, N = 83 x 8 + 1 x 2 = 666, divider 2 (byte 29 nibble 0).
        clock[11] = 0x58;
        clock[12] = 83;
    }
    built.clock = AttachClockChip(machine, clock);

    // The processor's ratio in the status register's high half (bits 44:40)
    // and in bits 15:8 of the control register with VID 0x20; EIST on.
    const auto ratio = static_cast<std::uint64_t>(identity.cpu.ratio);
    machine.SetMsr(0x198, (ratio << 40) | ratio << 8 | 0x20);
    machine.SetMsr(0x199, ratio << 8 | 0x20);
    machine.SetMsr(0x1A0, 0x00010000);

    SmbusBus& bus = machine.Smbus();
    const std::pair<std::uint8_t, std::uint8_t> chips[] = {{0x20, 0}, {0x66, 0x06}, {0x68, 0x06}};
    for (const auto& [address, references] : chips) AttachVoltageDac(bus, built.chips, address, references);
    // The CPU voltage at code 0 (1.163 V on the P4x boards), the references at code 0 (0.750 V).

    F71889Setup superIo;
    // Readings, 8 mV a step: Vcore 1.12 V, 3.3 V halved, 5 V and 12 V through
    // their dividers on the channels each board wires, 45 and 35 degrees.
    superIo.monitor = {{0x21, 140}, {0x22, 120}, {0x23, 120}, {0x24, 136}, {0x25, 136},
                       {0x27, 206}, {0x72, 45}, {0x74, 35}};
    superIo.voltageLevels = row->levels;
    built.superIo = AttachF71889(machine, superIo);
    built.superIo->WireInput(0x21, {CodeRegisterRail(built.chips.at(0x20), row->g41Core ? 0x02 : 0x01, Core2CoreLaw(row->g41Core)),
                                    1.0, kCoreDroopVolts});
    // GPIO port 0 pins 2 and 3 drive the ICH voltage: outputs, both high
    // (1.500 V) as the BIOS leaves them.
    built.superIo->SetConfigRegister(6, 0x80, 0x0C);
    built.superIo->SetConfigRegister(6, 0x81, 0x0C);
    built.superIo->SetFanCount(0, 1500);  // 1000 rpm
    built.superIo->SetFanCount(1, 1200);  // 1250 rpm
    built.superIo->SetFanCount(2, 1000);  // 1500 rpm

    if (row->ich7) {
        // Bit 3 set: the phases switch automatically; bit 2 clear: LED on.
        built.pchGpio = std::make_shared<GpioBytePort>(0x08);
        machine.MapPorts(0x48C, 0x48C, built.pchGpio);
    }

    // Two DDR3-1333 modules: the boards' DRAM tables are made for DDR3.
    AttachSpdEeprom(machine, 0xA0, BuildDdr3Spd({}));
    AttachSpdEeprom(machine, 0xA2, BuildDdr3Spd({}));

    MapDigitalPwmSetupTable(machine);
    // BIOS settings at power-on: Vcore code 0, DRAM at its default, the base
    // clock 333 MHz (setting 5 holds MHz - 100), the references at 0.750 V,
    // the DRAM timings of the DDR3-1333 modules.
    std::map<int, int> settings = {{0, 16}, {4, row->dramSetting}, {5, 33}, {9, 64}, {10, 64}, {11, 64}, {12, 64}};
    settings.merge(AutoDramTimings(DramModules::Ddr3_1333));
    built.cmos = AttachCmos(machine, SettingsCmos(settings));
    InstallBoardBios(machine, boardClass);

    if (parts) *parts = std::move(built);
    return true;
}

void BuildQB5139Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5139", versionText); }
void BuildQB5119_7Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5119_7", versionText); }
void BuildQB5103Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5103", versionText); }
void BuildQB5119Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5119", versionText); }

}  // namespace sim
