#pragma once

#include <string>

namespace hw {

// Shows a fatal start-up message (message box, then the process ends with exit
// code 0; tests on the simulated host record it instead).
void ReportFatal(const std::string& text);

// Chip constructors call this with the object they are built on: a missing one
// is fatal with the given message. Returns whether the dependency is there.
inline bool RequireDependency(const void* dependency, const char* message)
{
    if (dependency) return true;
    ReportFatal(message);
    return false;
}

inline constexpr const char* kDriverError = "Driver Occurred Error!";
inline constexpr const char* kSmbusError = "SMBus Occurred Error!";

}  // namespace hw
