#include "platform/process/Folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform::process {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

fs::path HomeFolder()
{
    if (auto home = Env("HOME"); !home.empty()) return home;
    return fs::temp_directory_path();
}

fs::path XdgFolder(const char* variable, const char* fallback)
{
    if (auto value = Env(variable); !value.empty()) return fs::path(value) / "tunewright";
    return HomeFolder() / fallback / "tunewright";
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
    const fs::path folder = UserDataFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    return (folder / name).string();
}

std::string ResolveDataPath(const std::string& windowsPath)
{
    std::string path = windowsPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path.front() == '/') return path;
    return (fs::path(ProgramDataFolder()) / path).string();
}

bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace platform::process
