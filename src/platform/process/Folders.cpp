/*
 * Decides where the program's config, cache and state folders are and builds other paths from
 * them. Locate takes a path from a test variable, an XDG variable, HOME or the account's passwd
 * entry, in that order; the Choose functions pass it through FolderRefusal, and FolderReport turns
 * the notes and refusals into lines to show. OwnFolderRoots gives the unchecked locations that
 * FolderRule.cpp measures paths against. One mutex guards the installed board folder and the files
 * kept in memory for the run-only folder.
 */
#include "platform/process/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/process/AtomicFile.h"
#include "platform/process/FolderRule.h"
#include "platform/process/KeptText.h"

namespace platform::process {

namespace fs = std::filesystem;

namespace {

// While a ScopedAccountHome is alive, AccountHome returns this instead of reading the passwd
// database.
const std::string* g_accountHome = nullptr;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is unset and one set to "" both give "".
    return value && *value ? std::string(value) : std::string();
}

// The home folder of the account the program runs as (its effective user).
std::string AccountHome()
{
    if (g_accountHome) return *g_accountHome;
    // sysconf returns -1 when there is no fixed limit, and 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE doubles the buffer until it reaches 1 MiB; after that the error gives "".
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A home that is not an absolute path counts as no home.
        if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/') return {};
        return found->pw_dir;
    }
}

// Whether root would keep its files in another user's folder there: a folder
// on the way (as far as it exists) that belongs to someone else.
bool IntoAnotherUsersFolder(const fs::path& path)
{
    // Only root is kept out of other users' folders; for every other user this is false.
    if (::geteuid() != 0) return false;
    fs::path partial;
    for (const fs::path& part : path) {
        partial /= part;
        struct stat info {};
        // The walk stops at the first part that does not exist yet, since nothing below it belongs
        // to anyone.
        if (::stat(partial.c_str(), &info) != 0) return false;
        // For root with XDG_CONFIG_HOME=/home/u/.config: "/" and "/home" are root's, "/home/u" is
        // u's, so the answer is true.
        if (info.st_uid != 0) return true;
    }
    return false;
}

// Where a folder of the program's is, before the folder rule: the test
// variable (when given), else the XDG variable, else under the home folder.
FolderChoice Locate(const char* testVariable, const char* xdgVariable, const fs::path& underHome)
{
    FolderChoice choice;
    // Only the first note is kept, which is the variable passed over first.
    auto passOver = [&choice](const char* name, const std::string& value, const std::string& why) {
        if (choice.note.empty()) choice.note = std::string(name) + " (" + value + ") " + why;
    };
    const std::string rootsOwn = "is another user's folder: root keeps its files in its own home";
    if (testVariable) {
        if (const std::string value = Env(testVariable); !value.empty()) {
            if (value.front() == '/') {
                // The test variable is used as given: no program name is appended, and there is no
                // check for another user's folder.
                choice.path = value;
                return choice;
            }
            passOver(testVariable, value, "is not an absolute path: it is not used");
        }
    }
    if (const std::string value = Env(xdgVariable); !value.empty()) {
        const fs::path folder = fs::path(value) / "tunewright";
        if (value.front() != '/') {
            passOver(xdgVariable, value, "is not an absolute path: it is not used");
        } else if (IntoAnotherUsersFolder(folder)) {
            passOver(xdgVariable, value, rootsOwn);
        } else {
            choice.path = folder.string();
            return choice;
        }
    }
    std::string home = Env("HOME");
    // A HOME that is not absolute is dropped without a note.
    if (!home.empty() && home.front() != '/') home.clear();
    if (!home.empty() && IntoAnotherUsersFolder(fs::path(home) / underHome / "tunewright")) {
        passOver("HOME", home, rootsOwn);
        home.clear();
    }
    // When root's HOME was passed over, this is root's own home from passwd.
    if (home.empty()) home = AccountHome();
    if (!home.empty()) choice.path = (fs::path(home) / underHome / "tunewright").string();
    return choice;
}

FolderChoice Checked(FolderChoice choice)
{
    // An empty path, when no home was found, gets no refusal.
    if (!choice.path.empty()) choice.refusal = FolderRefusal(choice.path);
    return choice;
}

// User data and state read the same test variable, so they can be one folder; the cache has no
// test variable.
FolderChoice LocateUserData() { return Locate("TUNEWRIGHT_HOME", "XDG_CONFIG_HOME", ".config"); }
FolderChoice LocateCache() { return Locate(nullptr, "XDG_CACHE_HOME", ".cache"); }
FolderChoice LocateState() { return Locate("TUNEWRIGHT_HOME", "XDG_STATE_HOME", fs::path(".local") / "state"); }

}  // namespace

FolderChoice ChooseUserDataFolder() { return Checked(LocateUserData()); }
FolderChoice ChooseCacheFolder() { return Checked(LocateCache()); }
FolderChoice ChooseStateFolder() { return Checked(LocateState()); }

FolderChoice ChooseFolderBelow(const FolderChoice& base, const std::string& below)
{
    FolderChoice choice = base;
    // A refusal of the base carries over as it is; the folder below is checked only when the base
    // passed.
    if (base.path.empty()) return choice;
    choice.path = (fs::path(base.path) / below).string();
    if (choice.refusal.empty()) choice.refusal = FolderRefusal(choice.path);
    return choice;
}

std::vector<std::string> OwnFolderRoots()
{
    // Unchecked paths, so that even a refused folder marks where the own steps begin; an entry may
    // be empty, which ProgramFolderParts skips. The environment is read again on every call.
    return {LocateUserData().path, LocateCache().path, LocateState().path};
}

