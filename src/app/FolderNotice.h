#pragma once

#include <string>
#include <vector>

#include "platform/process/Folders.h"

// Start-up tells once which of the program's folders it does not use, and why
// (FolderRule.h): a line on standard error for each, and one box for the
// folders that keep nothing this run. The program goes on without them.
// Returns the box's text ("" when there was none).
std::string TellFolders(const std::vector<platform::process::FolderChoice>& choices);

inline constexpr const char* kFoldersNotUsedText =
    "Tunewright does not use these folders this run; nothing is read from them or saved in them:";
