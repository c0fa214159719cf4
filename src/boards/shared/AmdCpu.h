#pragma once

#include <cstdint>
#include <string>

class HardwareIo;

// What the boards with AMD processors (the AMD and NVIDIA chipset families)
// read of their processor: the COFVID status and P-state 0 MSRs, registers of the
// processor's PCI functions on bus 0, device 0x18, and the brand string's
// engineering-sample mark. Free of board state.
namespace amd_cpu {

inline constexpr std::uint32_t kPstate0Msr = 0xC0010064;  // P-state 0: bits 15-9 its VID
inline constexpr std::uint32_t kCofvidStatusMsr = 0xC0010071;
inline constexpr std::uint32_t kPowerControlRegister = 0xA0;  // function 3: bits 0-7 the PSI VID byte
inline constexpr std::uint32_t kLinkRegister = 0x88;          // function 0: bits 15-8 the link-speed code

// PCI address of bus 0, device 0x18, function f.
constexpr std::uint32_t NorthbridgeFunction(std::uint32_t function) { return 0x18u << 3 | function; }

// The low 32 bits of an MSR; 0 when the read fails.
std::uint32_t ReadMsrLow(HardwareIo& io, std::uint32_t index);
// The low 32 bits of the COFVID status MSR; 0 when the read fails.
inline std::uint32_t ReadCofvidLow(HardwareIo& io) { return ReadMsrLow(io, kCofvidStatusMsr); }
// (FID + 16) / 2^DID / 2 with FID bits 0-5 and DID bits 8-6.
float CpuRatio(std::uint32_t cofvidLow);
// The current VID, bits 9-15.
constexpr int CurrentVid(std::uint32_t cofvidLow) { return static_cast<int>((cofvidLow >> 9) & 0x7F); }
// The north-bridge VID, bits 25-31.
constexpr int NorthBridgeVid(std::uint32_t cofvidLow) { return static_cast<int>(cofvidLow >> 25); }
// Bits 9-19: the VID with the bits above it.
constexpr int VidSelector(std::uint32_t cofvidLow) { return static_cast<int>((cofvidLow >> 9) & 0x7FF); }

// A 32-bit register of the processor's function; false when the read fails.
bool ReadNorthbridge(HardwareIo& io, std::uint32_t function, std::uint32_t reg, std::uint32_t& value);
void WriteNorthbridge(HardwareIo& io, std::uint32_t function, std::uint32_t reg, std::uint32_t value);

// True when one of "Engineering", "Sample", "ngineering", "ample", each
// looked for once from the start of the brand, is found at a position after
// the first character (the two shorter words make a brand that begins with
// "Engineering" or "Sample" count as well).
bool IsEngineeringSampleBrand(const std::string& brand);
// The same for the running processor's brand string.
bool IsEngineeringSampleCpu();
// The low 12 bits of CPUID leaf 1 EAX (family, model, stepping).
std::uint32_t CpuSignature12();

}  // namespace amd_cpu
