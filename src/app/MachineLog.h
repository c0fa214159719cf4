#pragma once

namespace sim {
class Machine;
}

// Every protocol violation the simulated machine records goes to the log
// category "tunewright.machine" as a warning, so a demonstration run shows
// it as it happens. Does nothing on real hardware (no machine).
class MachineViolationLog {
public:
    explicit MachineViolationLog(sim::Machine* machine);
    ~MachineViolationLog();
    MachineViolationLog(const MachineViolationLog&) = delete;
    MachineViolationLog& operator=(const MachineViolationLog&) = delete;

private:
    sim::Machine* m_machine;
};
