#include "sim/profiles/X58Profiles.h"

#include "sim/profiles/BiosRules.h"

#include "sim/profiles/Core2Profiles.h"

#include <map>
#include <vector>

#include "sim/bios/BiosImages.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/F71889.h"
#include "sim/chips/FanController.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/cmos/CmosRtc.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/memory/SpdEeprom.h"
#include "sim/memory/SpdImages.h"

namespace sim {

namespace {

struct X58Row {
    const char* boardClass;
    std::vector<BoardVoltageDac> chips;    // item chips: reference registers read code 0 back as 0x40
    std::vector<std::uint8_t> thresholds;  // automatic phase tables the BIOS leaves in the controller
    std::vector<std::uint8_t> control;
    std::uint8_t phaseMode;                // register 0x17
    bool ledController;                    // the CPU phase LED's controller at 0x30
    std::uint8_t inputVolts;               // power monitor register 3 (the input voltage)
    std::uint8_t inputAmps;                // power monitor register 4 (the input current)
    std::uint8_t twelveVoltRail;           // rail ADC channel 0x22: the CPU's input and about 8 W more
};

const std::vector<X58Row>& X58Rows()
{
    static const std::vector<X58Row> rows = {
        {"QB5134", {{0x2A, 0x02}, {0x24, 0x00}, {0x50, 0x00}, {0x22, 0x0E}},
         {0x52, 0x42, 0x3F, 0x39, 0x31, 0x2C, 0x1F, 0x0F}, {0x87, 0x65, 0x43, 0x21}, 0x00, false, 230, 53, 68},
        {"QB5104", {{0x68, 0x02}, {0x24, 0x00}, {0x50, 0x00}, {0x22, 0x0E}},
         {44, 38, 30, 24, 19, 14, 7, 3}, {7, 101, 67, 33}, 0x80, true, 250, 38, 49},
    };
    return rows;
}

}  // namespace

const std::vector<PwmBiosField>& X58BiosFields()
{
    static const std::vector<PwmBiosField> fields = [] {
        // The other Intel BIOSes' number of each setting -> the X58 number;
        // PCH 1.05 V (7), the fourth memory reference (12) and the timings
        // 46, 48, 50 have no place in the X58 layout.
        const std::map<int, int> renumbered = {{0, 54}, {1, 59}, {4, 57}, {5, 60},
                                               {8, 58}, {9, 62}, {10, 63}, {11, 64}};
        std::vector<PwmBiosField> list;
        for (PwmBiosField field : DigitalPwmBiosFields()) {
            if (field.setting <= 12 || field.setting >= 46) {
                const auto to = renumbered.find(field.setting);
                if (to == renumbered.end()) continue;
                field.setting = to->second;
            }
            list.push_back(field);
        }
        list.push_back({151, 0xD9, 0, 1});
        return list;
    }();
    return fields;
}

void MapX58SetupTable(Machine& machine, int leaveOut)
{
    MapSetupTable(machine, kSetupLayoutX58, X58BiosFields(), leaveOut);
}

bool BuildX58Machine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                     DigitalPwmMachine* parts)
{
    const X58Row* row = nullptr;
    for (const X58Row& candidate : X58Rows())
        if (boardClass == candidate.boardClass) row = &candidate;
    if (!row) return false;
    DigitalPwmMachine built;

    const BoardIdentity identity =
        TypicalBoardIdentity(Chipset::IntelX58, boardClass, versionText.empty() ? "1.0" : versionText);
    FillBoardIdentity(machine, identity);
    SetDriverRegistry(machine, identity);
    AttachIntelSmbusHost(machine);

    // ICS9LPRS134 at 133 MHz: N = 133 over M = 12 in bytes 11/12 and 23/24, divider 2.
    std::vector<std::uint8_t> clock(32, 0);
    clock[11] = clock[23] = 0xAC;
    clock[12] = clock[24] = 0x10;
    AttachClockChip(machine, clock);

    // The processor's own ratio in the performance control register.
    const auto ratio = static_cast<std::uint64_t>(identity.cpu.ratio);
    machine.SetMsr(0x198, ratio);
    machine.SetMsr(0x199, ratio);
    machine.SetMsr(0x1A0, 0x00010000);

    SmbusBus& bus = machine.Smbus();
    built.pwm = std::make_shared<PwmControllerDevice>();
    built.pwm->SetVidCode(0x2A);  // 1.350 V
    built.pwm->SetLoad(0x40);
    built.pwm->SetActivePhases(4);
    for (std::size_t k = 0; k < row->thresholds.size(); ++k)
        built.pwm->Reg(static_cast<std::uint8_t>(0x01 + k)) = row->thresholds[k];
    for (std::size_t k = 0; k < row->control.size(); ++k)
        built.pwm->Reg(static_cast<std::uint8_t>(0x13 + k)) = row->control[k];
    built.pwm->Reg(0x17) = row->phaseMode;
    bus.Attach(0x8C, built.pwm);
    if (row->ledController) {
        // A plain register file: register 0x11 holds the CPU phase LED (1 = off).
        AttachVoltageDac(bus, built.dacs, 0x30);
    }

    // The CPU at its 1.35 V (the monitor's CPU voltage is the controller's
    // output), the input at 12 V drawing what the CPU's regulator takes at
    // about 85 % efficiency. The boards scale the monitor's counts
    // differently: QB5134 reads 41.9 A (56.3 W) out of 12.17 V at 5.41 A
    // (65.8 W); QB5104 reads 28.8 A (38.6 W) out of 12.0 V at 3.8 A (45.6 W).
    built.powerMonitor = std::make_shared<PowerMonitorDevice>();
    built.powerMonitor->Reg(0x01) = 54;
    built.powerMonitor->Reg(0x02) = 150;
    built.powerMonitor->Reg(0x03) = row->inputVolts;
    built.powerMonitor->Reg(0x04) = row->inputAmps;
    bus.Attach(0xB4, built.powerMonitor);
    built.railAdc = std::make_shared<RailAdcDevice>();
    // The rails: 3.3 V at 3.2 A (10.6 W), 5 V at 2.3 A (11.4 W), 12 V the
    // CPU's input and about 8 W more (QB5134 74.5 W, QB5104 54.0 W).
    built.railAdc->Reg(0x20) = 15;
    built.railAdc->Reg(0x21) = 15;
    built.railAdc->Reg(0x22) = row->twelveVoltRail;
    bus.Attach(0x5A, built.railAdc);

    // System fan 3 at 2000 rpm, fan 4 absent.
    built.fanController = AttachFanController(bus);
    built.fanController->Reg(0x16) = 0x02;
    built.fanController->Reg(0x17) = 0xEE;
    built.fanController->Reg(0x18) = 0x0F;
    built.fanController->Reg(0x19) = 0xFF;

    for (const BoardVoltageDac& chip : row->chips) AttachVoltageDac(bus, built.dacs, chip.address, chip.referenceChannels);

    F71889Setup superIo;
    // Port 2 pin 0 high: no display offset; the rail phase states high.
    superIo.straps = {0x03, 0x80, 0x01, 0, 0, 0, 0, 0};
    // 12 V through 20k/220k on 0x24 and, on QB5104, on 0x25.
    superIo.monitor = {{0x21, 150}, {0x23, 120}, {0x24, 136}, {0x25, 136}, {0x27, 200}, {0x72, 48}, {0x76, 36}};
    built.superIo = AttachF71889(machine, superIo);
    WirePwmCoreRail(built, false);
    built.superIo->SetFanCount(0, 1500);
    built.superIo->SetFanCount(1, 1200);
    built.superIo->SetFanCount(2, 0x0FFF);

    built.wispSwitch = std::make_shared<StrapPort>(0x01);  // the one-button switch off
    machine.MapPorts(0x50F, 0x50F, built.wispSwitch);

    // Three DDR3-1333 modules.
    for (std::uint8_t address : {0xA0, 0xA2, 0xA4}) AttachSpdEeprom(machine, address, BuildDdr3Spd({}));

    MapX58SetupTable(machine);
    // Vcore option 72 (1.350 V), the base clock at 133 MHz, the advanced DRAM
    // configuration at Auto (which the X58 BIOS codes 1; Manual is 2), the
    // DRAM timings of the DDR3-1333 modules.
    std::map<int, int> settings = {{54, 72}, {60, 33}, {36, 1}};
    settings.merge(AutoDramTimings(DramModules::Ddr3_1333));
    built.cmos = AttachCmos(machine, SettingsCmos(settings, X58BiosFields()));
    InstallBoardBios(machine, boardClass);

    if (parts) *parts = std::move(built);
    return true;
}

void BuildQB5134Machine(Machine& machine, const std::string& versionText) { BuildX58Machine(machine, "QB5134", versionText); }
void BuildQB5104Machine(Machine& machine, const std::string& versionText) { BuildX58Machine(machine, "QB5104", versionText); }

}  // namespace sim
