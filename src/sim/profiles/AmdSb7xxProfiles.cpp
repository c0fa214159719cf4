#include "sim/profiles/AmdSb7xxProfiles.h"

#include "sim/profiles/BiosRules.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/time/Clock.h"
#include "sim/bios/BiosImages.h"
#include "sim/bios/ProfileFlash.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/F71889.h"
#include "sim/chips/Rails.h"
#include "sim/chips/FanController.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/identity/SimIdentity.h"
#include "sim/memory/SpdEeprom.h"
#include "sim/memory/SpdImages.h"
#include "sim/profiles/BoardRows.h"

namespace sim {

namespace {

using Device = AmdVoltageDevice;

// The devices of the RS780L boards (QB5130_3, QB5130_4, QB5137) at their BIOS defaults.
const std::vector<Device>& Rs780lDevices()
{
    static const std::vector<Device> devices = {
        {0x20, {{1, 0x41}, {2, 0x00}}},
        {0x50, {{1, 0x80}}},
        {0x60, {{3, 0x00}}},
        {0x62, {{3, 0x40}}},
        {0x64, {{1, 0x00}, {2, 0x00}}},
    };
    return devices;
}

constexpr std::array<std::uint8_t, 8> kUsualStraps = kAmdUsualStraps;

const std::vector<AmdBoardRow>& Sb7xxRows()
{
    static const std::vector<AmdBoardRow> rows = {
        {"QB5107", Chipset::Amd770, "1.0", "V1.0", false, true,
         {{0x50, {{1, 0x00}}},
          {0x60, {{1, 0x80}, {2, 0x80}, {3, 0x00}}},
          {0x62, {{2, 0x00}, {3, 0x40}}},
          {0x64, {{1, 0x00}, {2, 0x00}, {3, 0x00}}}},
         0xA4, true, nullptr, kUsualStraps, {}},
        {"QB5130_3", Chipset::Amd780G, "3.0", "V1.0", false, false, Rs780lDevices(), 0x80, false, nullptr, kUsualStraps, {}},
        {"QB5130_4", Chipset::Amd780G, "4.0", "V1.0", false, false, Rs780lDevices(), 0x80, false, nullptr, kUsualStraps, {}},
        // 5 V through 47k/272k on 0x23.
        {"QB5137", Chipset::Amd780G, "1.0", "V1.0", true, false, Rs780lDevices(), 0x80, false, nullptr, kUsualStraps,
         {{0x23, 108}}},
        {"QB5138_1", Chipset::Amd770, "1.0", "V2.10", false, false,
         {{0x20, {{1, 0xC0}, {2, 0x80}, {3, 0x00}}}, {0x2A, {{3, 0x00}}}, {0x50, {{1, 0x00}}}, {0x62, {{3, 0x40}}}},
         // 3.3 V over 980 mV a volt, 5 V through 10k/57k over 1050, 12 V through 20k/225k.
         0xAD, false, nullptr, kUsualStraps, {{0x22, 133}, {0x23, 115}, {0x27, 202}}},
        // Board version 1 ("Kelda-3C" in the product text).
        {"QB5124_1", Chipset::Amd785G, "1.0", "V1.0", false, false,
         {{0x20, {{3, 0x00}}}, {0x22, {{3, 0x40}}}, {0x24, {{1, 0x00}, {2, 0x40}}}, {0x60, {{1, 0x40}, {2, 0x00}}}},
         // 5 V through 43k/247k, 12 V through 20k/218k.
         0x80, false, "QB5124 Kelda-3C", kUsualStraps, {{0x22, 138}, {0x23, 109}}},
        // Board version 1: GPIO port 6 pin 1 and port 5 pin 5 high, port 5 pin 7 low. The
        // power meter's inputs: CPU current sense 664 mV (32.5 A at the core's
        // 1.264 V), 12 V input at 1088 mV, input current sense 416 mV (3.73 A):
        // 92 % efficient.
        {"QB5120_1", Chipset::Amd785G, "1.0", "V1.0", false, false,
         {{0x20, {{3, 0x00}}}, {0x22, {{3, 0x40}}}, {0x50, {{1, 0x05}, {2, 0x00}}}, {0x60, {{1, 0x40}, {2, 0x00}}}},
         // Rails: 5 V through 44k/247k on 0x23, 12 V through 20k/220k on 0x22.
         0x80, false, nullptr, {0x01, 0, 0, 0, 0, 0x60, 0x02, 0},
         {{0x22, 136}, {0x23, 111}, {0x24, 136}, {0x25, 83}, {0x26, 52}}},
    };
    return rows;
}

// Where a board's core rail is set: the voltage device, its register and what
// each code puts out through the board's feedback (the boards' tables of the
// device), for the processor the machine carries now. Codes outside the runs
// leave the rail at its power-on output.
struct Sb7xxCoreRail {
    std::uint8_t device;
    std::uint8_t reg;
    LawNow law;
};

// The VID in bits 15-9 of a processor MSR (0 where the MSR cannot be read),
// and the core voltage it asks for: 1.550 V less 12.5 mV a step.
int CpuVid(const Machine& machine, std::uint32_t msr)
{
    std::uint64_t value = 0;
    if (!machine.PeekMsr(msr, value)) return 0;
    return static_cast<int>(value >> 9 & 0x7F);
}
double VidVolts(int vid) { return 1.55 - 0.0125 * vid; }

// Around the VID voltage v: codes 0x40-0x50 lower it by 4.33 mV a code,
// firstUp-0x3F raise it by 1 mV and about 0.98 mV a code more; 0x00 is v.
ChannelLaw VidLaw(double v, int firstUp)
{
    return {{{0x40, 0x50, v, -0.00433}, {firstUp, 0x3F, v + 0.001, 0.000984}}, v};
}

// Around w (QB5106 and QB5124): codes 0x50-0x41 from w - 45 mV up in 2.8 mV
// steps to w - 3 mV, codes 0x00-0x3F from w up by 0.5 mV a code.
ChannelLaw NearVidLaw(double w)
{
    return {{{0x41, 0x50, w - 0.003, -0.0028}, {0x00, 0x3F, w, 0.0005}}, w};
}

// Codes 0xD0-0xC1 from first up in 20 mV steps, 0x80 at nominal (its
// power-on output), 0x81-0xBF from above up in 10 mV steps.
ChannelLaw StepLaw(double first, double nominal, double above)
{
    return {{{0xC1, 0xD0, first + 0.300, -0.020}, {0x80, 0x80, nominal, 0.0}, {0x81, 0xBF, above, 0.010}}, nominal};
}

// QB5133 around w: codes 0xD0-0xC1 from w - 300 mV up by 18.7 mV a code,
// 0x80 1.378 V, 0x81-0xBF from w + 10 mV up by 9.8 mV a code.
ChannelLaw Qb5133Law(double w)
{
    return {{{0xC1, 0xD0, w - 0.020, -0.28 / 15}, {0x80, 0x80, 1.378, 0.0}, {0x81, 0xBF, w + 0.010, 0.61 / 62}}, 1.378};
}

// The model-5122 boards but QB5122_2, by the version their text names, on
// device 0x20 register 2.
ChannelLaw Qb5122Law(const std::string& version, const Machine& machine)
{
    const int vid = CpuVid(machine, 0xC0010071);
    if (version.find("5.") != std::string::npos) {
        // Version 5 by the processor's group: VID 12-14 from 0.870 V (0x80
        // 1.193 V), VID 24 from 0.748 V (0x80 1.068 V), others from 0.813 V
        // (0x80 1.133 V).
        if (vid >= 12 && vid <= 14) return StepLaw(0.870, 1.193, 1.203);
        if (vid == 24) return StepLaw(0.748, 1.068, 1.078);
        return StepLaw(0.813, 1.133, 1.143);
    }
    if (version.find("3.") != std::string::npos) {
        // Version 3 around b, 1.376 V less 12.5 mV a step of the VID of
        // P-state 0: codes 0xD0-0xC3 from b - 352 mV up in 22 mV steps,
        // 0x4F-0x41 from b - 44 mV up by about 2.9 mV a code, 0x00-0x3F from
        // 1.226 V up by 0.54 mV a code, 0x84-0xBF from b + 44 mV up in 11 mV
        // steps.
        const double b = 1.376 - 0.0125 * CpuVid(machine, 0xC0010064);
        return {{{0xC3, 0xD0, b - 0.066, -0.022}, {0x41, 0x4F, b - 0.003, -0.041 / 14}, {0x00, 0x3F, 1.226, 0.00054},
                 {0x84, 0xBF, b + 0.044, 0.011}},
                1.226};
    }
    // The others around the VID voltage v: codes 0x50-0x40 from v - 72 mV up
    // in 4.5 mV steps, 0x02-0x3F from v + 1 mV up by about 0.98 mV a code.
    const double v = VidVolts(vid);
    return {{{0x40, 0x50, v, -0.0045}, {0x02, 0x3F, v + 0.001, 0.06 / 61}}, v};
}

// QB5120_1 on device 0x60 register 2, around v0, 20 mV over the voltage of
// the VID of P-state 0: codes 0xD0-0xC3 from v0 - 320 mV up in 20 mV steps,
// 80-65 from v0 - 40 mV up by about 2.5 mV a code, 0 at v0, 2-63 from
// v0 + 1 mV up by 0.5 mV a code, 132-191 from v0 + 40 mV up in 10 mV steps.
ChannelLaw Qb5120_1Law(const Machine& machine)
{
    const double v0 = VidVolts(CpuVid(machine, 0xC0010064)) + 0.020;
    return {{{0xC3, 0xD0, v0 - 0.060, -0.020}, {65, 80, v0 - 0.003, -0.037 / 15}, {0, 0, v0, 0.0},
             {1, 63, v0 + 0.0005, 0.0005}, {132, 191, v0 + 0.040, 0.010}},
            v0};
}

// The boards whose core rail does not follow the processor.
const std::map<std::string, Sb7xxCoreRail>& Sb7xxFixedCoreRails()
{
    static const std::map<std::string, Sb7xxCoreRail> rails = {
        // QB5138 and QB5138_1 (their processor group of 1.048 V): device 0x20
        // register 2.
        {"QB5138", {0x20, 2, SteadyLaw(StepLaw(0.748, 1.068, 1.078))}},
        {"QB5138_1", {0x20, 2, SteadyLaw(StepLaw(0.748, 1.068, 1.078))}},
        // QB5105 around the VID, device 0x60 register 2: codes 0xD0-0xC3 from
        // 1.059 V up in 12 mV steps, 0x50-0x41 from 1.227 V up by 1.5 mV a
        // code, 0x00 1.250 V, 0x06-0x3F from 1.252 V up by 0.3 mV a code,
        // 0x84-0xBF from 1.275 V up in 6 mV steps.
        {"QB5105", {0x60, 2, SteadyLaw({{{0xC3, 0xD0, 1.215, -0.012}, {0x41, 0x50, 1.2495, -0.0015},
                                         {0x00, 0x00, 1.250, 0.0}, {0x06, 0x3F, 1.252, 0.017 / 57},
                                         {0x84, 0xBF, 1.275, 0.006}},
                                        1.250})}},
        // QB5107 (a VID-24 processor): device 0x60 register 1, from 0.930 V,
        // 0x80 1.250 V.
        {"QB5107", {0x60, 1, SteadyLaw(StepLaw(0.930, 1.250, 1.260))}},
        // QB5122_2: device 0x60 register 2, codes 0xD0-0xC3 from 0.988 V up
        // in 22 mV steps, 0x50-0x41 from 1.296 V up in 2.75 mV steps, 0x00
        // 1.340 V, 0x02-0x3F up by 0.55 mV a code, 0x84-0xBF from 1.384 V
        // up to 2.030 V.
        {"QB5122_2", {0x60, 2, SteadyLaw({{{0xC3, 0xD0, 1.274, -0.022}, {0x41, 0x50, 1.33725, -0.00275},
                                           {0x00, 0x00, 1.340, 0.0}, {0x01, 0x3F, 1.34055, 0.00055},
                                           {0x84, 0xBF, 1.384, 0.646 / 59}},
                                          1.340})}},
        // QB5101 (a VID-24 processor): device 0x60 register 2, codes 0x50-0x41
        // from 1.235 V up by 2.5 mV a code, 0x00 1.277 V, 0x03-0x3F from
        // 1.280 V up by 0.5 mV a code, 0x84 1.320 V, 0x85-0xA2 from 1.331 V up
        // in runs of five 10 mV steps 51 mV apart, 0xA3-0xBF from 1.637 V up
        // in 10 mV steps.
        {"QB5101", {0x60, 2, SteadyLaw({{{0x41, 0x50, 1.2725, -0.0025}, {0x00, 0x00, 1.277, 0.0},
                                         {0x03, 0x0C, 1.280, 0.0005}, {0x0D, 0x3F, 1.285, 0.0005},
                                         {0x84, 0x84, 1.320, 0.0}, {0x85, 0xA2, 1.331, 0.0102},
                                         {0xA3, 0xBF, 1.637, 0.010}},
                                        1.277})}},
    };
    return rails;
}

// The core rail of a board of the family as built: the board the version
// text makes of the model (a model-5124 text with "1." is a QB5124_1, a
// model-5122 text with "2." a QB5122_2), its board version and the processor
// it carries. None where the board's table of the device is not known.
std::optional<Sb7xxCoreRail> FindSb7xxCoreRail(std::string board, const std::string& version, const Machine& machine)
{
    const auto names = [&version](const char* part) { return version.find(part) != std::string::npos; };
    if (board == "QB5124" && names("1.")) board = "QB5124_1";
    if (board == "QB5122" && names("2.")) board = "QB5122_2";
    if (const auto fixed = Sb7xxFixedCoreRails().find(board); fixed != Sb7xxFixedCoreRails().end())
        return fixed->second;

    // The rail is read through chips the machine owns: it never outlives it.
    const Machine* cpu = &machine;
    // The VID voltage v of the processor's present state; QB5106, QB5124 and
    // QB5133 count a v of 1.350 V as raised.
    const auto v = [cpu] { return VidVolts(CpuVid(*cpu, 0xC0010071)); };
    const auto w = [v](double raised) { return std::abs(v() - 1.35) < 1e-9 ? raised : v(); };
    // The RS780/880G boards around the VID: device 0x20 register 2.
    if (board == "QB5130" || board == "QB5131" || board == "QB5137" || board == "QB5130_3" || board == "QB5130_4")
        return Sb7xxCoreRail{0x20, 2, [v] { return VidLaw(v(), 0x01); }};
    // The RD890 boards around the VID: device 0x20 register 1.
    if (board == "QB5129" || board == "QB5129_3") return Sb7xxCoreRail{0x20, 1, [v] { return VidLaw(v(), 0x02); }};
    // QB5133: register 1 on its version 1 (a "1." text), register 2 on the others.
    if (board == "QB5133")
        return Sb7xxCoreRail{0x20, static_cast<std::uint8_t>(names("1.") ? 1 : 2), [w] { return Qb5133Law(w(1.378)); }};
    if (board == "QB5106") return Sb7xxCoreRail{0x60, 1, [w] { return NearVidLaw(w(1.38)); }};
    // QB5124 on device 0x20 on its versions 10 and 19 (a "4." or "5." text;
    // this machine's "2." straps make version 5), on 0x60 on the others.
    if (board == "QB5124")
        return Sb7xxCoreRail{static_cast<std::uint8_t>(names("4.") || names("5.") ? 0x20 : 0x60), 2,
                             [w] { return NearVidLaw(w(1.38)); }};
    if (board == "QB5124_1") {
        // Device 0x60 register 2. Board version 1 ("Kelda-3C" in the product
        // text): codes 80-65 from 1.236 V up in 2.75 mV steps, 0-63 from 1.280 V
        // up by 0.55 mV a code, 132-191 from 1.324 V up in 11 mV steps. Version
        // 0: codes 80-65 from 1.260 V up in 2.8 mV steps, 0-63 from 1.305 V up
        // by 0.5 mV a code.
        const std::string product = machine.Property(SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Product"));
        const ChannelLaw law =
            product.find("Kelda-3C") != std::string::npos
                ? ChannelLaw{{{65, 80, 1.27725, -0.00275}, {0, 63, 1.280, 0.00055}, {132, 191, 1.324, 0.011}}, 1.280}
                : ChannelLaw{{{65, 80, 1.302, -0.0028}, {0, 63, 1.305, 0.0005}}, 1.305};
        return Sb7xxCoreRail{0x60, 2, SteadyLaw(law)};
    }
    if (board == "QB5122") return Sb7xxCoreRail{0x20, 2, [version, cpu] { return Qb5122Law(version, *cpu); }};
    if (board == "QB5120_1") return Sb7xxCoreRail{0x60, 2, [cpu] { return Qb5120_1Law(*cpu); }};
    return std::nullopt;
}

// BIOS defaults: base clock 200 MHz (setting 224 holds MHz - 190), the
// voltage settings at their nominal code 0.
CmosImage Sb7xxInitialCmos()
{
    CmosImage image{};
    image[static_cast<std::size_t>(AmdBiosFields().at(224))] = 10;
    // DRAM timings in Auto (setting 241 clear), each timing at its auto code.
    constexpr int kAutoTimings[18] = {2, 15, 15, 15, 31, 7, 0, 7, 7, 7, 31, 7, 7, 7, 31, 15, 15, 15};
    for (int k = 0; k < 18; ++k)
        image[static_cast<std::size_t>(AmdBiosFields().at(242 + k))] = static_cast<std::uint8_t>(kAutoTimings[k]);
    // The switch off (278 and 289-291 clear), 287 and 288 at their defaults.
    image[static_cast<std::size_t>(AmdBiosFields().at(287))] = 2;
    image[static_cast<std::size_t>(AmdBiosFields().at(288))] = 1;
    SealStandardChecksum(image);
    StoreChecksum(image, 0x3E, CmosSum(image, 0x40, 0xFF));
    return image;
}

// A table of whole-byte settings under the upper checksum at 0x3E.
void MapSb7xxSetupTable(Machine& machine, std::uint8_t tag, const std::map<int, int>& fields)
{
    SetupItemTable table;
    table.tag = tag;
    table.checksumIndex = 0x3E;
    for (const auto& [setting, cmosIndex] : fields) table.items[setting] = SetupItemWord(8, cmosIndex, 0);
    MapBiosImage(machine, BuildSetupItemTable(table), 0xF4000);
}

void MapSb7xxProfiles(Machine& machine, const AmdBoardRow& row)
{
    const std::string boardClass = row.boardClass;
    FlashWindow window = BlankFlashWindow();
    PlaceInWindow(window, 0, ProfileWindowMarker());
    const char* names[2] = {"Daily", "Bench"};
    for (int k = 0; k < 2; ++k) {
        BiosProfileRecord record;
        record.name = names[k];
        record.date = "2009/06/20";
        record.time = "12:00:00";
        record.version = BoardBiosVersion(boardClass);
        record.remark = "stored by the BIOS";
        record.cmos = Sb7xxInitialCmos();
        record.cmos[static_cast<std::size_t>(AmdBiosFields().at(231))] =
            static_cast<std::uint8_t>(0x81 + k);  // a higher CPU NB voltage
        record.cmos[static_cast<std::size_t>(AmdBiosFields().at(235))] = static_cast<std::uint8_t>(row.profileDramSetting);
        SealStandardChecksum(record.cmos);
        StoreChecksum(record.cmos, 0x3E, CmosSum(record.cmos, 0x40, 0xFF));
        PlaceInWindow(window, 0x100 + static_cast<std::size_t>(k) * 0x200, BuildProfileRecord(record));
    }
    MapFlashWindow(machine, kProfileWindows[0], std::move(window));
}

F71889Setup Sb7xxSuperIoSetup(const AmdBoardRow& row)
{
    F71889Setup setup;
    setup.straps = row.straps;
    // 8 mV a step: Vcore 1.2 V, 3.3 V halved, the 5 V and 12 V inputs behind
    // the boards' dividers, 40 and 35 degrees.
    setup.monitor = {{0x21, 150}, {0x22, 150}, {0x23, 136}, {0x25, 108}, {0x26, 136}, {0x27, 206}, {0x72, 40},
                     {0x76, 35}};
    for (const auto& [reg, value] : row.monitor) setup.monitor[reg] = value;
    setup.voltageLevels = {200, 200, 200};
    return setup;
}

}  // namespace

const std::map<int, int>& AmdBiosFields()
{
    static const std::map<int, int> fields = [] {
        // Every setting the program writes with its checksum lies in a byte
        // that every AMD board's mask counts whole: the base clock, the
        // voltages, the DRAM timings (241 the Auto/Manual switch, 242-259 the
        // timings, a byte each from 0x41 on), the one-button over-clocking
        // switch (278) and the settings its page writes with it (287-290).
        std::map<int, int> places = {{224, 0x40}, {231, 0x62}, {232, 0x63}, {233, 0x64}, {234, 0x65},
                                     {235, 0x66}, {236, 0x67}, {237, 0x68}, {238, 0x61}};
        for (int setting = 241; setting <= 259; ++setting) places[setting] = 0x41 + (setting - 241);
        places[278] = 0x70;
        for (int setting = 287; setting <= 290; ++setting) places[setting] = 0x71 + (setting - 287);
        // 291, which the switch page writes without its checksum, where no
        // AMD board's checksum counts.
        places[291] = kAmdUncounted;
        return places;
    }();
    return fields;
}

const std::map<int, int>& Amd7sBiosFields()
{
    static const std::map<int, int> fields = {{152, AmdBiosFields().at(224)},
                                              {206, AmdBiosFields().at(278)},
                                              {221, AmdBiosFields().at(291)}};
    return fields;
}

void MapAmd7sSetupTable(Machine& machine) { MapSb7xxSetupTable(machine, kSetupLayoutP, Amd7sBiosFields()); }

void WireAmdCoreRail(Machine& machine, const std::string& boardClass, const std::string& versionText,
                     AmdSb7xxMachine& built)
{
    const std::optional<Sb7xxCoreRail> rail = FindSb7xxCoreRail(boardClass, versionText, machine);
    if (!rail) return;
    const auto device = built.devices.find(rail->device);
    if (device == built.devices.end()) return;
    const MonitorInput core{CodeRegisterRail(device->second, rail->reg, rail->law), 1.0, kCoreDroopVolts};
    built.superIo->WireInput(0x21, core);
    // The RD890 boards' power monitor (SMBus 0xB4) reads the same rail as its
    // CPU voltage (register 2, 8 mV a count).
    if (const auto meter = built.devices.find(0xB4); meter != built.devices.end())
        MeasureRail(*meter->second, 0x02, core, 0.008);
}

std::uint64_t AmdPstate(int fid, int did, int vid, int nbVid)
{
    return static_cast<std::uint64_t>(fid & 0x3F) | static_cast<std::uint64_t>(did & 7) << 6 |
           static_cast<std::uint64_t>(vid & 0x7F) << 9 | static_cast<std::uint64_t>(nbVid & 0x7F) << 25;
}

bool BuildAmdSb7xxMachine(Machine& machine, const std::string& boardClass, const std::string& versionText,
                          AmdSb7xxMachine* parts)
{
    const AmdBoardRow* row = FindBoardRow(Sb7xxRows(), boardClass);
    if (!row) return false;
    BuildAmdBoardMachine(machine, *row, versionText, parts);
    return true;
}

void BuildAmdBoardMachine(Machine& machine, const AmdBoardRow& boardRow, const std::string& versionText,
                          AmdSb7xxMachine* parts)
{
    const AmdBoardRow* row = &boardRow;
    const std::string boardClass = row->boardClass;
    AmdSb7xxMachine built;

    BoardIdentity identity = TypicalBoardIdentity(row->chipset, row->product ? row->product : boardClass,
                                                  versionText.empty() ? row->version : versionText);
    identity.biosVersion = row->biosVersion;
    FillBoardIdentity(machine, identity);
    SetDriverRegistry(machine, identity);
    AttachAtiSmbusHost(machine);

    if (row->ics477) {
        // N = 200 in registers 17/16, M = 1.
        std::vector<std::uint8_t> clock(34, 0);
        clock[16] = 0x01;
        clock[17] = 50;
        built.clock = AttachClockChip(machine, clock);
    } else {
        // N = 400 (twice the MHz) in register 15 and bits 4-6 of register 17.
        std::vector<std::uint8_t> clock(32, 0);
        clock[15] = 0x90;
        clock[17] = 0x10;
        built.clock = AttachClockChip(machine, clock);
    }

    // The processor at its own ratio (FID = 2 x ratio - 16, DID 0), core VID
    // 24 (1.250 V), north-bridge VID 32 (1.150 V); the time-stamp counter
    // (MSR 0x10) counts at its core clock on the machine's clock.
    const std::uint64_t pstate = AmdPstate(AmdFid(identity.cpu), 0, 24, 32);
    machine.SetMsr(0xC0010064, pstate | 0x8000000000000000ull, false);
    machine.SetMsr(0xC0010070, pstate);
    machine.SetMsr(0xC0010071, pstate, false);
    machine.SetMsr(0x10, 0, false);
    const auto tscMHz = static_cast<std::uint64_t>(identity.cpu.ratio * identity.cpu.baseClockMHz);
    machine.OnMsrRead(0x10, [tscMHz](std::uint64_t) { return platform::NowMicros() * tscMHz; });

    auto d18f0 = std::make_shared<PciFunction>(0x1022, 0x1200, 0x060000, 0x00);
    d18f0->SetDword(0x88, 0x00000B00);  // HT link frequency code 0x0B
    machine.AddPciFunction(0, 0x18, 0, d18f0);
    auto d18f3 = std::make_shared<PciFunction>(0x1022, 0x1203, 0x060000, 0x00);
    d18f3->SetDword(0xA0, 0x2F010000u | row->psiLow);
    machine.AddPciFunction(0, 0x18, 3, d18f3);
    built.d18f0 = d18f0.get();
    built.d18f3 = d18f3.get();

    SmbusBus& bus = machine.Smbus();
    for (const Device& device : row->devices) {
        auto file = std::make_shared<RegisterFileDevice>();
        for (const auto& [reg, value] : device.registers) file->Reg(reg) = value;
        built.devices[device.address] = file;
        bus.Attach(device.address, file);
    }
    if (row->fanController) {
        // Fans at 1000 and 1500 rpm.
        built.fanController = AttachFanController(bus);
        built.fanController->Load({0x05, 0xDC, 0x03, 0xE8}, 0x16);
    }

    built.superIo = AttachF71889(machine, Sb7xxSuperIoSetup(*row));
    WireAmdCoreRail(machine, boardClass, versionText.empty() ? row->version : versionText, built);
    built.superIo->SetFanCount(0, 1500);
    built.superIo->SetFanCount(1, 1000);
    built.superIo->SetFanCount(2, 0x0FFF);

    AttachSpdEeprom(machine, 0xA0, BuildDdr3Spd({}));
    AttachSpdEeprom(machine, 0xA4, BuildDdr3Spd({}));

    MapSb7xxSetupTable(machine, kSetupLayoutAmd, AmdBiosFields());
    built.cmos = AttachCmos(machine, Sb7xxInitialCmos());
    InstallBoardBios(machine, boardClass);
    if (row->flashProfiles) MapSb7xxProfiles(machine, *row);

    if (parts) *parts = std::move(built);
}

void BuildQB5107Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdSb7xxMachine(machine, "QB5107", versionText);
}

void BuildQB5120_1Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdSb7xxMachine(machine, "QB5120_1", versionText);
}

void BuildQB5124_1Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdSb7xxMachine(machine, "QB5124_1", versionText);
}

void BuildQB5130_3Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdSb7xxMachine(machine, "QB5130_3", versionText);
}

void BuildQB5130_4Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdSb7xxMachine(machine, "QB5130_4", versionText);
}

void BuildQB5137Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdSb7xxMachine(machine, "QB5137", versionText);
    MapAmd7sSetupTable(machine);
}

void BuildQB5138_1Machine(Machine& machine, const std::string& versionText)
{
    BuildAmdSb7xxMachine(machine, "QB5138_1", versionText);
}

}  // namespace sim
