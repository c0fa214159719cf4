/*
 * Checks the processor-query layer against the running machine. On x86, the native instruction's
 * vendor string and its family, model and stepping must match the kernel's /proc/cpuinfo, and
 * leaves past each reported maximum must read as zeros. An installed source must answer Cpuid()
 * only while its ScopedCpuid lives. Other processors skip the native tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/cpuid/Cpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

using namespace platform::cpuid;

namespace {

// Returns the text after the colon of the first line starting with name, leading blanks dropped,
// or empty when the file is absent; as a prefix match, the file's line order decides between names
// sharing a prefix.
std::string CpuinfoField(const std::string& name)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name, 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        return line.substr(line.find_first_not_of(" \t", colon + 1));
    }
    return {};
}

}  // namespace

TEST(NativeCpuid, VendorAndSignatureMatchTheKernelsView)
{
#if defined(__x86_64__) || defined(__i386__)
    NativeCpuid cpuid;
    const CpuidRegisters leaf0 = cpuid.Execute(0);
    // Thirteen zeroed bytes leave a terminator after the twelve copied in ebx, edx, ecx order.
    char vendor[13] = {};
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    const std::string kernelVendor = CpuinfoField("vendor_id");
    if (kernelVendor.empty()) GTEST_SKIP() << "no /proc/cpuinfo";
    EXPECT_EQ(kernelVendor, vendor);

    const std::uint32_t eax = cpuid.Execute(1).eax;
    const unsigned baseFamily = (eax >> 8) & 0xF;
    // Example: eax 0x000306A9 gives base family 6 and model 0xA | 3 << 4 = 58, with stepping 9;
    // the extended family is added only for base 0xF.
    const unsigned family = baseFamily == 0xF ? baseFamily + ((eax >> 20) & 0xFF) : baseFamily;
    unsigned model = (eax >> 4) & 0xF;
    if (baseFamily == 0x6 || baseFamily == 0xF) model |= ((eax >> 16) & 0xF) << 4;
    EXPECT_EQ(std::to_string(family), CpuinfoField("cpu family"));
    EXPECT_EQ(std::to_string(model), CpuinfoField("model"));
    EXPECT_EQ(std::to_string(eax & 0xF), CpuinfoField("stepping"));
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

TEST(NativeCpuid, LeafBeyondTheProcessorsReadsAsZeros)
{
#if defined(__x86_64__) || defined(__i386__)
    NativeCpuid cpuid;
    const std::uint32_t maxExtended = cpuid.Execute(0x80000000).eax;
    // Keeps maxExtended + 1 from overflowing past the extended leaf range.
    ASSERT_LT(maxExtended, 0x8FFFFFFFu);
    const CpuidRegisters beyond = cpuid.Execute(maxExtended + 1);
    EXPECT_EQ(beyond.eax | beyond.ebx | beyond.ecx | beyond.edx, 0u);
    const CpuidRegisters basicBeyond = cpuid.Execute(cpuid.Execute(0).eax + 1);
    EXPECT_EQ(basicBeyond.eax | basicBeyond.ebx | basicBeyond.ecx | basicBeyond.edx, 0u);
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

TEST(CpuidInstall, InstalledSourceServesUntilRestored)
{
    struct Fixed final : CpuidSource {
        // Echoing the leaf in eax shows the argument passed through; edx 3 shows this source
        // answered.
        CpuidRegisters Execute(std::uint32_t leaf) override { return {leaf, 1, 2, 3}; }
    } fixed;
    {
        ScopedCpuid scope(fixed);
        const CpuidRegisters r = Cpuid(0x80000006);
        EXPECT_EQ(r.eax, 0x80000006u);
        EXPECT_EQ(r.edx, 3u);
    }
    EXPECT_NE(&CurrentCpuid(), &fixed);
}
