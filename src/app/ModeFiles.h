#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two mode files beside the program: one signed decimal integer and a line end.
inline constexpr const char* kLWModeFile = "LWMode.conf";
inline constexpr const char* kOCModeFile = "OCMode.conf";

// The leading integer of a mode file's text (white space before it skipped,
// anything after it ignored); nothing when the text does not begin with one.
std::optional<int> ParseModeText(std::string_view text);
// The text a mode file holds for mode.
std::string ModeText(int mode);

// Reads the mode from the file of that name beside the program.
std::optional<int> LoadModeFile(const std::string& name);
// Writes mode to the file of that name beside the program, whole (temporary
// file, then rename). False when it cannot be written; the old file stays.
bool SaveModeFile(const std::string& name, int mode);
