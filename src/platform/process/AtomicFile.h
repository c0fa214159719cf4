#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The one way the program writes a file: settings files, the profile, the
// report, mode files, a simulated machine's state, downloads.
//   - The content goes to a new temporary file beside the target, created
//     exclusively under a random name (O_CREAT|O_EXCL|O_NOFOLLOW): whatever
//     is already at a name (a file, a link, a FIFO) is never opened.
//   - Every write, the fsync and the close are checked; only when all of them
//     succeeded is the temporary file renamed over the target. The rename
//     replaces a link at the target, it never writes through it.
//   - Otherwise, and when the object goes without Commit, the temporary file is
//     removed and the target is as it was.
//   - A file in one of the program's own folders (and any file kept as the
//     program's own, Place::OwnFolder) is written only when its folder passes
//     the folder rule (FolderRule.h); the temporary file and the rename then go
//     through the folder's descriptor. Missing folders are made (owner only)
//     for the program's own files only.
namespace platform::process {

class AtomicFile {
public:
    enum class Place {
        AsGiven,    // where the caller says (the folder rule for the program's folders)
        OwnFolder,  // a file the program keeps: the folder rule wherever it is
    };
    // Creates the temporary file beside path with mode (less the umask).
    explicit AtomicFile(std::string path, unsigned mode = 0644, Place place = Place::AsGiven);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Appends data; false (and the file spoiled) when any of it could not be written.
    bool Write(std::string_view data);
    // Flushes, closes and renames over the target; true once the file is in place.
    bool Commit();
    // The error number of the first step that failed (0 while none has).
    int Error() const { return m_error; }
    const std::string& Path() const { return m_path; }
    // Why the folder rule refused the target's folder ("" when it did not).
    const std::string& Refusal() const { return m_refusal; }

private:
    bool Fail(int error);

    std::string m_path;
    std::string m_refusal;
    int m_folder = -1;      // the checked folder's descriptor, or -1: by path
    std::string m_name;     // the target relative to m_folder (the whole path without one)
    std::string m_temporary;  // likewise
    int m_fd = -1;
    int m_error = 0;
    bool m_committed = false;
};

// The system calls the program's file writes and reads (UserFile.h) go
// through, replaceable for tests (a full disk, an I/O error at close, another
// instance acting between two steps). An empty function keeps the system's own call.
struct FileCalls {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<ssize_t(int fd, void* data, std::size_t size)> read;
};

// pread(2) as this thread's FileCalls have it (a read hook reads on from where the file is).
ssize_t ReadThroughFileCalls(int fd, void* data, std::size_t size, off_t offset);

// While it lives, writes made on this thread go through calls.
class ScopedFileCalls {
public:
    explicit ScopedFileCalls(FileCalls calls);
    ~ScopedFileCalls();
    ScopedFileCalls(const ScopedFileCalls&) = delete;
    ScopedFileCalls& operator=(const ScopedFileCalls&) = delete;

private:
    FileCalls m_calls;
    const FileCalls* m_previous;
};

}  // namespace platform::process
