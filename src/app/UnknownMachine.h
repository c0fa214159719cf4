#pragma once

#include <string>

// A TUNEWRIGHT_MACHINE that names no simulated machine: the text goes to
// standard error and, since a program started from the desktop has no
// terminal, into a message box. Needs the application object. Returns the
// program's exit code (2).
int ReportUnknownMachine(const std::string& text);
