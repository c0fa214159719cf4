#pragma once

#include <memory>
#include <string>

#include "platform/driver/DriverPlatform.h"
#include "platform/process/SingleInstance.h"

namespace sim {
class Machine;
}

namespace machine {

// The machine the program runs on, chosen once at start-up:
//   TUNEWRIGHT_MACHINE=<board class>[@<board version text>][+switch-on]
//                                                            a simulated machine
//   (+switch-on: the one-button over-clocking switch on port 0x50F starts on)
//   (unset)                                                   the real hardware
// Set to anything else (empty, "@1.0", "+switch-on", a class without a simulated
// machine) it names no machine: an error, never the real hardware.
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
    std::string boardClass;
    std::string versionText;  // simulated board version (empty: the profile's own)
    // Whether the simulated machine keeps every request in its trace. Tests
    // read the trace; the program counts requests only, since a trace that
    // grows with every request would eat memory for as long as it runs.
    bool keepRequestTrace = true;
    // The one-button over-clocking switch (port 0x50F) starts on; it starts off otherwise.
    bool switchOn = false;
    // This computer's own chips (TUNEWRIGHT_MACHINE unset); boardClass is not used.
    bool realHardware = false;
};

// The error for a board class without a simulated machine; it names the board
// classes that have one.
std::string UnknownMachineText(const std::string& boardClass);

// Splits the TUNEWRIGHT_MACHINE value ("QB5110@1.1+switch-on" -> class "QB5110",
// version "1.1", switch on); nullptr (unset) -> the real hardware.
SelectionRequest ParseMachineVariable(const char* value);

// Builds and installs the machine. Returns nullptr with error set when the
// named board class has no simulated machine (nothing of the real hardware is
// opened then). fatal is called for fatal
// start-up messages on real hardware (after which the process ends).
std::unique_ptr<MachineSelection> SelectMachine(const SelectionRequest& request, std::string& error,
                                                void (*fatal)(const std::string& text) = nullptr);
std::unique_ptr<MachineSelection> SelectMachineFromEnvironment(std::string& error,
                                                               void (*fatal)(const std::string& text) = nullptr);

// The single-instance lock of the chips request names: the system-wide one on
// the real hardware, "Tunewright.lock" in the simulated machine's state folder
// (empty when there is no state folder).
std::string InstanceLockPath(const SelectionRequest& request);

// The program's hold on its machine. The instance lock of the machine's chips
// is taken first; only when this is the one instance is the machine built, and
// with it its kept state read (CMOS, the chips' registers). The lock goes last,
// after the machine and its last save: an instance that starts while another
// runs or ends never sees the state as it was before the other's last change.
class HeldMachine {
public:
    explicit HeldMachine(std::unique_ptr<platform::process::SingleInstance> instance);
    ~HeldMachine();
    HeldMachine(const HeldMachine&) = delete;
    HeldMachine& operator=(const HeldMachine&) = delete;

    const platform::process::SingleInstance& Instance() const { return *m_instance; }
    // The machine; nullptr unless this instance holds the lock.
    MachineSelection* Selection() const { return m_selection.get(); }

private:
    friend std::unique_ptr<HeldMachine> HoldMachine(const SelectionRequest&, std::string&,
                                                    void (*)(const std::string&));
    std::unique_ptr<platform::process::SingleInstance> m_instance;
    std::unique_ptr<MachineSelection> m_selection;
};

// Takes the lock, then builds the machine (see HeldMachine). nullptr with
// error set, before the lock is tried, when the request names no machine.
std::unique_ptr<HeldMachine> HoldMachine(const SelectionRequest& request, std::string& error,
                                         void (*fatal)(const std::string& text) = nullptr);
std::unique_ptr<HeldMachine> HoldMachineFromEnvironment(std::string& error,
                                                        void (*fatal)(const std::string& text) = nullptr);

}  // namespace machine
