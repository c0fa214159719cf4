#pragma once

#include <sys/stat.h>

#include <string>

// The one rule for the folders the program keeps its own files in (its config,
// state and cache folders and everything below them: a simulated machine's
// state folder, the mode files' folder, the cache with the catalogue and the
// updater). Every read, write, lock and the start of the updater goes through
// it; a folder that fails it is used for nothing.
//   - The folder is an absolute path.
//   - The folder itself, and every folder between it and the program's folder
//     it lies in, is owned by the effective user and writable by no one else
//     (neither group nor others).
//   - Every folder above that is owned by the user or root and not writable by
//     others, unless it is sticky (as /tmp is).
//   - A link on the way counts only when it is the user's or root's; its
//     target is then checked by the same rule.
// A folder that does not exist yet passes when the folders above it do; it is
// made, owner only (0700), when something is first written in it.
// A folder outside the program's folders (a file of a test's, a folder the
// user picked) counts as a program's folder of its own.
namespace platform::process {

// Why folder may not be used ("" when it may), naming the folder at fault and
// what is wrong with it: "/srv/x is owned by uid 1002", "/srv/x is writable by
// others (mode 1777)", "x is not an absolute path".
std::string FolderRefusal(const std::string& folder);

// Why nothing can be written in folder ("" when it can, or when folder is
// empty): the folder, or the nearest folder above it that exists when it does
// not yet, does not let the effective user write ("/srv/x cannot be written
// (Read-only file system)").
std::string WriteRefusal(const std::string& folder);

// What keeps a file or folder of that status from holding the program's files
// ("" when nothing): an owner the caller does not trust, or a write bit of
// writableBy ("is owned by uid 1002", "is writable by others (mode 1777)",
// "is writable by its group (mode 0770)").
std::string Distrust(const struct stat& status, bool ownerTrusted, unsigned writableBy);

// Whether path lies in one of the program's folders (at any depth).
bool InProgramFolder(const std::string& path);

// A folder opened for use under the rule: every step from "/" is opened and
// checked on its descriptor, never looked up again by its path.
class OwnFolder {
public:
    // Opens folder; when create, the folders missing on the way are made (0700).
    OwnFolder(const std::string& folder, bool create);
    ~OwnFolder();
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The folder's descriptor (O_DIRECTORY), -1 when it is not open.
    int Fd() const { return m_fd; }
    // Why it is refused; "" when it is open, or merely missing (Missing()).
    const std::string& Refusal() const { return m_refusal; }
    bool Missing() const { return m_fd < 0 && m_refusal.empty(); }
    // The error number of the step that failed (ENOENT when missing, EACCES when refused).
    int Error() const { return m_error; }

private:
    void Open(const std::string& folder, bool create);

    int m_fd = -1;
    int m_error = 0;
    std::string m_refusal;
};

}  // namespace platform::process
