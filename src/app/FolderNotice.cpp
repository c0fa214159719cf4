/*
 * Every folder report line goes to standard error; a second report, built from copies with their
 * notes cleared, decides whether the box appears.
 */
#include "app/FolderNotice.h"

#include <iostream>

#include "platform/ui/Ui.h"

std::string TellFolders(const std::vector<platform::process::FolderChoice>& choices)
{
    for (const std::string& line : platform::process::FolderReport(choices)) std::cerr << "tunewright: " << line << '\n';
    // A variable passed over leaves a folder in use: only refused folders get the box.
    std::vector<platform::process::FolderChoice> refused;
    for (platform::process::FolderChoice choice : choices) {
        choice.note.clear();
        refused.push_back(std::move(choice));
    }
    const std::vector<std::string> lines = platform::process::FolderReport(refused);
    // When the second report has no line there is no box and the result is empty; otherwise the
    // box text is the header, then one line per entry.
    if (lines.empty()) return {};
    std::string text = kFoldersNotUsedText;
    for (const std::string& line : lines) text += "\n" + line;
    platform::ui::MessageBox(text, platform::ui::kIconWarning);
    return text;
}
