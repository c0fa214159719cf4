#pragma once

#include <string>

// One running program per set of chips: an exclusive lock on a file, held for
// the life of the object. The kernel drops the lock when the process ends,
// however it ends.
//   real hardware       one lock for the whole system, taken by the driver
//                       helper as root: a file of root's (0600) in a folder of
//                       root's that no one else may write (/run/tunewright)
//   simulated machine   one lock per machine state folder, in that folder
namespace platform::process {

class SingleInstance {
public:
    enum class Result { First, AlreadyRunning, CannotCreate };
    enum class Scope {
        // A file in a folder of the program's, taken only when the folder passes
        // the folder rule (FolderRule.h); missing folders are made (0700).
        Private,
        // The system-wide file: taken only by root (no one else opens it), in a
        // folder of root's that no one else may write, made 0700 when missing;
        // the file must be root's, and is made 0600 whatever an older run left.
        SystemWide,
    };

    static constexpr const char* kSystemWidePath = "/run/tunewright/Tunewright.lock";

    explicit SingleInstance(std::string lockPath, Scope scope = Scope::Private);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Result GetResult() const { return m_result; }
    const std::string& LockPath() const { return m_path; }
    // Why the lock could not be taken (CannotCreate): the step that failed and
    // its error, e.g. "cannot create the folder /x/state: Read-only file
    // system" or "/x/state/Tunewright.lock: Permission denied".
    const std::string& Reason() const { return m_reason; }

private:
    void Acquire(Scope scope);
    int Open(Scope scope);
    int OpenSystemWide();
    // Fails with "<lock path>: <reason>".
    void Fail(const std::string& reason);
    void FailWith(std::string why);

    std::string m_path;
    int m_fd = -1;
    Result m_result = Result::CannotCreate;
    std::string m_reason;
};

}  // namespace platform::process
