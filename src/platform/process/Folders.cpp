#include "platform/process/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/process/AtomicFile.h"

namespace platform::process {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

// A variable naming a folder counts only with an absolute path.
std::string FolderVariable(const char* name)
{
    std::string value = Env(name);
    return !value.empty() && value.front() == '/' ? value : std::string();
}

// The home folder of the account the program runs as (its effective user).
std::string AccountHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/') return {};
        return found->pw_dir;
    }
}

// $HOME, else the account's home; never a shared folder ("" when neither).
fs::path HomeFolder()
{
    if (auto home = FolderVariable("HOME"); !home.empty()) return home;
    return AccountHome();
}

fs::path XdgFolder(const char* variable, const fs::path& fallback)
{
    if (auto value = FolderVariable(variable); !value.empty()) return fs::path(value) / "tunewright";
    const fs::path home = HomeFolder();
    if (home.empty()) return {};
    return home / fallback / "tunewright";
}

}  // namespace

std::string ProgramFile()
{
    std::error_code error;
    const auto self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::string UserDataFolder()
{
    if (auto home = Env("TUNEWRIGHT_HOME"); !home.empty()) return home;
    return XdgFolder("XDG_CONFIG_HOME", ".config").string();
}

std::string CacheFolder()
{
    return XdgFolder("XDG_CACHE_HOME", ".cache").string();
}

std::string StateFolder()
{
    if (auto home = Env("TUNEWRIGHT_HOME"); !home.empty()) return home;
    return XdgFolder("XDG_STATE_HOME", fs::path(".local") / "state").string();
}

std::string ProgramDataFolder()
{
    if (auto data = Env("TUNEWRIGHT_DATA"); !data.empty()) return data;
    std::error_code error;
    const fs::path folder = fs::path(ProgramFile()).parent_path();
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
    if (folder.empty()) return {};
    CreatePrivateFolders(folder);
    return (fs::path(folder) / name).string();
}

std::string ResolveDataPath(const std::string& windowsPath)
{
    std::string path = windowsPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path.front() == '/') return path;
    return (fs::path(ProgramDataFolder()) / path).string();
}

bool CreatePrivateFolders(const std::string& path, std::string* why)
{
    const auto fail = [why](const std::string& folder, int error) {
        if (why) *why = "cannot create the folder " + folder + ": " + std::strerror(error);
        return false;
    };
    if (path.empty()) return fail(path, ENOENT);
    fs::path partial;
    for (const fs::path& part : fs::path(path)) {
        partial /= part;
        if (part == "/" || part == "." || part.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return fail(partial.string(), errno);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return fail(path, errno);
    return S_ISDIR(info.st_mode) || fail(path, ENOTDIR);
}

bool MakePrivateFolder(const std::string& path)
{
    if (!CreatePrivateFolders(path)) return false;
    struct stat info {};
    // lstat: a link in the folder's place is refused, not followed.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    AtomicFile file(path);
    return file.Write(content) && file.Commit();
}

}  // namespace platform::process
