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
    std::array<int, 3> levels;  // Super I/O levels at power-on (the items' default options)
};

constexpr Core2Row kRows[] = {
    {"QB5139", Chipset::IntelP43, "1.0", false, {200, 200, 200}},
    {"QB5119_7", Chipset::IntelG41, "7.0", true, {194, 194, 184}},
    {"QB5103", Chipset::IntelP45, "1.0", false, {200, 200, 200}},
    {"QB5119", Chipset::IntelG41, "1.0", true, {195, 195, 199}},
};

const Core2Row* FindRow(const std::string& boardClass)
{
    for (const Core2Row& row : kRows)
        if (boardClass == row.boardClass) return &row;
    return nullptr;
}

}  // namespace

CmosImage SettingsCmos(const std::map<int, int>& values)
{
    CmosImage image{};
    for (const PwmBiosField& field : DigitalPwmBiosFields()) {
        auto value = values.find(field.setting);
        if (value == values.end()) continue;
        image[static_cast<std::size_t>(field.cmosIndex)] |= static_cast<std::uint8_t>(value->second << field.shift);
    }
    SealStandardChecksum(image);
    StoreChecksum(image, 0x3E, CmosSum(image, 0x40, 0xFF));
    return image;
}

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

    // Ratio 9 in the status register's high half (bits 44:40) and in bits
    // 15:8 of the control register with VID 0x20; EIST on.
    machine.SetMsr(0x198, (std::uint64_t{0x0900} << 32) | 0x0920);
    machine.SetMsr(0x199, 0x0920);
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
    // BIOS settings at power-on: Vcore code 0, DRAM at its default, the base
    // clock 333 MHz (setting 5 holds MHz - 100), the references at 0.750 V.
    built.cmos = AttachCmos(machine, SettingsCmos({{0, 16}, {4, 196}, {5, 33}, {9, 64}, {10, 64}, {11, 64}, {12, 64}}));

    if (parts) *parts = std::move(built);
    return true;
}

void BuildQB5139Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5139", versionText); }
void BuildQB5119_7Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5119_7", versionText); }
void BuildQB5103Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5103", versionText); }
void BuildQB5119Machine(Machine& machine, const std::string& versionText) { BuildCore2Machine(machine, "QB5119", versionText); }

}  // namespace sim
