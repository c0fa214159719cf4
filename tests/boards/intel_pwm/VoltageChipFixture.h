#pragma once

#include <string>
#include <vector>

#include "PwmFixture.h"
#include "sim/bios/BiosImages.h"

// QB5109, QB5110 and QB5111: the digital-PWM boards whose items 1-4 sit on
// the voltage chips at 0x60/0x6A and whose memory references come from the
// converters at 0x66/0x68.
namespace chip_test {

using pwm_test::PwmMachine;

inline const char* const kClasses[] = {"QB5109", "QB5110", "QB5111"};

// A machine of each board version the class is built in: QB5110 in
// versions 1 and 0, the other two in version 1 only.
struct Variant {
    const char* cls;
    const char* versionText;
    int version;
};
inline const std::vector<Variant>& Variants()
{
    static const std::vector<Variant> variants = {
        {"QB5109", "1.0", 1}, {"QB5110", "1.0", 1}, {"QB5110", "0.1", 0}, {"QB5111", "1.0", 1}};
    return variants;
}

// A BIOS whose setup-item table lacks the one-button setting (39).
inline PwmMachine::Prepare WithoutSetting39()
{
    return [](sim::Machine& machine, sim::DigitalPwmMachine&) { sim::MapDigitalPwmSetupTable(machine, 39); };
}

// A BIOS image without a setup-item table.
inline PwmMachine::Prepare WithoutSetupTable()
{
    return [](sim::Machine& machine, sim::DigitalPwmMachine&) { sim::MapBiosImage(machine, {}, sim::kBiosImageBase); };
}

}  // namespace chip_test
