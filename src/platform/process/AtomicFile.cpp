#include "platform/process/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/process/FolderRule.h"

namespace platform::process {

namespace {

thread_local const FileCalls* t_calls = nullptr;

ssize_t CallWrite(int fd, const void* data, std::size_t size)
{
    if (t_calls && t_calls->write) return t_calls->write(fd, data, size);
    return ::write(fd, data, size);
}

int CallFsync(int fd)
{
    if (t_calls && t_calls->fsync) return t_calls->fsync(fd);
    return ::fsync(fd);
}

int CallClose(int fd)
{
    if (t_calls && t_calls->close) return t_calls->close(fd);
    return ::close(fd);
}

std::string RandomSuffix()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uint64_t bits = generator();
    std::string suffix;
    for (int i = 0; i < 10; ++i, bits /= 36) suffix.push_back(kDigits[bits % 36]);
    return suffix;
}

// The temporary file's name beside target (a name, or a path without a
// folder's descriptor): the target's name, cut to at most 64 bytes so that
// any name the file system takes for the target has a temporary beside it,
// then ".tmp-" and suffix.
std::string TemporaryName(const std::string& target, const std::string& suffix)
{
    constexpr std::size_t kKeptBytes = 64;
    const std::size_t slash = target.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameAt + std::min(target.size() - nameAt, kKeptBytes)) + ".tmp-" + suffix;
}

}  // namespace

ssize_t ReadThroughFileCalls(int fd, void* data, std::size_t size, off_t offset)
{
    if (t_calls && t_calls->read) return t_calls->read(fd, data, size);
    return ::pread(fd, data, size, offset);
}

AtomicFile::AtomicFile(std::string path, unsigned mode, Place place) : m_path(std::move(path))
{
    if (m_path.empty() || m_path.back() == '/') {
        m_error = ENOENT;
        return;
    }
    m_name = m_path;
    if (place == Place::OwnFolder || InProgramFolder(m_path)) {
        const std::filesystem::path target(m_path);
        // Folders are made only for the program's own files; a file the user
        // names goes where the user said, or nowhere.
        OwnFolder folder(target.parent_path().string(), place == Place::OwnFolder);
        if (!folder.IsOpen()) {
            m_refusal = folder.Refusal();
            m_error = folder.Error() ? folder.Error() : EACCES;
            return;
        }
        m_folder = ::dup(folder.Fd());
        if (m_folder < 0) {
            m_error = errno;
            return;
        }
        m_name = target.filename().string();
    }
    const int at = m_folder >= 0 ? m_folder : AT_FDCWD;
    // A name already taken (by anyone, as anything) is never opened: try another.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = TemporaryName(m_name, RandomSuffix());
        m_fd = ::openat(at, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                        static_cast<mode_t>(mode));
        if (m_fd >= 0) {
            m_temporary = std::move(temporary);
            return;
        }
        if (errno != EEXIST) break;
    }
    m_error = errno;
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0) CallClose(m_fd);
    if (!m_temporary.empty() && !m_committed) ::unlinkat(m_folder >= 0 ? m_folder : AT_FDCWD, m_temporary.c_str(), 0);
    if (m_folder >= 0) ::close(m_folder);
}

bool AtomicFile::Fail(int error)
{
    if (m_error == 0) m_error = error ? error : EIO;
    return false;
}

bool AtomicFile::Write(std::string_view data)
{
    if (m_fd < 0 || m_error != 0) return Fail(EBADF);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = CallWrite(m_fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Nothing written without an error: the disk takes no more.
        if (n <= 0) return Fail(n == 0 ? ENOSPC : errno);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_fd < 0 || m_error != 0) return Fail(EBADF);
    const int fd = m_fd;
    m_fd = -1;
    if (CallFsync(fd) != 0) {
        const int error = errno;
        CallClose(fd);
        return Fail(error);
    }
    // A failed close (a network file system's late write error) loses data too.
    if (CallClose(fd) != 0) return Fail(errno);
    const int at = m_folder >= 0 ? m_folder : AT_FDCWD;
    if (::renameat(at, m_temporary.c_str(), at, m_name.c_str()) != 0) return Fail(errno);
    m_committed = true;
    return true;
}

ScopedFileCalls::ScopedFileCalls(FileCalls calls) : m_calls(std::move(calls)), m_previous(t_calls)
{
    t_calls = &m_calls;
}

ScopedFileCalls::~ScopedFileCalls() { t_calls = m_previous; }

}  // namespace platform::process
