#include "platform/process/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/process/FolderRule.h"

namespace platform::process {

SingleInstance::SingleInstance(std::string lockPath, Scope scope) : m_path(std::move(lockPath))
{
    Acquire(scope);
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0) ::close(m_fd);
}

void SingleInstance::Fail(const std::string& reason)
{
    FailWith(m_path + ": " + reason);
}

void SingleInstance::FailWith(std::string why)
{
    m_result = Result::CannotCreate;
    m_reason = std::move(why);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int SingleInstance::OpenSystemWide()
{
    // Only root takes it; no one else even opens it.
    if (::geteuid() != 0) {
        Fail("only root takes the system-wide lock");
        return -1;
    }
    // Its folder is root's own and writable by no one else, so that no other
    // user can put a file of his there, or open the lock to hold it.
    const std::filesystem::path path(m_path);
    const std::string folder = path.parent_path().string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        FailWith(folder + ": " + std::strerror(errno));
        return -1;
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        FailWith(folder + ": " + std::strerror(errno));
        return -1;
    }
    struct stat info {};
    std::string refusal;
    if (::fstat(folderFd, &info) != 0) refusal = std::strerror(errno);
    else if (info.st_uid != 0) refusal = "its folder is owned by user " + std::to_string(info.st_uid) + ", not by root";
    else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) refusal = "its folder is writable by group or others";
    if (!refusal.empty()) {
        ::close(folderFd);
        Fail(refusal);
        return -1;
    }
    const int fd = ::openat(folderFd, path.filename().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                            0600);
    const int saved = errno;
    ::close(folderFd);
    errno = saved;
    return fd;
}

int SingleInstance::Open(Scope scope)
{
    // Never through a link, and never waiting on a FIFO put in the file's place.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    if (scope == Scope::SystemWide) return OpenSystemWide();
    // The lock's folder is the machine's state folder: it must pass the folder
    // rule (missing folders are made, owner only); otherwise the rule says why.
    const std::filesystem::path path(m_path);
    const OwnFolder folder(path.parent_path().string(), true);
    if (!folder.IsOpen()) {
        m_reason = folder.Refusal();
        errno = folder.Error();
        return -1;
    }
    return ::openat(folder.Fd(), path.filename().c_str(), O_RDWR | O_CREAT | kFlags, 0600);
}

void SingleInstance::Acquire(Scope scope)
{
    if (m_path.empty()) return FailWith("no folder to keep the lock in");
    m_fd = Open(scope);
    if (m_fd < 0) return m_reason.empty() ? Fail(std::strerror(errno)) : FailWith(m_reason);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) return Fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return Fail("not a regular file");
    if (scope == Scope::SystemWide) {
        if (info.st_uid != 0) return Fail("owned by user " + std::to_string(info.st_uid) + ", not by root");
        // A file left readable by an older run is root's alone from now on.
        if ((info.st_mode & 07777) != 0600 && ::fchmod(m_fd, 0600) != 0) return Fail(std::strerror(errno));
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_result = Result::First;
        return;
    }
    if (errno == EWOULDBLOCK) {
        m_result = Result::AlreadyRunning;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    Fail(std::strerror(errno));
}

}  // namespace platform::process
