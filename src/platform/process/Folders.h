#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the program keeps its files on Linux.
//   user data folder  "beside the program" files (the report; the files a board
//                     reads back lie in its own folder, see BoardFile):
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
// A variable naming a folder counts only with an absolute path; one that does
// not is passed over (and said so at start). Root never keeps its files in
// another user's folder: when HOME or an XDG variable leads into one (sudo
// without -H), root's folders come from its own account entry.
// Each folder is used only when it passes the folder rule (FolderRule.h);
// a refused folder is "" here, so nothing is read from or written to it.
namespace platform::process {

// One of the program's folders and whether it is used.
struct FolderChoice {
    std::string path;     // where it is ("" when there is none)
    std::string refusal;  // why the folder rule refuses it ("" when it is used)
    std::string note;     // a variable that was passed over, and why ("" when none)
    // The folder when it is used, else "".
    std::string InUse() const { return refusal.empty() ? path : std::string(); }
};

FolderChoice ChooseUserDataFolder();
FolderChoice ChooseCacheFolder();
FolderChoice ChooseStateFolder();
// A folder below a chosen one (a simulated machine's "machines/<class>"): refused
// when its base is, or when the rule refuses it itself.
FolderChoice ChooseFolderBelow(const FolderChoice& base, const std::string& below);

// The folders in use ("" when refused or when there is none).
std::string UserDataFolder();
// <home>: $HOME when absolute, else the account's home ("" when there is none).
std::string UserHomeFolder();
std::string CacheFolder();
std::string StateFolder();
std::string ProgramDataFolder();
// Full path of the running program file.
std::string ProgramFile();

// The program's folders as the environment names them, used or not: what the
// folder rule counts as the program's own.
std::vector<std::string> OwnFolderRoots();

// What start-up tells about the folders: one line for each refused folder and
// each variable passed over, each line once.
std::vector<std::string> FolderReport(const std::vector<FolderChoice>& choices);

// A file "beside the program": the user data folder joined with name (the
// folder is made when the file is first written). "" when there is no user
// data folder in use.
std::string BesideProgram(const std::string& name);

// The files a board's pages read back (the mode files, "default.oc",
// "auto.timing") are that board's: they lie in the folder of the board the
// program runs on, installed once the board is known (a simulated machine's
// state folder, beside its chips; on this computer's own hardware
// OwnBoardFolder). With no board folder installed they lie beside the program.
void InstallBoardFolder(std::string folder);
// name in the installed board folder, else BesideProgram(name).
std::string BoardFile(const std::string& name);
// The board folder of a board whose own folder is refused (a simulated
// machine whose state folder the folder rule refuses): its files are kept for
// the run only. No folder of any file system: ReadOwnFile and SaveOwnFile hold
// the files in it in memory, every other reader and writer finds nothing
// there, and installing a board folder forgets them.
const std::string& RunOnlyFolder();
// Whether path is a file in RunOnlyFolder(), and what it holds (nothing when
// it was not saved in this run).
bool InRunOnlyFolder(const std::string& path);
std::optional<std::string> RunOnlyFileText(const std::string& path);
void KeepForTheRun(const std::string& path, std::string_view content);
// The folder of board ("<class>@<version>") on this computer's own hardware:
// "boards/<name>" in the user data folder, the name being NameForText(board)
// (KeptText.h): every byte other than a letter, a digit, '_', '-', '@' and a
// '.' after the first written "%XX", so that no board text leads out of it or
// into another board's folder, and a name too long for a file system
// shortened, apart from every other board's. "" when there is no user data
// folder in use.
std::string OwnBoardFolder(const std::string& board);

// Maps a Windows-style relative asset path ("Image\Default\Background.bmp") to
// the program data folder. Absolute paths are returned with separators mapped only.
std::string ResolveDataPath(const std::string& windowsPath);

// Writes content whole (see AtomicFile.h): true once it has landed at path;
// false when any step failed, path then left as it was. A path in one of the
// program's folders is written only when the folder passes the rule.
bool WriteFileAtomically(const std::string& path, const std::string& content);

// While it lives, the account entry's home folder is home (tests: root's own
// folders without touching the real ones).
class ScopedAccountHome {
public:
    explicit ScopedAccountHome(std::string home);
    ~ScopedAccountHome();
    ScopedAccountHome(const ScopedAccountHome&) = delete;
    ScopedAccountHome& operator=(const ScopedAccountHome&) = delete;

private:
    std::string m_home;
    const std::string* m_previous;
};

}  // namespace platform::process
