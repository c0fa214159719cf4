#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "app/MachineLog.h"
#include "sim/Machine.h"

namespace {

std::vector<std::string> g_warnings;

void CaptureMachineLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && std::string(context.category) == "tunewright.machine")
        g_warnings.push_back(message.toStdString());
}

}  // namespace

// A violation the simulated machine records is logged as it happens, while the
// program's log is attached; on real hardware there is nothing to attach.
TEST(MachineViolationLog, EachRecordedViolationIsAWarningOfTheMachineCategory)
{
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&CaptureMachineLog);
    sim::Machine machine;
    {
        const MachineViolationLog log(&machine);
        machine.GetViolations().Flag("SPD EEPROM 0xA0 written");
        machine.GetViolations().Flag("SPD EEPROM 0xA2 written");
    }
    machine.GetViolations().Flag("after the log has gone");
    const MachineViolationLog none(nullptr);
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_warnings, (std::vector<std::string>{"protocol violation: SPD EEPROM 0xA0 written",
                                                    "protocol violation: SPD EEPROM 0xA2 written"}));
    EXPECT_EQ(machine.GetViolations().List().size(), 3u);
}
