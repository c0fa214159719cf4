#include "platform/process/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace platform::process {

std::string SingleInstance::DefaultLockPath(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return (std::filesystem::path(runtime) / (name + ".lock")).string();
    return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getuid()) + ".lock")).string();
}

SingleInstance::SingleInstance(const std::string& name) : SingleInstance(name, DefaultLockPath(name)) {}

SingleInstance::SingleInstance(const std::string&, const std::string& lockPath) : m_path(lockPath)
{
    Acquire();
}

void SingleInstance::Acquire()
{
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_result = Result::CannotCreate;
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_result = Result::First;
        return;
    }
    m_result = errno == EWOULDBLOCK ? Result::AlreadyRunning : Result::CannotCreate;
    ::close(m_fd);
    m_fd = -1;
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace platform::process
