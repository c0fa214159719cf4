#pragma once

// The boards' debug trace lines ("CPU VID => %ld\n", ...) go to the log
// category "tunewright.board", shown when its debug output is enabled, e.g.
// QT_LOGGING_RULES="tunewright.board.debug=true".
void InstallBoardDebugSink();
void RemoveBoardDebugSink();
