#pragma once

#include <string>

// Where the program keeps its files on Linux.
//   user data folder  "beside the program" files (mode files, default files, report):
//                     $TUNEWRIGHT_HOME, else $XDG_CONFIG_HOME/tunewright, else <home>/.config/tunewright
//   cache folder      downloads: $XDG_CACHE_HOME/tunewright, else <home>/.cache/tunewright
//   state folder      a simulated machine's CMOS and flash: $TUNEWRIGHT_HOME, else
//                     $XDG_STATE_HOME/tunewright, else <home>/.local/state/tunewright
//   program data      the assets installed with the program ("Image\Default\...", "SOUND.wav"):
//                     $TUNEWRIGHT_DATA, else the executable's folder when it holds "Image",
//                     else <prefix>/share/tunewright, else the build tree's data folder
// <home> is $HOME, else the home folder of the running user's account entry; a
// folder is never taken from a shared place such as the temporary folder, so
// with no home at all these folders are "" and nothing is read or written.
// XDG variables and HOME count only when they hold an absolute path.
namespace platform::process {

std::string UserDataFolder();
std::string ProgramDataFolder();
std::string CacheFolder();
std::string StateFolder();
// Full path of the running program file.
std::string ProgramFile();

// A file "beside the program": the user data folder joined with name (the
// folder created on demand, owner only). "" when there is no user data folder.
std::string BesideProgram(const std::string& name);

// Maps a Windows-style relative asset path ("Image\Default\Background.bmp") to
// the program data folder. Absolute paths are returned with separators mapped only.
std::string ResolveDataPath(const std::string& windowsPath);

// Creates path and every missing folder above it, each one it makes open to
// its owner only (0700); folders already there are left as they are. True when
// path is a folder afterwards; otherwise *why, when given, names the folder
// that could not be made and the error ("cannot create the folder /x/y:
// Read-only file system").
bool CreatePrivateFolders(const std::string& path, std::string* why = nullptr);

// Makes path a folder that only its owner can enter (0700), creating it (and
// its parents, 0700) when missing. False when it cannot be made, or when path
// is a link, not a folder or not owned by this user.
bool MakePrivateFolder(const std::string& path);

// Writes content whole (see AtomicFile.h): true once it has landed at path;
// false when any step failed, path then left as it was.
bool WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace platform::process
