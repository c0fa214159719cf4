#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>

#include <string>
#include <vector>

#include "app/BoardDebugSink.h"
#include "boards/shared/BoardHooks.h"

namespace {

std::vector<std::string> g_lines;

void Capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg && std::string(context.category) == "tunewright.board") g_lines.push_back(message.toStdString());
}

}  // namespace

// The boards' trace lines reach the program's log under their own category,
// without their line ends, and only while that category's debug output is on.
TEST(BoardDebugSink, TraceLinesGoToTheBoardLogCategory)
{
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&Capture);
    InstallBoardDebugSink();
    boards::DebugTrace("CPU VID => 42\n");
    EXPECT_TRUE(g_lines.empty()) << "off unless enabled";
    QLoggingCategory::setFilterRules(QStringLiteral("tunewright.board.debug=true"));
    boards::DebugTrace("CPU VID => 42\n");
    RemoveBoardDebugSink();
    boards::DebugTrace("after removal\n");
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_lines, std::vector<std::string>{"CPU VID => 42"});
}
