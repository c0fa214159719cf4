// spd_decode: shows what the memory page shows for SPD images of real modules.
//
//   spd_decode FILE...
//
// Each FILE (a 256-byte binary dump or a hex-dump text, see sim::LoadSpdImage)
// becomes the SPD EEPROM of one slot, 0xA0, 0xA2, ... 0xAA, on a simulated
// machine with an Intel SMBus host. The modules are then read the way the
// program reads them: the memory type is probed as the board does, the DDR2 or
// DDR3 reader decodes its timing table through IntelSMBus, and for DDR2
// modules the reader's texts are printed as the page shows them.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hw/HardwareIo.h"
#include "hw/smbus/PortHostSMBus.h"
#include "hw/spd/DDR2SPD.h"
#include "hw/spd/DDR3SPD.h"
#include "sim/SimDriver.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/memory/SpdEeprom.h"

namespace {

// Six slots, one for each address from the first SPD address in steps of two; more files than this
// are refused.
constexpr int kMaxSlots = 6;
// Values of SPD byte 2, the memory type, that select the DDR2 or DDR3 reader.
constexpr std::uint8_t kTypeDdr2 = 8;
constexpr std::uint8_t kTypeDdr3 = 11;

void PrintGrid(const std::vector<DDRSPD::tagSPD>& rows)
{
    std::vector<std::vector<std::string>> grid(8);
    grid[0].push_back("");
    const char* labels[] = {"Frequency", "CAS# Latency", "RAS# to CAS#", "RAS# Precharge", "tRAS", "tRC", "Voltage"};
    for (int line = 1; line < 8; ++line) grid[static_cast<std::size_t>(line)].push_back(labels[line - 1]);
    for (const DDRSPD::tagSPD& row : rows) {
        char voltage[32];
        std::snprintf(voltage, sizeof voltage, "%.2f V", static_cast<double>(row.m_fVoltage));
        grid[0].push_back(row.m_strName);
        grid[1].push_back(row.m_strFrequency);
        grid[2].push_back(std::to_string(row.m_nCas));
        grid[3].push_back(std::to_string(row.m_nRasToCas));
        grid[4].push_back(std::to_string(row.m_nRasPrecharge));
        grid[5].push_back(std::to_string(row.m_nTras));
        grid[6].push_back(std::to_string(row.m_nTrc));
        grid[7].push_back(voltage);
    }
    std::vector<std::size_t> widths(grid[0].size(), 0);
    for (const auto& line : grid)
        for (std::size_t column = 0; column < line.size(); ++column)
            widths[column] = std::max(widths[column], line[column].size());
    for (const auto& line : grid) {
        std::string text;
        for (std::size_t column = 0; column < line.size(); ++column) {
            std::string cell = line[column];
            cell.resize(widths[column], ' ');
            text += (column == 0 ? "  " : " | ") + cell;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        std::printf("%s\n", text.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Needs one to six files; anything else prints the usage and exits with 2.
    if (argc < 2 || argc - 1 > kMaxSlots) {
        std::fprintf(stderr, "usage: %s FILE... (one SPD image per slot, at most %d)\n", argv[0], kMaxSlots);
        return 2;
    }
    sim::SimulatedSystem system;
    sim::Machine& machine = system.GetMachine();
    sim::AttachIntelSmbusHost(machine);
    for (int i = 1; i < argc; ++i) {
        sim::SpdImage image;
        std::string error;
        if (!sim::LoadSpdImage(argv[i], image, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            return 1;
        }
        // The i-th file goes to the i-th even address, so the third file lands four above the
        // first address.
        const auto address = static_cast<std::uint8_t>(DDRSPD::kFirstAddress + 2 * (i - 1));
        sim::AttachSpdEeprom(machine, address, image);
        std::printf("0x%02X: %s\n", address, argv[i]);
    }

    HardwareIo io;
    IntelSMBus smbus(&io);
    std::unique_ptr<DDRSPD> reader;
    // Probes the addresses in order and stops at the first whose type byte is DDR2 or DDR3. That
    // single reader then decodes every module, whatever each module's own type byte says.
    for (int address = DDRSPD::kFirstAddress; address <= DDRSPD::kLastAddress && !reader; address += 2) {
        const std::uint8_t type = smbus.ReadByte(static_cast<std::uint8_t>(address), 2);
        if (type == kTypeDdr2) reader = std::make_unique<DDR2SPD>(&smbus);
        if (type == kTypeDdr3) reader = std::make_unique<DDR3SPD>(&smbus);
    }
    if (!reader) {
        std::printf("Unknown DDR!\n");
        return 1;
    }
    std::printf("reader: %s (the first module of a known type decides, as on the board)\n",
                dynamic_cast<DDR3SPD*>(reader.get()) ? "DDR3SPD" : "DDR2SPD");

    // The table maps an SPD address to its timing rows. A module that is missing from the table,
    // or has no rows, prints a note instead of a grid.
    const DDRSPD::Table table = reader->GetTable();
    int slot = 0;
    // Slot numbers count positions in the reader's list from 1, so they follow the list order, not
    // the address.
    for (int address : reader->GetDimmList()) {
        ++slot;
        const auto key = static_cast<std::uint8_t>(address);
        const std::uint8_t type = smbus.ReadByte(key, 2);
        std::printf("\nDIMM%d (0x%02X), %s\n", slot, key, type == kTypeDdr2 ? "DDR2" : type == kTypeDdr3 ? "DDR3" : "?");
        // Only DDR2 modules get the text fields, which come from a separate DDR2 reader on the
        // same bus.
        if (type == kTypeDdr2) {
            DDR2SPD texts(&smbus);
            std::printf("  Module size:   %s\n", texts.GetModuleSize(key).c_str());
            std::printf("  Part number:   %s\n", texts.GetPartNumber(key).c_str());
            std::printf("  Serial number: %s\n", texts.GetSerialNumber(key).c_str());
            std::printf("  Manufacturer:  %s\n", texts.GetManufacturer(key).c_str());
            std::printf("  Max bandwidth: %s\n", texts.GetSpeedName(key).c_str());
            std::printf("  Date:          %s\n", texts.GetManufactureDate(key).c_str());
        }
        const auto rows = table.find(key);
        if (rows == table.end() || rows->second.empty()) {
            std::printf("  (no timing rows)\n");
            continue;
        }
        PrintGrid(rows->second);
    }
    // Violations that the simulated machine recorded during the run are reported after all other
    // output, and they change the exit code to 1.
    if (!machine.GetViolations().Empty()) {
        for (const std::string& violation : machine.GetViolations().List())
            std::fprintf(stderr, "violation: %s\n", violation.c_str());
        return 1;
    }
    return 0;
}
