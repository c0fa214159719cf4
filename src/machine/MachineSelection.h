#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/driver/DriverPlatform.h"
#include "platform/process/SingleInstance.h"
#include "platform/process/Folders.h"

namespace sim {
class Machine;
}
namespace platform::driver::linux_backend {
class HelperDriverHost;
}

namespace machine {

// The machine the program runs on, chosen once at start-up:
//   TUNEWRIGHT_MACHINE=<board class>[@<board version text>][+switch-on]
//                                                            a simulated machine
//   (+switch-on: the one-button over-clocking switch on port 0x50F starts on)
//   (unset)                                                   the real hardware
// Set to anything else (empty, "@1.0", "+switch-on", a class without a simulated
// machine) it names no machine: an error, never the real hardware.
// The real hardware is served by the driver's helper process (started as root
// at the driver load); a simulated machine in this process.
// While the object lives it is the process's driver platform.
class MachineSelection {
public:
    virtual ~MachineSelection() = default;
    virtual bool Simulated() const = 0;
    // "simulated QB5136" or "real hardware".
    virtual std::string Description() const = 0;
    // The simulated machine; nullptr on real hardware.
    virtual sim::Machine* SimulatedMachine() { return nullptr; }
    // Whether the driver's helper takes the instance lock (the real hardware):
    // the program then never opens it itself.
    virtual bool LockHeldByDriver() const { return false; }
    // Starts the driver's helper (as root: the authentication is asked here)
    // and says whether it took the lock; detail says where and why it could
    // not. A helper that could not start says nothing here: the driver load
    // that follows fails with the reason.
    virtual platform::process::SingleInstance::Result TakeDriverLock(std::string& detail)
    {
        detail.clear();
        return platform::process::SingleInstance::Result::First;
    }
    // Told once, on any thread, when the driver stops serving after its load.
    virtual void OnDriverLost(std::function<void(const std::string& text)>) {}
    // Where a simulated machine keeps its state ("machines/<class>" in the state
    // folder) and whether the folder rule lets it; nothing on real hardware.
    virtual platform::process::FolderChoice StateFolderChoice() const { return {}; }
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

// The instance lock's answer of a driver helper (started here if it was not):
// First also when the helper could not start, which its driver load reports.
platform::process::SingleInstance::Result DriverLockResult(platform::driver::linux_backend::HelperDriverHost& host,
                                                           std::string& detail);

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

// The single-instance lock the program takes for the chips request names:
// "Tunewright.lock" in the simulated machine's state folder (empty when it
// keeps no state, and on the real hardware, whose lock the driver helper takes).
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

    // The lock; nullptr where the program takes none (see InstanceLockPath).
    const platform::process::SingleInstance* Instance() const { return m_instance.get(); }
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
