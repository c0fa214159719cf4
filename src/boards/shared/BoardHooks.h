#pragma once

#include <functional>
#include <string>

// What the board families hand to the rest of the program: debug trace lines
// and the wait cursor shown while a power-saving mode is applied. The user
// interface installs the cursor; tests install either to watch them.
namespace boards {

void SetDebugSink(std::function<void(const std::string&)> sink);
void DebugTrace(const std::string& line);
void SetWaitCursor(std::function<void(bool busy)> show);
void ShowWaitCursor(bool busy);

}  // namespace boards
