/*
 * Hooks the digital PWM board family up to a wait-cursor stack and to the tunewright.board log,
 * and unhooks both before dropping any cursors still held.
 */
#include "app/BoardHooks.h"

#include <QLoggingCategory>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "frame/WaitCursor.h"

Q_LOGGING_CATEGORY(lcBoard, "tunewright.board", QtWarningMsg)

namespace {

// Wait cursors the boards have asked for and not yet given back.
std::mutex g_cursorMutex;
// Each busy call pushes a cursor and each idle call pops one, so requests nest: two busy calls
// then one idle call leave one cursor up. An idle call with none held does nothing.
std::vector<std::unique_ptr<CPersistentWaitCursor>> g_cursors;

void ShowWaitCursor(bool busy)
{
    std::lock_guard lock(g_cursorMutex);
    if (busy) g_cursors.push_back(std::make_unique<CPersistentWaitCursor>());
    else if (!g_cursors.empty()) g_cursors.pop_back();
}

void DebugLine(const std::string& line)
{
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    qCDebug(lcBoard, "%s", text.c_str());
}

}  // namespace

void InstallBoardHooks()
{
    intel_pwm::DigitalPwmBoard::SetWaitCursor(&ShowWaitCursor);
    intel_pwm::DigitalPwmBoard::SetDebugSink(&DebugLine);
}

void RemoveBoardHooks()
{
    intel_pwm::DigitalPwmBoard::SetWaitCursor({});
    intel_pwm::DigitalPwmBoard::SetDebugSink({});
    std::lock_guard lock(g_cursorMutex);
    g_cursors.clear();
}
