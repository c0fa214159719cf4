/*
 * Reads files for the rest of the program along one path. A file is opened without blocking; an
 * own file is opened through its folder and refused when the folder or the file fails the trust
 * rules. The opened descriptor is checked to be a regular file, then read in 64 KiB pieces handed
 * to a consumer until end of file. ReadWhole gathers those pieces into one string, and the public
 * functions differ mainly in whether the own-file rules apply. Own files under the run-only folder
 * never touch the disk: their text comes from memory, and only the size limit is checked.
 */
#include "platform/process/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/process/AtomicFile.h"
#include "platform/process/Descriptor.h"
#include "platform/process/FolderRule.h"
#include "platform/process/Folders.h"

namespace platform::process {

namespace {

// Logs why an own file is not read and gives the failure these refusals share, so a caller can
// assign its result directly.
ReadFailure Refuse(const std::string& path, const std::string& why)
{
    std::cerr << "tunewright: refused " << path << ": " << why << '\n';
    return ReadFailure::NotTrusted;
}

// Opens path for reading without blocking; an own file through its folder,
// which must pass the folder rule, and never through a link. -1 with *failure
// set otherwise.
int OpenForReading(const std::string& path, bool own, ReadFailure* failure)
{
    // O_NONBLOCK keeps a FIFO or device from holding the open up, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    *failure = ReadFailure::CannotOpen;
    // A user-picked file is opened by its path as given, with links followed; any failure leaves
    // *failure at CannotOpen.
    if (!own) return ::open(path.c_str(), kFlags);
    if (path.empty()) return -1;  // no folder in use: nothing to read

    // The path is split at its last slash: "a.txt" gives folder "." and name "a.txt", "/a" gives
    // "/" and "a", and "/x/y/z" gives "/x/y" and "z".
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder is judged once, and the file is then opened relative to that folder's descriptor,
    // so the checked folder is the one the name is looked up in.
    const OwnFolder directory(folder, false);
    if (!directory.IsOpen()) {
        // A folder that merely cannot be opened leaves CannotOpen; only a stated refusal is logged
        // and becomes NotTrusted.
        if (!directory.Refusal().empty()) *failure = Refuse(path, "its folder " + directory.Refusal());
        return -1;
    }
    // O_NOFOLLOW makes a link as the last component fail with ELOOP instead of being followed.
    const int fd = ::openat(directory.Fd(), name.c_str(), kFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) *failure = Refuse(path, "it is a link");
    return fd;
}

// Checks an opened file: a regular file, and for an own file one of a trusted
// owner that no one else may write.
ReadFailure CheckOpened(const std::string& path, int fd, bool own, struct stat& status)
{
    // The type and owner are taken from the opened descriptor, not the path, so a name swapped
    // after opening cannot change what is judged.
    if (::fstat(fd, &status) != 0) return ReadFailure::ReadError;
    if (!S_ISREG(status.st_mode)) return ReadFailure::NotAFile;
    if (own) {
        // Distrust is given the owner verdict and the write bits that must not be set; a non-empty
        // text is the reason for refusing.
        if (const std::string why = Distrust(status, IsTrustedOwner(status.st_uid), S_IWGRP | S_IWOTH); !why.empty())
            return Refuse(path, "it " + why);
    }
    return ReadFailure::None;
}

ReadFailure ReadOpened(int fd, const struct stat& status, std::uint64_t maxBytes,
                       const std::function<bool(std::string_view)>& consume)
{
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // The size at open is checked before any byte is read, so an oversized file costs no reading.
    if (size > maxBytes) return ReadFailure::TooLarge;

    std::array<char, 64 * 1024> buffer;
    std::uint64_t total = 0;
    for (;;) {
        // Asks for the bytes from offset total; a read interrupted by a signal is retried at the
        // same offset, since total was not advanced.
        const ssize_t n = ReadThroughFileCalls(fd, buffer.data(), buffer.size(), static_cast<off_t>(total));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadFailure::ReadError;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // Counted again after each piece, because the file can grow after fstat: with a 10 KiB
        // limit and a file that reaches 12 KiB, the piece that crosses 10 KiB fails before it is
        // handed over.
        if (total > maxBytes) return ReadFailure::TooLarge;  // grew while read
        if (!consume(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return ReadFailure::Stopped;
    }
    // Fewer bytes than the file had when opened: it was cut while read.
    if (total < size) return ReadFailure::ReadError;
    return ReadFailure::None;
}

ReadFailure ReadPieces(const std::string& path, std::uint64_t maxBytes, bool own,
                       const std::function<bool(std::string_view)>& consume)
{
    // O_NONBLOCK: opening a FIFO without a writer, or a device, returns at once.
    ReadFailure openFailure = ReadFailure::None;
    const Descriptor file(OpenForReading(path, own, &openFailure));
    // A failed open returns the reason OpenForReading set: CannotOpen, unless a refusal was
    // logged.
    if (file.Get() < 0) return openFailure;
    struct stat status {};
    if (const ReadFailure failure = CheckOpened(path, file.Get(), own, status); failure != ReadFailure::None)
        return failure;
    return ReadOpened(file.Get(), status, maxBytes, consume);
}

std::optional<std::string> ReadWhole(const std::string& path, std::uint64_t maxBytes, bool own, ReadFailure* failure)
{
    std::string content;
    // Every piece is appended; on any failure the partial text is dropped and nothing is returned.
    const ReadFailure result = ReadPieces(path, maxBytes, own, [&content](std::string_view piece) {
        content.append(piece);
        return true;
    });
    if (failure) *failure = result;
    if (result != ReadFailure::None) return std::nullopt;
    return content;
}

}  // namespace

bool IsTrustedOwner(unsigned uid)
{
    // Root and the effective user always count; any other user counts only when named by SUDO_UID.
    if (uid == 0 || uid == ::geteuid()) return true;
    const char* sudo = std::getenv("SUDO_UID");
    if (!sudo || !*sudo) return false;
    unsigned sudoUid = 0;
    const auto end = sudo + std::strlen(sudo);
    // SUDO_UID must be an unsigned decimal number with nothing after it: "1000" matches uid 1000,
    // while "1000x" or "-1" trust no one extra.
    const auto [at, error] = std::from_chars(sudo, end, sudoUid);
    return error == std::errc() && at == end && sudoUid == uid;
}

ReadFailure ReadUserFileInPieces(const std::string& path, std::uint64_t maxBytes,
                                 const std::function<bool(std::string_view)>& consume)
{
    return ReadPieces(path, maxBytes, false, consume);
}

ReadFailure ReadOwnFileInPieces(const std::string& path, std::uint64_t maxBytes,
                                const std::function<bool(std::string_view)>& consume)
{
    // A run-only file lives in memory, so its whole text is handed to consume as one piece; when
    // ReadOwnFile fails, its failure is returned and nothing is consumed.
    if (InRunOnlyFolder(path)) {
        ReadFailure failure = ReadFailure::None;
        const std::optional<std::string> text = ReadOwnFile(path, maxBytes, &failure);
        if (text && !consume(*text)) return ReadFailure::Stopped;
        return failure;
    }
    return ReadPieces(path, maxBytes, true, consume);
}

std::optional<std::string> ReadUserFile(const std::string& path, std::uint64_t maxBytes, ReadFailure* failure)
{
    return ReadWhole(path, maxBytes, false, failure);
}

std::optional<std::string> ReadOwnFile(const std::string& path, std::uint64_t maxBytes, ReadFailure* failure)
{
    if (InRunOnlyFolder(path)) {
        // A file kept for the run only, in memory.
        std::optional<std::string> text = RunOnlyFileText(path);
        // Missing text reads as CannotOpen, and the size limit applies as it does to a file on
        // disk.
        ReadFailure result = !text ? ReadFailure::CannotOpen
                             : text->size() > maxBytes ? ReadFailure::TooLarge
                                                       : ReadFailure::None;
        if (failure) *failure = result;
        if (result != ReadFailure::None) return std::nullopt;
        return text;
    }
    return ReadWhole(path, maxBytes, true, failure);
}

int OpenOwnFile(const std::string& path, ReadFailure* failure)
{
    ReadFailure result = ReadFailure::None;
    if (InRunOnlyFolder(path)) {
        // Kept in memory: no descriptor to give.
        if (failure) *failure = ReadFailure::CannotOpen;
        return -1;
    }
    int fd = OpenForReading(path, true, &result);
    if (fd >= 0) {
        struct stat status {};
        result = CheckOpened(path, fd, true, status);
        // A file that opened but fails the checks is closed here, so the caller gets either a
        // checked descriptor or -1, never a descriptor to close after a failure.
        if (result != ReadFailure::None) {
            ::close(fd);
            fd = -1;
        }
    }
    if (failure) *failure = result;
    return fd;
}

ReadFailure ReadOpenFileInPieces(int fd, std::uint64_t maxBytes, const std::function<bool(std::string_view)>& consume)
{
    struct stat status {};
    // Judged from the descriptor alone, without the owner rules, and read by ReadOpened with
    // offsets counted from zero.
    if (::fstat(fd, &status) != 0) return ReadFailure::ReadError;
    if (!S_ISREG(status.st_mode)) return ReadFailure::NotAFile;
    return ReadOpened(fd, status, maxBytes, consume);
}

}  // namespace platform::process
