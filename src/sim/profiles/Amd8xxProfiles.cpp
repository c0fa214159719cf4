#include "sim/profiles/Amd8xxProfiles.h"

#include <memory>
#include <utility>
#include <vector>

namespace sim {

namespace {

// The devices of the boards around the processor's VIDs at their BIOS
// defaults (the DRAM voltage is the Super I/O's level).
const std::vector<AmdVoltageDevice>& VidBoardDevices()
{
    static const std::vector<AmdVoltageDevice> devices = {
        {0x20, {{1, 0x41}, {2, 0x00}}},
        {0x60, {{3, 0x00}}},
        {0x62, {{3, 0x40}}},
        {0x64, {{1, 0x00}, {2, 0x00}}},
    };
    return devices;
}

const std::vector<AmdBoardRow>& Amd8xxRows()
{
    static const std::vector<AmdBoardRow> rows = {
        // Rails on each board's own channels and dividers (3.3 V halved on 0x27):
        // 5 V through 47k/200k, 12 V through 20k/200k.
        {"QB5130", Chipset::Amd880G, "2.0", "V1.0", false, false, VidBoardDevices(), 0x80, false, nullptr,
         kAmdUsualStraps, {{0x22, 136}, {0x23, 119}}},
        {"QB5131", Chipset::Amd890GX, "1.0", "V1.0", false, false, VidBoardDevices(), 0x80, false, nullptr,
         kAmdUsualStraps, {{0x23, 119}, {0x24, 136}}},
        {"QB5138", Chipset::Amd870, "3.0", "V1.0", false, false,
         {{0x20, {{1, 0xC0}, {2, 0x80}, {3, 0x00}}}, {0x2A, {{3, 0x00}}}, {0x50, {{1, 0x00}}}, {0x62, {{3, 0x40}}}},
         // 3.3 V over 990 mV a volt, 5 V through 10k/57k over 1040, 12 V through 20k/225k.
         0xAD, true, nullptr, kAmdUsualStraps, {{0x22, 133}, {0x23, 114}, {0x27, 204}}, 200},
        // Register 1 of device 0x50: DRAM code 1 in the high nibble, south-bridge code 0 in the low.
        {"QB5122_2", Chipset::Amd770, "2.0", "V1.0", false, false,
         {{0x50, {{1, 0x10}, {2, 0x00}}}, {0x60, {{1, 0x45}, {2, 0x00}}}, {0x62, {{3, 0x40}}}},
         0xA4, false, "QB5122 Kelda-1A", kAmdUsualStraps, {{0x22, 133}, {0x23, 110}}},  // 5 V 10k/57k, 12 V 20k/225k
        // The devices of every version of the model; the one-button switch
        // (GPIO port 0 pin 2) reads off.
        {"QB5122", Chipset::Amd870, "4.0", "V1.0", false, false,
         {{0x20, {{1, 0xC0}, {2, 0x80}, {3, 0x00}}},
          {0x2A, {{1, 0x00}, {2, 0x00}, {3, 0x00}}},
          {0x50, {{1, 0x00}, {2, 0x00}}},
          {0x60, {{2, 0x00}, {3, 0x00}}},
          {0x62, {{3, 0x40}}},
          {0x64, {{1, 0x00}}}},
         0xA4, true, nullptr, {0x05, 0, 0, 0, 0, 0x40, 0, 0}, {{0x22, 136}}},
    };
    return rows;
}

}  // namespace

bool BuildAmd8xxMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                        AmdSb7xxMachine* parts)
{
    for (const AmdBoardRow& row : Amd8xxRows()) {
        if (boardClass != row.boardClass) continue;
        AmdBoardRow board = row;
        // QB5122 feeds 5 V to 0x23 through 47k/200k on its version 5 (a "5."
        // text) and through 10k/57k on the others.
        if (boardClass == "QB5122") board.monitor[0x23] = versionText.rfind("5.", 0) == 0 ? 119 : 110;
        // Its version 5 records the DRAM option index (1.500 V: 200), the others the code.
        if (boardClass == "QB5122" && versionText.rfind("5.", 0) == 0) board.profileDramSetting = 200;
        // The BIOS of its other versions sets their own defaults: version 3
        // the CPU and CPU NB voltages at code 0 and the DRAM at code 1
        // (1.504 V) on 0x20; version 2 the DRAM at 1.550 V (code 1 in the high
        // nibble of 0x50 register 1).
        if (boardClass == "QB5122" && versionText.rfind("3.", 0) == 0)
            for (AmdVoltageDevice& device : board.devices)
                if (device.address == 0x20) device.registers = {{1, 0x00}, {2, 0x00}, {3, 0x01}};
        if (boardClass == "QB5122" && versionText.rfind("2.", 0) == 0)
            for (AmdVoltageDevice& device : board.devices)
                if (device.address == 0x50) device.registers = {{1, 0x10}, {2, 0x00}};
        BuildAmdBoardMachine(machine, board, versionText, parts);
        // QB5122 version 2 (a "2." text, the QB5122_2 board) is an "AMD7s" board.
        const std::string version = versionText.empty() ? row.version : versionText;
        if (boardClass == "QB5122_2" || (boardClass == "QB5122" && version.rfind("2.", 0) == 0))
            MapAmd7sSetupTable(machine);
        if (boardClass == "QB5122") {
            // A 400 MHz memory clock: multiplier 24, divider exponent 1.
            std::vector<std::uint8_t> registers(16, 0);
            registers[1] = 0x10;
            registers[2] = 24;
            machine.MapMemory(kQB5122FrequencyRegisters, std::make_shared<RamRegion>(std::move(registers), false));
        }
        return true;
    }
    return false;
}

void BuildQB5130Machine(Machine& machine, const std::string& versionText)
{
    BuildAmd8xxMachine(machine, "QB5130", versionText);
}

void BuildQB5131Machine(Machine& machine, const std::string& versionText)
{
    BuildAmd8xxMachine(machine, "QB5131", versionText);
}

void BuildQB5138Machine(Machine& machine, const std::string& versionText)
{
    BuildAmd8xxMachine(machine, "QB5138", versionText);
}

void BuildQB5122_2Machine(Machine& machine, const std::string& versionText)
{
    BuildAmd8xxMachine(machine, "QB5122_2", versionText);
}

void BuildQB5122Machine(Machine& machine, const std::string& versionText)
{
    BuildAmd8xxMachine(machine, "QB5122", versionText);
}

}  // namespace sim
