#pragma once

#include <memory>
#include <string>

#include "platform/driver/DriverPlatform.h"

namespace sim {
class Machine;
}

namespace machine {

// The machine the program runs on, chosen once at start-up:
//   TUNEWRIGHT_MACHINE=<board class>[@<board version text>][+switch-on]
//                                                            a simulated machine
//   (+switch-on: the one-button over-clocking switch on port 0x50F starts on)
//   (unset)                                                   the real hardware
// While the object lives it is the process's driver platform.
class MachineSelection {
public:
    virtual ~MachineSelection() = default;
    virtual bool Simulated() const = 0;
    // "simulated QB5136" or "real hardware".
    virtual std::string Description() const = 0;
    // The simulated machine; nullptr on real hardware.
    virtual sim::Machine* SimulatedMachine() { return nullptr; }
};

struct SelectionRequest {
    std::string boardClass;   // empty: real hardware
    std::string versionText;  // simulated board version (empty: the profile's own)
    // Whether the simulated machine keeps every request in its trace. Tests
    // read the trace; the program counts requests only, since a trace that
    // grows with every request would eat memory for as long as it runs.
    bool keepRequestTrace = true;
    // The one-button over-clocking switch (port 0x50F) starts on; it starts off otherwise.
    bool switchOn = false;
};

// The error for a board class without a simulated machine; it names the board
// classes that have one.
std::string UnknownMachineText(const std::string& boardClass);

// Splits the TUNEWRIGHT_MACHINE value ("QB5110@1.1+switch-on" -> class "QB5110",
// version "1.1", switch on).
SelectionRequest ParseMachineVariable(const char* value);

// Builds and installs the machine. Returns nullptr with error set when the
// named board class has no simulated machine. fatal is called for fatal
// start-up messages on real hardware (after which the process ends).
std::unique_ptr<MachineSelection> SelectMachine(const SelectionRequest& request, std::string& error,
                                                void (*fatal)(const std::string& text) = nullptr);
std::unique_ptr<MachineSelection> SelectMachineFromEnvironment(std::string& error,
                                                               void (*fatal)(const std::string& text) = nullptr);

}  // namespace machine
