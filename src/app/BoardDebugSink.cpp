/*
 * Routes board debug lines to the tunewright.board category, stripping trailing CR and LF so each
 * line logs once with no blank line; removing the sink passes an empty one.
 */
#include "app/BoardDebugSink.h"

#include <QLoggingCategory>

#include <string>

#include "boards/shared/BoardHooks.h"

Q_LOGGING_CATEGORY(lcBoard, "tunewright.board", QtWarningMsg)

namespace {

// A line of only line ends logs as an empty message.
void DebugLine(const std::string& line)
{
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    qCDebug(lcBoard, "%s", text.c_str());
}

}  // namespace

void InstallBoardDebugSink() { boards::SetDebugSink(&DebugLine); }

void RemoveBoardDebugSink() { boards::SetDebugSink({}); }
