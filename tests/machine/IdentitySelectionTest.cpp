#include <gtest/gtest.h>

#include "machine/MachineSelection.h"
#include "platform/cpuid/Cpuid.h"
#include "platform/wmi/linux/LinuxWmi.h"

// The machine chosen at start-up also decides where the identity comes from
// for the whole process; the choice ends with the selection.
TEST(MachineSelectionIdentity, RealHardwareServesSysfsAndTheProcessorsCpuid)
{
    struct Fixed final : platform::cpuid::CpuidSource {
        platform::cpuid::CpuidRegisters Execute(std::uint32_t) override { return {1, 2, 3, 4}; }
    } fixed;
    platform::cpuid::ScopedCpuid earlier(fixed);
    platform::wmi::WmiProvider* before = &platform::wmi::CurrentWmiProvider();
    {
        std::string error;
        auto selection = machine::SelectMachine(machine::ParseMachineVariable(nullptr), error);
        ASSERT_NE(selection, nullptr) << error;
        EXPECT_FALSE(selection->Simulated());
        EXPECT_NE(dynamic_cast<platform::wmi::LinuxWmiProvider*>(&platform::wmi::CurrentWmiProvider()), nullptr);
        EXPECT_NE(dynamic_cast<platform::cpuid::NativeCpuid*>(&platform::cpuid::CurrentCpuid()), nullptr);
    }
    EXPECT_EQ(&platform::wmi::CurrentWmiProvider(), before);
    EXPECT_EQ(&platform::cpuid::CurrentCpuid(), &fixed);
}
