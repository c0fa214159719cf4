#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The one way the program reads a file that the user or another program can
// put in place: settings files, mode files, profiles, the update server
// setting, the cached catalogue, the downloaded updater, a machine's state.
//   - The file is opened without blocking: a FIFO, socket or device never
//     holds the caller up.
//   - Only a regular file is read, as the opened descriptor says (no second
//     look at the path).
//   - A file larger than its format can be is refused before any byte is read;
//     one that grows past the limit while read is refused too.
//   - Every read error, and a file that shrinks while read, fails the read as a
//     whole: the caller gets nothing of it.
// A file the program keeps under a fixed name (mode files, "UpdateServer.conf",
// "default.oc", "auto.timing", the cached catalogue and updater, a simulated
// machine's state) is read with ReadOwnFile: on a shared machine anyone could
// have put it there, so it counts only when the opened file belongs to this
// user or root (under sudo also to the user who ran sudo, SUDO_UID), no one
// else may write it, it is no link, and its folder passes the folder rule
// (FolderRule.h). Otherwise it is not read, and why is logged. Files the user picks in
// a dialog are read with ReadUserFile: they are the user's choice.
namespace platform::process {

enum class ReadFailure {
    None,
    CannotOpen,  // missing, no rights
    NotAFile,    // a folder, FIFO, socket or device
    TooLarge,    // larger than the format's limit
    ReadError,   // an I/O error, or the file shrank while read
    Stopped,     // the consumer asked to stop
    NotTrusted,  // (own files) another user's file or folder, or writable by others
};

// The whole content, or nothing (and the reason in *failure when given).
std::optional<std::string> ReadUserFile(const std::string& path, std::uint64_t maxBytes,
                                        ReadFailure* failure = nullptr);

// The content handed over in pieces as it is read, for files that are only
// scanned (a digest): consume returns false to stop (ReadFailure::Stopped).
// A failure after some pieces were handed over means those pieces count for
// nothing.
ReadFailure ReadUserFileInPieces(const std::string& path, std::uint64_t maxBytes,
                                 const std::function<bool(std::string_view)>& consume);

// The same for a file the program keeps under a fixed name.
std::optional<std::string> ReadOwnFile(const std::string& path, std::uint64_t maxBytes,
                                       ReadFailure* failure = nullptr);
ReadFailure ReadOwnFileInPieces(const std::string& path, std::uint64_t maxBytes,
                                const std::function<bool(std::string_view)>& consume);

// Opens a file the program keeps under the same rules as ReadOwnFile, for
// reading from its descriptor (the downloaded updater: checked, then started
// from the very file): an O_CLOEXEC descriptor the caller closes, or -1 (and
// why in *failure).
int OpenOwnFile(const std::string& path, ReadFailure* failure = nullptr);
// Reads an open regular file from its start in pieces, as ReadUserFileInPieces.
ReadFailure ReadOpenFileInPieces(int fd, std::uint64_t maxBytes,
                                 const std::function<bool(std::string_view)>& consume);

// Whether a file or folder of owner uid may hold the program's own files: this
// user (the effective one), root, or the user who ran sudo.
bool IsTrustedOwner(unsigned uid);

}  // namespace platform::process
