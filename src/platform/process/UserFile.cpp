#include "platform/process/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform::process {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

ReadFailure ReadUserFileInPieces(const std::string& path, std::uint64_t maxBytes,
                                 const std::function<bool(std::string_view)>& consume)
{
    // O_NONBLOCK: opening a FIFO without a writer, or a device, returns at once.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) return ReadFailure::CannotOpen;
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) return ReadFailure::ReadError;
    if (!S_ISREG(status.st_mode)) return ReadFailure::NotAFile;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > maxBytes) return ReadFailure::TooLarge;

    std::array<char, 64 * 1024> buffer;
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadFailure::ReadError;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        if (total > maxBytes) return ReadFailure::TooLarge;  // grew while read
        if (!consume(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return ReadFailure::Stopped;
    }
    // Fewer bytes than the file had when opened: it was cut while read.
    if (total < size) return ReadFailure::ReadError;
    return ReadFailure::None;
}

std::optional<std::string> ReadUserFile(const std::string& path, std::uint64_t maxBytes, ReadFailure* failure)
{
    std::string content;
    const ReadFailure result = ReadUserFileInPieces(path, maxBytes, [&content](std::string_view piece) {
        content.append(piece);
        return true;
    });
    if (failure) *failure = result;
    if (result != ReadFailure::None) return std::nullopt;
    return content;
}

}  // namespace platform::process
