#include "sim/profiles/Core2Profiles.h"

#include <array>
#include <map>
#include <vector>

#include "sim/chips/ClockChips.h"
#include "sim/chips/F71889.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/memory/SpdEeprom.h"
#include "sim/memory/SpdImages.h"

namespace sim {

namespace {

struct Core2Row {
    const char* boardClass;
    Chipset chipset;
    const char* version;
    bool ich7;                  // RTM875T605 clock and the GPIO byte at 0x48C
    std::array<int, 3> levels;  // Super I/O levels at power-on (VTT, NB, DRAM)
    int dramSetting;            // BIOS setting 4: the DRAM option the BIOS set
};

// The BIOS leaves VTT and NB at the items' default options and the DDR2
// modules at their 1.8 V: the option nearest 1.8 V within each board's
// recommended window (1.793 V on the P4x boards' and QB5119's list, 1.797 V
// on QB5119_7's).
constexpr Core2Row kRows[] = {
    {"QB5139", Chipset::IntelP43, "1.0", false, {200, 200, 248}, 244},
    {"QB5119_7", Chipset::IntelG41, "7.0", true, {194, 194, 226}, 223},
    {"QB5103", Chipset::IntelP45, "1.0", false, {200, 200, 248}, 244},
    {"QB5119", Chipset::IntelG41, "1.0", true, {195, 195, 247}, 244},
};

const Core2Row* FindRow(const std::string& boardClass)
{
    for (const Core2Row& row : kRows)
        if (boardClass == row.boardClass) return &row;
    return nullptr;
}

}  // namespace

bool BuildCore2Machine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                       PchMachine* parts)
{
    const Core2Row* row = FindRow(boardClass);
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

    // Two DDR2-800 modules.
    AttachSpdEeprom(machine, 0xA0, BuildDdr2Spd({}));
    AttachSpdEeprom(machine, 0xA2, BuildDdr2Spd({}));

    MapDigitalPwmSetupTable(machine);
    // BIOS settings at power-on: Vcore code 0, DRAM at 1.8 V, the base
    // clock 333 MHz (setting 5 holds MHz - 100), the references at 0.750 V,
    // the DRAM timings of the DDR2-800 modules.
    std::map<int, int> settings = {{0, 16}, {4, row->dramSetting}, {5, 33}, {9, 64}, {10, 64}, {11, 64}, {12, 64}};
    settings.merge(AutoDramTimings(DramModules::Ddr2_800));
    built.cmos = AttachCmos(machine, SettingsCmos(settings));

    if (parts) *parts = std::move(built);
    return true;
}

void BuildQB5139Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5139", versionText); }
void BuildQB5119_7Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5119_7", versionText); }
void BuildQB5103Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5103", versionText); }
void BuildQB5119Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5119", versionText); }

}  // namespace sim
