/*
 * Attaches a warning logger to the machine's violation list on construction and detaches it on
 * destruction; with a null machine both do nothing.
 */
#include "app/MachineLog.h"

#include <QLoggingCategory>

#include "sim/Machine.h"

Q_LOGGING_CATEGORY(lcMachine, "tunewright.machine", QtWarningMsg)

MachineViolationLog::MachineViolationLog(sim::Machine* machine) : m_machine(machine)
{
    if (!m_machine) return;
    m_machine->GetViolations().SetListener(
        [](const std::string& what) { qCWarning(lcMachine, "protocol violation: %s", what.c_str()); });
}

MachineViolationLog::~MachineViolationLog()
{
    if (m_machine) m_machine->GetViolations().SetListener({});
}
