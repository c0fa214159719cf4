#include "platform/process/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/process/Folders.h"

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

int SingleInstance::Open(Scope scope)
{
    // Never through a link, and never waiting on a FIFO put in the file's place.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    if (scope == Scope::SystemWide) {
        const int create = ::geteuid() == 0 ? O_CREAT : 0;
        return ::open(m_path.c_str(), O_RDONLY | create | kFlags, 0644);
    }
    // The folders above it are made private to the user; where one cannot be
    // made, that is the cause to tell, not the open's missing folder.
    std::string why;
    if (!CreatePrivateFolders(std::filesystem::path(m_path).parent_path().string(), &why)) {
        m_reason = std::move(why);
        return -1;
    }
    return ::open(m_path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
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
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Fail("writable by group or others");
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
