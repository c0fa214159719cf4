#pragma once

// The user-interface services the board families call back into: the wait
// cursor while a power-saving mode is applied, and the boards' debug trace
// lines (category "tunewright.board", shown when debug output of that category
// is enabled, e.g. QT_LOGGING_RULES="tunewright.board.debug=true").
void InstallBoardHooks();
void RemoveBoardHooks();