std::vector<std::string> FolderReport(const std::vector<FolderChoice>& choices)
{
    std::vector<std::string> lines;
    std::vector<std::string> refusals;
    // Drops empty lines and lines that have already been added.
    auto add = [&lines](std::string line) {
        if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
    };
    for (const FolderChoice& choice : choices) {
        add(choice.note);
        // Folders refused for one reason (the config and the state folder are
        // often one) are named once.
        if (choice.refusal.empty() || std::find(refusals.begin(), refusals.end(), choice.refusal) != refusals.end())
            continue;
        // A refusal that starts with the path and a space is shown as it is; any other is
        // prefixed: path "/srv/x" with "/srv is owned by uid 1002" gives "/srv/x: /srv is owned by
        // uid 1002".
        refusals.push_back(choice.refusal);
        // "/x is writable by others (mode 1777)", or the folder and what is at fault above it.
        if (choice.refusal.rfind(choice.path + " ", 0) == 0) add(choice.refusal);
        else add(choice.path + ": " + choice.refusal);
    }
    return lines;
}

std::string UserHomeFolder()
{
    // Unlike Locate, HOME is taken here even when the program runs as root.
    if (const std::string home = Env("HOME"); !home.empty() && home.front() == '/') return home;
    return AccountHome();
}

std::string ProgramFile()
{
    std::error_code error;
    // Reads the Linux /proc link for the running program; "" when it cannot be read.
    const auto self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::string UserDataFolder() { return ChooseUserDataFolder().InUse(); }
std::string CacheFolder() { return ChooseCacheFolder().InUse(); }
std::string StateFolder() { return ChooseStateFolder().InUse(); }

std::string ProgramDataFolder()
{
    // The data variable is taken as given, even when it is relative.
    if (auto data = Env("TUNEWRIGHT_DATA"); !data.empty()) return data;
    std::error_code error;
    const fs::path folder = fs::path(ProgramFile()).parent_path();
    // A folder holding "Image" beside the program comes first, then share/<name> beside the
    // program's folder, then the build's folder or the program's own folder.
    if (!folder.empty() && fs::is_directory(folder / "Image", error)) return folder.string();
    const fs::path shared = folder.parent_path() / "share" / "tunewright";
    if (!folder.empty() && fs::is_directory(shared / "Image", error)) return shared.string();
#ifdef TUNEWRIGHT_BUILD_DATA_DIR
    return TUNEWRIGHT_BUILD_DATA_DIR;
#else
    return folder.string();
#endif
}

std::string BesideProgram(const std::string& name)
{
    const std::string folder = UserDataFolder();
    // "" when there is no user data folder.
    if (folder.empty()) return {};
    return (fs::path(folder) / name).string();
}

namespace {

// Guards g_boardFolder and g_runOnlyFiles.
std::mutex g_boardFolderMutex;
std::string g_boardFolder;
// The files of RunOnlyFolder(), by path.
std::map<std::string, std::string, std::less<>> g_runOnlyFiles;

}  // namespace

void InstallBoardFolder(std::string folder)
{
    std::lock_guard lock(g_boardFolderMutex);
    g_boardFolder = std::move(folder);
    // Installing a board folder drops every file kept for the run.
    g_runOnlyFiles.clear();
}

const std::string& RunOnlyFolder()
{
    // Not absolute: the folder rule refuses it to every writer but SaveOwnFile.
    static const std::string folder = "(kept for this run only)";
    return folder;
}

bool InRunOnlyFolder(const std::string& path)
{
    const std::string& folder = RunOnlyFolder();
    // "(kept for this run only)/a.ini" is in the folder; the folder's own name and any prefix
    // without the slash are not.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::optional<std::string> RunOnlyFileText(const std::string& path)
{
    std::lock_guard lock(g_boardFolderMutex);
    const auto it = g_runOnlyFiles.find(path);
    if (it == g_runOnlyFiles.end()) return std::nullopt;
    return it->second;
}

void KeepForTheRun(const std::string& path, std::string_view content)
{
    std::lock_guard lock(g_boardFolderMutex);
    // A second call for the same path replaces the earlier content.
    g_runOnlyFiles[path] = std::string(content);
}

std::string BoardFile(const std::string& name)
{
    std::unique_lock lock(g_boardFolderMutex);
    // The folder is copied under the lock, and the lock is released before BesideProgram locates
    // folders and may read the passwd database.
    const std::string folder = g_boardFolder;
    lock.unlock();
    if (folder.empty()) return BesideProgram(name);
    return (fs::path(folder) / name).string();
}

std::string OwnBoardFolder(const std::string& board)
{
    const std::string folder = UserDataFolder();
    if (folder.empty()) return {};
    return (fs::path(folder) / "boards" / NameForText(board)).string();
}

std::string ResolveDataPath(const std::string& windowsPath)
{
    std::string path = windowsPath;
    // Backslashes become slashes, and an absolute result is returned as it is: "Image\a.png"
    // becomes "<program data folder>/Image/a.png".
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path.front() == '/') return path;
    return (fs::path(ProgramDataFolder()) / path).string();
}

bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    AtomicFile file(path);
    // Commit runs only after a full write; on any failure the AtomicFile's destructor removes the
    // temporary file and the target stays as it was.
    return file.Write(content) && file.Commit();
}

ScopedAccountHome::ScopedAccountHome(std::string home) : m_home(std::move(home)), m_previous(g_accountHome)
{
    // The previous home is restored when the object goes, so nested scopes must end in the reverse
    // order of their start.
    g_accountHome = &m_home;
}

ScopedAccountHome::~ScopedAccountHome() { g_accountHome = m_previous; }

}  // namespace platform::process
