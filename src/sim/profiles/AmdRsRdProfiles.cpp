#include "sim/profiles/AmdRsRdProfiles.h"

#include "sim/profiles/BiosRules.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "sim/SmbusBus.h"
#include "sim/chips/F71889.h"
#include "sim/identity/SimIdentity.h"
#include "sim/memory/SpdEeprom.h"
#include "sim/memory/SpdImages.h"
#include "sim/profiles/BoardRows.h"

namespace sim {

namespace {

struct RegisterValue {
    std::uint8_t reg;
    std::uint8_t value;
};

struct VoltageController {
    std::uint8_t address;
    std::vector<RegisterValue> registers;
};

struct RsRdRow {
    const char* boardClass;
    const char* version;  // baseboard version text
    std::vector<VoltageController> controllers;
    std::array<std::uint8_t, 8> straps;            // Super I/O GPIO pin levels
    std::array<int, 3> levels;                     // Super I/O voltage outputs 0-2
    std::map<std::uint8_t, std::uint8_t> monitor;  // monitor readings over the usual ones
    bool ddr2 = false;                             // DDR2-800 modules (1.8 V boards), else DDR3-1333
};

std::vector<VoltageController> Rd890Controllers()
{
    return {{0x20, {{0x01, 0x40}, {0x02, 0x00}, {0x03, 0x00}}},
            {0x24, {{0x01, 0x00}}},
            {0x22, {{0x03, 0x00}}},
            {0x40, {{0x19, 0x40}}},
            {0xB4, {{0x01, 22}, {0x03, 250}, {0x04, 12}}},
            {0x5A, {{0x20, 20}, {0x21, 30}, {0x22, 40}}}};
}

const std::vector<RsRdRow>& RsRdRows()
{
    // QB5101 and QB5105 are DDR2 boards (their DRAM voltage 1.8 V at code 0).
    // QB5101: item 0 at 0x60/2, item 1 at 0x60/1, items 2 and 8 share 0x50/2,
    // item 7 at 0x22/3, all at their BIOS defaults; levels 200 (1.200 V and
    // 1.800 V). The power meter's inputs: CPU current sense 656 mV (at the
    // core's 1.27 V), the input at 12 / 11 V (1096 mV), input current sense
    // 416 mV (3.73 A): about 91 % efficient.
    static const std::vector<RsRdRow> rows = {
        {"QB5101", "1.0",
         {{0x60, {{0x01, 0x40}, {0x02, 0x00}}}, {0x50, {{0x02, 0x00}}}, {0x22, {{0x03, 0x00}}}},
         {0x01, 0, 0, 0, 0, 0, 0, 0}, {200, 0, 200}, {{0x24, 137}, {0x25, 82}, {0x26, 52}}, true},
        // QB5105: items 3 and 4 share 0x50/1 (low and high half); the meter's
        // inputs are live but the board reads none of them.
        {"QB5105", "1.0",
         {{0x60, {{0x01, 0x41}, {0x02, 0x00}}}, {0x50, {{0x01, 0x00}, {0x02, 0x00}}}, {0x22, {{0x03, 0x00}}}},
         {0x01, 0, 0, 0, 0, 0, 0, 0}, {200, 0, 200}, {{0x24, 137}, {0x25, 35}, {0x26, 100}}, true},
        // QB5106: the CPU phases and LEDs on the controller at 0x30 (registers 0x10, 0x11).
        {"QB5106", "1.0",
         {{0x60, {{0x01, 0x00}, {0x02, 0x00}}},
          {0x20, {{0x03, 0x00}}},
          {0x24, {{0x01, 0x00}, {0x02, 0x00}}},
          {0x50, {{0x01, 0x00}}},
          {0x22, {{0x03, 0x00}}},
          {0x30, {{0x10, 0x00}, {0x11, 0x00}}}},
         {0x01, 0, 0, 0, 0, 0, 0, 0}, {200, 0, 200}, {{0x27, 196}}},  // 3.3 V read over 950 mV a volt
        // A version text with "1." is the QB5120_1's.
        {"QB5120", "2.0",
         {{0x60, {{0x01, 0x40}, {0x02, 0x00}}},
          {0x20, {{0x03, 0x00}}},
          {0x24, {{0x01, 0x00}, {0x02, 0x00}}},
          {0x50, {{0x01, 0x00}}},
          {0x22, {{0x03, 0x00}}}},
         {0x01, 0, 0, 0, 0, 0x40, 0, 0}, {200, 0, 200}, {}},
        // QB5124 version 5 ("2." and strap c, GPIO 5.2, high); items 0 and 1 at 0x60.
        {"QB5124", "2.0",
         {{0x60, {{0x01, 0x40}, {0x02, 0x00}}},
          {0x20, {{0x01, 0x40}, {0x02, 0x00}, {0x03, 0x00}}},
          {0x24, {{0x01, 0x00}, {0x02, 0x00}}},
          {0x22, {{0x03, 0x00}}}},
         {0x01, 0, 0, 0, 0, 0x04, 0, 0}, {200, 0, 200}, {}},
        // The RD890 boards: the power monitor at 0xB4 (CPU 22 counts, 10.5 A
        // at the core's 1.248 V, which register 2 measures; 12.000 V in at 12
        // counts, 1.25 A: 87.5 % efficient) and the rail ADC at 0x5A; the CPU
        // phases at 0x40/0x19.
        // Their rails: 3.3 V halved on 0x20, 5 V through 47k/200k on 0x23, 12 V
        // through 20k/200k on 0x24.
        {"QB5129", "1.0", Rd890Controllers(), {0x01, 0, 0, 0, 0, 0, 0, 0}, {200, 0, 200},
         {{0x20, 206}, {0x23, 119}, {0x24, 136}}},
        {"QB5129_3", "3.0", Rd890Controllers(), {0x01, 0, 0, 0, 0, 0, 0, 0}, {200, 0, 200},
         {{0x20, 206}, {0x23, 119}, {0x24, 136}}},
        // QB5133 version 1 ("1."): items 0 and 1 at 0x20/1 and 0x20/2 on code 0x80, the
        // CPU phases at 0x40/0x19; the one-button switch off (GPIO 5.5 and 3.2 high).
        {"QB5133", "1.0",
         {{0x20, {{0x01, 0x80}, {0x02, 0x80}, {0x03, 0x00}}},
          {0x24, {{0x01, 0x00}}},
          {0x22, {{0x03, 0x00}}},
          {0x2A, {{0x03, 0x00}}},
          {0x40, {{0x19, 0x44}}}},
         {0x01, 0, 0, 0x04, 0, 0x20, 0, 0}, {200, 0, 200}, {{0x22, 136}, {0x23, 119}, {0x24, 136}}},
    };
    return rows;
}

// The template machine this family's machines start from (SB710, RTM880N793).
constexpr const char* kTemplateMachine = "QB5124_1";

}  // namespace

bool BuildAmdRsRdMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                         AmdSb7xxMachine* parts)
{
    const RsRdRow* row = FindBoardRow(RsRdRows(), boardClass);
    if (!row) return false;
    // The SB7xx template machine carries everything these boards share: the
    // ATI SMBus host, the RTM880N793 at 200 MHz, the processor's MSRs and
    // D18F0/D18F3, the SPD modules, CMOS and the setup-item table. The board's
    // own identity, controllers, Super I/O readings and PSI setting replace its.
    AmdSb7xxMachine built;
    if (!BuildAmdSb7xxMachine(machine, kTemplateMachine, versionText.empty() ? row->version : versionText, &built))
        return false;
    machine.SetProperty(SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Product"), boardClass);

    SmbusBus& bus = machine.Smbus();
    for (const auto& [address, device] : built.devices) bus.Detach(address);
    built.devices.clear();
    for (const VoltageController& controller : row->controllers) {
        auto file = std::make_shared<RegisterFileDevice>();
        for (const RegisterValue& r : controller.registers) file->Reg(r.reg) = r.value;
        built.devices[controller.address] = file;
        bus.Attach(controller.address, file);
    }

    F71889& superIo = *built.superIo;
    for (int port = 0; port < 8; ++port) superIo.SetStrap(port, row->straps[static_cast<std::size_t>(port)]);
    // 8 mV a step: Vcore 1.2 V, the 12 V and 5 V inputs behind their dividers,
    // 3.3 V halved, 40 and 35 degrees; the meter channels idle.
    std::map<std::uint8_t, std::uint8_t> monitor = {{0x20, 0},   {0x21, 150}, {0x22, 136}, {0x23, 111}, {0x24, 0},
                                                    {0x25, 0},   {0x26, 0},   {0x27, 206}, {0x72, 40},  {0x76, 35}};
    for (const auto& [reg, value] : row->monitor) monitor[reg] = value;
    // QB5124 feeds 5 V to 0x23 through 42k/205k on its versions 5, 6, 10 and
    // 19 (a "2.", "4." or "5." text) and through 47k/200k on the others.
    if (boardClass == "QB5124") {
        const std::string version = versionText.empty() ? row->version : versionText;
        const bool lowDivider =
            version.rfind("2.", 0) == 0 || version.rfind("4.", 0) == 0 || version.rfind("5.", 0) == 0;
        monitor[0x23] = lowDivider ? 106 : 119;
    }
    for (const auto& [reg, value] : monitor) superIo.Monitor(reg) = value;
    WireAmdCoreRail(machine, boardClass, versionText.empty() ? row->version : versionText, built);
    std::uint8_t lowBits = 0;
    for (int n = 0; n < 3; ++n) {
        const int level = row->levels[static_cast<std::size_t>(n)];
        superIo.SetConfigRegister(0x0B, static_cast<std::uint8_t>(0xF0 + n), static_cast<std::uint8_t>(level >> 1));
        lowBits = static_cast<std::uint8_t>(lowBits | (level & 1) << n);
    }
    superIo.SetConfigRegister(0x0B, 0xF3, lowBits);

    if (row->ddr2) {
        for (std::uint8_t address : {0xA0, 0xA4}) {
            bus.Detach(address);
            AttachSpdEeprom(machine, address, BuildDdr2Spd({}));
        }
    }

    built.d18f3->SetDword(0xA0, 0x2F010080u);  // PSI enabled (phase control "Auto")
    // QB5124 version 10 (a "4." text) and QB5133 version 2 are "AMD7s" boards.
    const std::string version = versionText.empty() ? row->version : versionText;
    if ((boardClass == "QB5124" && version.rfind("4.", 0) == 0) ||
        (boardClass == "QB5133" && version.rfind("2.", 0) == 0))
        MapAmd7sSetupTable(machine);
    // Built on another board's machine: its BIOS is its own.
    InstallBoardBios(machine, boardClass);

    if (parts) *parts = std::move(built);
    return true;
}

void BuildQB5101Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdRsRdMachine(machine, "QB5101", versionText);
}

void BuildQB5105Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdRsRdMachine(machine, "QB5105", versionText);
}

void BuildQB5106Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdRsRdMachine(machine, "QB5106", versionText);
}

void BuildQB5120Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdRsRdMachine(machine, "QB5120", versionText);
}

void BuildQB5129Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdRsRdMachine(machine, "QB5129", versionText);
}

void BuildQB5129_3Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdRsRdMachine(machine, "QB5129_3", versionText);
}

void BuildQB5124Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdRsRdMachine(machine, "QB5124", versionText);
}

void BuildQB5133Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdRsRdMachine(machine, "QB5133", versionText);
}

}  // namespace sim
