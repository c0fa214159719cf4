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

const std::vector<AmdBoardRow>& Rows()
{
    static const std::vector<AmdBoardRow> rows = {
        {"QB5130", Chipset::Amd880G, "2.0", "V1.0", false, false, VidBoardDevices(), 0x80, false, nullptr,
         kAmdUsualStraps, {}},
        {"QB5131", Chipset::Amd890GX, "1.0", "V1.0", false, false, VidBoardDevices(), 0x80, false, nullptr,
         kAmdUsualStraps, {}},
        {"QB5138", Chipset::Amd870, "3.0", "V1.0", false, false,
         {{0x20, {{1, 0xC0}, {2, 0x80}, {3, 0x00}}}, {0x2A, {{3, 0x00}}}, {0x50, {{1, 0x00}}}, {0x62, {{3, 0x40}}}},
         0xAD, true, nullptr, kAmdUsualStraps, {}},
        // Register 1 of device 0x50: DRAM code 1 in the high nibble, south-bridge code 0 in the low.
        {"QB5122_2", Chipset::Amd770, "2.0", "V1.0", false, false,
         {{0x50, {{1, 0x10}, {2, 0x00}}}, {0x60, {{1, 0x45}, {2, 0x00}}}, {0x62, {{3, 0x40}}}},
         0xA4, false, "QB5122 Kelda-1A", kAmdUsualStraps, {}},
        // The devices of every version of the model; the one-button switch
        // (GPIO port 0 pin 2) reads off.
        {"QB5122", Chipset::Amd870, "4.0", "V1.0", false, false,
         {{0x20, {{1, 0xC0}, {2, 0x80}, {3, 0x00}}},
          {0x2A, {{1, 0x00}, {2, 0x00}, {3, 0x00}}},
          {0x50, {{1, 0x00}, {2, 0x00}}},
          {0x60, {{2, 0x00}, {3, 0x00}}},
          {0x62, {{3, 0x40}}},
          {0x64, {{1, 0x00}}}},
         0xA4, true, nullptr, {0x05, 0, 0, 0, 0, 0x40, 0, 0}, {}},
    };
    return rows;
}

}  // namespace

bool BuildAmd8xxMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                        AmdSb7xxMachine* parts)
{
    for (const AmdBoardRow& row : Rows()) {
        if (boardClass != row.boardClass) continue;
        BuildAmdBoardMachine(machine, row, versionText, parts);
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
