#include "platform/cpuid/Cpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform::cpuid {

CpuidRegisters NativeCpuid::Execute(std::uint32_t leaf)
{
    CpuidRegisters r;
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid checks the leaf against the highest basic or extended leaf
    // first: past it the processor would answer with another leaf's data.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(leaf, &eax, &ebx, &ecx, &edx)) {
        r.eax = eax;
        r.ebx = ebx;
        r.ecx = ecx;
        r.edx = edx;
    }
#else
    (void)leaf;
#endif
    return r;
}

namespace {
Installed<CpuidSource> g_source;
}  // namespace

CpuidSource& CurrentCpuid()
{
    static NativeCpuid s_native;
    return g_source.Current(s_native);
}

CpuidSource* InstallCpuid(CpuidSource* source) { return g_source.Install(source); }

}  // namespace platform::cpuid
