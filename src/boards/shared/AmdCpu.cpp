/*
 * Reads the AMD processor's MSRs, its bus 0 device 0x18 PCI registers and its brand string through
 * HardwareIo, SystemInfo and CPUID. Each function stands alone and keeps nothing between calls.
 */
#include "boards/shared/AmdCpu.h"

#include <cmath>

#include "board/SystemInfo.h"
#include "hw/HardwareIo.h"
#include "platform/cpuid/Cpuid.h"

namespace amd_cpu {

std::uint32_t ReadMsrLow(HardwareIo& io, std::uint32_t index)
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // A failed read gives 0, so a caller cannot tell it from a register whose low half is 0.
    if (!io.ReadMsr(index, &low, &high)) return 0;
    return low;
}

float CpuRatio(std::uint32_t cofvidLow)
{
    const double fid = static_cast<double>(cofvidLow & 0x3F);
    const int did = static_cast<int>((cofvidLow >> 6) & 0x07);
    // Example: FID 16 with DID 1 gives (16 + 16) / 2 / 2 = 8.0.
    return static_cast<float>((fid + 16.0) / std::pow(2.0, did) / 2.0);
}

bool ReadNorthbridge(HardwareIo& io, std::uint32_t function, std::uint32_t reg, std::uint32_t& value)
{
    std::uint32_t data = 0;
    if (!io.ReadPciConfig(NorthbridgeFunction(function), reg, &data, 4)) return false;
    // value is written only after a successful read and is left as it was on failure.
    value = data;
    return true;
}

void WriteNorthbridge(HardwareIo& io, std::uint32_t function, std::uint32_t reg, std::uint32_t value)
{
    io.WritePciConfig(NorthbridgeFunction(function), reg, &value, 4);
}

bool IsEngineeringSampleBrand(const std::string& brand)
{
    for (const char* word : {"Engineering", "Sample", "ngineering", "ample"}) {
        const std::size_t at = brand.find(word);
        if (at != std::string::npos && at > 0) return true;
    }
    return false;
}

bool IsEngineeringSampleCpu()
{
    SystemInfo info;
    return IsEngineeringSampleBrand(info.GetCpuBrandString());
}

// Bits 0-11 are stepping (0-3), model (4-7) and family (8-11); the extended fields are dropped.
std::uint32_t CpuSignature12() { return platform::cpuid::Cpuid(1).eax & 0xFFF; }

}  // namespace amd_cpu
