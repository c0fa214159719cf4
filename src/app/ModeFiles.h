#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The two mode files, the board's own (platform/process/Folders.h, BoardFile):
// one signed decimal integer and a line end.
inline constexpr const char* kLWModeFile = "LWMode.conf";
inline constexpr const char* kOCModeFile = "OCMode.conf";

// The leading integer of a mode file's text (white space before it skipped,
// anything after it ignored); nothing when the text does not begin with one.
std::optional<int> ParseModeText(std::string_view text);
// The text a mode file holds for mode.
std::string ModeText(int mode);

// A mode file holds one number; anything larger is not one.
inline constexpr std::uint64_t kModeFileMaxBytes = 1024;

// Reads the mode from the board's file of that name; nothing when
// it cannot be read (see platform/process/UserFile.h) or holds no number.
std::optional<int> LoadModeFile(const std::string& name);
// Writes mode to the board's file of that name, whole (temporary
// file, then rename). False when it cannot be written (told once per run, see
// platform/process/OwnSaves.h); the old file stays.
bool SaveModeFile(const std::string& name, int mode);
// While held (a lost machine), SaveModeFile writes nothing and returns false:
// the files keep the modes saved last, as they last landed on the chips.
void HoldModeFiles(bool hold);
