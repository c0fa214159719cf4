#pragma once

#include <cstdint>

#include "platform/Installed.h"

namespace platform::cpuid {

// The four registers one CPUID leaf returns.
struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

// Where the processor identification comes from: the processor itself, or the
// simulated machine's leaves. A leaf the processor does not have reads as zeros.
class CpuidSource {
public:
    virtual ~CpuidSource() = default;
    virtual CpuidRegisters Execute(std::uint32_t leaf) = 0;
};

// The CPUID instruction of the processor we run on (sub-leaf 0).
class NativeCpuid final : public CpuidSource {
public:
    CpuidRegisters Execute(std::uint32_t leaf) override;
};

// The source in force for the process (the native instruction unless one is installed).
CpuidSource& CurrentCpuid();
// Installs a source; nullptr restores the native instruction. Returns the previous one.
CpuidSource* InstallCpuid(CpuidSource* source);

inline CpuidRegisters Cpuid(std::uint32_t leaf) { return CurrentCpuid().Execute(leaf); }

using ScopedCpuid = ScopedInstall<CpuidSource, &InstallCpuid>;

}  // namespace platform::cpuid
