#pragma once

#include <functional>
#include <string>
#include <string_view>

// The files the program saves by itself, under their fixed names, without the
// user asking: a simulated machine's "chips.bin", the mode files, "default.oc",
// "auto.timing", "profile.rep". They are written whole (see AtomicFile.h). No
// one waits for such a save, so a failure is told here, once per file in a
// run: a line on standard error, and one notice to the user through the
// installed notice (the main window's message box while it is up). A file
// that fails again, however often it is tried, is not told again.
namespace platform::process {

// Writes content to path whole, in a folder that passes the folder rule
// wherever it is (made, 0700, when missing); false, and the failure told (once per path),
// when it did not land. An empty path (no folder to keep the file in) is not
// written and not told: the missing folder is the program's to tell.
bool SaveOwnFile(const std::string& path, std::string_view content, unsigned mode = 0644);

// What is told: "The file <path> could not be saved: <reason>."
std::string UnsavedOwnFileText(const std::string& path, int error);

// Installs who tells the user (nothing: standard error only). It is called
// from the thread whose save failed and must not wait for the user. Failures
// told before it was installed are handed to it at once, each still once.
void SetOwnSaveNotice(std::function<void(const std::string& text)> notice);

// Forgets what has been told, as at the start of a run (tests).
void ForgetToldSaves();

}  // namespace platform::process
