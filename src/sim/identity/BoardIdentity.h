#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Machine.h"

// The identity of a typical board of each chipset for the machine profiles:
// what the management service says of the board, BIOS, display, sound and
// network adapters, the processor's CPUID leaves, and the board's PCI functions.
namespace sim {

// A processor as CPUID shows it.
struct CpuIdentity {
    std::uint32_t signature = 0;       // leaf 1 EAX
    std::string brand;                 // leaves 0x80000002-0x80000004 (at most 48 characters)
    std::uint32_t cacheEcx = 0;        // leaf 0x80000006 ECX (bits 31-16: L2 size in KB)
    std::uint32_t addressEcx = 0;      // leaf 0x80000008 ECX (bits 7-0: cores - 1 on AMD)
    bool amd = false;                  // vendor "AuthenticAMD", else "GenuineIntel"
    double ratio = 0;                  // the core multiplier it runs at without turbo
    int baseClockMHz = 0;              // the base clock (front-side bus, BCLK, HT reference) it runs at
};

// Processors of the boards' time, with their real CPUID values and clocks:
// ratio x base clock is the frequency the brand names (or the model's rated
// frequency where the brand names none).
namespace cpus {
CpuIdentity CoreI5_750();      // Lynnfield
CpuIdentity CoreI7_870();      // Lynnfield
CpuIdentity CoreI3_530();      // Clarkdale
CpuIdentity CoreI7_920();      // Bloomfield
CpuIdentity Core2DuoE8400();   // Wolfdale
CpuIdentity Core2QuadQ9550();  // Yorkfield
CpuIdentity PentiumE5200();    // Wolfdale
CpuIdentity PhenomIIX4_955();  // Deneb
CpuIdentity AthlonIIX2_250();  // Regor
CpuIdentity PhenomIIX6_1090T();  // Thuban
CpuIdentity FX8150();          // Zambezi
}  // namespace cpus

// The frequency id (FID) of an AMD family 10h processor at its own ratio with
// divisor id 0: ratio = (FID + 16) / 2.
int AmdFid(const CpuIdentity& cpu);

// Leaves 0, 1, 0x80000000 and 0x80000002-0x80000008 of the processor.
void SetCpuIdentity(Machine& machine, const CpuIdentity& cpu);

// The chipsets of the board families.
enum class Chipset {
    IntelP55,     // Lynnfield + P55
    IntelH55,     // Clarkdale with graphics + H55
    IntelH57,     // Clarkdale with graphics + H57
    IntelQ57,     // Clarkdale with graphics + Q57
    IntelX58,     // X58 + ICH10R
    IntelP45,     // P45 + ICH10
    IntelP43,     // P43 + ICH10
    IntelG41,     // G41 with graphics + ICH7
    Amd770,       // 770 + SB710
    Amd780G,      // RS780 with graphics + SB700
    Amd785G,      // RS880 with graphics + SB710
    Amd870,       // 870 + SB850
    Amd880G,      // RS880 with graphics + SB850
    Amd890GX,     // RS880 with graphics + SB850
    Amd890FX,     // RD890 + SB850
    NvidiaMcp61,  // GeForce 6100 / nForce 430
    NvidiaMcp68,  // GeForce 7025 / nForce 630a
    NvidiaMcp72,  // GeForce 8200 / nForce 720a
};

// One PCI function of a board (a plain configuration space).
struct PciFunctionInfo {
    std::uint8_t bus;
    std::uint8_t device;
    std::uint8_t function;
    std::uint16_t vendor;
    std::uint16_t deviceId;
    std::uint32_t classCode;
    std::uint8_t revision;
};

// The functions of a typical board with this chipset: host bridge (and the
// processor's uncore on bus 0xFF for Intel 5-series), south bridge functions
// (LPC, SMBus, IDE/SATA, USB, HD audio, bridges), integrated or add-in graphics
// and a Realtek network controller.
std::vector<PciFunctionInfo> TypicalPciFunctions(Chipset chipset);
// Adds them as plain functions. Profiles add their chip models (an SMBus host
// with its registers, say) afterwards, replacing the plain function at that address.
void AddPciFunctions(Machine& machine, const std::vector<PciFunctionInfo>& functions);

// What the management service says of a board, and the board's processor.
struct BoardIdentity {
    Chipset chipset = Chipset::IntelP55;
    std::string product;  // Win32_BaseBoard Product, e.g. "QB5136"
    std::string version;  // Win32_BaseBoard Version, e.g. "1.0"
    std::string boardManufacturer = "Karvo";
    std::string biosManufacturer = "American Megatrends Inc.";
    std::string biosVersion = "V1.0";
    std::string biosReleaseDate = "20100314000000.000000+000";
    std::string videoName;
    std::string videoDriverVersion;
    std::uint32_t videoMemory = 0;  // AdapterRAM, bytes
    std::vector<std::string> soundDevices;
    std::vector<std::string> networkAdapters;
    std::string soundDriverVersion;    // of every sound device
    std::string networkDriverVersion;  // of every network adapter
    CpuIdentity cpu;
};

// A typical board of the chipset: its usual processor and graphics, Realtek
// audio and network.
BoardIdentity TypicalBoardIdentity(Chipset chipset, const std::string& product, const std::string& version);

// The management-service properties of the identity.
void SetWmiIdentity(Machine& machine, const BoardIdentity& identity);

// The driver class keys of the display, the sound devices and the network
// adapters ("DriverDesc", "DriverVersion"), numbered 0000, 0001, ... per class,
// and the program's installed "AppVersion".
void SetDriverRegistry(Machine& machine, const BoardIdentity& identity);

// Properties, CPUID leaves and the chipset's typical PCI functions (no driver keys).
void FillBoardIdentity(Machine& machine, const BoardIdentity& identity);

}  // namespace sim
