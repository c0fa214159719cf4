/*
 * Builds the hardware identity a simulated board presents: CPUID leaves from a CpuIdentity, a
 * chipset-chosen list of PCI functions drawn from static host-bridge and south-bridge tables, and
 * management-service and driver-registry properties from a BoardIdentity. TypicalBoardIdentity
 * picks a processor and display for each chipset. FillBoardIdentity writes the properties, the
 * CPUID leaves and the PCI functions into the Machine, then programs I/O bases into south-bridge
 * functions, so those functions must exist by then. SetDriverRegistry is a separate step that
 * FillBoardIdentity does not call.
 */
#include "sim/identity/BoardIdentity.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/registry/Registry.h"
#include "sim/identity/SimIdentity.h"

namespace sim {

// ---------------------------------------------------------------- processors

namespace cpus {
// signature, brand, leaf 0x80000006 ECX, leaf 0x80000008 ECX, AMD, ratio, base clock
CpuIdentity CoreI5_750() { return {0x000106E5, "Intel(R) Core(TM) i5 CPU         750  @ 2.67GHz", 0x01006040, 0, false, 20, 133}; }
// Ratio times base clock reproduces the branded speed: 22 × 133 = 2926 MHz, shown as 2.93GHz.
CpuIdentity CoreI7_870() { return {0x000106E5, "Intel(R) Core(TM) i7 CPU         870  @ 2.93GHz", 0x01006040, 0, false, 22, 133}; }
CpuIdentity CoreI3_530() { return {0x00020652, "Intel(R) Core(TM) i3 CPU         530  @ 2.93GHz", 0x01006040, 0, false, 22, 133}; }
CpuIdentity CoreI7_920() { return {0x000106A5, "Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz", 0x01006040, 0, false, 20, 133}; }
CpuIdentity Core2DuoE8400() { return {0x0001067A, "Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz", 0x18008040, 0, false, 9, 333}; }
// Ratio is a double so half multipliers fit: 8.5 × 333 = 2830.5 MHz, the brand's 2.83GHz.
CpuIdentity Core2QuadQ9550() { return {0x0001067A, "Intel(R) Core(TM)2 Quad  CPU   Q9550  @ 2.83GHz", 0x18008040, 0, false, 8.5, 333}; }
CpuIdentity PentiumE5200() { return {0x00010676, "Pentium(R) Dual-Core  CPU      E5200  @ 2.50GHz", 0x08008040, 0, false, 12.5, 200}; }
// The AMD entries set the vendor flag and a non-zero address ECX whose low byte is cores minus
// one, so 0x03 for this four-core part.
CpuIdentity PhenomIIX4_955() { return {0x00100F42, "AMD Phenom(tm) II X4 955 Processor", 0x02006140, 0x03, true, 16, 200}; }
CpuIdentity AthlonIIX2_250() { return {0x00100F62, "AMD Athlon(tm) II X2 250 Processor", 0x04008140, 0x01, true, 15, 200}; }
CpuIdentity PhenomIIX6_1090T() { return {0x00100FA0, "AMD Phenom(tm) II X6 1090T Processor", 0x02006140, 0x05, true, 16, 200}; }
// The trailing spaces are part of the brand; SetCpuIdentity copies the string as it is, so the
// padding reaches the brand leaves.
CpuIdentity FX8150() { return {0x00600F12, "AMD FX(tm)-8150 Eight-Core Processor           ", 0x08008140, 0x07, true, 18, 200}; }
}  // namespace cpus

namespace {

// Four characters of a text as one register, first character in the low byte.
std::uint32_t Chars(const char* text)
{
    std::uint32_t value = 0;
    // memcpy copies exactly four bytes with no terminator check, so callers must point inside the
    // 12-character vendor string or the 48-byte brand buffer; the register's byte order is the
    // host's.
    std::memcpy(&value, text, 4);
    return value;
}

}  // namespace

// Doubles the ratio and subtracts 16, inverting the header's formula: ratio 16 gives FID 16, ratio
// 15 gives 14. The cast truncates, so a ratio off the half-step grid rounds down.
int AmdFid(const CpuIdentity& cpu) { return static_cast<int>(cpu.ratio * 2) - 16; }

void SetCpuIdentity(Machine& machine, const CpuIdentity& cpu)
{
    const char* vendor = cpu.amd ? "AuthenticAMD" : "GenuineIntel";
    // EAX of leaf 0 is the highest standard leaf. CPUID spells the vendor across EBX, EDX, ECX,
    // which is why offsets 0, 8 and 4 fill the EBX, ECX and EDX slots.
    machine.SetCpuid(0x00000000, {0x0000000B, Chars(vendor), Chars(vendor + 8), Chars(vendor + 4)});
    // Only the signature comes from the profile; EBX and the feature words are fixed per vendor
    // and do not vary with the model.
    machine.SetCpuid(0x00000001, {cpu.signature, 0x00100800, cpu.amd ? 0x00802009u : 0x0098E3FDu,
                                  cpu.amd ? 0x178BFBFFu : 0xBFEBFBFFu});
    // EAX names 0x80000008 as the highest extended leaf, the last one set below; AMD repeats the
    // vendor string here while Intel leaves the other registers zero.
    machine.SetCpuid(0x80000000, {0x80000008, cpu.amd ? Chars(vendor) : 0, cpu.amd ? Chars(vendor + 8) : 0,
                                  cpu.amd ? Chars(vendor + 4) : 0});
    // Zero-initialized, so a brand shorter than 48 characters is NUL-padded, and the min below
    // cuts a longer one at 48.
    std::array<char, 48> brand{};
    std::memcpy(brand.data(), cpu.brand.data(), std::min(cpu.brand.size(), brand.size()));
    // Each leaf from 0x80000002 to 0x80000004 carries 16 bytes: leaf offset 1 reads brand bytes 16
    // to 31.
    for (std::uint32_t leaf = 0; leaf < 3; ++leaf) {
        const char* part = brand.data() + leaf * 16;
        machine.SetCpuid(0x80000002 + leaf, {Chars(part), Chars(part + 4), Chars(part + 8), Chars(part + 12)});
    }
    // Only ECX is taken from the profile in these two leaves; EBX and EDX read zero.
    machine.SetCpuid(0x80000006, {0, 0, cpu.cacheEcx, 0});
    machine.SetCpuid(0x80000008, {0x00003030, 0, cpu.addressEcx, 0});
}

// ---------------------------------------------------------------- PCI functions

namespace {

// TypicalPciFunctions tests graphics.vendor to choose between this integrated function and a
// discrete card on bus 1.
struct NorthBridge {
    Chipset chipset;
    PciFunctionInfo host;
    PciFunctionInfo graphics;  // vendor 0: none (an add-in card then)
};

// Host bridges and integrated graphics by chipset.
const NorthBridge kNorthBridges[] = {
    {Chipset::IntelP55, {0, 0, 0, 0x8086, 0xD131, 0x060000, 0x11}, {}},
    {Chipset::IntelH55, {0, 0, 0, 0x8086, 0x0040, 0x060000, 0x12}, {0, 2, 0, 0x8086, 0x0042, 0x030000, 0x12}},
    {Chipset::IntelH57, {0, 0, 0, 0x8086, 0x0040, 0x060000, 0x12}, {0, 2, 0, 0x8086, 0x0042, 0x030000, 0x12}},
    {Chipset::IntelQ57, {0, 0, 0, 0x8086, 0x0040, 0x060000, 0x12}, {0, 2, 0, 0x8086, 0x0042, 0x030000, 0x12}},
    {Chipset::IntelX58, {0, 0, 0, 0x8086, 0x3405, 0x060000, 0x13}, {}},
    {Chipset::IntelP45, {0, 0, 0, 0x8086, 0x2E20, 0x060000, 0x02}, {}},
    {Chipset::IntelP43, {0, 0, 0, 0x8086, 0x2E20, 0x060000, 0x03}, {}},
    {Chipset::IntelG41, {0, 0, 0, 0x8086, 0x2E30, 0x060000, 0x03}, {0, 2, 0, 0x8086, 0x2E32, 0x030000, 0x03}},
    {Chipset::Amd770, {0, 0, 0, 0x1002, 0x5957, 0x060000, 0x00}, {}},
    {Chipset::Amd780G, {0, 0, 0, 0x1022, 0x9600, 0x060000, 0x00}, {1, 5, 0, 0x1002, 0x9610, 0x030000, 0x00}},
    {Chipset::Amd785G, {0, 0, 0, 0x1022, 0x9601, 0x060000, 0x00}, {1, 5, 0, 0x1002, 0x9710, 0x030000, 0x00}},
    {Chipset::Amd870, {0, 0, 0, 0x1002, 0x5A14, 0x060000, 0x02}, {}},
    {Chipset::Amd880G, {0, 0, 0, 0x1022, 0x9601, 0x060000, 0x00}, {1, 5, 0, 0x1002, 0x9715, 0x030000, 0x00}},
    {Chipset::Amd890GX, {0, 0, 0, 0x1022, 0x9601, 0x060000, 0x00}, {1, 5, 0, 0x1002, 0x9715, 0x030000, 0x00}},
    {Chipset::Amd890FX, {0, 0, 0, 0x1002, 0x5A11, 0x060000, 0x02}, {}},
    {Chipset::NvidiaMcp61, {0, 0, 0, 0x10DE, 0x03EA, 0x060000, 0xA1}, {0, 0x0D, 0, 0x10DE, 0x03D0, 0x030000, 0xA2}},
    {Chipset::NvidiaMcp68, {0, 0, 0, 0x10DE, 0x0754, 0x060000, 0xA2}, {0, 0x0D, 0, 0x10DE, 0x053E, 0x030000, 0xA2}},
    {Chipset::NvidiaMcp72, {0, 0, 0, 0x10DE, 0x0754, 0x060000, 0xA2}, {0, 0x0D, 0, 0x10DE, 0x0849, 0x030000, 0xA2}},
};

// South bridges: the functions on bus 0 they bring.
const PciFunctionInfo kIntelPch5[] = {
    {0, 0x1A, 0, 0x8086, 0x3B3C, 0x0C0320, 0x05}, {0, 0x1B, 0, 0x8086, 0x3B56, 0x040300, 0x05},
    {0, 0x1C, 0, 0x8086, 0x3B42, 0x060400, 0x05}, {0, 0x1D, 0, 0x8086, 0x3B34, 0x0C0320, 0x05},
    {0, 0x1E, 0, 0x8086, 0x244E, 0x060401, 0xA5}, {0, 0x1F, 2, 0x8086, 0x3B20, 0x01018F, 0x05},
    {0, 0x1F, 3, 0x8086, 0x3B30, 0x0C0500, 0x05},
};
// Each south-bridge array is appended whole by AppendFunctions, in PciFunctionInfo field order:
// bus, device, function, vendor, device id, class code, revision.
const PciFunctionInfo kIntelIch10[] = {
    {0, 0x1A, 0, 0x8086, 0x3A37, 0x0C0300, 0x00}, {0, 0x1A, 7, 0x8086, 0x3A3C, 0x0C0320, 0x00},
    {0, 0x1B, 0, 0x8086, 0x3A3E, 0x040300, 0x00}, {0, 0x1C, 0, 0x8086, 0x3A40, 0x060400, 0x00},
    {0, 0x1D, 0, 0x8086, 0x3A34, 0x0C0300, 0x00}, {0, 0x1D, 7, 0x8086, 0x3A3A, 0x0C0320, 0x00},
    {0, 0x1E, 0, 0x8086, 0x244E, 0x060401, 0x90}, {0, 0x1F, 2, 0x8086, 0x3A20, 0x01018F, 0x00},
    {0, 0x1F, 3, 0x8086, 0x3A30, 0x0C0500, 0x00},
};
// Used only for G41; unlike the ICH10 list it has a function at 0:1F.1.
const PciFunctionInfo kIntelIch7[] = {
    {0, 0x1B, 0, 0x8086, 0x27D8, 0x040300, 0x01}, {0, 0x1C, 0, 0x8086, 0x27D0, 0x060400, 0x01},
    {0, 0x1D, 0, 0x8086, 0x27C8, 0x0C0300, 0x01}, {0, 0x1D, 7, 0x8086, 0x27CC, 0x0C0320, 0x01},
    {0, 0x1E, 0, 0x8086, 0x244E, 0x060401, 0xE1}, {0, 0x1F, 1, 0x8086, 0x27DF, 0x01018A, 0x01},
    {0, 0x1F, 2, 0x8086, 0x27C0, 0x01018F, 0x01}, {0, 0x1F, 3, 0x8086, 0x27DA, 0x0C0500, 0x01},
};
// Holds the LPC bridge at 0:14.3 itself, which is why LpcBridge returns nothing for AMD chipsets;
// 0:14.0 is the function FillBoardIdentity gives its SMBus base.
const PciFunctionInfo kAmdSb7xx[] = {
    {0, 0x11, 0, 0x1002, 0x4390, 0x01018F, 0x00}, {0, 0x12, 0, 0x1002, 0x4397, 0x0C0310, 0x00},
    {0, 0x12, 2, 0x1002, 0x4396, 0x0C0320, 0x00}, {0, 0x14, 0, 0x1002, 0x4385, 0x0C0500, 0x3C},
    {0, 0x14, 1, 0x1002, 0x439C, 0x01018A, 0x00}, {0, 0x14, 2, 0x1002, 0x4383, 0x040300, 0x00},
    {0, 0x14, 3, 0x1002, 0x439D, 0x060100, 0x00}, {0, 0x14, 4, 0x1002, 0x4384, 0x060401, 0x00},
};
// Shared by all three Nvidia chipsets; their LPC bridge at 0:01.0 comes from LpcBridge instead.
const PciFunctionInfo kNvidiaMcp[] = {
    {0, 0x01, 1, 0x10DE, 0x03EB, 0x0C0500, 0xA2}, {0, 0x02, 0, 0x10DE, 0x03F1, 0x0C0310, 0xA3},
    {0, 0x02, 1, 0x10DE, 0x03F2, 0x0C0320, 0xA3}, {0, 0x04, 0, 0x10DE, 0x03F3, 0x060401, 0xA1},
    {0, 0x05, 0, 0x10DE, 0x03F0, 0x040300, 0xA2}, {0, 0x06, 0, 0x10DE, 0x03EC, 0x01018A, 0xA2},
};

// LPC bridge (function 0 of the south bridge's bridge device) by chipset.
PciFunctionInfo LpcBridge(Chipset chipset)
{
    // Every Intel and Nvidia chipset has an explicit case; P45 and P43 share one device id.
    switch (chipset) {
    case Chipset::IntelP55: return {0, 0x1F, 0, 0x8086, 0x3B02, 0x060100, 0x05};
    case Chipset::IntelH55: return {0, 0x1F, 0, 0x8086, 0x3B06, 0x060100, 0x05};
    case Chipset::IntelH57: return {0, 0x1F, 0, 0x8086, 0x3B08, 0x060100, 0x05};
    case Chipset::IntelQ57: return {0, 0x1F, 0, 0x8086, 0x3B0A, 0x060100, 0x05};
    case Chipset::IntelX58: return {0, 0x1F, 0, 0x8086, 0x3A16, 0x060100, 0x00};
    case Chipset::IntelP45:
    case Chipset::IntelP43: return {0, 0x1F, 0, 0x8086, 0x3A18, 0x060100, 0x00};
    case Chipset::IntelG41: return {0, 0x1F, 0, 0x8086, 0x27B8, 0x060100, 0x01};
    case Chipset::NvidiaMcp61: return {0, 0x01, 0, 0x10DE, 0x03E1, 0x060100, 0xA2};
    case Chipset::NvidiaMcp68: return {0, 0x01, 0, 0x10DE, 0x075C, 0x060100, 0xA2};
    case Chipset::NvidiaMcp72: return {0, 0x01, 0, 0x10DE, 0x075D, 0x060100, 0xA2};
    // A vendor of 0 makes TypicalPciFunctions skip the entry.
    default: return {};  // part of the AMD south bridge's own functions
    }
}

// These three tests rely on the Chipset enum order: Intel through IntelG41, PCH chipsets through
// IntelQ57, Nvidia from NvidiaMcp61 on. Inserting or reordering enumerators changes which tables a
// chipset gets.
bool IsIntel(Chipset chipset) { return chipset <= Chipset::IntelG41; }
bool IsNvidia(Chipset chipset) { return chipset >= Chipset::NvidiaMcp61; }
bool IsIntelPch(Chipset chipset) { return chipset <= Chipset::IntelQ57; }

const NorthBridge& NorthBridgeOf(Chipset chipset)
{
    // Linear search; every Chipset enumerator has a row.
    for (const NorthBridge& row : kNorthBridges)
        if (row.chipset == chipset) return row;
    // A value with no row falls back to the first row, the P55 host bridge.
    return kNorthBridges[0];
}

template <std::size_t N>
void AppendFunctions(std::vector<PciFunctionInfo>& to, const PciFunctionInfo (&from)[N])
{
    // Copies all N elements; taking the array by reference keeps N known instead of decaying to a
    // pointer.
    to.insert(to.end(), from, from + N);
}

}  // namespace

// Builds the list in a fixed order: host bridge, graphics, Intel PCH uncore, south-bridge
// functions, LPC bridge, network controller. X58, for example, yields 1 + 2 + 9 + 1 + 1 = 14
// functions.
std::vector<PciFunctionInfo> TypicalPciFunctions(Chipset chipset)
{
    const NorthBridge& north = NorthBridgeOf(chipset);
    std::vector<PciFunctionInfo> functions{north.host};
    if (north.graphics.vendor) {
        functions.push_back(north.graphics);
    } else {
        // An add-in graphics card behind the first root port, with its HDMI audio.
        functions.push_back({1, 0, 0, 0x1002, 0x68B8, 0x030000, 0x00});
        functions.push_back({1, 0, 1, 0x1002, 0xAA58, 0x040300, 0x00});
    }
    if (IsIntelPch(chipset)) {
        // The processor's uncore registers sit on the last bus.
        const std::uint16_t uncore = chipset == Chipset::IntelP55 ? 0x2C51 : 0x2C61;
        functions.push_back({0xFF, 0, 0, 0x8086, uncore, 0x060000, 0x04});
        AppendFunctions(functions, kIntelPch5);
    } else if (chipset == Chipset::IntelG41) {
        AppendFunctions(functions, kIntelIch7);
    } else if (IsIntel(chipset)) {
        // Reached only by X58, P45 and P43, since the PCH chipsets and G41 were taken above.
        AppendFunctions(functions, kIntelIch10);
    } else if (IsNvidia(chipset)) {
        AppendFunctions(functions, kNvidiaMcp);
    } else {
        // Every AMD chipset, whether its board pairs SB700, SB710 or SB850, gets the same SB7xx
        // list.
        AppendFunctions(functions, kAmdSb7xx);
    }
    // The if-initializer keeps lpc scoped to the test; AMD chipsets return vendor 0 and add
    // nothing here.
    if (const PciFunctionInfo lpc = LpcBridge(chipset); lpc.vendor) functions.push_back(lpc);
    // Every chipset gets the same network controller on bus 2.
    functions.push_back({2, 0, 0, 0x10EC, 0x8168, 0x020000, 0x03});  // Realtek gigabit Ethernet
    return functions;
}

void AddPciFunctions(Machine& machine, const std::vector<PciFunctionInfo>& functions)
{
    // Creates a fresh PciFunction per entry carrying only ids, class code and revision; bus,
    // device and function become its address in the machine.
    for (const PciFunctionInfo& f : functions)
        machine.AddPciFunction(f.bus, f.device, f.function,
                               std::make_shared<PciFunction>(f.vendor, f.deviceId, f.classCode, f.revision));
}

// ---------------------------------------------------------------- management properties

BoardIdentity TypicalBoardIdentity(Chipset chipset, const std::string& product, const std::string& version)
{
    // Starts from an add-in Radeon display and Realtek audio and network; the switch then sets the
    // processor and, for chipsets with integrated graphics, replaces the display name, driver
    // version and memory.
    BoardIdentity identity;
    identity.chipset = chipset;
    identity.product = product;
    identity.version = version;
    identity.soundDevices = {"Realtek High Definition Audio"};
    identity.networkAdapters = {"Realtek PCIe GBE Family Controller"};
    identity.videoName = "ATI Radeon HD 5700 Series";
    identity.videoDriverVersion = "8.723.0.0";
    // 1024 × 1048576 = 1073741824 bytes, within the 32-bit AdapterRAM field.
    identity.videoMemory = 1024u * 1048576u;
    identity.soundDriverVersion = "6.0.1.5980";
    identity.networkDriverVersion = "7.12.1230.2010";
    // The switch covers every enumerator and has no default; a value outside the enum would leave
    // cpu default-constructed, with zero signature and ratio.
    switch (chipset) {
    case Chipset::IntelP55: identity.cpu = cpus::CoreI5_750(); break;
    case Chipset::IntelH55:
    case Chipset::IntelH57:
    case Chipset::IntelQ57:
        identity.cpu = cpus::CoreI3_530();
        identity.videoName = "Intel(R) Graphics Media Accelerator HD";
        identity.videoDriverVersion = "8.15.10.2141";
        identity.videoMemory = 256u * 1048576u;
        break;
    case Chipset::IntelX58: identity.cpu = cpus::CoreI7_920(); break;
    case Chipset::IntelP45:
    case Chipset::IntelP43: identity.cpu = cpus::Core2DuoE8400(); break;
    case Chipset::IntelG41:
        // The boards run their front-side bus at 333 MHz, the E8400's.
        identity.cpu = cpus::Core2DuoE8400();
        identity.videoName = "Intel(R) G41 Express Chipset";
        identity.videoDriverVersion = "8.15.10.2104";
        identity.videoMemory = 256u * 1048576u;
        break;
    case Chipset::Amd770:
    // Chipsets without integrated graphics keep the add-in display defaults, matching the discrete
    // card TypicalPciFunctions adds for them.
    case Chipset::Amd870: identity.cpu = cpus::PhenomIIX4_955(); break;
    case Chipset::Amd890FX: identity.cpu = cpus::PhenomIIX6_1090T(); break;
    case Chipset::Amd780G:
    case Chipset::Amd785G:
    case Chipset::Amd880G:
    case Chipset::Amd890GX:
        identity.cpu = cpus::AthlonIIX2_250();
        // These chipsets keep the default display driver version; only name and memory change.
        identity.videoName = chipset == Chipset::Amd780G ? "ATI Radeon HD 3200 Graphics" : "ATI Radeon HD 4250";
        identity.videoMemory = 512u * 1048576u;
        break;
    case Chipset::NvidiaMcp61:
    case Chipset::NvidiaMcp68:
    case Chipset::NvidiaMcp72:
        identity.cpu = cpus::AthlonIIX2_250();
        // MCP61 and MCP68 are named; any other chipset reaching here, which is MCP72, takes the
        // last name.
        identity.videoName = chipset == Chipset::NvidiaMcp61   ? "NVIDIA GeForce 6150SE nForce 430"
                             : chipset == Chipset::NvidiaMcp68 ? "NVIDIA GeForce 7025 / NVIDIA nForce 630a"
                                                               : "NVIDIA GeForce 8200";
        identity.videoDriverVersion = "8.17.12.6099";
        identity.videoMemory = 256u * 1048576u;
        break;
    }
    return identity;
}

void SetWmiIdentity(Machine& machine, const BoardIdentity& identity)
{
    // Each property goes under the key SimWmiProvider::PropertyKey forms, so instance 0 has no
    // bracketed index. AdapterRAM is stored as decimal text and turned back into a 32-bit integer
    // when the class is enumerated.
    const auto set = [&machine](const char* className, int instance, const char* property, const std::string& value) {
        machine.SetProperty(SimWmiProvider::PropertyKey(className, instance, property), value);
    };
    set("Win32_BaseBoard", 0, "Product", identity.product);
    set("Win32_BaseBoard", 0, "Version", identity.version);
    set("Win32_BaseBoard", 0, "Manufacturer", identity.boardManufacturer);
    set("Win32_BIOS", 0, "Manufacturer", identity.biosManufacturer);
    set("Win32_BIOS", 0, "SMBIOSBIOSVersion", identity.biosVersion);
    set("Win32_BIOS", 0, "ReleaseDate", identity.biosReleaseDate);
    set("Win32_VideoController", 0, "Name", identity.videoName);
    set("Win32_VideoController", 0, "DriverVersion", identity.videoDriverVersion);
    set("Win32_VideoController", 0, "AdapterRAM", std::to_string(identity.videoMemory));
    // Each vector element becomes one instance, numbered by its position; an empty vector writes
    // no instance of that class.
    for (std::size_t i = 0; i < identity.soundDevices.size(); ++i)
        set("Win32_SoundDevice", static_cast<int>(i), "Name", identity.soundDevices[i]);
    for (std::size_t i = 0; i < identity.networkAdapters.size(); ++i)
        set("Win32_NetworkAdapter", static_cast<int>(i), "Name", identity.networkAdapters[i]);
}

// Each device gets a subkey under its class GUID, numbered by a four-digit index.
void SetDriverRegistry(Machine& machine, const BoardIdentity& identity)
{
    const auto add = [&machine](const char* classGuid, std::size_t index, const std::string& description,
                                const std::string& version) {
        char key[96];
        // %04zu pads the index to four digits, so index 0 gives 0000; with a 38-character GUID the
        // key is 78 characters, inside the 96-byte buffer.
        std::snprintf(key, sizeof key, "SYSTEM\\ControlSet001\\Control\\Class\\%s\\%04zu", classGuid, index);
        using platform::registry::PropertySource;
        using platform::registry::Root;
        machine.SetProperty(PropertySource::PropertyKey(Root::LocalMachine, key, "DriverDesc"), description);
        machine.SetProperty(PropertySource::PropertyKey(Root::LocalMachine, key, "DriverVersion"), version);
    };
    // An empty display name writes no display key; sound and network entries are numbered from
    // 0000 within their own class.
    if (!identity.videoName.empty())
        add("{4D36E968-E325-11CE-BFC1-08002BE10318}", 0, identity.videoName, identity.videoDriverVersion);
    for (std::size_t i = 0; i < identity.soundDevices.size(); ++i)
        add("{4D36E96C-E325-11CE-BFC1-08002BE10318}", i, identity.soundDevices[i], identity.soundDriverVersion);
    for (std::size_t i = 0; i < identity.networkAdapters.size(); ++i)
        add("{4D36E972-E325-11CE-BFC1-08002BE10318}", i, identity.networkAdapters[i], identity.networkDriverVersion);
    // The installer's record of the program, as on a machine where it is installed.
    machine.SetProperty(platform::registry::PropertySource::PropertyKey(platform::registry::Root::LocalMachine,
                                                                      "SOFTWARE\\Karvo\\Tunewright", "AppVersion"),
                        platform::registry::InstalledVersion());
}

void FillBoardIdentity(Machine& machine, const BoardIdentity& identity)
{
    // Order matters: AddPciFunctions must run before the FindPci lookups below, which set nothing
    // when the function is absent.
    SetWmiIdentity(machine, identity);
    SetCpuIdentity(machine, identity.cpu);
    AddPciFunctions(machine, TypicalPciFunctions(identity.chipset));
    // The bases the BIOS programs: in an Intel south bridge the SMBus host's
    // (0:1F.3 BAR4, 0x400) and the GPIO base in the LPC bridge (register 0x48:
    // 0x480 on the ICH7/ICH10 of the Core 2 chipsets, 0x500 on X58 and the
    // PCH); in an AMD SB7xx the SMBus host's (0:14.0 register 0x90, 0xB00).
    if (IsIntel(identity.chipset)) {
        // P45, P43 and G41 use 0x480; the other Intel chipsets, X58 and the PCH ones, use 0x500.
        const bool core2 = identity.chipset == Chipset::IntelP45 || identity.chipset == Chipset::IntelP43 ||
                           identity.chipset == Chipset::IntelG41;
        // FindPci's argument packs device and function as device << 3 | function, so 0x1F << 3 is
        // 0:1F.0 and 0x1F << 3 | 3 is 0:1F.3. Each base is stored with bit 0 set.
        if (PciFunction* lpc = machine.FindPci(0x1F << 3)) lpc->SetDword(0x48, (core2 ? 0x480u : 0x500u) | 1);
        if (PciFunction* smbus = machine.FindPci(0x1F << 3 | 3)) smbus->SetDword(0x20, 0x400 | 1);
    } else if (!IsNvidia(identity.chipset)) {
        // Nvidia chipsets get no base; every AMD chipset gets its SMBus base in 0:14.0 register
        // 0x90.
        if (PciFunction* smbus = machine.FindPci(0x14 << 3)) smbus->SetDword(0x90, 0xB00 | 1);
    }
}

}  // namespace sim
