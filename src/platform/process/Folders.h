#pragma once

#include <string>

// Where the program keeps its files on Linux.
//   user data folder  "beside the program" files (mode files, default files, report):
//                     $TUNEWRIGHT_HOME, else $XDG_CONFIG_HOME/tunewright, else ~/.config/tunewright
//   program data      the assets installed with the program ("Image\Default\...", "SOUND.wav"):
//                     $TUNEWRIGHT_DATA, else the executable's folder when it holds "Image",
//                     else <prefix>/share/tunewright, else the build tree's data folder
//   cache folder      downloads: $XDG_CACHE_HOME/tunewright, else ~/.cache/tunewright
namespace platform::process {

std::string UserDataFolder();
std::string ProgramDataFolder();
std::string CacheFolder();
// Full path of the running program file.
std::string ProgramFile();

// A file "beside the program": the user data folder joined with name (created on demand).
std::string BesideProgram(const std::string& name);

// Maps a Windows-style relative asset path ("Image\Default\Background.bmp") to
// the program data folder. Absolute paths are returned with separators mapped only.
std::string ResolveDataPath(const std::string& windowsPath);

// Writes content to a temporary file in the same folder, flushes it and renames
// it over path, so a crash never leaves half a file. False when any step fails
// (path is then left as it was).
bool WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace platform::process
